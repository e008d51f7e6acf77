// The game server's answers to its clients' requests.
#include "session/GameServer.h"

#include "app/FileManager.h"
#include "app/GameClock.h"
#include "app/GameException.h"
#include "app/HostPath.h"
#include "app/Log.h"
#include "app/MemoryFileManager.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "app/Uuid.h"
#include "game/GameController.h"
#include "media/SoundManager.h"
#include "modes/ModeServices.h"
#include "net/IFlimbsStream.h"
#include "net/LanServerBroadcaster.h"
#include "net/NetClock.h"
#include "net/PseudoTcpHost.h"
#include "net/WebStats.h"
#include "net/WorldServerClient.h"
#include "net/WorldServerHostAgent.h"
#include "net/flimbsworld.pb.h"
#include "session/ClientCommandState.h"
#include "session/GameClient.h"
#include "session/GameSessions.h"
#include "session/NetInfoFile.h"
#include "session/SessionConsole.h"
#include "world/Flimb.h"
#include "world/FlimbQueries.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>
#include "session/ServerPlayers.h"

using namespace netfield;
using namespace server;

namespace {

// A type may be ordered while its group's budget is 1 .. 199 (200: switched off).
bool TypeBudgetOpen(uint8_t uses)
{
    return uses >= 1 && uses <= kUnlimitedUses;
}

} // namespace

// ---- Requests -----------------------------------------------------------------------------

std::string GameServer::ClientLabel(int client) const
{
    // Only a joined connection has a player; an earlier one's record may still carry its number.
    const auto found = clients_.find(client);
    // A record in clients_ that has not joined falls through to its stream's name, because
    // FindPlayer could still return a record that belonged to an earlier connection with the same
    // number.
    const bool joined = found != clients_.end() && found->second->joined;
    const PlayerRecord* player = joined ? FindPlayer(client) : nullptr;
    // The rfind with position 0 is a prefix test. A player "Ann" on client 3 is labelled "Ann[3]",
    // while a name beginning with "Player" gives way to the stream's name, or to the bare number
    // when there is no stream.
    if (player && player->name.rfind("Player", 0) != 0)
        return StringPrintf("%s[%d]", player->name.c_str(), client);
    return found != clients_.end() && found->second->stream ? found->second->stream->GetName()
                                                            : StringPrintf("%d", client);
}

// Edits the request in place and then passes it on, so the order matters: the password is copied
// into accountPasswords_ and its field zeroed before Broadcast reads the same buffer.
bool GameServer::HandleUsername(int client)
{
    uint8_t* r = receive_.get();
    // The name is the sender's own, whoever the request names; its account password stays
    // here for the account check and never goes out to the other players or the recording.
    const uint8_t player = static_cast<uint8_t>(std::min(client, 255));
    r[kUserPlayer] = player;
    accountPasswords_[player] = GetText(r, kPassword, kPasswordBytes);
    std::memset(r + kPassword, 0, kPasswordBytes);
    Broadcast(r);
    return true;
}

// An unknown player and a player who sent an empty password both give an empty string, so a caller
// cannot tell the two apart.
std::string GameServer::AccountPassword(int player) const
{
    const auto found = accountPasswords_.find(player);
    return found != accountPasswords_.end() ? found->second : std::string();
}

// Client 0 passes even while it has no player record; any other client needs a record with the
// admin flag set.
bool GameServer::IsAdminOrHost(int client) const
{
    const PlayerRecord* player = FindPlayer(client);
    return client == 0 || (player && player->admin);
}

