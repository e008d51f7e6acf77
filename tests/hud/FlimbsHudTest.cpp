// The HUD window "FLIMBS_HUD": the controls each role gets, the belt, the layout at two
// screen shapes, the per-frame update (match phases, pause shade, typing notice, statistics
// strip, view options), its input overrides and operations, and the key actions.
#include "HudFixture.h"

#include "../support/FakeMatch.h"
#include "gui/FlimbsToolTip.h"
#include "platform/input/ScanCodes.h"
#include "world/WorldState.h"

#include "app/ConsoleParam.h"
#include "gui/CheckBox.h"
#include "gui/FlimbsCheckBox.h"
#include "gui/FlimbsDoor.h"
#include "gui/FlimbsMenuBar.h"
#include "gui/GraphicButtons.h"
#include "gui/ScreenImage.h"
#include "gui/SimpleWindow.h"
#include "gui/SliderBar.h"
#include "gui/UiScale.h"
#include "hud/ChatEditBox.h"
#include "hud/ChatWindows.h"
#include "game/GameController.h"
#include "hud/FlimbActionButton.h"
#include "hud/GameBeltWorld.h"
#include "hud/FlimbsBelt.h"
#include "hud/FlimbsHUD.h"
#include "hud/HudKeyActions.h"
#include "hud/InGameMenu.h"
#include "hud/TimeControls.h"
#include "media/KBManager.h"
#include "modes/GameMode.h"
#include "modes/GameModeStatsWidget.h"
#include "modes/ModeServices.h"
#include "world/BindableAction.h"

#include <numbers>

namespace {

// Angles in these tests are in radians and kept as float, because the camera test compares them
// with the view's own rotation and with a recorded call that prints the number.
constexpr float kHudTestPi = std::numbers::pi_v<float>;

// Handed to the HUD as the maker of its game view. Since the HUD then holds a FakeGameView, View()
// can cast the panel back and read what reached it.
std::unique_ptr<Primitive> MakeFakeHudView()
{
    return std::make_unique<FakeGameView>();
}

// Owns the HUD under test and the fakes it reads. A test sets up the game state first, then calls
// OpenHud(), then Step() to let the HUD react; the search helpers walk the tree of the HUD that is
// open at that moment.
class FlimbsHudTest : public HudFixture {
protected:
    // The base comes first, then the fakes, all before a HUD exists. No mode object is created
    // here: index 7 goes with having none, and a test that needs a mode creates it.
    void SetUp() override
    {
        HudFixture::SetUp();
        SetHudGameViewMaker(MakeFakeHudView);
        SetMatchWorld(&matchWorld);
        SetMatchEffects(&effects);
        game.modeIndex = 7;
    }
    // The HUD goes first, while the mode and the fakes it works with are still in place. The
    // registered pointers are then cleared because they point at members of this fixture, and the
    // base is torn down last.
    void TearDown() override
    {
        CloseHud();
        ClearCurrentGameMode();
        SetMatchWorld(nullptr);
        SetMatchEffects(nullptr);
        SetHudGameViewMaker(nullptr);
        // The saved chat text is static and outlives the HUD, so a line typed in one test would
        // otherwise turn up in the next.
        FlimbsHUD::SavedChatText().clear();
        HudFixture::TearDown();
    }
    // Builds a HUD from the game state as it is now. An earlier one is closed and destroyed first,
    // so references and child pointers taken from it must not be used after this call.
    FlimbsHUD& OpenHud()
    {
        CloseHud();
        hud = std::make_unique<FlimbsHUD>();
        // The unique_ptr owns the window, so closing it must not delete it as well.
        hud->deleteWhenClosed = 0;
        OpenWindow(hud.get(), true);
        return *hud;
    }
    // Takes the window off the open windows before destroying it. With no HUD it does nothing, so
    // TearDown can call it after a test that has closed its own.
    void CloseHud()
    {
        if (hud)
            CloseWindow(hud.get());
        hud.reset();
    }
    // Runs the HUD's update without drawing or routing input. The clock and the frame time advance
    // together, so Step(40) at the default 16 ms is 640 ms of animation, and Step(60) is 960 ms.
    void Step(int frames = 1, uint32_t ms = 16)
    {
        for (int i = 0; i < frames; ++i) {
            now_ += ms;
            SetGuiFrameElapsed(ms);
            hud->Update();
        }
        // Back to zero, so that drawing or input handled after the steps does not count the last
        // frame's time again.
        SetGuiFrameElapsed(0);
    }
    // Needs an open HUD; gives null if its view panel is not the fake.
    FakeGameView* View() const { return dynamic_cast<FakeGameView*>(hud->GameViewPanel()); }
    Primitive* Find(const std::string& name) const { return hud->FindChild(name); }
    // Counts the nodes of type T, or of a type derived from it, in the open HUD. It serves
    // controls that the tests look up by class rather than by name.
    template <class T>
    int Count() const
    {
        int n = 0;
        CountIn<T>(hud.get(), n);
        return n;
    }
    template <class T>
    static void CountIn(Primitive* node, int& n)
    {
        // An inactive node is skipped with everything below it, so a closed window that still
        // hangs in the tree does not count.
        if (!node || !node->active)
            return;
        if (dynamic_cast<T*>(node))
            ++n;
        if (auto* container = dynamic_cast<Container<Primitive>*>(node))
            for (Primitive* child : container->Children())
                CountIn<T>(child, n);
    }
    // Looks for a tip that begins with the given text. A node whose parent shows the same tip is
    // passed over, so the match is the node where that tip starts and not something inside it.
    bool HasButtonWithTip(const std::string& tipStart) const
    {
        bool found = false;
        Visit(hud.get(), [&](Primitive* p) {
            if (hud->TipOf(p).rfind(tipStart, 0) == 0 && p->parent && hud->TipOf(p->parent) != hud->TipOf(p))
                found = true;
        });
        return found;
    }
    // Walks the active part of the tree, a parent before its children. The callback is passed by
    // value at each level, so it has to keep its results in variables captured by reference.
    template <class Fn>
    static void Visit(Primitive* node, Fn fn)
    {
        if (!node || !node->active)
            return;
        fn(node);
        if (auto* container = dynamic_cast<Container<Primitive>*>(node))
            for (Primitive* child : container->Children())
                Visit(child, fn);
    }

