// The client's recording, saved playbacks, the playback slots and their feeding.
#include "../support/LogCapture.h"
#include "../support/TestWorld.h"

#include "app/GameClock.h"
#include "app/GameException.h"
#include "app/UserFolders.h"
#include "game/GameController.h"
#include "game/LevelGlobals.h"
#include "game/LevelNames.h"
#include "session/NetInfoFile.h"
#include "modes/ModeServices.h"
#include "session/ClientCommandState.h"
#include "session/GameClient.h"
#include "session/NetInfoFile.h"
#include "session/SessionConsole.h"
#include "session/SessionGame.h"
#include "world/AnimationSpec.h"
#include "world/Flimb.h"
#include "world/FlimbTable.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using Records = std::vector<std::vector<uint8_t>>;

// Stands in for a loaded level by setting the inherited name and nothing else. The fixture gives
// it the same name that the tests pass to OpenTempRecording and that RecordSome puts in its first
// record.
class NamedLevel : public SessionGameState {
public:
    explicit NamedLevel(const std::string& name) { loaded_.name = name; }
};

// Most tests here go through the same chain: open the temporary recording, write records into it,
// save it under a name, load that file into a slot, then run the slot. The command state and the
// session game are global, so each test starts from a reset state and leaves none of its own
// behind.
class PlaybackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCommandState();
        SetSessionGame(&level);
    }
    // Discarding comes first, while the command state still holds the recording. Tests that
    // discarded it themselves, or never opened one, pass through here too. The session game
    // pointer must be cleared because it points at the level member, which dies with the fixture.
    void TearDown() override
    {
        GameClient::DiscardTempRecording();
        ResetCommandState();
        SetSessionGame(nullptr);
    }
    // Copies the record into a plain vector, so that recorded, saved and loaded commands can be
    // compared byte by byte with ==.
    static std::vector<uint8_t> Bytes(const NetRecord& r) { return {r.data(), r.data() + r.size()}; }
    // Records a level's worth of commands into the temporary recording.
    Records RecordSome(int ticks)
    {
        // A recording must already be open, since its pointer is used unchecked; callers assert
        // OpenTempRecording first. The result is the expected content of the recording: three
        // opening records plus one per tick, so RecordSome(5) returns 8.
        Records written;
        const NetRecord records[] = {MakeGameData("kpt_caves.flevel", 7, 0), MakeStartGame({1, 1}),
                                     MakeUpdateFlimbType(3, 2, 'X', 0)};
        for (const NetRecord& r : records) {
            CommandState().recording->WriteRecord(r.data());
            written.push_back(Bytes(r));
        }
        for (int i = 0; i < ticks; ++i) {
            // Byte 1 carries the update's number, counted from 0, so five ticks are stamped 0 to
            // 4. As a single byte it would wrap after 255.
            const NetRecord tick = MakeUpdateFlimbs().U8(1, uint8_t(i));
            CommandState().recording->WriteRecord(tick.data());
            written.push_back(Bytes(tick));
        }
        return written;
    }
    static Records ReadFile(const std::string& path)
    {
        NetInfoFileReader reader;
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns Records.
        EXPECT_TRUE(reader.Open(path)) << path;
        Records records;
        // A null record ends the loop. Each record is copied out at its own length, so the result
        // does not depend on the reader's memory.
        while (const uint8_t* r = reader.ReadRecord())
            records.emplace_back(r, r + RecordLength(r));
        return records;
    }
    // The tests handle game paths with backslashes; GetUserPath turns one into the real location
    // before the file system is asked.
    static bool Exists(const std::string& gamePath) { return fs::exists(GetUserPath(gamePath)); }

    TestWorld world;
    LogCapture log;
    NamedLevel level{"kpt_caves.flevel"};
};

