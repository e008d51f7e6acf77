// Widgets on a test world: the history film strip (limit, pins, keys, selection, fading,
// removal sliding), the FlimbMaster display's iris states, the countdown, Quantum Time and
// the decoration and stamp selectors.
#include "HudFixture.h"

#include "../support/FakeBeltWorld.h"
#include "../support/TestWorld.h"

#include "world/GameHooks.h"
#include "gui/TextButtons.h"
#include "gui/UiScale.h"
#include "hud/FlimbMasterDisplay.h"
#include "hud/HistoryFilmStrip.h"
#include "hud/Selectors.h"
#include "hud/TimeControls.h"
#include "media/KBManager.h"
#include "world/FlimbQueries.h"
#include "world/FlimbTable.h"

#include <cmath>

namespace {

// Gives each test an open scene and a world with a local player. The base fixture has to be set up
// before the scene opens, and the tests then add flimbs and widgets as they need them.
class WorldWidgetTest : public HudFixture {
protected:
    void SetUp() override
    {
        HudFixture::SetUp();
        OpenScene();
        world_.AddLocalPlayer();
    }
    Flimb* Add(int16_t id, uint8_t type = kClob)
    {
        // The place follows from the id: flimb 2 stands at (120, 200). The click test relies on
        // this when it checks where the view looks.
        return AddFlimb(int16_t(100 + id * 10), 200, id, 0, type, 0, kFlimbStartEnergy, 0, 1);
    }
    // Makes the strip on first use and hands it to the scene; later calls return the same one. A
    // test has to call this before it goes through HudAddToHistoryStrip, or there is no strip to
    // receive the flimb.
    HistoryFilmStrip* Strip()
    {
        if (!strip_) {
            strip_ = new HistoryFilmStrip;
            strip_->SetPosition(100.0f, 800.0f);
            scene->AddWidget(strip_);
        }
        return strip_;
    }
    // Lists the ids in the strip's own order, so comparing with a vector checks the order as well
    // as the contents.
    static std::vector<int32_t> Ids(const HistoryFilmStrip& strip)
    {
        std::vector<int32_t> ids;
        for (const HistoryFlimb* picture : strip.Pictures())
            ids.push_back(picture->FlimbId());
        return ids;
    }

    TestWorld world_;
    HistoryFilmStrip* strip_ = nullptr;
};

TEST_F(WorldWidgetTest, TheStripHoldsSevenLivePicturesAndTogglesPins)
{
    HistoryFilmStrip* strip = Strip();
    for (int16_t id = 1; id <= 8; ++id)
        HudAddToHistoryStrip(Add(id));
    EXPECT_EQ(Ids(*strip), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7})) << "the eighth is not recorded";
    // The cursor is an index from 0 and follows the last picture added, so after seven pictures it
    // is 6.
    EXPECT_EQ(strip->Cursor(), 6);
    // Picture 4 has index 3 and so lies three slots from the strip's left edge.
    EXPECT_NEAR(strip->PictureOf(4)->GetPositionVirtual().x, 3.0f * strip->SlotWidth(), 0.01f);

    strip->AddFlimb(3, false);
    EXPECT_FALSE(strip->PictureOf(3)->Pinned()) << "a flimb already shown, pin false: nothing";
    // For a flimb already shown, true toggles the pin instead of setting it: the first call pins
    // and the second unpins.
    strip->AddFlimb(3, true);
    EXPECT_TRUE(strip->PictureOf(3)->Pinned());
    strip->AddFlimb(3, true);
    EXPECT_FALSE(strip->PictureOf(3)->Pinned());

    // A dead flimb's picture frees its place.
    UncountFlimb(*FindFlimbById(5));
    // The frames give the strip its updates before the list is read again.
    Frames(2);
    EXPECT_EQ(Ids(*strip), (std::vector<int32_t>{1, 2, 3, 4, 6, 7}));
    strip->AddFlimb(8, false);
    // Flimb 8, refused while seven pictures were shown, now fits. It goes to the end and not into
    // the gap that 5 left.
    EXPECT_EQ(Ids(*strip).back(), 8);
}

