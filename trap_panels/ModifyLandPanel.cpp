// The level editor's side of the modify-land trap: its property panel, the terrain picker,
// the centre and line picks, the increment arrows, the looping companion, the link lines,
// the prediction of where the primitives end and the centre markers.
#include "traps/ModifyLandTrap.h"
#include "trap_panels/TrapPanels.h"

#include "app/LanguageTexts.h"
#include "app/SimMath.h"
#include "world/GameHooks.h"
#include "gui/FlimbsLayoutEngine.h"
#include "gui/LayoutPanel.h"
#include "gui/ListBox.h"
#include "gui/TextButtons.h"
#include "levelmodel/EditorPicking.h"
#include "levelmodel/MapEditor.h"
#include "levelmodel/MapPrimitive.h"
#include "levelmodel/MapTrap.h"
#include "levelmodel/PrimitiveRecords.h"
#include "media/Draw2D.h"
#include "traps/DeviceDrawing.h"
#include "trap_panels/ModifyPanelShared.h"
#include "trap_panels/PanelEditing.h"
#include "world/ViewServices.h"

#include <algorithm>
#include <cmath>

namespace {

// Provides the editor side of ModifyLandTrap: building and applying its panel, picking target
// primitives and movement lines, and drawing links and predicted end poses. Build remembers the
// trap in LandPanelRef, and the static button and picker callbacks get it back through PanelTrap.
// Those callbacks change the trap, refresh the open panel where it shows the changed numbers, and
// record the edit for the editor. The order of a trap's targets is shared state too, since the
// panel list, the link drawing and the removal button all use the row number as an index into it.
constexpr uint32_t kPrimLinkColour = 0x880000FFu;
constexpr uint32_t kSelectedPrimColour = 0x88FFFFFFu;

// The function-local static is created on first use and shared by the panel code here, so there is
// one remembered land trap at a time.
PanelTrapRef& LandPanelRef()
{
    static PanelTrapRef ref;
    return ref;
}

std::vector<std::string> PrimRows(const ModifyLandTrap& trap)
{
    std::vector<std::string> rows;
    for (const ModifyLandTarget& record : trap.targets) {
        const MapPrimitive* prim = FindEditorPrimitive(record.prim_id);
        rows.push_back(std::to_string(record.prim_id) + " - " + (prim ? prim->GetLabel() : std::string("????")));
    }
    return rows;
}

// The first target primitive found in the model; null when the trap has none or it is gone.
const MapPrimitive* FirstPrimitive(const ModifyLandTrap& trap)
{
    // Only the front record is tried; when its primitive is gone, the later targets are not
    // searched.
    return trap.targets.empty() ? nullptr : FindEditorPrimitive(trap.targets.front().prim_id);
}

// Called after code rather than typing has changed the increments, so that the open panel shows
// the trap's new numbers.
void ShowLandIncrements(const ModifyLandTrap& trap)
{
    LayoutPanel* panel = OpenPanelOfTrap(trap);
    ShowPanelNumber(panel, "x_delta", "%.2f", trap.x_delta);
    ShowPanelNumber(panel, "y_delta", "%.2f", trap.y_delta);
    ShowPanelNumber(panel, "x_pos_delta", "%.2f", trap.x_pos_delta);
    ShowPanelNumber(panel, "y_pos_delta", "%.2f", trap.y_pos_delta);
}

// Unit increments along (dx, dy); false (nothing changed) for a zero-length vector.
bool SetUnitIncrements(ModifyLandTrap& trap, double dx, double dy)
{
    const double length = std::sqrt(dx * dx + dy * dy);
    // Written as a negated comparison so that NaN is refused along with zero; the second test
    // refuses an infinite length.
    if (!(length > 0.0) || !std::isfinite(length))
        return false;
    // The vector is divided by its own length: (3, 4) has length 5 and gives 0.6 and 0.8, a step
    // of one unit in that direction.
    trap.x_pos_delta = static_cast<float>(dx / length);
    trap.y_pos_delta = static_cast<float>(dy / length);
    return true;
}

} // namespace

// ---- Drawing ----------------------------------------------------------------------------

