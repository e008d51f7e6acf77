// The level chooser as a panel over real level files in the user's Level folder: the search,
// the date order, the selection that adjusts the filters, and the preview built on a worker
// while the default image and the throbber stand in.
#include "EditorWindowsFixture.h"

#include "app/StandardFileManager.h"
#include "app/UserFolders.h"
#include "editor/LevelChooser.h"
#include "game/LevelNames.h"
#include "gui/ComboBox.h"
#include "gui/EditBox.h"
#include "gui/FlimbsListBox.h"
#include "gui/ScreenImage.h"
#include "gui/Throbber.h"
#include "gui/WindowList.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The fixture shares its name with the class under test, so inside these tests a plain
// LevelChooser means the fixture, and the real chooser has to be written ::LevelChooser.
class LevelChooser : public EditorWindowsFixture {
protected:
    void SetUp() override
    {
        EditorWindowsFixture::SetUp();
        // Three levels of the player's own, written a minute apart (zebra newest).
        const auto now = fs::file_time_type::clock::now();
        // The stamps are set by hand, at 3, 2 and 1 minutes before now, because files written in
        // quick succession could end up with equal times and the date order would then be
        // undecided.
        int age = 3;
        for (const char* name : {"s_dm_qxabacus", "m_dm_qxabyss", "s_dm_qxzebra"}) {
            WriteUserLevel(name);
            fs::last_write_time(LevelHost(name), now - std::chrono::minutes(age--));
        }
        fs::create_directories(GetUserPath("Cache\\Previews"));
        auto user = std::make_unique<StandardFileManager>();
        user->AddRootFolder("Level");
        user->AddRootFolder("Cache");
        manager_->AddMember(std::move(user));
        // Indexing comes last, after the levels are on disk and the user's folders are registered,
        // so that the index can take the new files in.
        manager_->IndexNames(nullptr, 0, nullptr);
    }
    void TearDown() override
    {
        // The chooser goes first: a preview worker may still be busy with these files, and
        // destroying the chooser waits for it.
        chooser.reset();
        for (const char* name : {"s_dm_qxabacus", "m_dm_qxabyss", "s_dm_qxzebra"}) {
            // With an error code a failed removal does not throw, so the other files and the base
            // teardown still get their turn.
            std::error_code ignored;
            fs::remove(LevelHost(name), ignored);
            // Removing the preview keeps the next test honest: several tests expect a build to
            // start, which a cached picture would prevent.
            fs::remove(GetUserPath(LevelPreviewPath(MakeLevelPath(name))), ignored);
        }
        EditorWindowsFixture::TearDown();
    }
    static std::string LevelHost(const std::string& name) { return GetUserPath("Level\\" + name + ".flevel"); }
    // Copies a shipped level under the new name, so the preview worker has real level data to
    // read. The first letter picks the source: s_dm_qxzebra gets the single-player level,
    // m_dm_qxabyss the multiplayer one.
    static void WriteUserLevel(const std::string& name)
    {
        const std::vector<uint8_t> bytes = ReadShippedLevel(name[0] == 's' ? "s_dm_first_steps" : "m_dm_three_hills");
        fs::create_directories(fs::path(LevelHost(name)).parent_path());
        // The stream is a temporary, closed at the end of this statement, so SetUp can set the
        // file's time afterwards without a late flush changing it again.
        std::ofstream(LevelHost(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                               std::streamsize(bytes.size()));
    }
    // Builds a chooser over levels from both sources with its filter controls shown. Type 0 lists
    // single-player levels, 1 multiplayer, and -1 leaves the type open.
    void Make(int gameType)
    {
        LevelChooserConfig config;
        config.gameType = gameType;
        config.source = kLevelSourceAll;
        config.showGameType = config.showGameMode = config.showGroups = config.showSearch = config.showSort = true;
        chooser = std::make_unique<::LevelChooser>(config);
    }
    // Reads the file names, extension included, from the second text of the rows, in the order
    // shown.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (int row = 0; row < chooser->List()->GetCount(); ++row)
            rows.push_back(chooser->List()->GetItem(row)->secondText);
        return rows;
    }
    // Refills by hand after setting the text, so the tests do not depend on the edit box reporting
    // a change made by the program.
    void Search(const std::string& text)
    {
        chooser->Search()->SetText(text);
        chooser->Refill();
    }

    std::unique_ptr<::LevelChooser> chooser;
};

TEST_F(LevelChooser, AnEmptySearchListsAllAndATextFiltersAcrossTypes)
{
    Make(0);
    const size_t singles = Rows().size();
    // At least s_dm_qxabacus and s_dm_qxzebra are there; the shipped levels may add more, hence no
    // exact count.
    EXPECT_GE(singles, 2u);
    Search("");
    EXPECT_EQ(Rows().size(), QueryLevels(LevelQuery{}).size()) << "a new search is not narrowed by the type";
    EXPECT_GT(Rows().size(), singles);
    Search("qxab");
    // The chooser was made for type 0, yet the multiplayer abyss is found too. Zebra lacks "qxab"
    // and stays out.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"s_dm_qxabacus.flevel", "m_dm_qxabyss.flevel"}));
    Search("zz");
    EXPECT_TRUE(Rows().empty());
}

