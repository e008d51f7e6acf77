// The traps' picking window in the editor: its title, button and key as the panel asks, the
// selection handed over in selection order, the window closed after; none while the editor
// is closed.
#include "tests/support/EditorTrapFixture.h"

#include "editor/EditorPickingWindow.h"
#include "gui/FlimbsTablet.h"
#include "gui/TextButtons.h"
#include "gui/WindowList.h"

#include <gtest/gtest.h>

namespace {

class EditorPickingWindowTest : public EditorTrapFixture {};

TEST_F(EditorPickingWindowTest, DoneHandsTheSelectionOverInOrderAndCloses)
{
    InstallEditorPickingWindow();
    Trap* a = Place(25, 10, 10);
    Trap* b = Place(25, 50, 10);
    model.selection = {ObjectOf(*b), ObjectOf(*a)};
    std::vector<MapObject*> handed;
    ASSERT_TRUE(OpenTrapSelectionWindow({"Select Terrain", "Done", "gfaefa", 75.0f},
                                        [&](const std::vector<MapObject*>& selection) { handed = selection; }));
    auto* window = dynamic_cast<LayoutPanel*>(FindOpenWindow("EditorPickingWindow"));
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->Title(), nullptr);
    EXPECT_EQ(window->Title()->title, "Select Terrain");
    auto* done = dynamic_cast<TextButton*>(window->Find("gfaefa"));
    ASSERT_NE(done, nullptr);
    ASSERT_TRUE(done->onClick);
    done->onClick(window, done);
    EXPECT_EQ(handed, (std::vector<MapObject*>{ObjectOf(*b), ObjectOf(*a)}));
    EXPECT_FALSE(window->active);

    model.Reset();
    EXPECT_FALSE(OpenTrapSelectionWindow({"Select Traps", "Add Action", "gfa44a", 75.0f, 20.0f}, nullptr));
    CurrentGameHooks().openTrapSelectionWindow = nullptr;
}

} // namespace
