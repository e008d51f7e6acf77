// The campaign planet's screen and the way through it: the president's greeting, the
// progress gate, the two views and their keys, the FlimbMaster map's loader, the planet
// visit behind the iris and the medallion award, on the software device at 1280 x 720.
#include "FrontEndFixture.h"

#include "../support/FindActive.h"
#include "../support/LogCapture.h"
#include "frontend/campaign/CampaignEntryPoints.h"
#include "frontend/campaign/FlimbMasterMap.h"
#include "frontend/campaign/MapLevelPreview.h"
#include "gui/DrawnLayout.h"
#include "gui/FlimbsToolTip.h"
#include "gui/Label.h"
#include "gui/TextButtons.h"
#include "frontend/campaign/UserFlimbMasters.h"
#include "frontend/campaign/MedallionAcquiredEffect.h"
#include "frontend/campaign/PlanetInterface.h"
#include "frontend/planet/AvatarWindow.h"
#include "frontend/planet/FlimbMasterRibbon.h"
#include "frontend/planet/FlimbMasterWindow.h"
#include "frontend/planet/FlimbsPlanetScene.h"
#include "frontend/planet/Medallion.h"
#include "frontend/planet/PlanetLedgerLine.h"
#include "game/FlimbMasterLevelList.h"
#include "game/GameServices.h"
#include "app/XmlUtil.h"
#include "traps_flow/LevelTrap.h"
#include "gui/CheckBox.h"
#include "gui/FlimbsDoor.h"
#include "gui/FlimbsDataGrid.h"
#include "gui/GuiDevice.h"
#include "gui/GraphicButtons.h"
#include "gui/ScreenImage.h"
#include "gui/WindowList.h"
#include "hud/EndOfLevelPopups.h"
#include "hud/UnlockPopups.h"
#include "hud/transitions/FlimbsTransition.h"
#include "hud/transitions/TransitionGuiLoader.h"
#include "hud/transitions/TransitionedCutscene.h"
#include "media/DXManager.h"
#include "media/SoundManager.h"

#include "gui/UiScale.h"

#include <algorithm>
#include <filesystem>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The key code that the Escape tests hand to PressKey.
constexpr int kEscape = 1;

