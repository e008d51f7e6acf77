#include "levelmodel/TrapPanelHook.h"

#include "gui/LayoutPanel.h"

#include <utility>

namespace {

TrapPanelHooks& Hooks()
{
    static TrapPanelHooks hooks;
    return hooks;
}

} // namespace

void SetTrapPanelHooks(TrapPanelHooks hooks)
{
    Hooks() = std::move(hooks);
}

std::unique_ptr<LayoutPanel> BuildPlacedTrapPanel(Trap& trap)
{
    return Hooks().build ? Hooks().build(trap) : nullptr;
}

bool ApplyPlacedTrapPanel(Trap& trap, LayoutPanel* panel)
{
    return Hooks().apply && Hooks().apply(trap, panel);
}