TEST_F(WorldWidgetTest, NextAndPreviousWrapAndSelect)
{
    HistoryFilmStrip* strip = Strip();
    strip->Next(true);
    strip->Previous(true);
    EXPECT_EQ(World().selected, nullptr) << "an empty strip selects nothing";
    EXPECT_TRUE(session.requests.empty());

    Flimb* only = Add(1);
    strip->AddFlimb(1, false);
    // With one picture, a step either way wraps back to it. The selection is cleared before each
    // step, so finding it set again proves that the step did it.
    for (auto step : {&HistoryFilmStrip::Next, &HistoryFilmStrip::Previous}) {
        World().selected = nullptr;
        (strip->*step)(true);
        EXPECT_EQ(World().selected, only);
    }
    Flimb* second = Add(2);
    strip->AddFlimb(2, false);
    // Drops the requests of the loop above, so that the list checked below holds just what the
    // next steps send.
    session.requests.clear();
    strip->Next(false);
    EXPECT_TRUE(session.requests.empty()) << "a key release does nothing";
    strip->Next(true); // the cursor was on 1 (the last added): wraps to 0
    EXPECT_EQ(World().selected, only);
    strip->Previous(true);
    EXPECT_EQ(World().selected, second);
    // The step to flimb 1 sends nothing because the loop had left it selected. Only the step back,
    // which wraps from index 0 to 1, changes the selection and sends this pair.
    EXPECT_EQ(session.requests, (std::vector<std::string>{"highlight 1 off", "highlight 2 on"}));
    strip->PinSelected(true);
    EXPECT_TRUE(strip->PictureOf(2)->Pinned());
}

TEST_F(WorldWidgetTest, AClickSelectsAndCentresARightClickPinsWithAFlash)
{
    HistoryFilmStrip* strip = Strip();
    Add(1);
    Add(2);
    strip->AddFlimb(1, false);
    strip->AddFlimb(2, false);
    HistoryFlimb* picture = strip->PictureOf(2);
    // A point five units inside the picture's top left corner, taken from its real rect so that it
    // follows the strip's position.
    const int x = int(picture->rect.left) + 5, y = int(picture->rect.top) + 5;
    // Set directly, so that the click has an old selection to switch off before it switches on the
    // new one.
    World().selected = FindFlimbById(1);
    // Returning itself tells the caller that the picture has taken the press.
    EXPECT_EQ(picture->OnLeftButton(x, y, kPhaseDown), picture);
    EXPECT_EQ(World().selected, FindFlimbById(2));
    EXPECT_EQ(session.requests, (std::vector<std::string>{"highlight 1 off", "highlight 2 on"}));
    const FloatRect view = scene->View()->VisibleRect();
    // The look height is the visible height times 1005/720, cut to a whole number: a view 720 high
    // would give 1005. The point is flimb 2's own place, 100 + 2 * 10 and 200.
    EXPECT_EQ(scene->View()->calls.back(),
              "look " + std::to_string(int((view.bottom - view.top) * 1005.0f / 720.0f)) + " 120 200");
    // The click leaves the keyboard with the view, not with the picture.
    EXPECT_EQ(GetKeyboardFocus(), scene->View());

    picture->OnRightButton(x, y, kPhaseDown);
    EXPECT_TRUE(picture->Pinned());
    // The flash starts from half its length and in black.
    EXPECT_EQ(picture->FlashCounter(), HistoryFlimb::kFlashLength / 2);
    EXPECT_EQ(picture->FlashColour(), 0xFF000000u);
    // The flash is counted in Draw calls: the clock stands still here, yet thirteen draws end it
    // at -1 and bring the grey back.
    for (int i = 0; i < 13; ++i)
        picture->Draw();
    EXPECT_EQ(picture->FlashCounter(), -1);
    EXPECT_EQ(picture->FlashColour(), HistoryFlimb::kGreyColour);
}

