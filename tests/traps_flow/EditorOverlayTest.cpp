// The link overlays of the scripting traps in the running editor, drawn on the software
// device: the updater's green arrow, the modify-frame's blue ones, the proximity's arrows by
// action type, the modify-trap's and modify-land's target lines; none to a deleted target.
#include "tests/support/EditorTrapFixture.h"

#include "levelmodel/MapPrimitive.h"
#include "traps/ModifyLandTrap.h"
#include "traps_flow/ModifyFrameTrap.h"
#include "traps_flow/ModifyTrapTrap.h"
#include "traps_flow/ProximityTrap.h"
#include "traps_flow/UpdateTrap.h"

#include <gtest/gtest.h>

namespace {

class EditorOverlayTest : public EditorTrapFixture {
protected:
    // The pixel halfway along a horizontal link from x 20 to x 120 on the row.
    static uint32_t Midway(int row) { return Pixel(70, row); }
};

TEST_F(EditorOverlayTest, EachKindDrawsItsColourAndNothingForADeletedTarget)
{
    auto* updater = Place<UpdateTrap>(45, 20, 20);
    Trap* updated = Place(25, 120, 20);
    updater->target_trap_id = updated->id;

    auto* frames = Place<ModifyFrameTrap>(41, 20, 60);
    Trap* layer = Place(34, 120, 60);
    frames->targets = {layer->id, 4242};

    auto* proximity = Place<ProximityTrap>(24, 20, 100);
    Trap* hidden = Place(25, 120, 100);
    auto* shown = Place(25, 120, 140);
    proximity->actions = {TriggerAction{static_cast<int32_t>(hidden->id), TriggerAction::kHide, 0, -1},
                          TriggerAction{9999, TriggerAction::kShow, 0, -1}};
    auto* showing = Place<ProximityTrap>(24, 20, 140);
    showing->actions = {TriggerAction{static_cast<int32_t>(shown->id), TriggerAction::kShow, 0, -1}};

    auto* modifier = Place<ModifyTrapTrap>(39, 20, 180);
    Trap* moved = Place(25, 120, 180);
    modifier->targets = {{moved->id}};

    auto* land = Place<ModifyLandTrap>(50, 20, 220);
    auto prim = std::make_unique<MapPrimitive>();
    prim->posX = 120;
    prim->posY = 220;
    MapObject* placedPrim = model.AddObject(std::move(prim));
    ModifyLandTarget record;
    record.prim_id = static_cast<int32_t>(placedPrim->id);
    land->targets = {record};

    auto* orphan = Place<UpdateTrap>(45, 20, 260);
    orphan->target_trap_id = 9999;

    DrawFrame([&] {
        for (Trap* trap : std::initializer_list<Trap*>{updater, frames, proximity, showing, modifier, land, orphan})
            trap->DrawEditorLinks(nullptr, true);
    });
    EXPECT_EQ(Midway(20), 0x00FF00u);
    EXPECT_EQ(Midway(60), 0x0000FFu);
    EXPECT_EQ(Midway(100), 0x000000u); // "Hide": 0xAA000000 on black
    // Translucent blue for "Show", the modify-trap's and the modify-land's targets.
    for (int row : {140, 180, 220}) {
        const uint32_t colour = Midway(row);
        EXPECT_EQ(colour & 0xFFFF00u, 0u) << row;
        EXPECT_GT(colour & 0xFFu, 0x60u) << row;
    }
    EXPECT_EQ(Midway(260), 0x000000u);
    EXPECT_FALSE(orphan->DrawEditorLinks(nullptr, false));
    EXPECT_TRUE(updater->DrawEditorLinks(ObjectOf(*updated), false));
    EXPECT_TRUE(frames->DrawEditorLinks(ObjectOf(*layer), false));
    EXPECT_FALSE(frames->DrawEditorLinks(ObjectOf(*updated), false));
}

// The exit outlines its mouth, where it takes flimbs: 20 pixels to each side of its position,
// from 19 above it to 2 below (its Part's rectangle), in cyan.
TEST_F(EditorOverlayTest, TheExitOutlinesWhereItTakesFlimbs)
{
    Trap* exit = Place(22, 100, 100);
    DrawFrame([&] { exit->DrawEditorLinks(nullptr, true); });
    EXPECT_EQ(Pixel(100, 81), 0x00FFFFu) << "the top edge";
    EXPECT_EQ(Pixel(100, 102), 0x00FFFFu) << "the bottom edge";
    EXPECT_EQ(Pixel(80, 90), 0x00FFFFu) << "the left edge";
    EXPECT_EQ(Pixel(120, 90), 0x00FFFFu) << "the right edge";
    EXPECT_EQ(Pixel(100, 90), 0x000000u) << "inside";
}

// The prediction draws each target where it ends and leaves it exactly as it was; the
// centre markers show with a custom centre.
TEST_F(EditorOverlayTest, PredictionDrawingLeavesTheTargetAsFound)
{
    auto* modifier = Place<ModifyTrapTrap>(39, 20, 20);
    Trap* target = Place(25, 100.3f, 60.7f);
    target->scale_x = 1.25f;
    target->rotation = 33.5f;
    target->alpha = 200;
    modifier->targets = {{target->id}, {31337}};
    modifier->relative = true;
    modifier->x_final_pos = 80;
    modifier->x_pos_delta = 2.0f;
    modifier->alpha_delta = 4;
    modifier->final_alpha = 0;
    modifier->custom_center = true;
    modifier->x_center = 300;
    modifier->y_center = 200;
    modifier->show_trap_prediction = true;
    std::vector<const ModifyTrapTrap*> visited;
    modifier->Predict(visited);
    const std::string before = SaveText(*target);
    DrawFrame([&] { modifier->Draw(); });
    EXPECT_EQ(target->x, 100.3f);
    EXPECT_EQ(target->y, 60.7f);
    EXPECT_EQ(target->scale_x, 1.25f);
    EXPECT_EQ(target->rotation, 33.5f);
    EXPECT_EQ(target->alpha, 200);
    EXPECT_EQ(SaveText(*target), before);
    EXPECT_EQ(modifier->tint, 0x808080u);
    EXPECT_NE(Pixel(300, 200), 0u); // the centre markers
    EXPECT_EQ(Pixel(310, 200), 0u);
}

} // namespace