// Fixture for the planet tests. A test opens the planet, selects a FlimbMaster, calls
// ContinueToTraining and then steps frames until the loader has brought the map. The profile, the
// "god" variable, the level list and the current FlimbMaster are global state, so SetUp and
// TearDown both put them back.
class PlanetFlow : public FrontEndFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first. After it the profile starts with no points and no
        // fragments and "god" is off, so a gate opens or stays shut by what the test itself sets.
        FrontEndFixture::SetUp();
        SetVariable("god", "0");
        CurrentProfile().SetSingleplayerTotals(SingleplayerTotals{});
        // The list is emptied before loading so that entries from an earlier test cannot appear
        // twice.
        FlimbMasterLevelList::Global().Clear();
        FlimbMasterLevelList::Global().Load(false);
    }
    void TearDown() override
    {
        // Windows go before the list is cleared: an open FlimbMaster window keeps a pointer to its
        // entry, and for the campaign's own FlimbMasters that entry belongs to the list.
        CloseAllWindows();
        // The current FlimbMaster may point into the list too, so it is reset before Clear
        // destroys the entries.
        SetCurrentFlimbMaster(nullptr);
        // The observer is shared by the whole process and the medallion test's one refers to a
        // vector local to the test body, so it must not carry over into the next test.
        soundManager.SetEffectObserver(nullptr);
        SetVariable("god", "0");
        FlimbMasterLevelList::Global().Clear();
        FrontEndFixture::TearDown();
    }
    // A boss of the game folder's art; its intro is the game folder's clip only when asked.
    static std::unique_ptr<FlimbMasterEntry> Boss(const std::string& name, int minPoints, bool intro = false)
    {
        auto e = std::make_unique<FlimbMasterEntry>();
        e->bossName = name;
        e->image = "Graphics\\Traps\\FlimbMaster\\crest.png";
        e->silhouette = "Graphics\\Traps\\FlimbMaster\\crest_silhouette.png";
        // With the present clip ContinueToTraining opens a cutscene first; with the other path it
        // goes straight to the map loader. Most tests want the short way.
        e->introVideo = intro ? "Graphics\\Videos\\TheGardener-intro.ogv" : "Graphics\\Videos\\none-intro.ogv";
        e->welcome = "Welcome, trainee of " + name + ".";
        e->longitude = 20;
        e->latitude = 35;
        e->elevation = 720;
        // This is the entry's own threshold for training. It is separate from the number given to
        // SelectFlimbMaster, so a test can pass -1 there to open the window and still have a
        // FlimbMaster that refuses to train.
        e->minPoints = minPoints;
        return e;
    }
    // The planet screen opened as the main menu's visit opens it; its map builder counts
    // its calls and makes a plain full-screen picture.
    PlanetInterface* OpenPlanet()
    {
        auto* planet = new PlanetInterface;
        // The loader runs this off the test's thread. It has to: a test sets holdMap_, starts the
        // load and goes on, and a builder on the same thread would spin here forever.
        planet->mapBuilder = [this](const FlimbMasterEntry*) -> Primitive* {
            // Counted on entry, before the hold, so a second load would show up in the count even
            // if it never finished.
            ++mapsBuilt_;
            while (holdMap_.load())
                std::this_thread::yield();
            // A plain picture needs no level document, so bosses made by Boss() can be trained
            // with. Tests that look inside the map use OpenPlanetWithRealMap and MappedBoss
            // instead.
            auto* map = new ScreenImage(std::string(PlanetInterface::kFolder) + "planet-stars.jpg");
            map->SetName("TEST_MAP");
            return map;
        };
        OpenWindow(planet, false);
        Step(10);
        return planet;
    }
    // Counts the active loaders in the window list. The cast also matches classes derived from
    // StandardGuiLoader, and a loader that is no longer active is left out.
    static int OpenLoaders()
    {
        int count = 0;
        for (Primitive* window : OpenWindows())
            if (window->active && dynamic_cast<StandardGuiLoader*>(window))
                ++count;
        return count;
    }
    // Frames until the loaders are gone (bounded).
    static void StepUntilLoaded()
    {
        // At most 500 rounds, each 20 ms of screen time and 2 ms of real sleep, so the worker
        // thread gets time to finish. Running out is not reported here, so callers check View() or
        // Map() afterwards. With no loader open it returns at once.
        for (int i = 0; i < 500 && OpenLoaders() > 0; ++i) {
            Step(20);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Returns the first active cutscene in the window list, or null when none is playing.
    static TransitionedCutscene* OpenCutscene()
    {
        for (Primitive* window : OpenWindows())
            if (auto* cutscene = dynamic_cast<TransitionedCutscene*>(window); cutscene && cutscene->active)
                return cutscene;
        return nullptr;
    }
    // False in two cases: the profile has no progress record under that name, or it has one whose
    // intro was not viewed.
    static bool FlimbMasterIntroSeenByName(const std::string& name)
    {
        FlimbMasterProgress progress;
        return CurrentProfile().GetFlimbMasterProgress(name, progress) && progress.introViewed;
    }
    // The bubble's text (it shows it on one line).
    static std::string PresidentText()
    {
        // An absent bubble gives an empty string, so a text comparison fails cleanly instead of
        // reading through null.
        Primitive* voice = FindOpenWindow(PresidentWindow::kBubbleName);
        return voice ? voice->GetText() : std::string();
    }
    // Turns a message as the functions return it into the form the bubble holds. Each line break
    // becomes one space, so "doing\nwell" turns into "doing well" and the length stays the same.
    static std::string OneLine(std::string text)
    {
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text;
    }

    // The planet screen with its own map builder (the FlimbMaster map of the record).
    PlanetInterface* OpenPlanetWithRealMap()
    {
        // Read only when no defaults are set yet, and before the screen exists, so that the
        // document is in place by the time a worker starts on the map.
        if (!LevelDefaultsDocument())
            SetLevelDefaultsDocument(ReadText(std::string(FLIMBS_GAME_DIR) + "/Level/level_defaults.xml"));
        // mapBuilder is left as the constructor sets it, which makes the loader build a real
        // FlimbMasterMap from the selected entry's document.
        auto* planet = new PlanetInterface;
        OpenWindow(planet, false);
        Step(10);
        return planet;
    }
    // A boss whose map is the fixture boss level.
    static std::unique_ptr<FlimbMasterEntry> MappedBoss(const std::string& name)
    {
        auto boss = Boss(name, 0);
        const std::string text = ReadText(std::string(FLIMBS_SOURCE_DIR) + "/tests/frontend/fixtures/boss_map.flevel");
        // The file name is passed along with the buffer as its label. The result is not checked
        // here; a parse that fails leaves the document empty, which is why some callers assert it
        // before selecting the boss.
        boss->document = XmlParseBuffer(text.data(), text.size(), "boss_map.flevel");
        return boss;
    }
    // The screen's active FlimbMaster map child, null when none.
    static FlimbMasterMap* ActiveMapChild(PlanetInterface& planet)
    {
        // Looks among the children instead of asking Map(), because a map that is folding away is
        // already gone from Map() but stays an active child until the fold ends.
        for (Primitive* child : planet.Children())
            if (auto* map = dynamic_cast<FlimbMasterMap*>(child); map && map->active)
                return map;
        return nullptr;
    }
    // Position in the planet's child list, where a later child lies above an earlier one; -1 when
    // the primitive is not a direct child.
    static int ChildIndex(PlanetInterface& planet, const Primitive* wanted)
    {
        int index = 0;
        for (Primitive* child : planet.Children()) {
            if (child == wanted)
                return index;
            ++index;
        }
        return -1;
    }

    // Builder calls so far. Atomic because the loader's thread raises it while the test's thread
    // reads it.
    std::atomic<int> mapsBuilt_{0};
    // While true, the builder spins and the load stays pending. A test that sets it must clear it
    // before StepUntilLoaded, or the loader cannot finish.
    std::atomic<bool> holdMap_{false};
};

// The table checks PresidentMessage on both sides of its steps: a new text starts at 30, 60, 99
// and 140 puzzles, while 42 and 108 are single values with a text of their own. After 42 and 108
// the text of the surrounding range returns, which 43 and 139 prove.
TEST_F(PlanetFlow, PresidentGreetsBySolvedPuzzles)
{
    const char* welcome =
        "Welcome FlimbMaster trainee!\nPlease visit one of the FlimbMaster\nElders below to begin your training!";
    const char* learning = "You are doing well, however\nthere is still much to learn.";
    const char* fine =
        "A fine FlimbMaster you have\nbecome!  There is no doubt you shall\nmake whole our ancient medallion.";
    const char* answer = "Great Groop, you are doing\nwell my foonting turlingdromes.. 42\npuzzles completed!";
    const char* improving =
        "Your skills continue to improve!\nI advise you to create some puzzles\nof your own and share them.";
    const char* hundred = "Over 100 puzzles completed!\nThere is no limit to the creativity\nyou possess.  Well done!";
    const char* auspicious = "An auspicious day indeed, you've\ncompleted 108 puzzles!";
    const char* masterful = "Thank you for working so hard!\nYour mind is masterful.";
    const struct {
        int solved;
        const char* text;
    } cases[] = {{0, welcome},     {29, learning},  {30, fine},      {41, fine},    {42, answer},
                 {43, fine},       {59, fine},      {60, improving}, {98, improving}, {99, hundred},
                 {108, auspicious}, {139, hundred}, {140, masterful}};
    for (const auto& c : cases)
        EXPECT_EQ(PresidentMessage(c.solved), std::string(c.text)) << c.solved;

    // The built screen reads the points total: 429 points are 42 puzzles.
    CurrentProfile().SetSingleplayerTotals(SingleplayerTotals{0, 0, 429, 0});
    // The capture starts before the screen is opened, since the line it looks for is written
    // during opening.
    LogCapture log;
    PlanetInterface* planet = OpenPlanet();
    EXPECT_EQ(planet->name, "PlanetInterface");
    EXPECT_TRUE(log.Contains("Worldmap loaded"));
    // 429 / 10 rounds down to 42, so the screen must pick the special text. Rounding up would give
    // 43 and the ordinary one.
    EXPECT_EQ(PresidentText(), OneLine(answer));
    ASSERT_NE(FindOpenWindow("PLANET_EXIT"), nullptr);
    ASSERT_NE(FindOpenWindow("PLANET_BACK"), nullptr);
    ASSERT_NE(FindOpenWindow("PLANET_UGC"), nullptr);
    ASSERT_NE(FindOpenWindow(AvatarWindow::kWindowName), nullptr);
    // A second and a half of frames before the picture is taken, so that it does not show the very
    // first moment of the screen.
    Steps(15, 100);
    DrawFrameLikeTheGame();
    WritePicture("planet-overview.png", 1280, 720);
}

// A refused selection returns null, closes the FlimbMaster's window and lets the president speak;
// an accepted one does the reverse. The missing points are turned into puzzles at ten points each,
// rounded down but never below one.
TEST_F(PlanetFlow, GateLocksBelowTheRequiredPointsAndCountsMissingPuzzles)
{
    // The profile's points for the whole table. A row's positive number is added to it: 25 means a
    // gate at 325, which is 25 points short, and 25 / 10 gives the "2 more puzzles" of that row.
    constexpr int kPoints = 300;
    CurrentProfile().SetSingleplayerTotals(SingleplayerTotals{0, 0, kPoints, 0});
    OpenPlanet();
    const auto boss = Boss("Gatekeeper", 0);
    const std::string oneMore = "Only one more puzzle stands between\nyou and training with this FlimbMaster!";
    // 10, 11 and 5 points short all come to one puzzle, the last by the lower limit. Rows -1 and 0
    // are gates without a demand, and 1000 would be far out of reach without "god".
    const struct {
        int required; // -1 and 0 as they are, else points + this
        bool god;
        bool locked;
        std::string text;
    } cases[] = {
        {10, false, true, oneMore},
        {11, false, true, oneMore},
        {5, false, true, oneMore}, // short of less than a puzzle: still one more
        {20, false, true, "You must solve 2 more puzzles\nto train with this FlimbMaster."},
        {25, false, true, "You must solve 2 more puzzles\nto train with this FlimbMaster."},
        {-1, false, false, ""},
        {0, false, false, ""},
        {1000, true, false, ""},
    };
    for (const auto& c : cases) {
        // Adds the row's number to a failure's message, as the rows share the same checks.
        SCOPED_TRACE(c.required);
        SetVariable("god", c.god ? "1" : "0");
        // -1 and 0 must reach the gate unchanged; adding them to the points would turn them into
        // 299 and 300 and test something else.
        const int required = c.required <= 0 ? c.required : kPoints + c.required;
        FlimbMasterWindow* window = SelectFlimbMaster(required, boss.get());
        Step(10);
        EXPECT_EQ(window == nullptr, c.locked);
        // The window list is checked as well as the return value, because the rows run one after
        // another on the same screen and a window from an earlier row must not linger.
        EXPECT_EQ(FindOpenWindow(FlimbMasterWindow::kWindowName) != nullptr, !c.locked) << "a locked gate closes it";
        auto* president = dynamic_cast<PresidentWindow*>(FindOpenWindow(PresidentWindow::kWindowName));
        if (c.locked) {
            ASSERT_NE(president, nullptr) << "built again when it was closed";
            EXPECT_EQ(GateMessage(required, kPoints), c.text);
            EXPECT_EQ(PresidentText(), OneLine(c.text));
            // It reads 1 after each of the five refusals in a row, so it does not add up from one
            // to the next.
            EXPECT_EQ(president->gateSpoken, 1);
        } else {
            EXPECT_EQ(president, nullptr) << "an open gate closes the president";
        }
    }
    EXPECT_EQ(GateMessage(kPoints + 5, kPoints), oneMore);
}

// Selecting the FlimbMaster whose window is already open means "train". That step asks for points
// and fragments, while opening the window asks for points alone. However often training is
// requested, one load runs at a time.
TEST_F(PlanetFlow, TheOpenFlimbMasterTrainsOnlyWithBothThresholdsAndOneLoader)
{
    // The second number is the fragments and the third the points: 50 points just meet the
    // threshold of 50, and 1 fragment is one short of the 2 set below.
    CurrentProfile().SetSingleplayerTotals(SingleplayerTotals{0, 1, 50, 0});
    PlanetInterface* planet = OpenPlanet();
    auto boss = Boss("Trainer", 50);
    boss->minFragments = 2;
    FlimbMasterWindow* window = SelectFlimbMaster(boss->minPoints, boss.get());
    ASSERT_NE(window, nullptr) << "the lock tests points only";
    EXPECT_EQ(SelectFlimbMaster(boss->minPoints, boss.get()), window) << "the open window is kept";
    EXPECT_EQ(OpenLoaders(), 0) << "one fragment short: no training";
    EXPECT_FALSE(planet->MapLoadPending());

    // Both thresholds met: the second select goes on; a third before the map starts nothing.
    CurrentProfile().SetSingleplayerTotals(SingleplayerTotals{0, 2, 50, 0});
    // Held before the next select, otherwise the load could be over before the checks below see it
    // pending.
    holdMap_ = true;
    EXPECT_EQ(SelectFlimbMaster(boss->minPoints, boss.get()), window);
    EXPECT_TRUE(planet->MapLoadPending());
    EXPECT_EQ(SelectFlimbMaster(boss->minPoints, boss.get()), window);
    // The third request during the same load, this time by the other entry point. It must not open
    // a second loader either.
    ContinueToTraining();
    EXPECT_EQ(OpenLoaders(), 1);
    // Released before waiting, as the loader cannot end while the builder spins.
    holdMap_ = false;
    StepUntilLoaded();
    // One call in spite of the two selects and the ContinueToTraining made while the load was due
    // or running.
    EXPECT_EQ(mapsBuilt_.load(), 1);
    ASSERT_NE(planet->Map(), nullptr);
    EXPECT_EQ(planet->View(), 1);
    EXPECT_FALSE(planet->MapLoadPending());
    // The globe stays under the map but must not react to the pointer meanwhile.
    EXPECT_FALSE(planet->Scene()->interactive);
    // The intro counts as seen although this boss names no clip that could be played.
    EXPECT_TRUE(FlimbMasterIntroSeenByName("Trainer"));

    // The panels slide away, the window to the corner; its arrival brings the welcome.
    window->SetPortrait();
    // Two seconds of frames. Virtual coordinates run from 0 to 1000 across the screen in both
    // directions, so a top or left of about 1000 and a bottom of about 0 mean that a panel has
    // left it.
    Steps(20, 100);
    EXPECT_GE(planet->Ribbon()->GetRelativeRectVirtual().top, 999.0f);
    EXPECT_GE(planet->Avatar()->GetRelativeRectVirtual().left, 999.0f);
    EXPECT_LT(planet->TopBar()->GetRelativeRectVirtual().bottom, 1.0f);
    ASSERT_NE(planet->SpeechBubble(), nullptr);
    EXPECT_EQ(planet->SpeechBubble()->GetText(), boss->welcome);
    DrawFrameLikeTheGame();
    WritePicture("planet-training-panels.png", 1280, 720);

    // A click on the bubble fades it away.
    ClickOn(planet->SpeechBubble());
    EXPECT_EQ(planet->SpeechBubble(), nullptr);
}

// Escape goes back one level at a time: from the training to the globe, and from the globe to the
// main menu.
TEST_F(PlanetFlow, EscapeLeavesTheTrainingThenThePlanet)
{
    PlanetInterface* planet = OpenPlanet();
    const auto boss = Boss("Escaper", 0);
    // A requirement of -1 always passes the gate, so the test needs no points in the profile.
    ASSERT_NE(SelectFlimbMaster(-1, boss.get()), nullptr);
    ContinueToTraining();
    StepUntilLoaded();
    ASSERT_EQ(planet->View(), 1);
    Primitive* map = planet->Map();
    ASSERT_NE(map, nullptr);

    PressKey(kEscape);
    EXPECT_EQ(planet->View(), 0);
    // The accessor lets go of the map at once, and the screen is ready to take a new one without
    // waiting for the panels to return.
    EXPECT_EQ(planet->Map(), nullptr);
    EXPECT_TRUE(planet->Scene()->interactive);
    EXPECT_TRUE(planet->ReadyForMap());
    Steps(20, 100);
    // The avatar's resting place: its right edge lies 50 design units, turned into virtual ones,
    // from the screen's right edge at 1000.
    EXPECT_NEAR(planet->Avatar()->GetRelativeRectVirtual().left, 1000.0f - planet->Avatar()->GetSizeVirtual().x -
                                                                    DesignUnitsX(50.0f), 0.5f)
        << "back home";
    // The first Escape must not have begun to leave the planet as well.
    EXPECT_EQ(OpenLoaders(), 0);

    PressKey(kEscape);
    // The menu is reached through a loader with a transition, so its title tells where the second
    // Escape leads without the menu being loaded.
    TransitionGuiLoader* menu = nullptr;
    for (Primitive* window : OpenWindows())
        if (auto* loader = dynamic_cast<TransitionGuiLoader*>(window))
            menu = loader;
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->Transition()->TitleText(), "Loading Main Menu");
}