TEST_F(WorldWidgetTest, OrdinaryFlimbsFadeOutUnlessPinned)
{
    HistoryFilmStrip* strip = Strip();
    Add(1, kWalk);
    Add(2, kWalk);
    strip->AddFlimb(1, false);
    // Pinned from the start, since true was passed with a flimb not yet shown.
    strip->AddFlimb(2, true);
    HistoryFlimb* fading = strip->PictureOf(1);
    HistoryFlimb* pinned = strip->PictureOf(2);
    for (int i = 0; i < 3; ++i) {
        // Just over the 16 ms limit, so each draw takes one step of alpha: 255, 254, 253, 252
        // after three draws.
        now_ += 17;
        fading->Draw();
        pinned->Draw();
    }
    EXPECT_EQ(fading->PictureAlpha(), 252);
    EXPECT_EQ(pinned->PictureAlpha(), 255);
    now_ += 10; // not more than 16 ms: no step
    fading->Draw();
    EXPECT_EQ(fading->PictureAlpha(), 252);
    FindFlimbById(1)->type = kDrill; // back to work: fully shown again
    now_ += 17;
    fading->Draw();
    // The alpha returns to 255 in a single draw; it does not climb back one step at a time.
    EXPECT_EQ(fading->PictureAlpha(), 255);
}

TEST_F(WorldWidgetTest, RemovingTheSecondOfThreeSlidesTheThirdOverOneAndAHalfSeconds)
{
    HistoryFilmStrip* strip = Strip();
    for (int16_t id = 1; id <= 3; ++id) {
        Add(id);
        strip->AddFlimb(id, false);
    }
    const float slot = strip->SlotWidth();
    UncountFlimb(*FindFlimbById(2));
    // Two frames let the strip drop the dead flimb's picture and start the slide before the third
    // picture is looked up.
    Frames(2, 16);
    HistoryFlimb* third = strip->PictureOf(3);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(Ids(*strip), (std::vector<int32_t>{1, 3}));
    Frames(45, 16); // 750 ms in all
    const float halfway = third->GetPositionVirtual().x;
    // The third picture moves from two slots to one. Half way through the time it must have left
    // the first place and not reached the second, each by more than half a unit; the exact curve
    // is left open.
    EXPECT_GT(halfway, slot + 0.5f);
    EXPECT_LT(halfway, 2.0f * slot - 0.5f);
    // Fifty more frames bring the total to 97 * 16 = 1552 ms, just past the one and a half seconds
    // of the slide.
    Frames(50, 16);
    EXPECT_NEAR(third->GetPositionVirtual().x, slot, 0.01f);
    // The picture before the gap has no reason to move and stays at 0.
    EXPECT_NEAR(strip->PictureOf(1)->GetPositionVirtual().x, 0.0f, 0.01f);
}

TEST_F(WorldWidgetTest, TheIrisDoorClosesOpensAndTurnsRound)
{
    FlimbMasterDisplay* display = scene->MasterDisplay();
    display->SetShieldImage();
    // The door tests need an emblem, because without one the display skips the animation. With no
    // boss shield named it falls back to the unknown shield.
    ASSERT_EQ(display->EmblemPath(), FlimbMasterDisplay::kUnknownShield);
    // One frame of kFrameStep moves the door by one picture, so the step counts below can be read
    // as door frames.
    const auto step = [&](int frames) { Frames(frames, FlimbMasterDisplay::kFrameStep); };
    // wanted is just a request: Current() follows in later frames, passing through the closing or
    // opening state.
    display->wanted = FlimbMasterDisplay::kCovered;
    step(1);
    EXPECT_EQ(display->Current(), FlimbMasterDisplay::kClosing);
    EXPECT_EQ(display->DoorFrame(), 7) << "the closing starts at the door's last frame";
    step(3);
    // Closing counts down, so three steps from 7 give 4.
    EXPECT_EQ(display->DoorFrame(), 4);
    display->wanted = FlimbMasterDisplay::kShown; // turned round from the present frame
    step(1);
    EXPECT_EQ(display->Current(), FlimbMasterDisplay::kOpening);
    // The first step after the turn shows frame 3, and from the next one the count rises. The door
    // does not jump to frame 0, where a fresh opening starts.
    EXPECT_EQ(display->DoorFrame(), 3);
    step(1);
    EXPECT_EQ(display->DoorFrame(), 4);
    // From frame 4 three steps reach 7 and the fourth ends the opening. The door's pictures are
    // released once it rests.
    step(4);
    EXPECT_EQ(display->Current(), FlimbMasterDisplay::kShown);
    EXPECT_FALSE(display->DoorLoaded());

    display->wanted = FlimbMasterDisplay::kCovered;
    // A full closing takes nine steps: the first shows frame 7, the eighth frame 0 and the ninth
    // changes the state to covered.
    step(9);
    EXPECT_EQ(display->Current(), FlimbMasterDisplay::kCovered);
    EXPECT_FALSE(display->DoorLoaded());
    display->wanted = FlimbMasterDisplay::kShown;
    step(1);
    EXPECT_EQ(display->Current(), FlimbMasterDisplay::kOpening);
    // Starting from the covered state, the opening begins at 0, the other end from the closing.
    EXPECT_EQ(display->DoorFrame(), 0);
}