TEST_F(PlaybackTest, ASavedPlaybackHoldsTheRecordingThenTheCameraAndTheEnd)
{
    ASSERT_TRUE(GameClient::OpenTempRecording("kpt_caves.flevel"));
    const Records written = RecordSome(5);
    ASSERT_TRUE(GameClient::SavePlayback("mine"));
    const std::string path = PlaybackFolder() + "mine.flimbs";
    EXPECT_TRUE(log.Contains("Saved to " + path + "\n"));
    const Records saved = ReadFile(path);
    // Five ticks give 8 recorded commands, so the file holds 10: the save appends a camera record
    // and an end record.
    ASSERT_EQ(saved.size(), written.size() + 2);
    EXPECT_EQ(Records(saved.begin(), saved.end() - 2), written);
    EXPECT_EQ(saved[saved.size() - 2][0], kCmdCameraView);
    const auto& end = saved.back();
    EXPECT_EQ(end, Bytes(MakeNetLoad(0, 1)));
    EXPECT_FALSE(Exists(path + ".part"));

    // The recording goes on after a save (stamped in the last recorded update).
    const NetRecord more = MakeGulpChange(3, true).U8(1, 4);
    CommandState().recording->WriteRecord(more.data());
    // Saving under the same name again replaces the earlier file. It now holds 8 commands, the
    // extra one and one closing pair, 11 in all; the pair from the first save did not get into the
    // recording itself.
    ASSERT_TRUE(GameClient::SavePlayback("mine"));
    EXPECT_EQ(ReadFile(path).size(), written.size() + 3);

    // Loading gives back exactly the recorded commands: the camera and the end are not
    // commands a client records.
    GameClient::LoadPlayback(path);
    Records loaded;
    for (const NetRecord& r : CommandState().slots[0].records)
        loaded.push_back(Bytes(r));
    Records expected = written;
    expected.push_back(Bytes(more));
    EXPECT_EQ(loaded, expected);
    // The length counts updates, not records: 9 commands were loaded, but just 5 of them are
    // UPDATE_FLIMBS.
    EXPECT_EQ(CommandState().playbackLength, 5u);
}

// GAMEOVER ends the level's recording: what came before it is kept whole, GAMEOVER itself
// is no command a client records, and a later save still holds the recording.
class GameOverRecord : public PlaybackTest {};

TEST_F(GameOverRecord, GameOverClosesTheRecordingWithoutItself)
{
    ASSERT_TRUE(GameClient::OpenTempRecording("kpt_caves.flevel"));
    const Records written = RecordSome(3);
    EXPECT_EQ(ExecuteCommand(MakeGameOver(3).data()), 0);
    EXPECT_TRUE(log.Contains("The game is over"));
    // Either outcome counts as closed: the recording object is gone, or it is still there with its
    // file shut. The null test comes first so that IsOpen is not called through an empty pointer.
    EXPECT_TRUE(!CommandState().recording || !CommandState().recording->IsOpen()) << "closed at the game over";
    EXPECT_FALSE(NetCommandTable[kCmdGameOver].clientRecords);
    // This reads the temporary recording itself, not a saved copy, so no camera or end record
    // follows the commands and the whole file must equal what was written.
    const Records recorded = ReadFile(PlaybackFolder() + "temp.flimbs");
    EXPECT_EQ(recorded, written);
    for (const auto& record : recorded)
        EXPECT_NE(record[0], kCmdGameOver);
}

TEST_F(PlaybackTest, PlaybackNamesFollowTheirRules)
{
    ASSERT_TRUE(GameClient::OpenTempRecording("kpt_caves.flevel"));
    RecordSome(1);
    const std::string folder = PlaybackFolder();
    EXPECT_EQ(folder, "Profiles\\default-profile\\Playbacks\\");
    // An empty name is built from the level name without its extension plus a three-digit number.
    // Asking for the path reserves nothing; the number moves from 000 to 001 once a save has
    // created the first file.
    EXPECT_EQ(GameClient::PlaybackPath(""), folder + "kpt_caves_000.flimbs");
    ASSERT_TRUE(GameClient::SavePlayback(""));
    EXPECT_EQ(GameClient::PlaybackPath(""), folder + "kpt_caves_001.flimbs");
    ASSERT_TRUE(GameClient::SavePlayback(""));
    EXPECT_TRUE(Exists(folder + "kpt_caves_000.flimbs"));
    EXPECT_TRUE(Exists(folder + "kpt_caves_001.flimbs"));
    // A name starting with a dollar sign goes to the Abnormal subfolder. With the second argument
    // true, the text is taken as a finished path and returned unchanged.
    EXPECT_EQ(GameClient::PlaybackPath("$turn"), folder + "Abnormal\\$turn.flimbs");
    EXPECT_EQ(GameClient::PlaybackPath("Level\\x.flimbs", true), "Level\\x.flimbs");
    // Each of these could lead out of the playback folder, by a separator, a drive colon or a
    // parent step. A refused name yields an empty path, and the save returns false.
    for (const char* bad : {"..\\..\\x", "a/b", "c:x", ".."}) {
        EXPECT_EQ(GameClient::PlaybackPath(bad), "") << bad;
        EXPECT_FALSE(GameClient::SavePlayback(bad)) << bad;
    }
    EXPECT_TRUE(log.Contains("Refused playback name [..\\..\\x]"));
}

