// The interactive view's camera: rotation the short way round and its zoom dip, the zoom
// keys and ranges, the fit zoom and its cache, shakes, drags, the wheel and following the
// selected flimb.
#include "app/Random.h"
#include "platform/input/ScanCodes.h"
#include "tests/support/ScopedConsoleInt.h"
#include "gui/UiScale.h"
#include "tests/support/ViewFixture.h"
#include "world/FlimbTable.h"
#include "world/WorldClock.h"
#include "world/WorldState.h"
#include "gui/PrimContainer.h"
#include "gui/WindowList.h"
#include "world/ViewServices.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

constexpr float kPi = 3.14159265358979f;
// Angles are in radians, as the view takes them; tests write degrees times this where degrees read
// better.
constexpr float kDegree = kPi / 180.0f;

// The landscape of 8000 x 6000 is made before each test, so a 1280 x 720 view near its middle can
// pan, drag and scroll without meeting an edge. Tests about limits and fitting replace it with a
// smaller one by calling MakeLand again.
class ViewPortTest : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        MakeLand(8000, 6000);
    }
    // Hands one key to the view and returns its answer, 1 where it took the key for zooming and 0
    // where it did not. OnKey wants the value before the code; value 0 is a release.
    int ZoomKey(InteractiveVP& view, int code, int value = 1) { return view.OnKey(value, code, false, kbManager); }
};

// From 350 to 10 degrees the short way is 20 degrees forward, so the target is kept as 370 and not
// wrapped. Rotation() gives that running angle and ends at 370; GetRotation() reduces it to 10.
TEST_F(ViewPortTest, RotationTakesTheShortWayAndDurationMinusOneSetsItAtOnce)
{
    GameViewPort& view = MakeView();
    view.SetRotation(350.0f * kDegree, -1, -1.0f);
    EXPECT_FLOAT_EQ(view.Rotation(), 350.0f * kDegree);
    EXPECT_FALSE(view.IsAnimating());
    view.SetRotation(10.0f * kDegree, 400, -1.0f);
    EXPECT_NEAR(view.targetRotation - 350.0f * kDegree, 20.0f * kDegree, 1e-4f) << "20 degrees, through 0";
    float lowest = 100.0f, highest = -100.0f;
    // Forty steps of 10 ms cover the whole 400 ms. A turn the long way would run down from 350
    // through 180 degrees, and the lowest angle seen would show it even though the end is right.
    for (int t = 0; t < 40; ++t) {
        Step(view, 10);
        lowest = std::min(lowest, view.Rotation());
        highest = std::max(highest, view.Rotation());
    }
    EXPECT_GE(lowest, 350.0f * kDegree - 1e-4f) << "never back towards 180 degrees";
    EXPECT_NEAR(highest, 370.0f * kDegree, 1e-3f);
    EXPECT_NEAR(view.GetRotation(), 10.0f * kDegree, 1e-4f);

    // A rotation under way is stopped by an immediate one.
    view.SetRotation(100.0f * kDegree, 1000, -1.0f);
    Step(view, 100);
    view.SetRotation(200.0f * kDegree, -1, -1.0f);
    // A further step is needed before the check: if the 1000 ms turn were still alive, it would
    // move the angle away from 200 degrees here.
    Step(view, 100);
    EXPECT_FLOAT_EQ(view.Rotation(), 200.0f * kDegree);
}

// Whole turns are added or taken away until the angle lies in one turn: -90 degrees becomes 270,
// 720 becomes 0, and 630 becomes 270.
TEST_F(ViewPortTest, GetRotationReducesIntoOneTurn)
{
    GameViewPort& view = MakeView();
    view.SetRotation(-kPi / 2.0f, -1, -1.0f);
    EXPECT_NEAR(view.GetRotation(), 3.0f * kPi / 2.0f, 1e-5f);
    view.SetRotation(4.0f * kPi, -1, -1.0f);
    EXPECT_NEAR(view.GetRotation(), 0.0f, 1e-5f);
    view.SetRotation(7.0f * kPi / 2.0f, -1, -1.0f);
    EXPECT_NEAR(view.GetRotation(), 3.0f * kPi / 2.0f, 1e-5f);
}

