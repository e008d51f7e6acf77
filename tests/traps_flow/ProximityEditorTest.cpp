// The proximity trap in the running editor: picking the targets of new actions (the
// self-activation refusal), the action lines, Update across the selection, Remove, the
// trigger delay's limits and the arrows.
#include "tests/support/EditorTrapFixture.h"

#include "gui/ListBox.h"
#include "gui/WidgetText.h"
#include "traps/ModifyLandTrap.h"
#include "traps_flow/ModifyTrapTrap.h"
#include "traps_flow/ProximityTrap.h"
#include "trap_panels/TrapPanels.h"

#include <gtest/gtest.h>

namespace {

// Drives the proximity trap's panel in the editor: rows are selected and values typed into the
// panel's fields, then the trap's static handlers turn them into changes of its action list. Those
// handlers, except Remove, are given no trap, so a test opens a panel before calling them. Add
// works in two steps, OnAddAction and then OnTargetsPicked with the chosen objects, while Update
// and Remove work on the row selected in the list of current actions. Results are read back from
// the actions, the text lines and the notices.
constexpr int32_t kProximityKindUnderEdit = 24;
constexpr int32_t kProximityTargetKind = 25;

class ProximityEditorTest : public EditorTrapFixture {
protected:
    // Sets the pending values and the action type through the panel and presses "Add Action".
    void AddActions(ProximityTrap& trap, int type, const char* delay, const char* maxUse,
                    const std::vector<MapObject*>& picked)
    {
        LayoutPanel& p = OpenPanel(trap);
        SelectRow("action_list", type);
        PanelType(p, "action_delay", delay);
        PanelType(p, "action_ttl", maxUse);
        // The typed values must be applied before OnAddAction. A failed assertion here leaves only
        // this helper, so the calling test goes on and then fails on its own counts.
        ASSERT_TRUE(ApplyTrapPanel(trap, &p));
        ProximityTrap::OnAddAction();
        ProximityTrap::OnTargetsPicked(picked);
    }
};

TEST_F(ProximityEditorTest, PicksMakeActionsInSelectionOrderAndSelfActivationIsRefused)
{
    auto* proximity = Place<ProximityTrap>(kProximityKindUnderEdit);
    Trap* a = Place(kProximityTargetKind, 50, 0);
    Trap* b = Place(kProximityTargetKind, 90, 0);
    Trap* c = Place(kProximityTargetKind, 10, 60);
    // The pick order differs from both creation order and position, so only selection order can
    // give c, a, b. The trap itself sits in the middle on purpose: refusing it must not stop the
    // picks that follow, so four picks make three actions.
    AddActions(*proximity, TriggerAction::kActivate, "4", "2", {ObjectOf(*c), ObjectOf(*proximity), ObjectOf(*a), ObjectOf(*b)});
    int32_t sender = 0;
    EXPECT_EQ(LastNotice(&sender), "A proximity trap cannot activate itself.");
    EXPECT_EQ(sender, -2);
    ASSERT_EQ(proximity->actions.size(), 3u);
    const Trap* expected[] = {c, a, b};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(proximity->actions[i].target, static_cast<int32_t>(expected[i]->id));
        EXPECT_EQ(proximity->actions[i].type, TriggerAction::kActivate);
        EXPECT_EQ(proximity->actions[i].delay, 4);
        EXPECT_EQ(proximity->actions[i].maxUse, 2);
    }
    // "Enable" on itself is an ordinary action.
    AddActions(*proximity, TriggerAction::kEnable, "0", "-1", {ObjectOf(*proximity)});
    ASSERT_EQ(proximity->actions.size(), 4u);
    EXPECT_EQ(proximity->actions[3].target, static_cast<int32_t>(proximity->id));
    EXPECT_TRUE(proximity->DrawEditorLinks(ObjectOf(*b), false));

    // Lines for present and missing targets.
    proximity->actions.push_back(TriggerAction{5555, TriggerAction::kHide, 7, -1});
    const std::vector<std::string> lines = proximity->ActionLines();
    ASSERT_EQ(lines.size(), 5u);
    // A line holds the delay, the action name, the target's name and its id. The maximum use is
    // left out: this action has 2, yet only the delay 4 shows.
    EXPECT_EQ(lines[0], "4 Activate WinLose " + std::to_string(c->id));
    // No trap has the id 5555, so question marks stand where the name would be and the id is still
    // shown.
    EXPECT_EQ(lines[4], "7 Hide ??? 5555");

    // The panel's list of actions shows each line whole.
    proximity->actions.push_back(TriggerAction{static_cast<int32_t>(a->id), TriggerAction::kEnable, 10, -1});
    LayoutPanel& p = OpenPanel(*proximity);
    auto* current = dynamic_cast<ListBox*>(p.Find("curr_actions_list"));
    ASSERT_NE(current, nullptr);
    // The list's rectangle is read just below, so positions are brought up to date first.
    p.UpdateAbsolutePosition();
    const float inside = current->rect.right - current->rect.left - current->textInsetLeft - current->textInsetRight - 24.0f;
    // Six rows are measured, among them the missing target and the two-digit delay 10.
    for (int row = 0; row < current->GetCount(); ++row)
        EXPECT_LE(WidgetTextWidth(current->fontId, current->GetItemText(row), current->textScale), inside)
            << current->GetItemText(row);
}

