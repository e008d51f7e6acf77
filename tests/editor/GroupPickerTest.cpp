// The group picker: the groups it takes and the picture it shows, its pop-up of nine cells
// (the centre only with any group allowed), a pick that closes the pop-up and sets the group,
// and a picker that goes while its pop-up is open.
#include "EditorWindowsFixture.h"

#include "editor/FlimbGroupPicker.h"
#include "gui/FlimbsWindow3.h"
#include "gui/GraphicButtons.h"
#include "gui/LayoutEngine.h"
#include "tests/support/LogCapture.h"

namespace {

// Drives a group picker that stands alone on a bare panel in the editor window. MakePicker gives
// it a callback that records each reported group and the parent passed along, and PressOpen sends
// the press that opens the pop-up in the same panel. The tests compare these records with the
// picker's own state, so the list has to be cleared before a case that expects an exact content.
class GroupPicker : public EditorWindowsFixture {
protected:
    FlimbGroupPicker* MakePicker(bool allowAny)
    {
        auto* panel = new PrimContainer;
        panel->SetName("picker_panel");
        panel->SetPosition(0.0f, 0.0f);
        panel->SetSize(1000.0f, 1000.0f);
        editor.AddChild(panel);
        LayoutEngine layout(panel);
        layout.SetOrigin(400.0f, 400.0f);
        FlimbGroupPicker* picker = AddGroupPicker(layout, "GROUP", 0, allowAny);
        // Reads the group back from the picker, so a recorded value is what the picker already
        // held when it reported.
        picker->onChange = [this](Primitive* parent, FlimbGroupPicker* p) {
            changes.push_back(p->Group());
            lastParent = parent;
        };
        return picker;
    }
    // Sends the press alone, without a release, to the middle of the picker, which must return
    // itself as the control that took it. The result is null when no pop-up of that name hangs
    // under the picker's parent, so callers assert it first.
    static FlimbsWindow3a* PressOpen(FlimbGroupPicker* picker)
    {
        const int x = static_cast<int>((picker->rect.left + picker->rect.right) / 2.0f);
        const int y = static_cast<int>((picker->rect.top + picker->rect.bottom) / 2.0f);
        EXPECT_EQ(picker->OnLeftButton(x, y, kPhaseDown), picker);
        auto* parent = dynamic_cast<PrimContainer*>(picker->parent);
        return dynamic_cast<FlimbsWindow3a*>(parent->FindChild(FlimbGroupPicker::kPopupName));
    }

