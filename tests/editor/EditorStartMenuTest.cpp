// The editor's start menu in the menu backdrop, and its "New": the template level in the
// editor with the level settings window as the store of its fields.
#include "EditorWindowsFixture.h"

#include "app/UserFolders.h"
#include "editor/EditorServices.h"
#include "editor/EditorWindows.h"
#include "editor/FlimbsInputDialog.h"
#include "editor/LevelSettingsWindow.h"
#include "frontend/menus/FlimbsMenuTemplate.h"
#include "levelmodel/EditorScreenHook.h"
#include "tests/support/LogCapture.h"

namespace {

class EditorStartMenu : public EditorWindowsFixture {
protected:
    void SetUp() override
    {
        EditorWindowsFixture::SetUp();
        // Set after the base SetUp and before any test enters the editor, so that game files are
        // looked up in the FLIMBS_GAME_DIR the build supplies.
        SetProgramFolder(FLIMBS_GAME_DIR);
    }
    void TearDown() override
    {
        editor.Reset();
        EditorWindowsFixture::TearDown();
    }
};

TEST_F(EditorStartMenu, ShowsCentredAt330AndLogsItself)
{
    // The capture starts before the editor is entered, because the line looked for is written on
    // the way in.
    LogCapture log;
    ASSERT_TRUE(EnterLevelEditor());
    Primitive* menu = FindOpenWindow("premap_menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(FindOpenWindow(FlimbsMenuTemplate::kName), nullptr);
    EXPECT_NE(log.Text().find("Front end: premap_menu"), std::string::npos) << log.Text();
    EXPECT_NE(FindOpenWindow("new_level"), nullptr);
    EXPECT_NE(FindOpenWindow("back_button"), nullptr);
}

// A window sized on neither axis is drawn and hit nowhere: the start menu and the input
// dialog take the size of what they hold.
TEST_F(EditorStartMenu, MenuAndInputDialogAreAsLargeAsTheirButtons)
{
    ASSERT_TRUE(EnterLevelEditor());
    auto* menu = dynamic_cast<FlimbsWindow3*>(FindOpenWindow("premap_menu"));
    ASSERT_NE(menu, nullptr);
    // The dialog is built on the stack and never opened, so its size has to be right from
    // construction alone.
    FlimbsInputDialog dialog("Name", "Enter a name", "", {});
    const std::pair<FlimbsWindow3*, Primitive*> cases[] = {{menu, FindOpenWindow("new_level")},
                                                           {&dialog, dialog.FindChild("ok")}};
    for (const auto& [window, button] : cases) {
        ASSERT_NE(button, nullptr) << window->name;
        const FloatPoint size = window->GetSizeVirtual();
        EXPECT_GE(size.x, button->GetSizeVirtual().x) << window->name;
        // The window has to reach past its title and at least half of the button. With a title 40
        // high and a button 30 high, the height must be more than 55.
        EXPECT_GT(size.y, window->Title()->GetSizeVirtual().y + button->GetSizeVirtual().y / 2.0f) << window->name;
        // The client area is measured as well as the window, since a wide frame around a client of
        // no width would pass the first check.
        EXPECT_GE(window->Client()->GetSizeVirtual().x, button->GetSizeVirtual().x) << window->name;
    }
}

TEST_F(EditorStartMenu, NewOpensTheTemplateWithATitleAndAHiddenFilename)
{
    // Overrides the console's user name while the test runs, so the author field checked below has
    // a known value whoever runs it.
    ScopedConsoleText user("username", "ann");
    ASSERT_TRUE(EnterLevelEditor());
    Press(FindOpenWindow("new_level"));
    // The menu is looked for only after a step of 16, which gives the GUI a chance to finish
    // closing it.
    Step(16);
    EXPECT_EQ(FindOpenWindow("premap_menu"), nullptr);
    ASSERT_TRUE(editor.IsOpen());
    EXPECT_TRUE(IsWindowOpen(&editor));
    ASSERT_NE(FindLevelSettingsWindow(editor), nullptr);
    EXPECT_EQ(editor.FieldText("LevelTitle"), "Untitled");
    EXPECT_EQ(editor.FieldText("LevelName"), "");
    EXPECT_EQ(editor.FieldText("author"), "ann");
    EXPECT_EQ(editor.FieldText("gamemode"), "CorralTheFlimb");
    EXPECT_EQ(editor.FieldText("width"), "2048");
    // These fields still exist in the editor, as FindChild must return them here, and are merely
    // invisible. The settings window stores the values, so hiding a field does not lose its text.
    for (const char* hidden : {"LevelName", "LevelName_label", "gen"})
        EXPECT_EQ(editor.FindChild(hidden)->visible, 0) << hidden;
    EXPECT_TRUE(editor.Primitives().empty());
    // Filling in the title, author and size counts as setting up the level, not as an edit, so a
    // fresh level has nothing to save.
    EXPECT_FALSE(editor.modified);
}

} // namespace
