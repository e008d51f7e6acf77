// The editor property panel of ShockTrap.
#include "traps/ShockTrap.h"

#include "app/LanguageTexts.h"
#include "gui/LayoutPanel.h"
#include "trap_panels/TrapPanels.h"

#include <algorithm>
#include <string>

// Adds a section count and a visibility box to the shared base panel, and on apply copies the
// count back into the trap once the base step has accepted the panel.
template <>
struct KindPanel<ShockTrap> {
    static std::unique_ptr<LayoutPanel> Build(ShockTrap& trap);
    static bool Apply(ShockTrap& trap, LayoutPanel* panel);
};

namespace {

// Kept only for its initialiser, which runs during static initialisation; the value is not read
// afterwards.
[[maybe_unused]] const bool kShockTrapPanelFiled = FileKindPanel<ShockTrap>();

} // namespace

std::unique_ptr<LayoutPanel> KindPanel<ShockTrap>::Build(ShockTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    panel->AddTextField(TranslateText("Sections"), "sections", "%d", trap.sections, std::string());
    panel->AddCheckBox(TranslateText("Visible"), "visible", trap.visible != 0, std::string());
    return panel;
}

bool KindPanel<ShockTrap>::Apply(ShockTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    // The read writes into the trap's own field, so the clamp has to follow it: a typed 0 becomes
    // 1.
    if (panel->ReadInt("sections", trap.sections))
        trap.sections = std::clamp(trap.sections, 1, ShockTrap::kMaxSections);
    return true;
}
