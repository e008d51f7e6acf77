// The playback menu over real recording files in the test's user folder: its rows, newest
// first; Delete with its confirmation; Playback of a file that cannot be played; Back; the
// way in from the extras menu; and the level chooser it shows.
#include "FrontEndFixture.h"
#include "../support/LevelFixture.h"
#include "../support/LogCapture.h"
#include "../support/TestWorld.h"

#include "editor/LevelChooser.h"
#include "frontend/menus/MainMenu.h"
#include "frontend/playback/PlaybackMenu.h"
#include "game/LevelNames.h"
#include "gui/ComboBox.h"
#include "gui/EditBox.h"
#include "gui/FlimbsListBox.h"
#include "gui/FlimbsMessageBox.h"
#include "gui/FlimbsWindow3.h"
#include "session/ClientCommandState.h"
#include "session/NetCommand.h"
#include "session/NetInfoFile.h"
#include "session/SessionServices.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <utime.h>

namespace {

namespace fs = std::filesystem;

// Each test starts with an empty playback folder and the level services installed. The tests write
// recording files there, open the menu, choose a level and press buttons by name. A step of 16
// then lets the menus take the change before the rows, the modal box and the log are examined.
class PlaybackMenuTest : public FrontEndFixture {
protected:
    void SetUp() override
    {
        FrontEndFixture::SetUp();
        InstallLevelServices();
        // Recordings left by an earlier test would add rows or take the selection, so the folder
        // is emptied and made anew. Neither call minds a folder that is missing.
        fs::remove_all(Folder());
        fs::create_directories(Folder());
    }
    void TearDown() override
    {
        // The windows go first, while the level services are still installed. The base fixture,
        // which SetUp prepared first, is torn down last.
        CloseAllWindows();
        ResetCommandState();
        ReleaseLevelServices();
        FrontEndFixture::TearDown();
    }
    // The menu names a recording as PlaybackFolder() with the file name appended directly, while
    // the file system calls here need the host path that GetUserPath makes of it.
    static fs::path Folder() { return GetUserPath(PlaybackFolder()); }
    // A recording file written at a time (seconds since the epoch).
    static void Record(const std::string& name, std::time_t written, const std::string& bytes = "not a playback")
    {
        // The bytes are written before the time is set, because writing moves the modification
        // time to now. The default text is no playback, which is enough for tests of the list: a
        // row comes from the file's name and date, not its contents.
        WriteText((Folder() / name).string(), bytes);
        const utimbuf times{written, written};
        utime((Folder() / name).c_str(), &times);
    }
    // A failed cast and a menu that is not there both give null, so a test that goes on to use the
    // pointer has to check it or rely on the menu having opened.
    PlaybackMenu* Open()
    {
        EXPECT_TRUE(ShowPlaybackMenu());
        Step(16);
        return dynamic_cast<PlaybackMenu*>(Find(PlaybackMenu::kName));
    }
    static std::vector<std::string> Rows(FlimbsListBox* list)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < list->GetCount(); ++i)
            rows.push_back(list->GetItemText(i));
        return rows;
    }
    // Null when no modal window is up, or when the modal window is of another type. The tests read
    // null as "nothing was asked or reported".
    static FlimbsMessageBox* Box() { return dynamic_cast<FlimbsMessageBox*>(GetModalWindow()); }

    TestWorld world;
    // A member, so it exists before SetUp runs and lasts for the whole test.
    LogCapture log;
};

