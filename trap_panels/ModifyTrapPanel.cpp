// The level editor's side of the modify-trap: its property panel, the target picker, the
// centre and line picks, the increment arrows, the looping companion, the link lines, the
// prediction of where the targets end and the centre markers.
#include "traps_flow/ModifyTrapTrap.h"
#include "trap_panels/TrapPanels.h"

#include "app/LanguageTexts.h"
#include "app/SimMath.h"
#include "world/GameHooks.h"
#include "gui/FlimbsLayoutEngine.h"
#include "gui/LayoutEngine.h"
#include "gui/LayoutPanel.h"
#include "gui/ListBox.h"
#include "gui/TextButtons.h"
#include "levelmodel/EditorPicking.h"
#include "levelmodel/MapEditor.h"
#include "levelmodel/MapTrap.h"
#include "media/Draw2D.h"
#include "trap_panels/PanelEditing.h"
#include "world/ConsoleValues.h"
#include "world/ViewServices.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kModifyTrapKind = 39;
constexpr uint32_t kTargetColour = 0x880000FFu;
constexpr uint32_t kSelectedColour = 0x88FFFFFFu;

PanelTrapRef& PanelRef()
{
    static PanelTrapRef ref;
    return ref;
}

std::string TargetRow(uint32_t id)
{
    MapObject* object = FindMapTrap(id);
    if (!object)
        return std::to_string(id) + " - ????";
    return std::to_string(id) + " - " + object->GetLabel();
}

std::vector<std::string> TargetRows(const ModifyTrapTrap& trap)
{
    std::vector<std::string> rows;
    for (const ModifyTarget& record : trap.targets)
        rows.push_back(TargetRow(record.trapId));
    return rows;
}

// The first target found in the model; null when none is.
Trap* FirstTarget(const ModifyTrapTrap& trap)
{
    return trap.targets.empty() ? nullptr : FindEditorTrap(trap.targets.front().trapId);
}

void ShowIncrements(const ModifyTrapTrap& trap)
{
    LayoutPanel* panel = OpenPanelOfTrap(trap);
    ShowPanelNumber(panel, "x_delta", "%.3f", trap.x_delta);
    ShowPanelNumber(panel, "y_delta", "%.3f", trap.y_delta);
    ShowPanelNumber(panel, "x_pos_delta", "%.3f", trap.x_pos_delta);
    ShowPanelNumber(panel, "y_pos_delta", "%.3f", trap.y_pos_delta);
    ShowPanelNumber(panel, "alpha_delta", "%d", trap.alpha_delta);
}

// The modify-trap that precedes this one: the first of the model's modify-traps that links
// to its placed object; null when none does or the walk must not follow it.
const ModifyTrapTrap* Predecessor(const ModifyTrapTrap& trap, const std::vector<const ModifyTrapTrap*>& visited)
{
    const auto* before = static_cast<const ModifyTrapTrap*>(
        ChainPredecessor(trap, [](const Trap& t) { return dynamic_cast<const ModifyTrapTrap*>(&t) != nullptr; }));
    return before && std::find(visited.begin(), visited.end(), before) == visited.end() ? before : nullptr;
}

// A trap drawn once more where a record says it ends; everything it had is put back.
void DrawPredicted(const ModifyTrapTrap& owner, const ModifyTarget& record, Trap& target)
{
    const float oldX = target.x, oldY = target.y, oldRotation = target.rotation;
    const float oldScaleX = target.scale_x, oldScaleY = target.scale_y;
    const uint8_t oldAlpha = target.alpha;
    float px = static_cast<float>(record.finalX), py = static_cast<float>(record.finalY);
    if (owner.custom_center && record.orbitRadius > 0) {
        const float angle = static_cast<float>(owner.rotation_final) + (owner.relative ? record.orbitAngle : 0.0f);
        // y grows downwards: the angle is measured upwards.
        px = static_cast<float>(owner.x_center) + static_cast<float>(record.orbitRadius) * CosDegF(angle);
        py = static_cast<float>(owner.y_center) - static_cast<float>(record.orbitRadius) * SinDegF(angle);
    }
    target.x = px;
    target.y = py;
    target.scale_x = record.finalScaleX;
    target.scale_y = record.finalScaleY;
    target.rotation = static_cast<float>(record.finalRotation);
    target.alpha = static_cast<uint8_t>(owner.final_alpha == 0 ? 0x80 : std::clamp(owner.final_alpha, 0, 255));
    target.Draw();
    target.x = oldX;
    target.y = oldY;
    target.rotation = oldRotation;
    target.scale_x = oldScaleX;
    target.scale_y = oldScaleY;
    target.alpha = oldAlpha;
}

} // namespace