    FakeMatchWorld matchWorld;
    RecordingMatchEffects effects;
    // Declared after the fakes, so it is destroyed before them.
    std::unique_ptr<FlimbsHUD> hud;
};

// Builds a fresh HUD per role and compares which controls exist. The last row, for example, is an
// admin in mode 4: chat, speed, restart and the other-player view, but no players button, freeze
// box or checkpoints.
TEST_F(FlimbsHudTest, EachRoleGetsItsControls)
{
    struct Case {
        const char* role;
        bool multiplayer, admin;
        int mode; // -1: no game mode
        bool chat, players, speed, restart, freeze, checkpoints, multiview;
        int playPause;
    };
    // In the single-player row admin is true as well: it is what brings the speed slider, the
    // restart button and the play/pause button there.
    const Case cases[] = {
        {"single player", false, true, 0, false, false, true, true, true, true, false, 1},
        {"multiplayer", true, false, 0, true, false, false, false, false, false, false, 0},
        {"multiplayer admin", true, true, 0, true, true, true, true, false, false, false, 1},
        {"race mode admin", true, true, 4, true, false, true, true, false, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        game.multiplayer = c.multiplayer;
        game.admin = c.admin;
        game.modeIndex = c.mode < 0 ? 7 : c.mode;
        // The mode of the previous role must be gone, and the new one in place, before the HUD is
        // built, because the HUD picks its controls by the role and mode it finds then.
        ClearCurrentGameMode();
        if (c.mode >= 0)
            CreateCurrentGameMode(c.mode);
        FlimbsHUD& h = OpenHud();
        EXPECT_EQ(FindOpenWindow("FLIMBS_HUD"), &h);
        EXPECT_EQ(Count<ScoreButton>(), c.multiplayer ? 1 : 0);
        EXPECT_EQ(h.ChatIcon() != nullptr, c.chat);
        EXPECT_EQ(h.ChatHistoryBox() != nullptr, c.chat);
        EXPECT_EQ(Find("chatCheck") != nullptr, c.chat);
        EXPECT_EQ(Find("CHAT_BOX") != nullptr, c.chat);
        EXPECT_EQ(h.PlayersButton() != nullptr, c.players);
        EXPECT_EQ(h.SpeedSlider() != nullptr, c.speed);
        EXPECT_EQ(Find("SPEED_SLIDER") != nullptr, c.speed);
        EXPECT_EQ(HasButtonWithTip("Restart level"), c.restart);
        EXPECT_EQ(Count<FreezeTimeCheckBox>(), c.freeze ? 1 : 0);
        // Expected once whatever the role, unlike the freeze box above it.
        EXPECT_EQ(Count<QuantumTimeCheckBox>(), 1);
        EXPECT_EQ(Find("setcheckpoint") != nullptr, c.checkpoints);
        EXPECT_EQ(h.RestoreButton() != nullptr, c.checkpoints);
        EXPECT_EQ(HasButtonWithTip("Show other player view"), c.multiview);
        EXPECT_EQ(Count<PlayPauseButton>(), c.playPause);
        // The shared parts.
        EXPECT_NE(Find("MOUSEPORT"), nullptr);
        EXPECT_NE(Find("OTHER_CONTROLS"), nullptr);
        EXPECT_NE(Find("CHAT_POPUP"), nullptr);
        EXPECT_NE(Find("MinimapCheckBox"), nullptr);
        EXPECT_NE(h.MasterDisplay(), nullptr);
        EXPECT_FALSE(h.ChatPopup()->visible);
        EXPECT_FALSE(h.SmallChat()->highlight);
        // The range depends on the kind of match: 2 to 75 alone, 20 to 150 with several players.
        // The marks need not begin at the minimum: in multiplayer the first is 40 while the slider
        // goes down to 20.
        if (c.speed) {
            EXPECT_FLOAT_EQ(h.SpeedSlider()->Minimum(), c.multiplayer ? 20.0f : 2.0f);
            EXPECT_FLOAT_EQ(h.SpeedSlider()->Maximum(), c.multiplayer ? 150.0f : 75.0f);
            const std::vector<float> marks =
                c.multiplayer ? std::vector<float>{40.0f, 90.0f, 150.0f} : std::vector<float>{2.0f, 40.0f, 75.0f};
            EXPECT_EQ(h.SpeedSlider()->Marks(), marks);
        }
    }
}

// Highlight and enabled have to change together here, so that the button does not look usable
// while it is dead, or the reverse.
TEST_F(FlimbsHudTest, TheRestoreButtonWaitsForACheckpoint)
{
    FlimbsHUD& h = OpenHud();
    ASSERT_NE(h.RestoreButton(), nullptr);
    EXPECT_FALSE(h.RestoreButton()->highlight);
    EXPECT_FALSE(h.RestoreButton()->enabled);
    game.checkpoints = {"dm_test_1.xml"};
    // The change comes from this call alone; no update runs in between.
    h.RefreshRestoreCheckpoint();
    EXPECT_TRUE(h.RestoreButton()->highlight);
    EXPECT_TRUE(h.RestoreButton()->enabled);
    // A HUD built while a checkpoint exists shows it at once.
    EXPECT_TRUE(OpenHud().RestoreButton()->highlight);
}

// The belt's order is fixed by position and is not the order of the type numbers.
TEST_F(FlimbsHudTest, TheBeltHoldsTwelveButtonsWithGulpUpFifth)
{
    game.localGroup = 2;
    FlimbsHUD& h = OpenHud();
    // Types 0 to 10 with 4 twice, at positions 4 and 10. The two differ by the alternate look,
    // which position 4 has and which gives it the "Gulp Up" tip.
    const int expected[12] = {5, 7, 1, 0, 4, 2, 10, 6, 8, 3, 4, 9};
    for (int i = 0; i < 12; ++i) {
        FlimbActionButton* button = h.BeltButton(i);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->Type(), expected[i]) << i;
        EXPECT_EQ(button->AlternateLook(), i == 4) << i;
        EXPECT_EQ(button->Group(), 2);
        EXPECT_FALSE(button->counting) << "usable once the match runs";
    }
    // rfind with start 0 returns 0 just when the text begins with the prefix, so the rest of the
    // tip is free to change.
    EXPECT_EQ(h.TipOf(h.BeltButton(4)).rfind("Gulp Up : ", 0), 0u) << h.TipOf(h.BeltButton(4));
    EXPECT_EQ(h.TipOf(h.BeltButton(3)).rfind("Clob : ", 0), 0u) << h.TipOf(h.BeltButton(3));
    // Belt buttons in two rows of six.
    EXPECT_FLOAT_EQ(h.BeltButton(0)->rect.top, h.BeltButton(5)->rect.top);
    // Button 6 starts the second row: lower than button 5 and straight under button 0.
    EXPECT_GT(h.BeltButton(6)->rect.top, h.BeltButton(5)->rect.top);
    EXPECT_FLOAT_EQ(h.BeltButton(6)->rect.left, h.BeltButton(0)->rect.left);
}

// In a level no test belt world stands in: the buttons read the running game's budgets of
// the local group, open for those it has and stay shut for the rest.
TEST_F(FlimbsHudTest, TheBeltShowsTheRunningGamesBudgetsOfTheLocalGroup)
{
    // The budgets set below live in the controller, so the test means something only if the belt
    // reads the game's own world and no fake.
    ASSERT_EQ(GetBeltWorld(), &GameBeltWorld());
    GroupEntry& entry = Controller().groups[2];
    // A copy, not a reference: the entry is overwritten below and put back from here at the end.
    const GroupEntry saved = entry;
    entry.uses.fill(0);
    entry.uses[0] = 5;   // Clob
    entry.uses[10] = 199; // Walk, unlimited
    // Group 2 has none of type 7, so button 1 must stay hidden. It would show if the belt read the
    // wrong group.
    Controller().groups[0].uses[7] = 4; // another group's Spin
    game.localGroup = 2;
    game.runState = 1;
    FlimbsHUD& h = OpenHud();
    // 640 ms, long enough for the buttons to finish sliding; before that they are neither Shown
    // nor Hidden for certain.
    Step(40);
    for (int b = 0; b < 12; ++b) {
        const int type = h.BeltButton(b)->Type();
        // Types 0 and 10 sit at positions 3 and 6, so two buttons are out and ten are in.
        const bool has = type == 0 || type == 10;
        EXPECT_EQ(h.BeltButton(b)->State(), has ? FlimbActionButton::Show::Shown : FlimbActionButton::Show::Hidden)
            << "button " << b << " type " << type;
    }
    EXPECT_EQ(GetBeltWorld()->MorphCount(2, 0), 5);
    // Type 11 is past the types on the belt and reads as "none" rather than as a budget of zero.
    EXPECT_EQ(GetBeltWorld()->MorphCount(2, 11), kMorphCountNone);
    // The controller is not part of the fixture, so the groups changed here are put back for the
    // tests that follow.
    entry = saved;
    Controller().groups[0].uses[7] = 0;
}

// Wide screens: extenders fill the gap between the panels' pictures (the history strip reaches
// past the left one); at 4:3 the gap is the FlimbMaster display's place, and it covers it.
TEST_F(FlimbsHudTest, ExtendersFillTheGapBetweenThePanelsWhichAt4To3IsTheDisplays)
{
    FlimbsHUD& wide = OpenHud();
    // 720 / 768 = 0.9375: the layout is designed for a height of 768 and scaled by the screen's
    // height. The expected positions below are design pixels times this factor.
    EXPECT_FLOAT_EQ(GetUiScale(), 0.9375f);
    ASSERT_NE(wide.LeftExtender(), nullptr);
    ASSERT_NE(wide.RightExtender(), nullptr);
    const FloatRect left = wide.LeftExtender()->rect, right = wide.RightExtender()->rect;
    // A panel's first child is its picture. The panel's own rectangle is no measure of it, because
    // the history strip makes the left panel wider than its art.
    const FloatRect leftArt = wide.LeftPanel()->Children().front()->rect;
    const FloatRect rightArt = wide.RightPanel()->Children().front()->rect;
    // 439 design pixels come to about 411.6 on this screen. The tolerance of one pixel allows for
    // rounding to whole pixels.
    EXPECT_NEAR(leftArt.right - leftArt.left, 439.0f * 0.9375f, 1.0f);
    EXPECT_LT(leftArt.right, wide.LeftPanel()->rect.right) << "the strip reaches past the picture";
    EXPECT_NEAR(left.left, leftArt.right, 1.0f);
    EXPECT_NEAR(right.right, rightArt.left, 1.0f);
    // The two extenders meet in the middle without a gap or an overlap.
    EXPECT_NEAR(left.right, right.left, 1.0f);
    EXPECT_NEAR(left.bottom - left.top, 125.0f * 0.9375f, 1.0f);
    // The view: left 20 s, top 39 s, right width - 20 s, bottom 629 s.
    const FloatRect view = View()->viewRect;
    EXPECT_FLOAT_EQ(view.left, 20.0f * 0.9375f);
    EXPECT_FLOAT_EQ(view.top, 39.0f * 0.9375f);
    EXPECT_FLOAT_EQ(view.right, 1280.0f - 20.0f * 0.9375f);
    EXPECT_FLOAT_EQ(view.bottom, 629.0f * 0.9375f);
    // The panels stand on the frame's bottom piece (14 design pixels).
    EXPECT_NEAR(wide.LeftPanel()->rect.bottom, 720.0f - 14.0f * 0.9375f, 1.0f);
    // The layout depends on the screen size, so the wide HUD goes before the screen changes. Its
    // references are dead from here on; the second half uses the new HUD.
    CloseHud();

    StartScreen(1024, 768);
    FlimbsHUD& square = OpenHud();
    EXPECT_FLOAT_EQ(GetUiScale(), 1.0f);
    ASSERT_NE(square.LeftExtender(), nullptr);
    ASSERT_NE(square.RightExtender(), nullptr);
    const FloatRect display = square.MasterDisplay()->rect;
    EXPECT_NEAR(square.RightPanel()->rect.left, display.right, 1.0f);
    // At 4:3 the extenders' outer edges coincide with the display's, so together they lie exactly
    // behind it.
    EXPECT_NEAR(square.RightExtender()->rect.right, display.right, 1.0f);
    EXPECT_NEAR(square.LeftExtender()->rect.left, display.left, 1.0f);
    // Only the history strip's seventh picture reaches under it from the left.
    EXPECT_GT(square.LeftPanel()->rect.right, display.left);
    // The scale is 1 here, so one strip picture is 50 screen pixels. Taking it off the panel's
    // right edge must bring that edge back to the display or left of it.
    EXPECT_LE(square.LeftPanel()->rect.right - 50.0f, display.left);
}

// StartHandled() marks that the running phase has had its opening. It is set on the first update
// with run state 1 and cleared when the state goes back to 0, so the next phase starts afresh.
TEST_F(FlimbsHudTest, TheDoorOpensOncePerRunningPhase)
{
    game.runState = 0;
    game.multiplayer = true;
    FlimbsHUD& h = OpenHud();
    Step(40);
    EXPECT_FLOAT_EQ(h.Door()->Fraction(), 0.0f);
    game.runState = 1;
    // One update is enough for the start itself: the flag, the belt's counting and the countdown
    // are there at once, while the door needs the longer run below to open fully.
    Step();
    EXPECT_TRUE(h.StartHandled());
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(h.BeltButton(i)->counting);
    EXPECT_NE(h.UpperLayer()->FindChild("CountDownDisplay"), nullptr) << "multiplayer, update 0";
    Step(60);
    EXPECT_FLOAT_EQ(h.Door()->Fraction(), 1.0f);
    h.Door()->SetOpening(0.0f, 0); // nothing reopens it while the phase lasts
    Step(60);
    EXPECT_FLOAT_EQ(h.Door()->Fraction(), 0.0f);

    game.runState = 0;
    // Asked to open by hand, so that the zero fraction below shows the HUD shutting it after the
    // phase and not merely a door that was left closed.
    h.Door()->SetOpening(100.0f, 0);
    Step(60);
    EXPECT_FALSE(h.StartHandled());
    EXPECT_FLOAT_EQ(h.Door()->Fraction(), 0.0f);
    EXPECT_FALSE(h.BeltButton(0)->counting);

    game.spectator = true;
    // Moves the match past update 0, the one at which the countdown was expected above.
    game.updateCounter = 5;
    game.runState = 1;
    Step();
    EXPECT_FALSE(h.BeltButton(0)->counting) << "a spectator's belt stays shut";
}

// The top byte of the colour is the shade's opacity: 0x5F is 95 of 255, about 37 percent, for
// several players, and 0x22 is 34 of 255, about 13 percent, for one.
TEST_F(FlimbsHudTest, PausingShadesTheViewAndOnlyTheAdminsBarResumes)
{
    struct Case {
        bool multiplayer, admin;
        uint32_t shade;
    };
    for (const Case c : {Case{true, true, 0x5F000000}, Case{true, false, 0x5F000000}, Case{false, true, 0x22000000}}) {
        SCOPED_TRACE(testing::Message() << c.multiplayer << c.admin);
        session.requests.clear();
        game.multiplayer = c.multiplayer;
        game.admin = c.admin;
        // The HUD is opened on a match already paused; the first update has to put up the shade
        // without having seen the match run.
        game.runState = 2;
        FlimbsHUD& h = OpenHud();
        Step();
        SimpleWindow* shade = h.PauseShade();
        ASSERT_NE(shade, nullptr);
        EXPECT_EQ(shade->backgroundColour, c.shade);
        EXPECT_EQ(shade->rect, h.GameViewPanel()->rect);
        // The bar is the shade's last child. A player without admin rights gets it too, but
        // disabled.
        auto* bar = dynamic_cast<FlimbsMenuBar*>(shade->Children().back());
        ASSERT_NE(bar, nullptr);
        EXPECT_NEAR(bar->rect.bottom, shade->rect.bottom, 1.0f);
        EXPECT_EQ(bar->enabled != 0, c.admin);
        const int x = int((bar->rect.left + bar->rect.right) / 2), y = int((bar->rect.top + bar->rect.bottom) / 2);
        // A click is a press and a release at the same point. Both go through the normal routing,
        // so a disabled bar is tested by the input path and not just by its flag.
        RouteLeftButton(kPhaseDown, now_, x, y);
        RouteLeftButton(kPhaseUp, now_ + 10, x, y);
        // The request to resume is "hostvar 18 0". The session records it and nothing more, so the
        // run state stays 2 until the test changes it.
        EXPECT_EQ(session.requests, c.admin ? std::vector<std::string>{"hostvar 18 0"} : std::vector<std::string>{});
        Step();
        // Still paused after the click: the update must keep the shade it has and not stack a
        // second one on top, which would darken the view further.
        EXPECT_EQ(h.PauseShade(), shade) << "one shade per pause";
        game.runState = 1;
        Step();
        EXPECT_EQ(h.PauseShade(), nullptr);
        EXPECT_EQ(Count<SimpleWindow>(), 0) << "the shade closed";
    }
}

// The wheel turned over the game view reaches the view (its zoom and its selection), not the
// game speed slider elsewhere on the HUD.
TEST_F(FlimbsHudTest, TheWheelOverTheViewReachesTheViewNotTheSpeedSlider)
{
    game.runState = 1;
    game.admin = true; // the player of a level alone has the game speed slider
    FlimbsHUD& h = OpenHud();
    Step();
    const FloatRect view = h.GameViewPanel()->rect;
    // The wheel call carries no position, so where the pointer was last put decides who gets it.
    UpdateGuiInput(int((view.left + view.right) / 2), int((view.top + view.bottom) / 2));
    ASSERT_NE(h.SpeedSlider(), nullptr);
    const int speed = h.SpeedSlider()->GetIntValue();
    RouteWheel(1);
    RouteWheel(0);
    EXPECT_EQ(h.SpeedSlider()->GetIntValue(), speed);
    // An unchanged slider alone would not show where the wheel went; the view's record shows that
    // both values arrived, in order.
    EXPECT_EQ(View()->wheels, (std::vector<int>{1, 0}));
}

// A single-player level waits while the in-game menu or its Options are open, and goes on
// when both are gone; a match of several players runs on, and a pause the menu did not make
// is not lifted by it.
TEST_F(FlimbsHudTest, TheMenuAndItsOptionsPauseASinglePlayerLevel)
{
    game.runState = 1;
    FlimbsHUD& h = OpenHud();
    Step();
    session.requests.clear();
    OpenInGameMenu(nullptr);
    Step();
    EXPECT_EQ(session.requests, std::vector<std::string>{"hostvar 18 1"});
    // The fake session does not act on the request, so the test plays the host and pauses the
    // match itself.
    game.runState = 2; // the host paused
    Step(3);
    // Options replace the menu: the level stays paused.
    auto* options = new PrimContainer;
    // The HUD knows the Options by this name, so an empty container is enough to stand for them.
    options->SetName(FlimbsHUD::kOptionsWindow);
    h.UpperLayer()->AddChild(options);
    if (auto* menu = dynamic_cast<InGameMenu*>(h.UpperLayer()->FindChild(InGameMenu::kName)))
        menu->SetOpen(false);
    // 480 ms, time for the menu to slide out. The single request afterwards shows that no resume
    // slipped in between the menu and the Options.
    Step(30);
    EXPECT_FALSE(InGameMenuShown());
    EXPECT_EQ(session.requests, std::vector<std::string>{"hostvar 18 1"});
    // With the menu already gone, the Options were the last thing holding the pause, so the next
    // update asks to resume and gives up MenuPaused().
    h.UpperLayer()->RemoveChild(options, true);
    Step();
    EXPECT_EQ(session.requests, (std::vector<std::string>{"hostvar 18 1", "hostvar 18 0"}));
    EXPECT_FALSE(h.MenuPaused());

    // A pause of its own (a checkpoint prompt, the host) outlasts the menu.
    session.requests.clear();
    // The run state is still 2, since the resume request was only recorded. The menu therefore
    // opens on a match already paused, makes no request of its own, and has nothing to undo when
    // it closes.
    OpenInGameMenu(nullptr);
    Step();
    if (auto* menu = dynamic_cast<InGameMenu*>(h.UpperLayer()->FindChild(InGameMenu::kName)))
        menu->SetOpen(false);
    Step(30);
    EXPECT_TRUE(session.requests.empty()) << "already paused: " << testing::PrintToString(session.requests);

    // Several players: the match runs on behind the menu.
    game.runState = 1;
    game.multiplayer = true;
    session.requests.clear();
    OpenInGameMenu(nullptr);
    Step(3);
    EXPECT_TRUE(InGameMenuShown());
    EXPECT_TRUE(session.requests.empty());
}

TEST_F(FlimbsHudTest, TheChatIconNamesWhoIsTyping)
{
    game.multiplayer = true;
    game.localPlayerId = 0;
    // Player 0 is the local one and C is not typing, so the tip lists A and B in list order. The
    // local player's own typing must not count, as the second half shows: he still types, yet the
    // highlight goes out.
    game.players = {{0, "Me", true}, {1, "A", true}, {2, "C", false}, {3, "B", true}};
    FlimbsHUD& h = OpenHud();
    Step();
    EXPECT_EQ(h.TipOf(h.ChatIcon()), "A,B is typing a message.");
    EXPECT_TRUE(h.ChatIcon()->highlight);
    game.players = {{0, "Me", true}, {1, "A", false}};
    Step();
    EXPECT_FALSE(h.ChatIcon()->highlight);
}

// With team 3 in mode 0 the widgets are moved to group 3. Team 99, and mode 5 even with team 3,
// leave their groups alone.
TEST_F(FlimbsHudTest, TheStatisticsStripRegroupsTheModesWidgets)
{
    struct Case {
        int team, mode;
        bool regrouped;
    };
    for (const Case c : {Case{3, 0, true}, Case{99, 0, false}, Case{3, 5, false}}) {
        SCOPED_TRACE(testing::Message() << "team " << c.team << " mode " << c.mode);
        ClearCurrentGameMode();
        GameMode* mode = CreateCurrentGameMode(c.mode);
        ASSERT_NE(mode, nullptr);
        game.modeIndex = c.mode;
        game.localTeam = c.team;
        FlimbsHUD& h = OpenHud();
        Step(2);
        std::vector<GameModeStatsWidget*> widgets;
        // Gives the mode's own widgets, the same objects that stand in the strip, so their place,
        // shade and tip can be read directly.
        mode->AddHudStatIcons(widgets);
        ASSERT_FALSE(widgets.empty());
        const auto& children = h.StatsStrip()->Children();
        ASSERT_EQ(children.size(), widgets.size() + 1) << "the tool tip first, then the widgets";
        EXPECT_EQ(children.front(), static_cast<Primitive*>(h.StatsStrip()->ToolTipChild()));
        // The row starts 75 design pixels in, and each widget begins where the one before ends.
        // The sum is kept in virtual units, the units the widgets report.
        float x = Primitive::ToVirtualX(75.0f * GetUiScale());
        for (size_t i = 0; i < widgets.size(); ++i) {
            // A widget may also be in group 3 because that is the local group, so this is allowed
            // for when no regrouping is expected.
            EXPECT_EQ(widgets[i]->Group() == 3, c.regrouped || matchWorld.LocalGroup() == 3) << i;
            EXPECT_FLOAT_EQ(widgets[i]->Shade(), i % 2 == 0 ? 0.5f : 0.0f);
            EXPECT_NEAR(widgets[i]->GetPositionVirtual().x, x, 0.01f);
            x += widgets[i]->GetSizeVirtual().x;
            EXPECT_EQ(h.StatsStrip()->ToolTipChild()->TipFor(widgets[i]), widgets[i]->ToolTipText()) << i;
        }
        bool explained = false;
        for (GameModeStatsWidget* widget : widgets)
            explained = explained || !h.StatsStrip()->ToolTipChild()->TipFor(widget).empty();
        EXPECT_TRUE(explained) << "the counters carry their tips";
        CloseHud(); // the widgets stay the mode's
        // Closing the HUD must take the widgets out of the strip without deleting them; the
        // pointers are still read here, and the mode still owns them.
        EXPECT_EQ(widgets.front()->parent, nullptr);
    }
}

TEST_F(FlimbsHudTest, ViewOptionsAndCameraFollowTheGame)
{
    FlimbsHUD& h = OpenHud();
    FakeGameView* view = View();
    view->showCounts = true;
    // A switch at 0 means hidden, so the boxes show the opposite of the switches: own hidden gives
    // a checked box, others shown gives an unchecked one.
    World().overlaySwitches = {0, 1};
    struct Case {
        float rotation;
        int direction;
    };
    // The four quarter turns map to boxes 0 to 3 in this order, and the inner loop checks that
    // exactly one box is set at a time.
    for (const Case c : {Case{3 * kHudTestPi / 2, 0}, Case{kHudTestPi / 2, 1}, Case{0.0f, 2}, Case{kHudTestPi, 3}}) {
        view->rotation = c.rotation;
        Step();
        for (int d = 0; d < 4; ++d)
            EXPECT_EQ(h.CameraBox(d)->IsChecked(), d == c.direction) << c.rotation << " box " << d;
    }
    EXPECT_TRUE(h.CountsBox()->IsChecked());
    EXPECT_TRUE(h.HideOwnBox()->IsChecked());
    EXPECT_FALSE(h.HideOthersBox()->IsChecked());
    World().overlaySwitches = {1, 1};

    // Auto-align follows "follow_selected", and the box sets it.
    ConsoleParam* follow = ConsoleParam::Find("follow_selected");
    ASSERT_NE(follow, nullptr);
    // The parameter is the source: the update copies it to the view and the box. Toggling the box
    // writes the parameter at once, and the view follows on the next update.
    follow->SetInt(1);
    Step();
    EXPECT_TRUE(view->follow);
    EXPECT_TRUE(h.AutoAlignBox()->IsChecked());
    h.AutoAlignBox()->Toggle();
    EXPECT_EQ(follow->GetInt(), 0);
    Step();
    EXPECT_FALSE(view->follow);

    // The decoration button greys without a selected flimb.
    EXPECT_FALSE(h.DecorationButton()->enabled);
    EXPECT_EQ(h.DecorationButton()->alpha, 128);

    // The group's gravity turns the view.
    game.gravity[1] = 0;
    h.SetLocalGroup(1);
    EXPECT_FLOAT_EQ(view->rotation, 3 * kHudTestPi / 2);
    // Compared as text, so the angle must be the same float expression, formatted by the same
    // to_string.
    EXPECT_EQ(view->calls.back(), "rotate " + std::to_string(3 * kHudTestPi / 2) + " 500");
    EXPECT_EQ(h.BeltButton(0)->Group(), 1);
    EXPECT_TRUE(h.BeltButton(0)->counting);
    // The number of calls is compared because an unchanged angle would not reveal a needless turn
    // to the same place.
    const size_t calls = view->calls.size();
    h.SetLocalGroup(2); // no gravity: the view stays
    EXPECT_EQ(view->calls.size(), calls);

    // The speed slider follows the game speed, clamped.
    game.admin = true;
    FlimbsHUD& admin = OpenHud();
    game.gameSpeed = 500;
    Step();
    // 500 is above the single-player maximum and is held at 75; 30 lies in the range and passes
    // through.
    EXPECT_FLOAT_EQ(admin.SpeedSlider()->Value(), 75.0f);
    game.gameSpeed = 30;
    Step();
    EXPECT_FLOAT_EQ(admin.SpeedSlider()->Value(), 30.0f);
}

TEST_F(FlimbsHudTest, EscapeOpensTheMenuAndStillReachesTheChildren)
{
    FlimbsHUD& h = OpenHud();
    // The view leaves the key unhandled but still records it, which lets the test see that the HUD
    // passed Escape on after acting on it.
    View()->takesKeys = false;
    h.OnKey(1, kKeyEscape, false, kbManager);
    EXPECT_NE(h.UpperLayer()->FindChild(InGameMenu::kName), nullptr);
    EXPECT_EQ(View()->keys, std::vector<int>{kKeyEscape});
    h.OnKey(0, kKeyEscape, false, kbManager);
    EXPECT_EQ(View()->keys.size(), 2u) << "the release goes on too";
    EXPECT_TRUE(InGameMenuShown()) << "the press that opened it does not slide it out";
    // With the keyboard's own press value (0x80) a second Escape closes it, a third opens it.
    h.OnKey(0x80, kKeyEscape, false, kbManager);
    h.OnKey(0, kKeyEscape, false, kbManager);
    EXPECT_FALSE(InGameMenuShown());
    h.OnKey(0x80, kKeyEscape, false, kbManager);
    EXPECT_TRUE(InGameMenuShown());
}

// Clicking the HUD's "Menu" button slides the in-game menu in, and it stays while the
// pointer rests on the button; moving into it and out again slides it out.
TEST_F(FlimbsHudTest, TheMenuButtonOpensTheMenuAndItStays)
{
    FlimbsHUD& h = OpenHud();
    Primitive* button = nullptr;
    // The button is found by its class and its text; the first match is kept.
    Visit(&h, [&](Primitive* p) {
        if (!button && dynamic_cast<Button*>(p) && p->GetText() == "Menu")
            button = p;
    });
    ASSERT_NE(button, nullptr);
    const FloatRect r = button->rect;
    const int x = int((r.left + r.right) / 2), y = int((r.top + r.bottom) / 2);
    // Pointer first, then update, so the update sees the hover state of the same frame.
    const auto frame = [&](int px, int py) {
        UpdateGuiInput(px, py);
        Step();
    };
    frame(x, y);
    RouteLeftButton(kPhaseDown, now_, x, y);
    RouteLeftButton(kPhaseUp, now_, x, y);
    for (int i = 0; i < 40; ++i) // 640 ms: the slide and after
        frame(x, y);
    ASSERT_TRUE(InGameMenuShown());
    auto* menu = dynamic_cast<InGameMenu*>(h.UpperLayer()->FindChild(InGameMenu::kName));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->visible);
    // The row ends in a cap as wide as its two end pictures, not in an empty button's slot.
    float narrowest = 1e9f, cap = 0.0f;
    // The conditional on the left picks the variable that is written: an end piece sets cap,
    // another piece lowers narrowest. Starting from 1e9, narrowest ends as the width of the
    // slimmest real button.
    for (const Primitive* child : menu->Children())
        if (const auto* piece = dynamic_cast<const InGameMenuButton*>(child))
            (piece->IsEnd() ? cap : narrowest) = piece->IsEnd() ? piece->rect.right - piece->rect.left
                                                                : std::min(narrowest, piece->rect.right - piece->rect.left);
    // 32 design pixels at a height of 720 are 30 on the screen.
    EXPECT_NEAR(cap, 32.0f * float(GetScreenHeight()) / 768.0f, 1.5f);
    EXPECT_LT(cap * 1.5f, narrowest);
    const FloatRect m = menu->rect;
    // The menu slides out only after the pointer has been inside and left, so the pointer has to
    // enter it first. Resting on the button did not count as leaving.
    frame(int((m.left + m.right) / 2), int((m.top + m.bottom) / 2));
    EXPECT_TRUE(menu->PointerInside());
    frame(x, int(m.bottom) + 100);
    EXPECT_FALSE(InGameMenuShown()) << "leaving it slides it out";
}