TEST_F(PlaybackTest, AFailedSaveSaysSoAndLeavesNoFile)
{
    ASSERT_TRUE(GameClient::OpenTempRecording("kpt_caves.flevel"));
    RecordSome(2);
    // The target's place is taken by a folder: the finished copy cannot be put there.
    const std::string path = PlaybackFolder() + "broken.flimbs";
    fs::create_directories(GetUserPath(path));
    EXPECT_FALSE(GameClient::SavePlayback("broken"));
    EXPECT_TRUE(log.Contains("Failed to save to " + path + ". Couldn't open file.\n"));
    // The failed save must leave the folder that was in its way untouched, as well as clean up its
    // own partial file.
    EXPECT_TRUE(fs::is_directory(GetUserPath(path)));
    EXPECT_FALSE(Exists(path + ".part"));
    // Without a recording there is nothing to save.
    GameClient::DiscardTempRecording();
    EXPECT_FALSE(GameClient::SavePlayback("none"));
    EXPECT_FALSE(Exists(PlaybackFolder() + "none.flimbs"));
}

TEST_F(PlaybackTest, LoadingFillsEightSlotsAndRefusesBadFiles)
{
    ASSERT_TRUE(GameClient::OpenTempRecording("kpt_caves.flevel"));
    RecordSome(3);
    ASSERT_TRUE(GameClient::SavePlayback("eight"));
    const std::string path = PlaybackFolder() + "eight.flimbs";
    // The same file may be loaded repeatedly; each load takes another slot until all are in use,
    // and one more load throws instead of replacing a slot.
    for (int i = 0; i < kPlaybackSlotCount; ++i)
        GameClient::LoadPlayback(path);
    try {
        GameClient::LoadPlayback(path);
        ADD_FAILURE() << "a ninth playback was loaded";
    } catch (const GameException& e) {
        EXPECT_STREQ(e.what(), "There are no open playback slots");
    }
    // The slots must be emptied here, or the loads below would meet full slots instead of bad
    // files, and the final check on slot 0 could not hold.
    GameClient::ClearPlaybackSlots();

    // Turns the exception into its text, so each bad file can be checked by its exact message; a
    // load that succeeds returns "loaded" and fails the comparison.
    const auto failure = [](const std::string& file) {
        try {
            GameClient::LoadPlayback(file);
        } catch (const GameException& e) {
            return std::string(e.what());
        }
        return std::string("loaded");
    };
    EXPECT_EQ(failure("Cache\\Log\\missing.flimbs"), "Playback file [Cache\\Log\\missing.flimbs] is damaged or missing");
    NetInfoFileWriter writer;
    ASSERT_TRUE(writer.Open("Cache\\Log\\invalid.flimbs"));
    writer.WriteRecord(MakeUpdateFlimbs().data());
    // A valid record gets its command byte overwritten, so the file opens normally and its first
    // record reads well. The load must fail at the second record and name the byte where that one
    // starts.
    NetRecord alien = MakeChecksum(0);
    alien[0] = 50;
    writer.WriteRecord(alien.data());
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(failure("Cache\\Log\\invalid.flimbs"), "Playback file [Cache\\Log\\invalid.flimbs] is damaged at byte 18: a record of command 50 is not valid (invalid type)");
    // The valid first record must not stay behind in the slot when a later record makes the load
    // fail.
    EXPECT_TRUE(CommandState().slots[0].Free());
}