TEST_F(ViewPortTest, ARotationDipsTheZoomToFourFifthsAndBringsItBack)
{
    struct Case {
        float before, dip;
    };
    // Four fifths of 1000 is 800. Four fifths of 220 would be 176, below the closest zoom allowed,
    // so the dip stops at 200.
    for (const Case c : {Case{1000.0f, 800.0f}, Case{220.0f, 200.0f}}) {
        SCOPED_TRACE(c.before);
        GameViewPort& view = MakeView();
        view.SetZoom(c.before, -1);
        ASSERT_NEAR(view.GetZoom(), c.before, 0.01f);
        view.SetRotation(kPi / 2.0f, 1000, -1.0f);
        Run(view, 500);
        EXPECT_NEAR(view.GetZoom(), c.dip, 0.5f) << "half way";
        // With the 500 ms before, this passes the turn's 1000 ms, so the zoom has had time to
        // settle. The turn must also leave pendingZoom negative, or a zoom would still be waiting
        // when it is over.
        Run(view, 520);
        EXPECT_NEAR(view.GetZoom(), c.before, 0.5f) << "back at the end";
        EXPECT_LT(view.pendingZoom, 0.0f);
    }
}

// A zoom key moves the zoom by 150, and a smaller zoom is closer. The zoom slides there, so each
// key is followed by 200 ms for it to arrive; otherwise the next key would start from a value on
// the way.
TEST_F(ViewPortTest, ZoomKeysStepAndAreLimitedToTheGameViewsRange)
{
    GameViewPort& view = MakeView();
    view.SetZoom(250.0f, -1);
    EXPECT_EQ(ZoomKey(view, kKeyPageUp), 1);
    Run(view, 200);
    EXPECT_NEAR(view.GetZoom(), 200.0f, 0.01f) << "250 - 150 is raised to 200";
    EXPECT_EQ(ZoomKey(view, kKeyPageDown, 2), 1) << "repeats zoom too";
    Run(view, 200);
    EXPECT_NEAR(view.GetZoom(), 350.0f, 0.01f);
    EXPECT_EQ(ZoomKey(view, kKeyPageDown, 0), 0) << "a release is not a zoom key";
    // The keyboard's own press value.
    EXPECT_EQ(ZoomKey(view, kKeyPageUp, 0x80), 1);
    // The release before changed nothing: the zoom was still 350, and 350 - 150 gives 200.
    Run(view, 200);
    EXPECT_NEAR(view.GetZoom(), 200.0f, 0.01f);
    EXPECT_EQ(ZoomKey(view, kKeyPageDown), 1);
    Run(view, 200);
    EXPECT_NEAR(view.GetZoom(), 350.0f, 0.01f);
    EXPECT_EQ(ZoomKey(view, 0x1E), 0);
    {
        ScopedConsoleInt god("god", 1);
        ZoomKey(view, kKeyPageUp);
        // Looking after 30 of the 50 ms tells a slide from a jump: the zoom has not yet come down
        // from 350 to 330.
        Step(view, 30);
        EXPECT_GT(view.GetZoom(), 330.0f);
        Step(view, 20);
        EXPECT_NEAR(view.GetZoom(), 330.0f, 0.01f) << "god steps 20 over 50 ms";
    }
    ZoomKey(view, kKeyHome);
    Run(view, 500);
    EXPECT_NEAR(view.GetZoom(), view.GetNormalZoom(), 0.01f);
    EXPECT_NEAR(view.GetNormalZoom(), 1005.0f, 0.01f) << "a full-screen view";
}

// Both views stop at 200 when zooming in. Zooming out, the game view stops at the exact fit, so
// nothing beyond the landscape comes into sight, while the editor may go to 1.25 times its own,
// inexact fit.
TEST_F(ViewPortTest, ZoomRangesOfTheGameAndEditorViews)
{
    MakeLand(3000, 1000);
    GameViewPort& game = MakeView();
    EditorViewPort& editor = MakeView<EditorViewPort>();
    const float exact = game.GetFitZoom(true);
    game.SetZoom(100000.0f, -1);
    EXPECT_NEAR(game.GetZoom(), exact, 0.01f);
    game.SetZoom(50.0f, -1);
    EXPECT_NEAR(game.GetZoom(), 200.0f, 0.01f);
    editor.SetZoom(100000.0f, -1);
    EXPECT_NEAR(editor.GetZoom(), 1.25f * editor.GetFitZoom(false), 0.01f);
    EXPECT_GT(editor.GetZoom(), exact) << "the editor may see past the edges";
    editor.SetZoom(10.0f, -1);
    EXPECT_NEAR(editor.GetZoom(), 200.0f, 0.01f);
    // The editor's wheel always zooms, 300 a step.
    editor.SetZoom(1000.0f, -1);
    EXPECT_EQ(editor.OnWheel(120), &editor);
    Run(editor, 200);
    EXPECT_NEAR(editor.GetZoom(), 700.0f, 0.01f);
}

