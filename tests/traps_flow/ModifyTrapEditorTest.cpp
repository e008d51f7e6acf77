// The modify-trap in the running editor: its panel's limits, the target picker, Remove,
// Links, the centre and line picks, the increment arrows, Anti with its undo step, the link
// lines and the prediction along chains.
#include "tests/support/EditorTrapFixture.h"

#include "traps_flow/ModifyTrapTrap.h"
#include "trap_panels/TrapPanels.h"

#include <gtest/gtest.h>

namespace {

// Drives the modify-trap the way the editor does: a test places traps in the model, opens the
// trap's panel, calls the handler behind a button or a map pick, and then checks the trap's
// fields, the panel's text, the selection or the undo step. Several handlers are static and take
// no trap, so they work on the trap whose panel is open and OpenPanel has to come first. The
// centre and line picks are given the trap's id instead. The last tests cover pairs and chains of
// modify-traps joined by links, where a prediction has to follow the links.
constexpr int32_t kModifyTrapKindUnderEdit = 39;
// The kind of the plain traps that the modify-traps here are aimed at.
constexpr int32_t kStillTargetKind = 25;

class ModifyTrapEditorTest : public EditorTrapFixture {};

TEST_F(ModifyTrapEditorTest, PanelValuesAreReadWithinTheirLimits)
{
    auto* trap = Place<ModifyTrapTrap>(kModifyTrapKindUnderEdit);
    // The member pointer lets one loop check different fields of the trap.
    struct Case {
        const char* key;
        const char* typed;
        int32_t ModifyTrapTrap::*field;
        int32_t expected;
    };
    // Values outside the limits are pulled to the nearest one: 40 becomes 16 for liqx and 0
    // becomes 1 for liqy. The increment alpha_delta may be negative, so -7 stays as typed.
    const Case cases[] = {
        {"liqx", "40", &ModifyTrapTrap::liqx, 16},        {"liqy", "0", &ModifyTrapTrap::liqy, 1},
        {"alpha_delta", "-7", &ModifyTrapTrap::alpha_delta, -7}, {"trigger_ms", "250", &ModifyTrapTrap::trigger_ms, 250},
        {"atomizeMode", "9", &ModifyTrapTrap::atomizeMode, 3},
    };
    for (const Case& c : cases) {
        // The panel is opened anew for each case, so it starts from the values the previous apply
        // left in the trap.
        LayoutPanel& p = OpenPanel(*trap);
        if (std::string(c.key) == "atomizeMode")
            PanelChoose(p, c.key, 3);
        else
            PanelType(p, c.key, c.typed);
        EXPECT_TRUE(ApplyTrapPanel(*trap, &p));
        EXPECT_EQ(trap->*c.field, c.expected) << c.key;
    }
    // Explode with no atomizing renders; a cleared custom centre clears no_rotate.
    trap->atomizeMode = 0;
    // Set beforehand so that the apply has something to clear; it would prove nothing if the flag
    // were already false.
    trap->no_rotate = true;
    LayoutPanel& p = OpenPanel(*trap);
    PanelCheck(p, "explode_prim", true);
    PanelCheck(p, "custom_center", false);
    EXPECT_TRUE(ApplyTrapPanel(*trap, &p));
    EXPECT_EQ(trap->atomizeMode, 1);
    EXPECT_FALSE(trap->no_rotate);
    // Line and Auto Center keys are unique; the arrows too.
    EXPECT_NE(p.Find("s77j1"), p.Find("s77j2"));
    EXPECT_NE(p.Find("xup9"), nullptr);
    EXPECT_NE(p.Find("xdn9"), nullptr);
}

TEST_F(ModifyTrapEditorTest, PickedTrapsBecomeRecordsInOneUndoStep)
{
    auto* modifier = Place<ModifyTrapTrap>(kModifyTrapKindUnderEdit, 10, 10);
    Trap* a = Place(kStillTargetKind, 100, 50);
    Trap* b = Place(kStillTargetKind, 200, 50);
    OpenPanel(*modifier);
    // Taken after the panel is open, so that only the picks are counted.
    const int32_t stepBefore = model.undo->step;
    // The modify-trap itself may be a target; the same trap picked twice gives two records.
    ModifyTrapTrap::OnTargetsPicked({ObjectOf(*a), ObjectOf(*modifier)});
    // Records are appended in the order picked and duplicates are kept, so a, modifier, b, a gives
    // four records with a at both ends.
    ModifyTrapTrap::OnTargetsPicked({ObjectOf(*b), ObjectOf(*a)});
    ASSERT_EQ(modifier->targets.size(), 4u);
    EXPECT_EQ(modifier->targets[0].trapId, a->id);
    EXPECT_EQ(modifier->targets[1].trapId, modifier->id);
    EXPECT_EQ(modifier->targets[2].trapId, b->id);
    EXPECT_EQ(modifier->targets[3].trapId, a->id);
    EXPECT_EQ(model.undo->step, stepBefore + 2);
    // True because the given trap is one of the targets; for a trap that is not a target, as in
    // the Links test, the answer is false.
    EXPECT_TRUE(modifier->DrawEditorLinks(ObjectOf(*a), false));
    // Each pick is one step: undo takes the second one back.
    model.undo->Undo();
    modifier = dynamic_cast<ModifyTrapTrap*>(model.FindTrapObject(modifier->id));
    ASSERT_NE(modifier, nullptr);
    EXPECT_EQ(modifier->targets.size(), 2u);

    // Remove Trap: nothing without a selected row; the selected row's record otherwise.
    OpenPanel(*modifier);
    // With no row selected there is no record to remove, and the list must stay at two.
    ModifyTrapTrap::OnRemoveTarget();
    EXPECT_EQ(modifier->targets.size(), 2u);
    // The row number is the index of the record, so row 1 is the modify-trap's own record and the
    // one for a remains.
    SelectRow("curr_prims_list", 1);
    EXPECT_EQ(ModifyTrapTrap::GetSelectedTarget(*modifier), &modifier->targets[1]);
    ModifyTrapTrap::OnRemoveTarget();
    ASSERT_EQ(modifier->targets.size(), 1u);
    EXPECT_EQ(modifier->targets[0].trapId, a->id);
}

TEST_F(ModifyTrapEditorTest, LinksSelectsTheTargetsAndMissingOnesAreSkipped)
{
    auto* modifier = Place<ModifyTrapTrap>(kModifyTrapKindUnderEdit);
    Trap* a = Place(kStillTargetKind, 10, 10);
    Trap* b = Place(kStillTargetKind, 20, 10);
    // No trap has the id 9999. Its record stays in the list and gets a row with question marks,
    // but it cannot be selected.
    modifier->targets = {{a->id}, {9999}, {b->id}};
    OpenPanel(*modifier);
    const std::string missingRow = dynamic_cast<ListBox*>(panel->Find("curr_prims_list"))->GetItemText(1);
    EXPECT_EQ(missingRow, "9999 - ????");
    ModifyTrapTrap::OnSelectLinks();
    // The selection has three entries, with the two existing targets at positions 1 and 2 in
    // record order; the missing one takes up no place.
    ASSERT_EQ(model.selection.size(), 3u);
    EXPECT_EQ(model.selection[1], ObjectOf(*a));
    EXPECT_EQ(model.selection[2], ObjectOf(*b));
    EXPECT_FALSE(modifier->DrawEditorLinks(ObjectOf(*modifier), false));
}

TEST_F(ModifyTrapEditorTest, AutoCenterAveragesTheTargetsFound)
{
    auto* modifier = Place<ModifyTrapTrap>(kModifyTrapKindUnderEdit);
    Trap* a = Place(kStillTargetKind, 100, 40);
    Trap* b = Place(kStillTargetKind, 200, 80);
    // The missing 4444 must be left out of the divisor as well as the sum: (100 + 200) / 2 = 150
    // and (40 + 80) / 2 = 60, where dividing by three records would give 100 and 40.
    modifier->targets = {{a->id}, {4444}, {b->id}};
    OpenPanel(*modifier);
    ModifyTrapTrap::OnAutoCenter();
    EXPECT_EQ(modifier->x_center, 150);
    EXPECT_EQ(modifier->y_center, 60);
    EXPECT_TRUE(modifier->custom_center);
    // The open panel must show the new centre too, or a later apply would write the old text back.
    EXPECT_EQ(panel->Find("x_center")->GetText(), "150");

    // The centre pick sets the point and says so.
    ModifyTrapTrap::OnCenterPicked(modifier->id, 7, 9);
    EXPECT_EQ(modifier->x_center, 7);
    EXPECT_EQ(modifier->y_center, 9);
    EXPECT_EQ(LastNotice(), "Center set.");
}

TEST_F(ModifyTrapEditorTest, LineSetsFinalsAndUnitIncrements)
{
    auto* modifier = Place<ModifyTrapTrap>(kModifyTrapKindUnderEdit);
    Trap* a = Place(kStillTargetKind, 100, 100);
    modifier->targets = {{a->id}};
    modifier->relative = true;
    // In relative mode the final position is the offset from the target: 130 - 100 = 30 and 140 -
    // 100 = 40. The increments are that offset divided by its length of 50, which gives 0.6 and
    // 0.8, a step of length 1.
    ModifyTrapTrap::OnLinePicked(modifier->id, 130, 140);
    EXPECT_EQ(modifier->x_final_pos, 30);
    EXPECT_EQ(modifier->y_final_pos, 40);
    EXPECT_FLOAT_EQ(modifier->x_pos_delta, 0.6f);
    EXPECT_FLOAT_EQ(modifier->y_pos_delta, 0.8f);
    EXPECT_EQ(LastNotice(), "Movement line set.");
    // A click on the target itself has no direction: nothing changes, no NaN.
    ModifyTrapTrap::OnLinePicked(modifier->id, 100, 100);
    EXPECT_FLOAT_EQ(modifier->x_pos_delta, 0.6f);
    modifier->relative = false;
    // In absolute mode the final position is the clicked point itself, but the direction is still
    // measured from the target: (-30, -40) / 50 gives -0.6 and -0.8.
    ModifyTrapTrap::OnLinePicked(modifier->id, 70, 60);
    EXPECT_EQ(modifier->x_final_pos, 70);
    EXPECT_FLOAT_EQ(modifier->x_pos_delta, -0.6f);
    EXPECT_FLOAT_EQ(modifier->y_pos_delta, -0.8f);
}

TEST_F(ModifyTrapEditorTest, ArrowsDoubleAndHalveEverySelectedModifyTrap)
{
    auto* first = Place<ModifyTrapTrap>(kModifyTrapKindUnderEdit);
    auto* second = Place<ModifyTrapTrap>(kModifyTrapKindUnderEdit);
    first->alpha_delta = 3;
    first->x_pos_delta = 1.5f;
    first->rot_delta = 4.0f;
    second->alpha_delta = 3;
    OpenPanel(*first);
    // Both traps are selected although only the first has its panel open; the arrows work on the
    // selection.
    model.selection = {ObjectOf(*first), ObjectOf(*second)};
    // The factors apply one after another to a whole number: 3 doubled is 6, halved is 3, and
    // halved again is 1.5, which is cut to 1.
    const int expected[] = {6, 3, 1};
    const float factors[] = {2.0f, 0.5f, 0.5f};
    for (int i = 0; i < 3; ++i) {
        ModifyTrapTrap::ScaleIncrements(factors[i]);
        EXPECT_EQ(first->alpha_delta, expected[i]);
        EXPECT_EQ(second->alpha_delta, expected[i]);
    }
    // Fractional increments keep their fraction, 1.5 to 3 to 1.5 to 0.75, while the rotation
    // increment is not scaled by these arrows.
    EXPECT_FLOAT_EQ(first->x_pos_delta, 0.75f);
    EXPECT_FLOAT_EQ(first->rot_delta, 4.0f);
    EXPECT_EQ(panel->Find("alpha_delta")->GetText(), "1");
}

TEST_F(ModifyTrapEditorTest, AntiLoopsBackwardsAndUndoesInOneStep)
{
    auto* source = Place<ModifyTrapTrap>(kModifyTrapKindUnderEdit, 100, 100);
    Trap* target = Place(kStillTargetKind, 300, 100);
    source->targets = {{target->id}};
    source->relative = true;
    source->x_final_pos = 100;
    source->x_pos_delta = 2.0f;
    source->alpha_delta = 5;
    source->final_alpha = 40;
    OpenPanel(*source);
    const size_t traps = model.Traps().size();
    ModifyTrapTrap* anti = ModifyTrapTrap::MakeAnti();
    ASSERT_NE(anti, nullptr);
    EXPECT_EQ(model.Traps().size(), traps + 1);
    // The source moves by an offset of 100, so the way back is -100, with each increment negated
    // as well.
    EXPECT_EQ(anti->x_final_pos, -100);
    EXPECT_FLOAT_EQ(anti->x_pos_delta, -2.0f);
    EXPECT_EQ(anti->alpha_delta, -5);
    EXPECT_EQ(anti->final_alpha, -40);
    EXPECT_GT(anti->x, source->x);
    ASSERT_EQ(source->links.size(), 1u);
    // Each trap is linked to the other on event 0, so the end of one movement starts the other and
    // the pair runs back and forth.
    EXPECT_EQ(source->links[0], (TrapLink{0, anti->id}));
    ASSERT_EQ(anti->links.size(), 1u);
    EXPECT_EQ(anti->links[0], (TrapLink{0, source->id}));

    // The pair's prediction ends.
    source->show_trap_prediction = true;
    // The links form a ring, so following them has no natural end; the list carries the traps
    // already seen. Coming back from both calls is what is being checked here.
    std::vector<const ModifyTrapTrap*> visited;
    anti->Predict(visited);
    source->Predict(visited);

    // Kept in a variable because the undo takes the new trap out of the model.
    const uint32_t antiId = anti->id;
    // One undo has to take back both the new trap and the link added to the source, or the source
    // would be left pointing at a trap that no longer exists.
    model.undo->Undo();
    EXPECT_EQ(model.Traps().size(), traps);
    EXPECT_EQ(model.FindTrap(antiId), nullptr);
    auto* restored = dynamic_cast<ModifyTrapTrap*>(model.FindTrapObject(source->id));
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->links.empty());
}

