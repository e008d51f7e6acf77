// The current view of the landscape and the conversions between screen and world through it.
#include "world/Landscape.h"

#include "world/LandscapeViewport.h"

#include <algorithm>
#include <cmath>

namespace {

// Equals 2^28, which a float holds exactly. It seeds the inverted box in ScreenRectToWorld.
constexpr float kFarAway = 268435456.0f;

int32_t RoundToNearest(float value)
{
    // NaN and infinity have no whole number, and converting them would give an unspecified result,
    // so they become 0.
    if (!std::isfinite(value))
        return 0;
    // 2.0e9 lies below the int32_t maximum of 2147483647, so the result fits even where long has
    // 32 bits. Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    const float clamped = std::clamp(value, -2.0e9f, 2.0e9f);
    return static_cast<int32_t>(std::lround(clamped));
}

} // namespace

// Returns the view that was current so the caller can put it back. The landscape stores only the
// pointer, so the viewport must outlive its time as current view.
LandscapeViewport* Landscape::MakeCurrent(LandscapeViewport* viewport)
{
    LandscapeViewport* previous = view;
    // Making the same view current again keeps viewCentre and the rectangles as they are, even if
    // its camera has moved since.
    if (viewport == previous)
        return previous;
    view = viewport;
    // Without a view, the centre and rectangles of the last one stay in place.
    if (!viewport)
        return previous;
    viewCentre.x = std::trunc(viewport->camera.target.x);
    viewCentre.y = std::trunc(viewport->camera.target.y);
    rect = viewport->rect;
    viewRect = viewport->rect;
    return previous;
}

// Scopes have to end in the reverse order of their start, as each restores the view it found. A
// null landscape makes both ends do nothing.
Landscape::CurrentViewScope::CurrentViewScope(Landscape* landscape, LandscapeViewport* viewport) : landscape_(landscape)
{
    if (landscape_)
        previous_ = landscape_->MakeCurrent(viewport);
}

Landscape::CurrentViewScope::~CurrentViewScope()
{
    if (landscape_)
        landscape_->MakeCurrent(previous_);
}

// Finds the world point under a screen position by sending a ray from the near to the far plane
// and cutting it with the ground plane z = 0. Without a view, the input comes back unchanged.
FloatPoint Landscape::UnprojectPoint(float x, float y) const
{
    if (!view)
        return FloatPoint{x, y};
    const Camera& camera = view->camera;
    // A view of no size (a minimised window) is read with the last projection's size.
    float w = std::trunc(view->rect.right - view->rect.left);
    float h = std::trunc(view->rect.bottom - view->rect.top);
    if (w < 1.0f || h < 1.0f) {
        w = camera.ViewWidth();
        h = camera.ViewHeight();
        if (w < 1.0f || h < 1.0f)
            return FloatPoint{camera.target.x, camera.target.y};
    }
    const float centreX = view->rect.left + w * 0.5f;
    const float centreY = view->rect.top + h * 0.5f;
    // Maps the view to -1..1 on both axes: in a view 800 wide starting at 0, x = 600 gives 200 * 2
    // / 800 = 0.5.
    const float nx = (x - centreX) * 2.0f / w;
    const float ny = (y - centreY) * 2.0f / h;

    gfx::D3DXMATRIX inverseProjection, inverseView;
    // A matrix that cannot be inverted yields null; the camera's target is then the answer.
    if (!gfx::D3DXMatrixInverse(&inverseProjection, nullptr, &camera.projection)
        || !gfx::D3DXMatrixInverse(&inverseView, nullptr, &camera.view))
        return FloatPoint{camera.target.x, camera.target.y};
    // Depth 0 is the near plane and 1 the far plane. The division by w undoes the perspective, and
    // a w of 0 is turned into a zero point so that no infinity arises.
    const auto unproject = [&](float depth) {
        const gfx::D3DXVECTOR3 clip(nx, ny, depth);
        gfx::D3DXVECTOR4 eyeSpace;
        gfx::D3DXVec3Transform(&eyeSpace, &clip, &inverseProjection);
        const float wInv = eyeSpace.w != 0.0f ? 1.0f / eyeSpace.w : 0.0f;
        // Screen y grows downwards, the view's y upwards.
        const gfx::D3DXVECTOR3 viewPoint(eyeSpace.x * wInv, -eyeSpace.y * wInv, eyeSpace.z * wInv);
        gfx::D3DXVECTOR3 world;
        gfx::D3DXVec3TransformCoord(&world, &viewPoint, &inverseView);
        return world;
    };
    const gfx::D3DXVECTOR3 nearPoint = unproject(0.0f);
    const gfx::D3DXVECTOR3 farPoint = unproject(1.0f);
    const float span = farPoint.z - nearPoint.z;
    // The ray runs parallel to the ground and never meets it at one point, so the near point
    // stands in.
    if (span == 0.0f || !std::isfinite(span))
        return FloatPoint{nearPoint.x, nearPoint.y};
    // From z = -90 to z = 10 the span is 100 and t is 0.9. t is not limited to 0..1, so ground
    // outside the near and far planes is extrapolated.
    const float t = -nearPoint.z / span;
    return FloatPoint{nearPoint.x + t * (farPoint.x - nearPoint.x), nearPoint.y + t * (farPoint.y - nearPoint.y)};
}