TEST_F(FlimbsHudTest, AButtonUnderThePointerHidesTheWorldHighlight)
{
    FlimbsHUD& h = OpenHud();
    const FloatRect r = h.FindChild("stamp")->rect;
    // HitTest has a side effect: when it finds a control in front of the view it tells the view to
    // hide its hover mark. Over the view itself the count must stay at 1.
    EXPECT_NE(h.HitTest(int((r.left + r.right) / 2), int((r.top + r.bottom) / 2)), nullptr);
    EXPECT_EQ(View()->hoverHidden, 1);
    const FloatRect v = h.GameViewPanel()->rect;
    EXPECT_EQ(h.HitTest(int((v.left + v.right) / 2), int((v.top + v.bottom) / 2)), h.GameViewPanel());
    EXPECT_EQ(View()->hoverHidden, 1);
}

// Every HUD control that has a tooltip shows it, in the skinned tooltip, when the pointer
// rests on it (the hidden belt over the whole screen included, as in a game).
TEST_F(FlimbsHudTest, EveryControlWithATipShowsItOnHover)
{
    game.admin = true; // the game's speed controls too
    FlimbsHUD& h = OpenHud();
    ASSERT_NE(FindHudBelt(true), nullptr);
    Step();
    // Takes the visible, enabled controls whose tip differs from their parent's, so that a part
    // repeating its owner's tip is not tested again.
    std::vector<Primitive*> controls;
    Visit(&h, [&](Primitive* p) {
        const std::string tip = h.TipOf(p);
        if (!tip.empty() && p->visible && p->enabled && p->parent && h.TipOf(p->parent) != tip)
            controls.push_back(p);
    });
    // A lower bound, because the loop below would pass without testing anything if the list were
    // empty.
    ASSERT_GE(controls.size(), 10u);
    FlimbsToolTip* tipWindow = nullptr;
    for (Primitive* child : h.Children())
        if (auto* found = dynamic_cast<FlimbsToolTip*>(child))
            tipWindow = found;
    ASSERT_NE(tipWindow, nullptr);
    int shown = 0;
    for (Primitive* control : controls) {
        const FloatRect r = control->rect;
        const int x = int((r.left + r.right) / 2), y = int((r.top + r.bottom) / 2);
        // Controls with almost no width, or with a centre off the screen, cannot be pointed at.
        if (r.right - r.left < 2.0f || x < 0 || y < 0 || x >= GetScreenWidth() || y >= GetScreenHeight())
            continue;
        const std::string tip = h.TipOf(control);
        UpdateGuiInput(x, y);
        Step(40); // past the tooltip's delay
        EXPECT_TRUE(tipWindow->IsShowing()) << tip << " at " << x << "," << y << " hover "
                                            << (GetHoverPrimitive() ? GetHoverPrimitive()->name : std::string("none"))
                                            << " tip there [" << h.TipOf(GetHoverPrimitive()) << "]";
        // The tip of what the pointer reaches there (the nominal zoom's dot lies on the
        // zoom-out ring, which takes the pointer first).
        EXPECT_EQ(tipWindow->ShownText(), h.TipOf(GetHoverPrimitive())) << tip << " at " << x << "," << y;
        shown += tipWindow->IsShowing() ? 1 : 0;
        // Moves the pointer away and lets one update pass, so that the next control begins its own
        // hover and does not inherit the tip already on show.
        UpdateGuiInput(0, 0);
        Step();
    }
    EXPECT_GE(shown, 10);

    // Drawn on top of the panels: the HUD with the tip over the speed slider looks as the HUD
    // without it with the tip drawn over it afterwards.
    ASSERT_NE(h.SpeedSlider(), nullptr);
    const FloatRect slider = h.SpeedSlider()->rect;
    UpdateGuiInput(int((slider.left + slider.right) / 2), int((slider.top + slider.bottom) / 2));
    Step(40);
    ASSERT_TRUE(tipWindow->IsShowing());
    const FloatRect r = tipWindow->rect;
    std::vector<uint32_t> onTop, inHud;
    // Samples every third pixel in both directions and leaves out the border, which is enough to
    // notice a panel drawn over the tip.
    const auto read = [&](std::vector<uint32_t>& out) {
        for (int y = int(r.top) + 1; y < int(r.bottom) - 1; y += 3)
            for (int x = int(r.left) + 1; x < int(r.right) - 1; x += 3)
                out.push_back(Pixel(x, y));
    };
    // The reference picture: the tip is left out while the windows are drawn, by clearing its
    // highlight, and is then drawn last, on top of everything.
    DrawFrame([&] {
        tipWindow->highlight = 0;
        DrawOpenWindows();
        tipWindow->highlight = 1;
        tipWindow->Draw();
    });
    read(onTop);
    DrawFrame([] { DrawOpenWindows(); });
    read(inHud);
    ASSERT_FALSE(onTop.empty());
    EXPECT_EQ(inHud, onTop) << tipWindow->ShownText();
}

