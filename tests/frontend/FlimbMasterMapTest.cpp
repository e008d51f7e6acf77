// The FlimbMaster map of a boss level and its level preview window, on the software device
// at 1280 x 720, over the fixture boss level (tests/frontend/fixtures/boss_map.flevel).
#include "FrontEndFixture.h"

#include "../support/LogCapture.h"
#include "../support/PlanetInterfaceStandIn.h"
#include "../support/TestPaths.h"
#include "frontend/campaign/FlimbMasterMap.h"
#include "frontend/campaign/MapLevelPreview.h"
#include "frontend/campaign/PreviewWorkers.h"
#include "game/FlimbMasterLevelList.h"
#include "game/GameServices.h"
#include "game/LevelNames.h"
#include "game/LevelPreview.h"
#include "app/XmlUtil.h"
#include "gui/DrawnLayout.h"
#include "gui/FlimbsListBox.h"
#include "gui/FlimbsToolTip.h"
#include "gui/GuiClock.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"
#include "media/DXManager.h"
#include "media/Surface.h"
#include "traps_flow/LevelTrap.h"
#include "world/AnimationSpec.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <set>
#include <regex>
#include <string>
#include <thread>

namespace {

constexpr const char* kBossName = "Fixture Boss";

class FlimbMasterMapFixture : public FrontEndFixture {
protected:
    // Profile, console variables and user files outlive a single test, so each is put back to a
    // known state here. Clearing the preview cache matters to the test that expects no picture at
    // first, and clearing the playbacks to the one that expects a single page.
    void SetUp() override
    {
        FrontEndFixture::SetUp();
        SetVariable("god", "0");
        // The defaults document is global; it is read once and kept for the tests that follow in
        // the same process.
        if (!LevelDefaultsDocument())
            SetLevelDefaultsDocument(ReadText(std::string(FLIMBS_GAME_DIR) + "/Level/level_defaults.xml"));
        LoadActionSprites(); // the group labels of the solved pictures
        CurrentProfile().Load(PlayerProfile::kDefaultName);
        CurrentProfile().SetSingleplayerTotals(SingleplayerTotals{});
        // With an error_code the removals report failure instead of throwing, and the result is
        // deliberately not looked at.
        std::error_code ignored;
        std::filesystem::remove_all(GetUserPath(PlaybackFolder()), ignored);
        std::filesystem::remove_all(GetUserPath("Cache\\Previews"), ignored);
        boss = std::make_unique<FlimbMasterEntry>();
        boss->bossName = kBossName;
        const std::string text = ReadText(std::string(FLIMBS_SOURCE_DIR) + "/tests/frontend/fixtures/boss_map.flevel");
        boss->document = XmlParseBuffer(text.data(), text.size(), "boss_map.flevel");
        ASSERT_TRUE(boss->document);
    }
    // Windows go first, while the entry their maps were built from still exists. Building a map
    // also stores the entry in a global pointer, which is cleared here because the fixture
    // destroys the entry right after this method.
    void TearDown() override
    {
        CloseAllWindows();
        SetVariable("god", "0");
        SetCurrentFlimbMaster(nullptr);
        FrontEndFixture::TearDown();
    }
    // One stored pass is enough to make a level count as beaten. A failed assert leaves this
    // helper but not the calling test, which would then go on with the level unbeaten.
    static void Beat(const std::string& level)
    {
        auto stats = CurrentProfile().GetLevelStatsNode(level, true);
        ASSERT_NE(stats, nullptr);
        stats->nPasses = 1;
        CurrentProfile().StoreLevelStats(*stats);
    }
    // Linear search over the map's level nodes; the fixture level gives them the ids 10 to 16. An
    // unknown id gives null, and most callers use the result without checking it.
    static LevelTrap* Node(FlimbMasterMap& map, uint32_t id)
    {
        for (LevelTrap* node : map.Nodes())
            if (node->id == id)
                return node;
        return nullptr;
    }
    // The node's screen point at zoom 1 (pixels).
    static IntPoint NodePoint(FlimbMasterMap& map, uint32_t id)
    {
        // MapToScreen follows the current zoom, so the map must stand at zoom 1 when this is
        // called. An unknown id falls back to the map's point 0, 0, and the result is cut down to
        // whole pixels.
        const LevelTrap* node = Node(map, id);
        const FloatPoint at = map.MapToScreen(node ? node->x : 0.0f, node ? node->y : 0.0f);
        return IntPoint{int(at.x), int(at.y)};
    }
    // The pointer is moved first, so that the controls know what lies under it before the button
    // goes down. Press and release share one place and one time, which makes them a complete
    // click.
    static void Click(int x, int y)
    {
        UpdateGuiInput(x, y);
        RouteLeftButton(kPhaseDown, now_, x, y);
        RouteLeftButton(kPhaseUp, now_, x, y);
    }
    // An open map at zoom 1 in a stand-in planet screen.
    FlimbMasterMap* OpenMap()
    {
        auto* planet = new PlanetInterfaceStandIn;
        OpenWindow(planet, true);
        FlimbMasterMap* map = BuildFlimbMasterMap(boss.get());
        OpenFlimbMasterMap(map, 640, 360, nullptr, nullptr);
        // 16 steps of 100 ms give the opening zoom 1.6 s. It is still running after 1 s, as the
        // test of the last level shows, and the check below fails if this wait becomes too short.
        Steps(16, 100);
        EXPECT_FLOAT_EQ(map->Zoom(), 1.0f);
        return map;
    }
    // Lets a preview's worker end before the files go away.
    static void FinishWorker(MapLevelPreview* preview)
    {
        ASSERT_NE(preview, nullptr);
        ASSERT_TRUE(preview->WaitForWorker(60000));
        Step(16);
    }
    static bool HasChildNamed(Primitive* root, const std::string& name)
    {
        // The cast gives null both for a null root and for a primitive that is no container, so
        // either one simply counts as not having the child.
        auto* container = dynamic_cast<PrimContainer*>(root);
        return container && container->FindChild(name) != nullptr;
    }

