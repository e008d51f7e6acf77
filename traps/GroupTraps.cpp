/*
 * Answers questions about a group by walking the registered traps of one kind and adding up or
 * comparing what they report.
 */
#include "traps/GroupTraps.h"

#include "media/SoundManager.h"
#include "traps/Trap.h"
#include "world/SimulationState.h"
#include "world/TrapKinds.h"
#include "world/TrapRegistry.h"

namespace {
constexpr int kExitsFilledEffect = 65;
} // namespace

int32_t CountFlimbsToCome(int8_t group, bool withCopiers)
{
    int32_t count = 0;
    for (const Trap* trap : GetTrapsOfKind(kTrapStart))
        if (trap->enabled && trap->activated && (group == -1 || trap->Group() == static_cast<uint8_t>(group)))
            count += trap->FlimbsLeft();
    // Unlike Start traps, Copiers count whether or not they are enabled or activated.
    if (withCopiers)
        for (const Trap* trap : GetTrapsOfKind(kTrapCopier))
            if (group == -1 || trap->Group() == static_cast<uint8_t>(group))
                count += trap->FlimbsLeft();
    return count;
}

int32_t CountStartTraps(int32_t group)
{
    int32_t count = 0;
    for (const Trap* trap : GetTrapsOfKind(kTrapStart))
        if (group == -1 || trap->Group() == group)
            ++count;
    return count;
}

void CheckExitsFilled()
{
    SimulationState& controller = Simulation();
    // The exitsFilled flag makes later calls return here, so the sound plays once until the flag
    // is cleared.
    if (controller.sessionKind != kSessionLocal || controller.modeIndex != 0 || controller.counters.exitsFilled ||
        !controller.localPlayer)
        return;
    // One Exit still short of its number ends the check; a team without Exits passes it.
    for (const Trap* trap : GetTrapsOfKind(kTrapExit))
        if (trap->Group() == controller.localPlayer->team && trap->FlimbsTakenIn() < trap->FlimbsWanted())
            return;
    soundManager.PlayEffect(kExitsFilledEffect, 1.0f, true, 0.0f, 0.0f);
    controller.counters.exitsFilled = 1;
}