TEST_F(PlaybackMenuTest, RowsShowTheFileDatesNewestFirstForTheChosenLevelOnly)
{
    Record("s_dm_first_steps_000.flimbs", 1700000000);
    Record("s_dm_first_steps_001.flimbs", 1700000500);
    Record("s_dm_first_steps_002.flimbs", 1600000000);
    // The file of another level and the .txt file carry the latest time of all. If either slipped
    // past the filter it would stand in row 0 and fail both the row and the selection checks.
    Record("s_dm_waypoints_000.flimbs", 1750000000);
    Record("s_dm_first_steps.txt", 1750000000);
    PlaybackMenu* menu = Open();
    ASSERT_NE(menu, nullptr);
    menu->Chooser()->SelectLevel("s_dm_first_steps", true);
    EXPECT_EQ(menu->Chooser()->GetSelectedLevelFile(), "s_dm_first_steps.flevel");
    // The order follows the times and not the numbers in the names: 001 (1700000500), then 000
    // (1700000000), then 002 (1600000000).
    EXPECT_EQ(Rows(menu->Recordings()), (std::vector<std::string>{RecordingRowText(1700000500),
                                                                  RecordingRowText(1700000000),
                                                                  RecordingRowText(1600000000)}));
    EXPECT_EQ(menu->Recordings()->GetIntValue(), 0);
    EXPECT_EQ(menu->SelectedRecording(), PlaybackFolder() + "s_dm_first_steps_001.flimbs");
    // Only the shape is matched, because the hour depends on the machine's time zone. The four
    // blanks at the end are part of the row.
    EXPECT_TRUE(std::regex_match(RecordingRowText(1700000000),
                                 std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}    ")));
    std::tm local{};
    const std::time_t at = 1700000000;
    localtime_r(&at, &local);
    // tm_year counts from 1900, so for this time it is 123 and the row has to begin with 2023.
    EXPECT_EQ(RecordingRowText(at).substr(0, 4), std::to_string(local.tm_year + 1900));

    // The layout, once the widgets have flown in: the recordings beside the chooser's list,
    // as high, tops aligned.
    Steps(120, 16);
    const FloatRect levels = menu->Chooser()->List()->GetScreenRect();
    const FloatRect recordings = menu->Recordings()->GetScreenRect();
    EXPECT_NEAR(recordings.top, levels.top, 0.5f);
    EXPECT_NEAR(recordings.bottom - recordings.top, levels.bottom - levels.top, 0.5f);
    EXPECT_GT(recordings.left, levels.right);
    EXPECT_EQ(menu->TipOf(Find("Delete")), "Delete a saved game");
    EXPECT_EQ(menu->TipOf(Find("Playback")), "Playback a saved game");
}

TEST_F(PlaybackMenuTest, ALevelWithoutRecordingsListsNothingAndTheButtonsDoNothing)
{
    Record("s_dm_first_steps_000.flimbs", 1700000000);
    PlaybackMenu* menu = Open();
    // The folder is not empty here: its one recording belongs to another level, so an empty list
    // comes from the choice of level.
    menu->Chooser()->SelectLevel("s_dm_waypoints", true);
    EXPECT_EQ(menu->Recordings()->GetCount(), 0);
    // With no row there is no file to act on. Both handlers have to stop before they ask, load or
    // report anything, and the checks below cover the two presses together.
    Press("Delete");
    Press("Playback");
    EXPECT_EQ(Box(), nullptr);
    EXPECT_EQ(Find("FlimbsGameBase"), nullptr);
    EXPECT_NE(Find(PlaybackMenu::kName), nullptr);
}

TEST_F(PlaybackMenuTest, DeleteAsksWithTheFileNameOnlyAndRemovesExactlyThatFile)
{
    Record("s_dm_first_steps_000.flimbs", 1700000000);
    Record("s_dm_first_steps_001.flimbs", 1700000500);
    PlaybackMenu* menu = Open();
    menu->Chooser()->SelectLevel("s_dm_first_steps", true);
    // Row 0 is the newer 001 and row 1 the older 000. Taking row 1 shows that Delete uses the
    // selection and not simply the first row.
    menu->Recordings()->SetSelection(1, false);
    Press("Delete");
    FlimbsMessageBox* box = Box();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->Closable());
    EXPECT_EQ(box->Title()->title, "Yikes");
    EXPECT_EQ(box->Text(), "Are you sure you want to DELETE 's_dm_first_steps_000.flimbs'?");
    // Button 0 is the confirming answer. The file's removal and the refreshed list are looked at
    // after one more step.
    box->Press(0);
    Step(16);
    EXPECT_FALSE(fs::exists(Folder() / "s_dm_first_steps_000.flimbs"));
    EXPECT_TRUE(fs::exists(Folder() / "s_dm_first_steps_001.flimbs"));
    EXPECT_EQ(Rows(menu->Recordings()), std::vector<std::string>{RecordingRowText(1700000500)});

    // The close button only closes the question.
    Press("Delete");
    // The question comes up again without a new selection, so the refresh after the first deletion
    // has left the remaining row selected.
    ASSERT_NE(Box(), nullptr);
    Box()->Close();
    Step(16);
    EXPECT_TRUE(fs::exists(Folder() / "s_dm_first_steps_001.flimbs"));
}

