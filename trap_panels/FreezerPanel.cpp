// The editor property panel of FreezerTrap.
#include "traps/FreezerTrap.h"

#include "app/LanguageTexts.h"
#include "gui/LayoutPanel.h"
#include "trap_panels/TrapPanels.h"
#include "traps/TrapGroupChoice.h"

#include <algorithm>
#include <cmath>
#include <string>

// Gives FreezerTrap its property panel: Build shows the trap's angle, group, gun type and switches
// below the base rows, and Apply reads them back after the base part has agreed. Numbers are
// forced into range on the way in, and the trap's graphics are reloaded at the end. Both halves
// find a row by its key.
template <>
struct KindPanel<FreezerTrap> {
    static std::unique_ptr<LayoutPanel> Build(FreezerTrap& trap);
    static bool Apply(FreezerTrap& trap, LayoutPanel* panel);
};

namespace {

[[maybe_unused]] const bool kFreezerTrapPanelFiled = FileKindPanel<FreezerTrap>();

} // namespace

std::unique_ptr<LayoutPanel> KindPanel<FreezerTrap>::Build(FreezerTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    // The slider takes the current value first, then the upper limit, then the lower one.
    panel->AddSlider(TranslateText("Angle"), "curr_angle", static_cast<float>(trap.freezeAngle),
                     static_cast<float>(FreezerTrap::kMaxAngle), static_cast<float>(FreezerTrap::kMinAngle), std::string());
    AddTrapGroupChoice(*panel, TranslateText("Group"), "group", trap.group, true, TranslateText("Group allowed to use trap"));
    // The clamp keeps the index within the two captions, so a stored 5 shows as "Fire".
    panel->AddChoice(TranslateText("Gun Type"), "gunType", {TranslateText("Ice"), TranslateText("Fire")},
                     std::clamp(trap.gunType, 0, 1), TranslateText("Type"));
    panel->AddCheckBox(TranslateText("Visible"), "visible", trap.visible != 0, std::string());
    panel->AddCheckBox(TranslateText("Follow"), "follow_flimb", trap.followFlimb != 0, std::string());
    return panel;
}

bool KindPanel<FreezerTrap>::Apply(FreezerTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    // The read writes straight into the trap, so the clamp follows at once to bring a typed value
    // back between the limits.
    if (panel->ReadInt("curr_angle", trap.freezeAngle))
        trap.freezeAngle = std::clamp(trap.freezeAngle, FreezerTrap::kMinAngle, FreezerTrap::kMaxAngle);
    if (panel->ReadInt("gunType", trap.gunType))
        trap.gunType = std::clamp(trap.gunType, 0, 1);
    // Starting from the present group gives the reader a 32-bit variable to work on, as the trap's
    // group is stored through a byte cast.
    int32_t chosen = trap.group;
    if (ReadTrapGroupChoice(*panel, "group", chosen))
        trap.group = static_cast<uint8_t>(chosen);
    panel->ReadChecked("follow_flimb", trap.followFlimb);
    // Release comes before load, and both come after the reads, so the reload runs with the new
    // values in place.
    trap.ReleaseGraphics();
    trap.LoadGraphics();
    return true;
}