// The map and the intro may finish in either order. Here the map is loaded first: it is kept in
// Map() while View() stays 0, and the end of the video is what brings it up.
TEST_F(PlanetFlow, AMapArrivingDuringTheIntroWaitsForItsEnd)
{
    PlanetInterface* planet = OpenPlanet();
    const auto boss = Boss("Storyteller", 0, true);
    // The clip has to be in the game folder, as without it no cutscene would open and the rest of
    // the test would have nothing to examine.
    ASSERT_TRUE(FlimbMasterLevelList::IntroVideoPresent(*boss));
    ASSERT_NE(SelectFlimbMaster(-1, boss.get()), nullptr);
    ContinueToTraining();
    TransitionedCutscene* intro = OpenCutscene();
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->VideoFile(), boss->introVideo);
    EXPECT_FALSE(intro->Skippable());
    // While the intro plays the screen does not accept a map, and no load has been started yet;
    // the next ContinueToTraining starts it.
    EXPECT_FALSE(planet->ReadyForMap());
    EXPECT_EQ(OpenLoaders(), 0);
    EXPECT_TRUE(FlimbMasterIntroSeenByName("Storyteller")) << "seen once, remembered";

    // The window's train button while the intro plays: the map loads and waits.
    ContinueToTraining();
    StepUntilLoaded();
    ASSERT_NE(planet->Map(), nullptr);
    EXPECT_EQ(planet->View(), 0);
    // The test calls the cutscene's callbacks itself, in the order of a real ending, so it does
    // not depend on the video being played through.
    ASSERT_TRUE(intro->onVideoEnded);
    intro->onVideoEnded(nullptr, intro);
    EXPECT_EQ(planet->View(), 1);
    EXPECT_TRUE(planet->ReadyForMap());
    ASSERT_TRUE(intro->onEnded);
    // The second callback follows once the training is already open. It must neither change the
    // view nor start another load, which the build count of 1 confirms.
    intro->onEnded(nullptr, intro);
    EXPECT_EQ(planet->View(), 1);
    EXPECT_EQ(mapsBuilt_.load(), 1);
}