// ---- Drawing ----------------------------------------------------------------------------

void ModifyTrapTrap::Draw()
{
    if (!LevelEditorOpen()) {
        if (can_trigger && GodModeOn())
            Trap::Draw();
        return;
    }
    // The editor's tint shows whether flimbs start it; the trap's own tint stays.
    const uint32_t ownTint = tint;
    tint = can_trigger ? 0xFF808080u : 0xFF222222u;
    Trap::Draw();
    tint = ownTint;
    if (show_trap_prediction)
        for (const ModifyTarget& record : targets)
            if (Trap* target = FindEditorTrap(record.trapId); target && target != this)
                DrawPredicted(*this, record, *target);
    if (custom_center) {
        float cx = static_cast<float>(x_center), cy = static_cast<float>(y_center);
        WorldToScreen(cx, cy);
        Draw2D::DrawFilledCircle(3.0f, cx, cy, 0x7F000000u);
        Draw2D::DrawFilledCircle(2.0f, cx, cy, 0x7FFFFFFFu);
    }
}

bool ModifyTrapTrap::DrawEditorLinks(MapObject* filter, bool draw)
{
    const bool linked = Trap::DrawEditorLinks(filter, draw);
    const Trap* filterTrap = filter ? TrapOfObject(filter) : nullptr;
    if (filter && !filterTrap)
        return linked;
    const ModifyTarget* selected = draw ? GetSelectedTarget(*this) : nullptr;
    float fromX = static_cast<float>(RoundToInt(x)), fromY = static_cast<float>(RoundToInt(y));
    WorldToScreen(fromX, fromY);
    for (const ModifyTarget& record : targets) {
        const Trap* target = FindEditorTrap(record.trapId);
        if (!target || (filterTrap && target != filterTrap))
            continue;
        if (draw) {
            float toX = target->x, toY = target->y;
            WorldToScreen(toX, toY);
            Draw2D::DrawArrow(fromX, fromY, toX, toY, &record == selected ? kSelectedColour : kTargetColour);
        }
        if (filterTrap)
            return true;
    }
    return linked;
}

void ModifyTrapTrap::Predict(std::vector<const ModifyTrapTrap*>& visited)
{
    const ModifyTrapTrap* before = Predecessor(*this, visited);
    if (before) {
        visited.push_back(before);
        const_cast<ModifyTrapTrap*>(before)->Predict(visited);
        visited.pop_back();
    }
    ComputeFinals(true, before);
}

// ---- The panel --------------------------------------------------------------------------

ModifyTrapTrap* ModifyTrapTrap::PanelTrap()
{
    return dynamic_cast<ModifyTrapTrap*>(PanelRef().Get());
}

const ModifyTarget* ModifyTrapTrap::GetSelectedTarget(const ModifyTrapTrap& trap)
{
    const int row = SelectedPanelRow(trap, "curr_prims_list");
    return row >= 0 && static_cast<size_t>(row) < trap.targets.size() ? &trap.targets[static_cast<size_t>(row)]
                                                                      : nullptr;
}

// ---- Pickers and buttons ----------------------------------------------------------------

void ModifyTrapTrap::OnTargetsPicked(const std::vector<MapObject*>& selection)
{
    ModifyTrapTrap* trap = PanelTrap();
    if (!trap)
        return;
    for (MapObject* object : selection)
        if (const Trap* picked = TrapOfObject(object)) {
            ModifyTarget record;
            record.trapId = picked->id;
            trap->targets.push_back(record);
        }
    for (const ModifyTarget& record : trap->targets)
        if (MapObject* target = FindMapTrap(record.trapId))
            EditorCollectLinkedTraps(target);
    RecordEdit(ObjectOfTrap(*trap));
}