TEST_F(FlimbsHudTest, WhatOpensOverTheHudLiesOnTopAndTakesInputFirst)
{
    FlimbsHUD& h = OpenHud();
    // The children are ordered from top to bottom: the front one is drawn over the others and is
    // asked first for a hit.
    EXPECT_EQ(h.Children().back(), h.GameViewPanel()) << "the view at the bottom";
    FlimbsBelt* belt = FindHudBelt(true);
    ASSERT_NE(belt, nullptr);
    EXPECT_EQ(h.Children().front(), static_cast<Primitive*>(belt)) << "the belt on top";
    // The minimap opens on top too.
    game.makeMinimap = [] { return std::make_unique<PrimContainer>(); };
    HudKeyActions::MiniMap(1);
    EXPECT_EQ(h.Children().front()->name, "MinimapWindow");
    // A window in the menu layer over the view takes the hit before the view.
    auto* over = new PrimContainer;
    over->SetPosition(400.0f, 400.0f);
    over->SetSize(200.0f, 200.0f);
    h.UpperLayer()->AddChild(over);
    const FloatRect r = over->rect;
    EXPECT_EQ(h.HitTest(int((r.left + r.right) / 2), int((r.top + r.bottom) / 2)), over);
}

TEST_F(FlimbsHudTest, TheChatHistoryBoxSwapsTheChatWindows)
{
    game.multiplayer = true;
    FlimbsHUD& h = OpenHud();
    // Only the press (1) toggles the windows; the release (0) leaves them as they are. Without
    // that, letting go of the key would undo the press.
    HudKeyActions::ChatHistory(1);
    EXPECT_TRUE(h.ChatHistoryBox()->IsChecked());
    EXPECT_TRUE(h.ChatPopup()->visible);
    EXPECT_FALSE(h.SmallChat()->highlight);
    HudKeyActions::ChatHistory(0);
    EXPECT_TRUE(h.ChatPopup()->visible) << "nothing on release";
    HudKeyActions::ChatHistory(1);
    EXPECT_FALSE(h.ChatPopup()->visible);
    // The popup changes with the key itself, and the box is brought in line by the update.
    Step();
    EXPECT_FALSE(h.ChatHistoryBox()->IsChecked());
}