// Works on the request lying in receive_. Handlers correct fields in that buffer and then
// broadcast the same buffer, so whatever must not reach the clients as sent has to be overwritten
// before Broadcast. False means the request was turned down; true also covers requests that needed
// no action.
bool GameServer::HandleClientCommand(int client)
{
    uint8_t* r = receive_.get();
    const uint8_t id = RecordCommand(r);
    const std::string label = ClientLabel(client);
    if (SessionVerbose())
        WriteLog("SERVER RECV C=[%d], CMD=%s\n", client, NetCommandName(id));
    if (id < kNetCommandCount) {
        // Refusal gives a reason or null. A reason is noted and ends the request here, before any
        // case below can change state or broadcast.
        if (const char* why = Refusal(client)) {
            NoteDropped(client, why);
            return false;
        }
    }
    switch (id) {
    case kCmdCreateFlimb:
    case kCmdNetBash:
        if (state_ == kLobby)
            return false;
        Broadcast(r);
        return true;
    case kCmdUpdateFlimbType:
        return HandleTypeChange(client);
    case kCmdUpdateUsername:
        return HandleUsername(client);
    case kCmdChat:
    case kCmdUpdateTrap:
    case kCmdGameModeOptions:
    case kCmdDecoration:
    case kCmdGulpChange:
    case kCmdActionSelect:
    case kCmdUpdateMorphCount:
    case kCmdProfileId:
    case kCmdUpdateModifier:
        Broadcast(r);
        return true;
    case kCmdHighlight:
        // The low 16 bits of the word are kept and the high 16 are replaced by the sender: from
        // client 3, 0x00070012 goes out as 0x00030012.
        if (state_ == kLobby)
            return false;
        // The player is the sender, whatever the request claims.
        PutU32(r, kHighlightWord, (GetU32(r, kHighlightWord) & 0xFFFFu) | static_cast<uint32_t>(client) << 16);
        Broadcast(r);
        return true;
    case kCmdNewPlayer: {
        const uint8_t player = r[kNewPlayerId];
        // Kind 0 removes a player: the sender's own number closes its stream, another number is
        // kicked, and number 0 named by someone else is left alone. Kind 4 is passed on only for
        // an active player, kind 5 for one that merely has a record.
        switch (r[kNewPlayerKind]) {
        case 0:
            if (player == client) {
                // The sender leaves by itself.
                if (const auto found = clients_.find(client); found != clients_.end() && found->second->stream)
                    found->second->stream->Close();
            } else if (player != 0) {
                Kick(player);
            }
            return true;
        case 4:
            if (const PlayerRecord* record = FindPlayer(player); record && record->active) {
                Broadcast(r);
                return true;
            }
            return false;
        case 5:
            if (FindPlayer(player)) {
                Broadcast(r);
                return true;
            }
            return false;
        default:
            return false;
        }
    }
    case kCmdGameData: {
        // A level change is reserved for the host and admins. A level the server can load itself
        // needs no transfer; otherwise the clients are asked for the file and the loading waits
        // for HandleFileData.
        if (!IsAdminOrHost(client))
            return false;
        const std::string name = GetText(r, kGameDataName, kGameDataNameBytes);
        if (!LoadLevel(name)) {
            const std::string path = SessionGame().MakeLevelPath(PlainFileName(name));
            // Remembered so that HandleFileData can recognise the upload: the first block of a
            // level file is refused unless its name matches pendingUpload_.
            pendingUpload_ = PlainFileName(name);
            Broadcast(MakeFileRequest(path, kFileKindLevel));
            WriteLog("Server requesting %s\n", path.c_str());
        }
        return true;
    }
    case kCmdNetResult:
        // The sender's number replaces whatever the request claims, clamped to 0..255 because the
        // field is one byte.
        r[kNetResultPlayer] = static_cast<uint8_t>(std::clamp(client, 0, 255));
        HandleNetResult(client, label);
        Broadcast(r);
        return true;
    case kCmdChecksum:
        if (PlayerRecord* player = FindPlayer(client)) {
            player->checksum = GetU32(r, kChecksumValue);
            // The checksum is stored with the update it belongs to, worked out from the record's
            // stamp and the server's own counter, since the server may have moved on by the time
            // the answer arrives.
            player->checksumUpdate = RebuildUpdateNumber(counter_, RecordStamp(r));
            player->checksumReceived = 1;
        }
        return true;
    case kCmdSPing:
        if (PlayerRecord* player = FindPlayer(client))
            player->ping = static_cast<uint16_t>(clock_() - lastPing_);
        // Counted for each reply, also when the sender has no player record to keep the ping in.
        ++pingReplies_;
        return true;
    case kCmdTeamChange:
        return HandleTeamChange(client);
    case kCmdKeepAlive:
        return true;
    case kCmdUpdateGroup:
        // The request itself is not forwarded. Only its group number, 0 to 7, goes into a freshly
        // built type record of sub-kind 'B', so its other bytes do not reach the clients.
        if (r[kUpdateGroupGroup] < 8 && GetU32(r, kUpdateGroupZero) == 0) {
            Broadcast(MakeUpdateFlimbType(r[kUpdateGroupGroup], 2, 'B', 0));
            return true;
        }
        return false;
    case kCmdSetHostVariable:
        return HandleHostVariable(client);
    case kCmdFileData:
        return HandleFileData(client);
    case kCmdLevelQuery:
        return HandleLevelQueryAnswer(client);
    default:
        WriteLog("Invalid Client Request/Response Packet!\n");
        soundManager.PlayEffect(kEffectBadRequest, 1.0f);
        return false;
    }
}

