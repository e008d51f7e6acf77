// The controller's flimb spawning and exits-filled check as the traps call them.
#include "world/FlimbSpawning.h"

#include "world/Flimb.h"
#include "world/FlimbTable.h"
#include "world/ModePort.h"
#include "world/SimulationState.h"

#include <cstdlib>

Flimb* SpawnFlimb(const FlimbSpawnArgs& args)
{
    SimulationState& controller = Simulation();
    const PlayerRecord* local = controller.localPlayer;
    // The new flimb is the local player's own only with no match flag set, in mode 4, and when the
    // player's team is the spawning group.
    const bool localFlimb = !MatchFlagSet() && controller.modeIndex == 4 && local && local->team == args.group;
    const uint32_t id = ModeNextFlimbId(localFlimb ? 1 : 0, args.group, int(args.originTrap), args.count);
    Flimb* flimb = AddFlimb(int16_t(args.x), int16_t(args.y), int16_t(id), args.group, args.type, args.gravity,
                            args.energy, args.ai, args.facing);
    // The mode has already handed out an id by now, but it is not told of a creation.
    if (!flimb)
        return nullptr;
    if (args.attributes)
        flimb->SetAttribute(uint8_t(args.attributes));
    // Size -2 gives scale 2.0, size 0 gives 0.5.
    flimb->scale = args.size == 0 ? 0.5f : float(std::abs(int(args.size)));
    if (localFlimb && controller.localPlayer)
        controller.localPlayer->ownFlimbId = uint32_t(flimb->id);
    // The mode hears last, once attribute, scale and own id are set.
    ModeFlimbCreated(flimb->id);
    return flimb;
}

void ResetExitsFilled()
{
    Simulation().counters.exitsFilled = 0;
}
