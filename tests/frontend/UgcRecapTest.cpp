// User-made FlimbMasters on the planet (the grid, the switch that rescans Level\UGC\, the
// deletion with its refusals) and the statistics recap (its figures, rows and window), on
// the software device at 1280 x 720.
#include "FrontEndFixture.h"

#include "../support/LevelFixture.h"
#include "../support/LogCapture.h"
#include "../support/PlanetInterfaceStandIn.h"
#include "app/StandardFileManager.h"
#include "frontend/campaign/CampaignEntryPoints.h"
#include "frontend/campaign/RecapStats.h"
#include "frontend/campaign/UserFlimbMasters.h"
#include "frontend/planet/AvatarWindow.h"
#include "frontend/planet/FlimbMasterRibbon.h"
#include "frontend/planet/FlimbMasterWindow.h"
#include "game/FlimbMasterLevelList.h"
#include "gui/FlimbsDataGrid.h"
#include "gui/FlimbsMessageBox.h"
#include "gui/WindowList.h"
#include "modes/BonusItems.h"

#include <filesystem>
#include <regex>

namespace fs = std::filesystem;

namespace {

// Sets just the id and the pass flag and leaves the rest of the record at its defaults. The tests
// record one such session per level, so id 1 can serve for each level.
SessionRecord PassedSession(int id)
{
    SessionRecord record;
    record.id = id;
    record.passed = true;
    return record;
}

class UgcRecap : public FrontEndFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines below use the inherited manager_.
        FrontEndFixture::SetUp();
        InstallLevelServices();
        std::error_code ignored;
        fs::remove_all(GetUserPath("Level"), ignored);
        fs::create_directories(GetUserPath("Level\\UGC"));
        auto user = std::make_unique<StandardFileManager>();
        user->AddRootFolder("Level");
        manager_->AddMember(std::move(user));
        // The folder joined the file manager after its set-up, so the names are indexed again
        // before anything is looked up.
        Reindex();
        MakeProfile("ugc", true);
        CurrentProfile().Load("ugc");
        FlimbMasterLevelList::Global().Clear();
        screen_ = new PlanetInterfaceStandIn;
        OpenWindow(screen_, false);
    }
    void TearDown() override
    {
        // Windows are built from pointers to list records, so they close before the list that
        // holds those records is cleared.
        CloseAllWindows();
        FlimbMasterLevelList::Global().Clear();
        BonusItemList::Clear();
        std::error_code ignored;
        fs::remove_all(GetUserPath("Level"), ignored);
        ReleaseLevelServices();
        FrontEndFixture::TearDown();
    }
    void Reindex() { manager_->IndexNames(nullptr, 0, nullptr); }
    static std::string Fixture()
    {
        return ReadText(std::string(FLIMBS_SOURCE_DIR) + "/tests/frontend/data/f_dm_user_made.flevel");
    }
    // Installs a user-made FlimbMaster under Level\UGC\ named `boss` whose Level traps name `levels`.
    void InstallUserBoss(const std::string& file, const std::string& boss, const std::vector<std::string>& levels)
    {
        // Both names are regex replacement text, in which $ is special but a backslash is not, so
        // a level name such as ..\x.flevel arrives unchanged. Nothing is escaped for XML.
        std::string text = std::regex_replace(Fixture(), std::regex("Fan Boss"), boss);
        // The fixture's two Level traps take the first two names; each further name gets a
        // Level trap of its own.
        const std::vector<std::string> fixtureNames{"s_dm_fan_one.flevel", "s_dm_fan_two.flevel"};
        // With fewer than two names the spare trap stays but its file name becomes empty. The
        // order matters: for the names ..\x.flevel and s_dm_fan_one.flevel, the first pass has
        // already used up the fixture's own s_dm_fan_one.flevel when the second pass writes that
        // name, so it is not replaced again.
        for (size_t i = 0; i < fixtureNames.size(); ++i)
            text = std::regex_replace(text, std::regex(fixtureNames[i]), i < levels.size() ? levels[i] : "");
        // The closing tag is put back after the new trap, so the next pass finds it again and the
        // traps keep the order of the names. Four names add two traps here.
        for (size_t i = fixtureNames.size(); i < levels.size(); ++i)
            text = std::regex_replace(text, std::regex("</traps>"),
                                      "<trap><type>Level</type><level_filename>" + levels[i] +
                                          "</level_filename></trap></traps>");
        WriteText(GetUserPath("Level\\UGC\\" + file), text);
        Reindex();
    }
    static void Touch(const std::string& hostPath) { WriteText(hostPath, "x"); }
    UserFlimbMasterWindow* Window() const { return FindUserFlimbMasterWindow(*screen_); }
    // Reads the titles from the grid's rows rather than from the window's Rows(), so a test can
    // tell whether the grid was really filled. Rows of another type are skipped.
    std::vector<std::string> GridTitles() const
    {
        std::vector<std::string> titles;
        for (size_t i = 0; i < Window()->Grid()->RowCount(); ++i)
            if (const auto* row = dynamic_cast<const UGCDataRow*>(Window()->Grid()->RowAt(int(i))))
                titles.push_back(row->title);
        return titles;
    }
    // Gives null both when the name is unknown and when the record found is not user-made. The
    // pointer comes from the global list, so the tests fetch it after loading or switching, not
    // before.
    static const FlimbMasterEntry* UserRecord(const std::string& boss)
    {
        const FlimbMasterEntry* record = FlimbMasterLevelList::Global().FindByBossName(boss);
        return record && record->fromUserLevels ? record : nullptr;
    }
    // Collects the open message boxes that are still active, so several boxes raised by one call
    // can be counted.
    static std::vector<FlimbsMessageBox*> Boxes()
    {
        std::vector<FlimbsMessageBox*> boxes;
        for (Primitive* window : OpenWindows())
            if (auto* box = dynamic_cast<FlimbsMessageBox*>(window); box && box->active)
                boxes.push_back(box);
        return boxes;
    }
    static size_t Count(const std::string& text, const std::string& what)
    {
        size_t count = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++count;
        return count;
    }

    // Created in SetUp and handed to OpenWindow. The fixture never deletes it itself;
    // CloseAllWindows ends its use.
    PlanetInterfaceStandIn* screen_ = nullptr;
};

