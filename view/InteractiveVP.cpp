/*
 * Runs a camera that looks straight down on the landscape and can be panned, zoomed, turned,
 * dragged and shaken. PanTo, SetZoom and SetRotation mostly just start animators, and the input
 * handlers mostly set flags and anchors; Update then advances the position, distance and angle,
 * adds edge scrolling or a drag, clamps the result and places the camera. Callers speak of zoom,
 * while the state holds a distance that also depends on the field of view. The clamp and the fit
 * search borrow the real camera for trial positions and must put it back before they return.
 */
#include "view/InteractiveVP.h"

#include "app/GameClock.h"
#include "app/Random.h"
#include "game/GameController.h"
#include "gui/GuiDevice.h"
#include "gui/WindowList.h"
#include "world/EditorOpen.h"
#include "media/Cursors.h"
#include "media/DXManager.h"
#include "media/KBManager.h"
#include "media/MSManager.h"
#include "platform/input/ScanCodes.h"
#include "platform/window/MainWindow.h"
#include "world/ConsoleValues.h"
#include "world/Landscape.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kTwoPi = 2.0f * ViewPort::kPi;
constexpr uint32_t kLongestStep = 250; // ms: a stalled frame moves the view no further
// Bounds both searches in GetFitZoom, so they end even if the landscape's edges are never met.
constexpr int kFitSearchSteps = 2000;

bool MainWindowInForeground()
{
    const platform::MainWindow* window = DXManager::GetWindow();
    return !window || window->IsForeground(); // without a window (tests, tools) the view has the input
}

bool PointerInMainWindow()
{
    const platform::MainWindow* window = DXManager::GetWindow();
    return !window || window->PointerInside();
}

// Time runs down to endTime and the two are compared exactly. An animator started with duration 0
// is therefore finished at once, and Update does not advance it.
bool Finished(const AcceleratedTransform& animator)
{
    return animator.time == animator.endTime;
}

// The world point under a screen point through the current view.
FloatPoint WorldUnder(float x, float y)
{
    // Unprojects through the current view, so callers need a Current in scope. Without a landscape
    // the screen point itself comes back.
    const Landscape* land = GameLandscape();
    return land ? land->UnprojectPoint(x, y) : FloatPoint{x, y};
}

} // namespace

// Both tests can be replaced. A null foregroundTest turns edge scrolling and drags off, while a
// null pointerInsideTest just skips that check.
bool (*InteractiveVP::foregroundTest)() = MainWindowInForeground;
bool (*InteractiveVP::pointerInsideTest)() = PointerInMainWindow;

float RotationForGravity(int direction)
{
    // The angle is the direction of the camera's up vector (cos, sin): direction 2 gives (1, 0),
    // direction 0 gives (0, -1). The mask keeps the index in range, so 5 reads entry 1.
    static constexpr float kAngles[4] = {4.712389f, 1.5707964f, 0.0f, 3.1415927f};
    return kAngles[direction & 3];
}

InteractiveVP::InteractiveVP()
{
    distance_ = DefaultDistance();
    // Gives GetFitZoom something to return before a first search has succeeded.
    fitCacheZoom = distance_;
    PlaceCamera();
}

InteractiveVP::~InteractiveVP() = default;

// A narrower field of view needs a greater distance to show the same area; the factor makes equal
// zooms show equal areas. At a field of view of kQuarterPi, zoom and distance are the same number.
// DistanceToZoom is the exact inverse.
float InteractiveVP::ZoomToDistance(float zoom) const
{
    return zoom * std::tan(Camera::kQuarterPi) / std::tan(camera.fov);
}

float InteractiveVP::DistanceToZoom(float distance) const
{
    return distance * std::tan(camera.fov) / std::tan(Camera::kQuarterPi);
}

float InteractiveVP::GetZoom() const
{
    return DistanceToZoom(distance_);
}

