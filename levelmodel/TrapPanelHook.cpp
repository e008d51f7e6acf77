/*
 * Keeps one set of panel callbacks for the whole program and sends each placed trap's build and
 * apply through it; setting new hooks replaces both.
 */
#include "levelmodel/TrapPanelHook.h"

#include "gui/LayoutPanel.h"

#include <utility>

namespace {

TrapPanelHooks& PanelHooks()
{
    // Made on first use, so hooks can be installed from another file's static initialiser,
    // whatever the order.
    static TrapPanelHooks hooks;
    return hooks;
}

} // namespace

void SetTrapPanelHooks(TrapPanelHooks hooks)
{
    PanelHooks() = std::move(hooks);
}

std::unique_ptr<LayoutPanel> BuildPlacedTrapPanel(Trap& trap)
{
    return PanelHooks().build ? PanelHooks().build(trap) : nullptr;
}

bool ApplyPlacedTrapPanel(Trap& trap, LayoutPanel* panel)
{
    return PanelHooks().apply && PanelHooks().apply(trap, panel);
}