TEST_F(UgcRecap, SwitchingOnOffAndOnRescansTheUserFolder)
{
    // Loaded without the user folder and before the boss is installed, so the row expected below
    // can come from nothing but the switch.
    FlimbMasterLevelList::Global().Load(false);
    InstallUserBoss("f_dm_user_made.flevel", "Fan Boss", {"s_dm_fan_one.flevel", "s_dm_fan_two.flevel"});
    UserFlimbMasterWindow* window = BuildUserLevelGrid(*screen_);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(BuildUserLevelGrid(*screen_), window) << "built once per screen";
    EXPECT_EQ(window->Grid()->name, "UGC_GRID");
    ASSERT_EQ(window->Grid()->ColumnCount(), 3u);
    EXPECT_EQ(window->Grid()->Column(0)->header, "user");
    EXPECT_EQ(window->Grid()->Column(2)->header, "description");

    ToggleUserLevels(*screen_);
    EXPECT_TRUE(window->userMode);
    ASSERT_EQ(window->Rows().size(), 1u);
    EXPECT_EQ(window->Rows()[0]->user, "fanmaker");
    EXPECT_EQ(window->Rows()[0]->title, "Fan Garden");
    EXPECT_EQ(GridTitles(), std::vector<std::string>{"Fan Garden"});
    // Gives the window time to move to its shown place; the check allows one unit of difference.
    Steps(40, 50);
    EXPECT_NEAR(window->GetPositionVirtual().y, UserFlimbMasterWindow::kShownY, 1.0f);

    // Installed meanwhile: seen only after the next switch-off.
    InstallUserBoss("f_dm_user_later.flevel", "Later Boss", {"s_dm_fan_three.flevel"});
    // Capturing starts after the first switch-on, so the log check covers the switch-off alone.
    LogCapture log;
    ToggleUserLevels(*screen_);
    EXPECT_FALSE(window->userMode);
    EXPECT_TRUE(window->Rows().empty());
    EXPECT_EQ(window->Grid()->RowCount(), 0u);
    EXPECT_EQ(UserRecord("Fan Boss"), nullptr) << "user-made records leave the list";
    EXPECT_FALSE(log.Contains("SelectFlimbMaster(")) << "no ribbon: nothing is selected";
    // Both files are on disk by now, so the rescan finds two: Fan Boss again and Later Boss for
    // the first time.
    ToggleUserLevels(*screen_);
    EXPECT_EQ(window->Rows().size(), 2u);
    EXPECT_NE(UserRecord("Later Boss"), nullptr);
}