void InteractiveVP::StartAnimation(AcceleratedTransform& animator, float& value, float target, float duration)
{
    // Read before Set replaces the times, so a new animation starts at the speed the old one had
    // and a changed goal causes no jerk. A rate that is not finite becomes 0.
    const float rate = animator.Rate(animator.time);
    animator.Set(duration, 0.0f); // time runs down from the duration to 0
    animator.SetValues(value, target, std::isfinite(rate) ? rate : 0.0f);
    animator.running = true;
    animator.time = duration;
    value = animator.Evaluate(animator.time);
    animator.value = value;
}

void InteractiveVP::SetAtOnce(AcceleratedTransform& animator, float& value, float target)
{
    value = target;
    animator.SetValues(target, target, 0.0f);
    // Marks the animator as finished, so that Update does not move the value again.
    animator.time = animator.endTime;
    animator.value = target;
    animator.running = false;
}

void InteractiveVP::SetZoom(float zoom, int duration)
{
    // A NaN or infinity stored in the distance would spoil each later camera step, so it is
    // dropped here.
    if (!std::isfinite(zoom) || GetZoom() == zoom)
        return;
    const float target = ZoomToDistance(zoom);
    // Exactly -1 means at once; other negative times are treated as 0.
    if (duration == -1)
        SetAtOnce(distanceAnimator_, distance_, target);
    else
        StartAnimation(distanceAnimator_, distance_, target, static_cast<float>(std::max(duration, 0)));
}

void InteractiveVP::PanTo(int x, int y, int duration, bool clamp)
{
    float px = static_cast<float>(x), py = static_cast<float>(y);
    if (clamp) {
        // Clamped for the angle the view is turning to, so that the goal still lies within bounds
        // when the turn ends.
        const FloatPoint clamped = ClampCamera(px, py, camera.eye.z, targetRotation, true);
        px = std::trunc(clamped.x);
        py = std::trunc(clamped.y);
    }
    // A pan takes over from a right drag, which cannot become active again until panIdle is back
    // at 1. For an animated pan, Update sets it once both axes have finished.
    panIdle = 0;
    rightDragActive = 0;
    rightArmed = 0;
    if (duration == -1) {
        SetAtOnce(xAnimator_, x_, px);
        SetAtOnce(yAnimator_, y_, py);
        panIdle = 1;
        return;
    }
    const float time = static_cast<float>(std::max(duration, 0));
    StartAnimation(xAnimator_, x_, px, time);
    StartAnimation(yAnimator_, y_, py, time);
}

FloatPoint InteractiveVP::PanGoal()
{
    const bool movingX = !Finished(xAnimator_), movingY = !Finished(yAnimator_);
    if (!movingX && !movingY)
        return FloatPoint{x_, y_};
    // An axis at rest contributes its present position, a moving one its goal. The pair is then
    // clamped as Update would clamp it at the present distance and angle.
    const float gx = movingX ? xAnimator_.toValue : x_, gy = movingY ? yAnimator_.toValue : y_;
    return ClampCamera(gx, gy, distance_, rotation_, WholeViewBounds());
}

bool InteractiveVP::WholeViewBounds() const
{
    // False only while the level editor is open, unless debug_mode is on and Ctrl is held.
    return !LevelEditorOpen() || (ConsoleInt("debug_mode") != 0 && kbManager.IsCtrlDown());
}

void InteractiveVP::SetRotation(float angle, int duration, float zoomAfter)
{
    if (!std::isfinite(angle))
        return;
    if (duration == -1) {
        targetRotation = angle;
        SetAtOnce(rotationAnimator_, rotation_, angle);
        return;
    }
    rotation_ = ReduceAngle(rotation_);
    float delta = ReduceAngle(angle) - rotation_;
    // Takes the shorter way round: a delta of -5.5 becomes about 0.78, so the view turns a little
    // forward rather than almost fully back.
    while (delta > kPi)
        delta -= kTwoPi;
    while (delta < -kPi)
        delta += kTwoPi;
    // Too small a turn to animate; a requested zoom is still carried out.
    if (std::fabs(delta) < 0.01f) {
        if (zoomAfter >= 0.0f)
            SetZoom(zoomAfter, 500);
        return;
    }
    const uint32_t time = static_cast<uint32_t>(std::max(duration, 0));
    StartAnimation(rotationAnimator_, rotation_, rotation_ + delta, static_cast<float>(time));
    targetRotation = rotation_ + delta;
    // Kept from an earlier turn that is still dipping, so repeated turns do not take the lowered
    // zoom for the normal one. From 1000 the dip goes to 800; a second turn begun there still
    // returns to 1000.
    if (pendingZoom < 0.0f)
        pendingZoom = GetZoom();
    if (zoomAfter >= 0.0f)
        pendingZoom = zoomAfter;
    pendingZoomTime = static_cast<float>(time / 2);
    // The first half of the turn zooms in by a fifth, and Update zooms back to pendingZoom in the
    // second half: 250 ms each for a turn of 500.
    SetZoom(std::max(pendingZoom * 4.0f / 5.0f, kClosestZoom), static_cast<int>(time / 2));
}