// On a 3000 x 1000 landscape a 1280 x 720 view is limited by the height: 1000 high makes it about
// 1778 wide, well inside 3000. That is why top and bottom are checked for equality and the width
// only for staying within.
TEST_F(ViewPortTest, TheExactFitShowsTheLandscapeEdgeToEdgeAndIsCached)
{
    MakeLand(3000, 1000);
    GameViewPort& view = MakeView();
    const float fit = view.GetFitZoom(true);
    view.SetZoom(fit, -1);
    view.PanTo(1500, 500, -1, false);
    Step(view, 10);
    // A copy, because ScreenRectToWorld converts the rectangle in place and the view's own must
    // stay in screen pixels.
    FloatRect shown = view.rect;
    {
        // The landscape converts through whichever view is current, so this one is made current
        // for just as long as the conversion needs.
        Landscape::CurrentViewScope current(&Land(), &view);
        Landscape::ScreenRectToWorld(shown);
    }
    // The largest view inside the landscape: a wide landscape meets it at top and bottom.
    EXPECT_NEAR(shown.top, 0.0f, 1.0f);
    EXPECT_NEAR(shown.bottom, 1000.0f, 1.0f);
    EXPECT_LE(shown.right - shown.left, 3000.0f);

    // The cache answers while rotation and size are those it was made for.
    view.fitCacheZoom = 1234.0f;
    EXPECT_FLOAT_EQ(view.GetFitZoom(true), 1234.0f);
    view.SetRotation(0.0f, -1, -1.0f);
    view.targetRotation = 0.0f;
    // Upright, 720 pixels span the 1000 high side, about 1.39 world pixels each. Turned, the 1280
    // pixels have to fit into those 1000, about 0.78 each, so the fit zoom must be smaller.
    const float turned = view.GetFitZoom(true);
    EXPECT_NE(turned, 1234.0f);
    EXPECT_LT(turned, fit) << "a quarter turn lays the short side across the wide screen axis";
    // The landscape's size is part of what the cached answer depends on, not only the rotation.
    MakeLand(500, 500);
    EXPECT_NE(view.GetFitZoom(true), turned);
}

// A view without width or height has no aspect ratio to build a projection from or to search a fit
// with. The view then keeps the projection and the fit zoom it had, so conversions made meanwhile
// still give finite numbers.
TEST_F(ViewPortTest, AViewOfNoSizeKeepsItsProjectionAndFitsWithoutHanging)
{
    GameViewPort& view = MakeView();
    const float before = view.GetFitZoom(true);
    const gfx::D3DXMATRIX projection = view.camera.projection;
    view.SetViewRect(0, 0, 0, 0); // a minimised window
    EXPECT_EQ(view.camera.projection, projection);
    MakeLand(5000, 5000); // a new fit would be needed
    EXPECT_FLOAT_EQ(view.GetFitZoom(true), before) << "the last answer stands";
    Step(view, 10);
    Landscape::CurrentViewScope current(&Land(), &view);
    const FloatPoint point = Land().UnprojectPoint(10.0f, 10.0f);
    EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y));
    EXPECT_NEAR(view.GetNormalZoom(), 0.0f, 1e-6f);
}

// In a running match the zoom out is capped at 1.75 times the normal zoom, so 5000 comes back as
// about 1759 when the normal zoom is 1005, and 300 passes unchanged. Being a spectator, a playback
// or the god setting each lifts the cap; they are switched one at a time so that each is seen to
// do it alone.
TEST_F(ViewPortTest, TheZoomLimitHoldsInRunningMultiplayerMatchesOnly)
{
    GameViewPort& view = MakeView();
    const float normal = view.GetNormalZoom();
    EXPECT_FLOAT_EQ(view.LimitZoom(5000.0f), 5000.0f);
    PlayerRecord& local = world_->AddLocalPlayer();
    Controller().matchKind = 1;
    Controller().matchRunning = 1;
    EXPECT_FLOAT_EQ(view.LimitZoom(5000.0f), 1.75f * normal);
    EXPECT_FLOAT_EQ(view.LimitZoom(300.0f), 300.0f);
    local.spectator = 1;
    EXPECT_FLOAT_EQ(view.LimitZoom(5000.0f), 5000.0f);
    // Put back to 0 so that the playback is the only reason left for the cap to be lifted; the
    // playback flag is cleared again before god for the same reason.
    local.spectator = 0;
    Controller().playbackRunning = 1;
    EXPECT_FLOAT_EQ(view.LimitZoom(5000.0f), 5000.0f);
    Controller().playbackRunning = 0;
    ScopedConsoleInt god("god", 1);
    EXPECT_FLOAT_EQ(view.LimitZoom(5000.0f), 5000.0f);
}

