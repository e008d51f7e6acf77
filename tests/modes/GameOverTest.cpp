// The end of a match on the real player profile and platform store in the test's own user
// folder: stats and achievements, result music, the profile's level statistics, totals,
// completion and sessions, the end screens and the upload.
#include "../support/FakeMatch.h"

#include "app/PlayerProfile.h"
#include "app/UserFolders.h"
#include "game/LevelCompletion.h"
#include "modes/CorralTheFlimbMode.h"
#include "modes/MatchEnd.h"
#include "modes/SuperSynergyMode.h"
#include "platform/steam/Steam.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace {

// Plays matches on a fake world with recorded effects, while the profile, the platform store and
// the completion file are real files on disk. Those files outlive a test, so SetUp clears the
// store and the completion file, and each test gets its own profile name. Most tests set up
// `world`, call PlayCorral, which runs a mode from StartMatch to GameOver, and then read the
// outcome from `world`, `effects`, the store and the profile.
class GameOverTest : public MatchFixture {
protected:
    void SetUp() override
    {
        MatchFixture::SetUp();
        SetProgramFolder(FLIMBS_GAME_DIR);
        // The user folder lives as long as the test program: start from an empty store
        // and no completion records.
        std::filesystem::remove_all(GetUserPath("Cache\\Settings\\PlatformStore"));
        // remove() on a file that is not there is no error, so a first run passes here as well.
        std::filesystem::remove(GetUserPath(LevelCompletion::kFile));
        // The store folder has to be emptied before Init is given its path. If Init fails, the
        // assertion ends SetUp, GoogleTest skips the test body, and TearDown still runs.
        ASSERT_TRUE(platform::steam::Init(GetUserPath("Cache\\Settings\\PlatformStore")));
        CurrentProfile().Load(ProfileName());
        world.levelPath = "Level\\s_dm_corral.flevel";
    }
    void TearDown() override
    {
        // The store is shut down before the next SetUp deletes its folder.
        platform::steam::Shutdown();
        MatchFixture::TearDown();
    }
    // Every test plays on a profile of its own.
    static std::string ProfileName()
    {
        // The test SinglePlayerFailure plays on "OverSinglePlayerFailure". GoogleTest has a
        // current test only while one is running, so this must not be called outside SetUp, a test
        // body or TearDown.
        return std::string("Over") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    // The result of GetStat is ignored and the value starts at 0, so callers cannot tell a stat
    // that was never stored from one stored as 0.
    static int32_t Stat(const std::string& name)
    {
        int32_t value = 0;
        platform::steam::GetStat(name, value);
        return value;
    }
    // True only when the store knows the achievement and also reports it as achieved; a failed
    // lookup counts as not achieved.
    static bool Achieved(const std::string& name)
    {
        bool achieved = false;
        return platform::steam::GetAchievement(name, achieved) && achieved;
    }
    // A single-player Corral level whose one exit got `saved` of its 5 flimbs, played for
    // `seconds` with 2 of 2 Qdots.
    void PlayCorral(int32_t saved, uint32_t seconds)
    {
        // Tests call this more than once on the same world. Without the clear, a second play would
        // add another exit for group 0 on top of the first.
        world.exits.clear();
        world.AddExit(0, saved, 5);
        world.trapCounts[kTrapKindQdot] = 2;
        world.levelStartMs = 1000;
        // For 125 seconds the clock stands at 126400 ms, which is 125400 ms after the start. The
        // extra 400 ms check that playtime is stored in whole seconds, here 125.
        world.clockMs = 1000 + seconds * 1000 + 400;
        // Both results are reset so that the values a test reads afterwards come from this play
        // and not from an earlier one.
        world.matchResult = 0;
        world.endStatus = -1;
        CorralTheFlimbMode mode;
        mode.CreateStatsWidget(nullptr);
        mode.StartMatch();
        // Written straight into the mode, after StartMatch. It equals the trap count of 2 set
        // above, so the level's Qdots count as complete.
        mode.qdotCounts[0] = 2;
        mode.GameOver();
    }
    // Keyed by type, so tests can compare the whole set without depending on the order in which
    // the profile returns it.
    static std::map<std::string, int> Best(const std::string& level)
    {
        std::map<std::string, int> best;
        for (const BestStat& stat : CurrentProfile().ReadBestStats(level))
            best[stat.type] = stat.value;
        return best;
    }
};

// Follows one pass through each place it is recorded, then plays a second pass to show which
// figures add up, which count once and which keep the better value.
TEST_F(GameOverTest, SinglePlayerPassRecordsTheLevel)
{
    // The best "Time" is kept in updates and comes from this counter, while the playtime total
    // comes from the clock. That is why 300 and 125 both appear below for the same play.
    world.updateCounter = 300;
    PlayCorral(5, 125);
    EXPECT_EQ(world.matchResult, 6);
    EXPECT_EQ(world.endStatus, 1);
    EXPECT_EQ(effects.music, (std::vector<std::string>{"single_vic01.ogg"}));
    EXPECT_EQ(effects.playbackRequests.size(), 1u);
    ASSERT_EQ(effects.popups.size(), 1u);
    EXPECT_EQ(effects.popups[0].kind, EndOfLevelPopup::Kind::MatchResult);
    EXPECT_EQ(effects.popups[0].text, "You have passed this puzzle!");
    EXPECT_EQ(effects.uploads, (std::vector<std::string>{world.levelPath}));
    // The level has no puzzle in the archive to unlock: recorded, and nothing said of it.
    EXPECT_TRUE(effects.notices.empty());
    EXPECT_TRUE(LevelCompletion::IsComplete(world.levelPath));
    EXPECT_EQ(Stat("puzzle_complete"), 1);

    // What reached the disk: load the profile again.
    ASSERT_TRUE(CurrentProfile().Load(ProfileName()));
    PlayerProfile& profile = CurrentProfile();
    // With false, a level that has no statistics gives a null pointer and no node is created, so
    // the check below proves that the match wrote it.
    std::unique_ptr<LevelStats> stats = profile.GetLevelStatsNode(world.levelPath, false);
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->nAttempts, 1);
    EXPECT_EQ(stats->nPasses, 1);
    EXPECT_TRUE(stats->qdotsObtained);
    EXPECT_EQ(stats->groupID, 0);
    const SingleplayerTotals totals = profile.LoadSingleplayerTotals();
    EXPECT_EQ(totals.playtimeTotal, 125);
    EXPECT_EQ(totals.qdotsTotal, 2);
    const std::vector<SessionRecord> sessions = profile.Sessions(world.levelPath);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_TRUE(sessions[0].passed);
    EXPECT_EQ(sessions[0].playback, "s_dm_fixture-1.flimbs");
    EXPECT_EQ(sessions[0].savedFlimbs, 5);
    EXPECT_EQ(sessions[0].time.size(), 19u);
    // Figures of 0, such as Lost and Morphs, are stored too, so a pass leaves all five entries.
    EXPECT_EQ(Best(world.levelPath),
              (std::map<std::string, int>{{"Qdots", 2}, {"Flimbs", 5}, {"Lost", 0}, {"Morphs", 0}, {"Time", 300}}));