TEST_F(WorldWidgetTest, EmblemsAreCutByWidthAndAMissingOneSkipsTheAnimation)
{
    struct Case {
        int width;
        int frames;
    };
    // The count is the whole number of 96 wide pieces: 40 holds none, 96 holds one, and 200 holds
    // two with 8 left over.
    for (const Case& c : {Case{40, 0}, Case{96, 1}, Case{200, 2}}) {
        const std::string name = "Graphics\\Boss\\emblem" + std::to_string(c.width) + ".png";
        AddImage(name, c.width, 96, [](int, int) { return 0xFF804020u; });
        game.bossShield = name;
        // The shield has to be set again after each change of game.bossShield, so that the display
        // takes up the new picture.
        scene->MasterDisplay()->SetShieldImage();
        EXPECT_EQ(scene->MasterDisplay()->EmblemFrameCount(), c.frames) << c.width;
    }
    game.bossShield = "Graphics\\Boss\\missing.png";
    FlimbMasterDisplay* display = scene->MasterDisplay();
    display->SetShieldImage();
    display->wanted = FlimbMasterDisplay::kCovered;
    // One frame is enough to be covered; with an emblem the closing door would still be at its
    // first picture.
    Frames(1, 20);
    EXPECT_EQ(display->Current(), FlimbMasterDisplay::kCovered) << "no emblem: straight to the cover";
    EXPECT_FALSE(display->DoorLoaded());
}

TEST_F(WorldWidgetTest, TheCountdownStepsAtUpdatesTwelveTwentyFourAndThirtySix)
{
    auto* countdown = new CountDownDisplay;
    scene->AddWidget(countdown);
    EXPECT_EQ(countdown->Picture(), "Graphics\\HUD\\InGame\\count_down_3.png");
    // Ten frames of 50 ms are 500 ms, half of the 1000 units.
    Frames(10, 50);
    EXPECT_NEAR(countdown->Shrink(), 0.5f, 0.01f) << "1000 units at the speed of 75";
    // By now 1500 ms have passed, more than one picture's run, and still the step stays 0: time
    // alone does not change the picture, the update counter has to reach 12.
    Frames(20, 50);
    EXPECT_EQ(countdown->Step(), 0) << "update 0: it waits for update 12";
    struct Case {
        uint32_t update;
        int step;
        const char* picture;
    };
    // Update 11 is tried to show that the change comes at 12 and not before. The others are the
    // exact thresholds, each met after the previous picture has run out.
    for (const Case& c : {Case{11, 0, "count_down_3"}, Case{12, 1, "count_down_2"}, Case{24, 2, "count_down_1"},
                          Case{36, 3, "count_down_go"}}) {
        World().clock.updateCounter = c.update;
        Frames(1, 50);
        EXPECT_EQ(countdown->Step(), c.step) << c.update;
        EXPECT_EQ(countdown->Picture(), std::string("Graphics\\HUD\\InGame\\") + c.picture + ".png");
        // Lets the picture run out (1250 ms) before the next threshold. The go picture is left
        // out, as its running out removes the widget.
        if (c.step < 3)
            Frames(25, 50);
    }
    // Finished is already true one frame after the go step, while the widget leaves the scene only
    // when that picture has run.
    EXPECT_TRUE(countdown->Finished());
    Frames(25, 50);
    EXPECT_EQ(scene->FindChild("CountDownDisplay"), nullptr) << "gone once the go picture has run";

    game.gameSpeed = 0; // no division by zero: it runs at 75
    CountDownDisplay still;
    still.Update();
    SetGuiFrameElapsed(500);
    still.Update();
    // The elapsed time is set through a free function and would otherwise carry over into later
    // updates.
    SetGuiFrameElapsed(0);
    EXPECT_NEAR(still.Shrink(), 0.5f, 0.01f);
}

