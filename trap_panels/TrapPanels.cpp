/*
 * Sends the building and applying of a trap's property panel to the handlers filed for its kind,
 * with the common panel as the fallback for either half.
 */
#include "trap_panels/TrapPanels.h"

#include "gui/LayoutPanel.h"
#include "levelmodel/TrapPanelHook.h"
#include "world/TrapKinds.h"

#include <array>

namespace {

// A function-local static is built on first use, so panel files can file entries during static
// initialisation in whatever order they run.
std::array<TrapPanelEntry, kTrapKindTableSize + 1>& Table()
{
    static std::array<TrapPanelEntry, kTrapKindTableSize + 1> table;
    return table;
}

// Null for a kind outside the table; callers then use the common panel.
const TrapPanelEntry* EntryOf(const Trap& trap)
{
    if (trap.kind < 0 || trap.kind >= static_cast<int32_t>(Table().size()))
        return nullptr;
    return &Table()[static_cast<size_t>(trap.kind)];
}

[[maybe_unused]] const bool kTrapPanelHooksFilled = [] {
    SetTrapPanelHooks({BuildTrapPanel, ApplyTrapPanel});
    return true;
}();

} // namespace

void FileTrapPanel(int32_t kind, TrapPanelEntry entry)
{
    if (kind >= 0 && kind < static_cast<int32_t>(Table().size()))
        Table()[static_cast<size_t>(kind)] = entry;
}

std::unique_ptr<LayoutPanel> BuildTrapPanel(Trap& trap)
{
    const TrapPanelEntry* entry = EntryOf(trap);
    return entry && entry->build ? entry->build(trap) : BuildBaseTrapPanel(trap);
}

bool ApplyTrapPanel(Trap& trap, LayoutPanel* panel)
{
    const TrapPanelEntry* entry = EntryOf(trap);
    return entry && entry->apply ? entry->apply(trap, panel) : ApplyBaseTrapPanel(trap, panel);
}
