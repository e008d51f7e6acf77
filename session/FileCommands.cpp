// Files sent between peers: a level the client lacks (asked for by LEVELQUERY, received as
// FILEDATA) and the players' avatars.
#include "app/AtomicFile.h"
#include "app/FileManager.h"
#include "app/HostPath.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/MemoryFileManager.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "game/GameController.h"
#include "gui/WindowList.h"
#include "session/ClientCommandState.h"
#include "session/CommandRooms.h"
#include "session/FileTransfer.h"
#include "session/GameClient.h"
#include "session/GameSessions.h"
#include "session/LoadingWindows.h"
#include "session/SessionGame.h"
#include "session/SessionHooks.h"

using namespace netfield;

namespace {

// Incoming files from the server.
FileAssembly g_download;
// The level the client asked the server for (FILEDATA of other levels is refused).
std::string g_requestedLevel;

// The store is chosen in two steps: the file manager's member for this path if it is a
// MemoryFileManager, otherwise the last such member. With neither, the level is logged and
// dropped.
void StoreDownloadedLevel(const FileAssembly& file)
{
    const std::string path = SessionGame().MakeLevelPath(file.Name());
    auto* memory = fileManager ? dynamic_cast<MemoryFileManager*>(fileManager->FindMemberForName(path)) : nullptr;
    if (!memory && fileManager) {
        // Counts down from the last member and stops at the first match: with three members it
        // tries 2, 1, 0.
        for (size_t i = fileManager->MemberCount(); i-- > 0 && !memory;)
            memory = dynamic_cast<MemoryFileManager*>(fileManager->Member(i));
    }
    if (!memory) {
        WriteLog("No memory file store for the level %s\n", path.c_str());
        return;
    }
    memory->AddFile(path, file.Data().data(), file.Data().size());
    memory->StampTime(path);
}

void StoreAvatar(const FileAssembly& file)
{
    const PlayerRecord* owner = FindEffectPlayer(static_cast<int>(file.Owner()));
    const std::array<uint8_t, 16> none{};
    const std::string path = ReceivedAvatarPath(owner ? owner->profileId : none);
    const std::string host = HostPathForWrite(path);
    // An empty host path ends the test before any write. On failure the name index and the loaded
    // avatars stay as they were.
    if (host.empty() || !SaveBytesAtomically(host, file.Data().data(), file.Data().size())) {
        WriteLog("Could not store the avatar %s\n", path.c_str());
        return;
    }
    // The new file is found by name from now on; a list drawn before the picture came
    // shows the loading picture until it reloads.
    if (fileManager)
        fileManager->IndexNames(nullptr, 0, path.c_str());
    ReleasePlayerAvatars();
}

// One record kind carries three things, told apart here: a request for a level, a chunk of a level
// and a chunk of an avatar. Chunks gather in g_download, and nothing is stored before the last one
// completes the file.
void FileData(const uint8_t* r)
{
    const std::string name = GetText(r, kFileName, kFileNameBytes);
    WriteLog("Filedata %s %d\n", name.c_str(), static_cast<int>(GetU32(r, kFileCount)));
    if (r[kFileRequest]) {
        if (GameClient* client = CurrentClient())
            client->SendFile(SessionGame().MakeLevelPath(PlainFileName(name)), GetU32(r, kFileKind));
        return;
    }
    const uint32_t kind = GetU32(r, kFileKind);
    if (kind == kFileKindLevel) {
        const std::string plain = PlainFileName(name);
        // Tested before Add, so a refused first chunk neither opens a transfer nor replaces the
        // one under way. Later chunks need no test, since Add ties them to the first. With nothing
        // asked for, g_requestedLevel is empty and matches no name.
        if (r[kFileFirst] && !SameLevelFile(g_requestedLevel, plain)) {
            WriteLog("FILEDATA of a level that was not asked for refused: %s\n", plain.c_str());
            return;
        }
    } else if (r[kFileFirst]) {
        WriteLog("Receiving avatar from server %d\n", static_cast<int>(GetU32(r, kFileOwner)));
    }
    if (g_download.Add(r, "server") != FileAssembly::Step::Complete)
        return;
    if (g_download.Kind() == kFileKindLevel) {
        StoreDownloadedLevel(g_download);
        // Copied before the clearing, because the reply names the level as it was asked for. Once
        // cleared, a second copy that nobody asked for fails the name test above.
        const std::string level = g_requestedLevel;
        g_requestedLevel.clear();
        SessionLevelInfo info;
        if (GameClient* client = CurrentClient())
            client->SendLevelQuery(level, SessionGame().ResolveLevel(level, info) ? info.crc : 0, true);
    } else {
        StoreAvatar(g_download);
    }
    g_download.Reset();
}

void LevelQuery(const uint8_t* r)
{
    const std::string name = GetText(r, kLevelQueryName, kLevelQueryNameBytes);
    ShowLevelLoadingWindow(TranslateText("Loading") + " " + PlainFileName(name), FindOpenWindow("FlimbsGameBase"));
    SessionLevelInfo info;
    const bool resolved = SessionGame().ResolveLevelAsked(name, GetU32(r, kLevelQueryCrc), info);
    // A level of the right name with another checksum counts as not found and is asked for again.
    const bool found = resolved && info.crc == GetU32(r, kLevelQueryCrc);
    WriteLog("LevelQuery %s %d\n", name.c_str(), found ? 1 : 0);
    if (!found)
        WriteLog("The level is asked for from the host: %s\n",
                 resolved ? StringPrintf("its checksum %08x is not the host's %08x", info.crc, GetU32(r, kLevelQueryCrc)).c_str()
                          : SessionGame().LevelProblem().c_str());
    GameClient* client = CurrentClient();
    if (!client)
        return;
    if (found) {
        client->SendLevelQuery(name, info.crc, true);
    } else {
        // Set before the request goes out, since FileData compares the first chunk's name with it.
        g_requestedLevel = name;
        client->RequestLevelFile(name);
    }
}

} // namespace

// Both are dropped together: a name left behind would let in a level asked for earlier, and a
// half-filled g_download would accept further chunks.
void ResetCommandDownloads()
{
    g_download.Reset();
    g_requestedLevel.clear();
}

void AddFileCommands(CommandTable& table)
{
    // Both handlers return 0 whatever happened, so a refused or failed file does not stop the
    // pass.
    table.Add(kCmdFileData, [](const uint8_t* r) { FileData(r); return 0; });
    table.Add(kCmdLevelQuery, [](const uint8_t* r) { LevelQuery(r); return 0; });
}