// VisitPlanet loads the screen in the background and hands it to the function it is given. The
// first visit ends on the plain globe; the second, with a current FlimbMaster set, goes straight
// on to that one's window and map.
TEST_F(PlanetFlow, VisitFromTheMenuAndBackFromALevelOnItsFlimbMaster)
{
    LogCapture log;
    VisitPlanet(OpenLoadedScreen);
    PlanetInterface* planet = nullptr;
    // Waits for the background load with a limit of 600 rounds; the short sleep lets the worker
    // run between frames.
    for (int i = 0; i < 600 && !planet; ++i) {
        Step(20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        planet = PlanetInterface::Find();
    }
    ASSERT_NE(planet, nullptr);
    // One copy is taken so that the three positions refer to the same text even if more is logged.
    const std::string text = log.Copy();
    const size_t visiting = text.find("Visiting Flimbs Planet"), scene = text.find("PlanetScene ok"),
                 loaded = text.find("Worldmap loaded");
    // Checking the last position is enough. npos is the largest value, so a missing earlier line
    // would fail one of the two comparisons that follow.
    ASSERT_NE(loaded, std::string::npos);
    EXPECT_LT(visiting, scene);
    EXPECT_LT(scene, loaded);
    EXPECT_EQ(planet->View(), 0);

    // After a level of the current FlimbMaster the planet opens on its training at once.
    ASSERT_FALSE(FlimbMasterLevelList::Global().Entries().empty());
    // A pointer into the global list, not a copy. It stays valid until TearDown clears the list.
    const FlimbMasterEntry* current = FlimbMasterLevelList::Global().Entries().front().get();
    SetCurrentFlimbMaster(current);
    // Opens the gate whatever this campaign entry asks for, since the profile has no points.
    SetVariable("god", "1");
    // With the intro marked as seen no cutscene stands between the window and the map load.
    CurrentProfile().SetIntroViewed(current->bossName, true);
    VisitPlanet(ShowPlanetInterface);
    PlanetInterface* again = nullptr;
    for (int i = 0; i < 600 && !again; ++i) {
        Step(20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // The first planet can still be found while the second one loads, so a screen counts as
        // the new one only when its address differs.
        if (PlanetInterface* found = PlanetInterface::Find(); found && found != planet)
            again = found;
    }
    ASSERT_NE(again, nullptr);
    auto* window = dynamic_cast<FlimbMasterWindow*>(FindOpenWindow(FlimbMasterWindow::kWindowName));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Level(), current);
    EXPECT_TRUE(again->MapLoadPending()) << "the training's map is on its way";
    // The globe shown follows the entry's planetId, limited to the two bodies 0 and 1: an id of 3
    // would show body 1 and a negative one body 0.
    EXPECT_EQ(again->Scene()->currentBody, std::clamp(current->planetId, 0, 1));
}

// The notices of a win that the level's HUD could not show (Review took the screen) open
// over the planet the replay's end leads to, above its FlimbMaster's window.
TEST_F(PlanetFlow, NoticesCarriedFromALevelOpenOverThePlanet)
{
    ASSERT_FALSE(FlimbMasterLevelList::Global().Entries().empty());
    const FlimbMasterEntry* current = FlimbMasterLevelList::Global().Entries().front().get();
    SetCurrentFlimbMaster(current);
    CurrentProfile().SetIntroViewed(current->bossName, true);
    // The carried notices are global. Emptying them first makes sure that the two added next are
    // the only ones, on which the count of 0 at the end relies.
    DropCarriedEndOfLevelPopups();
    CarryEndOfLevelPopups({{EndOfLevelPopup::Kind::FlimbMasterUnlocked, "The Astronomer", "Graphics\\missing.png", {}, {}},
                           {EndOfLevelPopup::Kind::BonusItemUnlocked, "overlook", "Level\\bonus_missing.flevel",
                            "Level", "The scenic overlook"}});
    // ShowPlanetInterface is the way back from a level, and it is this way that opens the carried
    // notices.
    VisitPlanet(ShowPlanetInterface);
    PlanetInterface* planet = nullptr;
    for (int i = 0; i < 600 && !planet; ++i) {
        Step(20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        planet = PlanetInterface::Find();
    }
    ASSERT_NE(planet, nullptr);
    auto* notice = FindActiveUnder<FlimbMasterUnlockedVoice>(planet);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(FindActiveUnder<BonusItemUnlockVoice>(planet), nullptr) << "one at a time";
    // The notice sits inside a wrapper, so the wrapper, its parent, is what can be compared with
    // the FlimbMaster's window in the planet's list of children.
    const auto& children = planet->Children();
    const auto window = std::find_if(children.begin(), children.end(), [](Primitive* child) {
        return dynamic_cast<FlimbMasterWindow*>(child) != nullptr;
    });
    const auto wrapper = std::find(children.begin(), children.end(), notice->parent);
    ASSERT_NE(wrapper, children.end());
    // If the window were not open, its search would give end(), whose distance is larger than the
    // wrapper's, so this also fails when the window is missing.
    EXPECT_LT(std::distance(children.begin(), window), std::distance(children.begin(), wrapper))
        << "the FlimbMaster's window is open, the notice over it";
    Steps(15, 100);
    DrawFrameLikeTheGame();
    WritePicture("planet-notice-after-level.png", 1280, 720);
    // Closing the first notice opens the second at once, without a frame in between here, and then
    // none are left to carry.
    dynamic_cast<Button*>(notice->FindChild("OKAY"))->Click();
    EXPECT_NE(FindActiveUnder<BonusItemUnlockVoice>(planet), nullptr);
    EXPECT_EQ(CarriedEndOfLevelPopups(), 0u);
}

// The ribbon is drawn over the globe's lower edge: a press there on a portrait chooses its
// FlimbMaster, it does not grab the globe.
TEST_F(PlanetFlow, ARibbonPortraitOverTheGlobeTakesThePress)
{
    PlanetInterface* planet = OpenPlanet();
    // Three seconds, so that the ribbon and the globe are at rest before their places on the
    // screen are compared.
    Steps(30, 100);
    int x = -1, y = -1;
    const FlimbMasterEntry* chosen = nullptr;
    // Searches the portraits on a grid of 2 pixels for a point that belongs to both. The first
    // find sets chosen, which ends the inner loops and makes the remaining portraits pass without
    // a search.
    for (FlimbMasterRibbonButton* button : planet->Ribbon()->Buttons())
        for (int py = int(button->rect.top) + 2; py < int(button->rect.bottom) && !chosen; py += 2)
            for (int px = int(button->rect.left) + 2; px < int(button->rect.right) && !chosen; px += 2) {
                gfx::D3DXVECTOR3 hit;
                // PickBody looks at the globe alone and ignores what lies over it. HitTest makes
                // sure that this very button would take the press, not a neighbour or an empty
                // part of the ribbon.
                if (planet->Scene()->PickBody(px, py, &hit) && planet->Ribbon()->HitTest(px, py) == button)
                    x = px, y = py, chosen = button->Level();
            }
    ASSERT_NE(chosen, nullptr) << "a portrait lies over the globe";
    // The pointer is moved first so that hovering and pressing agree on the same point.
    UpdateGuiInput(x, y);
    RouteLeftButton(kPhaseDown, now_, x, y);
    EXPECT_FALSE(planet->Scene()->dragging) << "the globe is not grabbed";
    RouteLeftButton(kPhaseUp, now_, x, y);
    auto* window = dynamic_cast<FlimbMasterWindow*>(FindOpenWindow(FlimbMasterWindow::kWindowName));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Level(), chosen);

    // Elsewhere on the globe a press still grabs it.
    const int cx = int(GetScreenWidth() / 2), cy = int(GetScreenHeight() / 2);
    RouteLeftButton(kPhaseDown, now_, cx, cy);
    EXPECT_TRUE(planet->Scene()->dragging);
    // The release ends the drag, so the button is not left pressed for whatever runs next.
    RouteLeftButton(kPhaseUp, now_, cx, cy);
}

// The open door of an unlocked FlimbMaster leads to the training; a locked one's does not.
TEST_F(PlanetFlow, TheOpenDoorLeadsToTheTrainingOnlyWhenUnlocked)
{
    PlanetInterface* planet = OpenPlanet();
    // 100 points are required and the profile has none. Selecting with -1 still opens the window,
    // so what is tested is the door's own check of the entry.
    const auto locked = Boss("Locksmith", 100);
    FlimbMasterWindow* window = SelectFlimbMaster(-1, locked.get());
    ASSERT_NE(window, nullptr);
    Steps(20, 100);
    ClickOn(window->Door());
    EXPECT_EQ(planet->View(), 0);
    // Together with the view this shows that not even a hidden load was started.
    EXPECT_EQ(mapsBuilt_.load(), 0);

    const auto open = Boss("Doorkeeper", 0);
    CurrentProfile().SetIntroViewed(open->bossName, true);
    // The pointer is taken anew, because selecting another FlimbMaster need not keep the window of
    // the previous one.
    window = SelectFlimbMaster(-1, open.get());
    ASSERT_NE(window, nullptr);
    Steps(20, 100);
    ClickOn(window->Door());
    StepUntilLoaded();
    EXPECT_EQ(planet->View(), 1);
    EXPECT_EQ(mapsBuilt_.load(), 1);
}

// The effect waits until the globe has turned to the selected FlimbMaster, then the medallion
// flies for 3000 ms from the callout to the avatar, plays its sound on arrival and lets the badge
// count up.
TEST_F(PlanetFlow, MedallionFliesOnceTheCameraSettlesAndTheBadgeCountsUp)
{
    // Three fragments are 30 percent. The effect treats the last one as just won, so the badge
    // goes back to 20 and climbs to 30 at the end.
    CurrentProfile().SetSingleplayerTotals(SingleplayerTotals{0, 3, 0, 0});
    OpenPlanet();
    const auto boss = Boss("Medallist", 0);
    ASSERT_NE(SelectFlimbMaster(-1, boss.get()), nullptr);
    std::vector<int> effects;
    // Records the id of every effect played from here on. The empty list during the flight and the
    // single entry after it place the sound at the arrival.
    soundManager.SetEffectObserver([&](int id, float, bool, float, float) { effects.push_back(id); });
    auto* effect = new MedallionAcquiredEffect;
    OpenWindow(effect, true);
    auto* avatar = dynamic_cast<AvatarWindow*>(FindOpenWindow(AvatarWindow::kWindowName));
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->Badge()->Percent(), 20) << "the badge shows the percentage before";
    EXPECT_FALSE(effect->Started()) << "the camera still turns";

    // Number of the 100 ms frame in which the flight began; -1 means that it has not. The loop
    // gives up after 40 frames, or 4 seconds, and the assertion then fails.
    int settledAt = -1;
    for (int i = 0; i < 40 && settledAt < 0; ++i) {
        Step(100);
        if (effect->Started())
            settledAt = i;
    }
    ASSERT_GE(settledAt, 10) << "the globe's 1500 ms turn comes first";
    const FloatRect start = effect->FlyingMedallion()->GetRelativeRectVirtual();
    // 29 frames are 2900 ms, just short of the flight's end. The three that follow bring it to
    // 3200 ms, just past it.
    Steps(29, 100);
    EXPECT_TRUE(effect->active) << "still flying before 3000 ms";
    EXPECT_TRUE(effects.empty());
    const FloatPoint target = avatar->MedallionCentre();
    const FloatRect near = effect->FlyingMedallion()->GetRelativeRectVirtual();
    // Compares the distance of the horizontal centres now and at the start. One virtual unit of
    // slack allows for a flight with almost no sideways way to go.
    EXPECT_LT(std::abs((near.left + near.right) / 2 - target.x), std::abs((start.left + start.right) / 2 - target.x) + 1.0f);
    Steps(3, 100);
    EXPECT_EQ(FindOpenWindow(MedallionAcquiredEffect::kWindowName), nullptr) << "gone once arrived";
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0], 2);
    // 3.2 seconds for the count from 20 to 30, with the frames drawn as in play.
    for (int i = 0; i < 32; ++i) {
        Step(100);
        DrawFrameLikeTheGame();
    }
    EXPECT_EQ(avatar->Badge()->Percent(), 30);
}

