/*
 * Holds the one controller object, registers it as the simulation's state at load, and resets its
 * per-level fields.
 */
#include "game/GameController.h"

#include "modes/ModeServices.h"

GameController& Controller()
{
    // Built on the first call, so the registration below can use it during static initialization.
    static GameController controller;
    return controller;
}

namespace {
// The simulation reads its part of the controller from the library's load on.
[[maybe_unused]] const bool g_simulationStateSet = (SetSimulationState(&Controller()), true);
} // namespace

void ResetGameController()
{
    GameController& controller = Controller();
    controller.runState = kRunNone;
    ClearCurrentGameMode();
    controller.groups = {};
    controller.stats = {};
    controller.visibleRect = {};
    controller.detonation = {};
    controller.matchResult = -1;
    controller.matchResultDetail = 0;
    controller.otherViewSwitch = 0;
    controller.levelStartTime = 0;
    controller.counters = {};
    controller.messages.Clear(true);
}

std::string GameController::GetLevelName(bool keepExtension) const
{
    std::string name = levelFile;
    if (!keepExtension) {
        // The 7 is the length of ".flevel": "s_dm_x.flevel" gives "s_dm_x", and a name without it
        // is returned unchanged.
        const size_t at = name.find(".flevel");
        if (at != std::string::npos)
            name.erase(at, 7);
    }
    return name;
}
