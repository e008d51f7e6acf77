#pragma once
// The screens' shared sprite sheet: the description "Graphics\Sprites\sprite-sheet.xml",
// whose root names the folder of the strips ("rootPath") and holds their animations (the
// form of media/SpriteSheet.h).
#include "media/SpriteSheet.h"

#include <optional>
#include <string>

constexpr const char* kSharedSpriteSheet = "Graphics\\Sprites\\sprite-sheet.xml";

struct SharedSprite {
    std::string imagePath; // the strip: the root path and the animation's file
    SpriteAnimation animation;
};

// The named animation of the description (read each call); nothing, with a log line, when
// the description cannot be read or has no such animation.
std::optional<SharedSprite> FindSharedSprite(const std::string& name,
                                             const std::string& description = kSharedSpriteSheet);