// The flying medallion turns: the shared sprite sheet's "medallion" strip, from its first
// frame, centred on the callout's end. A sheet without the animation is logged and the still
// badge picture flies instead, to the same end.
TEST_F(PlanetFlow, TheFlyingMedallionTurnsAndFliesWithoutItsAnimationToo)
{
    OpenPlanet();
    const auto boss = Boss("Medallist", 0);
    ASSERT_NE(SelectFlimbMaster(-1, boss.get()), nullptr);
    Steps(20, 100);
    auto* window = dynamic_cast<FlimbMasterWindow*>(FindOpenWindow(FlimbMasterWindow::kWindowName));
    ASSERT_TRUE(window && window->CalloutLine());
    // The callout's end is in pixels. It is rounded to a whole pixel first and then converted, to
    // be comparable with the medallion's virtual rectangle.
    const FloatPoint start{Primitive::ToVirtualX(std::round(window->CalloutLine()->endX)),
                           Primitive::ToVirtualY(std::round(window->CalloutLine()->endY))};

    auto* effect = new MedallionAcquiredEffect;
    OpenWindow(effect, true);
    // Started by hand, so the flight does not depend on the wait for the camera and begins with
    // the strip's first frame.
    effect->Start();
    auto* turning = dynamic_cast<AnimScreenImage*>(effect->FlyingMedallion());
    ASSERT_NE(turning, nullptr) << "an animated image";
    EXPECT_EQ(turning->ImagePath(), "Graphics\\Sprites\\medallion.png");
    EXPECT_EQ(turning->FrameWidth(), 72);
    EXPECT_EQ(turning->FrameHeight(), 68);
    EXPECT_EQ(turning->FrameCount(), 12);
    EXPECT_EQ(turning->Frame(), 0);
    const FloatRect placed = turning->GetRelativeRectVirtual();
    EXPECT_NEAR((placed.left + placed.right) / 2, start.x, 1.0f) << "centred on the callout's end";
    EXPECT_NEAR((placed.top + placed.bottom) / 2, start.y, 1.0f);
    std::vector<int> frames;
    // Fifteen samples over 1.5 seconds. A set holds the different frames among them, so the check
    // does not mind if the strip of 12 starts over.
    for (int i = 0; i < 15; ++i) {
        Step(100);
        frames.push_back(turning->Frame());
    }
    EXPECT_GT(std::set<int>(frames.begin(), frames.end()).size(), 5u) << "the frames move on";
    DrawFrameLikeTheGame();
    WritePicture("medallion-flight.png", 1280, 720);
    // With the 15 frames above this makes 3.5 seconds, beyond the 3000 ms of the flight. The
    // window must be gone before the second effect is opened, as both carry the same name.
    Steps(20, 100);
    ASSERT_EQ(FindOpenWindow(MedallionAcquiredEffect::kWindowName), nullptr) << "arrived";

    LogCapture log;
    auto* still = new MedallionAcquiredEffect;
    // Set before opening and starting, since the sheet is read when the medallion is made.
    still->spriteSheet = "Graphics\\Sprites\\no-such-sheet.xml";
    OpenWindow(still, true);
    still->Start();
    ASSERT_NE(still->FlyingMedallion(), nullptr);
    // The cast gives null for the plain picture, which tells the fallback from the turning
    // medallion.
    EXPECT_EQ(dynamic_cast<AnimScreenImage*>(still->FlyingMedallion()), nullptr);
    EXPECT_EQ(still->FlyingMedallion()->ImagePath(), MedallionAcquiredEffect::kImage);
    EXPECT_TRUE(log.Contains("Cannot read the sprite sheet Graphics\\Sprites\\no-such-sheet.xml"));
    Steps(32, 100);
    EXPECT_EQ(FindOpenWindow(MedallionAcquiredEffect::kWindowName), nullptr) << "it flew and arrived all the same";
}

} // namespace

