// The level editor's side of the proximity trap: its property panel, the picking of the
// targets of new actions, editing and removing actions, and the arrows to what it drives.
#include "traps_flow/ProximityTrap.h"
#include "trap_panels/TrapPanels.h"

#include "app/LanguageTexts.h"
#include "app/SimMath.h"
#include "world/GameHooks.h"
#include "gui/LayoutEngine.h"
#include "gui/LayoutPanel.h"
#include "gui/ListBox.h"
#include "gui/TextButtons.h"
#include "levelmodel/EditorPicking.h"
#include "levelmodel/MapEditor.h"
#include "media/Draw2D.h"
#include "trap_panels/PanelEditing.h"
#include "traps/TrapGroupChoice.h"
#include "world/Flimb.h"
#include "gui/UiScale.h"
#include "world/TrapKinds.h"
#include "world/ViewServices.h"

#include <algorithm>

namespace {

// Indexed by action type. The rows of action_list follow the same order and a row number is stored
// directly as a type, so reordering the names changes what a row means.
const char* const kActionNames[] = {"Enable", "Disable", "Activate", "Deactivate", "Show", "Hide", "FlushList"};
constexpr int32_t kActionTypeCount = 7;
constexpr float kActionListWidth = 360.0f; // design pixels

// What has to outlive the panel while targets are being picked: the trap, and the delay and use
// limit typed for the actions about to be added. A use limit of -1 means no limit.
struct ProximityEditing {
    PanelTrapRef trap;
    int32_t pendingDelay = 0;
    int32_t pendingMaxUse = -1;
};

// The button handlers are static and share this one state, so building the panel of another
// proximity trap redirects them to that trap.
ProximityEditing& ProximityPanelState()
{
    static ProximityEditing state;
    return state;
}

const char* ActionName(int32_t type)
{
    return type >= 0 && type < kActionTypeCount ? kActionNames[type] : "???";
}

uint32_t ArrowColour(int32_t type)
{
    // Disable, Deactivate and Hide share one colour; the other types, FlushList and unknown
    // numbers included, take the second.
    const bool off = type == TriggerAction::kDisable || type == TriggerAction::kDeactivate || type == TriggerAction::kHide;
    return off ? 0xAA000000u : 0xAA0000FFu;
}

ListBox* PanelList(LayoutPanel* panel, const char* key)
{
    return panel ? dynamic_cast<ListBox*>(panel->Find(key)) : nullptr;
}

// The number a panel box shows; `fallback` without the box.
int32_t PanelNumber(LayoutPanel* panel, const char* key, int32_t fallback)
{
    Primitive* box = panel ? panel->Find(key) : nullptr;
    return box ? box->GetIntValue() : fallback;
}

// The lines of the trap written into the list, the selected line kept.
void RefillActionList(LayoutPanel* panel, const ProximityTrap& trap)
{
    ListBox* list = PanelList(panel, "curr_actions_list");
    if (!list)
        return;
    // The row is read before the list is emptied and restored only if the new list still reaches
    // it: row 2 comes back among three lines, but not among two.
    const int selected = list->selected;
    list->Clear();
    for (const std::string& line : trap.ActionLines())
        list->AddItem(line);
    if (selected >= 0 && selected < list->GetCount())
        list->SetSelection(selected, false);
}

} // namespace

// Builds one line for each action, in the order of the actions, which is what lets a list row
// serve as an index into them.
std::vector<std::string> ProximityTrap::ActionLines() const
{
    std::vector<std::string> lines;
    for (const TriggerAction& action : actions) {
        const Trap* target = action.target >= 0 ? FindEditorTrap(static_cast<uint32_t>(action.target)) : nullptr;
        const std::string kind = target ? TrapTypeName(target->kind) : "???";
        lines.push_back(std::to_string(action.delay) + " " + ActionName(action.type) + " " + kind + " " +
                        std::to_string(action.target));
    }
    return lines;
}

