// The editor property panel of CopierTrap.
#include "traps/CopierTrap.h"

#include "app/LanguageTexts.h"
#include "gui/LayoutPanel.h"
#include "trap_panels/TrapPanels.h"

#include <algorithm>
#include <climits>
#include <string>

// Lets the editor set a CopierTrap's pace, its number of copies and whether its base is shown.
// Build offers the three controls after the common ones, and Apply reads them back by the same
// keys and limits the two numbers.
template <>
struct KindPanel<CopierTrap> {
    static std::unique_ptr<LayoutPanel> Build(CopierTrap& trap);
    static bool Apply(CopierTrap& trap, LayoutPanel* panel);
};

namespace {

[[maybe_unused]] const bool kCopierTrapPanelFiled = FileKindPanel<CopierTrap>();

} // namespace

std::unique_ptr<LayoutPanel> KindPanel<CopierTrap>::Build(CopierTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    panel->AddCheckBox(TranslateText("Show Base"), "show_base", trap.showBase != 0, TranslateText("Show the base graphic"));
    panel->AddTextField(TranslateText("Updates per Copy"), "updates_per_copy", "%d", trap.updatesPerCopy,
                        TranslateText("Updates between each copy!"));
    panel->AddTextField(TranslateText("Number of Copies"), "num_copies", "%d", trap.numCopies,
                        TranslateText("Number of copies that can be produced"));
    return panel;
}

bool KindPanel<CopierTrap>::Apply(CopierTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    panel->ReadChecked("show_base", trap.showBase);
    // The pace is kept at 1 or more, so an entered 0 becomes 1 and copies are at least one update
    // apart.
    if (panel->ReadInt("updates_per_copy", trap.updatesPerCopy))
        trap.updatesPerCopy = std::clamp(trap.updatesPerCopy, 1, 500);
    // -1 is let through as the lowest value, so the lower limit must not be raised to 0; -5
    // becomes -1.
    if (panel->ReadInt("num_copies", trap.numCopies))
        trap.numCopies = std::clamp(trap.numCopies, -1, 999);
    return true;
}