    std::vector<int> changes;
    Primitive* lastParent = nullptr;
};

TEST_F(GroupPicker, SetGroupKeepsTheValueInRangeAndShowsItsPicture)
{
    FlimbGroupPicker* picker = MakePicker(true);
    EXPECT_EQ(picker->name, "GROUP");
    // Too large values end at 255, the any-group value, and negative ones at 0: 300 and 256 give
    // 255, -1 gives 0.
    const struct {
        int set;
        int group;
        const char* image;
    } cases[] = {
        {300, 255, "Graphics\\Menu\\Eom\\any_group.png"},  {256, 255, "Graphics\\Menu\\Eom\\any_group.png"},
        {-1, 0, "Graphics\\Menu\\Eom\\antlers_blue.png"},  {3, 3, "Graphics\\Menu\\Eom\\antlers_grey.png"},
        {7, 7, "Graphics\\Menu\\Eom\\antlers_purple.png"}, {255, 255, "Graphics\\Menu\\Eom\\any_group.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        changes.clear();
        // Drops the mark of the case before; otherwise GetPressed below would hold even if
        // SetIntValue no longer set it.
        picker->ClearPressed();
        picker->SetIntValue(c.set);
        EXPECT_EQ(picker->GetIntValue(), c.group);
        EXPECT_EQ(picker->ImagePath(), c.image);
        EXPECT_TRUE(picker->GetPressed()) << "marked changed for the panel readers";
        EXPECT_EQ(changes, std::vector<int>{c.group});
        EXPECT_EQ(lastParent, picker->parent);
    }
    // Hover follows the hit test.
    const int x = static_cast<int>(picker->rect.left + 1.0f), y = static_cast<int>(picker->rect.top + 1.0f);
    // HitTest also updates the hover state, so each Hovered check depends on the call just before
    // it. The second point lies 49 pixels outside the left and top edges.
    EXPECT_EQ(picker->HitTest(x, y), picker);
    EXPECT_TRUE(picker->Hovered());
    EXPECT_EQ(picker->HitTest(x - 50, y - 50), nullptr);
    EXPECT_FALSE(picker->Hovered());
}

TEST_F(GroupPicker, ThePopupHoldsNineCellsAndAPickClosesIt)
{
    // Cell 4 is the centre and stands for no numbered group, so the cells after it pick one less
    // than their number: cell 3 picks group 3, cell 5 picks 4 and cell 8 picks 7.
    const struct {
        bool allowAny;
        int cell;
        int picked; // -1: the cell cannot be picked
    } cases[] = {{false, 0, 0}, {false, 5, 4}, {false, 8, 7}, {false, 4, -1}, {true, 4, 255}, {true, 3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.allowAny) + " cell " + std::to_string(c.cell));
        FlimbGroupPicker* picker = MakePicker(c.allowAny);
        changes.clear();
        FlimbsWindow3a* popup = PressOpen(picker);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(OpenGroupPickerOwner(), picker);
        // Centred on the picker.
        const FloatRect at = picker->GetScreenRect(), around = popup->GetScreenRect();
        EXPECT_NEAR((around.left + around.right) / 2.0f, (at.left + at.right) / 2.0f, 1.0f);
        EXPECT_NEAR((around.top + around.bottom) / 2.0f, (at.top + at.bottom) / 2.0f, 1.0f);
        for (int cell = 0; cell < 9; ++cell)
            EXPECT_NE(popup->FindChild("group_cell_" + std::to_string(cell)), nullptr) << cell;
        Primitive* cell = popup->FindChild("group_cell_" + std::to_string(c.cell));
        auto* button = dynamic_cast<GraphicButton*>(cell);
        // The pop-up stays open in this case and goes with the panel at the end of the loop body.
        if (c.picked < 0) {
            EXPECT_EQ(button, nullptr) << "the logo is a picture, not a button";
            auto* image = dynamic_cast<ScreenImage*>(cell);
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->ImagePath(), "Graphics\\Menu\\Eom\\flimbs_logo_tiny.png");
        } else {
            ASSERT_NE(button, nullptr);
            Press(button);
            EXPECT_EQ(changes, std::vector<int>{c.picked});
            EXPECT_EQ(picker->Group(), c.picked);
            // The pick lets go of the owner at once, while the window is looked for only after an
            // update.
            EXPECT_EQ(OpenGroupPickerOwner(), nullptr);
            editor.Update();
            EXPECT_EQ(editor.FindChild(FlimbGroupPicker::kPopupName), nullptr) << "closed";
        }
        // Takes the picker along, so the next case does not meet a second panel of the same name.
        editor.RemoveChild(editor.FindChild("picker_panel"), true);
        editor.Update();
    }
}

TEST_F(GroupPicker, APickerThatWentWhileItsPopupWasOpenIsNotReached)
{
    LogCapture log;
    FlimbGroupPicker* picker = MakePicker(false);
    FlimbsWindow3a* popup = PressOpen(picker);
    ASSERT_NE(popup, nullptr);
    auto* panel = dynamic_cast<PrimContainer*>(picker->parent);
    // The pop-up lives on; only the picker goes.
    panel->RemoveChild(popup, false);
    editor.AddChild(popup);
    panel->RemoveChild(picker, true);
    // The owner is forgotten with the picker, though no pick took place. The cell pressed next
    // therefore has nobody to report to and only leaves a line in the log.
    EXPECT_EQ(OpenGroupPickerOwner(), nullptr);
    Press(popup->FindChild("group_cell_2"));
    EXPECT_TRUE(log.Contains("picker that opened the pop-up is gone"));
    EXPECT_TRUE(changes.empty());
}

} // namespace
