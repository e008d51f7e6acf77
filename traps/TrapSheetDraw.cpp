/*
 * Draws one frame of an extra sheet at a trap's place and picks the frame to show. DrawTrapSheet
 * draws the frame number it is given, so a caller that wants the paired look passes it through
 * DisplayedSheetFrame first. Position and tint come from the trap; turn, scale and alpha come from
 * the arguments.
 */
#include "traps/TrapSheetDraw.h"

#include "app/SimMath.h"
#include "world/SimulationState.h"
#include "media/AnimSurface.h"
#include "media/Draw2D.h"
#include "traps/Trap.h"
#include "world/ViewServices.h"

namespace {
constexpr int32_t kSheetPairedFrames = 26;
}

int32_t DisplayedSheetFrame(const AnimSurface& sheet, int32_t frame)
{
    // In a six-frame paired sheet frame 2 shows 3 while the switch is on; odd frames stay.
    if (sheet.fps == kSheetPairedFrames && Simulation().alternateFrame && (frame & 1) == 0 && frame + 1 < sheet.frameCount)
        return frame + 1;
    return frame;
}

void DrawTrapSheet(AnimSurface& sheet, int32_t frame, const Trap& trap, float degrees, float scaleX, float scaleY,
                   uint8_t alpha)
{
    if (!sheet.bitmap)
        return;
    BaseSurface& image = *sheet.bitmap;
    const uint8_t oldAlpha = image.alpha;
    const uint32_t oldColour = image.colour;
    const float oldScaleX = image.scaleX, oldScaleY = image.scaleY, oldRotation = image.rotation;
    {
        Draw2D::SignedAddScope signedAdd;
        image.colour = trap.tint & 0xFFFFFFu;
        image.alpha = alpha;
        // Rounded in world units before the view is applied, as Trap::Draw does, so a fractional
        // position does not shift this sheet against the trap's own sprite.
        const ScreenPlacement placed =
            PlaceOnScreen(static_cast<float>(RoundToInt(trap.x)), static_cast<float>(RoundToInt(trap.y)));
        image.scaleX = scaleX * placed.scale;
        image.scaleY = scaleY * placed.scale;
        image.rotation = degrees * 3.1415927410125732f / 180.0f + placed.turn;
        sheet.SetFrame(frame);
        sheet.Draw(placed.x, placed.y);
    }
    image.alpha = oldAlpha;
    image.colour = oldColour;
    image.scaleX = oldScaleX;
    image.scaleY = oldScaleY;
    image.rotation = oldRotation;
}