void ModifyTrapTrap::OnRemoveTarget()
{
    ModifyTrapTrap* trap = PanelTrap();
    if (!trap)
        return;
    const int row = SelectedPanelRow(*trap, "curr_prims_list");
    if (row < 0 || static_cast<size_t>(row) >= trap->targets.size())
        return;
    trap->targets.erase(trap->targets.begin() + row);
    if (LayoutPanel* panel = OpenPanelOfTrap(*trap))
        if (auto* list = dynamic_cast<ListBox*>(panel->Find("curr_prims_list")))
            list->RemoveItem(row);
    RecordEdit(ObjectOfTrap(*trap));
}

void ModifyTrapTrap::OnSelectLinks()
{
    ModifyTrapTrap* trap = PanelTrap();
    if (!trap)
        return;
    const std::vector<ModifyTarget> records = trap->targets;
    CloseObjectPanel(true);
    for (const ModifyTarget& record : records)
        if (MapObject* target = FindMapTrap(record.trapId))
            EditorToggleSelection(target, false);
}

void ModifyTrapTrap::OnCenterPicked(uint32_t trapId, int32_t px, int32_t py)
{
    auto* trap = dynamic_cast<ModifyTrapTrap*>(FindEditorTrap(trapId));
    if (!trap)
        return;
    trap->x_center = px;
    trap->y_center = py;
    RecordEdit(ObjectOfTrap(*trap));
    EditorNotice(TranslateText("Center set."), -1);
}

void ModifyTrapTrap::OnAutoCenter()
{
    ModifyTrapTrap* trap = PanelTrap();
    if (!trap)
        return;
    int64_t sumX = 0, sumY = 0, found = 0;
    for (const ModifyTarget& record : trap->targets) {
        const Trap* target = FindEditorTrap(record.trapId);
        if (!target || target == trap)
            continue;
        sumX += RoundToInt(target->x);
        sumY += RoundToInt(target->y);
        ++found;
    }
    // The mean of the targets that are there; a missing one does not pull it to the origin.
    if (found == 0)
        return;
    trap->x_center = static_cast<int32_t>(sumX / found);
    trap->y_center = static_cast<int32_t>(sumY / found);
    trap->custom_center = true;
    LayoutPanel* panel = OpenPanelOfTrap(*trap);
    ShowPanelNumber(panel, "x_center", "%d", trap->x_center);
    ShowPanelNumber(panel, "y_center", "%d", trap->y_center);
    if (panel)
        panel->SetChecked("custom_center", true);
    RecordEdit(ObjectOfTrap(*trap));
}

void ModifyTrapTrap::OnLinePicked(uint32_t trapId, int32_t px, int32_t py)
{
    auto* trap = dynamic_cast<ModifyTrapTrap*>(FindEditorTrap(trapId));
    const Trap* first = trap ? FirstTarget(*trap) : nullptr;
    if (!first)
        return;
    const int32_t dx = px - RoundToInt(first->x), dy = py - RoundToInt(first->y);
    // A click on the target itself gives no direction.
    if (dx == 0 && dy == 0)
        return;
    const double length = std::sqrt(double(dx) * dx + double(dy) * dy);
    trap->x_final_pos = trap->relative ? dx : px;
    trap->y_final_pos = trap->relative ? dy : py;
    trap->x_pos_delta = static_cast<float>(dx / length);
    trap->y_pos_delta = static_cast<float>(dy / length);
    LayoutPanel* panel = OpenPanelOfTrap(*trap);
    ShowPanelNumber(panel, "x_final_pos", "%d", trap->x_final_pos);
    ShowPanelNumber(panel, "y_final_pos", "%d", trap->y_final_pos);
    ShowIncrements(*trap);
    RecordEdit(ObjectOfTrap(*trap));
    EditorNotice(TranslateText("Movement line set."), -1);
}

void ModifyTrapTrap::ScaleIncrements(float factor)
{
    for (MapObject* object : GetSelectedObjects()) {
        auto* trap = dynamic_cast<ModifyTrapTrap*>(TrapOfObject(object));
        if (!trap)
            continue;
        trap->x_pos_delta *= factor;
        trap->y_pos_delta *= factor;
        trap->x_delta *= factor;
        trap->y_delta *= factor;
        trap->alpha_delta = static_cast<int32_t>(static_cast<float>(trap->alpha_delta) * factor);
        EditorRecordChange(object, kUndoModified);
    }
    EditorCommitStep();
    if (ModifyTrapTrap* trap = PanelTrap())
        ShowIncrements(*trap);
}

