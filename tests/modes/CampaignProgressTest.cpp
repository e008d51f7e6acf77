// Campaign progress at the end of a single-player level: a first pass adds the node's
// points once, a FlimbMaster's final level its one medallion fragment once, the session
// keeps both, the FlimbMasters the gains open are announced and the outro follows.
#include "../support/FakeMatch.h"

#include "app/PlayerProfile.h"
#include "app/UserFolders.h"
#include "game/FlimbMasterLevelList.h"
#include "game/GameServices.h"
#include "modes/CorralTheFlimbMode.h"
#include "modes/MatchEnd.h"
#include "modes/ModeServices.h"
#include "platform/steam/Steam.h"
#include "tests/support/LevelFixture.h"

#include <filesystem>

namespace {

// Makes the text of a FlimbMaster's own level: the global flag marks it, one trap holds the name,
// picture and thresholds, and the traps for its levels follow. The name goes into the XML as it
// is, so it must not contain markup characters.
std::string CampaignBossLevel(const std::string& name, int minPoints, int minFragments, const std::string& levelTraps)
{
    LevelParts parts;
    parts.globals = "<flimbmaster>1</flimbmaster>";
    parts.traps = "<trap><type>FlimbMaster</type><enabled>1</enabled><flimbmaster_name>" + name +
                  "</flimbmaster_name><minpoints>" + std::to_string(minPoints) + "</minpoints><minfragments>" +
                  std::to_string(minFragments) + "</minfragments><image_filename>Graphics\\Boss\\" + name +
                  ".png</image_filename></trap>" + levelTraps;
    return parts.Text();
}

std::string CampaignLevelTrap(const std::string& file, bool final = false)
{
    return "<trap><type>Level</type><level_filename>" + file + "</level_filename><final_level>" +
           (final ? "1" : "0") + "</final_level></trap>";
}

// Sets up a campaign of three FlimbMasters: Gardener is open from the start, Moon needs 20 points,
// and Hidden needs 20 points and one fragment. The tests play levels through a real mode on a fake
// world and then read the profile and the recorded pop-ups.
class CampaignProgress : public LevelFixture {
protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        SetMatchWorld(&match);
        SetMatchEffects(&effects);
        SetProgramFolder(FLIMBS_GAME_DIR);
        // The platform store is wiped before Init opens it, so nothing saved by an earlier run can
        // count as a first pass.
        std::filesystem::remove_all(GetUserPath("Cache\\Settings\\PlatformStore"));
        ASSERT_TRUE(platform::steam::Init(GetUserPath("Cache\\Settings\\PlatformStore")));
        CurrentProfile().Load(std::string("Campaign") +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        AddLevel("Level\\f_dm_garden.flevel",
                 CampaignBossLevel("Gardener", 0, 0, CampaignLevelTrap("s_dm_first.flevel") + CampaignLevelTrap("s_dm_last.flevel", true)));
        AddLevel("Level\\f_dm_moon.flevel", CampaignBossLevel("Moon", 20, 0,
                                   CampaignLevelTrap("s_dm_moon.flevel") + CampaignLevelTrap("s_dm_moon_end.flevel", true)));
        AddLevel("Level\\f_dm_hidden.flevel", CampaignBossLevel("Hidden", 20, 1, CampaignLevelTrap("s_dm_deep.flevel", true)));
        // The list is global, so whatever an earlier test left is dropped before the hook can use
        // it.
        FlimbMasterLevelList::Global().Clear();
        InstallFlimbMasterUnlockHook();
    }
    void TearDown() override
    {
        // The hook, the campaign context and the list are global too. The world and effects
        // pointers refer to members of this fixture, so they must be cleared before it is
        // destroyed.
        SetUnlockHook(nullptr);
        ClearCampaignContext();
        FlimbMasterLevelList::Global().Clear();
        platform::steam::Shutdown();
        ClearCurrentGameMode();
        SetMatchWorld(nullptr);
        SetMatchEffects(nullptr);
        LevelFixture::TearDown();
    }
    // Plays a Corral level to its end: passed with all 5 flimbs saved, or failed.
    void Play(const std::string& level, int32_t nodePoints, bool pass)
    {
        // The points that a first pass of this level is worth; they have to be set before
        // GameOver, which pays them out.
        SetCurrentLevelPoints(nodePoints);
        match.levelPath = "Level\\" + level;
        // One fake world serves several plays in a test, so the exits, the result and the end
        // status of the last one are cleared here.
        match.exits.clear();
        // 5 flimbs are needed: 5 saved passes the level, 4 fails it.
        match.AddExit(0, pass ? 5 : 4, 5);
        match.levelStartMs = 1000;
        // The clock stands 10,000 ms after the level start, so each play lasts ten seconds.
        match.clockMs = 11000;
        match.matchResult = 0;
        match.endStatus = -1;
        // Popups therefore tells about the latest play and nothing before it.
        effects.popups.clear();
        CorralTheFlimbMode mode;
        mode.CreateStatsWidget(nullptr);
        mode.StartMatch();
        mode.GameOver();
    }
    static SingleplayerTotals Totals() { return CurrentProfile().LoadSingleplayerTotals(); }
    // The texts of one kind of pop-up, in the order in which they were shown.
    std::vector<std::string> Popups(EndOfLevelPopup::Kind kind) const
    {
        std::vector<std::string> texts;
        for (const EndOfLevelPopup& popup : effects.popups)
            if (popup.kind == kind)
                texts.push_back(popup.text);
        return texts;
    }

