// The editor property panel of ActionsTrap.
#include "traps/ActionsTrap.h"

#include "app/LanguageTexts.h"
#include "gui/LayoutPanel.h"
#include "levelmodel/EditorPicking.h"
#include "levelmodel/MapTrap.h"
#include "trap_panels/TrapPanels.h"
#include "traps/TrapGroupChoice.h"
#include "world/Flimb.h"
#include "world/TrapKinds.h"

#include <algorithm>
#include <limits>
#include <string>

// Shows an action pickup's settings in the editor, writes them back, and lets the user choose a
// start trap as its target by clicking on it. Panel values travel through string keys shared by
// Build and Apply. The target takes a separate path: the button only begins a pick, and a later
// click stores the chosen trap's id directly in the action trap, without passing through Apply.
template <>
struct KindPanel<ActionsTrap> {
    static std::unique_ptr<LayoutPanel> Build(ActionsTrap& trap);
    static bool Apply(ActionsTrap& trap, LayoutPanel* panel);
    // "Set Target": the next start trap clicked in the editor becomes the target.
    static void OnSetStartTargetButton(Primitive* parent, Button* button);
    static void OnStartTrapPicked(MapObject* source, MapObject* clicked);
};

namespace {

[[maybe_unused]] const bool kActionsTrapPanelFiled = FileKindPanel<ActionsTrap>();

} // namespace

// Source is the placed object that receives the target, clicked is the object chosen. The target
// is kept as an id, not as a pointer.
void KindPanel<ActionsTrap>::OnStartTrapPicked(MapObject* source, MapObject* clicked)
{
    auto* placed = dynamic_cast<MapTrap*>(source);
    auto* actions = placed ? dynamic_cast<ActionsTrap*>(placed->GetTrap()) : nullptr;
    auto* target = dynamic_cast<MapTrap*>(clicked);
    // A dynamic_cast of a null pointer gives null, so a missing source, a click on something other
    // than a map trap and a trap of the wrong kind all end in the same notice, with the old target
    // kept.
    if (!actions || !target || !target->GetTrap() || target->GetTrap()->kind != kTrapStart) {
        EditorNotice(TranslateText("You did not choose a start trap."), -2);
        return;
    }
    actions->targetTrapId = static_cast<int32_t>(target->GetTrap()->id);
    RefreshObjectPanel(source);
}

void KindPanel<ActionsTrap>::OnSetStartTargetButton(Primitive* /*parent*/, Button* /*button*/)
{
    // This returns before a target is known; OnStartTrapPicked finishes the work when the click
    // arrives.
    BeginTargetPick(&KindPanel<ActionsTrap>::OnStartTrapPicked);
    EditorNotice(TranslateText("Click on a start trap."), -1);
}

std::unique_ptr<LayoutPanel> KindPanel<ActionsTrap>::Build(ActionsTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    // The position in this list is the action number itself: Build selects entry actionType and
    // Apply reads the number back. The order must therefore follow kActionNames, with the extra
    // entry after them.
    std::vector<std::string> actions(std::begin(ActionsTrap::kActionNames), std::end(ActionsTrap::kActionNames));
    actions.push_back("Extra Flimbs");
    panel->AddChoice(TranslateText("Action"), "trap_flimb_type", actions, std::clamp(trap.actionType, 0, ActionsTrap::kExtraFlimbs),
                     TranslateText("Which action will this trap give when picked up"));
    panel->AddCheckBox(TranslateText("Alternate morph (GulpUp)"), "alternate", trap.alternate != 0, std::string());
    panel->AddTextField(TranslateText("No. Items"), "num_items", "%d", trap.numItems,
                        TranslateText("How many actions to give (199=infinite, 200=disable)"));
    panel->AddCheckBox(TranslateText("Force"), "force_action", trap.forceAction != 0, std::string());
    // The entry positions are the stored values: 0 any, 1 left, 2 right. Apply clamps to the same
    // range.
    panel->AddChoice(std::string(), "facing",
                     {TranslateText("Any"), TranslateText("Facing Left"), TranslateText("Facing Right")},
                     std::clamp(trap.facing, 0, 2), TranslateText("Only force the action if the flimb is facing a certain way"));
    panel->AddCheckBox(TranslateText("Visible"), "visible", trap.visible != 0, std::string());
    panel->AddCheckBox(TranslateText("Enabled"), "enabled", trap.enabled != 0, std::string());
    AddTrapGroupChoice(*panel, TranslateText("Pickup"), "group", trap.group, true);
    AddTrapGroupChoice(*panel, TranslateText("Target"), "targetGroupID", trap.targetGroupId, true,
                   TranslateText("Set the target for extra flimbs"));
    panel->AddButton(TranslateText("Set Target"), "tartrap", &KindPanel<ActionsTrap>::OnSetStartTargetButton);
    return panel;
}

bool KindPanel<ActionsTrap>::Apply(ActionsTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    int32_t action = trap.actionType;
    // Only the low byte counts, and it must be below 12. For example 0x103 gives 3 and is taken,
    // while -1 gives 255 and leaves the trap as it was.
    if (panel->ReadInt("trap_flimb_type", action) && (action & 0xFF) < 12) {
        trap.actionType = action & 0xFF;
        // The new type is stored first, so the graphics are loaded with it in place.
        trap.ReleaseGraphics();
        trap.LoadGraphics();
    }
    if (panel->ReadInt("num_items", trap.numItems))
        trap.numItems = std::clamp(trap.numItems, 1, ActionsTrap::kDisabled);
    panel->ReadChecked("force_action", trap.forceAction);
    ReadTrapGroupChoice(*panel, "group", trap.group);
    if (panel->ReadInt("facing", trap.facing))
        trap.facing = std::clamp(trap.facing, 0, 2);
    ReadTrapGroupChoice(*panel, "targetGroupID", trap.targetGroupId);
    panel->ReadChecked("alternate", trap.alternate);
    // This must follow the reads of both the action and the checkbox: a tick left on with an
    // action other than kGulp is dropped here.
    if (trap.actionType != kGulp)
        trap.alternate = 0;
    trap.pickup_mode = 1;
    return true;
}