ModifyTrapTrap* ModifyTrapTrap::MakeAnti()
{
    ModifyTrapTrap* source = PanelTrap();
    MapObject* sourceObject = source ? ObjectOfTrap(*source) : nullptr;
    if (!sourceObject)
        return nullptr;
    const gfx::RECT bounds = source->GetBounds();
    std::unique_ptr<Trap> copy = source->Duplicate();
    if (!copy)
        return nullptr;
    auto* anti = static_cast<ModifyTrapTrap*>(copy.get());
    auto placed = std::make_unique<MapTrap>(std::move(copy)); // the trap takes the object's id
    MapObject* antiObject = Editor().AddObject(std::move(placed));
    if (!antiObject)
        return nullptr;
    anti->x += static_cast<float>(bounds.right - bounds.left);
    for (float* increment : {&anti->x_delta, &anti->y_delta, &anti->x_pos_delta, &anti->y_pos_delta, &anti->rot_delta})
        if (*increment != 0.0f)
            *increment = -*increment;
    anti->alpha_delta = -anti->alpha_delta;
    if (anti->relative) {
        anti->x_final_scale = -anti->x_final_scale;
        anti->y_final_scale = -anti->y_final_scale;
        anti->rotation_final = -anti->rotation_final;
        anti->x_final_pos = -anti->x_final_pos;
        anti->y_final_pos = -anti->y_final_pos;
        anti->final_alpha = -anti->final_alpha;
    } else {
        anti->final_alpha = 0;
    }
    source->SetLink(TrapLink{0, anti->id});
    anti->SetLink(TrapLink{0, source->id});
    // The companion and both links go in one undo step.
    EditorRecordChange(antiObject, kUndoCreated);
    RecordEdit(sourceObject);
    return anti;
}

template <>
struct KindPanel<ModifyTrapTrap> {
    static std::unique_ptr<LayoutPanel> Build(ModifyTrapTrap& trap);
    static bool Apply(ModifyTrapTrap& trap, LayoutPanel* panel);
};

namespace {

[[maybe_unused]] const bool kModifyTrapTrapPanelFiled = FileKindPanel<ModifyTrapTrap>();

} // namespace

