// The editor property panel of BallTrap.
#include "traps/BallTrap.h"

#include "app/LanguageTexts.h"
#include "gui/LayoutPanel.h"
#include "trap_panels/TrapPanels.h"

#include <algorithm>
#include <cmath>
#include <string>

// Lets the editor show and change a BallTrap. Build puts the ball's controls on top of the common
// trap panel, each under a string key, and Apply reads the speed, direction and kill settings back
// by those same keys, so a key renamed in one has to be renamed in the other.
template <>
struct KindPanel<BallTrap> {
    static std::unique_ptr<LayoutPanel> Build(BallTrap& trap);
    static bool Apply(BallTrap& trap, LayoutPanel* panel);
};

namespace {

// Kept for the call in its initializer; nothing reads the bool, hence maybe_unused.
[[maybe_unused]] const bool kBallTrapPanelFiled = FileKindPanel<BallTrap>();

} // namespace

std::unique_ptr<LayoutPanel> KindPanel<BallTrap>::Build(BallTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    panel->AddTextField(TranslateText("Speed"), "ball_speed", "%d", trap.ballSpeed,
                        TranslateText("1 = normal, 2 = twice, 4 = quad, etc"));
    panel->AddCheckBox(TranslateText("Atomize Flimbs"), "ball_kill", trap.ballKill != 0,
                       TranslateText("Atomize flimbs who come in contact"));
    panel->AddCheckBox(TranslateText("Clockwise"), "ball_clock", trap.ballClock != 0,
                       TranslateText("Move in a clockwise direction"));
    panel->AddCheckBox(TranslateText("Enabled"), "enabled", trap.enabled != 0, std::string());
    return panel;
}

bool KindPanel<BallTrap>::Apply(BallTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    // The clamp follows a successful read, so an entered 20 becomes 16 and 0 becomes 1.
    if (panel->ReadInt("ball_speed", trap.ballSpeed))
        trap.ballSpeed = std::clamp(trap.ballSpeed, 1, 16);
    panel->ReadChecked("ball_clock", trap.ballClock);
    panel->ReadChecked("ball_kill", trap.ballKill);
    return true;
}