// Each shake adds 5, so three give 15, and twenty more would give 115 but stop at 50. Two limits
// are at work: 50 when a shake is added and 60 when a frame uses the amplitude, the second seen by
// writing 90 straight into the field.
TEST_F(ViewPortTest, ShakesAddUpDecayAndAreCappedWithoutTouchingTheGame)
{
    GameViewPort& view = MakeView();
    // The state of the simulation's generator is compared at the end. If the camera's random
    // offsets drew from it, whatever the game draws next would depend on what was shown.
    const uint32_t simState = SimRandom().State();
    view.Shake();
    view.Shake();
    view.Shake();
    EXPECT_FLOAT_EQ(view.ShakeAmplitude(), 15.0f) << "three at once";
    for (int i = 0; i < 20; ++i)
        view.Shake();
    EXPECT_FLOAT_EQ(view.ShakeAmplitude(), 50.0f) << "an impulse caps at 50";
    Step(view, 400);
    EXPECT_NEAR(view.ShakeAmplitude(), 50.0f / std::exp(1.0f), 0.05f) << "a 400 ms time constant";
    view.shakeAmplitude = 90.0f;
    // A step of 0 ms lets no decay in, so the drop from 90 to 60 comes from the limit alone.
    Step(view, 0);
    EXPECT_FLOAT_EQ(view.ShakeAmplitude(), 60.0f) << "a frame's amplitude is cut to 60";
    EXPECT_TRUE(view.shakeOffset[0] != 0.0f || view.shakeOffset[1] != 0.0f || view.shakeOffset[2] != 0.0f);
    // Three explosions 30 ms apart still give close to 15.
    GameViewPort& other = MakeView();
    // With the 400 ms decay between them, 5 falls to 4.64, plus 5 is 9.64, falls to 8.94, plus 5
    // is 13.94. The clock is moved by hand and no frame is stepped in between.
    for (int i = 0; i < 3; ++i) {
        other.Shake();
        ViewNow() += 30;
    }
    EXPECT_GE(other.ShakeAmplitude(), 13.0f);
    EXPECT_LE(other.ShakeAmplitude(), 15.0f);
    // The decay alone would leave a tiny remainder that never reaches 0; the check for 0 holds
    // because amplitudes below 0.1 are dropped.
    Run(other, 5000);
    EXPECT_FLOAT_EQ(other.ShakeAmplitude(), 0.0f) << "dies away below 0.1";
    EXPECT_EQ(SimRandom().State(), simState) << "the view never draws from the game's generator";
}