// A joiner that has the level gets the match so far. A client already in the match that
// answers so has fallen behind (it could not place the server's tick): it gets the same
// catch-up, at most one per two seconds, and the host names it.
bool GameServer::HandleLevelQueryAnswer(int client)
{
    const uint8_t* r = receive_.get();
    const auto found = clients_.find(client);
    // An answer other than 1, or one from a client that is no longer listed, counts as handled but
    // starts nothing.
    if (GetU32(r, kLevelQueryAnswer) != 1 || found == clients_.end())
        return true;
    Client& record = *found->second;
    // Both flags are set further down on the first answer, so the first one is a join and a later
    // one on the same connection is a plea to catch up.
    const bool rejoining = record.inGame && record.ready;
    if (rejoining) {
        const uint32_t now = clock_();
        // caughtUp says whether caughtUpMs holds a time at all, so a first catch-up is not
        // measured against the initial value. A refused request leaves the time unchanged and does
        // not lengthen the wait.
        if (record.caughtUp && TicksSince(now, record.caughtUpMs) < kCatchUpAgainMs) {
            WriteLog("Client %d asked to catch up again within %u ms; refused\n", client, kCatchUpAgainMs);
            return false;
        }
        record.caughtUp = true;
        record.caughtUpMs = now;
        PostLocal(ShownName(client, StringPrintf("Client %d", client)) + " fell behind the match and is catching up.");
    } else {
        WriteLog("Client %d has level %s\n", client, GetText(r, kLevelQueryName, kLevelQueryNameBytes).c_str());
    }
    record.ready = true;
    record.inGame = true;
    SendCatchUp(client);
    // A rejoining client went through this when it joined, so it gets only the catch-up.
    if (!rejoining) {
        EnsureAdmin(-1, false);
        SendAvatars(client);
    }
    return true;
}

// Gives the bare name for messages to players, unlike ClientLabel, which adds the client number
// for the log. The label is used when the client has not joined or has no name yet.
std::string GameServer::ShownName(int client, const std::string& label) const
{
    const auto found = clients_.find(client);
    const PlayerRecord* player = found != clients_.end() && found->second->joined ? FindPlayer(client) : nullptr;
    return player && !player->name.empty() ? player->name : label;
}

bool GameServer::HandleTypeChange(int client)
{
    uint8_t* r = receive_.get();
    const uint8_t sub = r[kFlimbTypeSubKind];
    // These sub-kinds are passed on without looking up a flimb; the others order a type for one
    // flimb and must pass the checks below.
    if (sub == 'B' || sub == 'M' || sub == 'X' || sub == 1) {
        Broadcast(r);
        return true;
    }
    const Flimb* flimb = FindFlimbById(static_cast<int16_t>(GetU16(r, kFlimbTypeFlimb)));
    if (!flimb) {
        WriteLogChannel(2, "******Client has extra flimbs*******\n");
        return false;
    }
    const PlayerRecord* player = FindPlayer(client);
    const uint8_t type = r[kFlimbTypeType];
    // The order of the tests matters: the player pointer, the group and the type are checked
    // before groups[...].uses[...] is indexed. The flimb must belong to the sender's group unless
    // god mode is on, but the budget of the flimb's group applies in both cases.
    const bool allowed = player && (flimb->group == player->group || GodModeSetting()) && flimb->group < 8 &&
                         type < kActionCount && TypeBudgetOpen(Controller().groups[flimb->group].uses[type]);
    if (!allowed) {
        WriteLogChannel(2, "******Client is hacking*******\n");
        return false;
    }
    Broadcast(r);
    return true;
}

