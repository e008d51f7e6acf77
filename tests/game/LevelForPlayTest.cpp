// Loading a level for play and starting its match, on the shipped sample levels; the same
// level run for 200 updates hashes alike in two processes, a received preview or not.
#include "../support/ChildProcess.h"
#include "app/ConsoleParam.h"
#include "app/GameClock.h"
#include "gui/LoadingScreen.h"
#include "app/Random.h"
#include "app/UserFolders.h"
#include "game/GameController.h"
#include "world/GameHooks.h"
#include "game/LevelForPlay.h"
#include "game/LevelManager.h"
#include "game/WorldUpdate.h"
#include "modes/ModeServices.h"
#include "platform/desktop/OpenUrl.h"
#include "session/SessionServices.h"
#include "tests/support/LevelFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedConsoleInt.h"
#include "tests/support/SessionRecorder.h"
#include "traps/Trap.h"
#include "world/FlimbFrame.h"
#include "world/Landscape.h"
#include "world/WorldServices.h"
#include "world/StateHash.h"
#include "world/TrapKinds.h"
#include "world/TrapRegistry.h"
#include "world/ViewServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Environment variable that carries the output file's path to the child process. Its presence is
// also how a test knows that it runs in the child.
constexpr const char* kHashOutput = "FLIMBS_LEVEL_FOR_PLAY_OUT";
// A level name without folder or extension, the form in which LoadLevelForPlay takes it.
constexpr const char* kSample = "s_dm_first_steps";