TEST_F(LevelChooser, DatePutsTheNewestFirst)
{
    Make(-1);
    chooser->Filter("sort")->SetIntValue(1);
    // The text "qx" is shared by the fixture's three levels and keeps the shipped ones, whose
    // dates are unknown here, out of the expected order.
    Search("qx");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"s_dm_qxzebra.flevel", "m_dm_qxabyss.flevel", "s_dm_qxabacus.flevel"}));
}

TEST_F(LevelChooser, SelectingAHiddenLevelClearsTheSearchAndSwitchesModeAndType)
{
    Make(0);
    Search("qxzeb");
    // Together with the search and type 0 this hides m_dm_qxabyss in more than one way, so the
    // selection below has several filters to put right.
    chooser->Filter("game_mode")->SetIntValue(3);
    chooser->Refill();
    // Selections wait while a worker runs, so a preview started by the refill is ended first.
    chooser->FinishPreview();
    // The second argument lets the selection change the filters. The name goes in without its
    // extension and comes back with it.
    chooser->SelectLevel("m_dm_qxabyss", true);
    chooser->FinishPreview();
    EXPECT_EQ(chooser->GetSelectedLevelFile(), "m_dm_qxabyss.flevel");
    EXPECT_EQ(chooser->Search()->GetText(), "");
    EXPECT_EQ(chooser->Filter("game_type")->GetIntValue(), 1);
    EXPECT_EQ(chooser->Filter("game_mode")->GetIntValue(), 0) << "dm is the first mode";
    EXPECT_EQ(chooser->Filter("groups")->GetIntValue(), -1);
}

TEST_F(LevelChooser, AnUncachedPreviewShowsTheDefaultAndTheThrobberUntilTheWorkerEnds)
{
    Make(0);
    chooser->SelectLevel("s_dm_qxzebra", false);
    auto* preview = dynamic_cast<ScreenImage*>(chooser->FindChild(::LevelChooser::kPreviewName));
    Primitive* throbber = chooser->FindChild(::LevelChooser::kThrobberName);
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(throbber, nullptr);
    ASSERT_TRUE(chooser->PreviewBusy());
    EXPECT_EQ(preview->ImagePath(), ::LevelChooser::kDefaultPreview);
    EXPECT_EQ(throbber->visible, 1);
    // Refills and selections wait for the worker.
    chooser->SelectLevel("s_dm_qxabacus", false);
    // Waits by frames, as the running game would, for up to 2000 steps of 5 ms, about ten seconds,
    // so that a stuck worker fails the test and does not hang it.
    for (int frame = 0; frame < 2000 && chooser->PreviewBusy(); ++frame) {
        chooser->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(chooser->PreviewBusy());
    // The waiting selection started the next build; let it end too.
    chooser->FinishPreview();
    chooser->FinishPreview();
    EXPECT_EQ(throbber->visible, 0);
    EXPECT_EQ(preview->ImagePath(), LevelPreviewPath(MakeLevelPath("s_dm_qxabacus")));
    // The first level's preview was finished and stored although the selection had already moved
    // on to another level.
    EXPECT_TRUE(fs::exists(GetUserPath(LevelPreviewPath(MakeLevelPath("s_dm_qxzebra")))));
    // Cached now: shown at once, nothing built.
    chooser->SelectLevel("s_dm_qxzebra", false);
    EXPECT_FALSE(chooser->PreviewBusy());
    EXPECT_EQ(preview->ImagePath(), LevelPreviewPath(MakeLevelPath("s_dm_qxzebra")));
}

// As the screens open it: the first row chosen after a refill shows its own preview.
TEST_F(LevelChooser, TheFirstRowChosenAfterARefillShowsItsPreview)
{
    Make(-1);
    chooser->Filter("sort")->SetIntValue(1);
    Search("qx");
    EXPECT_EQ(chooser->List()->GetIntValue(), -1) << "a refill leaves the choice to the caller";
    // Without a name the chooser takes the first row, which is zebra under the date order.
    chooser->SelectLevel(std::string(), false);
    EXPECT_EQ(chooser->GetSelectedLevelFile(), "s_dm_qxzebra.flevel");
    EXPECT_TRUE(chooser->PreviewBusy()) << "the first row's preview is being made";
    chooser->FinishPreview();
    auto* preview = dynamic_cast<ScreenImage*>(chooser->FindChild(::LevelChooser::kPreviewName));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->ImagePath(), LevelPreviewPath(MakeLevelPath("s_dm_qxzebra")));
}

TEST_F(LevelChooser, ClosingWhileAPreviewIsBuiltWaitsForTheWorker)
{
    Make(0);
    chooser->SelectLevel("s_dm_qxabacus", false);
    // The worker has to be running here, or closing the chooser would prove nothing. There is no
    // check after the reset: the test passes when the destructor returns in good order.
    EXPECT_TRUE(chooser->PreviewBusy());
    chooser.reset();
}

// Closing the chooser while its search box holds the keyboard focus: the box commits as it
// goes, and the chooser, already half gone, is not called.
TEST_F(LevelChooser, ClosingWithTheSearchFocusedCallsNothingOfTheChooser)
{
    Make(0);
    // Ends any preview first, so that the focused search box is the one thing left in play when
    // the chooser closes.
    chooser->FinishPreview();
    SetKeyboardFocus(chooser->Search());
    chooser->Search()->SetText("qxzebra");
    chooser.reset();
    // Clears the focus by hand so that it does not carry over into the next test.
    SetKeyboardFocus(nullptr);
}

} // namespace