    // A second pass: no new completion, one more session, the better time kept.
    world.updateCounter = 200;
    effects.notices.clear();
    PlayCorral(5, 10);
    EXPECT_EQ(Stat("puzzle_complete"), 1);
    EXPECT_TRUE(effects.notices.empty());
    EXPECT_EQ(CurrentProfile().Sessions(world.levelPath).size(), 2u);
    EXPECT_EQ(CurrentProfile().LoadSingleplayerTotals().qdotsTotal, 2) << "the Qdots count once";
    // 125 seconds from the first pass plus 10 from the second: playtime grows with each play, even
    // on a level already passed.
    EXPECT_EQ(CurrentProfile().LoadSingleplayerTotals().playtimeTotal, 135);
    EXPECT_EQ(Best(world.levelPath)["Time"], 200);
}

// One flimb short of the five required is a failure. The attempt and its 30 seconds still count,
// but no pass, completion or best figure is stored.
TEST_F(GameOverTest, SinglePlayerFailure)
{
    PlayCorral(4, 30);
    EXPECT_EQ(world.matchResult, 5);
    EXPECT_EQ(world.endStatus, 129);
    EXPECT_EQ(effects.music, (std::vector<std::string>{"single_lose01.ogg"}));
    EXPECT_TRUE(effects.uploads.empty()) << "only a pass is uploaded";
    EXPECT_FALSE(LevelCompletion::IsComplete(world.levelPath));
    EXPECT_EQ(Stat("puzzle_complete"), 0);
    EXPECT_TRUE(Best(world.levelPath).empty());
    std::unique_ptr<LevelStats> stats = CurrentProfile().GetLevelStatsNode(world.levelPath, false);
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->nAttempts, 1);
    EXPECT_EQ(stats->nPasses, 0);
    // The play held 2 of 2 Qdots, yet a failed play does not mark them as obtained.
    EXPECT_FALSE(stats->qdotsObtained);
    EXPECT_EQ(CurrentProfile().LoadSingleplayerTotals().playtimeTotal, 30);
}

