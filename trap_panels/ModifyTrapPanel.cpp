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
#include "trap_panels/ModifyPanelShared.h"
#include "trap_panels/PanelEditing.h"
#include "world/ConsoleValues.h"
#include "world/ViewServices.h"

#include <algorithm>
#include <cmath>

namespace {

// Draws modify-traps in the level editor, fills and reads back their property panel, and carries
// out its buttons. Build notes the trap in PanelRef and the button handlers find it again through
// PanelTrap, while the centre and line picks carry a trap id because the click comes later.
// Handlers that change the trap also record the edit. Apply reads the rows back under the same
// string keys that Build gave them, so a key changed on one side must change on the other. It ends
// by settling the dependent switches, which also renews the prediction that Draw shows.
constexpr int32_t kModifyTrapKind = 39;
constexpr uint32_t kTargetColour = 0x880000FFu;
constexpr uint32_t kSelectedColour = 0x88FFFFFFu;

// A function-local static is built on first use, so the reference exists whenever a handler asks
// for it, whatever the order of static initialisation.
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
    // The empty check guards front(). Only the first record is looked up, so the result is also
    // null when that one trap is missing.
    return trap.targets.empty() ? nullptr : FindEditorTrap(trap.targets.front().trapId);
}

// Uses the same number formats as Build, so a refreshed field looks like a freshly built one.
// rot_delta is left out because neither the scaling nor the line pick changes it.
void ShowIncrements(const ModifyTrapTrap& trap)
{
    LayoutPanel* panel = OpenPanelOfTrap(trap);
    ShowPanelNumber(panel, "x_delta", "%.3f", trap.x_delta);
    ShowPanelNumber(panel, "y_delta", "%.3f", trap.y_delta);
    ShowPanelNumber(panel, "x_pos_delta", "%.3f", trap.x_pos_delta);
    ShowPanelNumber(panel, "y_pos_delta", "%.3f", trap.y_pos_delta);
    ShowPanelNumber(panel, "alpha_delta", "%d", trap.alpha_delta);
}

// A trap drawn once more where a record says it ends; everything it had is put back.
void DrawPredicted(const ModifyTrapTrap& owner, const ModifyTarget& record, Trap& target)
{
    // The real trap is moved, drawn and restored, not a copy. Any further field changed for the
    // drawing must be saved here and put back below, or the prediction would leak into the level.
    const float oldX = target.x, oldY = target.y, oldRotation = target.rotation;
    const float oldScaleX = target.scale_x, oldScaleY = target.scale_y;
    const uint8_t oldAlpha = target.alpha;
    float px = static_cast<float>(record.finalX), py = static_cast<float>(record.finalY);
    // With a custom centre the end lies on a circle round it. For centre (100, 100), radius 50 and
    // a final angle of 90, the result is (100, 50), straight above. In relative mode the record's
    // own orbitAngle is added first, so 90 with a start of 30 gives 120. A radius of 0 keeps the
    // record's finalX and finalY.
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
    // A final alpha of 0 is drawn at 0x80, since the preview would otherwise be invisible. Other
    // values are held to 0..255 before the narrowing cast, which would wrap 300 to 44.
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
    // Outside the editor the trap shows only when flimbs can trigger it and god mode is on;
    // predictions and the centre marker belong to the editor alone.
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
    // A trap that lists itself is skipped, as it would otherwise be drawn again from within its
    // own drawing. Records whose trap is not found are passed over.
    if (show_trap_prediction)
        for (const ModifyTarget& record : targets)
            if (Trap* target = FindEditorTrap(record.trapId); target && target != this)
                DrawPredicted(*this, record, *target);
    if (custom_center)
        DrawCenterMarker(x_center, y_center);
}

// Serves both drawing and asking. With a filter, only arrows to that trap count and the first
// match returns true; with `draw` false nothing is painted. Without a filter, the targets do not
// affect the result, which is then the base class's answer.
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
            // The record's address is compared, not its trap id, so if a trap is listed twice only
            // the row chosen in the panel is highlighted.
            Draw2D::DrawArrow(fromX, fromY, toX, toY, &record == selected ? kSelectedColour : kTargetColour);
        }
        if (filterTrap)
            return true;
    }
    return linked;
}

