// The playback HUD and its controls over a playback of plain updates in the command state:
// play, pause, speed, restart, jump, the slider, the view's quarter turns, the panel's
// slide, "End of playback", the minimap switch and the counts bar's cells.
#include "HudFixture.h"
#include "../support/TestWorld.h"

#include "app/ConsoleParam.h"
#include "app/KeyBindings.h"
#include "gui/Animators.h"
#include "gui/FlimbsCheckBox.h"
#include "gui/FlimbsSliderBar.h"
#include "gui/GraphicButtons.h"
#include "gui/Label.h"
#include "gui/FlimbsToolTip.h"
#include "gui/UiScale.h"
#include "game/GameController.h"
#include "hud/BeltWorld.h"
#include "hud/ChatWindows.h"
#include "hud/playback/PlaybackActions.h"
#include "hud/playback/PlaybackHUD.h"
#include "hud/playback/PlaybackVCR.h"
#include "media/Draw2D.h"
#include "media/KBManager.h"
#include "platform/input/ScanCodes.h"
#include "session/ClientCommandState.h"
#include "session/GameClient.h"
#include "session/SessionConsole.h"
#include "world/WorldState.h"

#include <cmath>

namespace {

// Drives the playback HUD over a made-up replay: LoadUpdates fills slot 0 of the command state,
// GameClient::RunPlayback applies the updates, and PlaybackActions or the HUD's own controls
// change the cursor, the session kind and the lag. State, Lag and Counter read the result back.
// The panel follows that state only when its windows are updated, so a test calls Step before it
// looks at a slider, a button or a message. Command state, lag and open windows are shared by the
// whole process, which is why they are reset around each test.
constexpr float kThreeHalfPi = 4.712389f;

class PlaybackViewerTest : public HudFixture {
protected:
    void SetUp() override
    {
        HudFixture::SetUp();
        ResetCommandState();
        // 75 ms differs from the 60 ms that play and restart set, so a lag of 60 read later was
        // put there by an action.
        SetLagSetting(75, false);
    }
    void TearDown() override
    {
        // The windows go first, while the command state they read is still whole; the base fixture
        // is taken down last, the reverse of SetUp.
        CloseAllWindows();
        ResetCommandState();
        SetLagSetting(75, false);
        HudFixture::TearDown();
    }
    // A playback of `updates` plain updates in slot 0, playing.
    static void LoadUpdates(uint32_t updates)
    {
        ClientCommandState& state = CommandState();
        // Records left from an earlier load would stand in front of the new ones and shift every
        // expected count.
        state.slots[0].records.clear();
        // The number is cut to one byte, so update 256 would carry 0 again; the tests here load at
        // most 200.
        for (uint32_t i = 0; i < updates; ++i)
            state.slots[0].records.push_back(MakeUpdateFlimbs().U8(1, uint8_t(i)));
        state.slots[0].cursor = 0;
        // The length is kept apart from the records and must be set to the same number, or the end
        // of the replay and the record count disagree.
        state.playbackLength = updates;
        state.sessionKind = kPlaybackPlaying;
    }
    PlaybackHUD* OpenHud()
    {
        // The window list takes the HUD over and CloseAllWindows in TearDown ends it, so a test
        // must not delete the pointer. Load the updates before calling this: the slider's range is
        // expected right after opening, without a Step.
        auto* hud = new PlaybackHUD;
        OpenWindow(hud, true);
        return hud;
    }
    static void Step(uint32_t ms = 16)
    {
        // One GUI frame: the clock and the frame time advance by the same amount, the pointer sits
        // at 0,0 and the windows update. It runs no playback updates, so the replay moves only
        // through RunPlayback and the actions.
        now_ += ms;
        SetGuiFrameElapsed(ms);
        UpdateGuiInput(0, 0);
        UpdateOpenWindows();
        // Zeroed again so that a window update outside Step doesn't count this frame's time a
        // second time.
        SetGuiFrameElapsed(0);
    }
    static int Lag() { return LagSetting(); }
    static int State() { return CommandState().sessionKind; }
    static uint32_t Counter() { return World().clock.updateCounter; }
    // Counts exact matches in the panel's own log instead of looking for one, so a message posted
    // twice shows up as 2.
    static int EndMessages(PlaybackVCR& vcr)
    {
        int n = 0;
        for (const auto& entry : vcr.Messages().Entries())
            n += entry.text == "End of playback" ? 1 : 0;
        return n;
    }