    std::unique_ptr<FlimbMasterEntry> boss;
};

// Two empty classes over one fixture, so that map tests and preview tests are listed and filtered
// as separate suites.
class FlimbMasterMapTest : public FlimbMasterMapFixture {};
class MapLevelPreviewTest : public FlimbMasterMapFixture {};

TEST_F(FlimbMasterMapTest, BuildReadsNodesLayersAndProgress)
{
    // Capturing starts before the map is built, so that messages from reading the nodes are
    // caught. The one expected below concerns node_id 12, one past the end of the range 0 to 11.
    LogCapture log;
    auto map = std::make_unique<FlimbMasterMap>(boss.get());
    EXPECT_EQ(map->name, "FlimbMasterMap");
    EXPECT_EQ(CurrentFlimbMaster(), boss.get());
    EXPECT_EQ(CurrentLevelPoints(), 0);
    // Level nodes in file order; the exit and the unknown kind are skipped.
    std::vector<uint32_t> ids;
    for (const LevelTrap* node : map->Nodes())
        ids.push_back(node->id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{10, 11, 12, 13, 14, 15, 16}));
    // Layers lead back to their nodes: 31 to node 10 and 32 to node 14, while a layer without a
    // node, such as 30, gives null.
    EXPECT_EQ(map->NodeOfLayer(31), Node(*map, 10));
    EXPECT_EQ(map->NodeOfLayer(32), Node(*map, 14));
    EXPECT_EQ(map->NodeOfLayer(30), nullptr);
    EXPECT_TRUE(log.Contains("node_id 12 outside 0-11"));
    const gfx::RECT bounds = map->GetBounds();
    EXPECT_LT(bounds.left, bounds.right);
    EXPECT_LT(bounds.top, bounds.bottom);
}

TEST_F(FlimbMasterMapTest, NodesOpenWhenAnUnlockerIsBeaten)
{
    struct Case {
        std::vector<const char*> beaten;
        bool open11, open12, open13, open15;
    };
    // Beating node 10's level opens 11 and 12, and either of their levels opens 13. In the fourth
    // row node 12's own level is beaten while node 10's is not: 13 opens, yet 12 itself stays
    // shut, so a pass opens the nodes listed and not the node that was beaten.
    const Case cases[] = {
        {{}, false, false, false, false},
        {{"s_dm_first_steps.flevel"}, true, true, false, false},
        {{"s_dm_first_steps.flevel", "s_dm_exit_limit.flevel"}, true, true, true, false},
        {{"s_dm_dig_and_build.flevel"}, false, false, true, false},
        {{"s_dm_hazard_works.flevel"}, false, false, false, true},
    };
    for (const Case& c : cases) {
        // Loading the profile again drops the passes of the row before; otherwise first_steps from
        // the third row would still hold 11 and 12 open in the fourth.
        CurrentProfile().Load(PlayerProfile::kDefaultName);
        for (const char* level : c.beaten)
            Beat(level);
        FlimbMasterMap map(boss.get());
        SCOPED_TRACE(c.beaten.size());
        EXPECT_TRUE(Node(map, 10)->isUnlocked) << "no node lists it";
        EXPECT_EQ(Node(map, 11)->isUnlocked, c.open11);
        EXPECT_EQ(Node(map, 12)->isUnlocked, c.open12);
        EXPECT_EQ(Node(map, 13)->isUnlocked, c.open13) << "listed by two";
        EXPECT_EQ(Node(map, 15)->isUnlocked, c.open15);
        EXPECT_FALSE(Node(map, 14)->isUnlocked) << "a node that lists only itself stays shut";
    }
}

