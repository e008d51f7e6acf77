// The editor property panel of AntiGravTrap.
#include "traps/AntiGravTrap.h"

#include "app/LanguageTexts.h"
#include "gui/LayoutPanel.h"
#include "trap_panels/TrapPanels.h"

#include <algorithm>
#include <libxml/tree.h>
#include <string>

// Shows an anti-gravity trap's rules and area in the editor and copies the area settings back.
// Gravity rules take a different route from the other values: the panel lists the current ones,
// and its two rule buttons call the trap's own handlers, while the code that applies the panel
// reads neither of the gravity choices. After the values are taken, the trap's graphics are loaded
// again.
template <>
struct KindPanel<AntiGravTrap> {
    static std::unique_ptr<LayoutPanel> Build(AntiGravTrap& trap);
    static bool Apply(AntiGravTrap& trap, LayoutPanel* panel);
};

namespace {

[[maybe_unused]] const bool kAntiGravTrapPanelFiled = FileKindPanel<AntiGravTrap>();

} // namespace

std::unique_ptr<LayoutPanel> KindPanel<AntiGravTrap>::Build(AntiGravTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    panel->AddLabel(TranslateText("Input"));
    panel->AddLabel(TranslateText("Output"));
    // Both choices start at Down whatever rules the trap holds, since they describe a rule yet to
    // be added. Only the input offers Any, as entry 4.
    panel->AddChoice(std::string(), "old_gravity",
                     {TranslateText("Down"), TranslateText("Up"), TranslateText("Left"), TranslateText("Right"),
                      TranslateText("Any")},
                     0);
    panel->AddChoice(std::string(), "new_gravity",
                     {TranslateText("Down"), TranslateText("Up"), TranslateText("Left"), TranslateText("Right")}, 0);
    std::vector<std::string> lines;
    // A rule is the pair of old and new gravity at the same slot, four at most. Empty slots are
    // skipped, so a list row is not a slot number: with slots 0 and 2 filled, slot 2 appears in
    // row 1.
    for (size_t slot = 0; slot < 4; ++slot)
        if (trap.oldGravity[slot] != AntiGravTrap::kEmpty)
            lines.push_back(AntiGravTrap::RuleText(trap.oldGravity[slot], trap.newGravity[slot]));
    panel->AddList("curr_gravity", lines);
    panel->AddLabel(TranslateText("Current Rules"));
    panel->AddButton(TranslateText("Add Rule"), std::string(), &AntiGravTrap::AddRule);
    panel->AddButton(TranslateText("Clear Rules"), std::string(), &AntiGravTrap::ClearRules);
    panel->AddCheckBox(TranslateText("Enabled"), "enabled", trap.enabled != 0, std::string());
    panel->AddCheckBox(TranslateText("Random"), "random_grav", trap.randomGravity != 0,
                       TranslateText("The new gravity will be random"));
    panel->AddCheckBox(TranslateText("Visible"), "visible", trap.visible != 0, std::string());
    panel->AddCheckBox(TranslateText("Use Area"), "use_area", trap.useArea != 0,
                       TranslateText("Check to create a gravity area (all flimbs in area flip to selected gravity)"));
    panel->AddTextField(TranslateText("Width"), "width", "%d", trap.areaWidth, std::string());
    panel->AddTextField(TranslateText("Height"), "height", "%d", trap.areaHeight, std::string());
    return panel;
}

bool KindPanel<AntiGravTrap>::Apply(AntiGravTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    panel->ReadChecked("use_area", trap.useArea);
    // Each side is held between 8 and 4096, so a width of 0 becomes 8.
    if (panel->ReadInt("width", trap.areaWidth))
        trap.areaWidth = std::clamp(trap.areaWidth, 8, 4096);
    if (panel->ReadInt("height", trap.areaHeight))
        trap.areaHeight = std::clamp(trap.areaHeight, 8, 4096);
    panel->ReadChecked("random_grav", trap.randomGravity);
    // This follows the reads so that loading sees the new area, and it runs on each successful
    // apply, even when no value changed.
    trap.ReleaseGraphics();
    trap.LoadGraphics();
    return true;
}