TEST_F(PlaybackMenuTest, AFileThatCannotBeDeletedSaysSoAndTheListIsRefreshed)
{
    Record("s_dm_first_steps_000.flimbs", 1700000000);
    PlaybackMenu* menu = Open();
    menu->Chooser()->SelectLevel("s_dm_first_steps", true);
    Press("Delete");
    // Meanwhile the file has become a folder with something in it: it cannot go.
    fs::remove(Folder() / "s_dm_first_steps_000.flimbs");
    // An empty folder could still be removed by a plain delete, so it is given a child. It keeps
    // the recording's name, and the path the question was asked about therefore still exists.
    fs::create_directories(Folder() / "s_dm_first_steps_000.flimbs" / "held");
    Box()->Press(0);
    Step(16);
    // The question and the error are both found through Box(), so it is asked again here: the box
    // that was pressed is not the one now showing.
    FlimbsMessageBox* error = Box();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->Title()->title, "Error");
    EXPECT_EQ(error->Text(), "Cannot delete file! File in use?");
    // The list is read again even though the deletion failed, and a folder is not listed as a
    // recording although its name fits.
    EXPECT_EQ(menu->Recordings()->GetCount(), 0);
    EXPECT_TRUE(fs::is_directory(Folder() / "s_dm_first_steps_000.flimbs"));
}

