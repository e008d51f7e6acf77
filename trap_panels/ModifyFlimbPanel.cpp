// The editor property panel of ModifyFlimbTrap.
#include "traps/ModifyFlimbTrap.h"

#include "app/LanguageTexts.h"
#include "gui/LayoutPanel.h"
#include "trap_panels/TrapPanels.h"

#include <algorithm>
#include <cmath>
#include <string>

// Gives ModifyFlimbTrap its property panel, with a mode and a target group below the base trap
// rows. Build turns the stored group into a list index and Apply turns the index back, with the
// last entry standing for any group. The base part is applied first and can stop the rest.
template <>
struct KindPanel<ModifyFlimbTrap> {
    static std::unique_ptr<LayoutPanel> Build(ModifyFlimbTrap& trap);
    static bool Apply(ModifyFlimbTrap& trap, LayoutPanel* panel);
};

namespace {

[[maybe_unused]] const bool kModifyFlimbTrapPanelFiled = FileKindPanel<ModifyFlimbTrap>();

} // namespace

std::unique_ptr<LayoutPanel> KindPanel<ModifyFlimbTrap>::Build(ModifyFlimbTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    // The caption's position is the stored mode, so the order of this list must stay as it is.
    panel->AddChoice(TranslateText("Mode"), "mcm",
                     {"SpawnFlimb", "MakeLight", "MakeDark", "MakeNormal", "NewGroup", "Deselect", "Select", "Explode"},
                     std::clamp(trap.mode, 0, 7));
    std::vector<std::string> groups;
    for (int g = 0; g < 8; ++g)
        groups.push_back(std::to_string(g));
    // The eight numbered groups take indexes 0 to 7, which puts "Any" at index 8.
    groups.push_back(TranslateText("Any"));
    // A stored 255 selects index 8, and another value outside the list, such as 12, shows as 7.
    panel->AddChoice(TranslateText("Target"), "group", groups, trap.group == 255 ? 8 : std::clamp(trap.group, 0, 7),
                     TranslateText("Group for spawn flimb, or group for new group"));
    return panel;
}

bool KindPanel<ModifyFlimbTrap>::Apply(ModifyFlimbTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    panel->ReadInt("mcm", trap.mode);
    int32_t choice = 0;
    // The reverse mapping: index 8 is stored as 255, and 3 stays 3.
    if (panel->ReadInt("group", choice))
        trap.group = choice == 8 ? 255 : std::clamp(choice, 0, 7);
    return true;
}