// A trap that has left the model and a trap of another class both come out as null, so callers
// need a single test.
ProximityTrap* ProximityTrap::PanelTrap()
{
    return dynamic_cast<ProximityTrap*>(ProximityPanelState().trap.Get());
}

// Serves two uses. Without a filter it visits every action and returns just what the base class
// reported, even if arrows were drawn. With a filter it stops at the first action whose target is
// the filter's trap and returns true, so several actions on the same target give one arrow. With
// draw false it only answers the question.
bool ProximityTrap::DrawEditorLinks(MapObject* filter, bool draw)
{
    const bool linked = Trap::DrawEditorLinks(filter, draw);
    const Trap* filterTrap = filter ? TrapOfObject(filter) : nullptr;
    // An object without a trap cannot be the target of an action, so the base answer stands.
    if (filter && !filterTrap)
        return linked;
    // The row matters only for highlighting an arrow; -1 equals no index, so nothing is
    // highlighted when no row is selected.
    const int selected = draw ? SelectedPanelRow(*this, "curr_actions_list") : -1;
    float fromX = x, fromY = y;
    // WorldToScreen overwrites its arguments, so it is given copies and the trap's own position
    // stays in world coordinates.
    WorldToScreen(fromX, fromY);
    for (size_t i = 0; i < actions.size(); ++i) {
        const TriggerAction& action = actions[i];
        const Trap* target = action.target >= 0 ? FindEditorTrap(static_cast<uint32_t>(action.target)) : nullptr;
        if (!target || (filterTrap && target != filterTrap))
            continue;
        if (draw) {
            float toX = target->x, toY = target->y;
            WorldToScreen(toX, toY);
            const uint32_t colour = static_cast<int>(i) == selected ? 0x88FFFFFFu : ArrowColour(action.type);
            Draw2D::DrawArrow(fromX, fromY, toX, toY, colour);
        }
        if (filterTrap)
            return true;
    }
    return linked;
}

void ProximityTrap::OnAddAction()
{
    ProximityTrap* trap = PanelTrap();
    if (!trap)
        return;
    LayoutPanel* panel = OpenPanelOfTrap(*trap);
    // Both numbers must be read before the panel closes, as its boxes are gone afterwards. If no
    // panel is open for this trap, the fallbacks 0 and -1 are used.
    ProximityPanelState().pendingDelay = PanelNumber(panel, "action_delay", 0);
    ProximityPanelState().pendingMaxUse = PanelNumber(panel, "action_ttl", -1);
    // Closing with true applies the panel first, which moves the row chosen in action_list into
    // new_action_type. OnTargetsPicked takes the type from there, so the panel must be closed
    // before the selection window opens.
    CloseObjectPanel(true);
    OpenTrapSelectionWindow({TranslateText("Select Traps"), TranslateText("Add Action"), "gfa44a", 75.0f, 20.0f},
                            &ProximityTrap::OnTargetsPicked);
}

void ProximityTrap::OnTargetsPicked(const std::vector<MapObject*>& selection)
{
    ProximityTrap* trap = PanelTrap();
    if (!trap)
        return;
    for (MapObject* object : selection) {
        const Trap* picked = TrapOfObject(object);
        if (!picked)
            continue;
        // Only Activate is refused on the trap itself; it may still be its own target for the
        // other types, such as Disable. The rest of the selection goes on being handled after the
        // notice.
        if (trap->new_action_type == TriggerAction::kActivate && picked == trap) {
            EditorNotice(TranslateText("A proximity trap cannot activate itself."), -2);
            continue;
        }
        TriggerAction action;
        action.target = static_cast<int32_t>(picked->id);
        action.type = trap->new_action_type;
        action.delay = ProximityPanelState().pendingDelay;
        action.maxUse = ProximityPanelState().pendingMaxUse;
        trap->actions.push_back(action);
    }
    // Covers all the trap's actions, not just the new ones; negative targets and those without a
    // placed object are passed over.
    for (const TriggerAction& action : trap->actions)
        if (MapObject* target = action.target >= 0 ? FindMapTrap(static_cast<uint32_t>(action.target)) : nullptr)
            EditorCollectLinkedTraps(target);
    // Recorded once after the loop, so five traps picked together are undone together.
    RecordEdit(ObjectOfTrap(*trap));
}

