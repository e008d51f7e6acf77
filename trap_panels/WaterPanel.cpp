// The editor property panel of WaterTrap.
#include "traps/WaterTrap.h"

#include "app/LanguageTexts.h"
#include "gui/LayoutPanel.h"
#include "trap_panels/TrapPanels.h"

#include <algorithm>
#include <cmath>
#include <string>

// Declared ahead of the filing below, because FileKindPanel's requires tests need this
// specialization to find Build and Apply.
template <>
struct KindPanel<WaterTrap> {
    static std::unique_ptr<LayoutPanel> Build(WaterTrap& trap);
    static bool Apply(WaterTrap& trap, LayoutPanel* panel);
};

namespace {

[[maybe_unused]] const bool kWaterTrapPanelFiled = FileKindPanel<WaterTrap>();

} // namespace

// The common widgets come first and the water ones follow. Keys do not match the field names:
// "miny" carries hightide, "mintime" hightime and "maxtime" lowtime, so Apply must read the same
// keys.
std::unique_ptr<LayoutPanel> KindPanel<WaterTrap>::Build(WaterTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    panel->AddSlider(TranslateText("Width"), "sizex", static_cast<float>(trap.sizex), 2048.0f, 10.0f, std::string());
    panel->AddSlider(TranslateText("Height"), "sizey", static_cast<float>(trap.sizey), 512.0f, 112.0f, std::string());
    panel->AddSlider(TranslateText("Hide Tide"), "miny", static_cast<float>(trap.hightide), 256.0f, 0.0f, std::string());
    panel->AddTextField(TranslateText("High Time"), "mintime", "%d", trap.hightime,
                        TranslateText("How long to stay high (# of updates)"));
    panel->AddTextField(TranslateText("Low Time"), "maxtime", "%d", trap.lowtime,
                        TranslateText("How long to stay low (# of updates)"));
    panel->AddTextField(TranslateText("Change Time"), "changetime", "%d", trap.changetime,
                        TranslateText("How long to go from low to high (# of updates)"));
    // The clamp only keeps the shown choice among the three entries: a stored 5 shows as Lava
    // while the field stays 5.
    panel->AddChoice(TranslateText("Type"), "water_type",
                     {TranslateText("Water"), TranslateText("Acid"), TranslateText("Lava")},
                     std::clamp(trap.water_type, 0, 2));
    return panel;
}

bool KindPanel<WaterTrap>::Apply(WaterTrap& trap, LayoutPanel* panel)
{
    // A null panel makes the base call return false, so the reads below have a panel.
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    panel->ReadInt("sizex", trap.sizex);
    panel->ReadInt("sizey", trap.sizey);
    panel->ReadInt("miny", trap.hightide);
    // The limits apply just to a time that was read: 0 becomes 1 and 20000 becomes 9999.
    for (auto [key, field] : {std::pair{"mintime", &trap.hightime}, {"maxtime", &trap.lowtime}, {"changetime", &trap.changetime}}) {
        if (panel->ReadInt(key, *field))
            *field = std::clamp(*field, 1, 9999);
    }
    // The graphics are reloaded for the type read, with the old ones released first.
    if (panel->ReadInt("water_type", trap.water_type)) {
        trap.ReleaseGraphics();
        trap.LoadGraphics();
    }
    trap.scale_y = trap.scale_x;
    return true;
}