void ModifyLandTrap::DrawEditorOverlay() const
{
    if (show_prim_prediction) {
        // Each primitive's image once more where it ends; the primitive itself is not touched.
        for (const ModifyLandTarget& record : targets) {
            const MapPrimitive* prim = FindEditorPrimitive(record.prim_id);
            // Targets that are gone from the model or have no image are passed over, and the rest
            // are still drawn.
            if (!prim || !prim->Image())
                continue;
            WorldSheetDraw how;
            how.scaleX = record.final_scale_x;
            how.scaleY = record.final_scale_y;
            how.degrees = static_cast<float>(record.final_rot);
            how.tint = prim->tint;
            how.alpha = 0x80;
            DrawWorldSheet(prim->Image(), static_cast<float>(record.final_x), static_cast<float>(record.final_y), how);
        }
    }
    if (custom_center)
        DrawCenterMarker(x_center, y_center);
}

// Serves two purposes: with draw set it draws lines from the trap to its targets, and its result
// tells whether the trap is linked to filter. A null filter covers all targets and returns the
// base answer, while a filter that is not a primitive is left entirely to the base class.
bool ModifyLandTrap::DrawEditorLinks(MapObject* filter, bool draw)
{
    const bool linked = Trap::DrawEditorLinks(filter, draw);
    if (filter && filter->GetKind() != kMapPrimitive)
        return linked;
    // When nothing is drawn the row is -1, which equals no index.
    const int selected = draw ? SelectedPanelRow(*this, "curr_prims_list") : -1;
    float fromX = static_cast<float>(RoundToInt(x)), fromY = static_cast<float>(RoundToInt(y));
    // The conversion changes both coordinates in place, so the start point is converted once and
    // reused for every line.
    WorldToScreen(fromX, fromY);
    for (size_t i = 0; i < targets.size(); ++i) {
        const MapPrimitive* prim = FindEditorPrimitive(targets[i].prim_id);
        if (!prim || (filter && prim != filter))
            continue;
        if (draw) {
            int px = 0, py = 0;
            prim->GetPosition(px, py);
            float toX = static_cast<float>(px), toY = static_cast<float>(py);
            WorldToScreen(toX, toY);
            Draw2D::DrawLine(fromX, fromY, toX, toY, static_cast<int>(i) == selected ? kSelectedPrimColour : kPrimLinkColour);
        }
        // With a filter set, reaching this point means the target is the filter itself, which
        // settles the answer. Without one the loop goes on to the next target.
        if (filter)
            return true;
    }
    return linked;
}

// Works out where each target ends, building on the trap that runs before this one if
// PredictPredecessor yields one. The visited list is handed on to that search.
void ModifyLandTrap::Predict(std::vector<const ModifyLandTrap*>& visited)
{
    const ModifyLandTrap* before = PredictPredecessor(*this, visited);
    for (ModifyLandTarget& record : targets) {
        const MapPrimitive* prim = FindEditorPrimitive(record.prim_id);
        if (!prim)
            continue;
        // The primitive's present pose is the default start, used when there is no earlier trap or
        // it does not move this primitive.
        PrimitivePose start{prim->posX, prim->posY, prim->scaleX, prim->scaleY, prim->rotation};
        if (before) {
            const auto earlier = std::find_if(before->targets.begin(), before->targets.end(),
                                              [&](const ModifyLandTarget& other) { return other.prim_id == record.prim_id; });
            // The earlier trap's end becomes this trap's start, so movements add up: if it leaves
            // the primitive at x 300, the prediction here begins at 300 and not at the primitive's
            // present x. This relies on the earlier trap's finals being computed already.
            if (earlier != before->targets.end())
                start = PrimitivePose{static_cast<float>(earlier->final_x), static_cast<float>(earlier->final_y),
                                      earlier->final_scale_x, earlier->final_scale_y,
                                      static_cast<float>(earlier->final_rot)};
        }
        ComputeFinals(record, start);
    }
}

// ---- The panel --------------------------------------------------------------------------

ModifyLandTrap* ModifyLandTrap::PanelTrap()
{
    // Button callbacks carry no trap of their own and find it here. The cast gives null when
    // nothing is remembered or the trap is of another kind, so callers test the result first.
    return dynamic_cast<ModifyLandTrap*>(LandPanelRef().Get());
}

// ---- Pickers and buttons ----------------------------------------------------------------