void InteractiveVP::LookAt(float x, float y, float zoom)
{
    SetZoom(zoom, 500);
    // Clamped for the present eye height, not the one the zoom leads to; Update clamps again on
    // each frame as the distance changes. PanTo is then told not to clamp a second time.
    const FloatPoint clamped = ClampCamera(x, y, camera.eye.z, targetRotation, true);
    PanTo(static_cast<int>(clamped.x), static_cast<int>(clamped.y), 500, false);
}

// Goes to the allowed position nearest to what ClampCamera makes of (0, 0), without animation.
// Drags are dropped first, as the Update at the end could otherwise move the view off again.
void InteractiveVP::JumpToOrigin()
{
    const FloatPoint clamped = ClampCamera(0.0f, 0.0f, camera.eye.z, targetRotation, true);
    SetAtOnce(xAnimator_, x_, std::trunc(clamped.x));
    SetAtOnce(yAnimator_, y_, std::trunc(clamped.y));
    rightDragActive = 0;
    touchHeld = 0;
    panIdle = 1;
    Update();
}

// Finds the allowed position by placing the real camera on trial and letting the landscape correct
// its view centre, so it is not a pure calculation: land->viewCentre keeps the result. Without a
// landscape the point is returned as it came.
FloatPoint InteractiveVP::ClampCamera(float x, float y, float distance, float rotation, bool wholeView)
{
    Landscape* land = Land();
    if (!land)
        return FloatPoint{x, y};
    const gfx::D3DXVECTOR3 savedEye = camera.eye, savedTarget = camera.target;
    camera.LookAt(gfx::D3DXVECTOR3(x, y, distance), gfx::D3DXVECTOR3(x, y, 0.0f),
                  gfx::D3DXVECTOR3(std::cos(rotation), std::sin(rotation), 0.0f));
    FloatPoint result{x, y};
    {
        Landscape::CurrentViewScope current(land, this);
        land->viewCentre = FloatPoint{x, y};
        land->ClampView(wholeView);
        result = land->viewCentre;
    }
    // The up vector was not saved and is rebuilt from rotation_, as PlaceCamera does.
    camera.LookAt(savedEye, savedTarget, gfx::D3DXVECTOR3(std::cos(rotation_), std::sin(rotation_), 0.0f));
    return result;
}

