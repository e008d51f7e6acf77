/*
 * Keeps a JPEG picture of a level in the cache and loads it back as a surface. RefreshLevelPreview
 * compares file times and, when a new picture is needed, runs a preview load of the level, encodes
 * the resulting surface and saves the bytes. LoadCachedLevelPreview only reads the saved file and
 * needs a graphics device to do so. CreateLevelPreview runs one after the other. Both halves find
 * the file through LevelPathOf and LevelPreviewPath, so the picture written is the one read later.
 */
#include "game/LevelPreview.h"

#include "app/AtomicFile.h"
#include "app/FileManager.h"
#include "app/GameClock.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "game/LevelLoader.h"
#include "game/LevelNames.h"
#include "media/DXManager.h"
#include "media/Surface.h"
#include "world/MaskTransform.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::string LevelPathOf(const std::string& levelName)
{
    // Only a backslash counts as a folder here; a name with forward slashes alone takes the
    // bare-name route through GetFileTitle.
    if (levelName.find('\\') != std::string::npos)
        return MakeLevelPath(levelName);
    return MakeLevelPath(GetFileTitle(levelName, true));
}

// The preview file's last-write time as a file time; 0 when it does not exist.
FileTime PreviewTime(const std::string& hostPath)
{
    // The error_code overload reports a missing file without throwing, so it can simply become
    // time 0.
    std::error_code error;
    const auto written = std::filesystem::last_write_time(hostPath, error);
    if (error)
        return 0;
    const auto since = std::chrono::file_clock::to_sys(written).time_since_epoch();
    return FileTimeFromUnixNanoseconds(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

} // namespace

bool RefreshLevelPreview(const std::string& levelName, bool checkTime, bool quickStamping,
                         const std::atomic<bool>* stop)
{
    const auto stopped = [stop] { return stop && stop->load(); };
    if (stopped())
        return false;
    const std::string levelPath = LevelPathOf(levelName);
    const std::string previewPath = LevelPreviewPath(levelPath);
    const int handle = fileManager && !levelPath.empty() ? fileManager->Open(levelPath) : 0;
    if (!handle) {
        WriteLog("WARNING: a map file was deleted while the preview was being checked\n");
        return false;
    }
    FileTime levelTime = 0;
    fileManager->GetFileTime(&levelTime, handle);
    fileManager->Close(handle);

    const std::string previewHost = GetUserPath(previewPath);
    const FileTime previewTime = PreviewTime(previewHost);
    // Equal times count as up to date; only a strictly older preview is rebuilt, and without
    // checkTime its age does not matter.
    const bool rebuild = previewTime == 0 || (checkTime && previewTime < levelTime);
    if (!rebuild)
        return true;
    if (stopped())
        return false;

    const uint32_t started = SteadyMilliseconds();
    // The object lives until the function returns, so the setting covers the whole load below.
    ThreadQuickStamping quick(quickStamping);
    std::unique_ptr<LevelLoader> loader = LoadFlimbsLevel(levelPath, kLevelLoadPreview);
    bool written = false;
    std::vector<uint8_t> jpeg;
    // The order matters: previewSurface is looked at only after LoadLevel has succeeded, and a
    // stop request is checked before the encoding and again before the save.
    if (LoadLevel(*loader) && !stopped() && loader->previewSurface &&
        DXManager::EncodeSurface(DXManager::kFormatJpeg, nullptr, loader->previewSurface.get(), 90, jpeg)) {
        written = !stopped() && SaveBytesAtomically(previewHost, jpeg.data(), jpeg.size());
        if (written)
            WriteLog("Created preview for %s in %d ms\n", levelPath.c_str(),
                     static_cast<int>(SteadyMilliseconds() - started));
    }
    // Reached whether or not a picture came out, so a load that returned false has its document
    // closed too.
    CloseLevelDocument(*loader);
    if (!written)
        WriteLog("WARNING: no preview could be made for %s; the no-preview picture stands in\n", levelPath.c_str());
    return written;
}

std::unique_ptr<BitmapBaseSurface> LoadCachedLevelPreview(const std::string& levelName)
{
    const std::string previewPath = LevelPreviewPath(LevelPathOf(levelName));
    std::ifstream in(GetUserPath(previewPath), std::ios::binary);
    if (!in || !DXManager::GetDevice())
        return nullptr;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto surface = std::make_unique<BitmapBaseSurface>();
    try {
        // Any result but 0 means failure and gives null, as does an exception, so a damaged
        // picture costs the caller only the preview.
        if (surface->LoadFromMemory(bytes.data(), bytes.size(), previewPath, 0) != 0)
            return nullptr;
    } catch (const std::exception& e) {
        WriteLog("WARNING: preview %s could not be loaded: %s\n", previewPath.c_str(), e.what());
        return nullptr;
    }
    return surface;
}

std::unique_ptr<BitmapBaseSurface> CreateLevelPreview(const std::string& levelName, bool checkTime)
{
    // The result is left aside on purpose of the fallback: when rebuilding fails, an older cached
    // picture can still be loaded.
    RefreshLevelPreview(levelName, checkTime);
    return LoadCachedLevelPreview(levelName);
}
