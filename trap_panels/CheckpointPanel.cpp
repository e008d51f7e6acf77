// The editor property panel of CheckpointTrap.
#include "traps/CheckpointTrap.h"

#include "app/LanguageTexts.h"
#include "gui/LayoutPanel.h"
#include "trap_panels/TrapPanels.h"
#include "traps/TrapGroupChoice.h"

#include <algorithm>
#include <string>

// Gives a CheckpointTrap its one control beyond the common ones, the choice of a trap group. Build
// and Apply meet at the key "group", and the shared group helpers do the showing and the reading.
template <>
struct KindPanel<CheckpointTrap> {
    static std::unique_ptr<LayoutPanel> Build(CheckpointTrap& trap);
    static bool Apply(CheckpointTrap& trap, LayoutPanel* panel);
};

namespace {

[[maybe_unused]] const bool kCheckpointTrapPanelFiled = FileKindPanel<CheckpointTrap>();

} // namespace

std::unique_ptr<LayoutPanel> KindPanel<CheckpointTrap>::Build(CheckpointTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    AddTrapGroupChoice(*panel, TranslateText("Group"), "group", trap.group, true);
    return panel;
}

bool KindPanel<CheckpointTrap>::Apply(CheckpointTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    // The result is not needed: the helper writes to the field itself, and nothing else depends on
    // a change.
    ReadTrapGroupChoice(*panel, "group", trap.group);
    return true;
}