TEST_F(ProximityEditorTest, UpdateChangesTheSameLineOfEverySelectedProximity)
{
    auto* first = Place<ProximityTrap>(kProximityKindUnderEdit);
    auto* second = Place<ProximityTrap>(kProximityKindUnderEdit);
    Trap* target = Place(kProximityTargetKind, 50, 0);
    // Both lines start out equal in both traps, so a change to the wrong line or to only one trap
    // shows up.
    for (ProximityTrap* trap : {first, second})
        trap->actions = {TriggerAction{static_cast<int32_t>(target->id), TriggerAction::kEnable, 0, -1},
                         TriggerAction{static_cast<int32_t>(target->id), TriggerAction::kEnable, 0, -1}};
    LayoutPanel& p = OpenPanel(*first);
    // The panel belongs to the first trap only; the second is reached by Update through this
    // selection.
    model.selection = {ObjectOf(*first), ObjectOf(*second)};
    // Nothing selected: Update and Remove do nothing.
    ProximityTrap::OnUpdateAction();
    ProximityTrap::OnRemoveAction(first->id);
    EXPECT_EQ(first->actions.size(), 2u);
    EXPECT_EQ(first->actions[0].delay, 0);

    SelectRow("curr_actions_list", 1);
    // Selecting the row is not enough: this call copies the line's values into the fields, here
    // the maximum use -1.
    ProximityTrap::OnActionSelected();
    EXPECT_EQ(p.Find("action_ttl")->GetText(), "-1");
    // Typed after OnActionSelected, which would otherwise overwrite the new values with those of
    // the line. Unlike in AddActions, nothing applies the panel here: Update reads the fields
    // itself.
    PanelType(p, "action_delay", "12");
    PanelType(p, "action_ttl", "3");
    SelectRow("action_list", TriggerAction::kHide);
    ProximityTrap::OnUpdateAction();
    for (ProximityTrap* trap : {first, second}) {
        EXPECT_EQ(trap->actions[0].delay, 0);
        EXPECT_EQ(trap->actions[1].delay, 12);
        EXPECT_EQ(trap->actions[1].maxUse, 3);
        EXPECT_EQ(trap->actions[1].type, TriggerAction::kHide);
    }
    // Update also refreshes the open list, so its row shows the new delay and type at once.
    EXPECT_EQ(dynamic_cast<ListBox*>(p.Find("curr_actions_list"))->GetItemText(1),
              "12 Hide WinLose " + std::to_string(target->id));

    // Remove goes by the id it is given, not by the selection: the first trap drops to one action
    // while the second, also selected, keeps two.
    ProximityTrap::OnRemoveAction(first->id);
    ASSERT_EQ(first->actions.size(), 1u);
    EXPECT_EQ(second->actions.size(), 2u);
    // One undo step brings the removed action back.
    model.undo->Undo();
    first = dynamic_cast<ProximityTrap*>(model.FindTrapObject(first->id));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->actions.size(), 2u);
}

TEST_F(ProximityEditorTest, TriggerDelayIsKeptWithinItsRange)
{
    auto* trap = Place<ProximityTrap>(kProximityKindUnderEdit);
    // Values outside -1 to 9999 are moved to the nearer limit: -5 becomes -1 and 12000 becomes
    // 9999.
    const std::pair<const char*, int32_t> cases[] = {{"-5", -1}, {"12000", 9999}, {"40", 40}};
    for (const auto& [typed, expected] : cases) {
        LayoutPanel& p = OpenPanel(*trap);
        PanelType(p, "trigger_delay", typed);
        // Applying succeeds even for a value out of range, since it is clamped rather than
        // refused.
        EXPECT_TRUE(ApplyTrapPanel(*trap, &p));
        EXPECT_EQ(trap->trigger_delay, expected) << typed;
    }
}

// The panels' traps are forgotten when the model is emptied: later picks reach nothing.
TEST_F(ProximityEditorTest, PanelTrapsAreForgottenWithTheModel)
{
    auto* proximity = Place<ProximityTrap>(kProximityKindUnderEdit);
    auto* modifier = Place<ModifyTrapTrap>(39);
    auto* land = Place<ModifyLandTrap>(ModifyLandTrap::kKind);
    for (Trap* trap : std::initializer_list<Trap*>{proximity, modifier, land})
        OpenPanel(*trap);
    // Each class remembers its own panel trap, so opening the panels of the other two kinds does
    // not displace it.
    EXPECT_EQ(ProximityTrap::PanelTrap(), proximity);
    EXPECT_EQ(ModifyTrapTrap::PanelTrap(), modifier);
    EXPECT_EQ(ModifyLandTrap::PanelTrap(), land);
    // The model's pointer is cleared before the panel is destroyed, so it is not left pointing at
    // a dead panel while the objects are removed.
    model.propsPanel = nullptr;
    panel.reset();
    model.ClearObjects();
    Trap* stranger = Place(kProximityTargetKind);
    EXPECT_EQ(ProximityTrap::PanelTrap(), nullptr);
    EXPECT_EQ(ModifyTrapTrap::PanelTrap(), nullptr);
    EXPECT_EQ(ModifyLandTrap::PanelTrap(), nullptr);
    // The pick is a live object, so what is tested is only the lack of a panel trap: the handlers
    // must return without using the old pointer.
    ProximityTrap::OnTargetsPicked({ObjectOf(*stranger)});
    ModifyTrapTrap::OnTargetsPicked({ObjectOf(*stranger)});
    EXPECT_EQ(ModifyTrapTrap::MakeAnti(), nullptr);
    EXPECT_EQ(ModifyLandTrap::MakeAnti(), nullptr);
}

} // namespace