// Checks the final level's achievements and the order of its pop-ups: the match result, then those
// from the unlock hook in the order given, then the final video.
TEST_F(GameOverTest, FinalLevelSpeedrunAndUnlockPopupsInOrder)
{
    // The hook supplies two pop-ups for a pass and none for a failure, so the test controls what
    // goes between the result and the video.
    SetUnlockHook([](const std::string&, bool passed, const BonusGains&) {
        std::vector<EndOfLevelPopup> popups;
        if (passed) {
            popups.push_back({EndOfLevelPopup::Kind::FlimbMasterUnlocked, "Gruff"});
            popups.push_back({EndOfLevelPopup::Kind::BonusItemUnlocked, "Top hat"});
        }
        return popups;
    });
    // The last figure is the playtime so far: 5000 + 399 gives 5399, one second under the limit.
    // The second figure is 9 here and 0 in the next test, where ACH_FM_EASY is not given.
    CurrentProfile().SetSingleplayerTotals({0, 9, 0, 5000});
    world.levelPath = "Level\\Beatall.flevel";
    PlayCorral(5, 399); // 5399 s in all
    EXPECT_TRUE(Achieved("ACH_SPEEDRUN"));
    // The stat holds the playtime over all levels, with the play just finished included, and not
    // the time of this level alone.
    EXPECT_EQ(Stat("speedrun"), 5399);
    EXPECT_TRUE(Achieved("ACH_FM_EASY"));
    EXPECT_TRUE(Achieved(kFinalBossAchievement));
    ASSERT_EQ(effects.popups.size(), 4u);
    EXPECT_EQ(effects.popups[0].kind, EndOfLevelPopup::Kind::MatchResult);
    EXPECT_EQ(effects.popups[1].text, "Gruff");
    EXPECT_EQ(effects.popups[2].text, "Top hat");
    EXPECT_EQ(effects.popups[3].kind, EndOfLevelPopup::Kind::FinalVideo);
    EXPECT_EQ(std::count(effects.effects.begin(), effects.effects.end(), 19), 1) << "one sound for the first pop-up";
    EXPECT_TRUE(platform::steam::statsChanged);
}

// 5000 + 400 gives exactly 5400, which is already too slow: the total must stay below the limit.
// The final boss achievement does not depend on the time.
TEST_F(GameOverTest, NoSpeedrunAtOrPast5400Seconds)
{
    CurrentProfile().SetSingleplayerTotals({0, 0, 0, 5000});
    world.levelPath = "Level\\Beatall.flevel";
    PlayCorral(5, 400);
    EXPECT_FALSE(Achieved("ACH_SPEEDRUN"));
    EXPECT_FALSE(Achieved("ACH_FM_EASY"));
    EXPECT_TRUE(Achieved(kFinalBossAchievement));
}

TEST_F(GameOverTest, BossSkillAchievements)
{
    PlayerProfile& profile = CurrentProfile();
    // Passing true creates the missing node, so 21 different levels end up in the profile with
    // skill 1.
    for (int i = 0; i < 21; ++i) {
        std::unique_ptr<LevelStats> stats = profile.GetLevelStatsNode("Level\\s_ar_boss" + std::to_string(i), true);
        profile.SaveSkillLevel(*stats, 1);
    }
    EXPECT_EQ(profile.CountLevelsWithSkill(1), 21);
    PlayCorral(4, 10);
    EXPECT_FALSE(Achieved("ACH_FM_MEDIUM")) << "only in a FlimbMaster match";
    // The game type is all that changes between the two plays. Both save 4 of 5 flimbs, so the
    // achievement does not need a pass.
    world.gameType = 4;
    PlayCorral(4, 10);
    EXPECT_TRUE(Achieved("ACH_FM_MEDIUM"));
    EXPECT_FALSE(Achieved("ACH_FM_HARD"));
}