void ModifyLandTrap::OnTargetsPicked(const std::vector<MapObject*>& selection)
{
    ModifyLandTrap* trap = PanelTrap();
    if (!trap)
        return;
    for (MapObject* object : selection) {
        auto* prim = dynamic_cast<MapPrimitive*>(object);
        // A selection can hold other map objects; only those that pass both the cast and the kind
        // test become targets.
        if (!prim || object->GetKind() != kMapPrimitive)
            continue;
        ModifyLandTarget record;
        record.prim_id = static_cast<int32_t>(prim->id);
        record.prim = MakeModifiedPrimitive(*prim);
        trap->targets.push_back(std::move(record));
    }
    // Goes through the whole target list, earlier picks included, and skips records whose
    // primitive is gone.
    for (const ModifyLandTarget& record : trap->targets)
        if (MapPrimitive* prim = FindEditorPrimitive(record.prim_id))
            EditorCollectLinkedTraps(prim);
    // Recorded once, after the loop, so that one pick of several primitives is one edit.
    RecordEdit(ObjectOfTrap(*trap));
}

// Removes the selected row from the visible list and from the traps' targets. With no trap or no
// selected row the index is negative and nothing happens.
void ModifyLandTrap::OnRemoveTarget()
{
    ModifyLandTrap* trap = PanelTrap();
    const int row = trap ? SelectedPanelRow(*trap, "curr_prims_list") : -1;
    if (row < 0)
        return;
    // The panel is not rebuilt here, so its list drops the row itself to stay in step with the
    // targets.
    if (LayoutPanel* panel = OpenPanelOfTrap(*trap))
        if (auto* list = dynamic_cast<ListBox*>(panel->Find("curr_prims_list")))
            list->RemoveItem(row);
    // The row is applied by position to every selected land trap, whatever primitive sits there.
    // Row 2 erases the third target, and a trap with just two targets is skipped by the size test.
    for (MapObject* object : GetSelectedObjects()) {
        auto* land = dynamic_cast<ModifyLandTrap*>(TrapOfObject(object));
        if (!land || static_cast<size_t>(row) >= land->targets.size())
            continue;
        land->targets.erase(land->targets.begin() + row);
        EditorRecordChange(object, kUndoModified);
    }
    // The changes recorded in the loop are committed together, after the last erase.
    EditorCommitStep();
}

void ModifyLandTrap::OnCenterPicked(uint32_t trapId, int32_t px, int32_t py)
{
    TakePickedCenter<ModifyLandTrap>(trapId, px, py);
}

void ModifyLandTrap::OnAutoCenter()
{
    ModifyLandTrap* trap = PanelTrap();
    if (!trap)
        return;
    // The sums are 64-bit so that many large coordinates cannot overflow them. Primitives that are
    // gone add nothing to the sums or the count: two found at x 100 and 300 give 400 and 2.
    int64_t sumX = 0, sumY = 0, found = 0;
    for (const ModifyLandTarget& record : trap->targets)
        if (const MapPrimitive* prim = FindEditorPrimitive(record.prim_id)) {
            int px = 0, py = 0;
            prim->GetPosition(px, py);
            sumX += px;
            sumY += py;
            ++found;
        }
    // The sums go over undivided together with the count, which can be 0 when no target was found.
    TakeAutoCenter(*trap, sumX, sumY, found);
}

void ModifyLandTrap::OnLinePicked(uint32_t trapId, int32_t px, int32_t py)
{
    // The pick brings an id instead of a pointer, so the trap is looked up afresh. One that is
    // gone, is of another kind or has no usable first target ends the pick without a change.
    auto* trap = dynamic_cast<ModifyLandTrap*>(FindEditorTrap(trapId));
    const MapPrimitive* first = trap ? FirstPrimitive(*trap) : nullptr;
    if (!first)
        return;
    int x0 = 0, y0 = 0;
    first->GetPosition(x0, y0);
    const int32_t dx = px - x0, dy = py - y0;
    // Picking the primitive's own position gives a zero vector, and returning here keeps the old
    // final position along with the old increments.
    if (!SetUnitIncrements(*trap, dx, dy))
        return;
    // A relative trap stores the offset, an absolute one the picked point. With the primitive at
    // (100, 50) and a pick at (400, 450), that is (300, 400) or (400, 450), and the increments are
    // 0.6 and 0.8 either way.
    trap->x_final_pos = trap->relative ? dx : px;
    trap->y_final_pos = trap->relative ? dy : py;
    LayoutPanel* panel = OpenPanelOfTrap(*trap);
    ShowPanelNumber(panel, "x_final_pos", "%d", trap->x_final_pos);
    ShowPanelNumber(panel, "y_final_pos", "%d", trap->y_final_pos);
    ShowLandIncrements(*trap);
    RecordEdit(ObjectOfTrap(*trap));
    EditorNotice(TranslateText("Movement line set."), -1);
}