std::unique_ptr<LayoutPanel> KindPanel<ModifyTrapTrap>::Build(ModifyTrapTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    PanelRef().Set(&trap);
    LayoutPanel& p = *panel;
    AddPanelTip(p, p.AddList("curr_prims_list", TargetRows(trap)), "Traps that will be modified");
    AddPanelTip(p, p.AddButton(TranslateText("Add Trap"), "trap_button", [](Primitive*, Button*) {
        CloseObjectPanel(true);
        OpenTrapSelectionWindow({TranslateText("Select Trap(s)"), TranslateText("Done"), "f5efa"},
                                &ModifyTrapTrap::OnTargetsPicked);
    }), "Target trap object(s) to modify.");
    AddPanelTip(p, p.AddButton(TranslateText("Remove Trap"), "rmtrap", [](Primitive*, Button*) { ModifyTrapTrap::OnRemoveTarget(); }),
           "Remove the selected trap from the targets");
    AddPanelTip(p, p.AddButton(TranslateText("Links"), "s77j1", [](Primitive*, Button*) { ModifyTrapTrap::OnSelectLinks(); }),
           "Select the traps this trap links to");
    p.AddTextField(TranslateText("Final X Scale"), "x_final_scale", "%.2f", trap.x_final_scale, std::string());
    p.AddTextField(TranslateText("Inc."), "x_delta", "%.3f", trap.x_delta, std::string());
    p.AddTextField(TranslateText("Final Y Scale"), "y_final_scale", "%.2f", trap.y_final_scale, std::string());
    p.AddTextField(TranslateText("Inc."), "y_delta", "%.3f", trap.y_delta, std::string());
    p.AddTextField(TranslateText("Final Rotation"), "rotation_final", "%d", trap.rotation_final, std::string());
    p.AddTextField(TranslateText("Inc."), "rot_delta", "%.3f", trap.rot_delta, std::string());
    p.AddCheckBox(TranslateText("Inf."), "infinite_rot", trap.infinite_rot, TranslateText("Allow infinite rotation using inc."));
    p.AddCheckBox(TranslateText("Custom Center"), "custom_center", trap.custom_center, TranslateText("override center of rotation"));
    p.AddTextField(std::string(), "x_center", "%d", trap.x_center, TranslateText("X center of rotation (absolute pos)"));
    p.AddTextField(std::string(), "y_center", "%d", trap.y_center, TranslateText("Y center of rotation (absolute pos)"));
    AddPanelTip(p, p.AddButton(TranslateText("Set Center"), "s77j2", [](Primitive*, Button*) {
        ModifyTrapTrap* trap = ModifyTrapTrap::PanelTrap();
        if (!trap)
            return;
        const uint32_t trapId = trap->id;
        BeginPointPick([trapId](int32_t px, int32_t py) { ModifyTrapTrap::OnCenterPicked(trapId, px, py); });
        EditorNotice(TranslateText("Click at the center point."), -1);
    }), "Manually set the rotation center by clicking");
    AddPanelTip(p, p.AddButton(TranslateText("Auto Center"), "s79j2", [](Primitive*, Button*) { ModifyTrapTrap::OnAutoCenter(); }),
           "Automatically set the custom center to be the center of all target traps");
    p.AddTextField(TranslateText("Final X Pos"), "x_final_pos", "%d", trap.x_final_pos, std::string());
    p.AddTextField(TranslateText("Inc."), "x_pos_delta", "%.3f", trap.x_pos_delta, std::string());
    AddPanelTip(p, p.AddButton(TranslateText("Line"), "xf98q", [](Primitive*, Button*) {
        ModifyTrapTrap* trap = ModifyTrapTrap::PanelTrap();
        if (!trap)
            return;
        const uint32_t trapId = trap->id;
        BeginPointPick([trapId](int32_t px, int32_t py) { ModifyTrapTrap::OnLinePicked(trapId, px, py); });
    }), "Click on the destination point and the trap will be set to move there on a line");
    p.AddTextField(TranslateText("Final Y Pos"), "y_final_pos", "%d", trap.y_final_pos, std::string());
    p.AddTextField(TranslateText("Inc."), "y_pos_delta", "%.3f", trap.y_pos_delta, std::string());
    p.AddTextField(TranslateText("Final Alpha"), "final_alpha", "%d", trap.final_alpha,
                   TranslateText("Valid Range from 0-255 for absolute mode"));
    p.AddTextField(TranslateText("Inc."), "alpha_delta", "%d", trap.alpha_delta, std::string());
    p.AddTextField(TranslateText("Trigger ms"), "trigger_ms", "%d", trap.trigger_ms,
                   TranslateText("Perform modification every X ms (only valid for Background traps)"));
    AddPanelTip(p, p.AddButton(TranslateText("Update"), "ewrkj2", [](Primitive* parent, Button* button) {
        ApplyPanelChange(parent, button);
    }), "Update prediction");
    p.Engine().NewRow();
    if (IconButton* up = p.Engine().AddIconButton(std::string(), "xup9", "Graphics\\HUD\\InGame\\arrow_up.png", 0)) {
        up->onClick = [](Primitive*, Button*) { ModifyTrapTrap::ScaleIncrements(2.0f); };
        AddPanelTip(p, up, "Double the increment values");
    }
    if (IconButton* down = p.Engine().AddIconButton(std::string(), "xdn9", "Graphics\\HUD\\InGame\\arrow_down.png", 0)) {
        down->onClick = [](Primitive*, Button*) { ModifyTrapTrap::ScaleIncrements(0.5f); };
        AddPanelTip(p, down, "Halve the increment values");
    }
    p.AddCheckBox(TranslateText("Can Trigger"), "can_trigger", trap.can_trigger, TranslateText("Flimbs can trigger by walking into this"));
    p.AddCheckBox(TranslateText("Once"), "oneshot", trap.oneshot, TranslateText("Once modification is done trap will delete itself"));
    AddPanelTip(p, p.AddButton(TranslateText("Anti"), "xf9j2", [](Primitive*, Button*) { ModifyTrapTrap::MakeAnti(); }),
           "Creates an anti version of this trap to help looping");
    p.AddCheckBox(TranslateText("Relative"), "relative", trap.relative,
                  TranslateText("Adds final scale, rot, pos,alpha to prim instead using inc."));
    p.AddCheckBox(TranslateText("Predict"), "show_trap_prediction", trap.show_trap_prediction,
                  TranslateText("Show the predicted final pos of the prims"));
    p.AddChoice(TranslateText("Atomize"), "atomizeMode",
                {TranslateText("None"), TranslateText("Render"), TranslateText("Soil"), TranslateText("Bridge")},
                std::clamp(trap.atomizeMode, 0, 3), TranslateText("Convert this trap into particles"));
    p.AddTextField(std::string(), "liqx", "%d", trap.liqx, TranslateText("X resolution of particles"));
    p.AddTextField(std::string(), "liqy", "%d", trap.liqy, TranslateText("Y resolution of particles"));
    p.AddCheckBox(TranslateText("Explode"), "explode_prim", trap.explode_prim, TranslateText("Explode trap image"));
    p.AddCheckBox(TranslateText("No Rotate"), "no_rotate", trap.no_rotate,
                  TranslateText("Only rotate the object position, not rotation"));
    return panel;
}

