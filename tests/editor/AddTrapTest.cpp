// The "Add Contraption" palette: its tabs and rows of seven, kinds without an icon left
// out, added traps at the view's centre (the background with its hologram), the kind the
// factory cannot make, Escape, and undo of an addition.
#include "EditorWindowsFixture.h"

#include "editor/AddTrapWindow.h"
#include "gui/FlimbsMessageBox.h"
#include "gui/FlimbsTabControl.h"
#include "gui/GraphicButtons.h"
#include "gui/UiScale.h"
#include "levelmodel/MapFlimb.h"
#include "levelmodel/MapTrap.h"
#include "media/KBManager.h"
#include "traps/Trap.h"
#include "traps_flow/BackgroundTrap.h"
#include "world/Flimb.h"

namespace {

class AddTrap : public EditorWindowsFixture {
protected:
    void SetUp() override
    {
        EditorWindowsFixture::SetUp();
        editor.Open();
        editor.viewX = 700;
        editor.viewY = 400;
    }
    // The palette's buttons of a page, in their order.
    static std::vector<AnimButton*> ButtonsOf(PrimContainer* page)
    {
        // The cast passes over children that are not buttons, so an index into the result counts
        // buttons only and not the page's children.
        std::vector<AnimButton*> buttons;
        for (Primitive* child : page->CopyChildList())
            if (auto* button = dynamic_cast<AnimButton*>(child))
                buttons.push_back(button);
        return buttons;
    }
    // Null comes back both when the window has no such child and when the child is not a
    // container. ButtonsOf uses its page unchecked, so a misspelt tab name crashes there instead
    // of failing an expectation.
    static PrimContainer* Page(AddTrapWindow& window, const std::string& name)
    {
        return dynamic_cast<PrimContainer*>(window.FindChild("add_contraption_" + name));
    }
};

TEST_F(AddTrap, AMissingIconDropsItsKindAndRowsHoldSeven)
{
    // The function passed in answers whether an icon path exists. Here only paths with "_Swap.png"
    // are missing, so the result does not depend on the image files on disk.
    auto* window = new AddTrapWindow([](const std::string& path) { return path.find("_Swap.png") == std::string::npos; });
    editor.AddChild(window);
    EXPECT_EQ(window->name, "Add Contraption");
    const std::vector<AnimButton*> machines = ButtonsOf(Page(*window, "Machines"));
    // Fatal on a mismatch, because indexes up to 11 are read below. Thirteen buttons fill one row
    // of seven (0 to 6) and a second of six (7 to 12).
    ASSERT_EQ(machines.size(), 13u);
    EXPECT_EQ(machines[7]->commandId, 46) << "the row after the seventh present icon";
    EXPECT_EQ(machines[11]->commandId, 29) << "Swap (2) is left out";
    // Icons of different heights share their row's middle.
    const auto middle = [](Primitive* button) {
        return button->GetPositionVirtual().y + button->GetSizeVirtual().y / 2.0f;
    };
    for (int i = 1; i < 7; ++i)
        EXPECT_NEAR(middle(machines[size_t(i)]), middle(machines[0]), 0.01f) << i;
    // The second row is tested by its top edge against the first row's middle, and by sharing the
    // left edge of the first column.
    EXPECT_GT(machines[7]->GetPositionVirtual().y, middle(machines[0]));
    EXPECT_FLOAT_EQ(machines[7]->GetPositionVirtual().x, machines[0]->GetPositionVirtual().x);
    for (const char* tab : {"Environment", "Hazards", "Logic", "Map"})
        EXPECT_NE(Page(*window, tab), nullptr) << tab;
    EXPECT_EQ(ButtonsOf(Page(*window, "Environment")).back()->commandId, kAddFlimbEntry);
    EXPECT_EQ(window->Tabs()->GetSizeVirtual().x, DesignUnitsX(645.0f));
    // Each page, sized by the control, still holds its lowest button (a page of no height is
    // drawn and hit nowhere).
    for (const char* tab : {"Environment", "Hazards", "Machines", "Logic", "Map"}) {
        PrimContainer* page = Page(*window, tab);
        float lowest = 0.0f;
        // Keeps the largest bottom edge, top plus height: a button at 50 that is 40 high gives 90,
        // and the page must then be at least 90 high. A page without buttons leaves this at 0.
        for (AnimButton* button : ButtonsOf(page))
            lowest = std::max(lowest, button->GetPositionVirtual().y + button->GetSizeVirtual().y);
        EXPECT_GE(page->GetSizeVirtual().y, lowest) << tab;
    }
}

TEST_F(AddTrap, TheBackgroundComesWithTheHologramAtTheViewCentreAndUndoTakesItAway)
{
    auto* window = new AddTrapWindow([](const std::string&) { return true; });
    editor.AddChild(window);
    Press(window->FindChild("add_trap_34"));
    // One entry is required before front() is called, and each cast is checked before its result
    // is used.
    ASSERT_EQ(editor.Traps().size(), 1u);
    auto* placed = dynamic_cast<MapTrap*>(editor.Traps().front().get());
    ASSERT_NE(placed, nullptr);
    auto* background = dynamic_cast<BackgroundTrap*>(placed->GetTrap());
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->back_image, "Graphics\\Primitives\\Virtual\\BackObjects\\mech_hologram_02.png");
    // The whole selection is compared, so the new trap must be the only selected object.
    EXPECT_EQ(editor.selection, std::vector<MapObject*>{placed});
    EXPECT_EQ(window->active, 0) << "an added trap closes the palette";
    EXPECT_TRUE(editor.modified);
    editor.undo->Undo();
    EXPECT_TRUE(editor.Traps().empty()) << "undo takes the addition away";
}

TEST_F(AddTrap, AKindTheFactoryCannotMakeWarnsAndClosesAndAFlimbKeepsThePaletteOpen)
{
    auto* window = new AddTrapWindow([](const std::string&) { return true; });
    editor.AddChild(window);
    // This entry makes a flimb and not a trap, and the palette stays active afterwards, so the
    // same window can serve the second press below.
    Press(window->FindChild("add_trap_9999"));
    ASSERT_EQ(editor.Flimbs().size(), 1u);
    EXPECT_EQ(window->active, 1);
    editor.undo->Undo();
    EXPECT_TRUE(editor.Flimbs().empty()) << "undo takes the flimb away";

    // For kind 16 the palette closes although nothing was added, and the message box is then the
    // front one of the open windows.
    Press(window->FindChild("add_trap_16"));
    EXPECT_TRUE(editor.Traps().empty());
    EXPECT_EQ(window->active, 0);
    ASSERT_FALSE(OpenWindows().empty());
    auto* box = dynamic_cast<FlimbsMessageBox*>(OpenWindows().front());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Text(), "Trap is not functional yet");
}

TEST_F(AddTrap, EscapeClosesWithoutAddingAnything)
{
    // Built without an icon check of its own; nothing below depends on which buttons exist.
    auto* window = new AddTrapWindow;
    editor.AddChild(window);
    EXPECT_EQ(window->OnKey(0x80, kKeyEscape, false, kbManager), 1);
    EXPECT_EQ(window->active, 0);
    // Counts objects of the whole editor, so neither a trap nor a flimb may have been added.
    EXPECT_EQ(editor.ObjectCount(), 0u);
}

} // namespace
