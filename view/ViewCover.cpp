// Whether the frame's colour clear can be left out where the game view is: the view draws
// the sky first, opaque, without blending or depth, over its whole grid, and within the
// view's clip nothing of the clear under the grid is seen.
#include "view/ViewCover.h"

#include "game/GameServices.h"
#include "view/GameViewPort.h"
#include "gui/GuiDevice.h"
#include "gui/WindowList.h"
#include "world/EditorOpen.h"
#include "platform/gfx/Device.h"
#include "traps_flow/SkyTrap.h"
#include "world/ConsoleValues.h"
#include "world/Landscape.h"
#include "world/TrapRegistry.h"

#include <algorithm>
#include <array>

namespace {

// The rectangle, a little larger, lies inside the convex quadrilateral (screen points in
// drawing order, either winding).
bool QuadHolds(const std::array<gfx::D3DXVECTOR2, 4>& quad, int left, int top, int right, int bottom)
{
    constexpr float kMargin = 2.0f;
    const float xs[2] = {float(left) - kMargin, float(right) + kMargin};
    const float ys[2] = {float(top) - kMargin, float(bottom) + kMargin};
    int sign = 0;
    for (size_t i = 0; i < quad.size(); ++i) {
        const gfx::D3DXVECTOR2& a = quad[i];
        const gfx::D3DXVECTOR2& b = quad[(i + 1) % quad.size()];
        for (float x : xs)
            for (float y : ys) {
                const float cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
                const int side = cross > 0.0f ? 1 : cross < 0.0f ? -1 : 0;
                if (side == 0 || (sign != 0 && side != sign))
                    return false;
                sign = side;
            }
    }
    return true;
}

// Drawn with its parents, as windows and containers draw their children (one clipped to its
// parent only where their rectangles meet).
bool Drawn(const Primitive* node)
{
    for (; node; node = node->parent) {
        if (!node->visible || !node->highlight || !node->active)
            return false;
        if (const Primitive* parent = node->parent; parent && node->clipToParent) {
            const FloatRect &a = node->rect, &b = parent->rect;
            if (!(std::max(a.left, b.left) < std::min(a.right, b.right) &&
                  std::max(a.top, b.top) < std::min(a.bottom, b.bottom)))
                return false;
        }
    }
    return true;
}

} // namespace

bool GameViewOpaqueRect(int& left, int& top, int& right, int& bottom)
{
    const auto* view = dynamic_cast<const ViewPort*>(FindOpenWindow(GameViewPort::kWindowName));
    const Landscape* land = GameLandscape();
    if (!view || !Drawn(view) || !land || !land->IsCreated() ||
        !land->GetVertexBuffer() || LevelEditorOpen() || ConsoleIntOr("showsky", 1) == 0)
        return false;
    // The landscape draws the sky inside this view.
    const Primitive* parent = land->parent;
    while (parent && parent != view)
        parent = parent->parent;
    if (!parent || !Drawn(land))
        return false;
    const std::vector<Trap*> skies = GetTrapsOfKind(SkyTrap::kKind);
    const auto* sky = skies.empty() ? nullptr : dynamic_cast<const SkyTrap*>(skies.front());
    if (!sky || !sky->HasTexture() || !sky->HasGrid() || sky->tileColumns <= 0 || sky->tileRows <= 0)
        return false;
    // The view's clip on the screen: the device's viewport while it draws.
    const GuiViewport& clip = view->ClipViewport();
    left = std::max(0, int(clip.X));
    top = std::max(0, int(clip.Y));
    right = std::min(GetScreenWidth(), int(clip.X + clip.Width));
    bottom = std::min(GetScreenHeight(), int(clip.Y + clip.Height));
    if (right <= left || bottom <= top)
        return false;
    const float x0 = sky->OriginX(), y0 = sky->OriginY();
    const float x1 = x0 + float(sky->tileColumns) * sky->CellWidth();
    const float y1 = y0 + float(sky->tileRows) * sky->CellHeight();
    const float depth = sky->skyDepth;
    const std::array<gfx::D3DXVECTOR2, 4> quad = {
        view->camera.ProjectToScreen(x0, y0, depth), view->camera.ProjectToScreen(x1, y0, depth),
        view->camera.ProjectToScreen(x1, y1, depth), view->camera.ProjectToScreen(x0, y1, depth)};
    return QuadHolds(quad, left, top, right, bottom);
}

bool GameViewCoversScreen()
{
    int left = 0, top = 0, right = 0, bottom = 0;
    return GameViewOpaqueRect(left, top, right, bottom) && left == 0 && top == 0 && right == GetScreenWidth() &&
           bottom == GetScreenHeight();
}

void ClearFrame(gfx::Device& device, uint32_t colour, bool stencil)
{
    gfx::DWORD flags = gfx::D3DCLEAR_ZBUFFER | (stencil ? gfx::D3DCLEAR_STENCIL : 0);
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!GameViewOpaqueRect(left, top, right, bottom))
        flags |= gfx::D3DCLEAR_TARGET;
    else if (left > 0 || top > 0 || right < GetScreenWidth() || bottom < GetScreenHeight())
        device.ClearAround(gfx::RECT{left, top, right, bottom}, colour);
    device.Clear(0, nullptr, flags, colour, 1.0f, 0);
}
