/*
 * Puts the rules of a match on top of the interactive camera. Each Update lets the base class move
 * the camera first, then hands the visible world rectangle to the controller and lastly applies
 * the follow rules, whose turns and pans are carried out by later camera steps. Left presses and
 * the wheel likewise go to the base first, and the belt or a selection request follows only when
 * no other child took the input; the wheel with the right button held is the exception and zooms
 * directly. Screen and world conversions depend on the current view, so the methods that make them
 * set a Current for this view beforehand.
 */
#include "view/GameViewPort.h"

#include "app/GameClock.h"
#include "app/LanguageTexts.h"
#include "app/StringUtil.h"
#include "game/GameController.h"
#include "world/GameHooks.h"
#include "game/GameServices.h"
#include "gui/GuiDevice.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"
#include "media/Draw2D.h"
#include "media/Font.h"
#include "media/FontManager.h"
#include "media/MSManager.h"
#include "modes/ModeServices.h"
#include "traps/Trap.h"
#include "world/ConsoleValues.h"
#include "world/Flimb.h"
#include "world/FlimbQueries.h"
#include "world/Groups.h"
#include "world/Landscape.h"
#include "world/TrapKinds.h"
#include "world/TrapRegistry.h"
#include "world/WorldClock.h"
#include "world/WorldState.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

namespace {

constexpr int kBackgroundTrapKind = 34;
constexpr int kCountFont = 6;
// Screen pixels at UI scale 1; FollowSelected multiplies it by the UI scale.
constexpr float kFollowMargin = 200.0f;
constexpr int32_t kViewMultiverseMode = 4;
constexpr int kUniverseStepMs = 500;

// A missing local player counts as not playing, the same as a spectator.
bool LocalPlayerPlays()
{
    const PlayerRecord* local = Controller().localPlayer;
    return local && !local->spectator;
}

} // namespace

GameViewPort* FindGameViewPort()
{
    return dynamic_cast<GameViewPort*>(FindOpenWindow(GameViewPort::kWindowName));
}

GameViewPort::GameViewPort()
{
    SetName(kWindowName);
    // Widens the band EdgeScrollCheck tests from 1 pixel to a 160th of the screen width, at least
    // 2: 12 pixels at 1920.
    wideEdgeBand = 1;
}

GameViewPort::~GameViewPort() = default;

// Being an override, it also bounds the zooms the base class starts itself, such as the dip during
// a turn. The lower bound is applied last and wins: with a fit zoom of 150 the result would be
// 200. A NaN comes through both comparisons unchanged and is dropped by the base.
void GameViewPort::SetZoom(float zoom, int duration)
{
    zoom = std::min(zoom, GetFitZoom(true));
    zoom = std::max(zoom, kClosestZoom);
    InteractiveVP::SetZoom(zoom, duration);
}

void GameViewPort::ShowNextUniverse()
{
    GameController& controller = Controller();
    Landscape* land = Land();
    if (controller.modeIndex != kViewMultiverseMode || !land || land->Width() <= 0)
        return;
    // With the selection kept, FollowSelected would pull the view back to the flimb after the pan.
    if (ConsoleInt("follow_selected") == 1)
        land->SelectFlimbAt(false, -1000, -1000);
    int32_t universes = 0;
    if (controller.sessionKind == kSessionNetworked) {
        universes = controller.CountPlayers(-1, false);
    } else {
        for (const GroupEntry& group : controller.groups)
            universes += group.inUse ? 1 : 0;
    }
    // The count divides the width and is the modulus further down, so it must not be 0.
    universes = std::max(universes, 1);
    const int32_t width = land->Width();
    // One universe to the right, wrapped: width 4000, 4 universes and X 3500 give 4500, then 500.
    // With a single universe the sum wraps back to the present X.
    int32_t x = width / universes + static_cast<int32_t>(X());
    if (x >= width)
        x -= width;
    PanTo(x, static_cast<int32_t>(Y()), kUniverseStepMs, true);
    controller.otherViewSwitch = (controller.otherViewSwitch + 1) % universes;
}

void GameViewPort::AddStampUI(const std::string& stampImage)
{
    HudOpenStampTool(stampImage);
}

void GameViewPort::SetRotation(float radians, uint32_t ms)
{
    // The cap keeps a large unsigned time from turning negative in the cast; 0xFFFFFFFF would
    // become -1, which means at once. The negative last argument makes the view return to its zoom
    // from before the turn.
    InteractiveVP::SetRotation(radians, static_cast<int>(std::min<uint32_t>(ms, INT32_MAX)), -1.0f);
}

