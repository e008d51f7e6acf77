#pragma once
// What the modify-land and modify-trap panels share: the rows of the move (final scales,
// rotation and position with their increments, the rotation centre and its picks, the line
// pick), the arrows that double and halve the increments, the particle rows, reading those
// back, and the editor actions behind them (a picked or averaged centre, scaled increments,
// the looping companion). `Kind` is ModifyLandTrap or ModifyTrapTrap: both keep these fields
// under the same names, and PanelTrap, OnCenterPicked, OnAutoCenter, OnLinePicked and
// ScaleIncrements as static members.
#include "app/LanguageTexts.h"
#include "gui/FlimbsLayoutEngine.h"
#include "gui/LayoutPanel.h"
#include "gui/TextButtons.h"
#include "levelmodel/EditorPicking.h"
#include "levelmodel/MapEditor.h"
#include "levelmodel/MapTrap.h"
#include "media/Draw2D.h"
#include "trap_panels/PanelEditing.h"
#include "world/ViewServices.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// The custom rotation centre: a small dark-ringed white dot at the world point.
inline void DrawCenterMarker(int32_t centerX, int32_t centerY)
{
    float cx = static_cast<float>(centerX), cy = static_cast<float>(centerY);
    WorldToScreen(cx, cy);
    Draw2D::DrawFilledCircle(3.0f, cx, cy, 0x7F000000u);
    Draw2D::DrawFilledCircle(2.0f, cx, cy, 0x7FFFFFFFu);
}

// From "Final X Scale" to the position's y increment; increments shown through
// `incrementFormat`.
template <class Kind>
void AddMoveRows(LayoutPanel& p, const Kind& trap, const char* incrementFormat)
{
    const std::string none;
    p.AddTextField(TranslateText("Final X Scale"), "x_final_scale", "%.2f", trap.x_final_scale, none);
    p.AddTextField(TranslateText("Inc."), "x_delta", incrementFormat, trap.x_delta, none);
    p.AddTextField(TranslateText("Final Y Scale"), "y_final_scale", "%.2f", trap.y_final_scale, none);
    p.AddTextField(TranslateText("Inc."), "y_delta", incrementFormat, trap.y_delta, none);
    p.AddTextField(TranslateText("Final Rotation"), "rotation_final", "%d", trap.rotation_final, none);
    p.AddTextField(TranslateText("Inc."), "rot_delta", incrementFormat, trap.rot_delta, none);
    p.AddCheckBox(TranslateText("Inf."), "infinite_rot", trap.infinite_rot != 0, TranslateText("Allow infinite rotation using inc."));
    p.AddCheckBox(TranslateText("Custom Center"), "custom_center", trap.custom_center != 0, TranslateText("override center of rotation"));
    p.AddTextField(none, "x_center", "%d", trap.x_center, TranslateText("X center of rotation (absolute pos)"));
    p.AddTextField(none, "y_center", "%d", trap.y_center, TranslateText("Y center of rotation (absolute pos)"));
    AddPanelTip(p, p.AddButton(TranslateText("Set Center"), "s77j2", [](Primitive*, Button*) {
        Kind* edited = Kind::PanelTrap();
        if (!edited)
            return;
        const uint32_t trapId = edited->id;
        BeginPointPick([trapId](int32_t px, int32_t py) { Kind::OnCenterPicked(trapId, px, py); });
        EditorNotice(TranslateText("Click at the center point."), -1);
    }), "Manually set the rotation center by clicking");
    AddPanelTip(p, p.AddButton(TranslateText("Auto Center"), "s79j2", [](Primitive*, Button*) { Kind::OnAutoCenter(); }),
                "Automatically set the custom center to be the center of all target traps");
    p.AddTextField(TranslateText("Final X Pos"), "x_final_pos", "%d", trap.x_final_pos, none);
    p.AddTextField(TranslateText("Inc."), "x_pos_delta", incrementFormat, trap.x_pos_delta, none);
    AddPanelTip(p, p.AddButton(TranslateText("Line"), "xf98q", [](Primitive*, Button*) {
        Kind* edited = Kind::PanelTrap();
        if (!edited)
            return;
        const uint32_t trapId = edited->id;
        BeginPointPick([trapId](int32_t px, int32_t py) { Kind::OnLinePicked(trapId, px, py); });
    }), "Click on the destination point and the trap will be set to move there on a line");
    p.AddTextField(TranslateText("Final Y Pos"), "y_final_pos", "%d", trap.y_final_pos, none);
    p.AddTextField(TranslateText("Inc."), "y_pos_delta", incrementFormat, trap.y_pos_delta, none);
}