// Recomputes the increments from the final position already in the trap, where OnLinePicked takes
// it from a click.
void ModifyLandTrap::OnStraightLine()
{
    ModifyLandTrap* trap = PanelTrap();
    const MapPrimitive* first = trap ? FirstPrimitive(*trap) : nullptr;
    if (!first)
        return;
    int x0 = 0, y0 = 0;
    first->GetPosition(x0, y0);
    // A relative final position already is the offset; an absolute one needs the primitive's
    // position taken off, so 400 with the primitive at 100 gives 300. Widening to double before
    // subtracting avoids integer overflow.
    const double dx = trap->relative ? trap->x_final_pos : double(trap->x_final_pos) - x0;
    const double dy = trap->relative ? trap->y_final_pos : double(trap->y_final_pos) - y0;
    if (!SetUnitIncrements(*trap, dx, dy))
        return;
    ShowLandIncrements(*trap);
    RecordEdit(ObjectOfTrap(*trap));
}

// The empty callback means the land trap adds no step of its own to the shared scaling;
// ShowLandIncrements then refreshes the numbers.
void ModifyLandTrap::ScaleIncrements(float factor)
{
    ScaleSelectedIncrements<ModifyLandTrap>(factor, [](ModifyLandTrap&, float) {}, ShowLandIncrements);
}

ModifyLandTrap* ModifyLandTrap::MakeAnti()
{
    return MakeLoopingCompanion<ModifyLandTrap>([](ModifyLandTrap&) {});
}

template <>
struct KindPanel<ModifyLandTrap> {
    static std::unique_ptr<LayoutPanel> Build(ModifyLandTrap& trap);
    static bool Apply(ModifyLandTrap& trap, LayoutPanel* panel);
};

namespace {

// Filed during static initialisation; the specialisation above must be declared first, since this
// call instantiates on ModifyLandTrap.
[[maybe_unused]] const bool kModifyLandTrapPanelFiled = FileKindPanel<ModifyLandTrap>();

} // namespace

