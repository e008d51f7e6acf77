// The editor property panel of FollowTrap.
#include "traps/FollowTrap.h"

#include "app/LanguageTexts.h"
#include "gui/LayoutPanel.h"
#include "trap_panels/TrapPanels.h"

#include <algorithm>
#include <cmath>
#include <string>

// Gives FollowTrap its property panel by specialising KindPanel. Build takes the base trap panel
// and appends five text fields filled from the trap; Apply lets the base part read its rows first
// and then reads the same five keys back. The keys must match between the two.
template <>
struct KindPanel<FollowTrap> {
    static std::unique_ptr<LayoutPanel> Build(FollowTrap& trap);
    static bool Apply(FollowTrap& trap, LayoutPanel* panel);
};

namespace {

// Initialising this flag is what makes the FileKindPanel call, before the flag's value matters to
// anyone. The specialisation has to be declared above it, because the call instantiates on
// FollowTrap.
[[maybe_unused]] const bool kFollowTrapPanelFiled = FileKindPanel<FollowTrap>();

} // namespace

std::unique_ptr<LayoutPanel> KindPanel<FollowTrap>::Build(FollowTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    panel->AddTextField(TranslateText("Group"), "groupID", "%d", trap.targetGroup, std::string());
    panel->AddTextField(TranslateText("Scale"), "scale", "%.3f", trap.followerScale, std::string());
    panel->AddTextField(TranslateText("Land Mode"), "land_mode", "%d", trap.landMode, std::string());
    panel->AddTextField(TranslateText("Follow Mode"), "follow_mode", "%d", trap.followMode, std::string());
    panel->AddTextField(TranslateText("Atomize Flimbs"), "kill_flimbs", "%d", trap.killFlimbs, std::string());
    return panel;
}

bool KindPanel<FollowTrap>::Apply(FollowTrap& trap, LayoutPanel* panel)
{
    // A refusal from the base part ends the apply before the fields below are touched.
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    int32_t value = 0;
    // The whole-number fields are read as 32-bit values and cast to a byte, so they pass through a
    // local and are stored only after a successful read.
    if (panel->ReadInt("groupID", value))
        trap.targetGroup = static_cast<uint8_t>(value);
    panel->ReadFloat("scale", trap.followerScale, 0.0f, 1.0e6f);
    if (panel->ReadInt("land_mode", value))
        trap.landMode = static_cast<uint8_t>(value);
    if (panel->ReadInt("follow_mode", value))
        trap.followMode = static_cast<uint8_t>(value);
    if (panel->ReadInt("kill_flimbs", value))
        trap.killFlimbs = static_cast<uint8_t>(value);
    return true;
}