// Follows the real map through its life: it zooms from 0 to 1 out of the FlimbMaster's marker,
// exchanges messages with the speech bubble, and on the way back folds into the screen's centre
// before it leaves the children.
TEST_F(PlanetFlow, TrainingGrowsTheFlimbMasterMapOutOfTheMarkerAndBackFoldsItAway)
{
    PlanetInterface* planet = OpenPlanetWithRealMap();
    const auto boss = MappedBoss("Cartographer");
    ASSERT_TRUE(boss->document);
    ASSERT_NE(SelectFlimbMaster(-1, boss.get()), nullptr);
    // The selection turns the globe until the marker sits at the screen's centre; turned a
    // little further at once, the marker stays off the centre however long the map loads.
    const int centreX = int(std::lround(GetScreenWidth() * 0.5)), centreY = int(std::lround(GetScreenHeight() * 0.5));
    // 100 frames of 20 ms, two seconds in all, which is longer than the globe's turn of 1500 ms.
    Steps(100, 20);
    EXPECT_EQ(planet->MarkerScreenPoint(boss.get()).x, centreX) << "the selection centres the marker";
    Camera& camera = planet->Scene()->camera;
    // The camera gives its angles in radians, while RotateTo takes degrees.
    const float radToDeg = 180.0f / 3.14159265f;
    // A duration of 0 puts the globe there at once. Otherwise the marker would still be moving
    // while the map loads and its point could not be compared.
    planet->Scene()->RotateTo(camera.GetAzimuth() * radToDeg + 12.0f, camera.GetElevation() * radToDeg, 0.0f);
    // Remembered before the load; the map's origin must later equal this point to the pixel.
    const IntPoint marker = planet->MarkerScreenPoint(boss.get());
    // Without a marker off the centre, the test could not tell a map growing from the marker from
    // one growing from the centre.
    ASSERT_TRUE(marker.x != centreX || marker.y != centreY);
    ContinueToTraining();
    StepUntilLoaded();
    ASSERT_EQ(planet->View(), 1);
    auto* map = dynamic_cast<FlimbMasterMap*>(planet->Map());
    ASSERT_NE(map, nullptr) << "the screen's builder makes the FlimbMaster map";
    EXPECT_EQ(map->Boss(), boss.get());
    EXPECT_EQ(ChildIndex(*planet, map), ChildIndex(*planet, planet->Scene()) + 1) << "just above the globe";
    // The loader and the screen both handle the map, so it is worth checking that it was not added
    // to the children a second time.
    EXPECT_EQ(std::count(planet->Children().begin(), planet->Children().end(), map), 1) << "placed once";

    // It grows out of the marker's screen point, not the screen's centre.
    EXPECT_EQ(map->originX, marker.x);
    EXPECT_EQ(map->originY, marker.y);
    EXPECT_GE(map->originX, 0);
    EXPECT_LT(map->originX, GetScreenWidth());
    EXPECT_GE(map->originY, 0);
    EXPECT_LT(map->originY, GetScreenHeight());
    EXPECT_TRUE(map->Zooming());
    Steps(20, 100);
    EXPECT_FLOAT_EQ(map->Zoom(), 1.0f);
    ASSERT_NE(planet->SpeechBubble(), nullptr);
    EXPECT_EQ(planet->SpeechBubble()->GetText(), boss->welcome) << "nothing selected: the welcome";
    ASSERT_NE(FindUserFlimbMasterWindow(*planet), nullptr);
    // The map takes the place of the user-made grid, which waits with its top at or below the
    // screen's lower edge of 1000.
    EXPECT_GE(FindUserFlimbMasterWindow(*planet)->GetRelativeRectVirtual().top, 1000.0f) << "the user-made grid is away";
    DrawFrameLikeTheGame();
    WritePicture("planet-training.png", 1280, 720);

    // A node's message goes to the bubble; closing the selection takes the bubble away.
    LevelTrap* first = map->FindNodeByLevel("s_dm_first_steps.flevel");
    ASSERT_NE(first, nullptr);
    map->OpenNode(first);
    Steps(5, 100);
    ASSERT_NE(planet->SpeechBubble(), nullptr);
    EXPECT_EQ(planet->SpeechBubble()->GetText(), "Show me your first steps.");
    map->CloseSelection(true);
    EXPECT_EQ(planet->SpeechBubble(), nullptr);
    map->OpenNode(first);
    ASSERT_NE(map->Preview(), nullptr);
    // The preview does part of its work on a thread of its own. Waiting for it here, with a limit,
    // makes the state before the way back the same in every run.
    ASSERT_TRUE(map->Preview()->WaitForWorker(60000));
    Steps(5, 100);
    ASSERT_NE(planet->SpeechBubble(), nullptr);

    // Back: the selection closes, the map folds into the screen's centre and then goes.
    ClickOn(FindOpenWindow("PLANET_BACK"));
    EXPECT_EQ(planet->View(), 0);
    // Map() is null from now on, but the pointer kept in this test stays usable as long as the map
    // is still folding as a child.
    EXPECT_EQ(planet->Map(), nullptr);
    EXPECT_EQ(map->SelectedNode(), nullptr);
    EXPECT_EQ(planet->SpeechBubble(), nullptr);
    ASSERT_EQ(ActiveMapChild(*planet), map) << "still folding";
    EXPECT_EQ(map->originX, centreX);
    EXPECT_EQ(map->originY, centreY);
    // 300 ms into the fold the zoom must lie strictly between 0 and 1, which shows that the map
    // shrinks instead of vanishing.
    Steps(3, 100);
    EXPECT_GT(map->Zoom(), 0.0f);
    EXPECT_LT(map->Zoom(), 1.0f);
    Steps(20, 100);
    // The fold is over and the map has left, so the old pointer is not used again below.
    EXPECT_EQ(ActiveMapChild(*planet), nullptr);

    // Training again builds a new map; Escape folds that one too.
    ContinueToTraining();
    StepUntilLoaded();
    ASSERT_EQ(planet->View(), 1);
    ASSERT_NE(ActiveMapChild(*planet), nullptr);
    Steps(20, 100);
    PressKey(kEscape);
    EXPECT_EQ(planet->View(), 0);
    Steps(20, 100);
    EXPECT_EQ(ActiveMapChild(*planet), nullptr);
}

// On the planet screen itself (the globe under the map): the pointer resting on the
// preview's Play shows its tip, whole on the screen.
TEST_F(PlanetFlow, ThePreviewsPlayShowsItsTipOverTheGlobe)
{
    // The real map is needed here because the plain test picture has no nodes and no preview.
    PlanetInterface* planet = OpenPlanetWithRealMap();
    const auto boss = MappedBoss("Cartographer");
    ASSERT_TRUE(boss->document);
    ASSERT_NE(SelectFlimbMaster(-1, boss.get()), nullptr);
    ContinueToTraining();
    StepUntilLoaded();
    auto* map = dynamic_cast<FlimbMasterMap*>(planet->Map());
    ASSERT_NE(map, nullptr);
    Steps(20, 100);
    map->OpenNode(map->FindNodeByLevel("s_dm_first_steps.flevel"));
    ASSERT_NE(map->Preview(), nullptr);
    ASSERT_TRUE(map->Preview()->WaitForWorker(60000));
    Steps(10, 100);
    auto* play = map->Preview()->Page(0)->FindChild("PLAY");
    ASSERT_NE(play, nullptr);
    const int x = int((play->rect.left + play->rect.right) / 2), y = int((play->rect.top + play->rect.bottom) / 2);
    // Frames are made by hand so that the pointer is reported at the same spot in each one. 12
    // frames of 100 ms let it rest for 1.2 seconds, long enough for the tip to come up.
    for (int frame = 0; frame < 12; ++frame) {
        now_ += 100;
        SetGuiFrameElapsed(100);
        UpdateGuiInput(x, y);
        UpdateOpenWindows();
    }
    EXPECT_EQ(GetHoverPrimitive(), play) << "the stars behind everything take no hover";
    ASSERT_NE(map->Preview()->ToolTips(), nullptr);
    EXPECT_EQ(map->Preview()->ToolTips()->ShownText(), "Play this puzzle");
    DrawFrameLikeTheGame();
    bool drawn = false;
    // Searches what was really drawn. A tip that has its text but is cut off by the screen's edge
    // leaves drawn false.
    for (const DrawnControl& control : CollectDrawnControls())
        drawn = drawn || (control.caption == "Play this puzzle" && control.whole);
    EXPECT_TRUE(drawn) << "the tip lies whole on the screen";
}

