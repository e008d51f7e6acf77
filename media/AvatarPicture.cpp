/*
 * Tries an avatar picture through the image cache and falls back to the default one if it cannot
 * be shown.
 */
#include "media/AvatarPicture.h"

#include "app/FileManager.h"
#include "app/Log.h"
#include "media/ImageCache.h"

#include <strings.h>

namespace {

constexpr const char* kMissingImage = "Graphics\\default.png";

} // namespace

std::string ShownAvatarPicture(const std::string& path)
{
    if (path.empty() || !fileManager || !fileManager->Exists(path, 0))
        return kDefaultAvatarPicture;
    AnimSurface* image = ImageCache::GetImage(path);
    const char* name = image ? image->GetName() : nullptr;
    // An image bearing the placeholder's name counts as unreadable; the name is compared before
    // the image it came from is released.
    const bool readable = name && strcasecmp(name, kMissingImage) != 0;
    ImageCache::ReleaseImage(image);
    if (readable)
        return path;
    WriteLog("WARNING: avatar picture [%s] cannot be read; the default avatar is shown\n", path.c_str());
    return kDefaultAvatarPicture;
}
