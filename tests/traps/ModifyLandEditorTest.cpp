// The modify-land trap in the running editor: its panel's limits, the terrain picker,
// Remove, the centre, line and straight-line increments, the arrows, Anti with its undo
// step, the link lines and the prediction along chains and loops.
#include "tests/support/EditorTrapFixture.h"

#include "levelmodel/MapPrimitive.h"
#include "traps/ModifyLandTrap.h"
#include "trap_panels/TrapPanels.h"

#include <gtest/gtest.h>

namespace {

// The kind number passed to Place wherever these tests put down a modify-land trap.
constexpr int32_t kLandKindUnderEdit = 50;

// Most panel handlers tested here are static and take no trap, so they work on the trap whose
// panel was opened last; OpenPanel has to come before them. OnLinePicked is given the trap's id
// instead, and ScaleIncrements goes by the model's selection.
class ModifyLandEditorTest : public EditorTrapFixture {
protected:
    // The model becomes the owner, so the raw pointer is taken before the move and is good only
    // while the object stays in the model.
    MapPrimitive* PlacePrim(float px, float py)
    {
        auto prim = std::make_unique<MapPrimitive>();
        prim->posX = px;
        prim->posY = py;
        MapPrimitive* raw = prim.get();
        model.AddObject(std::move(prim));
        return raw;
    }
    // Only the id is filled in. Ids such as 7777 or 8888 match no primitive and serve as records
    // whose target is gone.
    static ModifyLandTarget Record(int32_t primId)
    {
        ModifyLandTarget record;
        record.prim_id = primId;
        return record;
    }
};

TEST_F(ModifyLandEditorTest, PanelValuesAreReadWithinTheirLimits)
{
    auto* trap = Place<ModifyLandTrap>(kLandKindUnderEdit);
    struct Case {
        const char* key;
        const char* typed;
        // A pointer to member lets one loop check a different field in each row.
        int32_t ModifyLandTrap::*field;
        int32_t expected;
    };
    // mod_speed is held to 1..999 and the two liquid values to 1..16, tried here at one end each.
    // A final position may be negative and is kept as typed.
    const Case cases[] = {
        {"mod_speed", "0", &ModifyLandTrap::mod_speed, 1}, {"mod_speed", "5000", &ModifyLandTrap::mod_speed, 999},
        {"liqx", "40", &ModifyLandTrap::liqx, 16},         {"liqy", "-2", &ModifyLandTrap::liqy, 1},
        {"x_final_pos", "-30", &ModifyLandTrap::x_final_pos, -30},
    };
    for (const Case& c : cases) {
        LayoutPanel& p = OpenPanel(*trap);
        PanelType(p, c.key, c.typed);
        EXPECT_TRUE(ApplyTrapPanel(*trap, &p));
        EXPECT_EQ(trap->*c.field, c.expected) << c.key << " " << c.typed;
    }
    // Mouse clears relative; explode without atomizing renders.
    LayoutPanel& p = OpenPanel(*trap);
    PanelCheck(p, "mouseLink", true);
    PanelCheck(p, "explode_prim", true);
    EXPECT_TRUE(ApplyTrapPanel(*trap, &p));
    EXPECT_EQ(trap->relative, 0);
    EXPECT_EQ(trap->atomizeMode, ModifyLandTrap::kAtomizeRender);
    // Every button key is its own.
    for (const char* key : {"xf98q", "xf98r", "xup9", "xdn9", "s77j2", "s79j2", "rmprim"})
        EXPECT_NE(p.Find(key), nullptr) << key;
}

TEST_F(ModifyLandEditorTest, PickedPrimitivesBecomeRecordsAndRemoveNeedsARow)
{
    auto* trap = Place<ModifyLandTrap>(kLandKindUnderEdit);
    MapPrimitive* prim = PlacePrim(40, 40);
    OpenPanel(*trap);
    // Taken before the first pick, so the check below counts the undo steps of both picks
    // together. The second pick adds a record but no step, because the saved form holds one child
    // per object id and so reads the same.
    const int32_t step = model.undo->step;
    // The same primitive picked twice, over two picks: two records. A trap picked: none.
    ModifyLandTrap::OnTargetsPicked({prim, ObjectOf(*trap)});
    ModifyLandTrap::OnTargetsPicked({prim});
    ASSERT_EQ(trap->targets.size(), 2u);
    EXPECT_EQ(trap->targets[1].prim_id, static_cast<int32_t>(prim->id));
    EXPECT_EQ(model.undo->step, step + 1); // the second pick saves the same text
    // True for an object that is one of the trap's targets, false for the trap itself.
    EXPECT_TRUE(trap->DrawEditorLinks(prim, false));
    EXPECT_FALSE(trap->DrawEditorLinks(ObjectOf(*trap), false));

    OpenPanel(*trap);
    // The panel has just been reopened and no row is selected, so nothing may be removed. With row
    // 0 selected the same call takes out one record.
    ModifyLandTrap::OnRemoveTarget();
    EXPECT_EQ(trap->targets.size(), 2u);
    SelectRow("curr_prims_list", 0);
    ModifyLandTrap::OnRemoveTarget();
    EXPECT_EQ(trap->targets.size(), 1u);

    // A record whose primitive left the model shows "????" and is skipped.
    trap->targets.push_back(Record(8888));
    // Opened again so that the list is filled from the changed records. Row 0 is the remaining
    // real primitive, row 1 the missing one.
    OpenPanel(*trap);
    EXPECT_EQ(dynamic_cast<ListBox*>(panel->Find("curr_prims_list"))->GetItemText(1), "8888 - ????");
}

TEST_F(ModifyLandEditorTest, CentreLineAndAutoIncrements)
{
    auto* trap = Place<ModifyLandTrap>(kLandKindUnderEdit);
    MapPrimitive* a = PlacePrim(100, 100);
    MapPrimitive* b = PlacePrim(200, 300);
    // The missing record sits between two real ones and must not count: the centre of (100, 100)
    // and (200, 300) is (150, 200).
    trap->targets = {Record(static_cast<int32_t>(a->id)), Record(7777), Record(static_cast<int32_t>(b->id))};
    OpenPanel(*trap);
    ModifyLandTrap::OnAutoCenter();
    EXPECT_EQ(trap->x_center, 150);
    EXPECT_EQ(trap->y_center, 200);
    EXPECT_EQ(trap->custom_center, 1);

    trap->relative = 1;
    // The line runs from the first target at (100, 100), not from the centre at (150, 200). That
    // gives the vector (30, 40) with length 50, so the increments are 30 / 50 = 0.6 and 40 / 50 =
    // 0.8, one pixel of travel per step.
    ModifyLandTrap::OnLinePicked(trap->id, 130, 140);
    EXPECT_EQ(trap->x_final_pos, 30);
    EXPECT_EQ(trap->y_final_pos, 40);
    EXPECT_FLOAT_EQ(trap->x_pos_delta, 0.6f);
    EXPECT_FLOAT_EQ(trap->y_pos_delta, 0.8f);
    EXPECT_EQ(LastNotice(), "Movement line set.");

    // Auto in absolute mode towards a point 30 right and 40 below: the same increments.
    trap->relative = 0;
    // Overwritten with another value, so that 0.6 and 0.8 below prove a new calculation.
    trap->x_pos_delta = trap->y_pos_delta = 5.0f;
    trap->x_final_pos = 130;
    trap->y_final_pos = 140;
    ModifyLandTrap::OnStraightLine();
    EXPECT_FLOAT_EQ(trap->x_pos_delta, 0.6f);
    EXPECT_FLOAT_EQ(trap->y_pos_delta, 0.8f);
    // A zero-length vector changes nothing.
    trap->x_final_pos = 100;
    trap->y_final_pos = 100;
    // Both calls now aim at the first target's own position. A vector of length 0 has no direction
    // to divide out, so the earlier increments have to survive.
    ModifyLandTrap::OnStraightLine();
    ModifyLandTrap::OnLinePicked(trap->id, 100, 100);
    EXPECT_FLOAT_EQ(trap->x_pos_delta, 0.6f);
    EXPECT_FLOAT_EQ(trap->y_pos_delta, 0.8f);

    model.selection = {ObjectOf(*trap)};
    trap->rot_delta = 3.0f;
    // Works on the selected traps and scales the movement only: 0.6 becomes 1.2 while the rotation
    // step stays at 3.
    ModifyLandTrap::ScaleIncrements(2.0f);
    EXPECT_FLOAT_EQ(trap->x_pos_delta, 1.2f);
    EXPECT_FLOAT_EQ(trap->rot_delta, 3.0f);
}

TEST_F(ModifyLandEditorTest, AntiLoopsAndUndoesInOneStepAndThePairsPredictionEnds)
{
    auto* source = Place<ModifyLandTrap>(kLandKindUnderEdit, 50, 50);
    MapPrimitive* prim = PlacePrim(300, 100);
    source->targets = {Record(static_cast<int32_t>(prim->id))};
    source->relative = 1;
    source->x_final_pos = 100;
    source->x_pos_delta = 2.0f;
    OpenPanel(*source);
    const size_t traps = model.Traps().size();
    // The new trap gets the negated final position and increment, and each trap is linked to the
    // other, which closes a loop.
    ModifyLandTrap* anti = ModifyLandTrap::MakeAnti();
    ASSERT_NE(anti, nullptr);
    EXPECT_EQ(anti->x_final_pos, -100);
    EXPECT_FLOAT_EQ(anti->x_pos_delta, -2.0f);
    EXPECT_EQ(source->links, (std::vector<TrapLink>{{0, anti->id}}));
    EXPECT_EQ(anti->links, (std::vector<TrapLink>{{0, source->id}}));

    // One list serves both calls. As the two traps link to each other, the walk along the links
    // needs this record of traps already handled in order to end.
    std::vector<const ModifyLandTrap*> visited;
    anti->Predict(visited);
    source->Predict(visited);
    // The source starts at 300 and moves by 100, whichever of the two was predicted first.
    EXPECT_EQ(source->targets[0].final_x, 400);

    // Copied beforehand, because the undo takes the trap out of the model and the pointer must not
    // be used after it.
    const uint32_t antiId = anti->id;
    // A single step has to take back both the new trap and the link that was added to the source.
    model.undo->Undo();
    EXPECT_EQ(model.Traps().size(), traps);
    EXPECT_EQ(model.FindTrap(antiId), nullptr);
    auto* restored = dynamic_cast<ModifyLandTrap*>(model.FindTrapObject(source->id));
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->links.empty());
}