TEST_F(WorldWidgetTest, QuantumTimeNeedsASelectedFlimbAndCyclesThroughItsStates)
{
    QuantumTimeCheckBox box;
    box.Toggle();
    // Without a selected flimb the state stays at 0 and the player gets a notice instead.
    EXPECT_EQ(game.quantumState, 0);
    EXPECT_TRUE(game.Called("notice You must first select a flimb."));
    World().selected = Add(1);
    box.Toggle();
    EXPECT_EQ(game.quantumState, 1);
    EXPECT_TRUE(box.IsChecked());
    box.Toggle();
    EXPECT_EQ(game.quantumState, 2);
    // The box is checked in both states 1 and 2, so it cannot tell them apart; the third toggle
    // ends Quantum Time and returns to 0.
    EXPECT_TRUE(box.IsChecked());
    box.Toggle();
    EXPECT_EQ(game.quantumState, 0);
    EXPECT_TRUE(game.Called("quantum-end"));
    EXPECT_FALSE(box.IsChecked());
    game.quantumState = 2;
    // The state was changed behind the box's back, and Update brings its check mark in line with
    // the game.
    box.Update();
    EXPECT_TRUE(box.IsChecked());
}

TEST_F(WorldWidgetTest, TheDecorationSelectorOpensOnceAndSendsForItsFlimb)
{
    auto* decoration = new GraphicButton("Graphics\\HUD\\InGame", "morph_button_base.png", 3);
    // The window centres itself over the button of this name, so the button must be in the scene
    // before the selector opens.
    decoration->SetName("decoration");
    decoration->SetPosition(800.0f, 900.0f);
    scene->AddWidget(decoration);
    OpenDecorationSelector(nullptr);
    EXPECT_EQ(scene->FindChild("Decorations"), nullptr) << "no selected flimb: nothing";

    World().selected = Add(17);
    game.unlocked["Decoration"] = {{"hat", "Hat"}, {"cap", "Cap"}, {"bow", "Bow"}, {"fez", "Fez"}, {"wig", "Wig"}};
    OpenDecorationSelector(nullptr);
    OpenDecorationSelector(nullptr);
    int windows = 0;
    // Counts by name over all children, because FindChild would return a window whether there were
    // one or two.
    for (Primitive* child : scene->UpperLayer()->Children())
        windows += child->name == "Decorations" ? 1 : 0;
    EXPECT_EQ(windows, 1) << "pressing twice opens one window";
    auto* window = dynamic_cast<DecorationsSelectorWindow*>(scene->FindChild("Decorations"));
    ASSERT_NE(window, nullptr);
    int buttons = 0;
    for (Primitive* child : window->Children())
        buttons += dynamic_cast<GraphicButton*>(child) ? 1 : 0;
    // Five items need two rows of four, so 5 + 3 = 8. The fillers are GraphicButtons as well,
    // which is why this count includes them.
    EXPECT_EQ(buttons, 8) << "five items and three fillers in rows of four";
    // 25 frames of 16 ms are 400 ms, enough for the window's slide in either direction.
    Frames(25, 16);
    EXPECT_NEAR(window->GetScreenRect().bottom, HudGameViewBottom(), 0.5f) << "slid up to the view's bottom";
    const FloatRect r = decoration->GetScreenRect();
    // The window's middle must match the button's middle, whatever the width of the window.
    EXPECT_NEAR((window->GetScreenRect().left + window->GetScreenRect().right) / 2.0f, (r.left + r.right) / 2.0f, 0.5f);

    DecorationButton* first = nullptr;
    for (Primitive* child : window->Children())
        if (auto* button = dynamic_cast<DecorationButton*>(child); button && !first)
            first = button;
    ASSERT_NE(first, nullptr);
    first->Click();
    // The request names the flimb by its id, 17, and the item by the second of its two strings,
    // Hat and not hat.
    EXPECT_EQ(session.requests.back(), "decoration 0 17 Hat");
    Frames(25, 16);
    EXPECT_EQ(scene->FindChild("Decorations"), nullptr) << "slid down and closed";

    // The flimb dies while the window is open: it closes and a late choice sends nothing.
    OpenDecorationSelector(nullptr);
    // The first window is gone, so the pointer has to be looked up again before it is used.
    window = dynamic_cast<DecorationsSelectorWindow*>(scene->FindChild("Decorations"));
    ASSERT_NE(window, nullptr);
    UncountFlimb(*FindFlimbById(17));
    session.requests.clear();
    Frames(1);
    // One frame after the death the window is disabled but still there; it leaves the scene after
    // sliding down.
    EXPECT_FALSE(window->enabled);
    Frames(25, 16);
    EXPECT_EQ(scene->FindChild("Decorations"), nullptr);
    EXPECT_TRUE(session.requests.empty());
}