TEST_F(FlimbsHudTest, TheChatLineKeepsItsTextAcrossHuds)
{
    game.multiplayer = true;
    FlimbsHUD& first = OpenHud();
    auto* chat = dynamic_cast<ChatEditBox*>(first.FindChild("CHAT_BOX"));
    ASSERT_NE(chat, nullptr);
    EXPECT_NE(chat->GetText().find("to enter chat mode."), std::string::npos) << chat->GetText();
    HudKeyActions::ChatMode(1);
    EXPECT_EQ(GetKeyboardFocus(), chat);
    for (int code : {35, 23}) // "h", "i"
        chat->OnKey(1, code, false, kbManager);
    ASSERT_TRUE(chat->TypingSent());
    // A copy, since the first HUD and its edit box are destroyed when the second one opens.
    const std::string typed = chat->GetText();
    first.SaveChatText();
    EXPECT_EQ(FlimbsHUD::SavedChatText(), typed);

    FlimbsHUD& second = OpenHud();
    // A restored line also restores the focus, but not during building: it is left pending and
    // taken on the first update.
    EXPECT_TRUE(second.ChatFocusPending());
    Step();
    EXPECT_FALSE(second.ChatFocusPending());
    EXPECT_EQ(GetKeyboardFocus(), second.FindChild("CHAT_BOX"));
    EXPECT_EQ(second.FindChild("CHAT_BOX")->GetText(), typed);
}

