// The editor property panel of SlingShotTrap.
#include "traps/SlingShotTrap.h"

#include "app/LanguageTexts.h"
#include "app/Random.h"
#include "gui/LayoutPanel.h"
#include "trap_panels/TrapPanels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

// Edits a slingshot's strength, launch mode, path prediction and flags. Build clamps the stored
// mode and gravity before using them as list positions, as they could otherwise point outside the
// lists. Apply reads the kind's own controls after the base step, which also handles the enabled
// flag.
template <>
struct KindPanel<SlingShotTrap> {
    static std::unique_ptr<LayoutPanel> Build(SlingShotTrap& trap);
    static bool Apply(SlingShotTrap& trap, LayoutPanel* panel);
};

namespace {

[[maybe_unused]] const bool kSlingShotTrapPanelFiled = FileKindPanel<SlingShotTrap>();

} // namespace

std::unique_ptr<LayoutPanel> KindPanel<SlingShotTrap>::Build(SlingShotTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    panel->AddSlider(TranslateText("Magnitude"), "sling_mag", static_cast<float>(trap.slingMagnitude), 300.0f, 0.0f,
                     std::string());
    panel->AddCheckBox(TranslateText("Redirect"), "redirect", trap.redirect != 0,
                       TranslateText("Update the flimb to face the direction of motion"));
    panel->AddCheckBox(TranslateText("Center"), "center_flimb", trap.centerFlimb != 0,
                       TranslateText("Sync the flimb position with the trap position (recommended)"));
    panel->AddChoice(TranslateText("Mode"), "smode",
                     {TranslateText("Normal"), TranslateText("Additive"), TranslateText("Speed")},
                     std::clamp(trap.slingMode, 0, 2));
    panel->AddCheckBox(TranslateText("Prediction"), "show_prediction", trap.showPrediction != 0,
                       TranslateText("Show prediction flimb path"));
    // The list position is the stored value, 0 to 3 for down, up, left and right, so reordering
    // the entries would change what existing traps mean.
    panel->AddChoice(std::string(), "prediction_gravity",
                     {TranslateText("Down"), TranslateText("Up"), TranslateText("Left"), TranslateText("Right")},
                     std::clamp(trap.predictionGravity, 0, 3));
    panel->AddCheckBox(TranslateText("Enabled"), "enabled", trap.enabled != 0, std::string());
    panel->AddCheckBox(TranslateText("Visible"), "visible", trap.visible != 0, std::string());
    return panel;
}

bool KindPanel<SlingShotTrap>::Apply(SlingShotTrap& trap, LayoutPanel* panel)
{
    // A null panel is turned away here, before the reads below use the pointer.
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    // The slider goes down to 0, but the stored magnitude is at least 1, so 0 is saved as 1.
    if (panel->ReadInt("sling_mag", trap.slingMagnitude))
        trap.slingMagnitude = std::clamp(trap.slingMagnitude, 1, 1000);
    panel->ReadInt("smode", trap.slingMode);
    if (panel->ReadInt("prediction_gravity", trap.predictionGravity))
        trap.predictionGravity = std::clamp(trap.predictionGravity, 0, 3);
    panel->ReadChecked("redirect", trap.redirect);
    panel->ReadChecked("center_flimb", trap.centerFlimb);
    // The group is drawn again whenever the box gives a reading, whether it now stands on or off.
    if (panel->ReadChecked("show_prediction", trap.showPrediction))
        trap.predictionGroup = static_cast<uint8_t>(DrawRand() % 8); // editor look only
    return true;
}