void Landscape::ScreenToWorld(int32_t x, int32_t y, int32_t& worldX, int32_t& worldY) const
{
    const FloatPoint point = UnprojectPoint(static_cast<float>(x), static_cast<float>(y));
    worldX = RoundToNearest(point.x);
    worldY = RoundToNearest(point.y);
}

void Landscape::ScreenRectToWorld(FloatRect& area)
{
    // The conversion uses the view of the landscape returned here; without one, area stays as it
    // was.
    const Landscape* land = GameLandscape();
    if (!land)
        return;
    // Starts inverted so that the first corner sets all four sides.
    FloatRect box{kFarAway, kFarAway, -kFarAway, -kFarAway};
    // All four corners are needed, since a turned or tilted camera can put any of them outermost.
    // They are also read before area is overwritten.
    const FloatPoint corners[4] = {land->UnprojectPoint(area.left, area.top), land->UnprojectPoint(area.right, area.top),
                                   land->UnprojectPoint(area.left, area.bottom),
                                   land->UnprojectPoint(area.right, area.bottom)};
    for (const FloatPoint& corner : corners) {
        box.left = std::min(box.left, corner.x);
        box.top = std::min(box.top, corner.y);
        box.right = std::max(box.right, corner.x);
        box.bottom = std::max(box.bottom, corner.y);
    }
    area = box;
}

FloatPoint Landscape::WorldToScreenF(float z, float worldX, float worldY) const
{
    if (!view)
        return FloatPoint{worldX, worldY};
    const gfx::D3DXVECTOR2 screen = view->camera.ProjectToScreen(worldX, worldY, z);
    return FloatPoint{screen.x, screen.y};
}

void Landscape::WorldToScreen(int32_t& screenX, int32_t& screenY, float z, int32_t worldX, int32_t worldY) const
{
    const FloatPoint point = WorldToScreenF(z, static_cast<float>(worldX), static_cast<float>(worldY));
    screenX = RoundToNearest(point.x);
    screenY = RoundToNearest(point.y);
}

// Moves only viewCentre and leaves the camera alone; the visible extent is read through the camera
// as it currently stands.
void Landscape::ClampView(bool wholeView)
{
    const float landWidth = static_cast<float>(Width());
    const float landHeight = static_cast<float>(Height());
    if (!wholeView) {
        const FloatPoint topLeft = UnprojectPoint(viewRect.left, viewRect.top);
        const FloatPoint bottomRight = UnprojectPoint(viewRect.right, viewRect.bottom);
        const auto clampAxis = [](float& centre, float extent, float size) {
            // A sixteenth of the visible extent: with 800 visible on a landscape of 1000, the
            // margin is 50 and the centre is held within 50..950.
            const float margin = extent * 0.5f * 0.125f;
            if (centre + margin > size)
                centre = size - margin;
            // Tested last, so the lower limit wins when the landscape is narrower than two
            // margins.
            if (centre - margin < 0.0f)
                centre = margin;
        };
        clampAxis(viewCentre.x, std::fabs(bottomRight.x - topLeft.x), landWidth);
        clampAxis(viewCentre.y, std::fabs(bottomRight.y - topLeft.y), landHeight);
        return;
    }
    FloatRect box = viewRect;
    ScreenRectToWorld(box);
    const auto clampAxis = [](float& centre, float start, float end, float size) {
        const float extent = end - start;
        float moved = start;
        // A view larger than the landscape is centred on it: an extent of 1000 over a size of 800
        // starts at -100, which puts the centre at 400.
        if (extent > size)
            moved = -(extent - size) / 2.0f;
        else if (start < 0.0f)
            moved = 0.0f;
        else if (end > size)
            moved = size - extent;
        // The centre is written only when the box had to move; otherwise it keeps its exact value
        // and is not replaced by the middle of the box.
        if (moved != start)
            centre = moved + extent / 2.0f;
    };
    clampAxis(viewCentre.x, box.left, box.right, landWidth);
    clampAxis(viewCentre.y, box.top, box.bottom, landHeight);
}
