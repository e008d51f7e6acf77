// The editor property panel of CameraTrap.
#include "traps_flow/CameraTrap.h"

#include "app/LanguageTexts.h"
#include "gui/EditBox.h"
#include "gui/LayoutPanel.h"
#include "trap_panels/TrapPanels.h"

#include <algorithm>
#include <cmath>
#include <string>

// Lets the editor set up a CameraTrap. Build shows mode, roll limits, destination and transition
// time, and Apply writes them back to the trap. Two buttons act between those steps: one fills the
// boxes from the current view, the other runs the edited trap's view.
template <>
struct KindPanel<CameraTrap> {
    static std::unique_ptr<LayoutPanel> Build(CameraTrap& trap);
    static bool Apply(CameraTrap& trap, LayoutPanel* panel);
};

namespace {

// "Set View": copies the game view into the destination boxes of the panel.
void OnSetView(Primitive* parent, Button* /*button*/)
{
    LayoutPanel* panel = LayoutPanel::Of(parent);
    int32_t x = 0, y = 0;
    float zoom = 0.0f, degrees = 0.0f;
    // Without a panel the view is not even asked for, and when no view can be had the boxes keep
    // their text.
    if (!panel || !CurrentViewAsCamera(x, y, zoom, degrees))
        return;
    // The cast gives null for a missing key or a control that is not an edit box, and that value
    // is then skipped. The text goes into the box and not into the trap, which gets it when Apply
    // reads the key.
    const auto set = [panel](const char* key, const std::string& text) {
        if (auto* box = dynamic_cast<EditBox*>(panel->Find(key))) {
            box->SetText(text);
            box->Commit();
        }
    };
    set("destx", std::to_string(x));
    set("desty", std::to_string(y));
    set("destZoom", std::to_string(zoom));
    set("min_roll", std::to_string(degrees));
}

// "Test": the view of the trap being edited.
void OnTestView(Primitive* /*parent*/, Button* /*button*/)
{
    // Null when no trap is being edited or it is of another kind. The panel is not applied first,
    // so the view comes from the trap and not from the boxes.
    if (const auto* camera = dynamic_cast<const CameraTrap*>(Trap::EditedTrap()))
        camera->ApplyView();
}

[[maybe_unused]] const bool kCameraTrapPanelFiled = FileKindPanel<CameraTrap>();

} // namespace

std::unique_ptr<LayoutPanel> KindPanel<CameraTrap>::Build(CameraTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    // The stored mode is the index into these names, so their order is part of the data. The clamp
    // matches the seven entries: a stored 9 is shown as the last one.
    panel->AddChoice(TranslateText("Mode"), "camera_mode",
                     {"Roll", "Goto", "Zoom", "Rotate", "View", "Initial View", "Pre-Initial View"},
                     std::clamp(trap.cameraMode, 0, 6));
    panel->AddTextField(TranslateText("Min Roll"), "min_roll", "%.1f", trap.minRoll,
                        TranslateText("Minimum camera roll, in degs"));
    panel->AddTextField(TranslateText("Max Roll"), "max_roll", "%.1f", trap.maxRoll,
                        TranslateText("Maxium camera roll, in degs"));
    panel->AddTextField(TranslateText("Dest."), "destx", "%d", trap.destX, TranslateText("X destination to move to"));
    panel->AddTextField(std::string(), "desty", "%d", trap.destY, TranslateText("Y destination to move to"));
    panel->AddTextField(std::string(), "destZoom", "%.1f", trap.destZoom, TranslateText("zoom level to move to"));
    panel->AddTextField(TranslateText("Transition Time"), "transition_time", "%d", trap.transitionTime,
                        TranslateText("Milliseconds for transition - 0 for immediate"));
    panel->AddButton(TranslateText("Set View"), "x47j2", &OnSetView);
    panel->AddButton(TranslateText("Test"), "x4dj2", &OnTestView);
    return panel;
}

bool KindPanel<CameraTrap>::Apply(CameraTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    panel->ReadFloat("min_roll", trap.minRoll, -1.0e6f, 1.0e6f);
    panel->ReadFloat("max_roll", trap.maxRoll, -1.0e6f, 1.0e6f);
    // The same 0 to 6 range as in Build; the two must change together when a mode is added.
    if (panel->ReadInt("camera_mode", trap.cameraMode))
        trap.cameraMode = std::clamp(trap.cameraMode, 0, 6);
    panel->ReadInt("destx", trap.destX);
    panel->ReadInt("desty", trap.destY);
    panel->ReadInt("transition_time", trap.transitionTime);
    panel->ReadFloat("destZoom", trap.destZoom, 0.0f, 1.0e6f);
    return true;
}