    // The updates run in this world and Counter reads its clock. gtest builds a new fixture for
    // each test, and the expected counts, such as 5 + 70 = 75, start from 0.
    TestWorld world;
};

TEST_F(PlaybackViewerTest, PlayAfterTheEndAndRestartRewindAtNormalSpeed)
{
    LoadUpdates(30);
    // Asks for far more updates than the 30 loaded: the run stops when they are used up and marks
    // the playback finished.
    GameClient::RunPlayback(UINT32_MAX);
    ASSERT_EQ(State(), kPlaybackFinished);
    SetLagSetting(120, false);
    // From the finished state play means rewind first: the cursor goes back to 0 and the lag from
    // 120 to 60.
    PlaybackActions::PlayPause();
    EXPECT_EQ(CommandState().slots[0].cursor, 0u);
    EXPECT_EQ(State(), kPlaybackPlaying);
    EXPECT_EQ(Lag(), 60);

    // Restart is tried from the middle, paused and at 90 ms, so cursor, state and pace each have
    // to change for the checks to hold.
    GameClient::RunPlayback(10);
    CommandState().sessionKind = kPlaybackPaused;
    SetLagSetting(90, false);
    PlaybackActions::Restart();
    EXPECT_EQ(CommandState().slots[0].cursor, 0u);
    EXPECT_EQ(State(), kPlaybackPlaying);
    EXPECT_EQ(Lag(), 60);
}

TEST_F(PlaybackViewerTest, PauseSpeedUpThenPlayGivesNormalSpeedAndThePaceStaysInItsBounds)
{
    LoadUpdates(10);
    SetLagSetting(60, false);
    PlaybackActions::PlayPause();
    EXPECT_EQ(State(), kPlaybackPaused);
    EXPECT_EQ(Lag(), 60) << "pausing keeps the pace";
    // Speeding up makes the lag smaller, here by a step of 10. Resuming then drops the changed
    // pace and returns to 60.
    PlaybackActions::SpeedUp();
    EXPECT_EQ(Lag(), 50);
    PlaybackActions::PlayPause();
    EXPECT_EQ(State(), kPlaybackPlaying);
    EXPECT_EQ(Lag(), 60);

    // Five short of the limit, a step has to be cut to fit: the lag lands on the limit itself, and
    // a second call leaves it there.
    SetLagSetting(kMaxLagMs - 5, false);
    PlaybackActions::SlowDown();
    EXPECT_EQ(Lag(), kMaxLagMs);
    PlaybackActions::SlowDown();
    EXPECT_EQ(Lag(), kMaxLagMs);
    // The same at the fast end: a full step of 10 would give kMinLagMs - 5, so the step is
    // clamped.
    SetLagSetting(kMinLagMs + 5, false);
    PlaybackActions::SpeedUp();
    EXPECT_EQ(Lag(), kMinLagMs);
    PlaybackActions::SpeedUp();
    EXPECT_EQ(Lag(), kMinLagMs) << "the pace never reaches 0";
}

TEST_F(PlaybackViewerTest, JumpAheadRunsSeventyUpdatesAndARewindThatFailsSaysSo)
{
    LoadUpdates(100);
    GameClient::RunPlayback(5);
    // The jump runs its updates at once, 5 + 70 = 75, and playing goes on. The second would reach
    // 145 but stops at the 100 loaded.
    PlaybackActions::JumpAhead();
    EXPECT_EQ(Counter(), 75u);
    EXPECT_EQ(State(), kPlaybackPlaying);
    PlaybackActions::JumpAhead();
    EXPECT_EQ(Counter(), 100u);
    EXPECT_EQ(State(), kPlaybackFinished) << "a jump past the end ends the replay";

    // Nothing to rewind: the message, and the state as it was.
    CommandState().slots[0] = {};
    // Play in the finished state takes the rewind path, so the emptied slot makes it report
    // through the game's message box.
    PlaybackActions::PlayPause();
    EXPECT_TRUE(game.Called("message Error|Error in playback"));
    EXPECT_EQ(State(), kPlaybackFinished);
}

TEST_F(PlaybackViewerTest, TheSliderFollowsTheReplayRefusesBackwardsAndSeeksForwards)
{
    LoadUpdates(200);
    PlaybackHUD* hud = OpenHud();
    FlimbsSliderBar* slider = hud->VCR()->Slider();
    EXPECT_FLOAT_EQ(slider->Maximum(), 200.0f);
    GameClient::RunPlayback(20);
    // Paused, so the replay stays at update 20 while the panel's update copies that position to
    // the slider and the clock.
    CommandState().sessionKind = kPlaybackPaused;
    Step();
    EXPECT_EQ(slider->GetIntValue(), 20);
    EXPECT_EQ(hud->VCR()->Clock()->GetText(), "00:01.420"); // 20 updates of 71 ms

    // Passing true lets the new value act on the replay as a player's change does. Going backwards
    // is refused and the slider returns to 20 without waiting for a Step.
    slider->SetValue(10.0f, true);
    EXPECT_EQ(slider->GetIntValue(), 20) << "back to the current update";
    EXPECT_EQ(Counter(), 20u);
    // Seeking forwards runs the 130 updates in between at once, so the counter already reads 150
    // before the next frame.
    slider->SetValue(150.0f, true);
    EXPECT_EQ(Counter(), 150u);
    Step();
    EXPECT_EQ(slider->GetIntValue(), 150);
}

TEST_F(PlaybackViewerTest, FourQuarterTurnsRightComeBackAndOneLeftFromZeroWraps)
{
    LoadUpdates(1);
    PlaybackHUD* hud = OpenHud();
    HudGameView* view = hud->GameView();
    ASSERT_NE(view, nullptr);
    view->SetRotation(0.0f, 0);
    // 0x80 in the first argument is a key press, 0 a release. The turns are compared with 0
    // exactly below, so four of them must not leave a rounding remainder.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(hud->OnKey(0x80, PlaybackHUD::kTurnRightKey, false, kbManager), 1);
    EXPECT_EQ(view->Rotation(), 0.0f);
    hud->OnKey(0, PlaybackHUD::kTurnLeftKey, false, kbManager); // a release does nothing
    EXPECT_EQ(view->Rotation(), 0.0f);
    // Left from 0 wraps to three quarters of a turn instead of giving a negative angle; one more
    // left from there is half a turn.
    hud->OnKey(0x80, PlaybackHUD::kTurnLeftKey, false, kbManager);
    EXPECT_FLOAT_EQ(view->Rotation(), kThreeHalfPi);
    EXPECT_FLOAT_EQ(PlaybackHUD::TurnedAngle(kThreeHalfPi, -1), 3.1415927f);

    // Space plays and pauses.
    hud->OnKey(0x80, kKeySpace, false, kbManager);
    EXPECT_EQ(State(), kPlaybackPaused);
    hud->OnKey(0x80, kKeySpace, false, kbManager);
    EXPECT_EQ(State(), kPlaybackPlaying);
}

TEST_F(PlaybackViewerTest, ThePanelSlidesUpOpenAndCollapsesToItsTopStrip)
{
    LoadUpdates(1);
    PlaybackHUD* hud = OpenHud();
    PlaybackVCR* vcr = hud->VCR();
    EXPECT_EQ(FindOpenWindow("PlaybackVCR"), vcr);
    EXPECT_EQ(FindOpenWindow("MOUSEPORT"), hud->GameViewPanel());
    EXPECT_FALSE(vcr->Collapsed());
    // 40 frames of 16 ms, 640 ms in all, give the slide time to end before the resting place is
    // read.
    for (int i = 0; i < 40; ++i)
        Step(16);
    const FloatPoint size = vcr->GetSizeVirtual();
    // The virtual screen is 1000 by 1000: an open panel rests on its bottom edge, so one 200 high
    // would lie at y 800, and it is centred on x 500. Both are rounded to whole units.
    EXPECT_FLOAT_EQ(vcr->GetPositionVirtual().y, std::round(1000.0f - size.y));
    EXPECT_FLOAT_EQ(vcr->GetPositionVirtual().x, std::round(500.0f - size.x / 2.0f));
    vcr->CollapseBox()->Toggle();
    EXPECT_TRUE(vcr->Collapsed());
    for (int i = 0; i < 40; ++i)
        Step(16);
    // Collapsed, the panel leaves 1000 - 970 = 30 units of its top on the screen.
    EXPECT_FLOAT_EQ(vcr->GetPositionVirtual().y, 970.0f);
}

TEST_F(PlaybackViewerTest, ButtonsTipsAndThePlayButtonInPlaceOfPauseWhilePaused)
{
    LoadUpdates(5);
    BindingStore& bindings = GetBindingStore();
    // The binding store is shared, so a full copy is kept while it holds MiniMap alone, bound to
    // M.
    const BindingStore kept = bindings;
    bindings.Clear();
    bindings.Build({{"MiniMap"}});
    bindings.FindByName("MiniMap")->keyNames[0] = "M";
    PlaybackVCR* vcr = OpenHud()->VCR();
    // Put back as soon as the HUD is open: the tips took their key names while it was built and
    // still say M below.
    bindings = kept;
    EXPECT_EQ(vcr->Button(PlaybackVCR::kEmptySlot), nullptr);
    EXPECT_EQ(vcr->Button(PlaybackVCR::kStartServerSlot) != nullptr, PlaybackVCR::kOffersStartServer);
    EXPECT_EQ(vcr->TipOf(vcr->Button(PlaybackVCR::kLeaveSlot)), "Exit. Press < and > to rotate view.");
    EXPECT_EQ(vcr->TipOf(vcr->MinimapBox()), "Show mini map: M");
    EXPECT_EQ(vcr->Button(PlaybackVCR::kPlaySlot)->visible, 0);
    Step();
    EXPECT_EQ(vcr->Button(PlaybackVCR::kPauseSlot)->visible, 1);
    // The handler is called directly with its owner and button. The state changes at once, but the
    // two buttons swap only in the panel's next update.
    vcr->Button(PlaybackVCR::kPauseSlot)->onClick(vcr, vcr->Button(PlaybackVCR::kPauseSlot));
    Step();
    EXPECT_EQ(State(), kPlaybackPaused);
    EXPECT_EQ(vcr->Button(PlaybackVCR::kPlaySlot)->visible, 1);
    EXPECT_EQ(vcr->Button(PlaybackVCR::kPauseSlot)->visible, 0);
}

// The counts bar's icons are only drawn: the pointer resting on one names its morph, and
// away from the bar nothing is said.
TEST_F(PlaybackViewerTest, TheCountsBarNamesTheMorphUnderThePointer)
{
    LoadUpdates(5);
    PlaybackHUD* hud = OpenHud();
    ASSERT_NE(hud->ToolTips(), nullptr);
    ASSERT_NE(GetBeltWorld(), nullptr);
    const float s = GetUiScale(), middle = float(GetScreenWidth()) / 2.0f;
    // Rests the pointer on one spot for 12 frames of 100 ms, long enough for a tip that waits for
    // a still pointer.
    const auto restOn = [](int x, int y) {
        for (int frame = 0; frame < 12; ++frame) {
            now_ += 100;
            SetGuiFrameElapsed(100);
            UpdateGuiInput(x, y);
            UpdateOpenWindows();
        }
        SetGuiFrameElapsed(0);
    };
    for (const int type : {0, 3, 10}) {
        // Cells are 50 units apart, the first centred 250 left of the middle. At scale 1 on a
        // screen 1280 wide, type 0 is at x 390, type 3 at 540 and type 10 at 890.
        const int x = int(middle - 250.0f * s + 50.0f * s * float(type)), y = int(30.0f * s);
        EXPECT_EQ(PlaybackHUD::CountsBarTypeAt(x, y), type);
        restOn(x, y);
        EXPECT_TRUE(hud->ToolTips()->IsShowing()) << type;
        // rfind from position 0 asks whether the tip begins with the morph's name; more text may
        // follow it.
        EXPECT_EQ(hud->ToolTips()->ShownText().rfind(GetBeltWorld()->TypeName(type), 0), 0u)
            << type << ": " << hud->ToolTips()->ShownText();
    }
    // One cell's width left of type 0, at the bar's own height: no type, so -1.
    EXPECT_EQ(PlaybackHUD::CountsBarTypeAt(int(middle - 300.0f * s), int(30.0f * s)), -1);
    restOn(int(middle), GetScreenHeight() / 2);
    EXPECT_FALSE(hud->ToolTips()->IsShowing()) << "off the bar";
}

// The counts bar is opaque and its cells lie on it: it is kept while the counts stay the
// same, and the viewer's frames over a scene that changes every frame have the bytes of frames
// that draw the bar each time, also when a count changes.
TEST_F(PlaybackViewerTest, TheKeptCountsBarGivesTheBytesOfTheBarDrawnEachFrame)
{
    LoadUpdates(5);
    PlaybackHUD* hud = OpenHud();
    ASSERT_NE(GetBeltWorld(), nullptr);
    GroupEntry& entry = Controller().groups[size_t(game.localGroup)];
    // The group entry belongs to the shared controller and is put back on the last line. Use
    // EXPECT, not ASSERT, in between, since an ASSERT would return before that.
    const GroupEntry saved = entry;
    entry.uses.fill(0);
    entry.uses[0] = 5;
    entry.uses[10] = 199;
    const int width = GetScreenWidth(), rows = int(80.0f * GetUiScale());
    // Draws scene n with the HUD on top and reads back only the rows at the top where the bar
    // lies.
    const auto frame = [&](int n) {
        DrawFrame([&] {
            // The states of the game's frame, a scene under the bar that moves, the HUD.
            gfx::Device* device = DXManager::GetDevice();
            device->SetSamplerState(0, gfx::D3DSAMP_MINFILTER, gfx::D3DTEXF_LINEAR);
            device->SetSamplerState(0, gfx::D3DSAMP_MAGFILTER, gfx::D3DTEXF_LINEAR);
            device->SetRenderState(gfx::D3DRS_ALPHABLENDENABLE, 1);
            device->SetRenderState(gfx::D3DRS_ZENABLE, 0);
            // Strips of 16 pixels whose colours shift with n. From factor 24 on the product spills
            // into the alpha byte, and the OR makes the strips opaque whatever it left there.
            for (int x = 0; x < width; x += 16)
                Draw2D::DrawFilledRect(float(x), 0.0f, float(x + 16), float(rows),
                                       0xFF000000u | uint32_t(0x0B1D2F * (x / 16 + 3 * n)));
            hud->Draw();
        });
        std::vector<uint32_t> pixels;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(Pixel(x, y));
        return pixels;
    };
    for (int n = 0; n < 5; ++n) {
        if (n == 3)
            entry.uses[0] = 4; // a Clob used
        const std::vector<uint32_t> kept = frame(n);
        // The same scene is drawn again with the bar made afresh. Turning keeping off doesn't drop
        // the kept bar, or Keeps would grow with every round.
        hud->CountsBarKept().SetKeeping(false);
        const std::vector<uint32_t> drawn = frame(n);
        hud->CountsBarKept().SetKeeping(true);
        EXPECT_TRUE(kept == drawn) << "frame " << n;
    }
    EXPECT_EQ(GetBeltWorld()->MorphCount(game.localGroup, 0), 4);
    // Two keeps: one in frame 0 and one in frame 3, when the count went from 5 to 4. Each of the
    // five kept frames makes one copy.
    EXPECT_EQ(hud->CountsBarKept().Keeps(), 2u) << "made anew when the count changed";
    EXPECT_EQ(hud->CountsBarKept().Copies(), 5u);
    EXPECT_EQ(hud->CountsBarKept().Refusals(), 0u);
    entry = saved;
}

TEST_F(PlaybackViewerTest, EndOfPlaybackIsPostedOncePerEnd)
{
    LoadUpdates(12);
    PlaybackVCR* vcr = OpenHud()->VCR();
    GameClient::RunPlayback(UINT32_MAX);
    EXPECT_EQ(vcr->Chat()->highlight, 0) << "nothing to show yet";
    // The panel notices the end in its own update, so the first Step posts the message and the
    // second must not repeat it.
    Step();
    Step();
    EXPECT_EQ(EndMessages(*vcr), 1);
    EXPECT_EQ(vcr->Chat()->highlight, 1);
    PlaybackActions::Restart();
    // Lets the panel see the replay running again before the second end.
    Step();
    GameClient::RunPlayback(UINT32_MAX);
    Step();
    Step();
    EXPECT_EQ(EndMessages(*vcr), 2);
}

TEST_F(PlaybackViewerTest, TheMinimapBoxFadesTheMinimapInAndOutOfTheHud)
{
    LoadUpdates(1);
    // The fake game hands out a plain panel without a name; the HUD names it "MinimapWindow" when
    // it takes it in.
    game.makeMinimap = [] {
        auto panel = std::make_unique<PrimContainer>();
        panel->SetSize(100.0f, 100.0f);
        return panel;
    };
    PlaybackHUD* hud = OpenHud();
    GraphicCheckBox* box = hud->VCR()->MinimapBox();
    box->Toggle();
    Primitive* minimap = hud->FindChild("MinimapWindow");
    ASSERT_NE(minimap, nullptr);
    EXPECT_EQ(minimap->parent, hud);
    EXPECT_NEAR(minimap->GetPositionVirtual().y, 500.0f + DesignToVirtualY(14.0f), 0.01f);
    EXPECT_EQ(minimap->hAlign, kAlignHCentre);
    EXPECT_NE(dynamic_cast<PrimContainer*>(minimap)->FindChild("ANIMATE_ALPHA"), nullptr);
    Step(100);
    EXPECT_EQ(minimap->alpha, 255);
    box->Toggle();
    // The first frame uses up the fade and the next one finds the minimap removed; the box can
    // then bring up a new one.
    Step(100);
    Step(16);
    EXPECT_EQ(hud->FindChild("MinimapWindow"), nullptr) << "gone once faded out";
    box->Toggle();
    EXPECT_NE(hud->FindChild("MinimapWindow"), nullptr);
}

TEST_F(PlaybackViewerTest, StartServerHereWithoutARecordingChangesNothing)
{
    // Plays the part of an open session window: a refused start must leave this very window open
    // and the replay paused.
    auto* session = new PrimContainer;
    session->SetName("FlimbsGameBase");
    OpenWindow(session, true);
    CommandState().sessionKind = kPlaybackPaused;
    EXPECT_FALSE(PlaybackActions::StartServerHere());
    EXPECT_EQ(FindOpenWindow("FlimbsGameBase"), session);
    EXPECT_EQ(State(), kPlaybackPaused);
}

TEST(CountsBar, FaintForNoneAndNoNumberForNoneOrUnlimited)
{
    struct Case {
        int count, frames, frame;
        uint8_t alpha;
        bool number;
    };
    // The frame is the count capped at the last one: 5 of 8 gives 5, 12 gives 7, and no frames at
    // all gives 0, not -1. A count of 200 is faint, and neither 200 nor 199 shows a number, while
    // 0 does.
    for (const Case c : {Case{200, 8, 7, 100, false}, Case{199, 8, 7, 200, false}, Case{5, 8, 5, 200, true},
                         Case{0, 8, 0, 200, true}, Case{12, 8, 7, 200, true}, Case{3, 0, 0, 200, true}}) {
        const CountsBarCell cell = CountsBarCellFor(c.count, c.frames);
        EXPECT_EQ(cell.frame, c.frame) << c.count;
        EXPECT_EQ(cell.alpha, c.alpha) << c.count;
        EXPECT_EQ(cell.showNumber, c.number) << c.count;
    }
}

} // namespace
