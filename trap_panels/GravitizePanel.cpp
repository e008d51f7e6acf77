// The editor property panels of BlackHoleTrap and GravitizeTrap.
#include "traps/GravitizeTrap.h"

#include "app/LanguageTexts.h"
#include "gui/LayoutPanel.h"
#include "trap_panels/TrapPanels.h"

#include <algorithm>
#include <cmath>
#include <string>

// Handles the property panels of two related traps. The black hole specialisation declares just an
// Apply, which adjusts the scale after the base rows are read, while GravitizeTrap has both
// halves: Build adds its trigger area, switches and direction to the base panel, and Apply reads
// them back by key. Both are filed during static initialisation through FileKindPanel.
template <>
struct KindPanel<BlackHoleTrap> {
    static bool Apply(BlackHoleTrap& trap, LayoutPanel* panel);
};

template <>
struct KindPanel<GravitizeTrap> {
    static std::unique_ptr<LayoutPanel> Build(GravitizeTrap& trap);
    static bool Apply(GravitizeTrap& trap, LayoutPanel* panel);
};

namespace {

// Both specialisations must be declared before these two lines, since the calls instantiate on the
// trap types.
[[maybe_unused]] const bool kBlackHoleTrapPanelFiled = FileKindPanel<BlackHoleTrap>();
[[maybe_unused]] const bool kGravitizeTrapPanelFiled = FileKindPanel<GravitizeTrap>();

} // namespace

bool KindPanel<BlackHoleTrap>::Apply(BlackHoleTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    // The height factor wins so that the hole keeps equal scales: if the base rows leave x at 2
    // and y at 3, both end at 3. It has to follow the base apply, which could otherwise set them
    // apart again.
    trap.scale_x = trap.scale_y;
    return true;
}

std::unique_ptr<LayoutPanel> KindPanel<GravitizeTrap>::Build(GravitizeTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    panel->AddTextField(TranslateText("Width"), "pwidth", "%d", trap.triggerWidth, TranslateText("Width of trigger area"));
    panel->AddTextField(TranslateText("Height"), "pheight", "%d", trap.triggerHight,
                        TranslateText("Height of trigger area"));
    panel->AddCheckBox(TranslateText("Instant fall"), "instant_fall", trap.instantFall != 0,
                       TranslateText("Pixels fall from top to bottom in one update"));
    panel->AddCheckBox(TranslateText("Circle mode"), "circle_mode", trap.circleMode != 0,
                       TranslateText("Use a circle in the bounding box"));
    // The position in this list is the stored gravity value, 0 for down up to 3 for right, so
    // reordering the captions would change the meaning of saved traps. The clamp keeps the shown
    // index inside the list.
    panel->AddChoice(TranslateText("Direction"), "gravity",
                     {TranslateText("Down"), TranslateText("Up"), TranslateText("Left"), TranslateText("Right")},
                     std::clamp(trap.gravity, 0, 3));
    return panel;
}

bool KindPanel<GravitizeTrap>::Apply(GravitizeTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    // The clamp runs only after a successful read, so a missing field leaves the stored width as
    // it was, even one outside the limits.
    if (panel->ReadInt("pwidth", trap.triggerWidth))
        trap.triggerWidth = std::clamp(trap.triggerWidth, GravitizeTrap::kSmallest, GravitizeTrap::kLargest);
    if (panel->ReadInt("pheight", trap.triggerHight))
        trap.triggerHight = std::clamp(trap.triggerHight, GravitizeTrap::kSmallest, GravitizeTrap::kLargest);
    panel->ReadChecked("instant_fall", trap.instantFall);
    panel->ReadChecked("circle_mode", trap.circleMode);
    panel->ReadInt("gravity", trap.gravity);
    return true;
}
