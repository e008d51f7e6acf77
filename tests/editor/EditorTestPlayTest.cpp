// Test play from the editor through the real host session in this process: F8 writes the
// test copy and hosts it with the editor-test flag set; leaving the level through the
// in-game menu's way to the main menu brings the editor back with the level as tested.
#include "EditorScreenFixture.h"

#include "../support/LogCapture.h"
#include "app/ConsoleParam.h"
#include "app/UserFolders.h"
#include "editor/EditorServices.h"
#include "editor/EditorTestPlay.h"
#include "editor/LevelEditorHUD.h"
#include "frontend/menus/QuitMenu.h"
#include "game/GameController.h"
#include "game/LevelManager.h"
#include "frontend/FrontEndServices.h"
#include "hud/InGameMenu.h"
#include "hud/HudServices.h"
#include "gui/FlimbsMessageBox.h"
#include "session/ClientCommandState.h"
#include "session/GameSessions.h"
#include "session/SessionHooks.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

constexpr int kF8 = 0x42;

// Adds to the editor screen what a hosted session touches: the command state, the session hooks,
// the touchscreen parameter and the test copy on disk. All of these outlive a test, so TearDown
// resets each one even if the test stopped halfway.
class EditorTestPlay : public EditorScreenFixture {
protected:
    void SetUp() override
    {
        EditorScreenFixture::SetUp();
        ResetCommandState();
        LevelEditorHUD::foregroundTest = [] { return true; };
        touchscreen_ = ConsoleParam::Find("touchscreen");
        ASSERT_NE(touchscreen_, nullptr);
        touchscreenBefore_ = touchscreen_->GetInt();
    }
    void TearDown() override
    {
        SetSessionScreenHooks({});
        // Ends a test play that a failed test left running, before the windows close and the base
        // fixture takes the editor down.
        EndTestPlay(std::string());
        CloseAllWindows();
        Controller().editorTest = 0;
        ResetCommandState();
        touchscreen_->SetInt(touchscreenBefore_);
        LevelEditorHUD::foregroundTest = keptForeground_;
        // The overload with an error code does not throw, so a test that wrote no copy, or whose
        // copy is already gone, still finishes its clean-up.
        std::error_code ignored;
        std::filesystem::remove(GetUserPath(std::string("Level\\") + kEditorTestLevel), ignored);
        EditorScreenFixture::TearDown();
    }

    // A single-player level with a start trap and a flimb, edited and not saved, whose test
    // copy F8 hosts (without saving, "No"); true once the session has loaded it.
    bool HostEditedLevel(int filetype = 0)
    {
        editor.SetFieldValue("filetype", filetype);
        editor.SetFieldText("gamemode", "CorralTheFlimb");
        editor.SetFieldText("LevelTitle", "Test Ridge");
        editor.SetFieldText("LevelName", "test-ridge");
        editor.SetFieldText("permission", "Full");
        editor.SetFieldValue("default_group", 0);
        editor.groups[0].available = 1;
        PlaceTrap(21, 300, 500);
        PlaceFlimb(400, 600)->GetFlimb()->group = 0;
        editor.modified = true;
        // The remembered value and the current one differ on purpose. If they were equal, a test
        // could not tell whether starting the test play restored the setting.
        editor.rememberedTouchscreen = 1;
        touchscreen_->SetInt(0);
        Press(kF8);
        auto* question = dynamic_cast<FlimbsMessageBox*>(GetModalWindow());
        // Without the question there is nothing to answer and no session to wait for, so the
        // caller's assertion reports the failure.
        if (!question)
            return false;
        question->Press(1);
        // Borrowed from the open windows, and null if no session window came up. It is valid only
        // while the test play runs, so callers check that before each further Update().
        session_ = dynamic_cast<FlimbsGameHost*>(FindOpenWindow("FlimbsGameBase"));
        const auto loaded = [this] { return log.Contains("Game Map and Info loaded successfully!\n"); };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The session advances only through these Update() calls. The steady clock bounds the wait
        // at 20 real seconds, since the game's own test clock stands still and could not end it.
        while (session_ && !loaded() && std::chrono::steady_clock::now() < deadline) {
            session_->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return loaded() && EditorTestPlayRunning();
    }

    ConsoleParam* touchscreen_ = nullptr;
    int touchscreenBefore_ = 0;
    FlimbsGameHost* session_ = nullptr;
    LogCapture log;

private:
    // This initialiser runs when the fixture is constructed, before SetUp replaces the function,
    // so it holds the value to go back to.
    bool (*keptForeground_)() = LevelEditorHUD::foregroundTest;
};

TEST_F(EditorTestPlay, F8HostsTheTestCopyAndLeavingReturnsToTheEditorAsTested)
{
    // A single-player level with a start trap and a flimb, edited and not saved.
    editor.SetFieldValue("filetype", 0);
    editor.SetFieldText("gamemode", "CorralTheFlimb");
    editor.SetFieldText("LevelTitle", "Test Ridge");
    editor.SetFieldText("LevelName", "test-ridge");
    editor.SetFieldText("permission", "Full");
    editor.SetFieldValue("default_group", 0);
    editor.groups[0].available = 1;
    PlaceTrap(21, 300, 500);
    PlaceFlimb(400, 600)->GetFlimb()->group = 0;
    editor.modified = true;
    // A path of its own lets the end of the test tell the level's file from the test copy, whose
    // path must not stay in the editor.
    editor.path = "Level\\s_dm_test-ridge.flevel";
    editor.rememberedTouchscreen = 1;
    touchscreen_->SetInt(0);

    Press(kF8);
    auto* question = dynamic_cast<FlimbsMessageBox*>(GetModalWindow());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->Text(), "Would you like to save your changes first?");
    question->Press(1); // "No": test without saving