// The predecessor's finals are computed first because this trap's own are worked out from them;
// `before` is null at the start of a chain. `visited` holds the predecessors on the current walk,
// so traps linked in a ring end the recursion.
void ModifyTrapTrap::Predict(std::vector<const ModifyTrapTrap*>& visited)
{
    const ModifyTrapTrap* before = PredictPredecessor(*this, visited);
    ComputeFinals(true, before);
}

// ---- The panel --------------------------------------------------------------------------

ModifyTrapTrap* ModifyTrapTrap::PanelTrap()
{
    return dynamic_cast<ModifyTrapTrap*>(PanelRef().Get());
}

// The list row is used directly as the index into targets, which holds because both are built and
// shortened together. The pointer leads into the vector, so do not keep it across an insertion or
// removal.
const ModifyTarget* ModifyTrapTrap::GetSelectedTarget(const ModifyTrapTrap& trap)
{
    const int row = SelectedPanelRow(trap, "curr_prims_list");
    return row >= 0 && static_cast<size_t>(row) < trap.targets.size() ? &trap.targets[static_cast<size_t>(row)]
                                                                      : nullptr;
}

// ---- Pickers and buttons ----------------------------------------------------------------

void ModifyTrapTrap::OnTargetsPicked(const std::vector<MapObject*>& selection)
{
    // The panel was closed before the selection window opened, so the trap is found through
    // PanelRef and may be gone by now.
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
    // The record and its list row go together; removing just one would shift every later row onto
    // the wrong target.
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
    // The records are copied before the panel closes, so the loop does not depend on what closing
    // it does to the trap or its list.
    const std::vector<ModifyTarget> records = trap->targets;
    CloseObjectPanel(true);
    for (const ModifyTarget& record : records)
        if (MapObject* target = FindMapTrap(record.trapId))
            EditorToggleSelection(target, false);
}

// Sets the two coordinates only; custom_center stays as it was, whereas OnAutoCenter switches it
// on.
void ModifyTrapTrap::OnCenterPicked(uint32_t trapId, int32_t px, int32_t py)
{
    TakePickedCenter<ModifyTrapTrap>(trapId, px, py);
}

void ModifyTrapTrap::OnAutoCenter()
{
    ModifyTrapTrap* trap = PanelTrap();
    if (!trap)
        return;
    // The 64-bit sums cannot overflow from adding 32-bit positions. Missing targets and the trap
    // itself are not counted, so they do not shift the mean. Targets at x 100 and 201 give 301 /
    // 2, cut to 150.
    int64_t sumX = 0, sumY = 0, found = 0;
    for (const ModifyTarget& record : trap->targets) {
        const Trap* target = FindEditorTrap(record.trapId);
        if (!target || target == trap)
            continue;
        sumX += RoundToInt(target->x);
        sumY += RoundToInt(target->y);
        ++found;
    }
    TakeAutoCenter(*trap, sumX, sumY, found);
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
    // Dividing by the length makes the increments a step of one pixel along the line. With the
    // first target at (100, 100) and a click at (400, 500), dx and dy are 300 and 400, the length
    // 500 and the increments 0.6 and 0.8. The final position is (300, 400) when relative, else
    // (400, 500). Doubles keep the squares from overflowing.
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
    ScaleSelectedIncrements<ModifyTrapTrap>(
        factor,
        [](ModifyTrapTrap& trap, float by) {
            // alpha_delta is a whole number and the cast cuts towards zero: halving 5 gives 2, and
            // halving 1 gives 0, which doubling cannot bring back.
            trap.alpha_delta = static_cast<int32_t>(static_cast<float>(trap.alpha_delta) * by);
        },
        ShowIncrements);
}

ModifyTrapTrap* ModifyTrapTrap::MakeAnti()
{
    return MakeLoopingCompanion<ModifyTrapTrap>([](ModifyTrapTrap& anti) {
        anti.alpha_delta = -anti.alpha_delta;
        // A relative final alpha is an amount to add, so 40 turns into -40. An absolute one has no
        // opposite and is set to 0.
        anti.final_alpha = anti.relative ? -anti.final_alpha : 0;
    });
}

// The specialisation must be declared before anything that would instantiate KindPanel for this
// type, hence its place ahead of the registration below.
template <>
struct KindPanel<ModifyTrapTrap> {
    static std::unique_ptr<LayoutPanel> Build(ModifyTrapTrap& trap);
    static bool Apply(ModifyTrapTrap& trap, LayoutPanel* panel);
};

