/*
 * Gives the trap kinds shared conversions, XML output and sheet drawing. TrapSheetLook fills a
 * SheetDraw from a trap, a kind may adjust it, and DrawSheet applies it to the sheet's bitmap
 * together with the view's placement, then restores the bitmap. DrawSheet opens no SignedAddScope,
 * so a caller that wants the additive tint opens one around it.
 */
#include "traps/TrapKindHelpers.h"

#include "world/Directions.h"
#include "world/SimulationState.h"
#include "media/AnimSurface.h"
#include "media/ImageCache.h"
#include "media/Surface.h"
#include "traps/Trap.h"
#include "world/ViewServices.h"

#include <libxml/tree.h>

#include <cmath>

namespace {

constexpr int32_t kHelperPairedFrames = 26;

} // namespace

int32_t TruncToInt(float v)
{
    // Casting a float outside the int range is undefined in C++, so both ends are cut at
    // 2000000000. The negated test also catches NaN, for which `>` is false.
    if (!(v > -2.0e9f))
        return std::isnan(v) ? 0 : -2000000000;
    if (!(v < 2.0e9f))
        return 2000000000;
    return static_cast<int32_t>(v);
}

SheetDraw TrapSheetLook(const Trap& trap)
{
    SheetDraw how;
    how.scaleX = trap.scale_x;
    how.scaleY = trap.scale_y;
    how.radians = trap.rotation * 3.1415927410125732f / 180.0f;
    how.colour = trap.tint;
    how.alpha = trap.alpha;
    return how;
}

uint8_t TrapGravityDirection(const Trap& trap)
{
    return AngleToDirection(TruncToInt(trap.rotation));
}

void AppendTrapChild(xmlNode* node, const char* name, const std::string& text)
{
    xmlNewTextChild(node, nullptr, reinterpret_cast<const xmlChar*>(name),
                    reinterpret_cast<const xmlChar*>(text.c_str()));
}

void AppendTrapInt(xmlNode* node, const char* name, int64_t value)
{
    AppendTrapChild(node, name, std::to_string(value));
}

void DrawSheet(AnimSurface* sheet, float x, float y, const SheetDraw& how)
{
    if (!sheet || !sheet->bitmap)
        return;
    BaseSurface& image = *sheet->bitmap;
    const uint8_t oldAlpha = image.alpha;
    const uint32_t oldColour = image.colour;
    const float oldScaleX = image.scaleX, oldScaleY = image.scaleY, oldRotation = image.rotation;
    const ScreenPlacement placed = PlaceOnScreen(x, y);
    sheet->SetFrame(how.frame);
    image.colour = how.colour & 0xFFFFFFu;
    image.alpha = how.alpha;
    image.scaleX = how.scaleX * placed.scale;
    image.scaleY = how.scaleY * placed.scale;
    image.rotation = how.radians + placed.turn;
    if (how.part) {
        // The rectangle is read after SetFrame has chosen the frame, and the part's offsets are
        // added to its corner: with the frame's left at 64, a part from 0 to 20 cuts 64..84.
        const gfx::RECT& frame = sheet->sourceRect;
        const gfx::RECT cut{frame.left + how.part->left, frame.top + how.part->top, frame.left + how.part->right,
                            frame.top + how.part->bottom};
        sheet->DrawRect(placed.x, placed.y, &cut);
    } else {
        sheet->Draw(placed.x, placed.y);
    }
    image.alpha = oldAlpha;
    image.colour = oldColour;
    image.scaleX = oldScaleX;
    image.scaleY = oldScaleY;
    image.rotation = oldRotation;
}

int PairedDisplayFrame(const AnimSurface* sheet, int frame)
{
    // With the switch on, frame 4 shows 5, but frame 4 of a five-frame sheet stays 4.
    if (sheet && sheet->fps == kHelperPairedFrames && Simulation().alternateFrame && (frame & 1) == 0 &&
        frame + 1 < sheet->frameCount)
        return frame + 1;
    return frame;
}

void ReleaseSheet(AnimSurface*& sheet)
{
    if (sheet) {
        ImageCache::ReleaseImage(sheet);
        sheet = nullptr;
    }
}