// A drag takes two calls: the press arms it and the first held call starts it. From then on each
// step moves the camera against the mouse; at normal zoom 100 pixels right and 40 down take it
// from (4000, 3000) to (3900, 2960).
TEST_F(ViewPortTest, ARightDragGrabsTheWorldAndEndsWhenTheButtonIsUpOutsideTheView)
{
    GameViewPort& view = MakeView();
    view.PanTo(4000, 3000, -1, false);
    Step(view, 10);
    MouseTo(600, 300);
    Button(true, SDL_BUTTON_RIGHT);
    EXPECT_EQ(view.OnRightButton(600, 300, kPhaseDown), &view);
    EXPECT_TRUE(view.rightArmed);
    view.OnRightButton(600, 300, kPhaseHeld);
    EXPECT_TRUE(view.rightDragActive);
    MouseTo(700, 340);
    Step(view, 10);
    EXPECT_TRUE(view.dragging);
    EXPECT_EQ(view.GetCursorName(), "hand");
    EXPECT_NEAR(view.X(), 3900.0f, 0.5f) << "the grabbed point stays under the cursor";
    EXPECT_NEAR(view.Y(), 2960.0f, 0.5f);
    {
        ScopedConsoleInt scroll("positive_scroll", 1);
        EXPECT_EQ(view.GetCursorName(), "move");
    }

    // The button comes up outside the view: the hit test ends the drag.
    Button(false, SDL_BUTTON_RIGHT);
    view.HitTest(2000, 2000);
    EXPECT_FALSE(view.rightDragActive);
    MouseTo(900, 400);
    // The mouse has moved another 200 pixels, so a drag still alive would show in this step.
    Step(view, 10);
    EXPECT_FALSE(view.dragging);
    EXPECT_NEAR(view.X(), 3900.0f, 0.5f);
    EXPECT_EQ(view.GetCursorName(), "regular");

    // A pan cancels a drag and none starts while it runs; leaving the view ends one.
    Button(true, SDL_BUTTON_RIGHT);
    view.OnRightButton(900, 400, kPhaseDown);
    view.OnRightButton(900, 400, kPhaseHeld);
    EXPECT_TRUE(view.rightDragActive);
    // The pan goes to where the camera already stands, so nothing moves, but it counts as running
    // for its 100 ms and disarms the button.
    view.PanTo(3900, 2960, 100, false);
    EXPECT_FALSE(view.rightDragActive);
    view.OnRightButton(900, 400, kPhaseHeld);
    EXPECT_FALSE(view.rightDragActive) << "armed again only by a new press";
    view.OnRightButton(900, 400, kPhaseDown);
    view.OnRightButton(900, 400, kPhaseHeld);
    EXPECT_FALSE(view.rightDragActive) << "not while the pan runs";
    Run(view, 100);
    // The press made during the pan left the button armed, so once the pan is over a held call is
    // enough and no new press is needed.
    view.OnRightButton(900, 400, kPhaseHeld);
    EXPECT_TRUE(view.rightDragActive);
    EXPECT_TRUE(view.OnPointerLeft(nullptr));
    EXPECT_FALSE(view.rightDragActive);
    Button(false, SDL_BUTTON_RIGHT);
}

// What the wheel does depends on what is held: the right button makes it zoom by 300 a notch, Ctrl
// makes it set a direction for the next pick, and with neither the landscape gets it. OnWheel
// returns the view in each of these cases, so the effects have to be checked as well.
TEST_F(ViewPortTest, TheWheelZoomsWithTheRightButtonElseSelectsOrSetsTheNextPicksDirection)
{
    GameViewPort& view = MakeView();
    view.SetZoom(1000.0f, -1);
    Button(true, SDL_BUTTON_RIGHT);
    EXPECT_EQ(view.OnWheel(120), &view);
    Run(view, 200);
    EXPECT_NEAR(view.GetZoom(), 700.0f, 0.01f) << "wheel up zooms in";
    EXPECT_EQ(view.OnWheel(-120), &view);
    Run(view, 200);
    EXPECT_NEAR(view.GetZoom(), 1000.0f, 0.01f);
    Button(false, SDL_BUTTON_RIGHT);

    // Without the right button the landscape takes the wheel (selection)...
    EXPECT_EQ(view.OnWheel(120), &view);
    EXPECT_EQ(World().selectRequests, (std::array<uint8_t, 2>{0, 0}));
    // ...unless Ctrl leaves it to the view, which sets the next pick's walking direction.
    Key(true, SDL_SCANCODE_LCTRL, SDLK_LCTRL);
    EXPECT_EQ(view.OnWheel(120), &view);
    EXPECT_EQ(World().selectRequests, (std::array<uint8_t, 2>{1, 0}));
    // A notch down sets the second entry and clears the first, so the last notch decides and both
    // are not set together.
    EXPECT_EQ(view.OnWheel(-120), &view);
    EXPECT_EQ(World().selectRequests, (std::array<uint8_t, 2>{0, 1}));
    Controller().playbackRunning = 1;
    // The request left by the last notch is cleared first, otherwise it could not be told from a
    // new one.
    World().selectRequests = {0, 0};
    view.OnWheel(120);
    EXPECT_EQ(World().selectRequests, (std::array<uint8_t, 2>{0, 0})) << "not during a playback";
    Key(false, SDL_SCANCODE_LCTRL, SDLK_LCTRL);
}

