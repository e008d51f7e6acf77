// The editor property panel of SpeedTrap.
#include "traps/SpeedTrap.h"

#include "app/LanguageTexts.h"
#include "gui/LayoutPanel.h"
#include "trap_panels/TrapPanels.h"
#include "traps/TrapGroupChoice.h"

#include <algorithm>
#include <string>

// Edits which flimbs a speed trap affects, for how long, by what factor and for which group.
// Factor and time pass through SpeedTrap's own functions before they are stored. A successful
// apply reloads the graphics and leaves the trap in pickup mode.
template <>
struct KindPanel<SpeedTrap> {
    static std::unique_ptr<LayoutPanel> Build(SpeedTrap& trap);
    static bool Apply(SpeedTrap& trap, LayoutPanel* panel);
};

namespace {

constexpr int32_t kMostPanelTime = 999999;

[[maybe_unused]] const bool kSpeedTrapPanelFiled = FileKindPanel<SpeedTrap>();

} // namespace

std::unique_ptr<LayoutPanel> KindPanel<SpeedTrap>::Build(SpeedTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    panel->AddCheckBox(TranslateText("Visible"), "visible", trap.visible != 0, std::string());
    panel->AddChoice(TranslateText("Speed Mode"), "speed_mode",
                     {TranslateText("Flimb Only"), TranslateText("My Group"), TranslateText("Other Groups"),
                      TranslateText("All Flimbs")},
                     std::clamp<int>(trap.speedMode, 0, 3), TranslateText("How will this trap effect the flimbs"));
    panel->AddTextField(TranslateText("Speed Time"), "speed_time", "%d", trap.speedTime,
                        TranslateText("How long will the speed up last (# of updates)"));
    panel->AddTextField(TranslateText("Speed Factor"), "speed_factor", "%d", trap.speedFactor,
                        TranslateText("Speed multiplier (2,4,8)"));
    AddTrapGroupChoice(*panel, TranslateText("Group"), "group", trap.group, true);
    return panel;
}

bool KindPanel<SpeedTrap>::Apply(SpeedTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    // Read through a wider integer because speedMode is cast to eight bits: 256 is clamped to 3
    // here, where a bare cast would wrap it to 0.
    int32_t value = trap.speedMode;
    if (panel->ReadInt("speed_mode", value))
        trap.speedMode = static_cast<uint8_t>(std::clamp(value, 0, 3));
    value = trap.speedFactor;
    if (panel->ReadInt("speed_factor", value))
        trap.speedFactor = SpeedTrap::NormaliseFactor(value);
    value = trap.speedTime;
    // The time is held to 1 to 999999 before TimerTime gets it, so a typed 0 goes in as 1.
    if (panel->ReadInt("speed_time", value))
        trap.speedTime = SpeedTrap::TimerTime(std::clamp(value, 1, kMostPanelTime), "panel");
    // Placed after the writes above so that loading sees the new mode, factor and time.
    trap.ReleaseGraphics();
    trap.LoadGraphics();
    // Overrides whatever the base step has just stored from the pickup box.
    trap.pickup_mode = 1;
    ReadTrapGroupChoice(*panel, "group", trap.group);
    return true;
}