// A new row with the arrows that double and halve the increments of the selected traps.
template <class Kind>
void AddIncrementArrows(LayoutPanel& p)
{
    p.Engine().NewRow();
    if (IconButton* up = p.Engine().AddIconButton(std::string(), "xup9", "Graphics\\HUD\\InGame\\arrow_up.png", 0)) {
        up->onClick = [](Primitive*, Button*) { Kind::ScaleIncrements(2.0f); };
        AddPanelTip(p, up, "Double the increment values");
    }
    if (IconButton* down = p.Engine().AddIconButton(std::string(), "xdn9", "Graphics\\HUD\\InGame\\arrow_down.png", 0)) {
        down->onClick = [](Primitive*, Button*) { Kind::ScaleIncrements(0.5f); };
        AddPanelTip(p, down, "Halve the increment values");
    }
}

// The atomize choice and the particles' resolution.
template <class Kind>
void AddAtomizeRows(LayoutPanel& p, const Kind& trap, const char* tip)
{
    p.AddChoice(TranslateText("Atomize"), "atomizeMode",
                {TranslateText("None"), TranslateText("Render"), TranslateText("Soil"), TranslateText("Bridge")},
                std::clamp(trap.atomizeMode, 0, 3), TranslateText(tip));
    p.AddTextField(std::string(), "liqx", "%d", trap.liqx, TranslateText("X resolution of particles"));
    p.AddTextField(std::string(), "liqy", "%d", trap.liqy, TranslateText("Y resolution of particles"));
}

// Reads back the move's numbers and the particles' resolution (1..16).
template <class Kind>
void ReadMoveRows(LayoutPanel& panel, Kind& trap)
{
    constexpr float kMost = 1.0e6f;
    for (auto [key, field] : {std::pair{"x_final_scale", &trap.x_final_scale}, std::pair{"y_final_scale", &trap.y_final_scale},
                              std::pair{"x_delta", &trap.x_delta}, std::pair{"y_delta", &trap.y_delta},
                              std::pair{"rot_delta", &trap.rot_delta}, std::pair{"x_pos_delta", &trap.x_pos_delta},
                              std::pair{"y_pos_delta", &trap.y_pos_delta}})
        panel.ReadFloat(key, *field, 0.0f, kMost);
    for (auto [key, field] : {std::pair{"rotation_final", &trap.rotation_final}, std::pair{"x_final_pos", &trap.x_final_pos},
                              std::pair{"y_final_pos", &trap.y_final_pos}, std::pair{"x_center", &trap.x_center},
                              std::pair{"y_center", &trap.y_center}})
        panel.ReadInt(key, *field);
    for (auto [key, field] : {std::pair{"liqx", &trap.liqx}, std::pair{"liqy", &trap.liqy}})
        if (panel.ReadInt(key, *field))
            *field = std::clamp(*field, 1, 16);
}

// What follows from the switches read back: exploding atomizes (rendered) unless a mode is
// set, no custom centre means no rotate-only, and the prediction is made again when shown.
template <class Kind>
void SettleMoveSwitches(Kind& trap, bool showsPrediction)
{
    if (trap.explode_prim && trap.atomizeMode == Kind::kAtomizeNone)
        trap.atomizeMode = Kind::kAtomizeRender;
    if (!trap.custom_center)
        trap.no_rotate = {};
    if (showsPrediction) {
        std::vector<const Kind*> visited;
        trap.Predict(visited);
    }
}

// The trap before this one in its chain of the kind (ChainPredecessor), its own prediction
// made first; null when there is none or the walk has visited it already.
template <class Kind>
const Kind* PredictPredecessor(const Kind& trap, std::vector<const Kind*>& visited)
{
    const auto* before = static_cast<const Kind*>(
        ChainPredecessor(trap, [](const Trap& t) { return dynamic_cast<const Kind*>(&t) != nullptr; }));
    if (!before || std::find(visited.begin(), visited.end(), before) != visited.end())
        return nullptr;
    visited.push_back(before);
    const_cast<Kind*>(before)->Predict(visited);
    visited.pop_back();
    return before;
}

