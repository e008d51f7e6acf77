// The editor property panel of AcidRainTrap.
#include "traps/AcidRainTrap.h"

#include "app/LanguageTexts.h"
#include "gui/LayoutPanel.h"
#include "trap_panels/TrapPanels.h"

#include <algorithm>
#include <cmath>
#include <string>

// Builds the editor panel for an acid rain trap and copies the edited values back into it. The two
// halves meet only through string keys: a field added as "drop_time" is read back as "drop_time",
// so a key changed on one side must change on the other. Both start with the shared base trap
// step, and the copy back stops there if that step fails. Numbers are shown as stored and limited
// only on the way back.
template <>
struct KindPanel<AcidRainTrap> {
    static std::unique_ptr<LayoutPanel> Build(AcidRainTrap& trap);
    static bool Apply(AcidRainTrap& trap, LayoutPanel* panel);
};

namespace {

[[maybe_unused]] const bool kAcidRainTrapPanelFiled = FileKindPanel<AcidRainTrap>();

} // namespace

std::unique_ptr<LayoutPanel> KindPanel<AcidRainTrap>::Build(AcidRainTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    panel->AddTextField(TranslateText("Period"), "drop_time", "%d", trap.updatesPerDrop,
                        TranslateText("Number of updates between drops"));
    panel->AddTextField(TranslateText("Drop size"), "drop_size", "%d", trap.dropSize,
                        TranslateText("Size of drops (in px)"));
    panel->AddTextField(TranslateText("Bounces"), "drop_bounces", "%d", trap.dropBounces,
                        TranslateText("Number of bounces allowed (-1 for random)"));
    panel->AddCheckBox(TranslateText("Add to land"), "add_remove", trap.addLand != 0,
                       TranslateText("Add to landscape if checked, or remove from landscape if unchecked"));
    return panel;
}

bool KindPanel<AcidRainTrap>::Apply(AcidRainTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    // The clamp runs only after a successful read, so a typed 0 becomes 1 and 5000 becomes 1000.
    if (panel->ReadInt("drop_time", trap.updatesPerDrop))
        trap.updatesPerDrop = std::clamp(trap.updatesPerDrop, 1, 1000);
    if (panel->ReadInt("drop_size", trap.dropSize))
        trap.dropSize = std::clamp(trap.dropSize, 1, 128);
    // The lower limit is -1 rather than 0 because -1 asks for random bounces; -5 also ends up as
    // -1.
    if (panel->ReadInt("drop_bounces", trap.dropBounces))
        trap.dropBounces = std::clamp(trap.dropBounces, -1, 10);
    panel->ReadChecked("add_remove", trap.addLand);
    return true;
}
