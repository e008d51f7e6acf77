// The editor property panel of ParticleTrap.
#include "traps/ParticleTrap.h"

#include "app/LanguageTexts.h"
#include "gui/LayoutPanel.h"
#include "trap_panels/TrapPanels.h"
#include "traps/TrapGroupChoice.h"

#include <algorithm>
#include <cmath>
#include <string>

template <>
struct KindPanel<ParticleTrap> {
    static std::unique_ptr<LayoutPanel> Build(ParticleTrap& trap);
    static bool Apply(ParticleTrap& trap, LayoutPanel* panel);
};

namespace {

// The constant exists for the call in its initialiser; nothing here reads its value, hence
// maybe_unused.
[[maybe_unused]] const bool kParticleTrapPanelFiled = FileKindPanel<ParticleTrap>();

} // namespace

std::unique_ptr<LayoutPanel> KindPanel<ParticleTrap>::Build(ParticleTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    AddTrapGroupChoice(*panel, TranslateText("Group"), "particle_group", trap.particleGroup, true);
    return panel;
}

bool KindPanel<ParticleTrap>::Apply(ParticleTrap& trap, LayoutPanel* panel)
{
    // The base fields go first; if that step fails, the group keeps its value.
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    ReadTrapGroupChoice(*panel, "particle_group", trap.particleGroup);
    // Runs even when the choice was not changed, so a bad group already in the trap is replaced as
    // well: -5, unless it is kAnyGroup, becomes 0.
    if ((trap.particleGroup < 0 || trap.particleGroup > 7) && trap.particleGroup != ParticleTrap::kAnyGroup)
        trap.particleGroup = 0;
    return true;
}