void ProximityTrap::OnActionSelected()
{
    ProximityTrap* trap = PanelTrap();
    LayoutPanel* panel = trap ? OpenPanelOfTrap(*trap) : nullptr;
    ListBox* lines = PanelList(panel, "curr_actions_list");
    if (!lines || lines->GetCount() == 0)
        return;
    // With nothing selected the first row is used: max(-1, 0) is 0. A row without an action behind
    // it shows the defaults 0 and -1.
    const size_t row = static_cast<size_t>(std::max(lines->selected, 0));
    const TriggerAction* action = row < trap->actions.size() ? &trap->actions[row] : nullptr;
    ShowPanelNumber(panel, "action_delay", "%d", action ? action->delay : 0);
    ShowPanelNumber(panel, "action_ttl", "%d", action ? action->maxUse : -1);
    if (ListBox* types = PanelList(panel, "action_list")) {
        // A type outside the table leaves the type list without a selection, and a later Update
        // then keeps the action's type.
        if (action && action->type >= 0 && action->type < kActionTypeCount)
            types->SetSelection(action->type, false);
        else
            types->selected = -1;
    }
}

void ProximityTrap::OnUpdateAction()
{
    ProximityTrap* trap = PanelTrap();
    LayoutPanel* panel = trap ? OpenPanelOfTrap(*trap) : nullptr;
    // SelectedPanelRow looks up the same open panel, so a row of 0 or more also tells that the
    // panel is not null further down.
    const int row = trap ? SelectedPanelRow(*trap, "curr_actions_list") : -1;
    if (row < 0)
        return;
    const int32_t delay = PanelNumber(panel, "action_delay", 0);
    const int32_t maxUse = PanelNumber(panel, "action_ttl", -1);
    const ListBox* types = PanelList(panel, "action_list");
    // -1 stands for no usable type and leaves the type of each action alone, while delay and use
    // limit are overwritten in any case.
    const int32_t type = types && types->selected < kActionTypeCount ? types->selected : -1;
    // The edit reaches every selected proximity trap that has an action at this row. With row 1
    // chosen, a trap of three actions gets its second one changed and a trap of one action is
    // skipped.
    for (MapObject* object : GetSelectedObjects()) {
        auto* proximity = dynamic_cast<ProximityTrap*>(TrapOfObject(object));
        if (!proximity || static_cast<size_t>(row) >= proximity->actions.size())
            continue;
        TriggerAction& action = proximity->actions[static_cast<size_t>(row)];
        action.delay = delay;
        action.maxUse = maxUse;
        if (type >= 0)
            action.type = type;
        // Each changed object is recorded here, but the step is closed once after the loop, so a
        // single undo reverts the whole selection.
        EditorRecordChange(object, kUndoModified);
    }
    EditorCommitStep();
    // The list holds text made from the old values, so its lines have to be written anew.
    RefillActionList(panel, *trap);
}

void ProximityTrap::OnRemoveAction(uint32_t trapId)
{
    // The trap is looked up by the id the button captured; if it has left the model, the cast
    // gives null, the row is -1 and nothing happens.
    auto* trap = dynamic_cast<ProximityTrap*>(FindEditorTrap(trapId));
    const int row = trap ? SelectedPanelRow(*trap, "curr_actions_list") : -1;
    if (row < 0 || static_cast<size_t>(row) >= trap->actions.size())
        return;
    // The vector and the list drop the same row, so the remaining lines still match the action
    // indices without a refill. The row was read beforehand, since removing the line may change
    // the selection.
    trap->actions.erase(trap->actions.begin() + row);
    if (ListBox* lines = PanelList(OpenPanelOfTrap(*trap), "curr_actions_list"))
        lines->RemoveItem(row);
    RecordEdit(ObjectOfTrap(*trap));
}