// Reads a shipped level from the game folder the build names. A file that cannot be opened gives
// an empty vector, which then shows up as a failed load.
std::vector<uint8_t> Built(const std::string& name)
{
    std::ifstream in(std::string(FLIMBS_GAME_DIR) + "/Level/" + name + ".flevel", std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Goes through the game's own file access with a game path, so it also covers levels the fixture
// added that are not in the game folder.
uint32_t CrcOf(const std::string& path)
{
    return FileHandle::FromString(path).Crc();
}

// The result of Find is used at once, so the name must be that of an existing console parameter.
int ConsoleValue(const char* name)
{
    return ConsoleParam::Find(name)->GetInt();
}

// Adds three shipped levels and one whose text was changed after hashing. Load works out the
// checksum that a session would announce for a level.
class LevelForPlayTest : public LevelFixture {
protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        for (const char* sample : {"s_dm_first_steps", "m_dm_twin_valleys", "f_dm_the_gardener"})
            AddFile(std::string("Level\\") + sample + ".flevel", Built(sample));
        LevelParts parts;
        // The text is hashed first and its title changed afterwards, so the stored hash no longer
        // fits.
        const std::string edited = Hashed(parts.Text());
        const size_t title = edited.find("<title>Title</title>");
        // 20 is the length of the replaced element: 7 for the opening tag, 5 for the word and 8
        // for the closing tag. The false adds the text without hashing it anew.
        AddLevel("Level\\s_dm_edited.flevel", edited.substr(0, title) + "<title>Edited</title>" +
                                                 edited.substr(title + 20), false);
        manager->IndexNames(nullptr, 0, nullptr);
        // The playback switch is not part of the fixture's world and changes how a wrong checksum
        // is treated, so it is set here and again in TearDown.
        SetPlaybackRunning(false);
    }
    void TearDown() override
    {
        Levels().Clear();
        SetPlaybackRunning(false);
        LevelFixture::TearDown();
    }

    // Loads with the file's true checksum plus the delta: 0 matches, 1 is a mismatch. The sum is
    // unsigned, so it wraps round at the top of the range.
    int32_t Load(const std::string& name, int32_t checksumDelta = 0)
    {
        return LoadLevelForPlay({name, CrcOf("Level\\" + name + ".flevel") + static_cast<uint32_t>(checksumDelta)});
    }
};

TEST_F(LevelForPlayTest, ResultCodes)
{
    // Set to 1 so that the reset to 0 by a load for play can be seen; the old value returns at the
    // end of the scope.
    ScopedConsoleInt demigod("demigod", 1);
    LogCapture log;
    EXPECT_EQ(Load(kSample), kLoadedForPlay);
    EXPECT_EQ(ConsoleValue("demigod"), 0);
    EXPECT_EQ(Controller().levelFile, "s_dm_first_steps.flevel");
    EXPECT_EQ(Controller().currentLevel.title, "First Steps");
    EXPECT_NE(CurrentGameMode(), nullptr);
    int inUse = 0;
    for (const GroupEntry& group : Controller().groups)
        inUse += group.inUse;
    EXPECT_GE(inUse, 1) << "the level's groups are the controller's";

    EXPECT_EQ(LoadLevelForPlay({"s_dm_missing", 0}), kLoadFileMissing);
    // Names that lead out of the level folder get the same answer as a level that does not exist.
    for (const char* hostile : {"..\\Profiles\\x", "../../etc/passwd", "/etc/passwd"})
        EXPECT_EQ(LoadLevelForPlay({hostile, 0}), kLoadFileMissing) << hostile;
    EXPECT_TRUE(log.Contains("Error : [Level\\s_dm_missing.flevel] not found!!!!!\n"));
    EXPECT_EQ(Load(kSample, 1), kLoadChecksumDiffers);
    // Load passes the checksum of the edited file itself, so that comparison succeeds and the
    // refusal comes from the hash inside the level.
    EXPECT_EQ(Load("s_dm_edited"), kLoadUnreadable);

    // The load with a checksum off by one, refused above, now goes through and leaves a warning in
    // the log.
    SetPlaybackRunning(true);
    EXPECT_EQ(Load(kSample, 1), kLoadedForPlay) << "a playback only warns";
    EXPECT_TRUE(log.Contains("WARNING: playback level crc doesn't match crc from savegame, playback may be incorrect\n"));
}

// With a game server present neither early check ends the load. A checksum off by one still loads,
// and a missing file is reported as unreadable, not as missing.
TEST_F(LevelForPlayTest, TheMatchHostLoadsWhatItHas)
{
    SessionRecorder session; // a game server exists
    EXPECT_EQ(Load(kSample, 1), kLoadedForPlay);
    EXPECT_EQ(LoadLevelForPlay({"s_dm_missing", 0}), kLoadUnreadable) << "went on and found nothing to read";
}

TEST_F(LevelForPlayTest, ThePlayLoadSendsWhatTheLoaderFoundAfterItsRead)
{
    SessionRecorder session;
    LevelParts parts;
    // The file name leads out of the graphics folder, so the primitive counts as missing while the
    // level still loads.
    parts.primitives = "<prim><objectID>1</objectID><posX>0</posX><posY>0</posY><filename>..\\x.png</filename></prim>";
    AddLevel("Level\\s_dm_hole.flevel", parts.Text());
    manager->IndexNames(nullptr, 0, nullptr);
    EXPECT_EQ(Load("s_dm_hole"), kLoadedForPlay);
    // The chat line goes out before the team change. One missing primitive gives the singular
    // wording.
    EXPECT_EQ(session.requests, (std::vector<std::string>{"chat -2 0 Warning: [1] missing primitive", "team 0"}));
}

TEST_F(LevelForPlayTest, TheEditorTestLevelKeepsDemigod)
{
    ScopedConsoleInt demigod("demigod", 1);
    // The result is not looked at: no level of this name was added, and the test is about demigod
    // keeping its value.
    LoadLevelForPlay({"editor-test-level", 0});
    EXPECT_EQ(ConsoleValue("demigod"), 1);
}

TEST_F(LevelForPlayTest, StartLevelRunsInOrder)
{
    ASSERT_EQ(Load(kSample), kLoadedForPlay);
    // Any id but -1 would do; it lets the highlight step's reset be seen.
    World().traps.highlightedTrapId = 3;
    std::vector<std::string> steps;
    // StartLevel reports the name of each step it takes. The comparison is exact, so the optional
    // steps, lonely and stats, must be absent here.
    StartLevel([&](const char* step) { steps.push_back(step); });
    EXPECT_EQ(steps, (std::vector<std::string>{"highlight", "control", "disable", "stamp", "run", "music", "counters",
                                               "view", "mode", "start"}));
    EXPECT_EQ(World().traps.highlightedTrapId, -1);
    EXPECT_EQ(Controller().runState, kRunRunning);
    EXPECT_TRUE(IsMatchStarted());
}

// Both the test clock's time and the number of times it was read.
uint32_t g_clockReads = 0;

TEST_F(LevelForPlayTest, LoadProgressCountsAndKeepsTheSessionAlive)
{
    SessionRecorder session;
    LoadingScreen screen;
    screen.SetProgressRange(100);
    gameClock.SetSource([] { return ++g_clockReads; });
    // 30 calls read the clock 3 times, once in ten, while the progress count and the session check
    // move on with each call.
    for (int call = 0; call < 30; ++call)
        LevelLoadProgress(&screen);
    // Puts the normal clock back before the checks, so that later tests do not run on the counter.
    gameClock.SetSource(nullptr);
    EXPECT_EQ(screen.ProgressCount(), 30);
    EXPECT_EQ(g_clockReads, 3u) << "the clock advances on every tenth call";
    EXPECT_EQ(session.checkReceivedCalls, 30);
    // Loading without a screen must be possible too; this comes last so that it cannot disturb the
    // counts above.
    LevelLoadProgress(nullptr);
}

// The sample started with or without an open game view.
uint64_t StartedHash(bool withView, std::vector<std::string>* moves)
{
    GameViewHooks hooks;
    // moves is touched only by these hooks, so a null pointer is fine when withView is false.
    if (withView) {
        hooks.gameViewOpen = [] { return true; };
        hooks.resetViewDirection = [moves] { moves->push_back("reset"); };
        hooks.scrollTo = [moves](float x, float y, uint32_t ms) {
            moves->push_back("scroll " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " +
                             std::to_string(ms));
        };
    }
    // The hooks must be in place before StartLevel, which moves the view. They are taken out again
    // before returning, since they hold a pointer to the caller's list.
    SetGameViewHooks(hooks);
    StartLevel();
    const uint64_t hash = WorldStateHash();
    ResetGameViewHooks();
    return hash;
}

TEST_F(LevelForPlayTest, PlacingTheViewChangesNoSimulatedState)
{
    // Both runs start from the same seed; without that the two hashes could differ for reasons
    // that have nothing to do with the view.
    SimSrand(5);
    ASSERT_EQ(Load(kSample), kLoadedForPlay);
    AddLocalPlayerIfNone();
    // Puts the local player in group 0 if it has a start and in group 1 otherwise, because the
    // view is placed on the start of the player's group.
    Controller().localPlayer->team = static_cast<uint8_t>(FindStartTrapOfGroup(0) ? 0 : 1);
    const Trap* start = FindStartTrapOfGroup(Controller().localPlayer->team);
    ASSERT_NE(start, nullptr);
    std::vector<std::string> moves;
    const uint64_t viewed = StartedHash(true, &moves);
    // The direction is reset first, then the view moves to the start's whole-number position with
    // a time of 500.
    EXPECT_EQ(moves, (std::vector<std::string>{"reset", "scroll " + std::to_string(int(start->x)) + " " +
                                                            std::to_string(int(start->y)) + " 500"}));

    // The old world is destroyed before the new one is built. Assigning straight away would
    // construct the second while the first still exists.
    world.reset();
    world = std::make_unique<TestWorld>();
    SimSrand(5);
    ASSERT_EQ(Load(kSample), kLoadedForPlay);
    AddLocalPlayerIfNone();
    Controller().localPlayer->team = static_cast<uint8_t>(FindStartTrapOfGroup(0) ? 0 : 1);
    EXPECT_EQ(StartedHash(false, nullptr), viewed);
}

// The LAN sample: each start releases its flimbs over ground no farther below it than a flimb
// falls unhurt, and a 1280 x 720 view placed at the match start (centred on the local group's
// start, kept inside the level) shows that ground.
TEST_F(LevelForPlayTest, TheLanSamplesFlimbsLandAliveInTheStartingView)
{
    SimSrand(5);
    ASSERT_EQ(Load("m_dm_twin_valleys"), kLoadedForPlay);
    AddLocalPlayerIfNone();
    const uint8_t team = Controller().localPlayer->team;
    std::vector<std::string> moves;
    StartedHash(true, &moves);
    // The scroll is the second move, after the reset, and is read back from its text; its time is
    // left unread.
    ASSERT_EQ(moves.size(), 2u);
    int viewX = 0, viewY = 0;
    ASSERT_EQ(std::sscanf(moves[1].c_str(), "scroll %d %d", &viewX, &viewY), 2) << moves[1];
    const int levelHeight = Controller().currentLevel.height;
    // The top edge is 360 above the centre, held between 0 and the level's height less 720. In a
    // level 1000 high, a centre at 500 gives 140, while one at 800 gives 280 and not 440. The
    // inner max keeps the upper limit from falling below the lower one in a level less than 720
    // high, which std::clamp does not allow.
    const int viewTop = std::clamp(viewY - 360, 0, std::max(levelHeight - 720, 0));

    for (uint8_t group : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(group);
        const Trap* start = FindStartTrapOfGroup(group);
        ASSERT_NE(start, nullptr);
        const int x = static_cast<int>(start->x);
        // Looks down pixel by pixel from just below the start until the landscape is hit. If there
        // is no ground the search ends at the level's height, and the assertion after the loop
        // reports it.
        int ground = static_cast<int>(start->y) + 1;
        while (ground < levelHeight && GameLandscape()->HitTestPoint(x, ground) == 0)
            ++ground;
        ASSERT_LT(ground, levelHeight) << "ground below the start";
        EXPECT_LE(ground - static_cast<int>(start->y), static_cast<int>(flimbs::kSafeFallPerScale)) << "the drop kills";
        // The view is centred on the local group's start, so the other group's ground need not be
        // in it.
        if (group == team) {
            EXPECT_GE(ground, viewTop);
            EXPECT_LT(ground, viewTop + 720) << "the ground the flimbs land on is below the starting view";
        }
    }
}

TEST_F(LevelForPlayTest, LonelyMatchOnlyUnderItsConditions)
{
    // The first case meets all the conditions for the lonely step. Each of the others changes
    // exactly one of them, so a failure names the condition that is not respected.
    const struct {
        const char* name;
        int32_t session;
        int publicServer;
        int players;
        bool admin;
        bool frontEnd;
        bool shown;
    } cases[] = {
        {"alone", kSessionNetworked, 1, 1, true, false, true},
        {"local", kSessionLocal, 1, 1, true, false, false},
        {"private", kSessionNetworked, 0, 1, true, false, false},
        {"two", kSessionNetworked, 1, 2, true, false, false},
        {"not admin", kSessionNetworked, 1, 1, false, false, false},
        {"front end", kSessionNetworked, 1, 1, true, true, false},
    };
    std::vector<std::string> opened;
    // Takes over the opening of addresses, so that the test run brings up no browser. It refers to
    // a local list and is therefore removed at the end.
    platform::SetOpenUrlHandler([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.reset();
        world = std::make_unique<TestWorld>();
        // The value lasts for one turn of the loop, so a case does not inherit the setting of the
        // one before.
        ScopedConsoleInt listed("publicServer", c.publicServer);
        Controller().sessionKind = c.session;
        Controller().frontEndFlag = c.frontEnd ? 1 : 0;
        Controller().groups[0].inUse = 1;
        // Player 0 is the local one and the only one who can be admin; further players just raise
        // the number.
        for (int p = 0; p < c.players; ++p) {
            PlayerRecord record;
            record.id = static_cast<uint8_t>(p);
            record.admin = c.admin && p == 0;
            AddOrUpdatePlayer(record, p == 0);
        }
        std::vector<std::string> steps;
        StartLevel([&](const char* step) { steps.push_back(step); });
        EXPECT_EQ(std::find(steps.begin(), steps.end(), std::string("lonely")) != steps.end(), c.shown);
    }
    platform::SetOpenUrlHandler(nullptr);
}

// The last step is stats only with a game server whose state word is 0. A state word of 1 or no
// server at all leaves it out.
TEST_F(LevelForPlayTest, TheGameStartIsReportedOnlyByTheHost)
{
    for (int stateWord : {0, 1}) {
        world.reset();
        world = std::make_unique<TestWorld>();
        SessionRecorder session;
        session.stateWord = stateWord;
        std::vector<std::string> steps;
        StartLevel([&](const char* step) { steps.push_back(step); });
        EXPECT_EQ(steps.back() == "stats", stateWord == 0);
    }
    // The recorder of the loop is gone by now, so this start runs without a game server.
    std::vector<std::string> steps;
    StartLevel([&](const char* step) { steps.push_back(step); });
    EXPECT_NE(steps.back(), "stats") << "no game server";
}

TEST_F(LevelForPlayTest, GameOverView)
{
    ASSERT_EQ(Load(kSample), kLoadedForPlay);
    StartLevel();
    // A value to be overwritten: the test asks only that showing the view changes it.
    Controller().matchResult = 3;
    std::vector<uint32_t> zooms;
    GameViewHooks hooks;
    hooks.gameViewOpen = [] { return true; };
    hooks.zoomToFit = [&](uint32_t ms) { zooms.push_back(ms); };
    SetGameViewHooks(hooks);
    ShowGameOverView();
    EXPECT_EQ(zooms, std::vector<uint32_t>{500});
    EXPECT_NE(Controller().matchResult, 3);
    // The zoom hook refers to the local list, so it must not stay installed after the test.
    ResetGameViewHooks();
}

// Loads and starts the sample, runs 200 updates (a received preview written after 100 when
// asked) and gives the world state hash.
uint64_t RunSample(bool withPreview, int updates = 200)
{
    std::filesystem::create_directories(GetUserPath("Level")); // where the received file lies
    // A fixed seed and a fixed number of updates make the hashes of separate runs comparable.
    SimSrand(11);
    EXPECT_EQ(LoadLevelForPlay({kSample, CrcOf(std::string("Level\\") + kSample + ".flevel")}), kLoadedForPlay);
    AddLocalPlayerIfNone();
    StartLevel();
    for (int update = 0; update < updates; ++update) {
        // Reached after updates 0 to 99 have run, so the file arrives in the middle of the match.
        // A run of 100 updates or fewer would not write it.
        if (withPreview && update == 100) {
            LogCapture log;
            EXPECT_TRUE(WriteReceivedLevelPreview("Level\\m_dm_twin_valleys.flevel")) << log.Copy();
        }
        UpdateWorld();
    }
    return WorldStateHash();
}

// The simulation asks the higher floors only through its hooks: with none filled (a headless
// program without session, HUD or screens) the sample runs to the same state.
TEST_F(LevelForPlayTest, RunsAlikeWithoutTheHigherFloors)
{
    // The reference run, made while the hooks are still filled.
    const uint64_t here = RunSample(false);
    // Empties the hooks for the rest of the test. The member is initialised before the
    // constructor's body runs, so filled holds the old hooks, and the destructor puts them back
    // however the test ends.
    struct HooksEmptied {
        GameHooks filled = CurrentGameHooks();
        HooksEmptied() { CurrentGameHooks() = GameHooks{}; }
        ~HooksEmptied() { CurrentGameHooks() = filled; }
    } emptied;
    // The new world is built with the hooks already empty, so its set-up as well as its updates go
    // without them.
    world.reset();
    world = std::make_unique<TestWorld>();
    EXPECT_EQ(RunSample(false), here);
}

// Runs only inside the child that TwoProcessesEndAlike starts.
TEST_F(LevelForPlayTest, RunChild)
{
    // Null in an ordinary run, where this test has nothing to do and skips itself.
    const char* output = std::getenv(kHashOutput);
    if (!output)
        GTEST_SKIP() << "run by LevelForPlayTest.TwoProcessesEndAlike";
    // Removed first, so that finding the file after the run shows that this run wrote it.
    std::filesystem::remove(GetUserPath("Level\\m_dm_twin_valleys.jpg"));
    const uint64_t hash = RunSample(true);
    EXPECT_TRUE(std::filesystem::is_regular_file(GetUserPath("Level\\m_dm_twin_valleys.jpg")));
    // Written as decimal text, which the parent process reads back into the same integer type.
    std::ofstream(output) << hash << '\n';
}

TEST_F(LevelForPlayTest, TwoProcessesEndAlike)
{
    // The variable is set in the child process; there this test must not start a further child.
    if (std::getenv(kHashOutput))
        GTEST_SKIP();
    const uint64_t here = RunSample(false);
    world.reset();
    world = std::make_unique<TestWorld>();
    EXPECT_EQ(RunSample(true), here) << "a received preview changes nothing";
    world.reset();
    world = std::make_unique<TestWorld>();
    // A shorter run has to end in another state. If it did not, the equal hashes in this test
    // would prove nothing.
    EXPECT_NE(RunSample(false, 150), here) << "the level runs: its state moves on";

    const std::string output = GetUserRoot() + "/level-for-play.txt";
    // The child runs RunChild alone, with the path of the file for its hash in the environment.
    ChildProcess child("LevelForPlayTest.RunChild", {{kHashOutput, output}});
    ASSERT_TRUE(child.Started());
    // The wait is limited, so a child that hangs fails the test instead of blocking it. The exit
    // code is checked before the file, since a failed child may have written no hash or a wrong
    // one.
    ASSERT_TRUE(child.Wait(120000)) << "child run did not end";
    ASSERT_EQ(child.ExitCode(), 0) << "child run failed";
    std::ifstream in(output);
    uint64_t there = 0;
    ASSERT_TRUE(in >> there) << "the child wrote no hash";
    EXPECT_EQ(there, here);
}

} // namespace