// Searches for the eye distance, over the landscape's middle, at which the view's edges meet the
// landscape's. The answer is kept until the goal angle, the landscape's size, the view's size or
// the exact flag changes, since GameViewPort asks on each zoom request.
float InteractiveVP::GetFitZoom(bool exact)
{
    Landscape* land = Land();
    const int32_t width = land ? land->Width() : 0;
    const int32_t height = land ? land->Height() : 0;
    const float viewWidth = rect.right - rect.left, viewHeight = rect.bottom - rect.top;
    if (fitCacheRotation == targetRotation && fitCacheWidth == width && fitCacheHeight == height &&
        fitCacheExact == static_cast<uint8_t>(exact) && fitCacheViewWidth == viewWidth &&
        fitCacheViewHeight == viewHeight)
        return fitCacheZoom;
    // A view of no size cannot be fitted: the last answer stands.
    if (!land || width <= 0 || height <= 0 || rect.right - rect.left < 1.0f || rect.bottom - rect.top < 1.0f)
        return fitCacheZoom;

    const gfx::D3DXVECTOR3 savedEye = camera.eye, savedTarget = camera.target;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    float eyeDistance = 1005.0f;
    // Uses the goal of a turn rather than the moving angle, which would make the cached answer
    // useless on each frame of it.
    const gfx::D3DXVECTOR3 up(std::cos(targetRotation), std::sin(targetRotation), 0.0f);
    FloatRect visible;
    const auto measure = [&] {
        camera.LookAt(gfx::D3DXVECTOR3(w / 2.0f, h / 2.0f, eyeDistance), gfx::D3DXVECTOR3(w / 2.0f, h / 2.0f, 0.0f),
                      up);
        visible = rect;
        Landscape::ScreenRectToWorld(visible);
    };
    {
        Landscape::CurrentViewScope current(land, this);
        measure();
        if (!exact) {
            // The rough search only moves away, 40 at a time, until the left and top edges of the
            // landscape are in view.
            for (int i = 0; i < kFitSearchSteps && (visible.left > 0.0f || visible.top > 0.0f); ++i) {
                eyeDistance += 40.0f;
                measure();
            }
        } else {
            float step = 40.0f; // positive: away from the landscape
            for (int i = 0; i < kFitSearchSteps; ++i) {
                if (std::fabs(visible.left) <= 0.5f || std::fabs(visible.top) <= 0.5f
                    || std::fabs(w - visible.right) <= 0.5f || std::fabs(h - visible.bottom) <= 0.5f)
                    break;
                const bool inside = visible.left >= 0.0f && visible.top >= 0.0f && visible.right <= w
                                    && visible.bottom <= h;
                // Each time the search passes the edge it turns round with half the step: 40
                // outwards, then 20 inwards, then 10 outwards. It ends when one edge matches to
                // half a unit or the step has become negligible.
                if ((inside && step < 0.0f) || (!inside && step > 0.0f))
                    step *= -0.5f;
                if (std::fabs(step) < 1.0e-4f)
                    break;
                eyeDistance = std::max(eyeDistance + step, 1.0f);
                measure();
            }
        }
    }
    camera.LookAt(savedEye, savedTarget, gfx::D3DXVECTOR3(std::cos(rotation_), std::sin(rotation_), 0.0f));
    fitCacheRotation = targetRotation;
    fitCacheWidth = width;
    fitCacheHeight = height;
    fitCacheExact = static_cast<uint8_t>(exact);
    fitCacheViewWidth = viewWidth;
    fitCacheViewHeight = viewHeight;
    fitCacheZoom = DistanceToZoom(eyeDistance);
    return fitCacheZoom;
}

void InteractiveVP::ZoomToFit()
{
    SetZoom(GetFitZoom(true), 500);
}

void InteractiveVP::ZoomToClosest()
{
    SetZoom(kClosestZoom, 500);
}

float InteractiveVP::GetNormalZoom() const
{
    // A view as high as the screen gets 1005, one half as high 502.5, so things keep the same size
    // on screen.
    return (rect.bottom - rect.top) * 1005.0f / static_cast<float>(GetScreenHeight());
}

void InteractiveVP::ZoomToNormal()
{
    SetZoom(GetNormalZoom(), 500);
}

// Caps only the far side, and only for a playing local player in a running match of kind 1 without
// "god" or playback. For a view of full screen height the cap is 1.75 * 1005 = 1758.75.
float InteractiveVP::LimitZoom(float zoom) const
{
    const GameController& controller = Controller();
    const bool limited = !controller.playbackRunning && controller.matchKind == 1 && controller.matchRunning != 0
                         && ConsoleInt("god") == 0 && controller.localPlayer && !controller.localPlayer->spectator;
    return limited ? std::min(zoom, 1.75f * GetNormalZoom()) : zoom;
}