// Declared ahead of the FileKindPanel call, since a specialisation must be declared before a use
// that would instantiate the general template.
template <>
struct KindPanel<ProximityTrap> {
    static std::unique_ptr<LayoutPanel> Build(ProximityTrap& trap);
    static bool Apply(ProximityTrap& trap, LayoutPanel* panel);
};

namespace {

[[maybe_unused]] const bool kProximityTrapPanelFiled = FileKindPanel<ProximityTrap>();

} // namespace

std::unique_ptr<LayoutPanel> KindPanel<ProximityTrap>::Build(ProximityTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    // The add, update and selection handlers get their trap from this state, so each build has to
    // set it. Remove Action is the exception and carries its own id.
    ProximityPanelState().trap.Set(&trap);
    LayoutPanel& p = *panel;
    // Actions.
    p.AddTextField(TranslateText("Action Delay"), "action_delay", "%d", 0,
                   TranslateText("Delay action by this number after trap triggered"));
    // This box and the delay above it are input for Add Action and Update, not properties of the
    // trap. They therefore open at -1 and 0, and Apply does not read them.
    p.AddTextField(TranslateText("Max Use"), "action_ttl", "%d", -1,
                   TranslateText("How many times to perform action if triggered multiple times (-1 is always)"));
    AddPanelTip(p, p.AddButton(TranslateText("Update"), "update_actions", [](Primitive*, Button*) { ProximityTrap::OnUpdateAction(); }),
           "Update the properties for the selcted action");
    std::vector<std::string> names;
    for (const char* name : kActionNames)
        names.push_back(TranslateText(name));
    AddPanelTip(p, p.AddList("action_list", names), "Possible actions");
    if (ListBox* current = p.AddList("curr_actions_list", trap.ActionLines())) {
        // As wide as the panel's rows: a line names the delay, the action, the target's kind
        // and its number.
        current->SetSize(DesignUnitsX(kActionListWidth), kKeepCoordinate);
        current->onSelectionChanged = [](Primitive*) { ProximityTrap::OnActionSelected(); };
        AddPanelTip(p, current, "List of assigned actions");
    }
    AddPanelTip(p, p.AddButton(TranslateText("Add Action"), "paction_button", [](Primitive*, Button*) { ProximityTrap::OnAddAction(); }),
           "Add an action for when this trap is triggered");
    // A local copy lets the button's lambda capture a plain number instead of a reference to a
    // trap that may be gone when it is pressed.
    const uint32_t ownId = trap.id;
    AddPanelTip(p, p.AddButton(TranslateText("Remove Action"), "raction_button",
                          [ownId](Primitive*, Button*) { ProximityTrap::OnRemoveAction(ownId); }),
           "Remove the selected action");
    // Trigger.
    p.AddTextField(TranslateText("Delay"), "trigger_delay", "%d", trap.trigger_delay,
                   TranslateText("Min. # of updates between triggering all actions (or -1 for once only)"));
    p.AddTextField(TranslateText("Min. Speed"), "min_speed", "%d", trap.min_speed, TranslateText("Minimum flimb velocity to trigger"));
    // The value picks one of three rows, so it is clamped for display: a stored 7 opens on Facing
    // Right, while the trap itself is not changed here.
    p.AddChoice(std::string(), "facing", {TranslateText("Any"), TranslateText("Facing Left"), TranslateText("Facing Right")},
                std::clamp(trap.facing, 0, 2), TranslateText("Only force the action if the flimb is facing a certain way"));
    AddTrapGroupChoice(p, TranslateText("Group"), "trigger_group", trap.trigger_group, true,
                       TranslateText("Flimb group that can trigger this trap."));
    AddTrapGroupChoice(p, TranslateText("Player"), "player_group", trap.player_group, true,
                       TranslateText("This trap will be triggered only if the player controls this group."));
    p.AddChoice(TranslateText("Flimb Type"), "flimb_mode",
                {TranslateText("All Flimbs"), TranslateText("Captureable"), TranslateText("Non-Captureable"),
                 TranslateText("Light"), TranslateText("Dark"), TranslateText("Normal")},
                std::clamp(trap.flimb_mode, 0, 5), TranslateText("What type of flimb can trigger this"));
    std::vector<std::string> types;
    for (int type = 0; type < kFlimbTypeCount; ++type)
        types.push_back(TranslateText(FlimbTypeName(type)));
    // Any Morph comes after the named types, so its row number equals kFlimbTypeCount. The upper
    // bound kAnyType, used here and in Apply, has to stay equal to that row.
    types.push_back(TranslateText("Any Morph"));
    p.AddChoice(TranslateText("Morph"), "flimb_type", types, std::clamp(trap.flimb_type, 0, ProximityTrap::kAnyType),
                TranslateText("Which morph can trigger this"));
    p.AddTextField(TranslateText("Min. Flimbs"), "min_flimbs", "%d", trap.min_flimbs,
                   TranslateText("Minimum flimbs count before triggering"));
    p.AddTextField(TranslateText("Max"), "maxFlimbs", "%d", trap.maxTriggerFlimbs,
                   TranslateText("The maximum number of flimbs that will trigger per update"));
    p.AddCheckBox(TranslateText("Enabled"), "enabled", trap.enabled != 0, TranslateText("Enabled when level starts"));
    p.AddCheckBox(TranslateText("Auto-Start"), "trigger_on_load", trap.trigger_on_load, TranslateText("Trigger when the level starts"));
    p.AddCheckBox(TranslateText("Can Trigger"), "can_trigger", trap.can_trigger,
                  TranslateText("Flimbs can trigger this by walking into bounds"));
    p.AddCheckBox(TranslateText("Multi Trigger"), "multi_trigger", trap.multi_trigger,
                  TranslateText("Can same flimb can trigger this over and over"));
    return panel;
}