// The picked centre for the trap of that id, recorded, with a notice.
template <class Kind>
void TakePickedCenter(uint32_t trapId, int32_t px, int32_t py)
{
    auto* trap = dynamic_cast<Kind*>(FindEditorTrap(trapId));
    if (!trap)
        return;
    trap->x_center = px;
    trap->y_center = py;
    RecordEdit(ObjectOfTrap(*trap));
    EditorNotice(TranslateText("Center set."), -1);
}

// The mean of `found` target positions summing to (sumX, sumY) as the custom centre, shown
// in the open panel and recorded; nothing when none was found (a missing target does not pull
// it to the origin).
template <class Kind>
void TakeAutoCenter(Kind& trap, int64_t sumX, int64_t sumY, int64_t found)
{
    if (found == 0)
        return;
    trap.x_center = static_cast<int32_t>(sumX / found);
    trap.y_center = static_cast<int32_t>(sumY / found);
    trap.custom_center = true;
    LayoutPanel* panel = OpenPanelOfTrap(trap);
    ShowPanelNumber(panel, "x_center", "%d", trap.x_center);
    ShowPanelNumber(panel, "y_center", "%d", trap.y_center);
    if (panel)
        panel->SetChecked("custom_center", true);
    RecordEdit(ObjectOfTrap(trap));
}

// Scales the increments of every selected trap of the kind (`scaleMore` scales the kind's
// own), as one undo step; then shows the open panel's through `showIncrements`.
template <class Kind, class ScaleMore, class Show>
void ScaleSelectedIncrements(float factor, ScaleMore scaleMore, Show showIncrements)
{
    for (MapObject* object : GetSelectedObjects()) {
        auto* trap = dynamic_cast<Kind*>(TrapOfObject(object));
        if (!trap)
            continue;
        trap->x_pos_delta *= factor;
        trap->y_pos_delta *= factor;
        trap->x_delta *= factor;
        trap->y_delta *= factor;
        scaleMore(*trap, factor);
        EditorRecordChange(object, kUndoModified);
    }
    EditorCommitStep();
    if (Kind* trap = Kind::PanelTrap())
        showIncrements(*trap);
}

// The looping companion of the trap whose panel is open: a copy placed one width to the
// right with every increment (and, relative, every final value) turned round (`turnMore`
// turns the kind's own), each linked to the other by event 0, all in one undo step.
template <class Kind, class TurnMore>
Kind* MakeLoopingCompanion(TurnMore turnMore)
{
    Kind* source = Kind::PanelTrap();
    MapObject* sourceObject = source ? ObjectOfTrap(*source) : nullptr;
    if (!sourceObject)
        return nullptr;
    const gfx::RECT bounds = source->GetBounds();
    std::unique_ptr<Trap> copy = source->Duplicate();
    if (!copy)
        return nullptr;
    auto* anti = static_cast<Kind*>(copy.get());
    MapObject* antiObject = Editor().AddObject(std::make_unique<MapTrap>(std::move(copy)));
    if (!antiObject)
        return nullptr;
    anti->x += static_cast<float>(bounds.right - bounds.left);
    for (float* increment : {&anti->x_delta, &anti->y_delta, &anti->x_pos_delta, &anti->y_pos_delta, &anti->rot_delta})
        if (*increment != 0.0f)
            *increment = -*increment;
    if (anti->relative) {
        anti->x_final_scale = -anti->x_final_scale;
        anti->y_final_scale = -anti->y_final_scale;
        anti->rotation_final = -anti->rotation_final;
        anti->x_final_pos = -anti->x_final_pos;
        anti->y_final_pos = -anti->y_final_pos;
    }
    turnMore(*anti);
    source->SetLink(TrapLink{0, anti->id});
    anti->SetLink(TrapLink{0, source->id});
    // The companion and both links go in one undo step.
    EditorRecordChange(antiObject, kUndoCreated);
    RecordEdit(sourceObject);
    return anti;
}