void InteractiveVP::Shake()
{
    const int32_t now = static_cast<int32_t>(gameClock.Now());
    // Fades the old shake up to now before adding to it. Update moves shakeLastTime along as well,
    // so no stretch of time is counted twice.
    if (shakeAmplitude != 0.0f && shakeDecay > 0)
        shakeAmplitude *= std::exp(-static_cast<float>(now - shakeLastTime) / static_cast<float>(shakeDecay));
    // An amplitude of 5 left for 400 ms has faded to 1.84; adding 5 gives 6.84, cut to 6. Repeated
    // shakes build up to 50 at most.
    shakeAmplitude = std::trunc(shakeAmplitude + 5.0f);
    if (shakeAmplitude > 50.0f)
        shakeAmplitude = 50.0f;
    shakeLastTime = now;
    shakeDecay = 400;
}

bool InteractiveVP::IsAnimating() const
{
    return !Finished(xAnimator_) || !Finished(yAnimator_) || !Finished(distanceAnimator_)
           || !Finished(rotationAnimator_);
}

// Lets callers treat a press on the landscape as one on the view itself. The test of land keeps a
// null taker from matching a null landscape.
Primitive* InteractiveVP::ViewIfLandscape(Primitive* taker)
{
    Landscape* land = Land();
    return land && taker == land ? this : taker;
}

Primitive* InteractiveVP::OnLeftButton(int x, int y, int phase)
{
    if (phase == kPhaseDown) {
        Current current(this);
        // StepDrag brings this world point back under the pointer. Movement is reset along with
        // it, because the drag measures from the anchor.
        dragAnchorWorld = WorldUnder(static_cast<float>(x), static_cast<float>(y));
        dragAnchorScreen = FloatPoint{static_cast<float>(x), static_cast<float>(y)};
        msManager.ResetMovement();
    } else if (phase == kPhaseHeld) {
        touchHeld = 1;
    } else if (phase == kPhaseUp) {
        touchHeld = 0;
    }
    // Here the held button belongs to the brush or to a Ctrl action, so it must not drag the view
    // as well.
    if (ConsoleInt("brush") != 0 || (GodModeOn() && kbManager.IsCtrlDown()))
        touchHeld = 0;
    return ViewIfLandscape(ViewPort::OnLeftButton(x, y, phase));
}

Primitive* InteractiveVP::OnRightButton(int x, int y, int phase)
{
    if (phase == kPhaseDown) {
        // A press during edge scrolling does not set an anchor.
        if (!edgeScrolling && ConsoleInt("brush") == 0) {
            Current current(this);
            dragAnchorWorld = WorldUnder(static_cast<float>(x), static_cast<float>(y));
            dragAnchorScreen = FloatPoint{static_cast<float>(x), static_cast<float>(y)};
            msManager.ResetMovement();
            rightArmed = 1;
        }
    } else if (phase == kPhaseHeld) {
        // A running pan holds the drag back; it may begin on a later held event, once the pan is
        // over.
        if (panIdle && rightArmed)
            rightDragActive = 1;
    } else if (phase == kPhaseUp) {
        const int right = GetScreenWidth(), bottom = GetScreenHeight();
        // Keeps the pointer off the outermost pixels, 1 to 1918 at 1920 wide, where even a band of
        // one pixel would start edge scrolling after the drag. The inner max keeps the range valid
        // on a tiny screen.
        const int cx = std::clamp(msManager.X(), 1, std::max(1, right - 2));
        const int cy = std::clamp(msManager.Y(), 1, std::max(1, bottom - 2));
        msManager.SetCursorPosition(cx, cy);
        rightDragActive = 0;
        rightArmed = 0;
    }
    return ViewIfLandscape(ViewPort::OnRightButton(x, y, phase));
}

// Brings the drag flags in line with the real button state, so a release that never reached
// OnRightButton still ends the drag.
Primitive* InteractiveVP::HitTest(int x, int y)
{
    if (ConsoleInt("brush") == 0) {
        if (msManager.IsRightButtonDown()) {
            rightArmed = 1;
        } else {
            rightArmed = 0;
            rightDragActive = 0;
        }
    }
    return ViewPort::HitTest(x, y);
}

