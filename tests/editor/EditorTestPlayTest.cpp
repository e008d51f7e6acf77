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
#include "gui/FlimbsMessageBox.h"
#include "session/ClientCommandState.h"
#include "session/GameSessions.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

constexpr int kF8 = 0x42;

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
        EndTestPlay(std::string());
        CloseAllWindows();
        Controller().editorTest = 0;
        ResetCommandState();
        touchscreen_->SetInt(touchscreenBefore_);
        LevelEditorHUD::foregroundTest = keptForeground_;
        std::error_code ignored;
        std::filesystem::remove(GetUserPath(std::string("Level\\") + kEditorTestLevel), ignored);
        EditorScreenFixture::TearDown();
    }

    ConsoleParam* touchscreen_ = nullptr;
    int touchscreenBefore_ = 0;
    LogCapture log;

private:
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
    editor.rememberedTouchscreen = 1;
    touchscreen_->SetInt(0);

    Press(kF8);
    auto* question = dynamic_cast<FlimbsMessageBox*>(GetModalWindow());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->Text(), "Would you like to save your changes first?");
    question->Press(1); // "No": test without saving

    ASSERT_TRUE(EditorTestPlayRunning());
    EXPECT_FALSE(editor.IsOpen());
    EXPECT_EQ(touchscreen_->GetInt(), 1) << "restored for the test play";
    auto* session = dynamic_cast<FlimbsGameHost*>(FindOpenWindow("FlimbsGameBase"));
    ASSERT_NE(session, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const auto loaded = [this] { return log.Contains("Game Map and Info loaded successfully!\n"); };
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
    EXPECT_EQ(editor.Traps().size(), 1u);
    EXPECT_EQ(editor.Flimbs().size(), 1u);
    EXPECT_EQ(editor.FieldText("LevelTitle"), "Test Ridge");
    EXPECT_EQ(editor.FieldText("LevelName"), "test-ridge");
    EXPECT_EQ(editor.FieldText("permission"), "Full");
    EXPECT_FALSE(editor.readOnly) << "the copy's PlayTestOnly is not the level's";
    EXPECT_TRUE(editor.modified) << "the unsaved edits are still unsaved";
    EXPECT_NE(FindLevelEditorHUD(editor), nullptr);
    EXPECT_EQ(touchscreen_->GetInt(), 0) << "held at 0 while the editor runs";
    EXPECT_EQ(editor.rememberedTouchscreen, 1);
}

TEST_F(EditorTestPlay, AFailedStartReturnsToTheEditorWithTheError)
{
    // No title is caught before anything is written; a level the checks refuse writes no copy.
    editor.SetFieldValue("filetype", 0);
    editor.SetFieldText("gamemode", "CorralTheFlimb");
    editor.SetFieldText("LevelTitle", "Empty");
    editor.SetFieldText("LevelName", "empty");
    RunTestPlay();
    EXPECT_FALSE(EditorTestPlayRunning());
    EXPECT_TRUE(editor.IsOpen());
    ASSERT_FALSE(EditorTestMessages().empty());
    EXPECT_EQ(EditorTestMessages().back().text, "Could not start level");
    EXPECT_FALSE(ReturnToEditorFromTestPlay()) << "no test play runs";
}

} // namespace
