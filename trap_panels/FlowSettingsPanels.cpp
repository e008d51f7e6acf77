// The in-match settings panels of the start and exit traps: their values, then "Apply" (this
// trap) and "Apply To All" (every trap of the kind), both through the admin guard.
#include "gui/Button.h"
#include "gui/LayoutPanel.h"
#include "traps_flow/ExitTrap.h"
#include "traps_flow/StartTrap.h"

#include <algorithm>
#include <cmath>

namespace {

// Builds the in-match settings panels of start and exit traps and carries the edited values back
// into the trap. BuildSettingsPanel stamps a new panel with the trap's id and kind, adds the value
// rows and ends with the two apply buttons, whose callbacks go to Trap's admin checks.
// ApplySettingsPanel starts from the changed widget, climbs to the panel around it and reads the
// rows by key into a settings struct for ApplySettings. The key strings tie both halves together,
// so a key changed on one side must change on the other.
LayoutPanel* PanelAround(Primitive* widget)
{
    // The climb begins at the widget itself, so a panel passed in directly is found too, and a
    // null widget falls through to the null result.
    for (Primitive* node = widget; node; node = node->parent)
        if (auto* panel = dynamic_cast<LayoutPanel*>(node))
            return panel;
    return nullptr;
}

std::unique_ptr<LayoutPanel> NewPanel(const Trap& trap)
{
    auto panel = std::make_unique<LayoutPanel>();
    panel->ownerId = trap.id;
    panel->ownerKind = trap.kind;
    return panel;
}

// Finish runs after both buttons are in, so a caller adds its own rows before calling this.
void AddApplyButtons(LayoutPanel& panel)
{
    panel.AddButton("Apply", "applyButton", [](Primitive*, Button* button) { Trap::CheckAdminEdit(button, nullptr); });
    panel.AddButton("Apply To All", "applyButton2",
                    [](Primitive*, Button* button) { Trap::CheckAdminEditPanel(button, nullptr); });
    panel.Finish();
}

// An empty result means the row could not be read, which keeps that case apart from an unticked
// box, read as false.
std::optional<bool> ReadBool(const LayoutPanel& panel, const char* key)
{
    uint8_t value = 0;
    if (!panel.ReadChecked(key, value))
        return std::nullopt;
    return value != 0;
}

std::optional<int32_t> ReadNumber(const LayoutPanel& panel, const char* key)
{
    int32_t value = 0;
    if (!panel.ReadInt(key, value))
        return std::nullopt;
    return value;
}

} // namespace

void StartTrap::AddPlaySettingRows(LayoutPanel& panel) const
{
    panel.AddTextField("Flimbs", "flimbCount", "%d", flimbsLeft_, "Total number of flimbs available for this start point");
    panel.AddTextField("Release Rate", "releaseRate", "%d", releaseRate, "ms between release of flimbs");
    // Facing runs from -1 to 1 but a choice row counts from 0, hence the +1: -1 shows "Left", 0
    // shows "Auto", and a stray 5 is clamped to 1 and shows "Right".
    panel.AddChoice("Facing", "facing", {"Left", "Auto", "Right"}, std::clamp(facing, -1, 1) + 1,
                    "Default flimb direction");
    // The scale is sorted into four bands by its x factor alone: 1.0 falls below 1.5 and shows
    // "Normal", while exactly 2.5 already counts as "Huge".
    const int scaleChoice = scale_x < 0.75f ? 0 : scale_x < 1.5f ? 1 : scale_x < 2.5f ? 2 : 3;
    panel.AddChoice("Scale", "scale", {"Small", "Normal", "Large", "Huge"}, scaleChoice);
    panel.AddCheckBox("Protection", "apply_protection", applyProtection,
                      "Lay down flimbium under the start point in game");
    panel.AddCheckBox("Produce flimbs", "activated", activated != 0, "Active");
}

StartSettings StartTrap::ReadPlaySettingRows(const LayoutPanel& panel)
{
    StartSettings settings;
    settings.releaseRate = ReadNumber(panel, "releaseRate");
    settings.flimbsLeft = ReadNumber(panel, "flimbCount");
    // Undoes the +1 of AddPlaySettingRows: index 0 becomes -1. An unread row leaves facing unset.
    if (const std::optional<int32_t> choice = ReadNumber(panel, "facing"))
        settings.facing = *choice - 1;
    // This stays the index of the chosen band, not a scale factor.
    settings.scaleChoice = ReadNumber(panel, "scale");
    settings.activated = ReadBool(panel, "activated");
    settings.applyProtection = ReadBool(panel, "apply_protection");
    return settings;
}

std::unique_ptr<LayoutPanel> StartTrap::BuildSettingsPanel()
{
    std::unique_ptr<LayoutPanel> panel = NewPanel(*this);
    AddPlaySettingRows(*panel);
    panel->AddCheckBox("Visible", "visible", visible != 0, "");
    AddApplyButtons(*panel);
    return panel;
}

void StartTrap::ApplySettingsPanel(Primitive* changed)
{
    const LayoutPanel* panel = PanelAround(changed);
    if (!panel)
        return;
    ApplySettings(ReadPlaySettingRows(*panel));
    // ReadPlaySettingRows does not cover "visible", so it is read here, straight into the trap's
    // field.
    panel->ReadChecked("visible", visible);
}

std::unique_ptr<LayoutPanel> ExitTrap::BuildSettingsPanel()
{
    std::unique_ptr<LayoutPanel> panel = NewPanel(*this);
    panel->AddCheckBox("Active", "default_on", defaultOn, "Will this exit point be used");
    AddApplyButtons(*panel);
    return panel;
}

void ExitTrap::ApplySettingsPanel(Primitive* changed)
{
    const LayoutPanel* panel = PanelAround(changed);
    if (!panel)
        return;
    ExitSettings settings;
    settings.defaultOn = ReadBool(*panel, "default_on");
    settings.applyProtection = ReadBool(*panel, "apply_protection");
    settings.exclusive = ReadBool(*panel, "exclusive");
    ApplySettings(settings);
}