std::string InteractiveVP::GetCursorName()
{
    if (!dragging)
        return "regular";
    // The flag was set by StepDrag in the last Update, so the cursor changes only once the view is
    // really being dragged.
    return ConsoleInt("positive_scroll") != 0 ? "move" : "hand";
}

bool InteractiveVP::OnPointerLeft(Primitive*)
{
    // A button released outside the view would otherwise leave the drag running.
    rightDragActive = 0;
    touchHeld = 0;
    return true;
}

int InteractiveVP::OnKey(int value, int code, bool shift, IInputDevice& device)
{
    if (const int taken = ViewPort::OnKey(value, code, shift, device))
        return taken;
    const bool god = ConsoleInt("god") != 0;
    // With "god" on the steps are finer and quicker: 20 in 50 ms instead of 150 in 200 ms.
    const float step = god ? 20.0f : 150.0f;
    const int duration = god ? 50 : 200;
    const float zoom = GetZoom();
    // The keyboard reports a press as 0x80 (any value but 0 and the repeat's 2), a repeat as 2.
    const bool pressOrRepeat = value != 0;
    if (pressOrRepeat && code == kKeyPageUp) {
        SetZoom(LimitZoom(zoom - step), duration);
        return 1;
    }
    if (pressOrRepeat && code == kKeyPageDown) {
        SetZoom(LimitZoom(zoom + step), duration);
        return 1;
    }
    // Home acts on the press alone; a repeat would keep restarting the same zoom.
    if (value != 0 && value != 2 && code == kKeyHome) {
        ZoomToNormal();
        return 1;
    }
    return 0;
}

uint32_t InteractiveVP::ElapsedSinceLastStep(uint32_t now)
{
    // The first call has nothing to measure from and yields 0. A stall of 300 ms counts as 250; a
    // clock going from 1000 back to 990 wraps to a huge unsigned number and counts as 0.
    uint32_t elapsed = stepped_ ? now - lastStepTime_ : 0;
    if (elapsed > kLongestStep)
        elapsed = elapsed > 0x80000000u ? 0 : kLongestStep; // the clock went back: no time
    lastStepTime_ = now;
    stepped_ = true;
    return elapsed;
}

void InteractiveVP::EdgeScrollCheck()
{
    int speed = ConsoleIntOr("edge_scroll_speed", 30);
    if (msManager.IsRightButtonDown())
        speed *= 2;
    // Cleared ahead of the early returns, so a scroll from the last frame stops when the pointer
    // leaves the window or moves onto the console.
    edgeScrolling = 0;
    edgeDirX = 0;
    edgeDirY = 0;
    // Outside the window the last position inside stays at its edge: no scrolling then.
    if (pointerInsideTest && !pointerInsideTest())
        return;
    // A band a few pixels wide along each edge (8 at 1280 wide): a pointer in a framed window
    // seldom rests on the very last pixel before it leaves.
    const int band = wideEdgeBand ? std::max(2, GetScreenWidth() / 160) : 1;
    const int x = msManager.X(), y = msManager.Y();
    // The open console lies over the view's top edge and both sides: the pointer on it (its
    // scroll bar runs down the right edge) works the console, not the camera.
    if (const Primitive* console = FindOpenWindow("Console"); console && console->visible && console->PointInRect(x, y))
        return;
    if (x < band) {
        edgeDirX = -speed;
        Cursors::SetCursor("arrow-left");
        edgeScrolling = 1;
    } else if (x >= GetScreenWidth() - band) {
        edgeDirX = speed;
        Cursors::SetCursor("arrow-right");
        edgeScrolling = 1;
    }
    // Tested apart from the sides, so a corner scrolls both ways and shows the up or down arrow,
    // which is set last.
    if (y < band) {
        edgeDirY = -speed;
        Cursors::SetCursor("arrow-up");
        edgeScrolling = 1;
    } else if (y >= GetScreenHeight() - band) {
        edgeDirY = speed;
        Cursors::SetCursor("arrow-down");
        edgeScrolling = 1;
    }
}