// No fixture is needed, as DeleteRecording is called directly without a menu; the test brings its
// own log capture.
TEST(PlaybackRecordings, ADeleteOutsideThePlaybackFolderIsRefused)
{
    LogCapture log;
    const fs::path outside = GetUserPath("Level\\kept.flimbs");
    fs::create_directories(outside.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the first attempt.
    std::ofstream(outside) << "x";
    // Four of the five paths begin with PlaybackFolder(), so comparing the prefix is not enough.
    // They climb out with "..", go into a subfolder, have another extension, or name no file at
    // all.
    for (const std::string& bad : {std::string("Level\\kept.flimbs"), PlaybackFolder() + "..\\..\\..\\Level\\kept.flimbs",
                                  PlaybackFolder() + "sub\\x.flimbs", PlaybackFolder() + "x.flevel",
                                  PlaybackFolder()})
        EXPECT_FALSE(DeleteRecording(bad)) << bad;
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(log.Contains("Refused to delete [Level\\kept.flimbs]"));
}

TEST_F(PlaybackMenuTest, APlaybackThatCannotBeLoadedSaysSoAndTheMenuStays)
{
    Record("s_dm_first_steps_000.flimbs", 1700000000, "not a playback file at all");
    PlaybackMenu* menu = Open();
    menu->Chooser()->SelectLevel("s_dm_first_steps", true);
    Press("Playback");
    ASSERT_NE(Box(), nullptr);
    // The box names the reason.
    // The box names the path with slashes, the log as written.
    const auto slashed = [](std::string path) {
        std::replace(path.begin(), path.end(), '\\', '/');
        return path;
    };
    EXPECT_EQ(Box()->Text(), "Error in playback\nPlayback file [" + slashed(PlaybackFolder()) +
                                 "s_dm_first_steps_000.flimbs] is damaged at byte 0: it does not begin with a playback's mark");
    EXPECT_TRUE(log.Contains("Playback file [" + PlaybackFolder() +
                             "s_dm_first_steps_000.flimbs] is damaged at byte 0: it does not begin with a playback's mark"));
    EXPECT_EQ(Find("FlimbsGameBase"), nullptr);
    // False means that no return callback was run: a playback that failed to load must not leave
    // one waiting.
    EXPECT_FALSE(RunPlaybackReturnCallback());
    Box()->Press(0);
    Step(16);
    EXPECT_NE(Find(PlaybackMenu::kName), nullptr);
    EXPECT_NE(Find(FlimbsMenuTemplate::kName), nullptr);

    // A playback whose records are not commands.
    const std::string invalid = PlaybackFolder() + "s_dm_first_steps_001.flimbs";
    NetInfoFileWriter writer;
    ASSERT_TRUE(writer.Open(invalid));
    writer.WriteRecord(MakeUpdateFlimbs().data());
    // The record is a well-formed checksum command except for its first byte, which holds the
    // command type. Changing that to 50 makes the type the one thing wrong with it.
    NetRecord alien = MakeChecksum(0);
    alien[0] = 50;
    writer.WriteRecord(alien.data());
    ASSERT_TRUE(writer.Close());
    // The file was written while the menu was open, so the list has to be read again. Its time is
    // the present, later than the 1700000000 of the first recording, and so it becomes the
    // selected row.
    menu->Refresh();
    ASSERT_EQ(menu->SelectedRecording(), invalid);
    Press("Playback");
    ASSERT_NE(Box(), nullptr);
    // The first record is valid, so the damage is reported at byte 18 and not at 0: the check
    // reads on past the mark and through the records.
    EXPECT_EQ(Box()->Text(), "Error in playback\nPlayback file [" + slashed(invalid) + "] is damaged at byte 18: a record of command 50 is not valid (invalid type)");
    EXPECT_TRUE(log.Contains("Playback file [" + invalid + "] is damaged at byte 18: a record of command 50 is not valid (invalid type)"));
    EXPECT_EQ(Find("FlimbsGameBase"), nullptr);
    Box()->Press(0);
    Step(16);

    // A compressed playback whose end was cut off: the records it holds are whole, yet it
    // is refused with its reason.
    const std::string cut = PlaybackFolder() + "s_dm_first_steps_002.flimbs";
    NetInfoFileWriter compressed;
    ASSERT_TRUE(compressed.Open(cut));
    compressed.WriteRecord(MakeGameData("s_dm_nowhere", 0, 0).data());
    // The changing byte keeps the fifty records from being identical.
    for (int tick = 0; tick < 50; ++tick)
        compressed.WriteRecord(MakeUpdateFlimbs().U8(1, uint8_t(tick)).data());
    ASSERT_TRUE(compressed.Close());
    const std::string host = GetUserPath(cut);
    std::filesystem::resize_file(host, std::filesystem::file_size(host) - 8); // the trailer
    // The newest recording is the one selected.
    std::filesystem::last_write_time(host, std::filesystem::file_time_type::clock::now() + std::chrono::minutes(1));
    menu->Refresh();
    ASSERT_EQ(menu->SelectedRecording(), cut);
    Press("Playback");
    ASSERT_NE(Box(), nullptr);
    // Only the phrase is checked, and a failure prints the whole text.
    EXPECT_NE(Box()->Text().find("the file is cut short"), std::string::npos) << Box()->Text();
    EXPECT_EQ(Find("FlimbsGameBase"), nullptr);
}

TEST_F(PlaybackMenuTest, TheFlimbsPlayerRowOpensTheMenuAndBackShowsTheExtras)
{
    ShowExtrasMenu();
    Step(16);
    Press("Flimbs Player");
    // The extras menu is gone and the new menu in place once this step has run; the same holds for
    // the way back.
    Step(16);
    ASSERT_NE(Find(PlaybackMenu::kName), nullptr);
    EXPECT_EQ(Find("Extra Menu"), nullptr);
    EXPECT_TRUE(log.Contains("Front end: PlaybackMenu"));
    Press("Back");
    Step(16);
    EXPECT_EQ(Find(PlaybackMenu::kName), nullptr);
    EXPECT_NE(Find("Extra Menu"), nullptr);
}

// Back from a playback (its session put the backdrop away) the menu stands where it stood,
// its buttons whole on the screen, and a recording's row shows its whole date and time.
TEST_F(PlaybackMenuTest, AfterAPlaybackTheMenuReopensWhereItStoodWithWholeRows)
{
    Record("s_dm_first_steps_000.flimbs", 1797000000); // 2026-12-11
    ShowExtrasMenu();
    Step(16);
    Press("Flimbs Player");
    Steps(120, 16); // the rows fly in
    auto* menu = dynamic_cast<PlaybackMenu*>(Find(PlaybackMenu::kName));
    ASSERT_NE(menu, nullptr);
    // The place is measured after the fly-in. Taken earlier, it would be a point along the way and
    // no use for comparison.
    const FloatRect first = menu->GetScreenRect();
    // What a playback does to the front end: the backdrop put away, the menu gone.
    menu->Close();
    if (Primitive* backdrop = Find(FlimbsMenuTemplate::kName))
        backdrop->Deactivate();
    Step(16);
    ASSERT_TRUE(ShowPlaybackMenu());
    Steps(120, 16);
    // The first menu was closed, so its pointer is stale and the new one is looked up by name.
    menu = dynamic_cast<PlaybackMenu*>(Find(PlaybackMenu::kName));
    ASSERT_NE(menu, nullptr);
    // The reopened menu needs its level chosen again before the recording is sure to be listed.
    menu->Chooser()->SelectLevel("s_dm_first_steps", true);
    Step(16);
    const FloatRect again = menu->GetScreenRect();
    EXPECT_NEAR(again.top, first.top, 0.5f) << "reopened lower";
    for (const char* name : {"Delete", "Playback", "Back"}) {
        Primitive* button = menu->FindChild(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_LE(button->rect.bottom, float(GetScreenHeight())) << name << " under the bottom edge";
    }
    auto* list = dynamic_cast<FlimbsListBox*>(menu->FindChild(PlaybackMenu::kListName));
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->GetCount(), 0);
    const std::string row = list->GetItemText(0);
    // A date and time such as "2026-12-11 10:40:00" takes 19 characters. The length is checked
    // first so that the comparison below covers all of them.
    ASSERT_GE(row.size(), 19u);
    // FitText may shorten a row to the width of the list. Comparing 19 characters lets it drop the
    // trailing blanks but no part of the time.
    EXPECT_EQ(list->FitText(row).substr(0, 19), row.substr(0, 19)) << "the whole date and time";
    std::filesystem::create_directories(std::string(FLIMBS_GAME_DIR) + "/screens");
    DrawFrameLikeTheGame();
    WritePicture("screens/flimbs-player-after-playback.png", 1280, 720);
}

TEST_F(PlaybackMenuTest, TheChooserSearchesAndFindsAHiddenLevelByAdjustingItsFilters)
{
    PlaybackMenu* menu = Open();
    LevelChooser* chooser = menu->Chooser();
    ASSERT_NE(chooser->Search(), nullptr);
    // Several levels are listed before the search, so the single row found below is the work of
    // the search text.
    EXPECT_GE(chooser->List()->GetCount(), 5);
    // The chosen row's preview is made on a worker; refills and selections wait for it.
    const auto settled = [chooser] {
        // Finishing one preview can let a waiting request start another, hence the loop. The limit
        // of four keeps a chooser that stays busy from hanging the test.
        for (int i = 0; i < 4 && chooser->PreviewBusy(); ++i)
            chooser->FinishPreview();
    };
    chooser->Search()->SetText("waypoint");
    // The test calls the change handler itself after SetText, and the refill follows from that
    // call.
    chooser->Search()->onChange(chooser, chooser->Search());
    settled();
    ASSERT_EQ(chooser->List()->GetCount(), 1);
    EXPECT_EQ(chooser->GetSelectedLevelFile(), "s_dm_waypoints.flevel");
    // A multiplayer level while single-player levels are shown: the filters follow it.
    chooser->Search()->SetText("");
    chooser->Search()->onChange(chooser, chooser->Search());
    settled();
    chooser->Filter("game_type")->SetSelection(0, true);
    settled();
    // With false the filters stay as they are and the hidden level is not selected. With true,
    // below, the game type filter moves from 0 to 1 and the level is found.
    chooser->SelectLevel("m_dm_twin_valleys", false);
    settled();
    EXPECT_NE(chooser->GetSelectedLevelFile(), "m_dm_twin_valleys.flevel");
    chooser->SelectLevel("m_dm_twin_valleys", true);
    settled();
    EXPECT_EQ(chooser->GetSelectedLevelFile(), "m_dm_twin_valleys.flevel");
    EXPECT_EQ(chooser->Filter("game_type")->GetIntValue(), 1);
}

} // namespace