TEST_F(FlimbsHudTest, RebuildingTheMatchControlsFollowsTheAdmin)
{
    game.multiplayer = true;
    FlimbsHUD& h = OpenHud();
    Primitive* old = Find("OTHER_CONTROLS");
    // The old block's place is copied before the rebuild, to compare the new one with it.
    const FloatRect oldRect = old->rect;
    EXPECT_EQ(h.PlayersButton(), nullptr);
    game.admin = true;
    CreateCurrentGameMode(0);
    h.RebuildOtherControls();
    // The old block is switched off but still exists at this point, so it can be read. Looking it
    // up by name already gives the new one.
    EXPECT_FALSE(old->active);
    Primitive* fresh = Find("OTHER_CONTROLS");
    ASSERT_NE(fresh, old);
    EXPECT_NE(h.PlayersButton(), nullptr);
    EXPECT_NEAR(fresh->rect.right, oldRect.right, 1.0f) << "right-aligned in the old one's place";
    EXPECT_NEAR(fresh->rect.top, oldRect.top, 1.0f);
}

TEST_F(FlimbsHudTest, KeyActionsReachTheHudByName)
{
    // Puts the handlers into the shared action table. They are taken out again at the end, since
    // the table outlives the test.
    RegisterHudKeyActions();
    for (const std::string& name : HudKeyActions::Names()) {
        bool found = false;
        for (const BindableAction& action : BindableActions())
            if (action.name == name) {
                found = true;
                EXPECT_TRUE(action.handler) << name;
            }
        EXPECT_TRUE(found) << name;
    }
    // Without a HUD nothing happens.
    for (const BindableAction& action : BindableActions())
        for (const std::string& name : HudKeyActions::Names())
            if (action.name == name) {
                // Runs the handlers before a HUD is open, press and release alike; they have to
                // look for the HUD and return when there is none.
                action.handler(1);
                action.handler(0);
            }

    FlimbsHUD& h = OpenHud();
    // ShowFlimbCounts while held.
    HudKeyActions::ShowFlimbCounts(1);
    EXPECT_TRUE(View()->showCounts);
    HudKeyActions::ShowFlimbCounts(0);
    EXPECT_FALSE(View()->showCounts);

    // MiniMap while held.
    game.makeMinimap = [] {
        // The window needs a size of its own, or the checks of its place in the view would say
        // little.
        auto window = std::make_unique<PrimContainer>();
        window->SetSize(200.0f, 200.0f);
        return window;
    };
    HudKeyActions::MiniMap(1);
    Primitive* minimap = h.FindChild("MinimapWindow");
    ASSERT_NE(minimap, nullptr);
    EXPECT_TRUE(minimap->visible);
    // In the middle of the game view, under the top bar and its counters.
    Primitive* view = h.FindChild("MOUSEPORT");
    ASSERT_NE(view, nullptr);
    ASSERT_NE(h.TopBar(), nullptr);
    EXPECT_NEAR((minimap->rect.left + minimap->rect.right) / 2.0f, (view->rect.left + view->rect.right) / 2.0f, 2.0f);
    // Centred across the view but kept below the top bar, so the bar's counters can still be read.
    EXPECT_GE(minimap->rect.top, h.TopBar()->rect.bottom) << "the minimap covers the top bar";
    EXPECT_LE(minimap->rect.bottom, view->rect.bottom);
    EXPECT_TRUE(h.FindChild("MinimapCheckBox")->IsChecked());
    HudKeyActions::MiniMap(0);
    // 320 ms, time to slide away. The window is hidden and not destroyed, which is why the pointer
    // can still be read.
    Step(20);
    EXPECT_FALSE(minimap->visible);
    EXPECT_FALSE(h.FindChild("MinimapCheckBox")->IsChecked());

    // FreezeTime: single player, not a playback, not paused.
    CreateCurrentGameMode(0);
    HudKeyActions::FreezeTime(0);
    // The only one of these calls that may broadcast: the one before is a release, and those after
    // come during a pause or in multiplayer. The count therefore stays at 1.
    HudKeyActions::FreezeTime(1);
    EXPECT_EQ(effects.freezeBroadcasts, 1);
    game.runState = 2;
    HudKeyActions::FreezeTime(1);
    game.runState = 1;
    game.multiplayer = true;
    HudKeyActions::FreezeTime(1);
    EXPECT_EQ(effects.freezeBroadcasts, 1);
    game.multiplayer = false;

    // LoadCheckpoint with none saved.
    HudKeyActions::LoadCheckpoint(1);
    EXPECT_TRUE(game.Called("notice No checkpoints have been saved for this puzzle."));

    // SuperNova: a spectator cannot.
    int prompts = 0;
    // Counts how often the prompt is asked for, which shows that a spectator's key press stops
    // before a window is even made.
    game.makeSuperNova = [&] {
        ++prompts;
        return std::make_unique<PrimContainer>();
    };
    game.spectator = true;
    HudKeyActions::SuperNova(1);
    EXPECT_EQ(prompts, 0);
    game.spectator = false;
    HudKeyActions::SuperNova(1);
    EXPECT_EQ(prompts, 1);

    for (const std::string& name : HudKeyActions::Names())
        SetBindableActionHandler(name, nullptr);
}