TEST_F(UgcRecap, LeavingWithAnEmptyRibbonSelectsNothing)
{
    // Unlike the previous test, a ribbon exists here but has no entries, so leaving the mode has
    // nothing it could select.
    screen_->AddChild(new FlimbMasterRibbon(std::vector<const FlimbMasterEntry*>{}));
    InstallUserBoss("f_dm_user_made.flevel", "Fan Boss", {"s_dm_fan_one.flevel", "s_dm_fan_two.flevel"});
    ToggleUserLevels(*screen_);
    // A user-made FlimbMaster's window is open when the mode is left: it goes with its record.
    auto* shown = new FlimbMasterWindow(UserRecord("Fan Boss"));
    screen_->AddChild(shown);
    Step(50);
    LogCapture log;
    ToggleUserLevels(*screen_);
    EXPECT_FALSE(log.Contains("SelectFlimbMaster("));
    EXPECT_FALSE(Window()->userMode);
    EXPECT_EQ(FindOpenWindow("FlimbMasterWindow"), nullptr);
    // Running and drawing the screen after the window is gone would bring out anything that still
    // uses the removed record.
    Steps(4, 50);
    DrawFrameLikeTheGame();
}

TEST_F(UgcRecap, ConfirmationOnlyForUserMadeRecords)
{
    InstallUserBoss("f_dm_user_made.flevel", "Fan Boss", {"s_dm_fan_one.flevel", "s_dm_fan_two.flevel"});
    FlimbMasterLevelList::Global().Load(true);
    // Only the name is set, so the entry does not count as user-made. Neither it nor null may
    // raise a box, and this is checked before the user-made record is tried, which must raise
    // exactly one.
    FlimbMasterEntry official;
    official.bossName = "Official";
    ConfirmDeleteUserFlimbMaster(&official);
    ConfirmDeleteUserFlimbMaster(nullptr);
    EXPECT_TRUE(Boxes().empty());
    ConfirmDeleteUserFlimbMaster(UserRecord("Fan Boss"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0]->Text(), "Are you sure you want to delete `Fan Boss` and all its levels?");
}

TEST_F(UgcRecap, MissingLevelsAreReportedThenTheScannedBossFileGoes)
{
    // A blank in the file name: the lookup key drops it, the deletion must not.
    InstallUserBoss("f_dm_user made.flevel", "Fan Boss", {"s_dm_fan_one.flevel", "s_dm_fan_two.flevel"});
    // This level exists but the boss does not name it. The two it does name are never created, so
    // deleting them has to fail.
    Touch(GetUserPath("Level\\s_dm_fan_other.flevel"));
    FlimbMasterLevelList::Global().Load(true);
    const FlimbMasterEntry* record = UserRecord("Fan Boss");
    ASSERT_NE(record, nullptr);
    // The two paths differ on purpose: the lookup name has lost its blank, while scannedPath keeps
    // the name on disk. A deletion that used the first would miss the file.
    EXPECT_EQ(record->levelFileName, "f_dm_usermade.flevel");
    EXPECT_EQ(record->scannedPath, "Level\\UGC\\f_dm_user made.flevel");
    LogCapture log;
    const UserFlimbMasterDeletion done = DeleteUserFlimbMasterFiles(*record);
    EXPECT_EQ(done.failed, (std::vector<std::string>{"s_dm_fan_one.flevel", "s_dm_fan_two.flevel"}));
    EXPECT_EQ(Count(log.Text(), "Cannot delete level file! File in use?"), 2u);
    EXPECT_EQ(Boxes().size(), 2u) << "one box per undeletable file";
    // Failed levels do not stop the deletion: the boss file still goes.
    EXPECT_TRUE(done.bossFileDeleted);
    EXPECT_FALSE(fs::exists(GetUserPath("Level\\UGC\\f_dm_user made.flevel")));
    EXPECT_TRUE(fs::exists(GetUserPath("Level\\s_dm_fan_other.flevel"))) << "a level it does not name stays";
}

