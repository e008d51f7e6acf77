// The editor property panels of QdotTrap and ReceptacleTrap.
#include "traps/QdotTrap.h"

#include "app/LanguageTexts.h"
#include "gui/LayoutPanel.h"
#include "trap_panels/TrapPanels.h"
#include "traps/BallTrap.h"
#include "traps/ParticleTrap.h"
#include "traps/TrapGroupChoice.h"

#include <algorithm>
#include <string>

template <>
struct KindPanel<QdotTrap> {
    static std::unique_ptr<LayoutPanel> Build(QdotTrap& trap);
    static bool Apply(QdotTrap& trap, LayoutPanel* panel);
};

// Both specialisations stand before the FileKindPanel calls, as a specialisation must be declared
// before a use that would instantiate the general template.
template <>
struct KindPanel<ReceptacleTrap> {
    static std::unique_ptr<LayoutPanel> Build(ReceptacleTrap& trap);
    static bool Apply(ReceptacleTrap& trap, LayoutPanel* panel);
};

namespace {

// These two constants exist for the calls in their initialisers; their values are not read here.
[[maybe_unused]] const bool kQdotTrapPanelFiled = FileKindPanel<QdotTrap>();
[[maybe_unused]] const bool kReceptacleTrapPanelFiled = FileKindPanel<ReceptacleTrap>();

} // namespace

std::unique_ptr<LayoutPanel> KindPanel<QdotTrap>::Build(QdotTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    panel->AddCheckBox(TranslateText("Visible"), "visible", trap.visible != 0, std::string());
    // The key "group" ties the control to the field, so Apply has to use the same one.
    AddTrapGroupChoice(*panel, TranslateText("Group"), "group", trap.group, true);
    return panel;
}

bool KindPanel<QdotTrap>::Apply(QdotTrap& trap, LayoutPanel* panel)
{
    // If the base step fails, the group is not read and the caller gets false.
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    ReadTrapGroupChoice(*panel, "group", trap.group);
    // True tells that the base step succeeded, whether or not the group was changed.
    return true;
}

std::unique_ptr<LayoutPanel> KindPanel<ReceptacleTrap>::Build(ReceptacleTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    panel->AddCheckBox(TranslateText("Visible"), "visible", trap.visible != 0, std::string());
    AddTrapGroupChoice(*panel, TranslateText("Group"), "group", trap.group, true,
                   TranslateText("The group that owns the receptacle"));
    return panel;
}

bool KindPanel<ReceptacleTrap>::Apply(ReceptacleTrap& trap, LayoutPanel* panel)
{
    // As with QdotTrap, the receptacle's group is read only after the base step has succeeded.
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    ReadTrapGroupChoice(*panel, "group", trap.group);
    return true;
}