TEST_F(PlaybackTest, RunningAndSeekingCountUpdates)
{
    ASSERT_TRUE(GameClient::OpenTempRecording("kpt_caves.flevel"));
    RecordSome(10);
    ASSERT_TRUE(GameClient::SavePlayback("run"));
    GameClient::DiscardTempRecording();
    GameClient::LoadPlayback(PlaybackFolder() + "run.flimbs");
    // RunPlayback takes a number of updates to run, while SeekPlayback takes the update to arrive
    // at: running 4 and seeking to 7 leaves the counter at 7, not 11.
    GameClient::RunPlayback(4);
    EXPECT_EQ(World().clock.updateCounter, 4u);
    GameClient::SeekPlayback(7);
    EXPECT_EQ(World().clock.updateCounter, 7u);
    EXPECT_FALSE(CommandState().playbackEnded);
    // A count beyond the recording's length stops at its end, here after the 3 updates left of 10,
    // and sets the ended flag.
    GameClient::RunPlayback(UINT32_MAX);
    EXPECT_EQ(World().clock.updateCounter, 10u);
    EXPECT_TRUE(CommandState().playbackEnded);
}

TEST_F(PlaybackTest, AJumpToTheEndEndsThePlaybackSessionAndARewindStartsOver)
{
    EXPECT_FALSE(GameClient::RewindPlayback()) << "nothing loaded";
    ASSERT_TRUE(GameClient::OpenTempRecording("kpt_caves.flevel"));
    RecordSome(6);
    ASSERT_TRUE(GameClient::SavePlayback("jump"));
    GameClient::DiscardTempRecording();
    GameClient::LoadPlayback(PlaybackFolder() + "jump.flimbs");
    CommandState().sessionKind = kPlaybackPaused;
    // Exactly the recording's length: the session ends although no further run asked.
    GameClient::RunPlayback(6);
    EXPECT_EQ(World().clock.updateCounter, 6u);
    EXPECT_TRUE(CommandState().playbackEnded);
    EXPECT_EQ(CommandState().sessionKind, kPlaybackFinished);

    // Rewinding keeps the loaded records, puts the cursor back to the first one and clears the
    // ended flag. With no playback loaded it returned false above.
    ASSERT_TRUE(GameClient::RewindPlayback());
    EXPECT_EQ(CommandState().slots[0].cursor, 0u);
    EXPECT_FALSE(CommandState().playbackEnded);
    // A live session is never ended by a run.
    CommandState().sessionKind = kSessionLive;
    GameClient::RunPlayback(UINT32_MAX);
    EXPECT_EQ(CommandState().sessionKind, kSessionLive);
}

int g_returns = 0;

TEST_F(PlaybackTest, ThePlaybackReturnCallbackRunsOnce)
{
    EXPECT_FALSE(RunPlaybackReturnCallback());
    SetPlaybackReturnCallback([] { ++g_returns; });
    EXPECT_TRUE(RunPlaybackReturnCallback());
    // The first run used up the callback, so the second finds none and returns false, just as
    // before one was set.
    EXPECT_FALSE(RunPlaybackReturnCallback());
    EXPECT_EQ(g_returns, 1);
}

uint32_t g_fakeNow = 0;
// A settable time source: the clock moves when a test changes g_fakeNow, so pacing can be checked
// without waiting.
uint32_t FakeClock()
{
    return g_fakeNow;
}

TEST_F(PlaybackTest, APlaybackSessionThatFallsBehindReplaysAtMostFiveUpdatesAtOnce)
{
    ASSERT_TRUE(GameClient::OpenTempRecording("kpt_caves.flevel"));
    RecordSome(20);
    ASSERT_TRUE(GameClient::SavePlayback("slow"));
    GameClient::DiscardTempRecording();
    GameClient::LoadPlayback(PlaybackFolder() + "slow.flimbs");
    // The source is set before Start, so the clock begins at the fake time 0 and the later jump to
    // 1000 counts as elapsed time.
    gameClock.SetSource(FakeClock);
    gameClock.Start();
    SetLagSetting(60, false);
    CommandState().sessionKind = kPlaybackPlaying;
    g_fakeNow = 1000;
    RunClientCommands(); // far behind: five updates, then it waits
    EXPECT_EQ(World().clock.updateCounter, 5u);
    // The time has not moved and the burst dropped the remaining backlog, so this call runs
    // nothing.
    RunClientCommands();
    EXPECT_EQ(World().clock.updateCounter, 5u);
    // A step of 61 is just above the lag setting of 60, enough for one update.
    g_fakeNow += 61;
    RunClientCommands();
    EXPECT_EQ(World().clock.updateCounter, 6u);
    g_fakeNow += 10000;
    RunClientCommands();
    EXPECT_EQ(World().clock.updateCounter, 11u);
    RunClientCommands(); // the burst re-based the playback clock: it waits a pulse
    EXPECT_EQ(World().clock.updateCounter, 11u);
    // Nine updates are left after 11 of 20, so the ninth step reaches the end; the remaining steps
    // must leave the counter at 20.
    for (int i = 0; i < 20; ++i) {
        g_fakeNow += 61;
        RunClientCommands();
    }
    EXPECT_EQ(World().clock.updateCounter, 20u);
    EXPECT_EQ(CommandState().sessionKind, kPlaybackFinished);
    // The clock and the lag setting are global and TearDown does not touch them, so the test puts
    // them back itself. The checks after the change are EXPECTs, which do not return early, so a
    // failed one still gets here.
    gameClock.SetSource(nullptr);
    gameClock.Start();
    SetLagSetting(75, false);
}