// What the planet shows a player, at three screen sizes: the FlimbMaster window's "Video"
// button whole in its window, the President's greeting and the FlimbMaster's speech on the
// screen in letters as tall as the game's other bubbles', a long speech that follows a short
// one still on the screen, and the recap's unfinished counts standing out from the window
// (build/planet-*-WxH.png).
TEST_F(PlanetFlow, PlanetCaptionsBubblesAndCountsFitAndAreReadable)
{
    // Expects a rectangle in pixels; edges that touch the screen's border still count as inside.
    const auto onScreen = [](const FloatRect& r) {
        return r.left >= 0.0f && r.top >= 0.0f && r.right <= float(GetScreenWidth()) && r.bottom <= float(GetScreenHeight());
    };
    // The tallest run of rows holding dark text pixels inside the rectangle (a letter's height).
    const auto letterHeight = [](const FloatRect& r) {
        // A row counts as text when one of its pixels is dark, and a row without one ends the run.
        // The gap between two lines of text therefore keeps them from being measured as one tall
        // letter.
        int tallest = 0, run = 0;
        for (int y = std::max(0, int(r.top)); y < std::min(GetScreenHeight(), int(r.bottom)); ++y) {
            bool dark = false;
            for (int x = std::max(0, int(r.left)); x < std::min(GetScreenWidth(), int(r.right)) && !dark; ++x) {
                const uint32_t p = Pixel(x, y);
                // Red, green and blue together below 240, an average under 80. A grey of 70 per
                // channel gives 210 and is dark; one of 90 gives 270 and is not.
                dark = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 240;
            }
            run = dark ? run + 1 : 0;
            tallest = std::max(tallest, run);
        }
        return tallest;
    };
    const std::string longSpeech = "You have come far, trainee. These puzzles ask for every flimb you have: "
                                   "dig, build and climb, and bring them all home before the time runs out.";
    for (const auto& [width, height] : {std::pair{800, 600}, std::pair{1280, 720}, std::pair{1920, 1080}}) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        SCOPED_TRACE(size);
        // The device is started again for each size. The windows of the previous size are closed,
        // and a frame is run, before the device they were drawn on shuts down.
        CloseAllWindows();
        Step(10);
        DXManager::Shutdown();
        StartScreen(width, height);
        // Integer arithmetic scales the limit with the height: 600 gives 10, 720 gives 12 and 1080
        // gives 18 pixels.
        const int minimumLetter = height * 10 / 600; // 10 pixels at 800 x 600
        PlanetInterface* planet = OpenPlanetWithRealMap();
        Steps(30, 100);
        DrawFrameLikeTheGame();
        WritePicture("planet-president-" + size + ".png", width, height);
        auto* greeting = dynamic_cast<FlimbMasterVoiceBubble*>(FindOpenWindow(PresidentWindow::kBubbleName));
        ASSERT_NE(greeting, nullptr);
        EXPECT_TRUE(onScreen(greeting->rect));
        EXPECT_GE(letterHeight(greeting->TextLabel()->rect), minimumLetter) << "the President's letters";

        auto boss = MappedBoss("Cartographer");
        boss->introVideo = "Graphics\\Videos\\TheGardener-intro.ogv";
        // Since the intro was seen, the window's action button offers to show it again and reads
        // "Video".
        CurrentProfile().SetIntroViewed("Cartographer", true);
        FlimbMasterWindow* window = SelectFlimbMaster(-1, boss.get());
        ASSERT_NE(window, nullptr);
        Steps(30, 100);
        DrawFrameLikeTheGame();
        WritePicture("planet-flimbmaster-" + size + ".png", width, height);
        ASSERT_NE(window->ActionButton(), nullptr);
        // Stays false when the button was not drawn at all, so a missing button fails like a
        // cut-off one.
        bool videoWhole = false;
        for (const DrawnControl& control : CollectDrawnControls())
            if (control.primitive == static_cast<Primitive*>(window->ActionButton()))
                videoWhole = control.whole && control.caption == "Video" && control.left >= int(window->rect.left) &&
                             control.right <= int(window->rect.right) + 1;
        EXPECT_TRUE(videoWhole) << "the Video button lies whole inside its window";

        ContinueToTraining();
        StepUntilLoaded();
        Steps(20, 100);
        auto* map = dynamic_cast<FlimbMasterMap*>(planet->Map());
        ASSERT_NE(map, nullptr);
        map->OpenNode(map->FindNodeByLevel("s_dm_first_steps.flevel"));
        ASSERT_NE(map->Preview(), nullptr);
        ASSERT_TRUE(map->Preview()->WaitForWorker(60000));
        Steps(10, 100);
        // The preview window, its page and the page's frame end with the screen, not below it.
        for (const DrawnControl& control : CollectDrawnControls())
            if (map->Preview()->IsSelfOrAncestorOf(control.primitive)) {
                EXPECT_TRUE(control.whole && control.bottom <= height)
                    << "the preview's \"" << control.name << "\" at " << control.left << ".." << control.right
                    << ", " << control.top << ".." << control.bottom;
            }
        // The bubble was sized for a short message. Replacing its text must resize and place it
        // again, or the longer one would run off the screen.
        planet->ShowFlimbMasterSpeech(longSpeech.c_str()); // a longer text follows the short one
        Steps(10, 100);
        DrawFrameLikeTheGame();
        WritePicture("planet-training-" + size + ".png", width, height);
        bool backReachable = false;
        // Being whole is not enough for the back button: uncovered also demands that nothing drawn
        // later lies over it.
        for (const DrawnControl& control : CollectDrawnControls())
            if (control.name == "PLANET_BACK")
                backReachable = control.whole && control.uncovered;
        EXPECT_TRUE(backReachable) << "the map's back button, not under the FlimbMaster's name";
        FlimbMasterVoiceBubble* speech = planet->SpeechBubble();
        ASSERT_NE(speech, nullptr);
        EXPECT_EQ(speech->GetText(), longSpeech);
        EXPECT_TRUE(onScreen(speech->rect)) << "the FlimbMaster's speech";
        EXPECT_GE(letterHeight(speech->TextLabel()->rect), minimumLetter) << "the FlimbMaster's letters";
        // The boss lives in this pass of the loop, so the windows that point to it are closed
        // before it goes.
        CloseAllWindows();
        Step(10);

        // As the planet's Stats button shows it: centred, whole on the screen.
        auto* owner = new PrimContainer;
        owner->SetSize(1000.0f, 1000.0f);
        OpenWindow(owner, true);
        Primitive* recap = ShowRecapStatsOver(*owner);
        ASSERT_NE(recap, nullptr);
        Steps(20, 100);
        // Left plus right equals the width exactly when the margins on both sides are the same;
        // the same holds for top and bottom.
        EXPECT_NEAR(recap->rect.left + recap->rect.right, float(width), 2.0f);
        EXPECT_NEAR(recap->rect.top + recap->rect.bottom, float(height), 2.0f);
        EXPECT_GE(recap->rect.top, 0.0f);
        EXPECT_LE(recap->rect.bottom, float(height));
        DrawFrameLikeTheGame();
        WritePicture("planet-recap-" + size + ".png", width, height);
        // Each count's brightest pixel stands well above the window's fill beside it.
        int counts = 0;
        for (const DrawnControl& control : CollectDrawnControls()) {
            // Keeps the short captions with a slash, such as "12/40", and passes over longer texts
            // that happen to contain one.
            if (control.caption.find('/') == std::string::npos || control.caption.size() > 7)
                continue;
            ++counts;
            const auto lum = [](uint32_t p) { return int(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3; };
            // The fill is sampled 3 pixels to the left of the count at half its height, where no
            // digit is drawn. lum is the average of the three channels, from 0 to 255.
            const int fill = lum(Pixel(std::max(0, control.left - 3), (control.top + control.bottom) / 2));
            int brightest = 0;
            for (int y = control.top; y < control.bottom; ++y)
                for (int x = control.left; x < control.right; ++x)
                    brightest = std::max(brightest, lum(Pixel(x, y)));
            EXPECT_GE(brightest - fill, 80) << control.caption << " at " << control.left << "," << control.top;
        }
        // Without this the loop would pass if no count had been found.
        EXPECT_GE(counts, 2) << "the recap's counts";
    }
}

// The mode can be changed by the check box or by focusing a FlimbMaster from the user-made levels.
// Both ways have to keep the screen's flag, the window, the box and the globe's level set in step.
TEST_F(PlanetFlow, TheUserMadeCheckBoxAndAUserMadeFocusSwitchTheGlobe)
{
    PlanetInterface* planet = OpenPlanet();
    auto* window = FindUserFlimbMasterWindow(*planet);
    ASSERT_NE(window, nullptr) << "built with the screen";
    EXPECT_EQ(planet->userLevelWindow, window);
    ASSERT_NE(planet->userLevelGrid, nullptr);
    EXPECT_EQ(planet->userLevelGrid->name, "UGC_GRID");
    auto* box = dynamic_cast<CheckBox*>(FindOpenWindow("PLANET_UGC"));
    ASSERT_NE(box, nullptr);

    // The box flips the mode both ways; the user-made window slides in and out.
    for (const bool on : {true, false}) {
        ClickOn(box);
        EXPECT_EQ(planet->userMadeMode, on);
        EXPECT_EQ(window->userMode, on);
        EXPECT_EQ(box->IsChecked(), on);
        EXPECT_EQ(planet->Scene()->levelSet, on ? 1 : 0);
        Steps(20, 100);
        const FloatRect shown = window->GetRelativeRectVirtual();
        // The window's centre is compared, since the shown and the hidden position are both given
        // as centres.
        EXPECT_NEAR((shown.top + shown.bottom) * 0.5f,
                    on ? UserFlimbMasterWindow::kShownY : UserFlimbMasterWindow::kHiddenCentreY, 0.5f);
        if (!on) {
            EXPECT_GE(shown.top, 1000.0f) << "wholly below the screen";
        }
    }

    // Focusing a user-made FlimbMaster outside the user-made mode switches it on (once).
    auto userMade = Boss("Fan", 0);
    userMade->fromUserLevels = true;
    // Besides switching the mode this starts the training, which is why a map is there to wait for
    // below.
    FocusFlimbMaster(userMade.get(), planet, "s_fan_one.flevel", true);
    EXPECT_TRUE(planet->userMadeMode);
    EXPECT_TRUE(box->IsChecked());
    // A plain toggle would switch the mode off here. The call must set it instead.
    FocusFlimbMaster(userMade.get(), planet, "s_fan_one.flevel", true);
    EXPECT_TRUE(planet->userMadeMode) << "already on: no switch back";
    StepUntilLoaded();
    EXPECT_EQ(planet->View(), 1);
}