// Mouse moves of a million pixels, dragging or not, leave the camera on the landscape and
// every conversion finite.
TEST_F(ViewPortTest, HugeMouseMovesKeepTheCameraOnTheLandscape)
{
    // A small landscape of 2048 x 1024 makes the limits easy to check: after each jump the camera
    // has to lie between 0 and those sizes.
    MakeLand(2048, 1024);
    GameViewPort& view = MakeView();
    view.PanTo(1024, 512, -1, true);
    Step(view, 10);
    MouseTo(600, 300);
    Button(true, SDL_BUTTON_RIGHT);
    view.OnRightButton(600, 300, kPhaseDown);
    view.OnRightButton(600, 300, kPhaseHeld);
    // The mouse jumps to two opposite far corners and then back to where the drag began, so a
    // camera position spoilt by the first jumps would still show at the end.
    for (const auto& to : {std::pair{1000000, -1000000}, std::pair{-1000000, 1000000}, std::pair{600, 300}}) {
        MouseTo(to.first, to.second);
        Step(view, 10);
        SCOPED_TRACE(to.first);
        ASSERT_TRUE(std::isfinite(view.X()) && std::isfinite(view.Y()));
        EXPECT_GE(view.X(), 0.0f);
        EXPECT_LE(view.X(), 2048.0f);
        EXPECT_GE(view.Y(), 0.0f);
        EXPECT_LE(view.Y(), 1024.0f);
        int32_t wx = 0, wy = 0;
        Landscape::CurrentViewScope current(&Land(), &view);
        Land().ScreenToWorld(to.first, to.second, wx, wy);
        // The value is widened before std::abs because the absolute value of the smallest int32_t
        // does not fit in 32 bits.
        EXPECT_LT(std::abs(int64_t(wx)), int64_t(1) << 30);
    }
    Button(false, SDL_BUTTON_RIGHT);
}

// The selected flimb may move freely in an inner area of the view. Once its sprite crosses the
// border, the view pans by only as much as the sprite sticks out, not so far as to centre it.
TEST_F(ViewPortTest, AFollowedFlimbLeavingTheInnerAreaPansTheViewIn50Ms)
{
    ScopedConsoleInt follow("follow_selected", 1);
    GameViewPort& view = MakeView();
    view.PanTo(4000, 3000, -1, false);
    Step(view, 10);
    // 200 x the UI scale in from each side at normal zoom (one world pixel a pixel).
    const float margin = 200.0f * GetUiScale();
    Flimb* flimb = AddFlimb(4000, 3000, 1, 0, kWalk, 0, kFlimbStartEnergy, 0, 1);
    ASSERT_NE(flimb, nullptr);
    World().selected = flimb;
    // Marks the flimb as already followed, so that it is not handled as a new selection.
    view.lastFollowed = flimb;
    Step(view, 10);
    EXPECT_NEAR(view.X(), 4000.0f, 0.5f) << "inside the inner area: no pan";
    flimb->x = 4500;
    Step(view, 10);
    ASSERT_EQ(World().selected, flimb);
    EXPECT_FALSE(view.panIdle);
    Run(view, 50);
    const gfx::RECT box = flimb->GetCurrentSprite();
    // The inner area's right border lies at 4000 + 640 - margin, at 4440 with a UI scale of 1. The
    // camera moves by the distance from there to the sprite's right edge, cut to whole pixels.
    EXPECT_NEAR(view.X(), std::trunc(4000.0f + float(box.right) - (4000.0f + 640.0f - margin)), 1.0f)
        << "just far enough to hold the sprite";
    EXPECT_TRUE(view.panIdle);
}

// One selection starts both a pan to the flimb and a turn, and 600 ms is enough for the two to
// finish.
TEST_F(ViewPortTest, ANewSelectionIsCentredAndTheViewTurnsToItsGravity)
{
    ScopedConsoleInt centre("center_on_select", 1);
    GameViewPort& view = MakeView();
    view.PanTo(1000, 1000, -1, false);
    Step(view, 10);
    Flimb* flimb = AddFlimb(5000, 4000, 1, 0, kWalk, 1, kFlimbStartEnergy, 0, 1);
    ASSERT_NE(flimb, nullptr);
    CurrentUpdateCounter() = 5;
    World().selected = flimb;
    Run(view, 600);
    EXPECT_NEAR(view.X(), 5000.0f, 1.0f);
    EXPECT_NEAR(view.Y(), 4000.0f, 1.0f);
    EXPECT_NEAR(view.GetRotation(), kPi / 2.0f, 1e-4f) << "gravity 1 turns the view upside down";
    // With followGravity off, a change of gravity must leave the view at the angle it has.
    view.followGravity = 0;
    flimb->gravity = 0;
    Run(view, 600);
    EXPECT_NEAR(view.GetRotation(), kPi / 2.0f, 1e-4f);
}