TEST_F(ModifyTrapEditorTest, ChainedPredictionStartsWhereTheFirstEnds)
{
    Trap* target = Place(kStillTargetKind, 100, 100);
    auto* first = Place<ModifyTrapTrap>(kModifyTrapKindUnderEdit, 10, 10);
    auto* second = Place<ModifyTrapTrap>(kModifyTrapKindUnderEdit, 20, 10);
    for (ModifyTrapTrap* trap : {first, second}) {
        trap->targets = {{target->id}, {777}}; // 777: a missing target, skipped
        trap->relative = true;
        trap->x_final_pos = 50;
        trap->x_pos_delta = 1.0f;
    }
    first->SetLink(TrapLink{0, second->id});
    std::vector<const ModifyTrapTrap*> visited;
    // Only the second trap is asked, yet the first one's record is filled in too, because the
    // prediction works through the trap that leads to it. The target starts at 100, the first
    // moves it by 50 to 150, and the second continues from there to 200; starting from the
    // target's real place it would end at 150.
    second->Predict(visited);
    EXPECT_EQ(first->targets[0].finalX, 150);
    EXPECT_EQ(second->targets[0].finalX, 200);
    // The prediction leaves the target and the saved centre as they were.
    EXPECT_FLOAT_EQ(target->x, 100.0f);
    EXPECT_EQ(second->x_center, 0);

    // The panel's Predict runs it on apply.
    LayoutPanel& p = OpenPanel(*second);
    // Cleared so that the 200 below can come only from the prediction made by the apply.
    second->targets[0].finalX = 0;
    PanelCheck(p, "show_trap_prediction", true);
    EXPECT_TRUE(ApplyTrapPanel(*second, &p));
    EXPECT_EQ(second->targets[0].finalX, 200);
}

} // namespace