TEST_F(UgcRecap, LevelNamesThatLeaveTheLevelFolderAreRefused)
{
    // An absolute path outside the user folder. This and the other targets are really created, so
    // a file that survives was spared by the refusal and was not simply absent.
    const std::string outside = (fs::temp_directory_path() / "ugc-victim.flevel").string();
    Touch(outside);
    Touch(GetUserPath("x.flevel"));
    Touch(GetUserPath("Level\\Profiles\\default-profile.xml"));
    Touch(GetUserPath("Level\\s_dm_fan_one.flevel"));
    // Three names leave the Level folder, by a parent step, a subfolder and an absolute path. The
    // plain one among them shows that a refusal does not hold up the rest.
    InstallUserBoss("f_dm_user_made.flevel", "Fan Boss",
                    {"..\\x.flevel", "s_dm_fan_one.flevel", "Profiles\\default-profile.xml", outside});
    FlimbMasterLevelList::Global().Load(true);
    const FlimbMasterEntry* record = UserRecord("Fan Boss");
    ASSERT_NE(record, nullptr);
    LogCapture log;
    const UserFlimbMasterDeletion done = DeleteUserFlimbMasterFiles(*record);
    // Refused names are kept as written and in trap order, apart from the failed ones, which stay
    // empty here.
    EXPECT_EQ(done.refused, (std::vector<std::string>{"..\\x.flevel", "Profiles\\default-profile.xml", outside}));
    EXPECT_EQ(done.deleted, std::vector<std::string>{"s_dm_fan_one.flevel"});
    EXPECT_TRUE(done.failed.empty());
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::exists(GetUserPath("x.flevel")));
    EXPECT_TRUE(fs::exists(GetUserPath("Level\\Profiles\\default-profile.xml")));
    EXPECT_EQ(Count(log.Text(), "refused"), 3u);
    EXPECT_TRUE(done.bossFileDeleted);
    // TearDown removes just the Level folder, so these two files have to be removed here.
    fs::remove(outside);
    fs::remove(GetUserPath("x.flevel"));

    // A plain name may hold blanks and upper case, but it needs the .flevel ending with something
    // before it. Separators, a drive prefix and two dots in a row are refused, even in the middle
    // as in a..b.flevel.
    struct Case {
        const char* name;
        bool plain;
    } const cases[] = {{"s_dm_a.flevel", true},   {"S_DM_A.FLEVEL", true},  {"a b.flevel", true},
                       {"..\\x.flevel", false},   {"../x.flevel", false},   {"C:x.flevel", false},
                       {"/tmp/x.flevel", false},  {"a..b.flevel", false},   {"s_dm_a.xml", false},
                       {".flevel", false},        {"", false},              {"UGC\\f_dm_a.flevel", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsPlainLevelFileName(c.name), c.plain) << c.name;
}

TEST_F(UgcRecap, AnOfficialRecordDeletesNothing)
{
    Touch(GetUserPath("Level\\s_dm_fan_one.flevel"));
    FlimbMasterEntry official;
    // A scanned path alone is not enough: without the user-made mark, the boss file is not
    // deleted.
    official.scannedPath = "Level\\f_dm_official.flevel";
    const UserFlimbMasterDeletion done = DeleteUserFlimbMasterFiles(official);
    EXPECT_FALSE(done.bossFileDeleted);
    EXPECT_TRUE(fs::exists(GetUserPath("Level\\s_dm_fan_one.flevel")));
}

// ---- The recap

TEST_F(UgcRecap, RecapFigures)
{
    // Seconds are cut off, not rounded: 59 gives 0:00. Hours have no leading zero and minutes have
    // two digits, so 36061 seconds, which is 10 hours, 1 minute and 1 second, gives 10:01.
    struct TimeCase {
        int32_t seconds;
        const char* text;
    } const times[] = {{0, "0:00"}, {59, "0:00"}, {3599, "0:59"}, {3600, "1:00"}, {36000 + 61, "10:01"}};
    for (const TimeCase& c : times)
        EXPECT_EQ(FormatRecapPlayTime(c.seconds), c.text) << c.seconds;

    // Ten points stand for one passed level, weighted 0.75, and qdots weigh 0.25. For 30 points, 2
    // qdots and 6 levels: 100 x (0.75 x 3/6 + 0.25 x 2/6) = 45.8. With no levels the result is
    // 0.0% instead of a division by zero.
    struct CompletionCase {
        int32_t points, qdots, levels;
        const char* text;
    } const completions[] = {{30, 2, 6, "45.8%"}, {0, 0, 6, "0.0%"}, {0, 0, 0, "0.0%"}, {30, 2, 0, "0.0%"},
                             {60, 6, 6, "100.0%"}};
    for (const CompletionCase& c : completions)
        EXPECT_EQ(FormatRecapCompletion(c.points, c.qdots, c.levels), c.text) << c.points << " " << c.levels;

    // Dividers: none with one or two rows; rows 0 to 2 of five.
    EXPECT_FALSE(RecapRowShowsDivider(0, 1));
    EXPECT_FALSE(RecapRowShowsDivider(1, 2));
    // The last two rows of five go without a divider.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(RecapRowShowsDivider(i, 5), i <= 2) << i;
}

