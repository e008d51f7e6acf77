// Level loading into the game (mode 0), the editor's model (mode 2) and previews (mode 3).
#include "app/UserFolders.h"
#include "app/Random.h"
#include "game/GameController.h"
#include "game/GameServices.h"
#include "game/LevelDocument.h"
#include "game/LevelGlobals.h"
#include "game/LevelLoader.h"
#include "game/LevelModelSink.h"
#include "game/LevelObjectReads.h"
#include "levelmodel/LevelEditorBuilder.h"
#include "levelmodel/MapEditor.h"
#include "levelmodel/MapFlimb.h"
#include "levelmodel/MapPrimitive.h"
#include "levelmodel/MapTrap.h"
#include "modes/ModeServices.h"
#include "tests/support/LevelFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedConsoleInt.h"
#include "tests/support/SessionRecorder.h"
#include "traps/Trap.h"
#include "app/XmlUtil.h"
#include "world/LevelDefaults.h"
#include "traps_flow/StartTrap.h"
#include "world/Landscape.h"
#include "world/TrapKinds.h"
#include "world/TrapRegistry.h"
#include "world/WorldServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace {

// Writes one trap element. The values go in unchecked, so tests can give ids and types that a
// level should not have. What stands in more is placed before the map order, which is 0.
std::string TrapText(uint32_t id, const char* type, int x, int y, const std::string& more = "")
{
    return "<trap><objectID>" + std::to_string(id) + "</objectID><type>" + type + "</type><x>" + std::to_string(x) +
           "</x><y>" + std::to_string(y) + "</y>" + more + "<map_order>0</map_order></trap>";
}

// Flimbs and primitives name their position posX and posY, where traps use x and y. The extra text
// follows the group, so it can carry further fields or even a nested group element.
std::string FlimbText(uint32_t id, int x, int y, int group, const std::string& more = "")
{
    return "<flimb><objectID>" + std::to_string(id) + "</objectID><posX>" + std::to_string(x) + "</posX><posY>" +
           std::to_string(y) + "</posY><group>" + std::to_string(group) + "</group>" + more + "</flimb>";
}

// The file name goes into the element as it is, including paths that lead out of the graphics
// folder.
std::string PrimText(uint32_t id, int x, int y, const std::string& file, const std::string& more = "")
{
    return "<prim><objectID>" + std::to_string(id) + "</objectID><posX>" + std::to_string(x) + "</posX><posY>" +
           std::to_string(y) + "</posY><filename>" + file + "</filename>" + more + "</prim>";
}

// The target comes first and the event second, the other way round from TrapLink as the tests
// write it: Link(8, 0) is read as {0, 8}.
std::string Link(uint32_t target, uint32_t event)
{
    return "<trap_event><target_id>" + std::to_string(target) + "</target_id><event_id>" + std::to_string(event) +
           "</event_id></trap_event>";
}

// Loads levels through the game's real loader and keeps two results apart: loader->loaded tells
// whether the file was opened and accepted, read whether its content was then read in.
class LevelLoaderTest : public LevelFixture {
protected:
    // Opens and reads a level in a mode; the loader stays open for the checks.
    std::unique_ptr<LevelLoader> Load(const std::string& path, int32_t mode, MapEditor* editor = nullptr,
                                      int32_t previewSize = -1)
    {
        // Holds a builder only when an editor is given. The loader gets a pointer to it, and it
        // ends with this method, so the reading has to be done in here.
        std::optional<EditorModelBuilder> builder;
        if (editor)
            builder.emplace(*editor);
        std::unique_ptr<LevelLoader> loader = LoadFlimbsLevel(path, mode, builder ? &*builder : nullptr, previewSize);
        read = LoadLevel(*loader);
        return loader;
    }
    static int TrapCount() { return static_cast<int>(World().traps.all.size()); }
    // Walking the world also visits free slots, so those are left out of the count.
    static int FlimbCount()
    {
        int count = 0;
        for (Flimb& flimb : World())
            count += flimb.IsFree() ? 0 : 1;
        return count;
    }

    // The result of the latest Load; a further call overwrites it.
    bool read = false;
};

TEST_F(LevelLoaderTest, AGameLoadFillsTheWorld)
{
    SessionRecorder session;
    LevelParts parts;
    // The objects get ids far from their places in the world, so a mix-up of file ids, slots and
    // world ids would show.
    parts.globals = "<title>Meadow</title><width>3000</width><height>1200</height><singleplayer>1</singleplayer>"
                    "<boundary_left>1</boundary_left><boundary_bottom>0</boundary_bottom><zoomFlimbID>41</zoomFlimbID>";
    parts.groups = "<group id=\"2\" group_gravity=\"1\" default_group=\"1\"><Clob>4</Clob><Walk>9</Walk></group>"
                   "<group id=\"5\" group_gravity=\"0\"/>";
    // The Teleport links to trap 8, which stands before it in the file.
    parts.traps = TrapText(7, "Start", 100, 200, "<groupID>2</groupID>") + TrapText(8, "Exit", 900, 200) +
                  TrapText(9, "Teleport", 400, 300, Link(8, 0));
    parts.flimbs = FlimbText(40, 50, 60, 2) + FlimbText(41, 70, 60, 2, "<type>Clob</type>");
    AddLevel("Level\\s_dm_meadow.flevel", parts.Text());

    // A bare name is enough: the folder and the extension are added by the loader. Other tests
    // pass the full path, which works as well.
    auto loader = Load("s_dm_meadow", kLevelLoadGame);
    ASSERT_TRUE(loader->loaded);
    ASSERT_TRUE(read);
    EXPECT_EQ(TrapCount(), 3);
    ASSERT_NE(FindTrapById(7), nullptr);
    EXPECT_EQ(FindTrapById(7)->Group(), 2);
    EXPECT_EQ(FindTrapById(9)->links, (std::vector<TrapLink>{{0, 8}}));
    EXPECT_FLOAT_EQ(FindTrapById(9)->x, 400.0f);
    // One above the highest id in the file: 9 gives 10, so a trap made later cannot take the id of
    // a loaded one.
    EXPECT_EQ(World().traps.nextTrapId, 10u);
    EXPECT_EQ(FlimbCount(), 2);
    EXPECT_EQ(World().flimbs[1].type, kClob);
    EXPECT_EQ(World().flimbs[0].group, 2);
    // The level names flimb 41 by its id in the file. The globals must hold the id which that
    // flimb was given in the world.
    EXPECT_EQ(CurrentLevelGlobals().zoomFlimbId, World().flimbs[1].id);
    EXPECT_EQ(CurrentLevelGlobals().boundaryLeft, 1);
    EXPECT_EQ(CurrentLevelGlobals().boundaryBottom, 0);
    EXPECT_EQ(GameLandscape()->Width(), 3000);
    EXPECT_EQ(GameLandscape()->Height(), 1200);
    const LevelChooserEntry& level = Controller().currentLevel;
    EXPECT_EQ(level.title, "Meadow");
    // The record keeps the file name without its folder.
    EXPECT_EQ(level.path, "s_dm_meadow.flevel");
    // Action budgets are stored by number: Clob is 0 and Walk is 10.
    EXPECT_EQ(level.groups[2].actions[0], 4);
    EXPECT_EQ(level.groups[2].actions[10], 9);
    EXPECT_EQ(level.groups[2].gravity, 1);
    // Single player in Corral the flimb: only the default group may be taken.
    EXPECT_TRUE(level.groups[2].available);
    EXPECT_FALSE(level.groups[5].available);
    EXPECT_EQ(loader->defaultGroup, 2);
    EXPECT_EQ(CurrentGameModeIndex(), 0);
    EXPECT_TRUE(session.requests.empty()) << "the caller sends the team change";
    // Only this call turns what the loader found into session requests; here that is the change to
    // the default group 2.
    SendLevelLoadWarnings(*loader);
    EXPECT_EQ(session.requests, (std::vector<std::string>{"team 2"}));
}

