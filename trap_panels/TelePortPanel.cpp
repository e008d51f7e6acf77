// The editor property panel of TelePortTrap.
#include "traps/TelePortTrap.h"

#include "app/LanguageTexts.h"
#include "gui/LayoutPanel.h"
#include "levelmodel/EditorPicking.h"
#include "levelmodel/MapObject.h"
#include "levelmodel/MapTrap.h"
#include "trap_panels/TrapPanels.h"
#include "traps/TrapKindHelpers.h"

#include <algorithm>
#include <cmath>
#include <string>

// Edits a teleporter's destination, mode and use limit, either from typed values or from a point
// picked on the map. The destination is a map position in absolute mode and an offset in the
// relative modes, so the same two fields change meaning with the mode. Typed values arrive through
// Apply, while a picked point is written straight into the selected teleporters and their panels
// are refreshed.
template <>
struct KindPanel<TelePortTrap> {
    static std::unique_ptr<LayoutPanel> Build(TelePortTrap& trap);
    static bool Apply(TelePortTrap& trap, LayoutPanel* panel);
    // "Set Destination": point picking for the selected teleporters.
    static void OnSetDestination(Primitive* parent, Button* button);
    // The picked point given to every selected teleporter by its mode.
    static void OnDestinationPicked(int32_t px, int32_t py);
};

namespace {

[[maybe_unused]] const bool kTelePortTrapPanelFiled = FileKindPanel<TelePortTrap>();

} // namespace

std::unique_ptr<LayoutPanel> KindPanel<TelePortTrap>::Build(TelePortTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    panel->AddLabel(TranslateText("Destination"));
    panel->AddTextField(std::string(), "destx", "%d", trap.destx, TranslateText("Xpos of destination"));
    panel->AddTextField(std::string(), "desty", "%d", trap.desty, TranslateText("Ypos of destination"));
    panel->AddTextField(std::string(), "teleport_max", "%d", trap.teleport_max,
                        TranslateText("Max flimbs to teleport (0 for infinite)"));
    panel->AddLabel(TranslateText("Mode"));
    panel->AddChoice(std::string(), "teleport_mode",
                     {TranslateText("Absolute"), TranslateText("Relative To Trap"), TranslateText("Relative To Flimb")},
                     std::clamp(trap.mode, 0, 2), TranslateText("Controls how the destination is calculated"));
    panel->AddButton(TranslateText("Set Destination"), std::string(), &KindPanel<TelePortTrap>::OnSetDestination);
    panel->AddCheckBox(TranslateText("Solid base"), "solid_base", trap.solid_base != 0, std::string());
    panel->AddCheckBox(TranslateText("Visible"), "visible", trap.visible != 0, std::string());
    panel->AddCheckBox(TranslateText("Enabled"), "enabled", trap.enabled != 0, std::string());
    return panel;
}

bool KindPanel<TelePortTrap>::Apply(TelePortTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    panel->ReadInt("destx", trap.destx);
    panel->ReadInt("desty", trap.desty);
    // A new limit also restarts the remaining count. Zero means no limit and is kept there as -1:
    // 0 gives -1, 5 gives 5, and 1500 is held at 999 in both fields.
    if (panel->ReadInt("teleport_max", trap.teleport_max)) {
        trap.teleport_max = std::clamp(trap.teleport_max, 0, 999);
        trap.remaining = trap.teleport_max == 0 ? -1 : trap.teleport_max;
    }
    int32_t chosen = trap.mode;
    if (panel->ReadInt("teleport_mode", chosen))
        trap.mode = std::clamp(chosen, 0, 2);
    // Tested after the mode is read, so the newly chosen mode decides. A destination of -40
    // becomes 0 in absolute mode but stays in the relative modes, where it is an ordinary offset.
    if (trap.mode == TelePortTrap::kAbsolute) {
        trap.destx = std::max(trap.destx, 0);
        trap.desty = std::max(trap.desty, 0);
    }
    uint8_t solid = trap.solid_base;
    if (panel->ReadChecked("solid_base", solid) && solid != trap.solid_base) {
        trap.solid_base = solid;
    }
    return true;
}

void KindPanel<TelePortTrap>::OnSetDestination(Primitive* /*parent*/, Button* /*button*/)
{
    // No trap is handed over: the selection is looked up when the point arrives, so changing it in
    // between changes which teleporters are set.
    BeginPointPick(&KindPanel<TelePortTrap>::OnDestinationPicked);
    EditorNotice(TranslateText("Click at the teleport destination."), -1);
}

void KindPanel<TelePortTrap>::OnDestinationPicked(int32_t px, int32_t py)
{
    for (MapObject* object : GetSelectedObjects()) {
        auto* placed = dynamic_cast<MapTrap*>(object);
        if (!placed || object->GetKind() != kMapTrap)
            continue;
        // Casting a null pointer gives null, so this one test skips both a missing trap and a trap
        // of another kind.
        auto* teleport = dynamic_cast<TelePortTrap*>(placed->GetTrap());
        if (!teleport)
            continue;
        if (teleport->mode == TelePortTrap::kAbsolute) {
            teleport->destx = px;
            teleport->desty = py;
        } else {
            // Both relative modes store the offset from the trap's own position: a trap at x 100.5
            // with a click at 300 gets 199 after truncation. Teleporters at different places
            // therefore get different offsets from one click.
            teleport->destx = TruncToInt(static_cast<float>(px) - teleport->x);
            teleport->desty = TruncToInt(static_cast<float>(py) - teleport->y);
        }
        RefreshObjectPanel(object);
    }
}