namespace {

// The call is made for its effect during static initialisation; nothing reads the constant.
[[maybe_unused]] const bool kModifyTrapTrapPanelFiled = FileKindPanel<ModifyTrapTrap>();

} // namespace

std::unique_ptr<LayoutPanel> KindPanel<ModifyTrapTrap>::Build(ModifyTrapTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    // The button handlers below capture nothing and reach the trap through this reference, so it
    // has to point at the trap whose panel is being built.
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
    AddMoveRows(p, trap, "%.3f");
    p.AddTextField(TranslateText("Final Alpha"), "final_alpha", "%d", trap.final_alpha,
                   TranslateText("Valid Range from 0-255 for absolute mode"));
    p.AddTextField(TranslateText("Inc."), "alpha_delta", "%d", trap.alpha_delta, std::string());
    p.AddTextField(TranslateText("Trigger ms"), "trigger_ms", "%d", trap.trigger_ms,
                   TranslateText("Perform modification every X ms (only valid for Background traps)"));
    AddPanelTip(p, p.AddButton(TranslateText("Update"), "ewrkj2", [](Primitive* parent, Button* button) {
        ApplyPanelChange(parent, button);
    }), "Update prediction");
    AddIncrementArrows<ModifyTrapTrap>(p);
    p.AddCheckBox(TranslateText("Can Trigger"), "can_trigger", trap.can_trigger, TranslateText("Flimbs can trigger by walking into this"));
    p.AddCheckBox(TranslateText("Once"), "oneshot", trap.oneshot, TranslateText("Once modification is done trap will delete itself"));
    AddPanelTip(p, p.AddButton(TranslateText("Anti"), "xf9j2", [](Primitive*, Button*) { ModifyTrapTrap::MakeAnti(); }),
           "Creates an anti version of this trap to help looping");
    p.AddCheckBox(TranslateText("Relative"), "relative", trap.relative,
                  TranslateText("Adds final scale, rot, pos,alpha to prim instead using inc."));
    p.AddCheckBox(TranslateText("Predict"), "show_trap_prediction", trap.show_trap_prediction,
                  TranslateText("Show the predicted final pos of the prims"));
    AddAtomizeRows(p, trap, "Convert this trap into particles");
    p.AddCheckBox(TranslateText("Explode"), "explode_prim", trap.explode_prim, TranslateText("Explode trap image"));
    p.AddCheckBox(TranslateText("No Rotate"), "no_rotate", trap.no_rotate,
                  TranslateText("Only rotate the object position, not rotation"));
    return panel;
}

bool KindPanel<ModifyTrapTrap>::Apply(ModifyTrapTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    // ReadChecked fills a byte while these fields are bool, so the value passes through a local. A
    // field keeps its value when the read reports failure.
    auto readFlag = [panel](const char* key, bool& field) {
        uint8_t value = field ? 1 : 0;
        if (panel->ReadChecked(key, value))
            field = value != 0;
    };
    ReadMoveRows(*panel, trap);
    for (auto [key, field] : {std::pair{"trigger_ms", &trap.trigger_ms}, std::pair{"final_alpha", &trap.final_alpha},
                              std::pair{"alpha_delta", &trap.alpha_delta}, std::pair{"atomizeMode", &trap.atomizeMode}})
        panel->ReadInt(key, *field);
    // Holds the mode to the four entries of the choice list, 0 to kAtomizeBridge.
    trap.atomizeMode = std::clamp(trap.atomizeMode, 0, static_cast<int32_t>(ModifyTrapTrap::kAtomizeBridge));
    for (auto [key, field] : {std::pair{"can_trigger", &trap.can_trigger}, std::pair{"relative", &trap.relative},
                              std::pair{"infinite_rot", &trap.infinite_rot},
                              std::pair{"show_trap_prediction", &trap.show_trap_prediction},
                              std::pair{"custom_center", &trap.custom_center}, std::pair{"explode_prim", &trap.explode_prim},
                              std::pair{"oneshot", &trap.oneshot}, std::pair{"no_rotate", &trap.no_rotate}})
        readFlag(key, *field);
    // Has to come last, as it works from the mode, switches and numbers just read. No Rotate
    // ticked without Custom Center, for instance, is cleared here.
    SettleMoveSwitches(trap, trap.show_trap_prediction);
    return true;
}
