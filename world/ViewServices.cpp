/*
 * Answers the world code's questions about the game view by forwarding them to replaceable
 * functions held in two static tables. For calls that go through Hook(), a function in the first
 * table wins, the built-in one comes next, and with neither the call gives a neutral answer or
 * does nothing. MouseWorldPoint, WorldToScreen, ScreenToWorldPoint and GroupDimmedInView skip the
 * built-in table and fall back on the landscape or the world state. Flimb drawing, the overlay and
 * name tags use separate function pointers that do nothing until they are set.
 */
#include "world/ViewServices.h"

#include "media/MSManager.h"
#include "media/SpriteDepth.h"
#include "world/Flimb.h"
#include "world/Landscape.h"
#include "world/SimulationState.h"
#include "world/WorldState.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr float kUprightRotation = 4.712389f; // the untouched view: world y down on the screen

GameViewHooks& Hooks()
{
    static GameViewHooks hooks;
    return hooks;
}

GameViewHooks& BuiltIns()
{
    static GameViewHooks hooks;
    return hooks;
}

// The hook a test set, else the built-in one (either may be empty).
template <typename Function>
const Function& Hook(Function GameViewHooks::*member)
{
    // The choice is made for each member separately, so a table with one function set overrides
    // that answer alone. The result refers into a static table, so a hook must not replace the
    // tables while it runs.
    const Function& set = Hooks().*member;
    return set ? set : BuiltIns().*member;
}

bool inBetweenFrame = false;


} // namespace

void SetGameViewHooks(GameViewHooks hooks)
{
    // Replaces the whole table: a member left empty in the new one falls back to the built-in
    // answer, not to the hook set earlier.
    Hooks() = std::move(hooks);
}

void ResetGameViewHooks()
{
    Hooks() = GameViewHooks{};
}

namespace {
void (*g_flimbOverlayDraw)(WorldState& world) = nullptr;
void (*g_flimbDraw)(const Flimb& flimb) = nullptr;
void (*g_nameTagShow)(Flimb& flimb, const std::string& name) = nullptr;
} // namespace

void SetNameTagShow(void (*show)(Flimb& flimb, const std::string& name))
{
    g_nameTagShow = show;
}

void ShowNameTag(Flimb& flimb, const std::string& name)
{
    if (g_nameTagShow)
        g_nameTagShow(flimb, name);
}

void SetFlimbDraw(void (*draw)(const Flimb& flimb))
{
    g_flimbDraw = draw;
}

void Flimb::Draw() const
{
    if (g_flimbDraw)
        g_flimbDraw(*this);
}

void SetFlimbOverlayDraw(void (*draw)(WorldState& world))
{
    g_flimbOverlayDraw = draw;
}

void DrawFlimbsAndOverlay(WorldState& world)
{
    if (g_flimbOverlayDraw)
        g_flimbOverlayDraw(world);
}

void SetBuiltInGameViewHooks(GameViewHooks hooks)
{
    BuiltIns() = std::move(hooks);
}

// A test's pair of hooks, else the built-in pair.
ScopedGameView::ScopedGameView()
{
    // Both functions come from the table chosen by makeGameViewCurrent, not member by member as in
    // Hook(), so a view saved by one table is not handed to the other's restoreView.
    const GameViewHooks& hooks = Hooks().makeGameViewCurrent ? Hooks() : BuiltIns();
    if (hooks.makeGameViewCurrent)
        found_ = hooks.makeGameViewCurrent(previous_);
}

ScopedGameView::~ScopedGameView()
{
    // Without a found viewport nothing was switched, and restoring the null previous_ would
    // replace the view that is current.
    if (!found_)
        return;
    // The table is chosen again here, so the hooks must stay the same while a ScopedGameView
    // lives.
    const GameViewHooks& hooks = Hooks().makeGameViewCurrent ? Hooks() : BuiltIns();
    if (hooks.restoreView)
        hooks.restoreView(previous_);
}

gfx::RECT VisibleWorldRect()
{
    if (const auto& hook = Hook(&GameViewHooks::visibleWorldRect))
        return hook();
    return gfx::RECT{};
}

float CurrentViewWidth()
{
    if (const auto& hook = Hook(&GameViewHooks::viewWidth))
        return hook();
    return 0.0f;
}

float CurrentViewHeight()
{
    if (const auto& hook = Hook(&GameViewHooks::viewHeight))
        return hook();
    return 0.0f;
}

void CurrentViewCentre(float& x, float& y)
{
    // Cleared first so that the caller gets defined values when no hook is there to write them.
    x = 0.0f;
    y = 0.0f;
    if (const auto& hook = Hook(&GameViewHooks::viewCentre))
        hook(x, y);
}

void PanGameViewToX(float x)
{
    if (const auto& hook = Hook(&GameViewHooks::panToX))
        hook(x);
}

void MouseWorldPoint(int32_t& x, int32_t& y)
{
    if (Hooks().mouseWorldPoint) {
        Hooks().mouseWorldPoint(x, y);
        return;
    }
    // These client pixels are the answer without a landscape. With one, the pointer is read from
    // msManager again because x and y are now outputs.
    x = msManager.X();
    y = msManager.Y();
    if (const Landscape* land = GameLandscape())
        land->ScreenToWorld(msManager.X(), msManager.Y(), x, y);
}

void WorldToScreen(float& x, float& y)
{
    if (Hooks().worldToScreen) {
        Hooks().worldToScreen(x, y);
        return;
    }
    if (const Landscape* land = GameLandscape()) {
        // The result is held apart until both coordinates are converted, since x and y are input
        // and output at once.
        const FloatPoint screen = land->WorldToScreenF(SpriteDepth(), x, y);
        x = screen.x;
        y = screen.y;
    }
}

