// The editor property panel of FrozenFlimbTrap.
#include "traps/FrozenFlimbTrap.h"

#include "app/LanguageTexts.h"
#include "gui/LayoutPanel.h"
#include "trap_panels/TrapPanels.h"
#include "traps/TrapGroupChoice.h"

#include <algorithm>
#include <cmath>
#include <string>

// Gives FrozenFlimbTrap its property panel, with group, energy, size and a dark switch added to
// the base trap rows. Build fills the rows from the trap, and Apply reads them back by the same
// keys once the base part has succeeded. The group is settled and the graphics are reloaded before
// the remaining values are taken.
template <>
struct KindPanel<FrozenFlimbTrap> {
    static std::unique_ptr<LayoutPanel> Build(FrozenFlimbTrap& trap);
    static bool Apply(FrozenFlimbTrap& trap, LayoutPanel* panel);
};

namespace {

[[maybe_unused]] const bool kFrozenFlimbTrapPanelFiled = FileKindPanel<FrozenFlimbTrap>();

} // namespace

std::unique_ptr<LayoutPanel> KindPanel<FrozenFlimbTrap>::Build(FrozenFlimbTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    AddTrapGroupChoice(*panel, TranslateText("Group"), "group", trap.group, true);
    // Only the displayed value is clamped: a stored -5 puts the slider at 0 while the trap keeps
    // -5 until an apply.
    panel->AddSlider(TranslateText("Energy"), "spawn_energy", static_cast<float>(std::clamp(trap.spawnEnergy, 0, FrozenFlimbTrap::kFullEnergy)),
                     static_cast<float>(FrozenFlimbTrap::kFullEnergy), 0.0f, TranslateText("Energy imparted to new flimbs"));
    panel->AddTextField(TranslateText("Flimb Size"), "flimb_size", "%.1f", trap.flimbSize,
                        TranslateText("The size of the flimb, 0.5, 1, or 2"));
    panel->AddCheckBox(TranslateText("Dark Flimb"), "dark", trap.darkFlimb != 0,
                       TranslateText("The frozen flimb has dark powers"));
    return panel;
}

bool KindPanel<FrozenFlimbTrap>::Apply(FrozenFlimbTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    int32_t picked = trap.group;
    if (ReadTrapGroupChoice(*panel, "group", picked) && picked != trap.group)
        trap.group = static_cast<uint8_t>(picked);
    // Groups 0 to 7 and kAnyGroup stand, and other values fall back to 0. The test sits outside
    // the read, so it also corrects a group that was already stored and not changed in the panel.
    if (trap.group > 7 && trap.group != FrozenFlimbTrap::kAnyGroup)
        trap.group = 0;
    trap.ReleaseGraphics();
    trap.LoadGraphics();
    // The read's result is not tested. The local starts as the current size, and whatever it holds
    // afterwards passes through NormalisedSize before it reaches the trap.
    float size = trap.flimbSize;
    panel->ReadFloat("flimb_size", size, 0.0f, 1000.0f);
    trap.flimbSize = FrozenFlimbTrap::NormalisedSize(size);
    panel->ReadChecked("dark", trap.darkFlimb);
    panel->ReadInt("spawn_energy", trap.spawnEnergy);
    return true;
}
