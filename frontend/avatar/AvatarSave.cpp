/*
 * Saves an avatar as one unit made of its level file and a JPEG picture. SaveAvatar picks the
 * target name, remembers the old contents of both files, writes the level file, and has the level
 * loader paint that file for the picture. If the picture fails, both files are put back. Only
 * after both are written do the caller's path, the cloud copies and the "avatar" variable change.
 */
#include "frontend/avatar/AvatarSave.h"

#include "app/AtomicFile.h"
#include "app/ConsoleParam.h"
#include "app/FileManager.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "frontend/avatar/AvatarFile.h"
#include "game/LevelLoader.h"
#include "media/DXManager.h"
#include "platform/steam/Steam.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace {

constexpr int kAvatarJpegQuality = 95;
// The two-digit format is a minimum width, so numbers from 100 on simply take three digits.
constexpr int kMaxAvatarNumber = 999;

// A name counts as taken if it is on disk under the user path or known to the file manager; an
// error from the disk check falls through to the second test.
bool AvatarFileExists(const std::string& path)
{
    std::error_code error;
    if (std::filesystem::exists(GetUserPath(path), error))
        return true;
    return fileManager && fileManager->Exists(path, -1);
}

// No value means missing or unreadable, while an empty file gives an empty string. RestoreUserFile
// relies on the difference: it removes the file in the first case and rewrites it in the second.
std::optional<std::string> ReadUserBytes(const std::string& path)
{
    const std::string host = GetUserPath(path);
    std::error_code error;
    if (!std::filesystem::is_regular_file(host, error))
        return std::nullopt;
    std::ifstream in(host, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Puts a file back as it was before a save that could not finish.
void RestoreUserFile(const std::string& path, const std::optional<std::string>& previous)
{
    const std::string host = GetUserPath(path);
    if (previous) {
        if (!SaveBytesAtomically(host, previous->data(), previous->size()))
            WriteLog("ERROR: %s could not be restored\n", path.c_str());
        return;
    }
    std::error_code ignored;
    // The error is dropped because the file may never have been created.
    std::filesystem::remove(host, ignored);
}

// Copies the bytes as they are on disk, so it must run after the file is written. A failure is
// only logged and does not fail the save.
void CopyToCloud(const std::string& path)
{
    if (!platform::steam::IsInitialised())
        return;
    const std::optional<std::string> bytes = ReadUserBytes(path);
    if (!bytes || !platform::steam::FileWrite(GetFileTitle(path, false), *bytes))
        WriteLog("WARNING: %s was not copied to the cloud store\n", path.c_str());
}

void NoteWrittenFile(const std::string& path)
{
    if (fileManager)
        fileManager->IndexNames(nullptr, 0, path.c_str());
}

// Paints the saved file through the level loader and writes its JPEG; false when nothing
// was written.
bool WriteAvatarSnapshot(const std::string& avatarPath, const std::string& snapshotPath)
{
    std::unique_ptr<LevelLoader> loader = LoadFlimbsLevel(avatarPath, kLevelLoadPreview);
    bool written = false;
    if (LoadLevel(*loader) && loader->previewSurface) {
        // Borrowed from the loader, which lives until the function returns.
        gfx::Surface* surface = loader->previewSurface.get();
        const gfx::RECT whole{0, 0, static_cast<int32_t>(surface->Width()), static_cast<int32_t>(surface->Height())};
        std::vector<uint8_t> jpeg;
        if (DXManager::EncodeSurface(DXManager::kFormatJpeg, &whole, surface, kAvatarJpegQuality, jpeg))
            written = SaveBytesAtomically(GetUserPath(snapshotPath), jpeg.data(), jpeg.size());
    } else {
        WriteLog("ERROR: the avatar %s gave no picture\n", avatarPath.c_str());
    }
    // Reached on success and failure alike, so the level document is closed either way.
    CloseLevelDocument(*loader);
    return written;
}

} // namespace

std::string NumberedAvatarPath(const std::string& path)
{
    // A numbered name such as "avatar-00.flevel" does not contain this text, so saving again
    // overwrites the same file instead of taking a new number.
    if (path.find("avatar.flevel") == std::string::npos)
        return path;
    const std::string base = path.substr(0, path.find(".flevel"));
    // With avatar-00 and avatar-01 taken, the result is "avatar-02.flevel". Once 0 to 999 are all
    // used the result is empty, which SaveAvatar treats as failure.
    for (int number = 0; number <= kMaxAvatarNumber; ++number) {
        std::string candidate = base + StringPrintf("-%02d", number) + ".flevel";
        if (!AvatarFileExists(candidate))
            return candidate;
    }
    WriteLog("ERROR: no free avatar number below %d\n", kMaxAvatarNumber + 1);
    return std::string();
}

std::string AvatarSnapshotPath(const std::string& avatarPath)
{
    // With no backslash, npos + 1 wraps to 0 and the whole path is the title.
    std::string title = avatarPath.substr(avatarPath.find_last_of('\\') + 1);
    const size_t extension = title.rfind(".flevel");
    if (extension != std::string::npos)
        title.resize(extension);
    return "User\\Avatars\\" + title + ".jpg";
}

bool SaveAvatar(const AvatarLayers& layers, std::string& path)
{
    const std::string target = NumberedAvatarPath(path);
    if (target.empty())
        return false;
    const std::string snapshot = AvatarSnapshotPath(target);
    // Both old contents must be read before WriteAvatarFile replaces the target, or there would be
    // nothing to restore.
    const std::optional<std::string> previousFile = ReadUserBytes(target);
    const std::optional<std::string> previousSnapshot = ReadUserBytes(snapshot);
    if (!WriteAvatarFile(layers, target))
        return false;
    NoteWrittenFile(target); // the loader finds it through the file manager
    if (!WriteAvatarSnapshot(target, snapshot)) {
        WriteLog("ERROR: the avatar picture %s could not be written\n", snapshot.c_str());
        RestoreUserFile(target, previousFile);
        RestoreUserFile(snapshot, previousSnapshot);
        NoteWrittenFile(target);
        return false;
    }
    // Handing the numbered name back makes the caller's next save go to this file.
    path = target;
    CopyToCloud(target);
    CopyToCloud(snapshot);
    NoteWrittenFile(snapshot);
    // The variable may not be registered; the save still succeeds without it.
    if (ConsoleParam* avatar = ConsoleParam::Find("avatar"))
        avatar->SetFromString(GetFileTitle(snapshot, false));
    return true;
}