std::unique_ptr<LayoutPanel> KindPanel<ModifyLandTrap>::Build(ModifyLandTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    // Needed by the buttons below, whose callbacks capture nothing. Building a panel for another
    // land trap replaces the reference, so the callbacks act on the trap whose panel was built
    // last.
    LandPanelRef().Set(&trap);
    LayoutPanel& p = *panel;
    const std::string none;
    if (ListBox* list = p.AddList("curr_prims_list", PrimRows(trap))) {
        float width = 0.0f, height = 0.0f;
        list->GetSize(&width, &height);
        // The size is read first to keep the list's width; only the height is replaced.
        list->SetSize(width, 70.0f);
        AddPanelTip(p, list, "Prims that will be modified");
    }
    // The panel is closed before the picker opens, so OnTargetsPicked cannot rely on an open panel
    // and finds its trap through the remembered reference.
    AddPanelTip(p, p.AddButton(TranslateText("Add Terrain"), "prim_button", [](Primitive*, Button*) {
        CloseObjectPanel(true);
        OpenTrapSelectionWindow({TranslateText("Select Terrain"), TranslateText("Done"), "gfaefa", 75.0f},
                                &ModifyLandTrap::OnTargetsPicked);
    }), "Target terrain object(s) to modify.");
    AddPanelTip(p, p.AddButton(TranslateText("Remove Terrain"), "rmprim", [](Primitive*, Button*) { ModifyLandTrap::OnRemoveTarget(); }),
                "Remove the selected terrain from the targets");
    AddMoveRows(p, trap, "%.2f");
    AddPanelTip(p, p.AddButton(TranslateText("Auto"), "xf98r", [](Primitive*, Button*) { ModifyLandTrap::OnStraightLine(); }),
                "Reset the position increments to move in a straight line");
    p.AddTextField(TranslateText("Mod. Speed"), "mod_speed", "%d", trap.mod_speed, TranslateText("Perform modification every X updates"));
    p.AddButton(TranslateText("Update"), "ewrkj2", [](Primitive* parent, Button* button) { ApplyPanelChange(parent, button); });
    AddIncrementArrows<ModifyLandTrap>(p);
    AddAtomizeRows(p, trap, "When bashing, should particles be created");
    // One table row per check box, with the values copied from the trap as the panel is built. A
    // null caption or tip marks a special case that the loop below handles.
    const struct {
        const char* caption;
        const char* key;
        uint8_t value;
        const char* tip;
    } flags[] = {
        {"Explode", "explode_prim", trap.explode_prim, "Explode bits when bashed as air"},
        {"Air", "forceAir", trap.forceAir, "For bash to be air (used for exploding prim directly)"},
        {nullptr, "writeover", trap.writeover, "Overwrite current image, typically unchecked for shrinking, checked for growing"},
        {"Restore", "restore_land", trap.restore_land, "Restore the land after a bash.  Allows holes to move inside land."},
        {"Can Crush", "can_crush", trap.can_crush, "Allows flimbs to be crushed"},
        {"Relative", "relative", trap.relative, "Adds final scale, rot, pos to prim instead using inc."},
        {"Predict", "show_prim_prediction", trap.show_prim_prediction, "Show the predicted final pos of the prims"},
        {"Can Push", "can_push", trap.can_push, nullptr},
        {"Can Trigger", "can_trigger", trap.can_trigger, "Flimbs can trigger by walking into this"},
        {"Once", "oneshot", trap.oneshot, "Once modification is done trap will delete itself"},
    };
    for (const auto& flag : flags) {
        // The writeover row is the one without a caption, because its lookup passes two strings
        // and cannot share the single-argument call.
        const std::string caption = flag.caption ? TranslateText(flag.caption) : TranslateText("Overwite", "Overwrite");
        p.AddCheckBox(caption, flag.key, flag.value != 0, flag.tip ? TranslateText(flag.tip) : none);
    }
    AddPanelTip(p, p.AddButton(TranslateText("Anti"), "xf9j2", [](Primitive*, Button*) { ModifyLandTrap::MakeAnti(); }),
                "Creates an anti version of this trap to help looping");
    p.AddCheckBox(TranslateText("Mouse"), "mouseLink", trap.mouseLink != 0,
                  TranslateText("Move prim to current cursor position (FOR TESTING ONLY - NOT FOR RELEASE)"));
    p.AddCheckBox(TranslateText("No Rotate"), "no_rotate", trap.no_rotate != 0,
                  TranslateText("Only rotate the object position, not rotation"));
    p.AddCheckBox(TranslateText("Platform"), "platform", trap.platform != 0,
                  TranslateText("Platform mode (for simple up/down left/right, or no rotate only)"));
    return panel;
}

bool KindPanel<ModifyLandTrap>::Apply(ModifyLandTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    ReadMoveRows(*panel, trap);
    if (panel->ReadInt("atomizeMode", trap.atomizeMode))
        trap.atomizeMode = std::clamp(trap.atomizeMode, 0, static_cast<int32_t>(ModifyLandTrap::kAtomizeBridge));
    // The lower limit of 1 keeps the number of updates between modifications from being zero or
    // negative: 0 becomes 1, and 5000 becomes 999.
    if (panel->ReadInt("mod_speed", trap.mod_speed))
        trap.mod_speed = std::clamp(trap.mod_speed, 1, 999);
    // Each key is paired with the address of its field, so a ticked or cleared box is written
    // straight into the trap. A new switch needs an entry here as well as a check box under the
    // same key.
    for (auto [key, field] :
         {std::pair{"writeover", &trap.writeover}, std::pair{"can_trigger", &trap.can_trigger}, std::pair{"relative", &trap.relative},
          std::pair{"infinite_rot", &trap.infinite_rot}, std::pair{"show_prim_prediction", &trap.show_prim_prediction},
          std::pair{"custom_center", &trap.custom_center}, std::pair{"explode_prim", &trap.explode_prim},
          std::pair{"restore_land", &trap.restore_land}, std::pair{"oneshot", &trap.oneshot}, std::pair{"mouseLink", &trap.mouseLink},
          std::pair{"no_rotate", &trap.no_rotate}, std::pair{"forceAir", &trap.forceAir}, std::pair{"can_crush", &trap.can_crush},
          std::pair{"platform", &trap.platform}, std::pair{"can_push", &trap.can_push}})
        panel->ReadChecked(key, *field);
    // Following the mouse rules out relative mode, so with both boxes ticked relative is cleared.
    // This has to come after the loop, which would otherwise set it again from the panel.
    if (trap.mouseLink)
        trap.relative = 0;
    // Comes last because it works on the switches as read and corrected above.
    SettleMoveSwitches(trap, trap.show_prim_prediction != 0);
    return true;
}