bool KindPanel<ModifyTrapTrap>::Apply(ModifyTrapTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    constexpr float kMost = 1.0e6f;
    auto readFlag = [panel](const char* key, bool& field) {
        uint8_t value = field ? 1 : 0;
        if (panel->ReadChecked(key, value))
            field = value != 0;
    };
    for (auto [key, field] : {std::pair{"x_final_scale", &trap.x_final_scale}, std::pair{"y_final_scale", &trap.y_final_scale},
                              std::pair{"x_delta", &trap.x_delta}, std::pair{"y_delta", &trap.y_delta},
                              std::pair{"rot_delta", &trap.rot_delta}, std::pair{"x_pos_delta", &trap.x_pos_delta},
                              std::pair{"y_pos_delta", &trap.y_pos_delta}})
        panel->ReadFloat(key, *field, 0.0f, kMost);
    for (auto [key, field] : {std::pair{"rotation_final", &trap.rotation_final}, std::pair{"trigger_ms", &trap.trigger_ms},
                              std::pair{"x_final_pos", &trap.x_final_pos}, std::pair{"y_final_pos", &trap.y_final_pos},
                              std::pair{"x_center", &trap.x_center}, std::pair{"y_center", &trap.y_center},
                              std::pair{"final_alpha", &trap.final_alpha}, std::pair{"alpha_delta", &trap.alpha_delta},
                              std::pair{"atomizeMode", &trap.atomizeMode}})
        panel->ReadInt(key, *field);
    trap.atomizeMode = std::clamp(trap.atomizeMode, 0, static_cast<int32_t>(ModifyTrapTrap::kAtomizeBridge));
    for (auto [key, field] : {std::pair{"can_trigger", &trap.can_trigger}, std::pair{"relative", &trap.relative},
                              std::pair{"infinite_rot", &trap.infinite_rot},
                              std::pair{"show_trap_prediction", &trap.show_trap_prediction},
                              std::pair{"custom_center", &trap.custom_center}, std::pair{"explode_prim", &trap.explode_prim},
                              std::pair{"oneshot", &trap.oneshot}, std::pair{"no_rotate", &trap.no_rotate}})
        readFlag(key, *field);
    for (auto [key, field] : {std::pair{"liqx", &trap.liqx}, std::pair{"liqy", &trap.liqy}})
        if (panel->ReadInt(key, *field))
            *field = std::clamp(*field, 1, 16);
    if (trap.explode_prim && trap.atomizeMode == ModifyTrapTrap::kAtomizeNone)
        trap.atomizeMode = ModifyTrapTrap::kAtomizeRender;
    if (!trap.custom_center)
        trap.no_rotate = false;
    if (trap.show_trap_prediction) {
        std::vector<const ModifyTrapTrap*> visited;
        trap.Predict(visited);
    }
    return true;
}