namespace {

// Strict comparisons: rectangles that merely share an edge do not overlap, for example one ending
// at x = 100 and one starting there.
bool Overlap(const FloatRect& a, const FloatRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

// The training view of a FlimbMaster whose intro was seen (its window holds "Video"), with a
// puzzle's preview open, at several screen sizes: the back button leaves the FlimbMaster's
// name readable, the window leaves the preview's tabs in sight and the preview stands whole
// inside the screen's frame (build/screens/campaign-map-training-WxH.png).
TEST_F(PlanetFlow, TheTrainingViewKeepsNameTabsAndPreviewInSight)
{
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{1024, 768}, std::pair{800, 600},
                                        std::pair{1920, 1080}}) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        SCOPED_TRACE(size);
        CloseAllWindows();
        Step(10);
        DXManager::Shutdown();
        StartScreen(width, height);
        PlanetInterface* planet = OpenPlanetWithRealMap();
        auto boss = MappedBoss("Cartographer");
        boss->introVideo = "Graphics\\Videos\\TheGardener-intro.ogv";
        // The seen intro adds the "Video" row, which makes the window taller and so the harder
        // case for the space beside the preview.
        CurrentProfile().SetIntroViewed("Cartographer", true);
        FlimbMasterWindow* window = SelectFlimbMaster(-1, boss.get());
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->ActionButton(), nullptr) << "the Video row";
        ContinueToTraining();
        StepUntilLoaded();
        // 2.5 seconds for the window to reach its corner and the map to grow to full size; the
        // rectangles below are meaningful only at rest.
        Steps(25, 100);
        auto* map = dynamic_cast<FlimbMasterMap*>(planet->Map());
        ASSERT_NE(map, nullptr);
        map->OpenNode(map->FindNodeByLevel("s_dm_first_steps.flevel"));
        ASSERT_NE(map->Preview(), nullptr);
        ASSERT_TRUE(map->Preview()->WaitForWorker(60000));
        Steps(10, 100);

        Primitive* back = FindOpenWindow("PLANET_BACK");
        ASSERT_NE(back, nullptr);
        ASSERT_TRUE(back->visible);
        EXPECT_FALSE(Overlap(back->rect, window->Title()->rect)) << "the back button covers the FlimbMaster's name";
        // The bounds of what is drawn are used, not the window's own rectangle, so that parts
        // reaching beyond it count too.
        const FloatRect preview = DrawnBounds(map->Preview());
        EXPECT_FALSE(Overlap(DrawnBounds(window), preview)) << "the FlimbMaster's window covers the preview";
        // The frame's 14 units grow with the interface scale, as the drawn frame does.
        const float frame = 14.0f * GetUiScale();
        EXPECT_LE(preview.bottom, float(height) - frame) << "the preview runs into the screen's frame";
        EXPECT_GE(preview.top, 0.0f);
        DrawFrameLikeTheGame();
        std::error_code ignored;
        // A failure to create the folder is ignored, because the picture is for looking at and no
        // check depends on the folder.
        std::filesystem::create_directories(std::string(FLIMBS_GAME_DIR) + "/screens", ignored);
        WritePicture("screens/campaign-map-training-" + size + ".png", width, height);
    }
}

// The pointer resting on what the planet shows explains it: a FlimbMaster's portrait in the
// ribbon names it ("Unknown" while locked), the exit and back buttons and the window's
// magnifier, door and Video say where they lead, and a puzzle's disc on the map gives the
// puzzle's title (a shut one says it is locked).
TEST_F(PlanetFlow, TheShieldsMagnifierExitAndDiscsExplainThemselves)
{
    // Lets the pointer rest on one point for 12 frames of 100 ms. The input is given again in each
    // frame so that the hover time adds up and the tip appears.
    const auto restOn = [this](int x, int y) {
        for (int frame = 0; frame < 12; ++frame) {
            now_ += 100;
            SetGuiFrameElapsed(100);
            UpdateGuiInput(x, y);
            UpdateOpenWindows();
        }
    };
    const auto centre = [](const Primitive* p) {
        return IntPoint{int((p->rect.left + p->rect.right) / 2), int((p->rect.top + p->rect.bottom) / 2)};
    };
    PlanetInterface* planet = OpenPlanetWithRealMap();
    Steps(30, 100);
    // The ribbon's portraits, under the pointer.
    ASSERT_FALSE(planet->Ribbon()->Buttons().empty());
    FlimbMasterRibbonButton* first = planet->Ribbon()->Buttons().front();
    // TipFor gives the text set for a control without the pointer being there; ShownText, used
    // after restOn, gives the one that has come up.
    EXPECT_EQ(planet->Ribbon()->ToolTips()->TipFor(first), first->Unlocked() ? first->Level()->bossName : "Unknown");
    // Which portraits are unlocked depends on the profile and the campaign's list, so the locked
    // ones are looked up rather than named.
    for (FlimbMasterRibbonButton* button : planet->Ribbon()->Buttons())
        if (!button->Unlocked())
            EXPECT_EQ(planet->Ribbon()->ToolTips()->TipFor(button), "Unknown");
    const IntPoint portrait = centre(first);
    restOn(portrait.x, portrait.y);
    EXPECT_EQ(planet->Ribbon()->ToolTips()->ShownText(), first->Unlocked() ? first->Level()->bossName : "Unknown");
    EXPECT_EQ(planet->ToolTips()->TipFor(FindOpenWindow("PLANET_EXIT")), "Back to the main menu");

    auto boss = MappedBoss("Cartographer");
    boss->introVideo = "Graphics\\Videos\\TheGardener-intro.ogv";
    CurrentProfile().SetIntroViewed("Cartographer", true);
    FlimbMasterWindow* window = SelectFlimbMaster(-1, boss.get());
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->ZoomButton(), nullptr);
    ASSERT_NE(window->ActionButton(), nullptr);
    Steps(20, 100);
    const IntPoint zoom = centre(window->ZoomButton());
    restOn(zoom.x, zoom.y);
    EXPECT_EQ(window->ToolTips()->ShownText(), "Train with this FlimbMaster");
    EXPECT_EQ(window->ToolTips()->TipFor(window->Door()), "Train with this FlimbMaster");
    EXPECT_EQ(window->ToolTips()->TipFor(window->ActionButton()), "Watch this FlimbMaster's video again");

    ContinueToTraining();
    StepUntilLoaded();
    Steps(25, 100);
    EXPECT_EQ(planet->ToolTips()->TipFor(FindOpenWindow("PLANET_BACK")), "Back to the planet");
    auto* map = dynamic_cast<FlimbMasterMap*>(planet->Map());
    ASSERT_NE(map, nullptr);
    // One open and one shut puzzle of the fixture level: the first shows its title, the second
    // hides it behind the general text.
    for (const auto& [file, tip] : {std::pair{"s_dm_first_steps.flevel", "First Steps"},
                                    std::pair{"s_dm_exit_limit.flevel", "Locked puzzle"}}) {
        LevelTrap* node = map->FindNodeByLevel(file);
        ASSERT_NE(node, nullptr) << file;
        // A node's position is in the map's own coordinates and depends on the zoom, so it is
        // converted after the map has stopped growing. The 2 pixels move the pointer from the
        // corner into the disc.
        const FloatPoint at = map->MapToScreen(node->x, node->y);
        restOn(int(at.x) + 2, int(at.y) + 2);
        // Asserted before the tip is read, so that a miss shows up as a wrong node and not as a
        // wrong text.
        ASSERT_EQ(map->HoveredNode(), node) << file;
        ASSERT_NE(map->ToolTips(), nullptr);
        EXPECT_EQ(map->ToolTips()->ShownText(), tip) << file;
        EXPECT_TRUE(map->ToolTips()->IsShowing()) << file;
    }
}
