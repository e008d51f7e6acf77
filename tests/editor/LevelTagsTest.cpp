// The game modes' icon paths and the "Level Tags" window: the offered tags from the level
// defaults, and the accept handler that lists a tag once in the level settings.
#include "EditorWindowsFixture.h"

#include "editor/EditorWindows.h"
#include "editor/LevelSettingsWindow.h"
#include "game/GameServices.h"
#include "gui/ListBox.h"
#include "tests/support/LogCapture.h"

namespace {

using LevelTags = EditorWindowsFixture;

TEST_F(LevelTags, GameModeIconPaths)
{
    // Modes 0 and 6 are the two ends of the valid range, and -1 and 7 lie just outside it, where
    // the path is empty. Mode 6 has an icon although the level settings do not offer a seventh
    // mode.
    const struct {
        int mode;
        const char* path;
    } cases[] = {
        {0, "Graphics\\Menu\\GameMode\\game-mode-corral.png"},
        {5, "Graphics\\Menu\\GameMode\\game-mode-quantum-loop.png"},
        {6, "Graphics\\Menu\\GameMode\\game-mode-race.png"},
        {-1, ""},
        {7, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetGameModeIconPath(c.mode), c.path) << c.mode;
}

TEST_F(LevelTags, TheTagsTextIsSplitAtCommasLineFeedsAndTabsWithoutEmptyPieces)
{
    // Checked before the first replacement below, while the shipped document is still the one in
    // use.
    EXPECT_FALSE(OfferedLevelTags().empty()) << "the shipped defaults offer tags";

    // The text holds empty pieces at the start, at the end and between separators, and one piece
    // of a single blank. Puzzle and Race are what remains, without the line feed and tab that
    // follow Puzzle.
    SetLevelDefaultsDocument("<level-defaults><tags>,,Puzzle\n\t, ,Race,</tags></level-defaults>");
    EXPECT_EQ(OfferedLevelTags(), (std::vector<std::string>{"Puzzle", "Race"}));

    SetLevelDefaultsDocument("<level-defaults><globals/></level-defaults>");
    EXPECT_TRUE(OfferedLevelTags().empty());

    LogCapture log;
    SetLevelDefaultsDocument("");
    EXPECT_TRUE(OfferedLevelTags().empty());
    EXPECT_NE(log.Text().find("no tags offered"), std::string::npos) << log.Text();
}

TEST_F(LevelTags, AddingASelectedTagListsItOnceAndClosesTheWindow)
{
    BuildEditorWindows(editor);
    ASSERT_NE(FindLevelSettingsWindow(editor), nullptr);
    // The second round adds the same tag again through a newly opened window; the list must still
    // hold it once.
    for (int round = 0; round < 2; ++round) {
        PrimContainer* window = OpenLevelTags();
        ASSERT_NE(window, nullptr);
        auto* list = dynamic_cast<ListBox*>(window->FindChild("tag_list"));
        ASSERT_NE(list, nullptr);
        // Row 1 is selected below, so two rows are needed.
        ASSERT_GE(list->GetCount(), 2);
        AddSelectedTag(list); // nothing selected: nothing happens
        // The count equals the round: nothing before the first addition, one tag before the
        // second.
        EXPECT_TRUE(editor.FieldEntries("tags").size() == size_t(round));
        EXPECT_EQ(window->active, 1);
        list->SetSelection(1, false);
        Press(window->FindChild("add_selected_tag"));
        // The list is still read after the press: the window is inactive by then, but no frame has
        // run since.
        EXPECT_EQ(editor.FieldEntries("tags"), std::vector<std::string>{list->GetItemText(1)});
        EXPECT_EQ(window->active, 0) << "the window closes";
    }
    // An addition by the user counts as a change, unlike entries the program puts in through the
    // field calls.
    EXPECT_TRUE(FindLevelSettingsWindow(editor)->WasChanged());
}

} // namespace