// The level's boundaries (Open 0, Closed 1, Wrap 2) are the landscape's edge modes once it
// loads; missing ones keep the defaults (wrap above and below, open left, closed right), a
// value of another kind keeps the default of its edge, and a level after another starts
// from the defaults again.
TEST_F(LevelLoaderTest, BoundariesBecomeTheLandscapesEdgeModes)
{
    using Modes = std::array<int32_t, 4>; // top, bottom, left, right
    struct Case {
        const char* what;
        std::string boundaries;
        Modes expected;
    };
    // In the last case the 7 and the -1 are refused, so top and bottom keep their 2; left takes
    // its valid 1, and right, which is missing, stays at 1.
    const Case cases[] = {
        {"all given", "<boundary_top>0</boundary_top><boundary_left>2</boundary_left>"
                      "<boundary_right>0</boundary_right><boundary_bottom>1</boundary_bottom>",
         {0, 1, 2, 0}},
        {"none given", "", {2, 2, 0, 1}},
        {"an open bottom only", "<boundary_bottom>0</boundary_bottom>", {2, 0, 0, 1}},
        {"values of another kind", "<boundary_top>7</boundary_top><boundary_bottom>-1</boundary_bottom>"
                                   "<boundary_left>1</boundary_left>",
         {2, 2, 1, 1}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelParts parts;
        // Added to the usual globals instead of replacing them, so the other fields a level needs
        // are still there.
        parts.globals += c.boundaries;
        // Each case gets its own file. The cases run in one world, so edge modes left over from
        // one level would show in the next.
        const std::string path = "Level\\s_dm_edges" + std::to_string(n++) + ".flevel";
        AddLevel(path, parts.Text());
        auto loader = Load(path, kLevelLoadGame);
        ASSERT_TRUE(read);
        // The modes are picked out by name into the order of the table, so the test does not
        // depend on how the landscape numbers its edges.
        const auto& modes = GameLandscape()->edgeModes;
        EXPECT_EQ((Modes{modes[TileStore::kEdgeTop], modes[TileStore::kEdgeBottom], modes[TileStore::kEdgeLeft],
                         modes[TileStore::kEdgeRight]}),
                  c.expected);
        // The level's globals must carry the value actually in force, not the refused one from the
        // file.
        EXPECT_EQ(CurrentLevelGlobals().boundaryBottom, c.expected[1]);
    }
}

TEST_F(LevelLoaderTest, LoaderCases)
{
    // One level, the mode to load it in, and checks that run while the loader is still open and
    // the world still holds the level.
    struct Case {
        const char* what;
        LevelParts parts;
        int32_t mode;
        std::function<void(LevelLoader&)> check;
    };
    // Both sides are out of range for a game: 20000 is cut to 16384 and 500 raised to 768. A
    // preview keeps the two numbers as they stand.
    LevelParts wide;
    wide.globals = "<width>20000</width><height>500</height>";
    LevelParts narrow;
    narrow.globals = "<width>800</width><height>600</height>";
    // Nonsense and OneWayBlock give no trap. Freezer and BallCrawl are old names that still load,
    // as kinds 28 and 18.
    LevelParts unknown;
    unknown.traps = TrapText(3, "Nonsense", 1, 1) + TrapText(4, "Freezer", 2, 2) + TrapText(5, "OneWayBlock", 3, 3) +
                    TrapText(6, "BallCrawl", 4, 4);
    // The groups section is empty, but a group element lies inside the flimb. Groups must be
    // looked for in their own section only, so this one is not to be found.
    LevelParts scoped;
    scoped.groups = "";
    scoped.flimbs = FlimbText(1, 5, 5, 0, "<group id=\"6\" group_gravity=\"0\" default_group=\"1\"/>");
    // Group 9 is no slot and group 3 has gravity 7, so both are skipped, though 9 claims to be the
    // default. Group 1 with gravity 2 is good and becomes the default group.
    LevelParts badValues;
    badValues.groups = "<group id=\"9\" group_gravity=\"0\" default_group=\"1\"/><group id=\"3\" group_gravity=\"7\"/>"
                       "<group id=\"1\" group_gravity=\"2\" default_group=\"1\"/>";
    // The first two flimbs are refused for their group and their gravity. The third stays with
    // scale 1 in place of nan, and the fourth stays at x 100, since 40000 does not fit 16 signed
    // bits.
    badValues.flimbs = FlimbText(1, 5, 5, 9) + FlimbText(2, 5, 5, 0, "<gravity>4</gravity>") +
                       FlimbText(3, 5, 5, 1, "<scaleFactor>nan</scaleFactor>") + FlimbText(4, 40000, 5, 1);
    badValues.primitives = PrimText(1, 0, 0, "Graphics\\a.png", "<bashtype>18</bashtype>");
    // Here the starts and the exit stand inside the group with the stock and the number to save
    // beside them, not in the traps section. They must become ordinary traps of group 3.
    LevelParts oldGroups;
    oldGroups.groups = "<group id=\"3\" group_gravity=\"0\" default_group=\"1\"><numflimbs>25</numflimbs>"
                       "<mustsave>12</mustsave><start><objectID>20</objectID><x>5</x><y>6</y></start>"
                       "<start><objectID>21</objectID><x>7</x><y>8</y></start>"
                       "<exit><objectID>22</objectID><x>9</x><y>10</y></exit></group>";
    // No group says whether it is available, so the loader decides from the content: group 1 has a
    // start, group 2 a flimb and group 0 neither.
    LevelParts derived;
    derived.globals = "<singleplayer>0</singleplayer>";
    derived.groups = "<group id=\"0\" group_gravity=\"0\" default_group=\"1\"/><group id=\"1\" group_gravity=\"0\"/>"
                     "<group id=\"2\" group_gravity=\"0\"/>";
    derived.traps = TrapText(1, "Start", 0, 0, "<groupID>1</groupID>");
    derived.flimbs = FlimbText(5, 1, 1, 2);
    // Two paths outside the game's graphics and one to an image that does not exist; all three are
    // counted alike.
    LevelParts missing;
    missing.primitives = PrimText(1, 0, 0, "..\\..\\etc\\passwd") + PrimText(2, 0, 0, "/etc/passwd") +
                         PrimText(3, 0, 0, "Graphics\\nowhere.png");

    const Case cases[] = {
        {"a 20000-wide level loads 16384 wide", wide, kLevelLoadGame,
         [](LevelLoader& l) {
             EXPECT_EQ(l.info.width, 16384);
             EXPECT_EQ(l.info.height, 768);
             EXPECT_EQ(GameLandscape()->Width(), 16384);
         }},
        {"a preview keeps 20000", wide, kLevelLoadPreview,
         [](LevelLoader& l) {
             EXPECT_EQ(l.info.width, 20000);
             EXPECT_EQ(l.info.height, 500);
             ASSERT_TRUE(l.previewSurface);
             // The level is 20000 wide, but the picture drawn of it has an upper limit of its own.
             EXPECT_LE(l.previewSurface->Width(), 8192u);
         }},
        {"an 800-wide level loads 1024 wide", narrow, kLevelLoadGame,
         [](LevelLoader& l) {
             EXPECT_EQ(l.info.width, 1024);
             EXPECT_EQ(l.info.height, 768);
         }},
        {"a preview keeps 800", narrow, kLevelLoadPreview, [](LevelLoader& l) { EXPECT_EQ(l.info.width, 800); }},
        {"unknown types are skipped, old names mapped", unknown, kLevelLoadGame,
         [](LevelLoader&) {
             EXPECT_EQ(FindTrapById(3), nullptr);
             ASSERT_NE(FindTrapById(4), nullptr);
             EXPECT_EQ(FindTrapById(4)->kind, 28);
             EXPECT_EQ(FindTrapById(5), nullptr);
             EXPECT_EQ(FindTrapById(6)->kind, 18);
         }},
        {"an empty groups section finds no group elsewhere", scoped, kLevelLoadGame,
         [](LevelLoader& l) {
             for (const GroupSetup& g : l.info.groups)
                 EXPECT_FALSE(g.present);
             // -1 stands for a level without a default group.
             EXPECT_EQ(l.defaultGroup, -1);
             EXPECT_EQ(FlimbCount(), 1);
         }},
        {"bad values are skipped or take their defaults", badValues, kLevelLoadGame,
         [](LevelLoader& l) {
             EXPECT_FALSE(l.info.groups[3].present);
             EXPECT_TRUE(l.info.groups[1].present);
             EXPECT_EQ(l.defaultGroup, 1);
             // Group 9 and gravity 4 are refused; a non-finite scale and an x beyond 16 bits
             // take their defaults.
             ASSERT_EQ(FlimbCount(), 2);
             EXPECT_FLOAT_EQ(World().flimbs[0].scale, 1.0f);
             EXPECT_EQ(World().flimbs[1].x, 100);
         }},
        {"an old file's group start and exit points", oldGroups, kLevelLoadGame,
         [](LevelLoader&) {
             // Two starts and one exit, all made from the single group element.
             ASSERT_EQ(TrapCount(), 3);
             Trap* first = FindTrapById(20);
             Trap* second = FindTrapById(21);
             Trap* exit = FindTrapById(22);
             ASSERT_TRUE(first && second && exit);
             EXPECT_EQ(first->Group(), 3);
             EXPECT_EQ(first->zorder, 0);
             EXPECT_EQ(first->flimborder, 1);
             // The group's 25 flimbs go to its first start alone; the second keeps the stock of
             // the defaults.
             EXPECT_EQ(first->FlimbsLeft(), 25);
             EXPECT_EQ(second->FlimbsLeft(), 100); // the defaults' stock
             EXPECT_EQ(exit->Group(), 3);
             EXPECT_EQ(exit->zorder, 1);
             EXPECT_EQ(exit->FlimbsWanted(), 12);
         }},
        {"group availability is worked out", derived, kLevelLoadGame,
         [](LevelLoader& l) {
             EXPECT_FALSE(l.info.groups[0].available); // no start, no flimbs
             EXPECT_TRUE(l.info.groups[1].available);  // a start
             EXPECT_TRUE(l.info.groups[2].available);  // flimbs, none collectable
             // The number of available groups, not the index of one: groups 1 and 2.
             EXPECT_EQ(l.info.availableGroups, 2);
         }},
        {"primitives outside the game's graphics count as missing", missing, kLevelLoadGame,
         [](LevelLoader& l) { EXPECT_EQ(l.missingPrimitives, 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases use the same file name, so each level takes the place of the one before.
        AddLevel("Level\\m_dm_case.flevel", c.parts.Text());
        auto loader = Load("m_dm_case", c.mode);
        ASSERT_TRUE(loader->loaded);
        ASSERT_TRUE(read);
        c.check(*loader);
        // Done between cases, so that a look-up by trap id cannot find a trap of the previous
        // level.
        CloseLevelDocument(*loader);
        DeleteAllTraps();
    }
}

TEST_F(LevelLoaderTest, PrimitivesLeftOfMinus500AreNotStamped)
{
    // The two values lie on either side of the limit: at -500 the primitive is left out, at -499
    // it is stamped.
    for (int x : {-500, -499}) {
        SCOPED_TRACE(x);
        LevelParts parts;
        // The large scales make the images reach well into the level from their far positions.
        // Without them the points tested below would be empty whether or not the primitive was
        // stamped.
        parts.primitives = PrimText(1, x, 300, "Graphics\\Terrain\\ground.png", "<scaleX>8</scaleX>") +
                           PrimText(2, 600, -500, "Graphics\\Terrain\\ground.png", "<scaleY>16</scaleY>") +
                           PrimText(3, 900, 300, "Graphics\\Terrain\\ground.png", "<bash_on_load>0</bash_on_load>");
        AddLevel("Level\\m_dm_edge.flevel", parts.Text());
        auto loader = Load("m_dm_edge", kLevelLoadGame);
        ASSERT_TRUE(read);
        // One check for both turns: there must be ground at x -499 and none at x -500.
        EXPECT_EQ(GameLandscape()->HitTestPoint(100, 300) != 0, x == -499);
        EXPECT_EQ(GameLandscape()->HitTestPoint(600, 10), 0);  // y = -500 is not stamped either
        EXPECT_EQ(GameLandscape()->HitTestPoint(900, 300), 0); // nor one that waits for a ModifyLand trap
    }
}

TEST_F(LevelLoaderTest, MissingPrimitivesAreReported)
{
    SessionRecorder session;
    LevelParts parts;
    // Two faulty primitives give the plural wording and the count 2 in the chat line.
    parts.primitives = PrimText(1, 0, 0, "..\\x.png") + PrimText(2, 5, 5, "..\\x.png");
    AddLevel("Level\\m_dm_holes.flevel", parts.Text());
    LogCapture log;
    auto loader = Load("m_dm_holes", kLevelLoadGame);
    ASSERT_TRUE(read);
    // The loader says what it found; its caller sends it.
    EXPECT_TRUE(session.requests.empty());
    // The text for the chat comes before the team change, and sending keeps that order.
    EXPECT_EQ(loader->warnings, (std::vector<LevelLoadWarning>{
                                    {LevelLoadWarning::kChatLine, "Warning: [2] missing primitives", 0},
                                    {LevelLoadWarning::kTeamChange, "", 0}}));
    SendLevelLoadWarnings(*loader);
    EXPECT_EQ(session.requests, (std::vector<std::string>{"chat -2 0 Warning: [2] missing primitives", "team 0"}));
    // The line for each single primitive is written only when the missingprims console value is
    // set, as it is further down.
    EXPECT_FALSE(log.Contains("MISSING PRIM"));
    EXPECT_TRUE(log.Contains("WARNING: primitive file [..\\x.png] lies outside the game's graphics; not stamped"));

    ScopedConsoleInt verbose("missingprims", 1);
    // Clears the log of the first load, so that the line looked for can come only from the second.
    log.Clear();
    Load("m_dm_holes", kLevelLoadGame);
    EXPECT_TRUE(log.Contains("MISSING PRIM: ..\\x.png\n"));
}

// Single player together with this game mode makes the loader lay out the level twice, side by
// side. The copies stand one level width to the right and their trap ids are 50000 higher.
TEST_F(LevelLoaderTest, ASinglePlayerMultiverseMatchLoadsTwoUniverses)
{
    LevelParts parts;
    parts.globals = "<width>2000</width><height>1000</height><singleplayer>1</singleplayer>"
                    "<gamemode>MultiverseMatch</gamemode>";
    parts.groups = "<group id=\"0\" group_gravity=\"0\" default_group=\"1\"/>";
    // Trap 12 links to the exit and to 99, which no trap has; the Camera is there because its copy
    // is treated differently.
    parts.traps = TrapText(10, "Start", 100, 50, "<groupID>0</groupID>") + TrapText(11, "Exit", 300, 60) +
                  TrapText(12, "Teleport", 200, 70, Link(11, 0) + Link(99, 1)) + TrapText(13, "Camera", 5, 5);
    parts.flimbs = FlimbText(30, 40, 50, 0);
    parts.primitives = PrimText(14, 200, 900, "Graphics\\Terrain\\rock.png");
    AddLevel("Level\\s_ar_twins.flevel", parts.Text());

    auto loader = Load("s_ar_twins", kLevelLoadGame);
    ASSERT_TRUE(read);
    // Twice the width, 2000 to 4000, and twice the four traps.
    EXPECT_EQ(loader->universes, 2);
    EXPECT_EQ(loader->info.width, 4000);
    EXPECT_EQ(GameLandscape()->Width(), 4000);
    ASSERT_EQ(TrapCount(), 8);
    Trap* start = FindTrapById(10);
    Trap* copy = FindTrapById(50010);
    ASSERT_TRUE(start && copy);
    // The original's 100 plus the level's width of 2000.
    EXPECT_FLOAT_EQ(copy->x, 2100.0f);
    EXPECT_EQ(start->Group(), 0);
    // The original keeps its own group; the copy belongs to the FlimbMaster's.
    EXPECT_EQ(copy->Group(), CurrentLevelGlobals().flimbMasterGroup);
    // The cast is to a reference, so a trap of another class would throw and fail the test instead
    // of being read wrongly.
    EXPECT_TRUE(dynamic_cast<StartTrap&>(*copy).IsSecondUniverseStart());
    EXPECT_FALSE(dynamic_cast<StartTrap&>(*start).IsSecondUniverseStart());
    // The copy's links point at the copies in its own universe; others stay.
    EXPECT_EQ(FindTrapById(12)->links, (std::vector<TrapLink>{{0, 11}, {1, 99}}));
    // The link to 11 now names 50011. 99 is not a trap of the level, so it has no copy and keeps
    // its number.
    EXPECT_EQ(FindTrapById(50012)->links, (std::vector<TrapLink>{{0, 50011}, {1, 99}}));
    // Both Camera traps exist, but only the one of the first universe is switched on.
    EXPECT_TRUE(FindTrapById(13)->enabled);
    EXPECT_FALSE(FindTrapById(50013)->enabled);
    // The flimbs: the second universe's copy in the FlimbMaster's group with a high id.
    ASSERT_EQ(FlimbCount(), 2);
    // 40 plus the width of 2000.
    EXPECT_EQ(World().flimbs[1].x, 2040);
    EXPECT_EQ(World().flimbs[1].group, CurrentLevelGlobals().flimbMasterGroup);
    EXPECT_EQ(World().flimbs[1].id, 10000);
    EXPECT_EQ(CountLevelLoadItems(*loader), 1 + 4 * 2);
}

// The second universe's terrain is the first's: copied when it begins on a tile, stamped
// again when it does not.
TEST_F(LevelLoaderTest, TheSecondUniverseHasTheFirstsTerrain)
{
    // With 2048 the second universe begins on a tile, with 2000 it does not, so the two turns go
    // through the two ways of making its terrain.
    for (int width : {2048, 2000}) {
        SCOPED_TRACE(width);
        LevelParts parts;
        parts.globals = "<width>" + std::to_string(width) +
                        "</width><height>1000</height><singleplayer>1</singleplayer><gamemode>MultiverseMatch</gamemode>";
        // The second image does not exist. It is counted once below, although the level has two
        // universes.
        parts.primitives = PrimText(14, 200, 900, "Graphics\\Terrain\\rock.png") +
                           PrimText(15, 900, 500, "Graphics\\Terrain\\missing.png");
        AddLevel("Level\\s_ar_copy.flevel", parts.Text());
        auto loader = Load("s_ar_copy", kLevelLoadGame);
        ASSERT_TRUE(read);
        EXPECT_EQ(loader->missingPrimitives, 1);
        const Landscape& land = *GameLandscape();
        // Makes sure the rock was stamped at all; two empty landscapes would compare equal as
        // well.
        ASSERT_NE(land.HitTestPoint(200, 900), 0);
        // Compares a coarse grid of points round the rock at 200, 900 with the points one level
        // width further on. Every third column and fifth row is enough and keeps the test quick.
        for (int x = 130; x < 270; x += 3)
            for (int y = 860; y < 950; y += 5)
                ASSERT_EQ(land.HitTestPoint(x + width, y), land.HitTestPoint(x, y)) << x << ", " << y;
    }
}

// Loads a level into the editor's model and checks how the file's values turn into the editor's
// fields, and that the game's world and its generator are left alone.
TEST_F(LevelLoaderTest, AnEditorLoadFillsTheModel)
{
    LevelParts parts;
    // Several values are given in a form that the editor changes: playonly becomes PlayOnly and
    // makes the level read-only, hard becomes 2, and theme 3 becomes 2.
    parts.globals = "<title>Workshop</title><width>2500</width><height>900</height><permission>playonly</permission>"
                    "<difficulty>hard</difficulty><theme>3</theme><tags><caves/><water/></tags><music>m.ogg</music>"
                    "<last_editor_x>300</last_editor_x><last_editor_y>-999</last_editor_y>"
                    "<last_editor_zoom>2.5</last_editor_zoom><boundary_top>1</boundary_top>";
    parts.groups = "<group id=\"4\" group_gravity=\"3\" default_group=\"1\" available_group=\"0\"/>";
    parts.traps = TrapText(3, "Exit", 10, 20, "<groupID>4</groupID>");
    parts.flimbs = FlimbText(5, 1, 2, 4);
    parts.primitives = PrimText(6, 100, 100, "Graphics\\rock.png");
    AddLevel("Level\\m_dm_workshop.flevel", parts.Text());

    const uint32_t generator = SimRandom().State();
    MapEditor editor;
    ASSERT_TRUE(LoadLevelIntoMap(editor, "Level\\m_dm_workshop.flevel"));
    EXPECT_EQ(SimRandom().State(), generator); // the editor's draws are its own
    // Taken from the file name, without the m_dm_ prefix and the extension; the title comes from
    // the level's text.
    EXPECT_EQ(editor.FieldText("LevelName"), "workshop");
    EXPECT_EQ(editor.FieldText("LevelTitle"), "Workshop");
    EXPECT_EQ(editor.FieldText("permission"), "PlayOnly");
    EXPECT_TRUE(editor.readOnly);
    EXPECT_EQ(editor.FieldText("difficulty"), "2");
    EXPECT_EQ(editor.FieldText("theme"), "2");
    EXPECT_EQ(editor.FieldText("music"), "m.ogg");
    EXPECT_EQ(editor.FieldText("boundary_top"), "1");
    EXPECT_EQ(editor.FieldText("default_group"), "4");
    // The tags are stored as empty elements, so their names are the entries.
    EXPECT_EQ(editor.FieldEntries("tags"), (std::vector<std::string>{"caves", "water"}));
    EXPECT_EQ(editor.width, 2500);
    EXPECT_EQ(editor.viewX, 1250); // -999 in either coordinate centres the view
    // Half the height of 900. The saved 300 for x is dropped together with the -999 for y, so x is
    // half of 2500.
    EXPECT_EQ(editor.viewY, 450);
    EXPECT_FLOAT_EQ(editor.viewZoom, 2.5f);
    EXPECT_TRUE(editor.groups[4].present);
    // The file's own available_group of 0 is taken as it stands.
    EXPECT_FALSE(editor.groups[4].available);
    EXPECT_EQ(editor.groups[4].gravity, 3);
    // One trap, one flimb and one primitive, found again below by kind and file id.
    ASSERT_EQ(editor.ObjectCount(), 3u);
    auto* trap = static_cast<MapTrap*>(editor.FindObjectOfKind(kMapTrap, 3));
    ASSERT_NE(trap, nullptr);
    // The map object and the trap inside it must carry the same id.
    EXPECT_EQ(trap->GetTrap()->id, 3u);
    EXPECT_NE(editor.FindObjectOfKind(kMapFlimb, 5), nullptr);
    EXPECT_NE(editor.FindObjectOfKind(kMapPrimitive, 6), nullptr);
    EXPECT_EQ(TrapCount(), 0); // nothing went into the world
    EXPECT_EQ(FlimbCount(), 0);
}

// A model read hands the level to its model alone, the objects with the ids the file gave
// them (a serial for none): the world takes nothing and no editor is needed.
TEST_F(LevelLoaderTest, AModelReadHandsTheLevelToItsModelOnly)
{
    // Writes down the calls it gets and stores the objects it is handed. The objects are not put
    // among the calls, so the order checked below is that of the other calls alone.
    struct RecordingModel : LevelModelSink {
        void Begin(const LevelLoader&) override { calls.push_back("begin"); }
        void TakeGlobals(LevelLoader&, xmlNode*, xmlNode*) override { calls.push_back("globals"); }
        void TakeView(const LevelLoader&, xmlNode*, xmlNode*) override { calls.push_back("view"); }
        // Gives out a reference to the slot itself, and the loader writes the group's settings
        // straight into it.
        GroupSetup& Group(int32_t slot) override { return groups[static_cast<size_t>(slot)]; }
        void TakeDefaultGroup(int32_t slot) override { calls.push_back("default " + std::to_string(slot)); }
        // The object arrives by value and is moved on, so the model becomes the owner of the trap
        // inside it.
        void AddTrap(ReadLevelTrap trap) override { traps.push_back(std::move(trap)); }
        void AddFlimb(ReadLevelFlimb flimb) override { flimbs.push_back(std::move(flimb)); }
        void AddPrimitive(const ReadLevelPrimitive& primitive) override { primitives.push_back(primitive); }
        void Finish() override { calls.push_back("finish"); }
        // Leaves a mark in calls, so the exact comparison below also shows that this was not
        // called.
        void Fail() override { calls.push_back("fail"); }

        std::vector<std::string> calls;
        std::array<GroupSetup, kLevelGroupCount> groups{};
        std::vector<ReadLevelTrap> traps;
        std::vector<ReadLevelFlimb> flimbs;
        std::vector<ReadLevelPrimitive> primitives;
    };
    LevelParts parts;
    parts.groups = "<group id=\"4\" group_gravity=\"3\" default_group=\"1\"/>";
    // The second Exit has no objectID and so has to be given an id by the read.
    parts.traps = TrapText(3, "Exit", 10, 20, "<groupID>4</groupID>") + "<trap><type>Exit</type><x>5</x><y>5</y></trap>";
    parts.flimbs = FlimbText(5, 1, 2, 4);
    parts.primitives = PrimText(6, 100, 80, "Graphics\\rock.png", "<map_order>4</map_order>");
    AddLevel("Level\\m_dm_model.flevel", parts.Text());

    // Declared before the loader, which is given its address, so that it is destroyed after it.
    RecordingModel model;
    std::unique_ptr<LevelLoader> loader = LoadFlimbsLevel("Level\\m_dm_model.flevel", kLevelLoadEditor, &model);
    ASSERT_TRUE(LoadLevel(*loader));
    // Begin comes first and Finish last; the default group is named after the globals and the
    // view.
    EXPECT_EQ(model.calls, (std::vector<std::string>{"begin", "globals", "view", "default 4", "finish"}));
    EXPECT_TRUE(model.groups[4].present);
    EXPECT_EQ(model.groups[4].gravity, 3);
    ASSERT_EQ(model.traps.size(), 2u);
    EXPECT_EQ(model.traps[0].id, 3u);
    // Both ids are 3 here, as the file's id could be kept.
    EXPECT_EQ(model.traps[0].loadedId, 3u);
    EXPECT_EQ(model.traps[0].trap->id, 3u);
    EXPECT_EQ(model.traps[0].trap->kind, kTrapExit);
    EXPECT_EQ(model.traps[0].trap->Group(), 4);
    EXPECT_NE(model.traps[1].id, 0u); // no objectID: a serial
    EXPECT_NE(model.traps[1].id, 3u);
    // The serial is also written into the trap itself, so the two agree as they do for an id from
    // the file.
    EXPECT_EQ(model.traps[1].trap->id, model.traps[1].id);
    ASSERT_EQ(model.flimbs.size(), 1u);
    EXPECT_EQ(model.flimbs[0].id, 5u);
    EXPECT_EQ(model.flimbs[0].flimb->x, 1);
    EXPECT_EQ(model.flimbs[0].flimb->group, 4);
    ASSERT_EQ(model.primitives.size(), 1u);
    EXPECT_EQ(model.primitives[0].id, 6u);
    // The model gets the path as the file gives it; no image of this name has to exist.
    EXPECT_EQ(model.primitives[0].fileName, "Graphics\\rock.png");
    EXPECT_EQ(model.primitives[0].mapOrder, 4);
    EXPECT_FLOAT_EQ(model.primitives[0].posY, 80.0f);
    EXPECT_EQ(TrapCount(), 0);
    EXPECT_EQ(FlimbCount(), 0);
}

// What the player is told about a level the editor cannot open, or opens changed: a file
// that is missing, not a level, or altered after its hash; a size beyond the largest.
TEST_F(LevelLoaderTest, AnEditorLoadSaysWhyItFailedOrWhatItChanged)
{
    // Properly hashed, so the size is the only thing wrong with it; such a level opens at a
    // changed size.
    LevelParts huge;
    huge.globals = "<title>Huge</title><width>99999999</width><height>768</height>";
    AddLevel("Level\\m_dm_qxhuge.flevel", huge.Text());
    // Added without a valid hash: it parses as a level but must be refused.
    AddLevel("Level\\m_dm_qxaltered.flevel", LevelParts{}.Text(), false);
    AddLevel("Level\\m_dm_qxnotxml.flevel", "this is no level", false);
    // The level to open, whether it opens, and the text up to the first blank line.
    struct Case {
        const char* path;
        bool opens;
        const char* said;
    };
    const Case cases[] = {
        {"Level\\m_dm_qxmissing.flevel", false, "The level file was not found."},
        {"Level\\m_dm_qxnotxml.flevel", false, "The level file is damaged: it cannot be read as a level."},
        {"Level\\m_dm_qxaltered.flevel", false, "The level file is damaged: Invalid hash on flimbs level file."},
        {"Level\\m_dm_qxhuge.flevel", true,
         "The level's size, 99999999 x 768, is out of range (1024 x 768 to 16384 x 16384); it is opened at 16384 x 768."},
    };
    for (const Case& c : cases) {
        MapEditor editor;
        // A start value that differs from all the expected texts, so a message that was not set
        // would be noticed.
        std::string said = "untouched";
        EXPECT_EQ(LoadLevelIntoMap(editor, c.path, &said), c.opens) << c.path;
        // A wrong hash also says how to sign a level edited by hand again.
        const size_t advice = said.find("\n\n");
        // When there is no blank line, advice is npos and substr gives the whole text.
        EXPECT_EQ(said.substr(0, advice), c.said) << c.path;
        if (std::string(c.path) == "Level\\m_dm_qxaltered.flevel") {
            ASSERT_NE(advice, std::string::npos);
            // The advice has to show a command with the full path on the host, with forward
            // slashes, and not the game path that was passed in.
            EXPECT_NE(said.find(GetProgramFolder() + "/Bin/rehash \"" + GetProgramFolder() + "/Level/m_dm_qxaltered.flevel\""),
                      std::string::npos)
                << said;
        } else {
            EXPECT_EQ(advice, std::string::npos) << said;
        }
    }
}

// Package levels reach the editor as they are: unusable and doubled ids, unknown types,
// missing or outside images. Each gets a log line; the objects are kept or skipped.
TEST_F(LevelLoaderTest, AnEditorLoadOfAwkwardObjects)
{
    LevelParts parts;
    // Seven traps: ids 0, 0x7FFFFFFF and 0xFFFFFFFF cannot be used as they are, 9 comes twice, and
    // 12 has an unknown type and is dropped, which leaves six.
    parts.traps = TrapText(0, "Start", 1, 1) + TrapText(2147483647, "Exit", 2, 2) +
                  TrapText(4294967295u, "Teleport", 3, 3) + TrapText(9, "Teleport", 4, 4) + TrapText(9, "Exit", 5, 5) +
                  TrapText(12, "Nonsense", 6, 6) + TrapText(20, "Teleport", 7, 7, Link(9, 0));
    // The last primitive shares the number 9 with the traps. It keeps it, as each kind of object
    // is looked up on its own.
    parts.primitives = PrimText(30, 0, 0, "..\\..\\etc\\passwd") + PrimText(31, 0, 0, "Graphics\\nowhere.png") +
                       PrimText(9, 0, 0, "Graphics\\Terrain\\rock.png");
    // Two flimbs with the same id, the first with an energy that is not kept as given.
    parts.flimbs = FlimbText(40, 5, 5, 0, "<energy>99999</energy>") + FlimbText(40, 6, 6, 0);
    AddLevel("Level\\m_dm_awkward.flevel", parts.Text());

    LogCapture log;
    MapEditor editor;
    // Makes the local editor the current one. It has to be taken back at the end, or a pointer to
    // a destroyed object would remain.
    SetCurrentEditor(&editor);
    editor.Open();
    ASSERT_TRUE(LoadLevelIntoMap(editor, "Level\\m_dm_awkward.flevel"));
    EXPECT_TRUE(editor.IsOpen());
    EXPECT_TRUE(log.Contains("WARNING: flimbs trap type is not recognized"));
    EXPECT_TRUE(log.Contains("WARNING: trap id 9 is used twice"));
    ASSERT_EQ(editor.Traps().size(), 6u);
    // Whatever id a trap ends up with, it must be usable, lead back to this very trap, and agree
    // with the id in the trap itself. That fails if two traps still share one.
    for (const auto& placed : editor.Traps()) {
        const uint32_t id = placed->id;
        EXPECT_TRUE(id != 0 && id != 0x7FFFFFFFu && id != 0xFFFFFFFFu) << id;
        EXPECT_EQ(editor.FindTrap(id), placed.get()) << id;
        EXPECT_EQ(static_cast<MapTrap&>(*placed).GetTrap()->id, id);
    }
    // The later of the doubled id keeps it, so the link to 9 names the exit.
    MapObject* nine = editor.FindTrap(9);
    ASSERT_NE(nine, nullptr);
    // 22 is the exit's kind, so the second of the two traps with id 9 holds the number.
    EXPECT_EQ(static_cast<MapTrap*>(nine)->GetTrap()->kind, 22);
    // Trap 20 links to 9, so it must turn up in the list collected for the exit.
    editor.CollectLinkedTraps(nine);
    EXPECT_EQ(nine->linkedTrapIds, (std::vector<uint32_t>{0xFFFFFFFFu, 20u}));
    // Images outside the game's graphics or missing: the primitives stay, without them.
    ASSERT_EQ(editor.Primitives().size(), 3u);
    EXPECT_EQ(static_cast<MapPrimitive&>(*editor.Primitives()[0]).Image(), nullptr);
    EXPECT_NE(editor.FindPrimitive(9), nullptr);
    ASSERT_EQ(editor.Flimbs().size(), 2u);
    EXPECT_EQ(static_cast<MapFlimb&>(*editor.Flimbs()[0]).GetFlimb()->energy, 13023u);
    // Both flimbs came with id 40; one of them has to be given another.
    EXPECT_NE(editor.Flimbs()[0]->id, editor.Flimbs()[1]->id);
    // Empties the model while it is still the current editor, then gives up that place.
    editor.Reset();
    SetCurrentEditor(nullptr);
}

TEST_F(LevelLoaderTest, AnEditedLevelIsRefusedButStillPreviews)
{
    LevelParts parts;
    const std::string hashed = Hashed(parts.Text());
    std::string edited = hashed;
    // 11 is the length of the text replaced, tag and number. A single digit changes after hashing,
    // and the level stays well-formed.
    edited.replace(edited.find("<width>2048"), 11, "<width>2049");
    AddLevel("Level\\m_dm_edited.flevel", edited, false);
    LogCapture log;
    // The game and the editor both refuse the level when it is opened, so nothing is read either.
    for (int32_t mode : {kLevelLoadGame, kLevelLoadEditor}) {
        MapEditor editor;
        auto loader = Load("m_dm_edited", mode, &editor);
        EXPECT_FALSE(loader->loaded) << mode;
        EXPECT_FALSE(read) << mode;
    }
    EXPECT_TRUE(log.Contains("Error: LoadFlimbsLevel() : Invalid hash on flimbs level file"));
    // A preview does not insist on the hash. The last argument asks for a picture 64 wide.
    auto preview = Load("m_dm_edited", kLevelLoadPreview, nullptr, 64);
    EXPECT_TRUE(read);
    ASSERT_TRUE(preview->previewSurface);
    EXPECT_EQ(preview->previewSurface->Width(), 64u);
    // 65536 / 2049 is 31.98 and is cut to 31. The unedited width of 2048 would give exactly 32, so
    // this also shows that the changed text was used.
    EXPECT_EQ(preview->previewSurface->Height(), 31u); // 1024 x 64 / 2049
}

TEST_F(LevelLoaderTest, OpeningFailures)
{
    LogCapture log;
    // Two bytes that begin a tag and end in the middle of it.
    AddFile("Level\\m_dm_junk.flevel", {'<', 'a'});
    AddLevel("Level\\m_dm_noglobals.flevel", "<flimbs-level><groups/></flimbs-level>");
    // A level name and a piece of the log line that must explain the failure. The 300-letter name
    // tests that an overlong name simply counts as not found.
    struct Case {
        std::string name;
        const char* line;
    } const cases[] = {
        {"m_dm_absent", "Error : [Level\\m_dm_absent.flevel] not found"},
        {"m_dm_junk", "Error : Couldn't parse level [Level\\m_dm_junk.flevel]"},
        {"m_dm_noglobals", "Error: LoadFlimbsLevel() : Globals tag is required"},
        {std::string(300, 'n'), "not found"},
    };
    for (const Case& c : cases) {
        // Without this a line from an earlier case could satisfy the check.
        log.Clear();
        auto loader = Load(c.name, kLevelLoadGame);
        EXPECT_FALSE(loader->loaded) << c.name;
        EXPECT_FALSE(read);
        EXPECT_TRUE(log.Contains(c.line)) << log.Text();
    }
    LevelParts noDefault;
    // Leaves the title out of the level, so it must come from the defaults.
    noDefault.globals = "<colour>red</colour>";
    // The defaults are cut down to a title. The title is therefore found there, while author is in
    // neither document and ends the load.
    SetLevelDefaultsDocument("<level-defaults><globals><title>Title</title></globals></level-defaults>");
    AddLevel("Level\\m_dm_sparse.flevel", noDefault.Text());
    log.Clear();
    EXPECT_FALSE(Load("m_dm_sparse", kLevelLoadGame)->loaded);
    EXPECT_TRUE(log.Contains("Error: LoadFlimbsLevel() : The requested tag [author] was not found in level and in defaults"))
        << log.Text();
}

TEST_F(LevelLoaderTest, ALevelIsReadOncePerOpening)
{
    AddLevel("Level\\m_dm_once.flevel", LevelParts{}.Text());
    std::unique_ptr<LevelLoader> loader = LoadFlimbsLevel("m_dm_once", kLevelLoadGame);
    EXPECT_TRUE(LoadLevel(*loader));
    // The first call uses up the opened level; to read it again it has to be opened again.
    EXPECT_FALSE(LoadLevel(*loader));
}

// The document holds the records in file order with the ids the file gives (0: none); it
// draws no serial, id or random number, and says which groups it left out.
TEST_F(LevelLoaderTest, ALevelsRecordsAreReadIntoItsDocument)
{
    LevelParts parts;
    // Group 1 sets all the optional parts, group 9 is no slot, group 2 has a gravity out of range,
    // and group 3 has only what is needed.
    parts.groups = "<group id=\"1\" group_gravity=\"2\" default_group=\"1\" available_group=\"0\"><Nova>3</Nova>"
                   "<start><x>5</x></start><exit><x>6</x></exit><exit><x>7</x></exit><mustsave>4</mustsave></group>"
                   "<group id=\"9\" group_gravity=\"0\" default_group=\"0\"/>"
                   "<group id=\"2\" group_gravity=\"7\" default_group=\"0\"/>"
                   "<group id=\"3\" group_gravity=\"0\" default_group=\"0\"/>";
    parts.traps = TrapText(21, "Freezer", 1, 2) + TrapText(22, "Exit", 3, 4);
    // The second flimb has no objectID and a negative step, so the read must report 0 for its id
    // and keep the sign.
    parts.flimbs = FlimbText(31, 10, 20, 1, "<type>Clob</type>") + "<flimb><posX>70</posX><step>-3</step></flimb>";
    parts.primitives = PrimText(41, 200, 300, "Graphics\\Terrain\\rock.png", "<bashtype>0</bashtype>");
    const std::string text = parts.Text();
    // The text is parsed directly, without a LevelLoader, so the test sees the read by itself and
    // no hash is needed.
    XmlDocument file = XmlParseBuffer(text.data(), text.size(), "records");
    ASSERT_TRUE(file);

    SimSrand(5);
    // These three counters are compared after the read. A draw made there would shift the ids and
    // random numbers that the objects get later.
    const uint32_t generator = SimRandom().State();
    const uint32_t serials = LevelObjectSerials().load();
    const int32_t nextFlimbId = World().nextIdLow;
    const LevelDocument document = ReadLevelDocument(XmlRoot(file.get()), XmlRoot(LevelDefaultsDocument()));
    EXPECT_EQ(SimRandom().State(), generator);
    EXPECT_EQ(LevelObjectSerials().load(), serials);
    EXPECT_EQ(World().nextIdLow, nextFlimbId);

    ASSERT_EQ(document.flimbs.size(), 2u);
    EXPECT_EQ(document.flimbs[0].fileId, 31u);
    EXPECT_EQ(document.flimbs[0].fields.x, 10);
    EXPECT_EQ(document.flimbs[0].fields.group, 1);
    EXPECT_EQ(document.flimbs[0].fields.type, kClob);
    EXPECT_EQ(document.flimbs[1].fileId, 0u);
    EXPECT_EQ(document.flimbs[1].fields.x, 70);
    EXPECT_EQ(document.flimbs[1].fields.step, -3);

    // Of the four groups in the file, 1 and 3 remain.
    ASSERT_EQ(document.groups.size(), 2u);
    const LevelGroupRecord& group = document.groups[0];
    EXPECT_EQ(group.id, 1);
    EXPECT_EQ(group.gravity, 2);
    // Available is optional: false when the file says 0, and nullopt for group 3 below, where the
    // attribute is missing. A plain bool could not tell the two apart.
    EXPECT_EQ(group.available, std::optional<bool>(false));
    EXPECT_TRUE(group.isDefault);
    // Nova is action 2.
    EXPECT_EQ(group.actions[2], 3);
    EXPECT_EQ(group.starts.size(), 1u);
    // The group's old start and exit points are kept as records here; no trap has been made from
    // them, and document.traps holds only the two of the traps section.
    EXPECT_EQ(group.exits.size(), 2u);
    EXPECT_EQ(group.mustSave, 4);
    EXPECT_EQ(document.groups[1].id, 3);
    EXPECT_EQ(document.groups[1].available, std::nullopt);
    // One line for each group left out, in file order.
    EXPECT_EQ(document.warnings, (std::vector<std::string>{"level group id [9] is not a group slot; skipped",
                                                            "level group 2 has gravity [7]; skipped"}));

    ASSERT_EQ(document.traps.size(), 2u);
    // The old name Freezer is already replaced by the present one in the document.
    EXPECT_EQ(document.traps[0].type, "Blaster");
    EXPECT_EQ(document.traps[1].type, "Exit");
    ASSERT_EQ(document.primitives.size(), 1u);
    EXPECT_EQ(document.primitives[0].fileId, 41u);
    EXPECT_FLOAT_EQ(document.primitives[0].fields.posY, 300.0f);
    EXPECT_EQ(document.primitives[0].fields.bashType, 0u);
    EXPECT_EQ(document.primitives[0].fields.fileName, "Graphics\\Terrain\\rock.png");
}

// A level of two universes is read once: what the read leaves out is said once.
TEST_F(LevelLoaderTest, ATwoUniverseLevelIsReadOnce)
{
    LevelParts parts;
    parts.globals = "<width>2048</width><height>1000</height><singleplayer>1</singleplayer>"
                    "<gamemode>MultiverseMatch</gamemode>";
    // Group 12 is no slot and so brings the one warning this test counts.
    parts.groups = "<group id=\"0\" group_gravity=\"0\" default_group=\"1\"/>"
                   "<group id=\"12\" group_gravity=\"0\" default_group=\"0\"/>";
    parts.flimbs = FlimbText(30, 40, 50, 0);
    AddLevel("Level\\s_ar_once.flevel", parts.Text());
    LogCapture log;
    auto loader = Load("s_ar_once", kLevelLoadGame);
    ASSERT_TRUE(read);
    EXPECT_EQ(loader->universes, 2);
    // The single flimb of the file is there once in each universe, though the file was read once.
    EXPECT_EQ(FlimbCount(), 2);
    const std::string& text = log.Text();
    const std::string warning = "WARNING: level group id [12] is not a group slot; skipped";
    // Asserted, because the search below starts one past this position and would make no sense
    // without a first hit.
    ASSERT_NE(text.find(warning), std::string::npos);
    EXPECT_EQ(text.find(warning, text.find(warning) + 1), std::string::npos) << text;
}

// The two loads start from different seeds, 7 and 1234, and must end in one state. So the load
// seeds the generator itself, and a level plays out alike whatever was drawn before it.
TEST_F(LevelLoaderTest, LoadingTwiceLeavesTheSameGeneratorState)
{
    LevelParts parts;
    parts.traps = TrapText(1, "Teleport", 5, 5) + TrapText(2, "Start", 9, 9);
    parts.flimbs = FlimbText(3, 1, 1, 0);
    AddLevel("Level\\m_dm_twice.flevel", parts.Text());
    SimSrand(7);
    Load("m_dm_twice", kLevelLoadGame);
    const uint32_t first = SimRandom().State();
    SimSrand(1234);
    Load("m_dm_twice", kLevelLoadGame);
    EXPECT_EQ(SimRandom().State(), first);
    // 42, the start's glow step, then the final hash check's 16 draws.
    RandomGenerator expected(42);
    // 17 draws: one for the start's glow step and 16 for the hash check. Code that adds a draw to
    // the load changes this number.
    for (int i = 0; i < 17; ++i)
        expected.Next();
    EXPECT_EQ(first, expected.State());
}

TEST_F(LevelLoaderTest, PreviewLoadsTouchNeitherTheWorldNorTheGenerator)
{
    LevelParts parts;
    // The same objects as in the generator test, where loading them for a game does draw random
    // numbers.
    parts.traps = TrapText(1, "Teleport", 5, 5) + TrapText(2, "Start", 9, 9);
    parts.flimbs = FlimbText(3, 1, 1, 0);
    AddLevel("Level\\m_dm_look.flevel", parts.Text());
    SimSrand(99);
    const uint32_t generator = SimRandom().State();
    const uint32_t nextTrapId = World().traps.nextTrapId;
    auto loader = Load("m_dm_look", kLevelLoadPreview, nullptr, 100);
    ASSERT_TRUE(read);
    EXPECT_EQ(SimRandom().State(), generator);
    EXPECT_EQ(World().traps.nextTrapId, nextTrapId);
    EXPECT_EQ(TrapCount(), 0);
    // The objects lie in the loader's own lists, while the world's count stays at 0.
    EXPECT_EQ(loader->previewTraps.size(), 2u);
    EXPECT_EQ(loader->previewFlimbs.size(), 1u);
    EXPECT_EQ(loader->previewLandscape, nullptr); // destroyed once drawn
    // Closing the document also lets go of the preview's objects.
    CloseLevelDocument(*loader);
    EXPECT_TRUE(loader->previewTraps.empty());
}

TEST_F(LevelLoaderTest, APreviewOnAWorkerThreadLeavesTheGameAlone)
{
    LevelParts parts;
    parts.traps = TrapText(1, "Teleport", 5, 5) + TrapText(2, "Start", 9, 9);
    parts.flimbs = FlimbText(3, 1, 1, 0);
    AddLevel("Level\\m_dm_worker.flevel", parts.Text());
    SimSrand(5);
    const uint32_t generator = SimRandom().State();
    const uint32_t nextTrapId = World().traps.nextTrapId;
    // Kept along with the generator and the next trap id: these are counters of the game's world
    // that a load on another thread could move.
    const int32_t nextFlimbId = World().nextIdLow;
    bool previewed = false;
    size_t traps = 0;
    // The loader is opened, read and destroyed on the worker. Only a flag and a number come out,
    // through references to locals that outlive the thread because of the join.
    std::thread worker([&] {
        auto loader = LoadFlimbsLevel("m_dm_worker", kLevelLoadPreview, nullptr, 64);
        previewed = LoadLevel(*loader);
        traps = loader->previewTraps.size();
    });
    // The results are read after this point only, so the two threads do not touch them at the same
    // time.
    worker.join();
    EXPECT_TRUE(previewed);
    EXPECT_EQ(traps, 2u);
    EXPECT_EQ(SimRandom().State(), generator);
    EXPECT_EQ(World().traps.nextTrapId, nextTrapId);
    EXPECT_EQ(World().nextIdLow, nextFlimbId);
}

TEST_F(LevelLoaderTest, ALevelListRecordLoadsItsLevel)
{
    LevelParts parts;
    parts.traps = TrapText(4, "Exit", 5, 5);
    AddLevel("Level\\m_dm_listed.flevel", parts.Text());
    LevelChooserEntry record;
    // The form in which a game load fills in the record: file name with extension, without the
    // folder. The record's other fields can stay at their defaults.
    record.path = "m_dm_listed.flevel";
    EXPECT_TRUE(LoadLevelFromRecord(record));
    EXPECT_NE(FindTrapById(4), nullptr);
    record.path = "m_dm_unlisted.flevel";
    EXPECT_FALSE(LoadLevelFromRecord(record));
}

TEST_F(LevelLoaderTest, APreviewRefusesAnEmptyLevel)
{
    LevelParts parts;
    // A game load would raise this width to 1024, but a preview keeps the size it finds, so the 0
    // remains. The level is then refused when opened, before anything is read.
    parts.globals = "<width>0</width><height>500</height>";
    AddLevel("Level\\m_dm_flat.flevel", parts.Text());
    LogCapture log;
    EXPECT_FALSE(Load("m_dm_flat", kLevelLoadPreview)->loaded);
    EXPECT_TRUE(log.Contains("cannot be previewed"));
}

} // namespace
