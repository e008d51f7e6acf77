// The mush-bomb in the level editor: the circle of its reach and a looping preview of the
// blast growing, in the mush type's editor colour.
#include "traps/MushBombTrap.h"

#include "app/SimMath.h"
#include "traps/EditorModel.h"
#include "media/Draw2D.h"
#include "world/ViewServices.h"
#include "world/WorldClock.h"

#include <algorithm>

namespace {

constexpr uint32_t kEditorColours[MushBombTrap::kMushTypeCount] = {
    0xFF000000u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FF00u, 0xFF00FF00u,
    0xFF00FF00u, 0xFF00FF00u, 0xFFFF00FFu, 0xFFFF00FFu, 0xFFFFFF00u, 0xFF0000FFu};

} // namespace

uint32_t MushBombTrap::EditorColour(int32_t type)
{
    return kEditorColours[std::clamp(type, 0, kMushTypeCount - 1)];
}

bool MushBombTrap::DrawEditorLinks(MapObject* filter, bool draw)
{
    const bool linked = Trap::DrawEditorLinks(filter, draw);
    if (filter || !draw || EditorPickingActive())
        return linked;
    const ScreenPlacement placed = PlaceOnScreen(static_cast<float>(RoundToInt(x)), static_cast<float>(RoundToInt(y)));
    const uint32_t colour = EditorColour(mushType);
    if (maxRadius > 0)
        Draw2D::DrawCircle(static_cast<float>(maxRadius) * placed.scale, placed.x, placed.y, colour);
    // The preview grows on its own fields: the blast's radius is simulation state.
    const uint32_t now = CurrentGameTime();
    if (now > previewClock + kPreviewStepMs) {
        previewClock = now;
        previewRadius += std::max(radiusStep, 1);
        if (previewRadius >= maxRadius)
            previewRadius = 0;
    }
    if (previewRadius > 0)
        Draw2D::DrawCircle(static_cast<float>(previewRadius) * placed.scale, placed.x, placed.y, colour);
    return linked;
}