void GameViewPort::ZoomBy(float delta, uint32_t ms)
{
    // Adds to the zoom of this moment, not to the goal of a zoom still running, so quick repeated
    // calls add up to less than the sum of their deltas.
    ZoomTo(GetZoom() + delta, ms);
}

void GameViewPort::ZoomTo(float distance, uint32_t ms)
{
    SetZoom(LimitZoom(distance), static_cast<int>(std::min<uint32_t>(ms, INT32_MAX)));
}

bool GameViewPort::IsScrolling() const
{
    return IsAnimating() || dragging != 0 || rightDragActive != 0;
}

FloatPoint GameViewPort::WorldToScreen(float x, float y) const
{
    Landscape* land = Land();
    if (!land)
        return FloatPoint{x, y};
    Current current(const_cast<GameViewPort*>(this));
    return land->WorldToScreenF(0.0f, x, y);
}

// The base runs first, so the selection is read after the press has done its work. It reports the
// landscape as this view, so a taker that is neither this view nor null is some other child, and
// the belt stays closed.
Primitive* GameViewPort::OnLeftButton(int x, int y, int phase)
{
    Primitive* taker = InteractiveVP::OnLeftButton(x, y, phase);
    Flimb* selected = World().selected;
    const GameController& controller = Controller();
    if (LocalPlayerPlays() && controller.gameState != 2 && ConsoleIntOr("use_belt", 1) != 0 && phase == kPhaseDown
        && (taker == this || taker == nullptr) && selected && !HudBeltOpen() && selected->flags2 < 128
        && ModeAcceptsCommand(selected->id) && !controller.playbackRunning) {
        OpenBelt(*selected);
        return this;
    }
    return taker;
}

void GameViewPort::OpenBelt(Flimb& flimb)
{
    Current current(this);
    // Ends a touch hold, which Update would otherwise go on treating as a drag under the belt.
    touchHeld = 0;
    World().viewChanged = 1;
    HudOpenBelt(&flimb); // the HUD's belt places itself by the flimb and fills its slots
}

Primitive* GameViewPort::OnRightButton(int x, int y, int phase)
{
    return InteractiveVP::OnRightButton(x, y, phase);
}

Primitive* GameViewPort::OnWheel(int delta)
{
    const bool up = delta > 0;
    if (msManager.IsRightButtonDown()) {
        const float zoom = GetZoom();
        // Up means closer, a smaller zoom: 1000 becomes 700, down makes it 1300. LimitZoom caps
        // the far side for players in a match, then SetZoom applies the general bounds.
        SetZoom(LimitZoom(up ? zoom - 300.0f : zoom + 300.0f), 200);
        return this;
    }
    Primitive* taker = ViewIfLandscape(InteractiveVP::OnWheel(delta));
    if (taker)
        return taker;
    if (!Controller().playbackRunning) {
        // Slot 0 asks for up, slot 1 for down. The pair is replaced rather than added to, so the
        // last notch before it is read decides. A delta of 0 counts as down.
        World().selectRequests = up ? std::array<uint8_t, 2>{1, 0} : std::array<uint8_t, 2>{0, 1};
    }
    // The wheel counts as taken even during playback, when no request is stored.
    return this;
}

int GameViewPort::OnKey(int value, int code, bool shift, IInputDevice& device)
{
    // The landscape is a child: its own keys come before the zoom keys.
    Current current(this);
    return InteractiveVP::OnKey(value, code, shift, device);
}

// A stamp of 0 means that no action key is waiting. Without a selection the highlight shows at
// once; with one it shows only after 250 ms, so a short press does not flash the cursor.
std::string GameViewPort::GetCursorName()
{
    const WorldState& world = World();
    if (world.actionKeyStamp != 0) {
        const uint32_t waited = gameClock.Now() - world.actionKeyStamp;
        if (!world.selected || waited > 250)
            return "highlight";
    }
    return InteractiveVP::GetCursorName();
}

