/*
 * Looks up an animation by name in a sprite sheet description and joins folder and file into the
 * path of its strip.
 */
#include "media/SharedSprites.h"

#include "app/Log.h"
#include "app/XmlUtil.h"

std::optional<SharedSprite> FindSharedSprite(const std::string& name, const std::string& description)
{
    XmlDocument document = XmlLoadFile(description);
    SpriteSheet sheet;
    SpriteSet set;
    if (!document || !SpriteSheet::Load(sheet, document.get(), "Graphics\\Sprites") ||
        SpriteSheet::LoadAnimationsFrom(XmlRoot(document.get()), sheet, set) < 0) {
        WriteLog("Cannot read the sprite sheet %s\n", description.c_str());
        return std::nullopt;
    }
    const SpriteAnimation* animation = set.Find(name);
    if (!animation || animation->file.empty()) {
        WriteLog("Sprite sheet %s has no animation \"%s\"\n", description.c_str(), name.c_str());
        return std::nullopt;
    }
    // An empty root path counts as already ending in a separator, so the file name stands alone;
    // "Art" and "a.png" give "Art\a.png".
    const char last = sheet.rootPath.empty() ? '\\' : sheet.rootPath.back();
    const std::string separator = last == '\\' || last == '/' ? "" : "\\";
    // The animation is copied because set ends with this call.
    return SharedSprite{sheet.rootPath + separator + animation->file, *animation};
}