float CurrentViewScale()
{
    if (const auto& hook = Hook(&GameViewHooks::viewScale))
        return hook();
    return 1.0f;
}

const Flimb* FollowedFlimb()
{
    if (const auto& hook = Hook(&GameViewHooks::followedFlimb))
        return hook();
    return nullptr;
}

void StopFollowingFlimb()
{
    if (const auto& hook = Hook(&GameViewHooks::stopFollowing))
        hook();
}

void ShakeGameView()
{
    if (const auto& hook = Hook(&GameViewHooks::shake))
        hook();
}

bool GroupDimmedInView(uint8_t group)
{
    if (Hooks().groupDimmed)
        return Hooks().groupDimmed(group);
    // The hide-own-team and hide-other-teams switches dim those flimbs.
    const WorldState& world = World();
    const PlayerRecord* local = Simulation().localPlayer;
    // Without a local player no group counts as own, so the second switch decides for all of them.
    // A switch value of 0 means dimmed.
    const bool own = local && local->team == group;
    return own ? world.overlaySwitches[0] == 0 : world.overlaySwitches[1] == 0;
}

bool InBetweenFrame()
{
    return inBetweenFrame;
}

void SetInBetweenFrame(bool on)
{
    inBetweenFrame = on;
}

void ScreenToWorldPoint(float screenX, float screenY, float& worldX, float& worldY)
{
    if (Hooks().screenToWorld) {
        Hooks().screenToWorld(screenX, screenY, worldX, worldY);
        return;
    }
    worldX = screenX;
    worldY = screenY;
    if (const Landscape* land = GameLandscape()) {
        const FloatPoint world = land->UnprojectPoint(screenX, screenY);
        worldX = world.x;
        worldY = world.y;
    }
}

ScreenPlacement PlaceOnScreen(float worldX, float worldY)
{
    ScreenPlacement placed;
    placed.x = worldX;
    placed.y = worldY;
    // Converts in place: placed.x and placed.y hold the world point up to here and keep it when
    // there is neither a hook nor a landscape.
    WorldToScreen(placed.x, placed.y);
    placed.scale = CurrentViewScale();
    // The untouched view, at 3 pi / 2, adds no turn apart from float rounding; a view rotated to
    // pi adds 3 pi / 2 - pi = pi / 2.
    placed.turn = 3.0f * 3.1415927410125732f / 2.0f - GameViewRotation();
    return placed;
}

float GameViewRotation()
{
    if (const auto& hook = Hook(&GameViewHooks::viewRotation))
        return hook();
    return kUprightRotation;
}

bool OpenGameViewPortRotation(float& radians)
{
    // Without a hook radians is left as the caller passed it, so it may be read only after a true
    // answer.
    if (const auto& hook = Hook(&GameViewHooks::openViewRotation))
        return hook(radians);
    return false;
}

bool GameViewOpen()
{
    if (const auto& hook = Hook(&GameViewHooks::gameViewOpen))
        return hook();
    return false;
}

void ResetGameViewDirection()
{
    if (const auto& hook = Hook(&GameViewHooks::resetViewDirection))
        hook();
}

void ScrollGameViewTo(float x, float y, uint32_t ms)
{
    if (const auto& hook = Hook(&GameViewHooks::scrollTo))
        hook(x, y, ms);
}

void TurnGameViewTo(uint8_t direction)
{
    if (const auto& hook = Hook(&GameViewHooks::turnTo))
        hook(direction);
}

void CentreGameViewOn(const Flimb& flimb)
{
    if (const auto& hook = Hook(&GameViewHooks::lookAt))
        hook(flimb);
}

void ZoomGameViewToFit(uint32_t ms)
{
    if (const auto& hook = Hook(&GameViewHooks::zoomToFit))
        hook(ms);
}

FloatRect ProjectRectOntoLandscape(float x, float y, float depth, float halfWidth, float halfHeight, float radians)
{
    const float c = std::cos(radians), s = std::sin(radians);
    const float corners[4][2] = {{-halfWidth, -halfHeight}, {halfWidth, -halfHeight}, {halfWidth, halfHeight},
                                 {-halfWidth, halfHeight}};
    // Depth 0 already lies on the landscape plane, so the landscape is not looked up and the
    // corners skip the trip through the screen.
    const Landscape* land = depth != 0.0f ? GameLandscape() : nullptr;
    const bool projected = land && land->CurrentView();
    FloatRect box{0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        // Turns the corner about the centre. With half extents 10 and 4 and a quarter turn (c = 0,
        // s = 1), corner (-10, -4) lands at (x + 4, y - 10), and the finished box spans x - 4 to x
        // + 4 and y - 10 to y + 10.
        FloatPoint point{x + corners[i][0] * c - corners[i][1] * s, y + corners[i][0] * s + corners[i][1] * c};
        if (projected) {
            // Each corner makes the trip by itself, before the box is measured, because the view
            // can shift the corners by different amounts at a given depth.
            const FloatPoint screen = land->WorldToScreenF(depth, point.x, point.y);
            point = land->UnprojectPoint(screen.x, screen.y);
        }
        // The first corner sets all four edges. Starting from the zero box instead would pull the
        // world origin in: corners between x 100 and 120 would give a left edge of 0.
        if (i == 0 || point.x < box.left)
            box.left = point.x;
        if (i == 0 || point.x > box.right)
            box.right = point.x;
        if (i == 0 || point.y < box.top)
            box.top = point.y;
        if (i == 0 || point.y > box.bottom)
            box.bottom = point.y;
    }
    return box;
}