TEST_F(FlimbMasterMapTest, HiddenNodeShowsOnlyWithItsBonusItemOrGod)
{
    struct Case {
        bool owned;
        const char* god;
        bool shown;
    };
    for (const Case c : {Case{false, "0", false}, Case{true, "0", true}, Case{false, "1", true}}) {
        CurrentProfile().Load(PlayerProfile::kDefaultName);
        CurrentProfile().ClearBonusItems();
        // The bonus item names the level without its .flevel extension.
        if (c.owned)
            CurrentProfile().AddBonusItem(UnlockedBonusItem{"Level", "s_dm_scenery"});
        SetVariable("god", c.god);
        FlimbMasterMap* map = OpenMap();
        SCOPED_TRACE(std::string(c.owned ? "owned " : "") + "god " + c.god);
        LevelTrap* hidden = Node(*map, 14);
        EXPECT_EQ(FlimbMasterMap::NodeShown(*hidden), c.shown);
        const IntPoint at = NodePoint(*map, 14);
        // The point lies right on the node in all three cases, so a null result comes from the
        // node being hidden and not from a miss.
        EXPECT_EQ(map->NodeAt(at.x, at.y), c.shown ? hidden : nullptr);
        DrawFrameLikeTheGame();
        CloseAllWindows();
    }
}

TEST_F(FlimbMasterMapTest, ZoomFoldsIntoTheOriginAndOpensOntoTheDesignArea)
{
    FlimbMasterMap map(boss.get());
    map.originX = 300;
    map.originY = 200;
    // At zoom 0 the whole map shrinks to its origin, so points far apart, even ones outside the
    // design area, land on the same pixel.
    map.SetZoom(0.0f);
    for (const auto& [px, py] : {std::pair{0.0f, 0.0f}, std::pair{512.0f, 384.0f}, std::pair{-40.0f, 900.0f}}) {
        const FloatPoint at = map.MapToScreen(px, py);
        EXPECT_FLOAT_EQ(at.x, 300.0f);
        EXPECT_FLOAT_EQ(at.y, 200.0f);
    }
    map.SetZoom(1.0f);
    for (const auto& [px, py] : {std::pair{0.0f, 0.0f}, std::pair{200.0f, 300.0f}, std::pair{1024.0f, 768.0f}}) {
        const FloatPoint at = map.MapToScreen(px, py);
        // On the 1280 x 720 screen the scale is 720 / 768 = 0.9375. The 1024 wide design area
        // becomes 960 pixels, which leaves a margin of (1280 - 960) / 2 = 160 on each side. The
        // point 200, 300 therefore lands on 347.5, 281.25.
        EXPECT_NEAR(at.x, 160.0f + 0.9375f * px, 1e-3f);
        EXPECT_NEAR(at.y, 0.9375f * py, 1e-3f);
    }
    // Picking uses the drawn position whatever the zoom.
    const IntPoint at = NodePoint(map, 10);
    // The point above has to be taken before this change, because it is the zoom 1 position that
    // NodeAt must still accept at 0.3.
    map.SetZoom(0.3f);
    EXPECT_EQ(map.NodeAt(at.x, at.y), Node(map, 10));
}

TEST_F(FlimbMasterMapTest, PickingMatchesDrawingOnTallScreens)
{
    // Below 4:3 the UI scale is width / 1024, not height / 768: a node is picked where it
    // is drawn.
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{800, 1000}, std::pair{1024, 1280}}) {
        // The device is started anew for each size, and the map is built after that. At 800 x 1000
        // the width gives a scale of 0.78125 where the height would give about 1.30, so drawing
        // and picking would drift far apart if they used different rules.
        DXManager::Shutdown();
        StartScreen(width, height);
        FlimbMasterMap map(boss.get());
        map.SetZoom(1.0f);
        for (const LevelTrap* node : map.Nodes()) {
            if (!FlimbMasterMap::NodeShown(*node))
                continue;
            const IntPoint at = NodePoint(map, node->id);
            // Two pixels off the node's point must still hit, so the pick has to accept an area
            // and not just one exact pixel.
            EXPECT_EQ(map.NodeAt(at.x + 2, at.y + 2), node) << width << "x" << height << " node " << node->id;
        }
    }
}