    FakeMatchWorld match;
    RecordingMatchEffects effects;
};

TEST_F(CampaignProgress, AFirstPassAddsTheNodePointsOnce)
{
    Play("s_dm_first.flevel", 10, false);
    EXPECT_EQ(Totals().pointsTotal, 0) << "a failed attempt earns nothing";
    Play("s_dm_first.flevel", 10, true);
    EXPECT_EQ(Totals().pointsTotal, 10);
    EXPECT_EQ(Totals().medallionTotal, 0) << "not a final level";
    EXPECT_TRUE(Popups(EndOfLevelPopup::Kind::FinalVideo).empty());
    Play("s_dm_first.flevel", 10, true);
    EXPECT_EQ(Totals().pointsTotal, 10) << "a second pass adds nothing";

    const std::vector<SessionRecord> sessions = CurrentProfile().Sessions("Level\\s_dm_first.flevel");
    // Failed and repeated attempts are recorded as sessions as well, but the points stand in the
    // session that earned them, the second.
    ASSERT_EQ(sessions.size(), 3u);
    EXPECT_EQ(sessions[0].points, 0);
    EXPECT_EQ(sessions[1].points, 10);
    EXPECT_FALSE(sessions[1].final);
}

TEST_F(CampaignProgress, AFinalLevelGivesOneFragmentAndTheOutro)
{
    Play("s_dm_last.flevel", 10, true);
    EXPECT_EQ(Totals().pointsTotal, 10);
    EXPECT_EQ(Totals().medallionTotal, 1);
    EXPECT_EQ(Popups(EndOfLevelPopup::Kind::FinalVideo).size(), 1u);
    ASSERT_FALSE(effects.popups.empty());
    EXPECT_EQ(effects.popups.back().kind, EndOfLevelPopup::Kind::FinalVideo) << "the outro comes last";
    EXPECT_EQ(effects.popups.back().text, "Gardener") << "the pop-up names the FlimbMaster beaten, not the last one";
    // Statistics are found by the bare level name, without folder or extension, and the sessions
    // below take that short form too.
    const std::unique_ptr<LevelStats> stats = CurrentProfile().GetLevelStatsNode("s_dm_last", false);
    ASSERT_TRUE(stats);
    EXPECT_TRUE(stats->fragmentObtained);
    EXPECT_TRUE(CurrentProfile().Sessions("s_dm_last").back().final);

    // The stored fragment flag makes the second pass different: the total stays at 1 and no outro
    // follows.
    Play("s_dm_last.flevel", 10, true);
    EXPECT_EQ(Totals().medallionTotal, 1) << "the fragment counts once";
    EXPECT_TRUE(Popups(EndOfLevelPopup::Kind::FinalVideo).empty()) << "no second medallion flight";
}

TEST_F(CampaignProgress, GainsAnnounceTheFlimbMastersTheyOpen)
{
    // 10 + 10 points open the moon (20 points); the hidden one also needs a fragment.
    Play("s_dm_first.flevel", 10, true);
    EXPECT_TRUE(Popups(EndOfLevelPopup::Kind::FlimbMasterUnlocked).empty());
    Play("s_dm_moon.flevel", 10, true);
    // 10 + 10 = 20 meets Moon's threshold exactly. Hidden has its points now but no fragment, so
    // it is not announced.
    EXPECT_EQ(Popups(EndOfLevelPopup::Kind::FlimbMasterUnlocked), std::vector<std::string>{"Moon"});
    // The gardener's final level brings the fragment the hidden one waits for.
    Play("s_dm_last.flevel", 0, true);
    EXPECT_EQ(Popups(EndOfLevelPopup::Kind::FlimbMasterUnlocked), std::vector<std::string>{"Hidden"});
    for (const EndOfLevelPopup& popup : effects.popups) {
        if (popup.kind == EndOfLevelPopup::Kind::FlimbMasterUnlocked) {
            // The picture comes from the image file named in the FlimbMaster's trap.
            EXPECT_EQ(popup.path, "Graphics\\Boss\\Hidden.png");
        }
    }
    EXPECT_EQ(Totals().pointsTotal, 20);
    EXPECT_EQ(Totals().medallionTotal, 1);
}

TEST_F(CampaignProgress, OneLevelBringingPointsAndFragmentOpensBoth)
{
    Play("s_dm_first.flevel", 10, true);
    Play("s_dm_last.flevel", 10, true); // 20 points and the first fragment at once
    // In list order: by needed points, then by file name.
    EXPECT_EQ(Popups(EndOfLevelPopup::Kind::FlimbMasterUnlocked), (std::vector<std::string>{"Hidden", "Moon"}));
}

TEST_F(CampaignProgress, ALevelOutsideTheCampaignEarnsNoPoints)
{
    // No FlimbMaster's level names this file, so passing it brings neither a fragment nor an
    // outro.
    Play("s_dm_elsewhere.flevel", 0, true);
    EXPECT_EQ(Totals().pointsTotal, 0);
    EXPECT_EQ(Totals().medallionTotal, 0);
    EXPECT_TRUE(Popups(EndOfLevelPopup::Kind::FinalVideo).empty());
}

} // namespace