// Uses the game's own opening function instead of the fixture's, so these two HUDs are not held by
// the fixture's pointer.
TEST_F(FlimbsHudTest, ALevelStartReplacesTheOpenHud)
{
    game.multiplayer = true;
    FlimbsHUD* first = OpenFlimbsHUD();
    EXPECT_EQ(FindFlimbsHUD(), first);
    auto* chat = dynamic_cast<ChatEditBox*>(first->FindChild("CHAT_BOX"));
    chat->TakeFocus();
    chat->OnKey(1, 35, false, kbManager);
    const std::string typed = chat->GetText();
    FlimbsHUD* second = OpenFlimbsHUD();
    // Closed but not yet deleted: the first HUD can still be read until the next input update
    // clears it away.
    EXPECT_FALSE(first->active);
    EXPECT_EQ(FindFlimbsHUD(), second);
    // The text was never saved by hand here, so opening the second HUD must itself have saved the
    // first one's line.
    EXPECT_EQ(second->FindChild("CHAT_BOX")->GetText(), typed);
    UpdateGuiInput(0, 0); // the closed one goes
    CloseWindow(second);
    delete second;
}

TEST_F(FlimbsHudTest, ReleasingTheScoresKeyHidesTheScores)
{
    game.multiplayer = true;
    CreateCurrentGameMode(0);
    FlimbsHUD& h = OpenHud();
    HudKeyActions::ShowScores(1);
    Primitive* scores = h.FindChild("SCORES_WINDOW");
    ASSERT_NE(scores, nullptr);
    // Lets the scores slide in fully, so that the release acts on a window at rest.
    Step(40);
    HudKeyActions::ShowScores(0);
    Step(40);
    // Unlike the minimap, the scores window is removed from the HUD once it has slid out, so it
    // can no longer be found by name.
    EXPECT_EQ(h.FindChild("SCORES_WINDOW"), nullptr);
}

} // namespace
