// The editor property panel of MushBombTrap.
#include "traps/MushBombTrap.h"

#include "app/LanguageTexts.h"
#include "gui/LayoutPanel.h"
#include "trap_panels/TrapPanels.h"

#include <algorithm>
#include <cmath>
#include <string>

// Builds the mush bomb's property rows on top of the base trap panel and reads them back into the
// trap. Build and Apply meet only through the string keys, and Apply bounds the speed and the
// period before they are stored for good.
template <>
struct KindPanel<MushBombTrap> {
    static std::unique_ptr<LayoutPanel> Build(MushBombTrap& trap);
    static bool Apply(MushBombTrap& trap, LayoutPanel* panel);
};

namespace {

// The position is the stored mushType, so 2 is "Ice"; reordering would change what saved numbers
// show. An entry short of the count would be a null pointer handed to TranslateText.
const char* const kMushNames[MushBombTrap::kMushTypeCount] = {
    "Atomize", "Solidify", "Ice", "Fire", "Gravity Up", "Gravity Down", "Gravity Left", "Gravity Right",
    "Shrink", "Grow", "Stun", "Bridge"};

[[maybe_unused]] const bool kMushBombTrapPanelFiled = FileKindPanel<MushBombTrap>();

} // namespace

std::unique_ptr<LayoutPanel> KindPanel<MushBombTrap>::Build(MushBombTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    std::vector<std::string> names;
    for (const char* name : kMushNames)
        names.push_back(TranslateText(name));
    panel->AddChoice(TranslateText("Type"), "mush_type", names, std::clamp(trap.mushType, 0, MushBombTrap::kMushTypeCount - 1));
    panel->AddSlider(TranslateText("Max Radius"), "max_radius", static_cast<float>(trap.maxRadius), 2000.0f, 0.0f,
                     TranslateText("Maximum radius of explosion (in pixels)"));
    panel->AddSlider(TranslateText("Speed"), "radius_inc", static_cast<float>(trap.radiusStep), 50.0f, 0.0f,
                     TranslateText("Speed of explosion (px per update)"));
    panel->AddTextField(TranslateText("Period"), "explode_period", "%d", trap.period,
                        TranslateText("Auto-explode every X number of updates (0 = never)"));
    panel->AddCheckBox(TranslateText("Atomize Adds"), "liquid_adds", trap.liquidAdds != 0,
                       TranslateText("When atomized, do the particles add to land"));
    panel->AddCheckBox(TranslateText("Visible"), "visible", trap.visible != 0, std::string());
    return panel;
}

bool KindPanel<MushBombTrap>::Apply(MushBombTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    panel->ReadInt("max_radius", trap.maxRadius);
    // A speed of 0 from the slider becomes 1, so the step read here is at least one pixel per
    // update.
    if (panel->ReadInt("radius_inc", trap.radiusStep))
        trap.radiusStep = std::clamp(trap.radiusStep, 1, 50);
    // The period is unsigned, so it is read through a signed local: -5 becomes 0, which means
    // never, where a plain cast would give a huge period.
    int32_t typed = static_cast<int32_t>(trap.period);
    if (panel->ReadInt("explode_period", typed))
        trap.period = static_cast<uint32_t>(std::max(typed, 0));
    // Runs even when no period was read, so a value the trap already held is bounded as well.
    trap.period = MushBombTrap::BoundedPeriod(trap.period);
    panel->ReadInt("mush_type", trap.mushType);
    panel->ReadChecked("liquid_adds", trap.liquidAdds);
    return true;
}