TEST_F(UgcRecap, RecapListsTenVisibleFlimbMastersAndHiddenOnesOnceOpen)
{
    // Keeps the entries alive while records holds plain pointers to them.
    std::vector<std::unique_ptr<FlimbMasterEntry>> owned;
    std::vector<const FlimbMasterEntry*> records;
    for (int i = 0; i < 12; ++i) {
        owned.push_back(std::make_unique<FlimbMasterEntry>());
        owned.back()->bossName = "Boss " + std::to_string(i);
        // Boss 0 is the one hidden entry and needs 20 points and 1 fragment; the other eleven are
        // visible and need nothing.
        owned.back()->hidden = i == 0;
        owned.back()->minPoints = i == 0 ? 20 : 0;
        owned.back()->minFragments = i == 0 ? 1 : 0;
        records.push_back(owned.back().get());
    }
    SingleplayerTotals totals;
    std::vector<const FlimbMasterEntry*> shown = RecapFlimbMasters(records, totals);
    ASSERT_EQ(shown.size(), 10u) << "11 visible give 10 rows";
    EXPECT_EQ(shown.front()->bossName, "Boss 1");
    // The points are now enough, but both conditions must hold, so Boss 0 stays out.
    totals.pointsTotal = 20;
    EXPECT_EQ(RecapFlimbMasters(records, totals).front()->bossName, "Boss 1") << "the fragment is missing";
    // The medallion total is what minFragments is measured against. Boss 0 now takes its place at
    // the front, and since the limit of ten applies after the filtering, Boss 10 drops off the
    // end.
    totals.medallionTotal = 1;
    shown = RecapFlimbMasters(records, totals);
    EXPECT_EQ(shown.front()->bossName, "Boss 0");
    EXPECT_EQ(shown.back()->bossName, "Boss 9");
}

TEST_F(UgcRecap, CountsComeFromTheLevelStatistics)
{
    InstallUserBoss("f_dm_user_made.flevel", "Fan Boss", {"s_dm_fan_one.flevel", "s_dm_fan_two.flevel"});
    FlimbMasterLevelList::Global().Load(true);
    const FlimbMasterEntry* record = UserRecord("Fan Boss");
    ASSERT_NE(record, nullptr);
    PlayerProfile& profile = CurrentProfile();
    std::unique_ptr<LevelStats> one = profile.GetLevelStatsNode("s_dm_fan_one.flevel", true);
    // Set on the node before the session is recorded with it, so that one level counts both as
    // passed and as having its qdots.
    one->qdotsObtained = true;
    profile.RecordSession(*one, PassedSession(1));
    // Starting at -1 makes a count that is never written fail the checks, where a zero could pass
    // for a result.
    int32_t passed = -1, allQdots = -1, total = -1;
    CountFlimbMasterLevels(*record, passed, allQdots, total);
    EXPECT_EQ(total, 2);
    EXPECT_EQ(passed, 1);
    EXPECT_EQ(allQdots, 1);

    FmStatRow row(*record, 300.0f, false);
    EXPECT_FALSE(row.beaten) << "the final level is not passed";
    std::unique_ptr<LevelStats> two = profile.GetLevelStatsNode("s_dm_fan_two.flevel", true);
    profile.RecordSession(*two, PassedSession(1));
    // A second row is built after the second session, so its figures are taken from the updated
    // statistics.
    FmStatRow beaten(*record, 300.0f, true);
    EXPECT_TRUE(beaten.beaten);
    EXPECT_EQ(beaten.passed, 2);
}