TEST_F(ModifyLandEditorTest, ChainedPredictionStartsWhereTheFirstEnds)
{
    MapPrimitive* prim = PlacePrim(100, 100);
    auto* first = Place<ModifyLandTrap>(kLandKindUnderEdit, 10, 10);
    auto* second = Place<ModifyLandTrap>(kLandKindUnderEdit, 20, 10);
    for (ModifyLandTrap* trap : {first, second}) {
        trap->targets = {Record(static_cast<int32_t>(prim->id)), Record(6666)};
        trap->relative = 1;
        trap->y_final_pos = 25;
        trap->y_pos_delta = 1.0f;
    }
    // The link makes first the predecessor of second, so second's prediction must begin with
    // first's result.
    first->SetLink(TrapLink{0, second->id});
    LayoutPanel& p = OpenPanel(*second);
    PanelCheck(p, "show_prim_prediction", true);
    // No test line calls Predict here; applying the panel with the box checked fills in the
    // records of both traps.
    EXPECT_TRUE(ApplyTrapPanel(*second, &p));
    EXPECT_EQ(first->targets[0].final_y, 125);
    // The chain adds up: 100 + 25 = 125 for the first trap, then 125 + 25 = 150 for the second.
    // Without the link it would be 125 again.
    EXPECT_EQ(second->targets[0].final_y, 150);
    // The primitive stays where it is; the saved centre too.
    EXPECT_FLOAT_EQ(prim->posY, 100.0f);
    EXPECT_EQ(second->x_center, 0);
}

} // namespace
