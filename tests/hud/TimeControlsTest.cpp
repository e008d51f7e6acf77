// The time controls on a fake match: play/pause requests and looks, the speed toggle, the
// freeze box with its penalty tooltip, and the scores window held by its button.
#include "HudFixture.h"

#include "../support/FakeMatch.h"

#include "world/GameHooks.h"
#include "gui/Animators.h"
#include "hud/TimeControls.h"
#include "modes/GameMode.h"
#include "modes/ModeServices.h"

namespace {

// Drives the HUD's time controls against a fake match world and recording effects, and checks what
// each one asks for and how it looks. SetUp installs the two fakes before it opens the scene;
// TearDown runs the base fixture's teardown first, then clears the mode and the global pointers,
// so none is left pointing at a member that dies with the test. The tests set fields of the fake
// game by hand, call a control's handler or Update, and read the session's requests, the effects'
// counter or the widget itself.
class TimeControlsTest : public HudFixture {
protected:
    void SetUp() override
    {
        HudFixture::SetUp();
        SetMatchWorld(&world);
        SetMatchEffects(&effects);
        OpenScene();
    }
    void TearDown() override
    {
        HudFixture::TearDown();
        ClearCurrentGameMode();
        SetMatchWorld(nullptr);
        SetMatchEffects(nullptr);
    }
    FakeMatchWorld world;
    RecordingMatchEffects effects;
};

TEST_F(TimeControlsTest, PlayPauseAsksForTheOtherStateAndShowsItsImage)
{
    auto* button = new PlayPauseButton;
    button->SetPosition(100.0f, 900.0f);
    scene->AddWidget(button);
    // Two pixels inside the top left corner of the laid-out rect, so both phases hit the button.
    const int x = int(button->rect.left) + 2, y = int(button->rect.top) + 2;
    game.runState = 2;
    button->OnLeftButton(x, y, kPhaseDown);
    button->OnLeftButton(x, y, kPhaseUp);
    game.runState = 1;
    button->OnLeftButton(x, y, kPhaseDown);
    // Two presses and one release gave two requests, so the press sends and the release adds
    // nothing. Run state 2 asks for 0, run state 1 for 1.
    EXPECT_EQ(session.requests, (std::vector<std::string>{"hostvar 18 0", "hostvar 18 1"}));

    game.runState = 2;
    button->Update();
    EXPECT_TRUE(button->ShowsPlay());
    game.runState = 1;
    button->Update();
    EXPECT_FALSE(button->ShowsPlay());
    EXPECT_EQ(button->alpha, 111) << "faint during the first 20 updates after a pause";
}

TEST_F(TimeControlsTest, TheSpeedToggleCyclesInMultiplayerOnly)
{
    struct Case {
        int current;
        int next;
    };
    // 130 wraps round to 90, and speeds off the cycle, such as 95 and 75, go to 90 too.
    for (const Case& c : {Case{90, 100}, Case{100, 110}, Case{110, 120}, Case{120, 130}, Case{130, 90}, Case{95, 90},
                          Case{75, 90}})
        EXPECT_EQ(NextToggleSpeed(c.current), c.next) << c.current;
    game.gameSpeed = 95;
    ToggleGameSpeed(nullptr);
    EXPECT_TRUE(session.requests.empty()) << "single player: no toggle";
    game.multiplayer = true;
    ToggleGameSpeed(nullptr);
    SetGameSpeed(42);
    // The toggle turned 95 into 90; SetGameSpeed passes 42 on as it is, without fitting it to the
    // cycle.
    EXPECT_EQ(session.requests, (std::vector<std::string>{"hostvar 16 90", "hostvar 16 42"}));
}

TEST_F(TimeControlsTest, FreezeTimeTogglesTheModeAndItsTooltipTellsThePenalty)
{
    GameMode* mode = CreateCurrentGameMode(0);
    ASSERT_NE(mode, nullptr);
    FreezeTimeCheckBox box;
    box.Update();
    EXPECT_EQ(box.toolTip, "Freeze Time\nTotal Penalty: 0 seconds");
    mode->freezeCount = 3;
    box.Update();
    // Text appended to the last tooltip would show two penalty lines here.
    EXPECT_EQ(box.toolTip, "Freeze Time\nTotal Penalty: 3 seconds") << "rebuilt from its first line";
    EXPECT_FALSE(box.IsChecked());

    box.Toggle();
    EXPECT_EQ(effects.freezeBroadcasts, 1);
    game.runState = 2;
    box.Toggle();
    EXPECT_EQ(effects.freezeBroadcasts, 1) << "not while paused";
    game.runState = 1;
    game.playbackShown = true;
    box.Toggle();
    EXPECT_EQ(effects.freezeBroadcasts, 1) << "not during a playback";

    // Server state 4 checks the box only while the match runs: with run state 2 the same server
    // state leaves it unchecked.
    game.serverState = 4;
    box.Update();
    EXPECT_TRUE(box.IsChecked());
    game.runState = 2;
    box.Update();
    EXPECT_FALSE(box.IsChecked());
}

TEST_F(TimeControlsTest, TheScoresWindowShowsWhileTheButtonIsHeld)
{
    CreateCurrentGameMode(0);
    auto* button = new ScoreButton;
    button->SetPosition(50.0f, 50.0f);
    scene->AddWidget(button);
    EXPECT_TRUE(HudPressScoreButton(true));
    Primitive* window = scene->FindChild("SCORES_WINDOW");
    ASSERT_NE(window, nullptr);
    // Half the window's height above the top edge, where the slide starts.
    const float hiddenY = -window->GetSizeVirtual().y / 2.0f;
    EXPECT_NEAR(window->GetPositionVirtual().y, hiddenY, 0.01f);
    Frames(20, 16);
    EXPECT_NEAR(window->GetPositionVirtual().y, HudGameViewCentreY(), 0.01f);

    // Released half-way in: it slides back from where it is.
    HudPressScoreButton(false);
    Frames(20, 16);
    EXPECT_EQ(scene->FindChild("SCORES_WINDOW"), nullptr);
    HudPressScoreButton(true);
    // Looked up again, because the earlier window has left the scene and its pointer is stale.
    window = scene->FindChild("SCORES_WINDOW");
    // 7 frames of 16 ms are 112 ms, part of the slide that 20 frames (320 ms) complete.
    Frames(7, 16);
    const float midway = window->GetPositionVirtual().y;
    EXPECT_GT(midway, hiddenY);
    EXPECT_LT(midway, HudGameViewCentreY());
    HudPressScoreButton(false);
    Frames(1, 16);
    EXPECT_LT(window->GetPositionVirtual().y, midway) << "back up from the middle";
    Frames(20, 16);
    EXPECT_EQ(scene->FindChild("SCORES_WINDOW"), nullptr);
}

} // namespace