void GameViewPort::Update()
{
    InteractiveVP::Update();
    Current current(this);
    Landscape* land = Land();

    // 1. The visible part of the world, for traps, particles, sounds and drawing.
    FloatRect visible = rect;
    Landscape::ScreenRectToWorld(visible);
    Controller().visibleRect = gfx::RECT{static_cast<int32_t>(std::lround(visible.left)),
                                         static_cast<int32_t>(std::lround(visible.top)),
                                         static_cast<int32_t>(std::lround(visible.right)),
                                         static_cast<int32_t>(std::lround(visible.bottom))};
    WorldState& world = World();
    world.viewChanged = 1;

    // 2. A right drag lets a followed selection go.
    if (world.selected && rightArmed && ConsoleInt("follow_selected") != 0 && land)
        land->SelectFlimbAt(false, -1000, -1000);

    // Must run before lastFollowed is updated, since a selection counts as new only while the two
    // differ. Dropping the selection stores null, so picking the same flimb again centres it
    // again.
    FollowSelected();
    lastFollowed = world.selected;
}

void GameViewPort::FollowSelected()
{
    const Flimb* flimb = World().selected;
    if (!flimb)
        return;
    // 3. The view turns to the flimb's gravity.
    if (followGravity) {
        const float angle = RotationForGravity(flimb->gravity);
        if (rotation_ != angle && std::fabs(angle - GetRotation()) >= 0.01f) {
            // The turn is requested before the pan because SetRotation sets targetRotation, and
            // PanTo clamps its goal for that angle, the one the view will have at the end.
            SetRotation(angle, 500, -1.0f);
            PanTo(flimb->x, flimb->y, 500, true);
        }
    }
    // 4. A new selection is centred.
    if (flimb != lastFollowed && ConsoleInt("center_on_select") != 0 && CurrentUpdateCounter() != 0) {
        // Returning here keeps the margin rule from replacing this 500 ms pan with its 50 ms one;
        // on later frames panIdle holds that rule back until the pan ends.
        PanTo(flimb->x, flimb->y, 500, true);
        return;
    }
    // 5. Otherwise the flimb is kept inside the view less a margin.
    const bool followOn = ConsoleInt("follow_selected") != 0;
    // Lets a flimb be followed with "follow_selected" off: it must have both the in-world and the
    // alive flag, and either the 0x80 flag or a trap kind under it.
    const bool followable = (flimb->flags & (kFlimbInWorld | kFlimbAlive)) == (kFlimbInWorld | kFlimbAlive)
                            && ((flimb->flags2 & 0x80) != 0 || flimb->IsOverTrapKind());
    if (!(followOn || followable) || !panIdle || rightDragActive)
        return;
    // At UI scale 1 a view of 1280 by 720 leaves an inner box from 200 to 1080 across and 200 to
    // 520 down, in which the sprite may move without the view following.
    const float margin = kFollowMargin * GetUiScale();
    FloatRect inner{rect.left + margin, rect.top + margin, rect.right - margin, rect.bottom - margin};
    Landscape::ScreenRectToWorld(inner);
    const gfx::RECT box = flimb->GetCurrentSprite();
    // The shift is just enough to bring the sprite's edge back to the inner box: box.right 1530
    // against inner.right 1500 gives dx = 30, and the view moves 30 to the right.
    float dx = 0.0f, dy = 0.0f;
    if (box.left < inner.left)
        dx = static_cast<float>(box.left) - inner.left;
    else if (box.right > inner.right)
        dx = static_cast<float>(box.right) - inner.right;
    if (box.top < inner.top)
        dy = static_cast<float>(box.top) - inner.top;
    else if (box.bottom > inner.bottom)
        dy = static_cast<float>(box.bottom) - inner.bottom;
    if (dx == 0.0f && dy == 0.0f)
        return;
    // A target less than a pixel away (the truncation leaves the sprite a fraction out)
    // would restart the pan every frame and keep the view from ever being idle.
    const int targetX = static_cast<int>(x_ + dx), targetY = static_cast<int>(y_ + dy);
    // With x_ 100.4 and dx 0.9 the sum 101.3 is cut to 101, only 0.6 away, so no pan starts on
    // this axis.
    if (std::fabs(static_cast<float>(targetX) - x_) < 1.0f && std::fabs(static_cast<float>(targetY) - y_) < 1.0f)
        return;
    PanTo(targetX, targetY, 50, true);
}

void GameViewPort::Draw()
{
    InteractiveVP::Draw();
    if (showGroupCounts)
        DrawGroupCounts();
}