TEST_F(FlimbMasterMapTest, RingStepsOneFramePer25msAtAnyFrameRate)
{
    for (const uint32_t frameMs : {33u, 7u}) {
        FlimbMasterMap map(boss.get());
        const int frames = 12;
        int stepped = 0, last = map.RingFrame();
        uint32_t total = 0;
        // Frames of 33 ms fit 30 times (990 ms) and frames of 7 ms 142 times (994 ms). At 25 ms
        // for each ring frame both give 39 steps, so time left over from one update has to carry
        // into the next.
        while (total + frameMs <= 1000) {
            SetGuiFrameElapsed(frameMs);
            map.Update();
            total += frameMs;
            const int now = map.RingFrame();
            // Adding the frame count before the modulo handles the wrap: from frame 11 to frame 1
            // is (1 - 11 + 12) % 12 = 2 steps. This holds while one update moves less than a full
            // round, and 33 ms moves at most two frames.
            stepped += (now - last + frames) % frames;
            last = now;
        }
        EXPECT_EQ(stepped, int(total / FlimbMasterMap::kRingFrameMs)) << frameMs << " ms frames";
    }
}

TEST_F(FlimbMasterMapTest, ClicksOpenANodeKeepItAndCloseOnEmptyMap)
{
    int selections = 0;
    FlimbMasterMap* map = OpenMap();
    map->onSelection = [&](int, FlimbMasterMap*) { ++selections; };
    const IntPoint at = NodePoint(*map, 10);
    Click(at.x, at.y);
    ASSERT_EQ(map->SelectedNode(), Node(*map, 10));
    MapLevelPreview* preview = map->Preview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(selections, 1);
    Click(at.x, at.y);
    EXPECT_EQ(map->Preview(), preview) << "the selected node clicked again does nothing";
    EXPECT_EQ(selections, 1);
    FinishWorker(preview);

    // A point in the bottom left corner, left of the design area that begins at x = 160, where no
    // node lies. Deselecting also reports through onSelection, which brings the count to 2.
    Click(5, 715);
    EXPECT_EQ(map->SelectedNode(), nullptr);
    EXPECT_EQ(map->Preview(), nullptr) << "the map forgets the preview it slides out";
    EXPECT_EQ(selections, 2);
    Steps(40, 16);
    // The preview may already be destroyed here, so the pointer serves as an address to look for
    // and must not be dereferenced.
    EXPECT_FALSE(map->HasChild(preview)) << "gone once it has slid out";
}

TEST_F(FlimbMasterMapTest, TooLittleExperienceGivesNoPlayAndTheExperienceText)
{
    // Opens node 13, so that a missing PLAY button below can be blamed on the points and not on a
    // locked node.
    Beat("s_dm_exit_limit.flevel");
    // One value on each side of the 500 points that node 13 asks for.
    for (const int points : {0, 600}) {
        CurrentProfile().SetSingleplayerTotals(SingleplayerTotals{0, 0, points, 0});
        FlimbMasterMap* map = OpenMap();
        map->OpenNode(Node(*map, 13));
        ASSERT_NE(map->Preview(), nullptr);
        EXPECT_EQ(HasChildNamed(map->Preview()->Page(0), "PLAY"), points >= 500) << points;
        EXPECT_EQ(map->GetSelectedNodeMessage(),
                  points >= 500 ? "Only the experienced pass here." : FlimbMasterMap::kExperienceText);
        FinishWorker(map->Preview());
        CloseAllWindows();
    }
    // A locked node says nothing.
    FlimbMasterMap* map = OpenMap();
    map->OpenNode(Node(*map, 15));
    EXPECT_EQ(map->GetSelectedNodeMessage(), "");
    FinishWorker(map->Preview());
    // A node whose level lies outside the game's folders keeps the default picture.
    map->OpenNode(Node(*map, 16));
    FinishWorker(map->Preview());
    // The worker ends without a picture and loading still finishes, so a level that cannot be
    // shown doesn't leave the preview waiting.
    EXPECT_EQ(map->Preview()->PictureSurface(), nullptr);
    EXPECT_FALSE(map->Preview()->Loading());
}

TEST_F(FlimbMasterMapTest, LastLevelReopensWhenTheZoomEnds)
{
    // Node 11 is the one expected to reopen, and it is unlocked by this level.
    Beat("s_dm_first_steps.flevel");
    // The newest of two saves counts.
    CurrentProfile().SaveLastLevelPlayed(kBossName, "s_dm_dig_and_build.flevel");
    CurrentProfile().SaveLastLevelPlayed(kBossName, "s_dm_exit_limit.flevel");
    int finished = 0;
    auto* planet = new PlanetInterfaceStandIn;
    OpenWindow(planet, true);
    FlimbMasterMap* map = BuildFlimbMasterMap(boss.get());
    EXPECT_EQ(map->LastLevel(), "s_dm_exit_limit.flevel");
    OpenFlimbMasterMap(map, 100, 100, nullptr, [&](int, FlimbMasterMap*) { ++finished; });
    // Both halves of the wait matter: after 1 s the zoom is still running and nothing may be
    // selected, and after 2 s the callback has run once and the node is open without a click.
    Steps(10, 100);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(map->SelectedNode(), nullptr);
    Steps(10, 100);
    EXPECT_EQ(finished, 1);
    EXPECT_FLOAT_EQ(map->Zoom(), 1.0f);
    EXPECT_EQ(map->SelectedNode(), Node(*map, 11));
    // A folder in front of the level name is ignored in the search.
    EXPECT_EQ(map->FindNodeByLevel("Level\\s_dm_exit_limit.flevel"), Node(*map, 11));
    EXPECT_EQ(map->FindNodeByLevel("S_DM_EXIT_LIMIT.flevel"), nullptr) << "case matters";
    FinishWorker(map->Preview());

    // Leaving: the map folds back and is gone.
    bool closed = false;
    CloseFlimbMasterMap(map, [&] { closed = true; });
    Steps(20, 100);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(planet->HasChild(map));
}

