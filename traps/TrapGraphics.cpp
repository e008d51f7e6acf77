// A trap's sprite: loading and releasing it, its frames, the default drawing and the editor
// icon of a kind.
#include "traps/Trap.h"

#include "app/FileManager.h"
#include "app/Random.h"
#include "app/SimMath.h"
#include "app/StringUtil.h"
#include "world/SimulationState.h"
#include "world/EditorOpen.h"
#include "media/AnimSurface.h"
#include "media/Draw2D.h"
#include "media/Font.h"
#include "media/FontManager.h"
#include "media/ImageCache.h"
#include "world/TrapKinds.h"
#include "world/TrapSpecs.h"
#include "world/ViewServices.h"

#include <string>

namespace {

// A sheet whose fps is 26 holds its frames in pairs: the even frame is the animation step, the odd
// one after it its alternate look.
constexpr int32_t kGraphicsPairedFrames = 26;

} // namespace

void Trap::ReleaseGraphics()
{
    if (sprite) {
        ImageCache::ReleaseImage(sprite);
        // Cleared so that a second release does nothing and LoadGraphics, which keeps an existing
        // sprite, loads again.
        sprite = nullptr;
    }
}

void Trap::LoadGraphics()
{
    if (!sprite)
        sprite = LoadTrapSprites(nullptr, kind);
}

void Trap::LoadPickupGraphics()
{
    ReleaseGraphics();
    sprite = LoadTrapSprites(floating_pickup ? "pickup-float" : "pickup", kind);
    if (sprite && !LevelEditorOpen() && sprite->frameCount > 0)
        frame = static_cast<uint8_t>(DrawRand() % sprite->frameCount); // looks only
    animating = 1;
}

void Trap::AdvanceFrame(AnimSurface* sheet)
{
    if (!sheet)
        sheet = sprite;
    if (!sheet || !animating)
        return;
    int32_t next = frame + 1;
    // A paired sheet advances by whole pairs: from 0, next is 1 and becomes 2; from 4 in a
    // six-frame sheet it becomes 6 and wraps to 0.
    if (sheet->fps == kGraphicsPairedFrames)
        next += next & 1;
    if (next >= sheet->frameCount)
        next = 0;
    frame = static_cast<uint8_t>(next);
}

uint8_t Trap::DisplayedFrame() const
{
    // Picks the odd partner for display without touching `frame`, so the animation's position does
    // not depend on the alternate-frame switch. An even last frame has no partner and is shown as
    // it is.
    if (sprite && sprite->fps == kGraphicsPairedFrames && Simulation().alternateFrame && (frame & 1) == 0 &&
        frame + 1 < sprite->frameCount)
        return static_cast<uint8_t>(frame + 1);
    return frame;
}

void Trap::Draw()
{
    if (!sprite || !sprite->bitmap)
        return;
    BaseSurface& image = *sprite->bitmap;
    // Tint, alpha, scale and rotation live on the bitmap, so they are saved here and put back
    // after drawing; otherwise they would leak into the next drawing of the same image.
    const uint8_t oldAlpha = image.alpha;
    const uint32_t oldColour = image.colour;
    const float oldScaleX = image.scaleX, oldScaleY = image.scaleY, oldRotation = image.rotation;
    // The trap stands in the world: its point, size and turn go through the current view.
    const ScreenPlacement placed = PlaceOnScreen(static_cast<float>(RoundToInt(x)), static_cast<float>(RoundToInt(y)));
    const float px = placed.x, py = placed.y;
    const float viewScale = placed.scale;
    const float viewTurn = placed.turn;
    {
        // The scope ends before the pickup count is drawn, so the text does not get the additive
        // mode.
        Draw2D::SignedAddScope signedAdd;
        image.colour = tint & 0xFFFFFFu;
        sprite->SetFrame(DisplayedFrame());
        image.alpha = alpha;
        image.scaleX = scale_x * viewScale;
        image.scaleY = scale_y * viewScale;
        image.rotation = rotation * 3.1415927410125732f / 180.0f + viewTurn;
        sprite->Draw(px, py);
    }
    image.alpha = oldAlpha;
    image.colour = oldColour;
    image.scaleX = oldScaleX;
    image.scaleY = oldScaleY;
    image.rotation = oldRotation;

    // A count of 1 or less is not written. The text sits half the frame height above the trap: a
    // 40-pixel frame at view scale 2 puts it 40 pixels up.
    if (pickup_mode && pickup_left > 1) {
        if (Font* font = FontManager::GetFont(4)) {
            const std::string count = StringPrintf("%d", pickup_left);
            const float top = py - static_cast<float>(sprite->frameHeight) * viewScale / 2.0f;
            font->DrawTextTransformed(px, top, 0xCCFFFFFFu, count, kTextCentre);
            font->DrawTextTransformed(px + 1.0f, top + 1.0f, 0xCC000000u, count, kTextCentre);
        }
    }
}

AnimSurface* Trap::LoadIcon(int32_t kind)
{
    const char* typeName = TrapTypeName(kind);
    if (!*typeName || !fileManager)
        return nullptr;
    const std::string name = StringPrintf("Graphics\\Traps\\Icons\\icon_trap_%s.png", typeName);
    if (!fileManager->Exists(name, -1))
        return nullptr;
    return ImageCache::GetImage(name);
}