// The cursor at the left edge moves the view left and at the last pixel row, 719 of 720, moves it
// down, since y grows downwards. The middle of the other axis is used each time so that only one
// direction is set.
TEST_F(ViewPortTest, EdgeScrollingMovesTheViewWithTheCursorAtTheScreensEdge)
{
    GameViewPort& view = MakeView();
    view.PanTo(4000, 3000, -1, false);
    Step(view, 10);
    MouseTo(0, 360);
    Step(view, 100);
    EXPECT_TRUE(view.edgeScrolling);
    EXPECT_EQ(view.edgeDirX, -30);
    EXPECT_LT(view.X(), 4000.0f - 50.0f);
    MouseTo(640, 719);
    const float y = view.Y();
    Step(view, 100);
    EXPECT_EQ(view.edgeDirY, 30);
    EXPECT_GT(view.Y(), y + 50.0f);
    view.inputEnabled = 0;
    const float held = view.Y();
    Step(view, 100);
    EXPECT_FLOAT_EQ(view.Y(), held) << "input off: no edge scrolling";
}

// The open console covers the top of the screen edge to edge: the pointer on it (at its
// scroll bar on the right edge, on its top edge) does not scroll the view; below it does.
TEST_F(ViewPortTest, NoEdgeScrollingWhileThePointerIsOnTheOpenConsole)
{
    GameViewPort& view = MakeView();
    view.PanTo(4000, 3000, -1, false);
    Step(view, 10);
    PrimContainer console;
    console.SetName("Console");
    // The console lives on the stack, so closing it must not delete it.
    console.deleteWhenClosed = 0;
    console.SetPosition(0.0f, 0.0f);
    // Windows are sized in virtual units, in which 1000 spans the screen's width; that is how the
    // console reaches pixel 1279.
    console.SetSize(1000.0f, 420.0f);
    OpenWindow(&console, false);
    console.UpdateAbsolutePosition();
    for (const auto& [x, y] : {std::pair{1279, 100}, {640, 0}, {0, 200}}) {
        MouseTo(x, y);
        Step(view, 100);
        EXPECT_FALSE(view.edgeScrolling) << x << "," << y;
        EXPECT_FLOAT_EQ(view.X(), 4000.0f) << x << "," << y;
        EXPECT_FLOAT_EQ(view.Y(), 3000.0f) << x << "," << y;
    }
    MouseTo(1279, 600);
    Step(view, 100);
    EXPECT_TRUE(view.edgeScrolling) << "below the console the edge still scrolls";
    // Closed before it goes out of scope, or the window list would be left with a pointer to a
    // dead object.
    CloseWindow(&console);
}

// The edges are bands a few pixels wide (8 at 1280 wide): near the last pixel scrolls, a
// little further in does not.
TEST_F(ViewPortTest, EdgeScrollingReactsInABandAlongEachEdge)
{
    GameViewPort& view = MakeView();
    struct Case {
        int x, y, dirX, dirY;
    };
    const int w = GetScreenWidth(), h = GetScreenHeight();
    // The first four points lie inside the 8 pixel bands, such as 1274 where the right one starts
    // at 1272; the last four, 12 pixels in, lie outside. The same view is used throughout, so each
    // step must also clear the direction of the point before.
    for (const Case c : {Case{5, 360, -30, 0}, Case{w - 6, 360, 30, 0}, Case{640, 4, 0, -30}, Case{640, h - 7, 0, 30},
                         Case{12, 360, 0, 0}, Case{w - 12, 360, 0, 0}, Case{640, 12, 0, 0}, Case{640, h - 12, 0, 0}}) {
        MouseTo(c.x, c.y);
        Step(view, 20);
        EXPECT_EQ(view.edgeDirX, c.dirX) << c.x << "," << c.y;
        EXPECT_EQ(view.edgeDirY, c.dirY) << c.x << "," << c.y;
    }
}