TEST_F(FlimbMasterMapTest, PictureOfTheMapWithAPreview)
{
    // These two passes leave node 10 solved and node 12 open but unsolved, the two states whose
    // pulse is compared below. The bonus item adds the hidden node to the picture.
    Beat("s_dm_first_steps.flevel");
    Beat("s_dm_exit_limit.flevel");
    CurrentProfile().AddBonusItem(UnlockedBonusItem{"Level", "s_dm_scenery"});
    FlimbMasterMap* map = OpenMap();
    map->OpenNode(Node(*map, 12));
    FinishWorker(map->Preview());
    LevelTrap* solved = Node(*map, 10);
    LevelTrap* open = Node(*map, 12);
    const float solvedPulse = solved->pulse;
    for (int frame = 0; frame < 40; ++frame) {
        Step(16);
        DrawFrameLikeTheGame();
    }
    EXPECT_EQ(solved->pulse, solvedPulse) << "a solved node stops pulsing";
    EXPECT_NE(open->pulse, 1.0f) << "an open puzzle pulses";
    EXPECT_GE(open->pulse, 0.9f);
    EXPECT_LE(open->pulse, 1.1f);
    UpdateGuiInput(630, 370);
    DrawFrameLikeTheGame();
    WritePicture("campaign-map.png", 1280, 720);
}

TEST_F(MapLevelPreviewTest, PlayRemembersTheLevelAndLeavesThePlanet)
{
    Beat("s_dm_first_steps.flevel");
    FlimbMasterMap* map = OpenMap();
    map->OpenNode(Node(*map, 12));
    MapLevelPreview* preview = map->Preview();
    FinishWorker(preview);
    auto* play = dynamic_cast<Button*>(preview->Page(0)->FindChild("PLAY"));
    ASSERT_NE(play, nullptr);
    Primitive* planet = FindOpenWindow("PlanetInterface");
    ASSERT_NE(planet, nullptr);
    // The handler is called directly, past the input routing; the next test covers the way from a
    // press to the button.
    play->onClick(play->parent, play);
    FlimbMasterProgress progress;
    ASSERT_TRUE(CurrentProfile().GetFlimbMasterProgress(kBossName, progress));
    EXPECT_EQ(progress.lastLevelPlayed, "s_dm_dig_and_build.flevel");
    EXPECT_EQ(CurrentFlimbMaster(), boss.get());
    // The points were 0 after the map was built; Play sets them for the chosen node before the
    // session starts.
    EXPECT_EQ(CurrentLevelPoints(), 60);
    EXPECT_FALSE(planet->active) << "the game session took over";
}

// The page's framed backdrop lies under its controls: a press on Play reaches Play.
TEST_F(MapLevelPreviewTest, APressOnPlayReachesIt)
{
    Beat("s_dm_first_steps.flevel");
    FlimbMasterMap* map = OpenMap();
    map->OpenNode(Node(*map, 12));
    MapLevelPreview* preview = map->Preview();
    FinishWorker(preview);
    // Gives the preview 800 ms to finish sliding in, because the button's rect is read right after
    // and has to be its final place.
    Steps(8, 100);
    auto* play = dynamic_cast<Button*>(preview->Page(0)->FindChild("PLAY"));
    ASSERT_NE(play, nullptr);
    const int x = int((play->rect.left + play->rect.right) / 2), y = int((play->rect.top + play->rect.bottom) / 2);
    UpdateGuiInput(x, y);
    RouteLeftButton(kPhaseDown, now_, x, y);
    // The press makes Play the holder of the left button. The release at 0, 0 lies outside it, so
    // it counts as no click and the planet window stays open.
    EXPECT_EQ(GetLeftCapture(), play);
    RouteLeftButton(kPhaseUp, now_, 0, 0); // released away: nothing is played
    EXPECT_NE(FindOpenWindow("PlanetInterface"), nullptr);
}

