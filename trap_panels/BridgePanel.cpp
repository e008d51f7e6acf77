// The editor property panel of BridgeTrap.
#include "traps/BridgeTrap.h"

#include "app/LanguageTexts.h"
#include "gui/LayoutPanel.h"
#include "trap_panels/TrapPanels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

// Lets the editor set how a BridgeTrap is divided, how many flimbs it holds and how long it stays
// open or closed. Build shows the four numbers as text fields, and Apply reads them back by the
// same keys and forces each into its own range.
template <>
struct KindPanel<BridgeTrap> {
    static std::unique_ptr<LayoutPanel> Build(BridgeTrap& trap);
    static bool Apply(BridgeTrap& trap, LayoutPanel* panel);
};

namespace {

[[maybe_unused]] const bool kBridgeTrapPanelFiled = FileKindPanel<BridgeTrap>();

} // namespace

std::unique_ptr<LayoutPanel> KindPanel<BridgeTrap>::Build(BridgeTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    panel->AddTextField(TranslateText("Max Flimbs"), "max_flimbs", "%d", trap.maxFlimbs,
                        TranslateText("Maximum flimbs this bridge can hold before cracking"));
    panel->AddTextField(TranslateText("Sections"), "sections", "%d", trap.sections, std::string());
    panel->AddTextField(TranslateText("Time Closed"), "time_closed", "%d", trap.timeClosed,
                        TranslateText("How long does the bridge stay closed (# of updates)"));
    panel->AddTextField(TranslateText("Time Open"), "time_open", "%d", trap.timeOpen,
                        TranslateText("How long does it stay open (# of updates)"));
    return panel;
}

bool KindPanel<BridgeTrap>::Apply(BridgeTrap& trap, LayoutPanel* panel)
{
    // When the common part fails, the bridge's own fields are left as they were.
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    if (panel->ReadInt("max_flimbs", trap.maxFlimbs))
        trap.maxFlimbs = std::clamp(trap.maxFlimbs, 0, 999);
    // At least one section is kept, so 0 becomes 1, and the upper end comes from BridgeTrap itself
    // rather than from a number repeated here.
    if (panel->ReadInt("sections", trap.sections))
        trap.sections = std::clamp(trap.sections, 1, BridgeTrap::kMostSections);
    // Both times count updates, not milliseconds. Zero is allowed, and -5 becomes 0.
    if (panel->ReadInt("time_closed", trap.timeClosed))
        trap.timeClosed = std::clamp(trap.timeClosed, 0, 99999);
    if (panel->ReadInt("time_open", trap.timeOpen))
        trap.timeOpen = std::clamp(trap.timeOpen, 0, 99999);
    return true;
}
