#pragma once
// The cached preview image of a level: "Cache\Previews\<file title>.jpg", made from a
// preview load of the level.
#include <atomic>
#include <memory>
#include <string>

class BitmapBaseSurface;

// Makes the preview when it is missing, or, with checkTime, when it is older than the
// level; then loads it for the caller (null when there is none or no device to hold it).
// A level name with a folder keeps it; a bare one is looked for in Level\.
std::unique_ptr<BitmapBaseSurface> CreateLevelPreview(const std::string& levelName, bool checkTime);
// Only the loading of a cached preview: null when none is cached; nothing is built.
std::unique_ptr<BitmapBaseSurface> LoadCachedLevelPreview(const std::string& levelName);
// Only the making: true when the preview exists afterwards. Safe on a worker thread: it
// touches no console value (quickStamping stamps this thread's terrain with the nearest
// reader) and replaces the file in one rename, so a reader never meets half a picture.
// Once `stop` is set it ends at its next step, writing nothing.
bool RefreshLevelPreview(const std::string& levelName, bool checkTime, bool quickStamping = true,
                         const std::atomic<bool>* stop = nullptr);