// The pointer resting on Play shows "Play this puzzle" in the skinned tooltip, drawn over
// the map and the preview (build/map-play-tip.png); away from Play it goes.
TEST_F(MapLevelPreviewTest, PlayShowsItsTipUnderThePointer)
{
    Beat("s_dm_first_steps.flevel");
    FlimbMasterMap* map = OpenMap();
    map->OpenNode(Node(*map, 12));
    MapLevelPreview* preview = map->Preview();
    FinishWorker(preview);
    Steps(8, 100);
    auto* play = dynamic_cast<Button*>(preview->Page(0)->FindChild("PLAY"));
    ASSERT_NE(play, nullptr);
    ASSERT_NE(preview->ToolTips(), nullptr);
    const int x = int((play->rect.left + play->rect.right) / 2), y = int((play->rect.top + play->rect.bottom) / 2);
    UpdateGuiInput(x, y);
    // Frames with the pointer resting there, past the tip's delay.
    for (int frame = 0; frame < 12; ++frame) {
        // Steps would move the pointer to the corner, so the frames are driven by hand: clock,
        // elapsed time, pointer, then windows. Twelve of them make 1.2 s of resting on the button.
        now_ += 100;
        SetGuiFrameElapsed(100);
        UpdateGuiInput(x, y);
        UpdateOpenWindows();
    }
    EXPECT_TRUE(preview->ToolTips()->IsShowing());
    EXPECT_EQ(preview->ToolTips()->ShownText(), "Play this puzzle");
    DrawFrameLikeTheGame();
    bool drawn = false;
    // The controls are collected from a drawn frame, so the drawing above must come first. The tip
    // has to be uncut and inside the left, right and bottom edges of the screen.
    for (const DrawnControl& control : CollectDrawnControls())
        drawn = drawn || (control.caption == "Play this puzzle" && control.whole && control.left >= 0 &&
                          control.right <= GetScreenWidth() && control.bottom <= GetScreenHeight());
    EXPECT_TRUE(drawn) << "the tip lies whole on the screen";
    WritePicture("map-play-tip.png", 1280, 720);
    Steps(3, 100); // the pointer away, at the corner
    EXPECT_FALSE(preview->ToolTips()->IsShowing());
}

// The game's own FlimbMaster maps: every node (hidden ones too) is drawn and picked inside
// the screen, at either screen shape.
TEST_F(FlimbMasterMapTest, TheGamesBossMapsKeepEveryNodeOnTheScreen)
{
    // Hidden nodes can be picked under god, which lets the loop below check them like the others.
    SetVariable("god", "1");
    std::set<std::string> greetings; // each FlimbMaster speaks its own lines
    for (const char* file : {"f_dm_the_gardener.flevel", "f_dm_the_astronomer.flevel", "f_dm_the_hermit.flevel"}) {
        auto official = std::make_unique<FlimbMasterEntry>();
        official->bossName = file;
        const std::string text = ReadText(std::string(FLIMBS_GAME_DIR) + "/Level/" + file);
        official->document = XmlParseBuffer(text.data(), text.size(), file);
        ASSERT_TRUE(official->document) << file;
        auto* planet = new PlanetInterfaceStandIn;
        OpenWindow(planet, true);
        FlimbMasterMap* map = BuildFlimbMasterMap(official.get());
        OpenFlimbMasterMap(map, 640, 360, nullptr, nullptr);
        Steps(16, 100);
        ASSERT_FALSE(map->Nodes().empty()) << file;
        for (LevelTrap* node : map->Nodes()) {
            const FloatPoint at = map->MapToScreen(node->x, node->y);
            EXPECT_TRUE(at.x >= 0.0f && at.x < float(GetScreenWidth()) && at.y >= 0.0f && at.y < float(GetScreenHeight()))
                << file << ": " << node->level_filename << " at " << at.x << ", " << at.y;
            EXPECT_EQ(map->NodeAt(int(at.x), int(at.y)), node) << file << ": " << node->level_filename;
        }
        const LevelTrap* first = map->Nodes().front();
        // The insertion fails on a text that is already in the set. Both kinds of message share
        // it, so a repeat within one boss is found as well as a repeat between two.
        EXPECT_TRUE(greetings.insert(first->pre_level_message).second) << file << ": " << first->pre_level_message;
        EXPECT_TRUE(greetings.insert(first->post_level_message).second) << file << ": " << first->post_level_message;
        // The windows must go before this round ends, since the entry their map was built from is
        // destroyed with it.
        CloseAllWindows();
        Step(10);
    }
}