bool GameServer::HandleTeamChange(int client)
{
    uint8_t* r = receive_.get();
    uint8_t group = r[kTeamChangeGroup];
    const uint8_t team = r[kTeamChangeTeam];
    // Groups 0 to 7 must be in use, and numbers from 8 up to just below kSpectatorGroup are
    // refused. Values from kSpectatorGroup upwards pass on to the steps below.
    if (group < kSpectatorGroup && (group >= 8 || !Controller().groups[group].inUse)) {
        WriteLog("CLIENT TRIED TO JOIN AN INVALID GROUP %d\n", group);
        return false;
    }
    int groupsInUse = 0;
    for (const GroupEntry& entry : Controller().groups)
        groupsInUse += entry.inUse ? 1 : 0;
    // With two groups in use, teams 0, 1 and 2 pass and 3 is refused; 255 is exempt from the
    // limit.
    if (team != 255 && team > groupsInUse) {
        WriteLog("CLIENT TRIED TO JOIN AN INVALID TEAM\n");
        return false;
    }
    if (StatsMatchSetting() && group < 8) {
        int others = 0;
        // The sender is left out of the count, so a player who already holds one of the two places
        // can change group without being turned into a spectator.
        for (const auto& player : Controller().players)
            others += (!player->spectator && player->id != client) ? 1 : 0;
        if (others >= 2)
            group = kSpectatorGroup;
    }
    // The server picks the group, so that all clients get the same choice. When ChooseFreeGroup
    // finds none it returns a negative number and the sender becomes a spectator.
    if (group == kAnyGroup) {
        const int free = ChooseFreeGroup();
        group = free < 0 ? kSpectatorGroup : static_cast<uint8_t>(free);
    }
    // The settled group is written back before the broadcast; the clients see the result and not
    // the wish.
    r[kTeamChangeGroup] = group;
    Broadcast(r);
    return true;
}

bool GameServer::HandleHostVariable(int client)
{
    const uint8_t* r = receive_.get();
    if (!IsAdminOrHost(client))
        return false;
    const uint32_t variable = GetU32(r, kHostVariable);
    const uint32_t value = GetU32(r, kHostVariableValue);
    switch (variable) {
    case kHostVarMsPerUpdate:
        // The value is limited while still unsigned, which keeps the conversion to int in range:
        // 3000000000 becomes 100000, not a negative number.
        SetLagSetting(static_cast<int>(std::min<uint32_t>(value, 100000)), false);
        Broadcast(r);
        return true;
    case kHostVarStartMatch:
        // Start serves both cases: a counter above 0 means that a match has already run some
        // updates and is continued, while 0 starts a new one. Values other than 1 are accepted
        // without effect.
        if (value == 1) {
            if (counter_ > 0)
                ContinueMatch();
            else
                StartMatch();
        }
        return true;
    case kHostVarPause:
        RequestPause(static_cast<int>(value), false);
        // A pause is announced only if RequestPause really left the server paused; a value of 0,
        // which ends a pause, is always announced.
        if (state_ == kPaused || value == 0)
            Broadcast(r);
        return true;
    default:
        return false;
    }
}

// Reacts to a client's report for the server's side; HandleClientCommand then broadcasts the
// record whatever the code was, and ignores the return value.
bool GameServer::HandleNetResult(int client, const std::string& label)
{
    uint8_t* r = receive_.get();
    const uint32_t code = GetU32(r, kNetResultCode);
    // Shows the problem in the host's message list, plays the sound and logs it. The text goes
    // through "%s" because it contains the client's label, and a percent sign in a player's name
    // would otherwise be read as a format.
    const auto error = [&](const std::string& text) {
        Controller().messages.Add(text, -1);
        soundManager.PlayEffect(kEffectBadRequest, 1.0f);
        WriteLog("%s", text.c_str());
    };
    switch (code) {
    case kNrFileNotFound:
        error(StringPrintf("CLIENT ERROR: %s - Could not find the map file\n", label.c_str()));
        break;
    case kNrReadFail:
        WriteLog("CLIENT %s - Read Fail\n", label.c_str());
        break;
    case kNrLoadLevelOk:
        WriteLog("CLIENT %s - LEVEL LOADED\n", label.c_str());
        // The start request that follows in the same pass must find the player ready
        // before its own client has executed this answer.
        if (const auto found = clients_.find(client); found != clients_.end())
            found->second->levelOk = true;
        // Client 0 is the host's own, so the game is published again once the host itself has the
        // level, not for each client that loads it.
        if (client == 0)
            Republish();
        break;
    case kNrBadChecksum:
        error(StringPrintf("CLIENT ERROR: %s - Bad checksum on masks\n", label.c_str()));
        break;
    case kNrBadCrc:
        error(StringPrintf("CLIENT ERROR: %s - Map is corrupt, or does not exist", label.c_str()));
        break;
    case kNrBadSize:
        error(StringPrintf("CLIENT ERROR: %s - Bad map size\n", label.c_str()));
        break;
    case kNrMemErr:
        error(StringPrintf("CLIENT ERROR: %s - Memory error\n", label.c_str()));
        break;
    case kNrWrongVersion:
        error(StringPrintf("CLIENT ERROR: %s - Wrong game version\n", label.c_str()));
        // The error is shown first and then the connection is closed, since the label may be taken
        // from the stream.
        if (const auto found = clients_.find(client); found != clients_.end() && found->second->stream)
            found->second->stream->Close();
        break;
    case kNrBadFormat:
        WriteLog("CLIENT %s - Level Format is bad\n", label.c_str());
        break;
    case kNrVersionOk:
        OnClientVersionOk(client);
        break;
    case kNrLevelDownloaded:
        WriteLog("CLIENT %s - Level Downloaded\n", label.c_str());
        break;
    case kNrFellBehind:
        // Passed on naming the real sender, whoever the record claims.
        r[kNetResultPlayer] = static_cast<uint8_t>(std::clamp(client, 0, 255));
        WriteLog("CLIENT %s - fell too far behind the match\n", label.c_str());
        PostLocal(ShownName(client, label) + " fell too far behind the match and had to leave.");
        break;
    default:
        break;
    }
    return true;
}