bool KindPanel<ProximityTrap>::Apply(ProximityTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    // The selected row becomes the type of the actions added next; with no selection the previous
    // type stays.
    if (ListBox* list = PanelList(panel, "action_list"); list && list->selected >= 0 && list->selected < kActionTypeCount)
        trap.new_action_type = list->selected;
    // ReadInt fills the field and the clamp corrects it afterwards: -5 becomes -1 and 20000
    // becomes 9999. -1 has to stay allowed because it means triggering once only.
    if (panel->ReadInt("trigger_delay", trap.trigger_delay))
        trap.trigger_delay = std::clamp(trap.trigger_delay, -1, 9999);
    ReadTrapGroupChoice(*panel, "trigger_group", trap.trigger_group);
    ReadTrapGroupChoice(*panel, "player_group", trap.player_group);
    // ReadChecked works on a uint8_t while these fields are assigned truth values, so each goes
    // through a temporary and is written back only when the read reports success.
    for (auto [key, field] : {std::pair{"can_trigger", &trap.can_trigger}, std::pair{"multi_trigger", &trap.multi_trigger},
                              std::pair{"trigger_on_load", &trap.trigger_on_load}}) {
        uint8_t value = *field ? 1 : 0;
        if (panel->ReadChecked(key, value))
            *field = value != 0;
    }
    panel->ReadInt("min_speed", trap.min_speed);
    panel->ReadInt("min_flimbs", trap.min_flimbs);
    if (panel->ReadInt("flimb_type", trap.flimb_type))
        trap.flimb_type = std::clamp(trap.flimb_type, 0, ProximityTrap::kAnyType);
    // The row number is stored as the mode, so kNormal, the upper bound, has to remain the last of
    // the six choices.
    if (panel->ReadInt("flimb_mode", trap.flimb_mode))
        trap.flimb_mode = std::clamp(trap.flimb_mode, 0, static_cast<int32_t>(ProximityTrap::kNormal));
    if (panel->ReadInt("facing", trap.facing))
        trap.facing = std::clamp(trap.facing, 0, 2);
    panel->ReadInt("maxFlimbs", trap.maxTriggerFlimbs);
    return true;
}