TEST_F(UgcRecap, BonusRowsShowWhatUnlocksThem)
{
    // One item for each kind of requirement, in an order that differs from the sorted one: the
    // file has q, p, f and the grid shows q, f, p.
    const std::string items =
        "<bonus-items>"
        "<item type=\"Stamp\" id=\"q\" min_qdots=\"0\"><description>Q</description><award_msg>A</award_msg>"
        "<filepath>x.png</filepath></item>"
        "<item type=\"Decoration\" id=\"p\" min_points=\"300\"><description>P</description><award_msg>A</award_msg>"
        "<filepath>hat</filepath></item>"
        "<item type=\"Level\" id=\"f\" min_fragments=\"2\"><description>F</description><award_msg>A</award_msg>"
        "<filepath>Level\\x.flevel</filepath></item>"
        "</bonus-items>";
    memory_->AddFile("Data\\bonus_items.xml", items.data(), items.size());
    Reindex();
    BonusItemList::Load();
    // Awarded before the grid is built, with the type and id of item p. The other two stay locked,
    // q included, although its requirement of 0 qdots is already met: what counts is the award in
    // the profile.
    CurrentProfile().AddBonusItem({"Decoration", "p"});
    BonusItemGrid grid(500.0f, 200.0f);
    ASSERT_EQ(grid.rows.size(), 3u);
    EXPECT_EQ(grid.rows[0]->itemText, "????");
    EXPECT_EQ(grid.rows[0]->requirementText, "x 0") << "min_qdots 0 is a real requirement";
    EXPECT_EQ(grid.rows[0]->requirementIcon, "recap_qdot_small.png");
    // The list keeps its sort order: qdots 0, then 2 fragments (20), then 30 puzzles.
    EXPECT_EQ(grid.rows[1]->typeText, "Level");
    EXPECT_EQ(grid.rows[1]->requirementText, "x 2");
    EXPECT_EQ(grid.rows[1]->requirementIcon, "recap_medallion_small.png");
    EXPECT_EQ(grid.rows[2]->itemText, "P") << "unlocked: its description";
    EXPECT_EQ(grid.rows[2]->typeText, "Decoration");
    // The 300 points are shown as puzzles, ten points each.
    EXPECT_EQ(grid.rows[2]->requirementText, "x 30");
    EXPECT_EQ(grid.rows[2]->requirementIcon, "planet_small.png");
}

TEST_F(UgcRecap, RecapWindowWithoutLevelsShowsZeroCompletion)
{
    // The values come back in another order: 3599 seconds as 0:59, then the completion, 1
    // medallion, 30 points as 3 puzzles, and 2 qdots. SetUp emptied the FlimbMaster list, so there
    // are no levels to complete and no rows.
    CurrentProfile().SetSingleplayerTotals({2, 1, 30, 3599});
    Primitive* recap = CreateRecapStats();
    ASSERT_NE(recap, nullptr);
    auto* window = dynamic_cast<RecapStats*>(recap);
    ASSERT_NE(window, nullptr);
    screen_->AddChild(recap);
    EXPECT_EQ(window->summary, (std::vector<std::string>{"0:59", "0.0%", "1", "3", "2"}));
    EXPECT_TRUE(window->rows.empty());
}

TEST_F(UgcRecap, PicturesOfTheUserModeAndTheRecap)
{
    InstallUserBoss("f_dm_user_made.flevel", "Fan Boss", {"s_dm_fan_one.flevel", "s_dm_fan_two.flevel"});
    // One name for two Level traps leaves the second trap with an empty file name. It still
    // counts, which gives the recap below its four traps.
    InstallUserBoss("f_dm_user_later.flevel", "Later Boss", {"s_dm_fan_three.flevel"});
    ToggleUserLevels(*screen_);
    Steps(40, 50);
    DrawFrameLikeTheGame();
    WritePicture("planet-user-made.png", 1280, 720);
    // Leaves the user mode before the recap, which takes its records from the Load(true) that
    // follows.
    ToggleUserLevels(*screen_);

    FlimbMasterLevelList::Global().Load(true);
    BonusItemList::Load();
    CurrentProfile().SetSingleplayerTotals({2, 1, 30, 4000});
    std::unique_ptr<LevelStats> one = CurrentProfile().GetLevelStatsNode("s_dm_fan_one.flevel", true);
    CurrentProfile().RecordSession(*one, PassedSession(1));
    auto* recap = new RecapStats;
    ASSERT_EQ(recap->rows.size(), 2u);
    EXPECT_EQ(recap->summary[1], "68.8%") << "four Level traps: 100 x (0.75 x 3/4 + 0.25 x 2/4)";
    const FloatPoint size = recap->GetSizeVirtual();
    // Places the window by its top left corner so that its middle is at 500, 500: a size of 400 x
    // 300 would give 300, 350.
    recap->SetPosition(500.0f - size.x * 0.5f, 500.0f - size.y * 0.5f);
    screen_->AddChild(recap);
    Steps(2, 50);
    DrawFrameLikeTheGame();
    WritePicture("planet-recap.png", 1280, 720);
}

} // namespace