    ASSERT_TRUE(EditorTestPlayRunning());
    // The editor is closed while the level plays, so the checks after QuitToMainMenu() show that
    // it was opened again, not that it stayed open.
    EXPECT_FALSE(editor.IsOpen());
    EXPECT_EQ(touchscreen_->GetInt(), 1) << "restored for the test play";
    auto* session = dynamic_cast<FlimbsGameHost*>(FindOpenWindow("FlimbsGameBase"));
    ASSERT_NE(session, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const auto loaded = [this] { return log.Contains("Game Map and Info loaded successfully!\n"); };
    // The load is driven by hand, one Update() per turn with a pause of a millisecond, until the
    // log shows it finished or 20 seconds have passed.
    while (!loaded() && std::chrono::steady_clock::now() < deadline) {
        session->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(loaded());
    EXPECT_TRUE(Controller().editorTest);

    QuitToMainMenu();
    EXPECT_FALSE(EditorTestPlayRunning());
    EXPECT_TRUE(editor.IsOpen());
    EXPECT_TRUE(IsWindowOpen(&editor));
    EXPECT_EQ(FindOpenWindow("FlimbsGameBase"), nullptr);
    // One trap and one flimb went in, so one of each shows that the objects came back neither lost
    // nor doubled.
    EXPECT_EQ(editor.Traps().size(), 1u);
    EXPECT_EQ(editor.Flimbs().size(), 1u);
    EXPECT_EQ(editor.FieldText("LevelTitle"), "Test Ridge");
    EXPECT_EQ(editor.FieldText("LevelName"), "test-ridge");
    EXPECT_EQ(editor.FieldText("permission"), "Full");
    EXPECT_FALSE(editor.readOnly) << "the copy's PlayTestOnly is not the level's";
    EXPECT_TRUE(editor.modified) << "the unsaved edits are still unsaved";
    EXPECT_EQ(editor.path, "Level\\s_dm_test-ridge.flevel") << "the level's own file, not the test copy";
    EXPECT_NE(FindLevelEditorHUD(editor), nullptr);
    EXPECT_EQ(touchscreen_->GetInt(), 0) << "held at 0 while the editor runs";
    EXPECT_EQ(editor.rememberedTouchscreen, 1);
}

// The in-game menu's Exit leaves through the session, which asks for the front end: the
// editor comes back in its place, as tested, and the main menu stays shut.
TEST_F(EditorTestPlay, TheInGameMenusExitReturnsToTheEditorNotTheMainMenu)
{
    SessionScreenHooks hooks;
    // Connects the session's request for the front end to the real ShowFrontEnd, so the test
    // covers the decision between the editor and the main menu.
    hooks.showFrontEnd = ShowFrontEnd;
    SetSessionScreenHooks(std::move(hooks));
    ASSERT_TRUE(HostEditedLevel()) << log.Text();
    EXPECT_EQ(touchscreen_->GetInt(), 1) << "restored for the test play";
    std::function<void(Button*)> exit;
    bool testModeRow = false;
    // The entries are built from the current context, so they are read while the test play runs.
    // The loop keeps a copy of the Exit action, which stays usable after the temporary list is
    // gone.
    for (const InGameMenuEntry& entry : InGameMenuEntries(CurrentInGameMenuContext())) {
        if (std::string(entry.label) == "Exit")
            exit = entry.action;
        testModeRow = testModeRow || std::string(entry.label) == "Test Mode";
    }
    EXPECT_TRUE(testModeRow) << "the menu knows the level runs from the editor";
    ASSERT_TRUE(exit);
    exit(nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Exit takes effect during later updates. The running check comes before each Update(), so
    // session_ is not used once the test play has ended.
    while (EditorTestPlayRunning() && std::chrono::steady_clock::now() < deadline)
        session_->Update();
    SetSessionScreenHooks({});

    EXPECT_FALSE(EditorTestPlayRunning());
    EXPECT_TRUE(editor.IsOpen());
    EXPECT_TRUE(IsWindowOpen(&editor));
    EXPECT_EQ(FindOpenWindow("FlimbsGameBase"), nullptr);
    EXPECT_EQ(FindOpenWindow("FlimbsMenuTemplate"), nullptr) << "no main menu";
    EXPECT_FALSE(log.Contains("Front end: main_menu"));
    EXPECT_EQ(editor.Traps().size(), 1u);
    EXPECT_EQ(editor.Flimbs().size(), 1u);
    EXPECT_EQ(editor.FieldText("LevelTitle"), "Test Ridge");
    EXPECT_EQ(editor.FieldText("LevelName"), "test-ridge");
    EXPECT_TRUE(editor.modified) << "the unsaved edits are still unsaved";
    EXPECT_EQ(touchscreen_->GetInt(), 0) << "held at 0 while the editor runs";
    EXPECT_EQ(editor.rememberedTouchscreen, 1);
    EXPECT_TRUE(log.Contains("Level editor: back from the test play of [Level\\editor-test-level.flevel]"));
    EXPECT_FALSE(std::filesystem::exists(GetUserPath("Level\\editor-test-level.flevel")))
        << "the test copy goes once read back";
}

// The test copy (permission "PlayTestOnly") plays as a level of one player, whatever the
// level's type: once loaded, its intro is offered (whose Start begins it).
TEST_F(EditorTestPlay, TheTestCopyIsOfferedItsIntroLikeAPlayersLevel)
{
    int offers = 0;
    SessionHudHooks hooks;
    hooks.showLevelIntro = [&offers] {
        ++offers;
        return true;
    };
    SetSessionHudHooks(std::move(hooks));
    for (const int filetype : {0, 1}) {
        SCOPED_TRACE(filetype == 0 ? "a single-player level" : "a multiplayer level");
        // Counted afresh for each level type, so an offer in the first round cannot stand in for a
        // missing one in the second.
        offers = 0;
        ASSERT_TRUE(HostEditedLevel(filetype)) << log.Text();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The wait ends at the first offer, while the check below asks for exactly one, so two
        // offers made within a single update fail the test.
        while (offers == 0 && std::chrono::steady_clock::now() < deadline) {
            session_->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(offers, 1) << log.Text();
        // The editor has to be back before the next round, because HostEditedLevel() fills in its
        // fields and presses F8 there.
        EXPECT_TRUE(ReturnToEditorFromTestPlay());
        // HostEditedLevel() recognises a finished load by a line in this log. Left in place, the
        // first round's line would make the second round look loaded at once.
        log.Clear();
    }
    InstallHudHooks();
}

TEST_F(EditorTestPlay, AFailedStartReturnsToTheEditorWithTheError)
{
    // No title is caught before anything is written; a level the checks refuse writes no copy.
    editor.SetFieldValue("filetype", 0);
    editor.SetFieldText("gamemode", "CorralTheFlimb");
    editor.SetFieldText("LevelTitle", "Empty");
    editor.SetFieldText("LevelName", "empty");
    // Called directly instead of through F8, so no question about saving comes in between.
    RunTestPlay();
    EXPECT_FALSE(EditorTestPlayRunning());
    EXPECT_TRUE(editor.IsOpen());
    ASSERT_FALSE(EditorTestMessages().empty());
    // SetUp emptied the list, so the message comes from this test. Only the last one is compared,
    // which leaves room for earlier messages giving the reason.
    EXPECT_EQ(EditorTestMessages().back().text, "Could not start level");
    // Returning with no test play running has to report false and leave the open editor alone.
    EXPECT_FALSE(ReturnToEditorFromTestPlay()) << "no test play runs";
}

} // namespace
