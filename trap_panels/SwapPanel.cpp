// The editor property panel of SwapTrap.
#include "traps/SwapTrap.h"

#include "gui/LayoutPanel.h"
#include "trap_panels/TrapPanels.h"

#include <algorithm>
#include <array>
#include <string>

// Declares only an Apply, which runs the base step and then resets the tint to 0.
template <>
struct KindPanel<SwapTrap> {
    static bool Apply(SwapTrap& trap, LayoutPanel* panel);
};

namespace {

[[maybe_unused]] const bool kSwapTrapPanelFiled = FileKindPanel<SwapTrap>();

} // namespace

bool KindPanel<SwapTrap>::Apply(SwapTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    // Has to follow the base step, which can write a tint from the sliders.
    trap.tint = 0;
    return true;
}
