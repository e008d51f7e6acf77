// The editor property panel of HoverTrap.
#include "traps/HoverTrap.h"

#include "app/LanguageTexts.h"
#include "gui/LayoutPanel.h"
#include "trap_panels/TrapPanels.h"

#include <algorithm>
#include <string>

// Gives HoverTrap its property panel, adding respawn, fuel and speed to the base trap rows. Build
// sets the sliders from the trap, and Apply reads them back after the base part has succeeded,
// clamping fuel and speed to the same limits the sliders use. Setting the fuel also resets what is
// left of it.
template <>
struct KindPanel<HoverTrap> {
    static std::unique_ptr<LayoutPanel> Build(HoverTrap& trap);
    static bool Apply(HoverTrap& trap, LayoutPanel* panel);
};

namespace {

[[maybe_unused]] const bool kHoverTrapPanelFiled = FileKindPanel<HoverTrap>();

} // namespace

std::unique_ptr<LayoutPanel> KindPanel<HoverTrap>::Build(HoverTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    panel->AddCheckBox(TranslateText("Respawn"), "respawn", trap.respawn != 0,
                       TranslateText("When fuel has run out, should the device respawn at it's original position"));
    panel->AddSlider(TranslateText("Fuel"), "fuel", static_cast<float>(trap.fuel), static_cast<float>(HoverTrap::kMaxFuel), 0.0f,
                     TranslateText("Fuel allows the hover device to move"));
    panel->AddSlider(TranslateText("Speed"), "speed", static_cast<float>(trap.speed), static_cast<float>(HoverTrap::kMaxSpeed),
                     static_cast<float>(HoverTrap::kMinSpeed), TranslateText("How fast does the device travel"));
    return panel;
}

bool KindPanel<HoverTrap>::Apply(HoverTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    // A successful read refills the device even if the number did not change: with fuel 50 and 10
    // left, applying 50 leaves 50 again.
    if (panel->ReadInt("fuel", trap.fuel)) {
        // Clamping first matters, because the next line copies the result into fuelLeft and both
        // must be within range.
        trap.fuel = std::clamp(trap.fuel, 0, HoverTrap::kMaxFuel);
        trap.fuelLeft = trap.fuel;
    }
    if (panel->ReadInt("speed", trap.speed))
        trap.speed = std::clamp(trap.speed, HoverTrap::kMinSpeed, HoverTrap::kMaxSpeed);
    panel->ReadChecked("respawn", trap.respawn);
    return true;
}