bool GameViewPort::GroupCountsAt(int32_t worldX, int32_t worldY, std::array<int32_t, 8>& counts)
{
    // Cleared before the trap test, so the caller gets zeros along with a false result too.
    counts.fill(0);
    for (const Trap* trap : GetTrapsOfKind(kBackgroundTrapKind)) {
        if (!trap->visible || !trap->enabled)
            continue;
        const gfx::RECT bounds = trap->GetBounds();
        // All four edges belong to the trap here, unlike in TipAt, where the right and bottom ones
        // do not.
        if (worldX >= bounds.left && worldX <= bounds.right && worldY >= bounds.top && worldY <= bounds.bottom)
            return false;
    }
    CountGroupFlimbsAtPoint(worldX, worldY, counts);
    return true;
}

std::string GameViewPort::TipAt(int x, int y)
{
    Current current(this);
    Landscape* land = Land();
    if (!land)
        return {};
    const FloatPoint world = land->UnprojectPoint(static_cast<float>(x), static_cast<float>(y));
    const int32_t wx = static_cast<int32_t>(std::lround(world.x)), wy = static_cast<int32_t>(std::lround(world.y));
    // Kinds are tried in rising order and the first hit returns, so where pick-ups overlap the
    // lowest kind names the tip.
    for (int32_t kind = 1; kind < kTrapKindTableSize; ++kind) {
        if (!KindTraits(kind).pickup_capable)
            continue;
        for (const Trap* trap : GetTrapsOfKind(uint32_t(kind))) {
            if (!trap || !trap->pickup_mode || !trap->alive || !trap->visible)
                continue;
            const gfx::RECT r = trap->GetBounds();
            if (wx < r.left || wx >= r.right || wy < r.top || wy >= r.bottom)
                continue;
            std::string tip = TranslateText(TrapTypeName(kind)) + " " + TranslateText("pick-up");
            // With 3 left the tip ends in " (3 left)", the word being translated; with 1 or fewer
            // nothing is added.
            if (trap->pickup_left > 1)
                tip += StringPrintf(" (%d %s)", trap->pickup_left, TranslateText("left").c_str());
            return tip;
        }
    }
    return {};
}

void GameViewPort::DrawGroupCounts()
{
    Current current(this);
    Landscape* land = Land();
    if (!land)
        return;
    const float cursorX = static_cast<float>(msManager.X()), cursorY = static_cast<float>(msManager.Y());
    const FloatPoint world = land->UnprojectPoint(cursorX, cursorY);
    const int32_t wx = static_cast<int32_t>(std::lround(world.x)), wy = static_cast<int32_t>(std::lround(world.y));
    std::array<int32_t, 8> counts{};
    if (!GroupCountsAt(wx, wy, counts))
        return;
    Font* font = FontManager::GetFont(kCountFont);
    if (!font)
        return;
    const float screenW = static_cast<float>(GetScreenWidth()), screenH = static_cast<float>(GetScreenHeight());
    // Takes the smaller of the two ratios to a 1024 by 768 screen: 1920 by 1080 gives 1080 / 768 =
    // 1.41, 1280 by 1024 gives 1280 / 1024 = 1.25.
    const float scale = screenW / screenH > 4.0f / 3.0f ? screenH / 768.0f : screenW / 1024.0f;
    // Measured once from a fixed two-digit text, so the boxes have the same size whatever the
    // counts are.
    const TextExtent box = font->MeasureText("94", scale, scale);
    // One radian per 600 ms, so the ring of counts turns fully in about 3.8 seconds.
    const float clock = static_cast<float>(gameClock.Now()) / 600.0f;
    for (int group = 0; group < 8; ++group) {
        if (counts[size_t(group)] <= 0)
            continue;
        // Each group has its own eighth of the circle, whether or not the others have anything to
        // show: group 2 stays a quarter turn ahead of group 0.
        const float angle = static_cast<float>(group) * kPi / 4.0f + clock;
        const float cx = cursorX + 50.0f * std::cos(angle), cy = cursorY + 50.0f * std::sin(angle);
        Draw2D::DrawFilledRect(cx - box.width / 2.0f, cy - box.height / 2.0f, cx + box.width / 2.0f,
                               cy + box.height / 2.0f, 0x80000000u);
        // The x is the middle of the text and the y its top, hence the half height taken off only
        // the latter.
        font->DrawTextTransformed(cx, cy - box.height / 2.0f, kGroupColours[size_t(group)],
                                  StringPrintf("%d", counts[size_t(group)]), kTextCentre, scale);
    }
}