// Moves the view by one of two rules. Positive scrolling pushes it towards the pointer for as long
// as the pointer is off the anchor; otherwise the grabbed world point is held under the pointer.
void InteractiveVP::StepDrag(bool& positiveScrolled)
{
    if (ConsoleInt("touchscreen") == 0 && ConsoleInt("positive_scroll") != 0) {
        const FloatPoint anchor = WorldUnder(dragAnchorScreen.x, dragAnchorScreen.y);
        // The view has moved since the last frame, so the world point under the fixed screen
        // anchor is looked up anew.
        dragAnchorWorld = anchor;
        const FloatPoint under = WorldUnder(static_cast<float>(msManager.X()), static_cast<float>(msManager.Y()));
        const float scale = ConsoleFloatOr("positive_scroll_scale", 1.5f);
        // A pointer 10 world units right of the anchor moves the view 15 to the right per frame at
        // the default scale of 1.5.
        x_ += (under.x - anchor.x) * scale;
        y_ += (under.y - anchor.y) * scale;
        Cursors::SetCursorMoved(false);
        positiveScrolled = true;
    } else {
        const float px = dragAnchorScreen.x + static_cast<float>(msManager.MovementX());
        const float py = dragAnchorScreen.y + static_cast<float>(msManager.MovementY());
        const FloatPoint under = WorldUnder(px, py);
        // If 520 lies under the pointer and 500 was grabbed, the view moves 20 to the left, which
        // brings 500 back under it.
        x_ -= under.x - dragAnchorWorld.x;
        y_ -= under.y - dragAnchorWorld.y;
        msManager.SetCursorPosition(static_cast<int>(px), static_cast<int>(py));
    }
    dragging = 1;
}

// Where the bounds stopped the view, puts the pointer back on the anchor along that direction, so
// that it does not go on pushing against the edge.
void InteractiveVP::SnapCursorAfterPositiveScroll(bool clampedX, bool clampedY)
{
    int cx = msManager.X(), cy = msManager.Y();
    const float turn = ReduceAngle(targetRotation);
    // At angle 0 or half a turn the camera's up vector lies along world x, so world x runs
    // vertically on screen and the two axes change places below. An angle just short of a full
    // turn counts as 0.
    const bool quarterTurned = std::fabs(turn) < 0.01f || std::fabs(turn - kPi) < 0.01f
                               || std::fabs(turn - kTwoPi) < 0.01f;
    const int anchorX = static_cast<int>(dragAnchorScreen.x), anchorY = static_cast<int>(dragAnchorScreen.y);
    if (quarterTurned) {
        if (clampedY)
            cx = anchorX;
        if (clampedX)
            cy = anchorY;
    } else {
        if (clampedX)
            cx = anchorX;
        if (clampedY)
            cy = anchorY;
    }
    msManager.SetCursorPosition(cx, cy);
}

void InteractiveVP::PlaceCamera()
{
    // The shake goes into the eye only, not into x_, y_ or distance_, so the view returns exactly
    // to its place when it ends.
    const gfx::D3DXVECTOR3 eye(x_ + shakeOffset[0], y_ + shakeOffset[1], distance_ + shakeOffset[2]);
    camera.LookAt(eye, gfx::D3DXVECTOR3(eye.x, eye.y, 0.0f),
                  gfx::D3DXVECTOR3(std::cos(rotation_), std::sin(rotation_), 0.0f));
}

