// The editor property panel of SquishTrap.
#include "traps/SquishTrap.h"

#include "app/LanguageTexts.h"
#include "gui/LayoutPanel.h"
#include "trap_panels/TrapPanels.h"

#include <algorithm>
#include <string>

// Adds an enabled box to the base panel and needs no Apply of its own for it, because
// ApplyBaseTrapPanel reads the "enabled" key for every kind it is given.
template <>
struct KindPanel<SquishTrap> {
    static std::unique_ptr<LayoutPanel> Build(SquishTrap& trap);
};

namespace {

[[maybe_unused]] const bool kSquishTrapPanelFiled = FileKindPanel<SquishTrap>();

} // namespace

std::unique_ptr<LayoutPanel> KindPanel<SquishTrap>::Build(SquishTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    panel->AddCheckBox(TranslateText("Enabled"), "enabled", trap.enabled != 0, std::string());
    return panel;
}