// A press where a flimb is drawn picks it, in a view that does not start at the screen's
// corner, zoomed in and out, at the sprite's centre and near its edges.
TEST_F(ViewPortTest, APressWhereTheFlimbIsDrawnPicksIt)
{
    Controller().runState = kRunRunning;
    for (GroupEntry& group : Controller().groups)
        group.uses.fill(kUnlimitedUses);
    // The view starts at (20, 39), so a conversion that forgot the corner in either direction
    // would miss by that much.
    GameViewPort& view = MakeView(20.0f, 39.0f, 1260.0f, 629.0f);
    Flimb* flimb = AddFlimb(4000, 3000, 5, 0, kWalk, 1, kFlimbStartEnergy, 0, 1);
    ASSERT_NE(flimb, nullptr);
    for (const float zoom : {600.0f, 1005.0f, 2000.0f}) {
        view.SetZoom(zoom, -1);
        // The camera is put 50 above the flimb, so that the sprite is not tied to the centre of
        // the view, where errors of scale would cancel out.
        view.PanTo(4000, 2950, -1, false);
        Step(view, 10);
        const gfx::RECT sprite = flimb->GetCurrentSprite();
        for (const auto& [fx, fy] : {std::pair{0.5f, 0.5f}, {0.2f, 0.3f}, {0.8f, 0.9f}}) {
            const float wx = float(sprite.left) + fx * float(sprite.right - sprite.left);
            const float wy = float(sprite.top) + fy * float(sprite.bottom - sprite.top);
            const FloatPoint at = view.WorldToScreen(wx, wy);
            // Cleared before each press, so that a selection left by an earlier one cannot pass
            // for a new pick.
            World().selected = nullptr;
            view.OnLeftButton(int(std::lround(at.x)), int(std::lround(at.y)), kPhaseDown);
            view.OnLeftButton(int(std::lround(at.x)), int(std::lround(at.y)), kPhaseUp);
            EXPECT_EQ(World().selected, flimb) << "zoom " << zoom << " at " << fx << "," << fy << " -> " << at.x << ","
                                               << at.y;
        }
    }
}

// The pointer left the window across its top edge (onto the title bar): its last position
// inside lies on the edge, but the view stays until it comes back.
TEST_F(ViewPortTest, NoEdgeScrollingWhileThePointerIsOutsideTheWindow)
{
    // Static because the test hook is a plain function pointer: a lambda can only become one if it
    // captures nothing.
    static bool inside;
    inside = true;
    // The hook is shared by all interactive views, so the former one is kept and put back at the
    // end for the tests that follow.
    bool (*kept)() = InteractiveVP::pointerInsideTest;
    InteractiveVP::pointerInsideTest = [] { return inside; };
    GameViewPort& view = MakeView();
    view.PanTo(4000, 3000, -1, false);
    Step(view, 10);
    MouseTo(640, 0);
    inside = false;
    Step(view, 500);
    EXPECT_FALSE(view.edgeScrolling);
    EXPECT_FLOAT_EQ(view.Y(), 3000.0f);
    // The mouse itself does not move again: the return into the window alone is enough for the
    // edge to scroll.
    inside = true;
    Step(view, 100);
    EXPECT_TRUE(view.edgeScrolling);
    EXPECT_LT(view.Y(), 3000.0f - 50.0f);
    InteractiveVP::pointerInsideTest = kept;
}

} // namespace

namespace {

// The match start and the game over place the open game view through the world's view
// services without hooks of their own: whether it is open, the scroll to a point, the turn to
// a gravity direction, the upright reset and the zoom that shows the whole landscape.
TEST_F(ViewPortTest, TheViewServicesPlaceTheOpenGameView)
{
    MakeLand(3000, 1000);
    GameViewPort& view = MakeView();
    EXPECT_FALSE(GameViewOpen()) << "not open yet";
    // The fixture made this view and the test holds only a reference, so closing the window must
    // not delete it.
    view.deleteWhenClosed = 0;
    OpenWindow(&view, false);
    ASSERT_TRUE(GameViewOpen());

    // At normal zoom the view reaches 640 to each side and 360 up and down, so (700, 400) can be
    // centred without the landscape's edge pushing the camera away.
    ScrollGameViewTo(700.0f, 400.0f, 0);
    Run(view, 100);
    EXPECT_NEAR(view.X(), 700.0f, 1.0f);
    EXPECT_NEAR(view.Y(), 400.0f, 1.0f);
    ZoomGameViewToFit(0);
    Run(view, 100);
    EXPECT_NEAR(view.GetZoom(), view.GetFitZoom(true), 1.0f);
    TurnGameViewTo(1);
    Run(view, 1000);
    EXPECT_NEAR(view.GetRotation(), kPi / 2.0f, 0.01f);
    // Upright is 270 degrees, half a turn from the 90 that gravity 1 asks for, so the reset has a
    // real turn to undo.
    ResetGameViewDirection();
    Run(view, 100);
    EXPECT_NEAR(view.GetRotation(), 3.0f * kPi / 2.0f, 0.01f);
    CloseWindow(&view);
    EXPECT_FALSE(GameViewOpen());
}

} // namespace