// Runs several matches in one test, each on a new store and a new world, with the local player in
// group 0.
TEST_F(GameOverTest, MultiplayerStatsAndTheEndScreen)
{
    struct Case {
        const char* what;
        int players;
        std::vector<int32_t> saved; // of groups 0, 1, 2 ...
        int32_t localScore;
        int wins, losses;
        bool multiWin, multiSafe, multi8;
    };
    // ACH_MULTI_WIN needs more than a win against one opponent, ACH_MULTISAFE comes with a win at
    // a local score of 0, and ACH_MULTI_8 is given for a match of eight even when it is lost.
    const Case cases[] = {
        {"win of three", 3, {6, 2, 1}, 4, 1, 0, true, false, false},
        {"win of two", 2, {6, 2}, 4, 1, 0, false, false, false},
        {"safe win", 3, {6, 2, 1}, 0, 1, 0, true, true, false},
        {"loss", 3, {1, 6, 1}, 4, 0, 1, false, false, false},
        {"loss of eight", 8, {1, 6, 1, 0, 0, 0, 0, 0}, 4, 0, 1, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The store is emptied for each case because mp_wins and mp_loss add up. Without this the
        // second win would read 2 instead of 1.
        platform::steam::Shutdown();
        std::filesystem::remove_all(GetUserPath("Cache\\Settings\\PlatformStore"));
        ASSERT_TRUE(platform::steam::Init(GetUserPath("Cache\\Settings\\PlatformStore")));
        // Assigning a new world drops the players, exits and scores of the previous case; the
        // lists in `effects` are cleared separately.
        FakeMatchWorld fresh;
        world = fresh;
        effects.endScreens.clear();
        effects.music.clear();
        world.multiplayer = true;
        for (int p = 0; p < c.players; ++p) {
            world.AddPlayer(p, p, "p" + std::to_string(p));
            // Each player is alone in a group with the same number. Groups beyond the end of the
            // `saved` list get an exit with 0 flimbs.
            world.AddExit(p, p < int(c.saved.size()) ? c.saved[size_t(p)] : 0, 0);
        }
        world.stats[0].score = c.localScore;
        CorralTheFlimbMode mode;
        mode.GameOver();
        EXPECT_EQ(Stat("mp_wins"), c.wins);
        EXPECT_EQ(Stat("mp_loss"), c.losses);
        EXPECT_EQ(Achieved("ACH_MULTI_WIN"), c.multiWin);
        EXPECT_EQ(Achieved("ACH_MULTISAFE"), c.multiSafe);
        EXPECT_EQ(Achieved("ACH_MULTI_8"), c.multi8);
        ASSERT_EQ(effects.endScreens.size(), 1u);
        EXPECT_EQ(effects.endScreens[0].size(), size_t(c.players));
        // In the wins group 0 leads with 6 flimbs; in the losses group 1 has the 6 and group 0
        // only 1.
        EXPECT_EQ(effects.endScreens[0][0].group, c.wins ? 0 : 1) << "the winner first";
        EXPECT_EQ(effects.music, (std::vector<std::string>{c.wins ? "multi_vic01.ogg" : "multi_lose00.ogg"}));
        EXPECT_TRUE(effects.popups.empty());
        EXPECT_TRUE(effects.uploads.empty());
    }
    EXPECT_TRUE(CurrentProfile().Sessions(world.levelPath).empty()) << "a match leaves the level statistics alone";
}

TEST_F(GameOverTest, MusicOfEachResult)
{
    // An editor test leaves no level statistics, so the loop can publish eight results without
    // filling the profile.
    world.editorTest = true;
    const std::map<int, std::string> music = {{1, "multi_vic01.ogg"},   {2, "multi_lose00.ogg"},
                                              {3, "multi_tie01.ogg"},   {4, "multi_lose00.ogg"},
                                              {5, "single_lose01.ogg"}, {6, "single_vic01.ogg"}};
    // Codes 0 and 7 lie just outside the table on either side and must play nothing.
    for (int code = 0; code <= 7; ++code) {
        SCOPED_TRACE(code);
        effects.music.clear();
        SuperSynergyMode mode;
        mode.SetResult(code, 255);
        mode.PublishResult();
        const auto it = music.find(code);
        EXPECT_EQ(effects.music, it == music.end() ? std::vector<std::string>{} : std::vector<std::string>{it->second});
    }
}

// Two plays on the same world: the editor test leaves no trace in the profile, while the
// spectator's play is still entered as a session.
TEST_F(GameOverTest, EditorTestPlaysAndSpectatorsKeepNoRecord)
{
    world.editorTest = true;
    PlayCorral(5, 20);
    EXPECT_EQ(effects.playbackRequests, std::vector<std::string>{"editor-test-level"})
        << "a test play's recording is kept under its own name, for a review";
    EXPECT_TRUE(effects.uploads.empty());
    EXPECT_EQ(effects.popups.size(), 1u) << "the result pop-up still shows";
    EXPECT_FALSE(CurrentProfile().GetLevelStatsNode(world.levelPath, false));
    EXPECT_FALSE(LevelCompletion::IsComplete(world.levelPath));

    world.editorTest = false;
    world.spectator = true;
    // The editor test has already left a request in this list, which would otherwise be taken for
    // the spectator's.
    effects.playbackRequests.clear();
    PlayCorral(5, 20);
    EXPECT_TRUE(effects.playbackRequests.empty()) << "a spectator saves no recording";
    // Exactly one session: it belongs to the spectator's play, since the editor test before it
    // added none.
    ASSERT_EQ(CurrentProfile().Sessions(world.levelPath).size(), 1u);
    EXPECT_EQ(CurrentProfile().Sessions(world.levelPath)[0].playback, "");
}

// With the HUD open, GameOver closes its pop-ups once, even for an editor test.
TEST_F(GameOverTest, HudPopupsCloseFirst)
{
    effects.hudOpen = true;
    world.editorTest = true;
    PlayCorral(5, 1);
    EXPECT_EQ(effects.popupCloses, 1);
}

} // namespace