TEST_F(PlaybackTest, GhostSlotsFeedOneUpdatePerCallShiftedOnACopy)
{
    constexpr int kMultiverse = 4;
    ASSERT_NE(CreateCurrentGameMode(kMultiverse), nullptr);
    // The live flimb has id 10007 while the records below say 7: a ghost's ids are shifted by
    // 10000 when its commands are fed to the live game.
    Flimb* ghost = AddFlimb(50, 50, 10007, 0, kWalk, 0, kFlimbStartEnergy, 0, 1);
    ASSERT_NE(ghost, nullptr);
    PlaybackSlot& slot = CommandState().slots[0];
    slot.records.clear();
    // The slot is filled by hand with two updates: records 0 to 2 form the first, with a chat that
    // ghosts skip, and records 3 and 4 the second.
    for (const NetRecord& r : {MakeUpdateFlimbType(7, kMold, 'X', 0), MakeChat("not for ghosts", 0, 0, 0),
                               MakeUpdateFlimbs(), MakeDecoration("tophat", 7), MakeUpdateFlimbs()})
        slot.records.push_back(r);
    slot.cursor = 0;

    PumpPlayback(true);
    EXPECT_EQ(ghost->type, kMold);
    EXPECT_EQ(slot.cursor, 3u);                        // one update, up to its UPDATE_FLIMBS
    EXPECT_EQ(World().clock.updateCounter, 0u);       // which the live game does not run
    EXPECT_EQ(GetU16(slot.records[0].data(), 6), 7u); // the stored record keeps its id
    // The decoration belongs to the second update, so it must not show after the first call.
    EXPECT_EQ(ghost->overlaySet, nullptr);

    PumpPlayback(true);
    EXPECT_EQ(ghost->overlaySet, FindDecorationAnimation("tophat"));
    EXPECT_TRUE(slot.records.empty()); // an ended ghost slot is freed
    ClearCurrentGameMode();
}

// In a FlimbMaster's recording, the recorded player's group order is the FlimbMaster's; an
// order of the recorded match's FlimbMaster group itself (its concession) stays out.
TEST_F(PlaybackTest, GhostGroupOrdersAreTheRecordedPlayersOnly)
{
    constexpr int kMultiverse = 4;
    ASSERT_NE(CreateCurrentGameMode(kMultiverse), nullptr);
    const int flimbMaster = CurrentLevelGlobals().flimbMasterGroup;
    // Picks a group that differs from the FlimbMaster's, whichever number that has.
    const int player = flimbMaster == 0 ? 1 : 0;
    PlaybackSlot& slot = CommandState().slots[0];
    // With 'B' the first argument is a group rather than a flimb id. The first update holds the
    // FlimbMaster group's own order, the second the player's, so each call tests one of them.
    slot.records = {MakeUpdateFlimbType(int16_t(flimbMaster), 2, 'B', 0), MakeUpdateFlimbs(),
                    MakeUpdateFlimbType(int16_t(player), 2, 'B', 0), MakeUpdateFlimbs()};
    slot.cursor = 0;

    PumpPlayback(true);
    for (uint8_t detonated : Controller().detonation)
        EXPECT_EQ(detonated, 0) << "the recorded FlimbMaster's own order stays out";
    PumpPlayback(true);
    // The player's order arrives under the FlimbMaster's group, and the player's own group in the
    // live game stays at 0.
    EXPECT_EQ(Controller().detonation[size_t(flimbMaster)], 1);
    EXPECT_EQ(Controller().detonation[size_t(player)], 0);
    ClearCurrentGameMode();
}

} // namespace