// Serves three kinds of record: a request for a level, which is answered with the file, and the
// blocks of a level or an avatar that a client uploads. Blocks gather in that client's own upload,
// so transfers from several clients do not mix.
bool GameServer::HandleFileData(int number)
{
    const uint8_t* r = receive_.get();
    const auto found = clients_.find(number);
    if (found == clients_.end())
        return false;
    Client& client = *found->second;
    const uint32_t kind = GetU32(r, kFileKind);
    // Reduced to a plain file name before it is used for a level path or compared with
    // pendingUpload_.
    const std::string name = PlainFileName(GetText(r, kFileName, kFileNameBytes));
    if (kind == kFileKindLevel) {
        if (r[kFileRequest]) {
            if (!LevelTransferAllowed(number, name))
                return false;
            WriteLog("Sending client %d level %s\n", number, name.c_str());
            SendFile(number, SessionGame().MakeLevelPath(name), kFileKindLevel);
            return true;
        }
        if (r[kFileFirst]) {
            if (!SameLevelFile(pendingUpload_, name)) {
                WriteLog("FILEDATA of a level that was not asked for refused: %s\n", name.c_str());
                return false;
            }
            WriteLog("Receiving level from %d\n", number);
        }
    } else if (r[kFileFirst]) {
        WriteLog("Receiving avatar from %d\n", number);
    }
    const std::string who = StringPrintf("client %d", number);
    // Until the last block is in, the record is accepted and nothing is stored, loaded or passed
    // on.
    if (client.upload.Add(r, who.c_str()) != FileAssembly::Step::Complete)
        return true;
    // A level keeps its name, while an avatar is stored under the client's number, "3" for client
    // 3, so two clients' avatars cannot overwrite each other.
    const std::string stored = kind == kFileKindLevel ? SessionGame().MakeLevelPath(client.upload.Name())
                                                      : StringPrintf("%d", number);
    MemoryFileManager* memory = nullptr;
    // Searches from the last member to the first and stops at the first memory file manager.
    // Without a file manager the count is 0 and the loop does not run.
    for (size_t i = fileManager ? fileManager->MemberCount() : 0; i-- > 0 && !memory;)
        memory = dynamic_cast<MemoryFileManager*>(fileManager->Member(i));
    if (memory) {
        memory->AddFile(stored, client.upload.Data().data(), client.upload.Data().size());
        memory->StampTime(stored);
    }
    // Comes after the data has been copied into the memory files and leaves the assembly empty for
    // this client's next transfer; the path in stored is a separate string and stays valid.
    client.upload.Reset();
    if (kind == kFileKindLevel) {
        // The wait ends even if the level then fails to load, so another upload needs a new level
        // request first.
        pendingUpload_.clear();
        if (!LoadLevel(name))
            WriteLog("Error: Could not load level %s\n", name.c_str());
    } else {
        WriteLog("Sending avatar %d\n", number);
        SendFile(-1, stored, kFileKindAvatar);
    }
    return true;
}