TEST_F(WorldWidgetTest, AnEmptyStampSelectorShowsOnlyCancelAndAStampGoesToTheView)
{
    OpenStampSelector(nullptr);
    auto* window = dynamic_cast<StampSelectorWindow*>(scene->FindChild("Stamps"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ItemCount(), 0);
    int buttons = 0;
    for (Primitive* child : window->Children())
        buttons += dynamic_cast<Button*>(child) ? 1 : 0;
    // An empty list gets no filler buttons, unlike the five decorations above, which were filled
    // up to whole rows.
    EXPECT_EQ(buttons, 1) << "only Cancel";
    window->CancelButton()->Click();
    Frames(25, 16);
    EXPECT_EQ(scene->FindChild("Stamps"), nullptr);

    // For a stamp the second string is the picture's path, and that path is what the view receives
    // as its current stamp.
    game.unlocked["Stamp"] = {{"star", "Graphics\\HUD\\InGame\\pin.png"}};
    OpenStampSelector(nullptr);
    window = dynamic_cast<StampSelectorWindow*>(scene->FindChild("Stamps"));
    ASSERT_NE(window, nullptr);
    Frames(25, 16);
    // There is one stamp in the list, so the loop clicks once; Cancel is passed over because it is
    // no StampButton.
    for (Primitive* child : window->Children())
        if (auto* stamp = dynamic_cast<StampButton*>(child))
            stamp->Click();
    EXPECT_EQ(scene->View()->currentStamp, "Graphics\\HUD\\InGame\\pin.png");
    // The closing window has to slide away first, so that the next call opens a new one.
    Frames(25, 16);

    OpenStampSelector(nullptr);
    window = dynamic_cast<StampSelectorWindow*>(scene->FindChild("Stamps"));
    ASSERT_NE(window, nullptr);
    // Null means the press was not taken, so whatever lies under the pointer can still have it.
    EXPECT_EQ(window->OnLeftButton(2, 2, kPhaseDown), nullptr) << "a click outside closes and passes on";
    EXPECT_FALSE(window->enabled);
    Frames(25, 16);
    OpenStampSelector(nullptr);
    window = dynamic_cast<StampSelectorWindow*>(scene->FindChild("Stamps"));
    ASSERT_NE(window, nullptr);
    // A key closes the window too, but is answered with 1, unlike the press outside, which is
    // passed on.
    EXPECT_EQ(window->OnKey(1, 1, false, kbManager), 1);
    EXPECT_FALSE(window->enabled);
}

} // namespace