TEST_F(MapLevelPreviewTest, HistoryOnlyWithPlaybacks)
{
    // The preview is given a pointer to this node, so the node is declared first and thereby
    // outlives it.
    LevelTrap node;
    node.level_filename = "s_dm_first_steps.flevel";
    auto bare = std::make_unique<MapLevelPreview>(&node, boss.get(), true);
    EXPECT_EQ(bare->name, "levelWindow");
    EXPECT_EQ(bare->PageCount(), 1);
    EXPECT_NE(bare->Page(0)->FindChild("PREVIEW_IMG"), nullptr);
    EXPECT_NE(bare->Page(0)->FindChild("THROBBER"), nullptr);
    EXPECT_TRUE(HasChildNamed(bare->Page(0), "PLAY"));
    FinishWorker(bare.get());

    const std::string folder = GetUserPath(PlaybackFolder());
    // The playbacks are looked up while a preview is built, so the files are written before the
    // second one. The name before the number decides: the file for first_steps is listed and the
    // other is left out, which gives one row.
    WriteText(folder + "/s_dm_first_steps-2.flimbs", "x");
    WriteText(folder + "/s_dm_other-1.flimbs", "x");
    auto withHistory = std::make_unique<MapLevelPreview>(&node, boss.get(), true);
    ASSERT_EQ(withHistory->PageCount(), 2);
    auto* list = dynamic_cast<FlimbsListBox*>(withHistory->Page(1)->FindChild("HISTORY_LIST"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_TRUE(std::regex_match(list->GetItemText(0), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
    // The row shows a date and time, while the path it stands for, relative to the user folder,
    // travels in secondText.
    EXPECT_EQ(list->GetItem(0)->secondText, PlaybackFolder() + "s_dm_first_steps-2.flimbs");
    FinishWorker(withHistory.get());
}

TEST_F(MapLevelPreviewTest, CachedPictureShowsAtOnceAndIsSwappedWhenTheWorkerEnds)
{
    LevelTrap node;
    node.level_filename = "s_dm_first_steps.flevel";
    // Nothing cached: the default picture until the worker has made one.
    auto first = std::make_unique<MapLevelPreview>(&node, boss.get(), true);
    EXPECT_EQ(first->PictureSurface(), nullptr);
    EXPECT_TRUE(first->Loading());
    // While loading, the preview is disabled as a container; the update after the worker's end
    // lifts that and hides the throbber.
    EXPECT_NE(first->containerFlags & kContainerDisabled, 0u);
    FinishWorker(first.get());
    // This preview stands in no window, so no step updates it. The finished picture is taken over
    // here, in Update, and not on the worker's thread.
    first->Update();
    EXPECT_FALSE(first->Loading());
    EXPECT_EQ(first->containerFlags & kContainerDisabled, 0u);
    EXPECT_NE(first->PictureSurface(), nullptr);
    EXPECT_FALSE(first->Page(0)->FindChild("THROBBER")->visible);

    // The first preview's worker has left its picture in the cache, which this one finds as it is
    // built. Its own worker still renders again, so the cached picture is a stopgap.
    auto second = std::make_unique<MapLevelPreview>(&node, boss.get(), true);
    const BitmapBaseSurface* cached = second->PictureSurface();
    ASSERT_NE(cached, nullptr) << "a cached picture shows at once";
    FinishWorker(second.get());
    second->Update();
    EXPECT_NE(second->PictureSurface(), nullptr);
    EXPECT_NE(second->PictureSurface(), cached) << "the fresh picture replaces it";
}

TEST_F(MapLevelPreviewTest, UnplayableNodeHasNoPlayButReplays)
{
    // SetUp has removed this folder, and copy_file neither creates a missing folder nor overwrites
    // an existing file.
    std::filesystem::create_directories(GetUserPath(PlaybackFolder()));
    std::filesystem::copy_file(std::string(FLIMBS_GAME_DIR) + "/Level/Solutions/s_dm_dig_and_build.flimbs",
                               GetUserPath(PlaybackFolder() + "s_dm_dig_and_build-1.flimbs"));
    LevelTrap node;
    node.level_filename = "s_dm_dig_and_build.flevel";
    node.hidden = true;
    auto* planet = new PlanetInterfaceStandIn;
    OpenWindow(planet, true);
    // The last argument decides whether the node can be played. With false the PLAY button is left
    // out, while the history page and its replay stay.
    auto* preview = new MapLevelPreview(&node, boss.get(), false);
    planet->AddChild(preview);
    EXPECT_FALSE(HasChildNamed(preview->Page(0), "PLAY"));
    const std::string title = preview->Page(0)->FindChild("TITLE")->GetText();
    EXPECT_TRUE(title.ends_with(" (Hidden)")) << title;
    FinishWorker(preview);
    ASSERT_EQ(preview->PageCount(), 2);
    auto* replay = dynamic_cast<Button*>(preview->Page(1)->FindChild("REPLAY"));
    ASSERT_NE(replay, nullptr);
    // No row chosen: nothing happens.
    auto* list = dynamic_cast<FlimbsListBox*>(preview->Page(1)->FindChild("HISTORY_LIST"));
    list->selected = -1;
    replay->onClick(replay->parent, replay);
    EXPECT_TRUE(planet->active);
    list->SetSelection(0, false);
    replay->onClick(replay->parent, replay);
    EXPECT_FALSE(planet->active) << "the playback took over";
}

TEST_F(MapLevelPreviewTest, LevelWithoutSizeTakesTheDefaultPicturesProportions)
{
    LevelTrap node;
    node.level_filename = "no_such_level.flevel";
    auto preview = std::make_unique<MapLevelPreview>(&node, boss.get(), true);
    // Two widths of zero would pass the comparison below, so the size is checked to be real first.
    EXPECT_GT(preview->PictureWidth(), 0.0f);
    EXPECT_FLOAT_EQ(preview->PictureWidth(), preview->PictureHeight()) << "default.png is square";
    FinishWorker(preview.get());
}

TEST_F(MapLevelPreviewTest, ClosingWhileTheWorkerRendersIsSafe)
{
    LevelTrap node;
    node.level_filename = "s_dm_hazard_works.flevel";
    auto preview = std::make_unique<MapLevelPreview>(&node, boss.get(), true);
    // Holding a share of the worker's state lets the test watch it after the preview is gone.
    const std::shared_ptr<const MapPreviewWorkerFlag> worker = preview->WorkerState();
    ASSERT_NE(worker, nullptr);
    // Destroys the preview without waiting for its worker, which then has to run to its end
    // without touching it. The loop below gives it up to 60 s.
    preview.reset();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!worker->ready.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(worker->ready.load());
}

// Quitting while a preview renders: the shutdown stops the worker and waits for it, so
// nothing it uses is destroyed under it; a worker started after that is refused.
TEST_F(MapLevelPreviewTest, QuittingWhileAPreviewRendersStopsAndWaitsForIt)
{
    LevelTrap node;
    node.level_filename = "s_dm_hazard_works.flevel";
    auto preview = std::make_unique<MapLevelPreview>(&node, boss.get(), true);
    const std::shared_ptr<const MapPreviewWorkerFlag> worker = preview->WorkerState();
    ASSERT_NE(worker, nullptr);
    // The result is the number of workers still running when the time is up, so 0 means that all
    // of them ended.
    EXPECT_EQ(StopPreviewWorkers(std::chrono::seconds(60)), 0);
    EXPECT_EQ(RunningPreviewWorkers(), 0);
    EXPECT_TRUE(worker->ready.load()) << "the worker has ended";
    std::error_code ignored;
    // With the error_code a missing folder gives an empty loop instead of an exception, so a
    // worker stopped before it wrote anything passes too.
    for (const auto& entry : std::filesystem::directory_iterator(GetUserPath("Cache\\Previews"), ignored))
        EXPECT_EQ(entry.path().extension(), ".jpg") << "no half-written picture: " << entry.path();

    auto late = std::make_unique<MapLevelPreview>(&node, boss.get(), true);
    EXPECT_EQ(late->WorkerState(), nullptr) << "no worker after the stop";
    // With its worker refused, nothing ends the loading state, so waiting for this preview would
    // not make sense.
    EXPECT_TRUE(late->Loading());
    // The stop applies to the whole process; without this, previews in later tests would get no
    // worker.
    AllowPreviewWorkers();
}

// A worker that does not end in time is abandoned with a log line; one that looks at its stop
// flag ends at once.
TEST_F(MapLevelPreviewTest, AWorkerThatDoesNotEndIsAbandonedWithALogLine)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // This worker ignores its stop flag and waits on the shared future, of which it holds its own
    // copy. It stands for the one that cannot be ended in time, the next for one that obeys.
    ASSERT_TRUE(StartPreviewWorker([released](const std::atomic<bool>&) { released.wait(); }));
    ASSERT_TRUE(StartPreviewWorker([](const std::atomic<bool>& stop) {
        while (!stop.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }));
    EXPECT_EQ(RunningPreviewWorkers(), 2);
    LogCapture log;
    // The obeying worker ends within the 300 ms and the blocked one does not, hence 1.
    EXPECT_EQ(StopPreviewWorkers(std::chrono::milliseconds(300)), 1);
    EXPECT_TRUE(log.Contains("Level previews: 1 worker(s) still running after 300 ms are abandoned")) << log.Copy();
    // Abandoned means no longer waited for, not ended: the thread is still blocked. It is released
    // here and waited for, so that it doesn't run on into the next test or count among its
    // workers.
    release.set_value();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (RunningPreviewWorkers() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(RunningPreviewWorkers(), 0);
    AllowPreviewWorkers();
}

} // namespace