void InteractiveVP::Update()
{
    // 1. The children with this view current, then the camera step.
    ViewPort::Update();
    Current current(this);
    const uint32_t now = gameClock.Now();
    const float elapsed = static_cast<float>(ElapsedSinceLastStep(now));

    // 2-5. Animations.
    const auto advance = [elapsed](AcceleratedTransform& animator, float& value) {
        // Leaves the value alone once an animator is done; drags and edge scrolling change x_ and
        // y_ directly, and an old goal must not overwrite them.
        if (Finished(animator))
            return;
        value = animator.Advance(-elapsed);
        if (Finished(animator))
            animator.running = false;
    };
    advance(xAnimator_, x_);
    advance(yAnimator_, y_);
    advance(distanceAnimator_, distance_);
    // Starts the return half of a turn's zoom dip. The request is cleared first, so it is made
    // once and not again when this zoom ends.
    if (Finished(distanceAnimator_) && pendingZoom > 0.0f) {
        const float zoom = pendingZoom;
        pendingZoom = -1.0f;
        SetZoom(zoom, static_cast<int>(pendingZoomTime));
    }
    if (!panIdle && Finished(xAnimator_) && Finished(yAnimator_))
        panIdle = 1;
    advance(rotationAnimator_, rotation_);

    // 6. Shake: three offsets from the drawing generator, never the game's.
    const int32_t nowSigned = static_cast<int32_t>(now);
    if (shakeAmplitude != 0.0f) {
        // A frame of 16 ms takes an amplitude of 50 to about 48. The fade alone never reaches 0,
        // so anything under 0.1 is cut off.
        if (shakeDecay > 0)
            shakeAmplitude *= std::exp(-static_cast<float>(nowSigned - shakeLastTime) / static_cast<float>(shakeDecay));
        if (shakeAmplitude < 0.1f)
            shakeAmplitude = 0.0f;
        if (shakeAmplitude > 60.0f)
            shakeAmplitude = 60.0f;
        // Dividing by a period of about 50 ms gives some 20 swings a second. Each axis draws its
        // own period on each frame, so the three do not move in step.
        const double phase = static_cast<double>(now) * 2.0 * kPi;
        const auto period = [] { return static_cast<double>(DrawRand()) / 32767.0 * 5.0 + 50.0; };
        shakeOffset[0] = shakeAmplitude * static_cast<float>(std::sin(phase / period()));
        shakeOffset[1] = shakeAmplitude * static_cast<float>(std::cos(phase / period()));
        shakeOffset[2] = shakeAmplitude * static_cast<float>(std::sin(phase / period()));
    } else {
        shakeOffset[0] = shakeOffset[1] = shakeOffset[2] = 0.0f;
    }
    shakeLastTime = nowSigned;
    dragging = 0;

    // 7. Edge scrolling and drags.
    bool positiveScrolled = false;
    // Without the input focus the view still animates and is clamped, but the pointer does not
    // move it.
    if (inputEnabled && foregroundTest && foregroundTest()) {
        const bool touchDrag = ConsoleInt("touchscreen") != 0 && touchHeld;
        if (!rightDragActive && !touchDrag) {
            EdgeScrollCheck();
            // Grows with the distance, so scrolling looks equally fast at any zoom. At zoom 1005
            // and the default setting of 30 it makes 0.9 world units per ms, about 14 in a frame
            // of 16 ms.
            const float speed = distance_ * 0.03f / ZoomToDistance(1005.0f);
            const float dx = static_cast<float>(edgeDirX) * speed * elapsed;
            const float dy = static_cast<float>(edgeDirY) * speed * elapsed;
            // Turns the screen direction into a world one. With the up vector at (0, -1) the angle
            // is 0, and the right edge simply raises x_; other rotations turn the step along with
            // the view.
            const float a = std::atan2(camera.up.y, camera.up.x) + kPi / 2.0f;
            x_ += dx * std::cos(a) - dy * std::sin(a);
            y_ += dx * std::sin(a) + dy * std::cos(a);
        } else {
            StepDrag(positiveScrolled);
        }
    }

    // 8-9. Bounds.
    const FloatPoint clamped = ClampCamera(x_, y_, distance_, rotation_, WholeViewBounds());
    // The clamped values are written back, so pushing against an edge stores up no distance that
    // would have to be undone first.
    const bool clampedX = clamped.x != x_, clampedY = clamped.y != y_;
    if (clampedX)
        x_ = clamped.x;
    if (clampedY)
        y_ = clamped.y;
    // Comes after the clamp, because it needs to know which axes were stopped.
    if (positiveScrolled)
        SnapCursorAfterPositiveScroll(clampedX, clampedY);

    // 10. The camera.
    PlaceCamera();
}
