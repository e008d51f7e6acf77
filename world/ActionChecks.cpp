/*
 * Decides whether a flimb may take an action and sends the order when it may. CanGiveAction is the
 * strict, silent test against the type table; CheckActionWithSound is a looser one that can play a
 * sound, and it is the one NoteFlimbSelected uses before sending. Both judge the flimb by
 * EffectiveType. NoteFlimbSelected also uses up the preview's delay and the side request left in
 * the world state by the selection keys.
 */
#include "world/ActionChecks.h"

#include "world/SimulationState.h"
#include "media/SoundManager.h"
#include "world/AnimationSpec.h"
#include "world/Flimb.h"
#include "world/GameHooks.h"
#include "world/ModePort.h"
#include "world/WorldState.h"

namespace {

bool UsesLeft(const Flimb& flimb, uint8_t action)
{
    // Guards the group table's index. Callers check the action against kActionCount first, as it
    // is used as an index unchecked here.
    if (flimb.group >= 8)
        return false;
    const uint8_t uses = Simulation().groups[flimb.group].uses[action];
    // Only 1 to 199 counts as uses left.
    return uses != 0 && uses < 200;
}

bool InPlay(const Flimb& flimb)
{
    return flimb.IsAlive() && flimb.InWorld();
}

} // namespace

uint8_t EffectiveType(const Flimb& flimb)
{
    // A steered entangled flimb is treated as a walker, so it gets the walker's table row and a
    // walk order counts as its present type.
    return flimb.type == kEntangle && (flimb.attributes & kAttrSteered) ? static_cast<uint8_t>(kWalk) : flimb.type;
}

bool CanGiveAction(const Flimb& flimb, int side, uint8_t action, bool checkUses)
{
    if (side != 0 && !ActionAllowedByDirection(flimb, side, action))
        return false;
    // Must come before the table lookups below, which are indexed by the action.
    if (action >= kActionCount)
        return false;
    const uint8_t type = EffectiveType(flimb);
    if (type >= kFlimbTypeCount)
        return false;
    const FlimbTypeRow& row = FlimbTypeRowOf(type);
    if (!row.acceptsOrders || row.final || !row.changeInto[action])
        return false;
    if (!InPlay(flimb))
        return false;
    // Here the action itself picks the row: past a fall of 3, only types marked whileFalling can
    // be ordered.
    if (flimb.fallDistance > 3 && !FlimbTypeRowOf(action).whileFalling)
        return false;
    if (checkUses && !UsesLeft(flimb, action))
        return false;
    if (action == type && action != kMold)
        return false;
    if (action == kNova && (flimb.attributes & kAttrNovaFuse))
        return false;
    // Puff needs a fall of at least 5 by a walking or falling flimb, so 4 is refused and 5 can
    // pass.
    if (action == kPuff &&
        (flimb.fallDistance < 5 || (type != kWalk && type != kFall) || (flimb.attributes & kAttrNoPuff)))
        return false;
    return true;
}

bool CheckActionWithSound(const Flimb& flimb, uint8_t action)
{
    if (action >= kActionCount || !InPlay(flimb))
        return false;
    if (!UsesLeft(flimb, action)) {
        soundManager.PlayEffect(23, 1.0f);
        return false;
    }
    const uint8_t type = EffectiveType(flimb);
    // Unlike CanGiveAction, this lets a walker be ordered to walk again.
    if (action == type && action != kMold && action != kWalk)
        return false;
    if (action == kNova && (flimb.attributes & kAttrNovaFuse))
        return false;
    if (action == kPuff && (flimb.attributes & kAttrNoPuff))
        return false;
    return true;
}

bool ActionAllowedByDirection(const Flimb& flimb, int side, uint8_t action)
{
    if (side != 1 && side != 2)
        return true;
    bool wantsPositive = side == 2;
    // Gravity 1 and 3 swap the sides: side 2 with gravity 1 asks for a negative speed, so a
    // walkSpeed of -1 passes and 1 does not. A speed of 0 fails for either side.
    if (flimb.gravity == 1 || flimb.gravity == 3)
        wantsPositive = !wantsPositive;
    int speed = flimb.walkSpeed;
    if ((action == kClob || action == kGulp) && flimb.type == kWalk && flimb.anim == 2)
        speed = -speed; // a turning walker already faces the other way
    return wantsPositive ? speed > 0 : speed < 0;
}

void NoteFlimbSelected(uint8_t action, uint8_t flag, Flimb* flimb)
{
    if (!flimb || LocalPlayerIsSpectator() || !ModeAcceptsCommand(flimb->id))
        return;
    WorldState& world = World();
    uint8_t delay = 0;
    // The steps are read before the reset, and the preview is cleared even if the order is refused
    // further down.
    if (world.preview.soundPlayed) {
        // The order waits for as long as the preview looked ahead.
        delay = world.preview.steps;
        world.preview.steps = 1;
        world.preview.state = 0;
        world.preview.soundPlayed = false;
        world.preview.source = nullptr;
    }
    uint8_t tag = 255;
    for (int side = 0; side < 2; ++side) {
        uint8_t& request = world.selectRequests[static_cast<size_t>(side)];
        if (!request)
            continue;
        tag = side == 0 ? 98 : 99;
        // A request of 1 is spent by this order, sent or not; 2 means the key is still held, so it
        // stays for further orders. Side 0 wins if both are set.
        if (request == 1)
            request = 0;
        break;
    }
    if (CheckActionWithSound(*flimb, action)) {
        // Walk, atomize, lop and nova orders are left out of the history strip, as is any order
        // given while the game is not running.
        const bool strip = action != kWalk && action != kAtomize && action != kLop && action != kNova;
        if (Simulation().runState == kRunRunning && strip)
            HudAddToHistoryStrip(flimb);
        SendUpdateFlimbType(flimb->id, action, tag, delay);
    }
    if (action == kGulp) {
        const bool variant = (flimb->flags & kFlimbGulpVariant) != 0;
        const bool wanted = flag == 0;
        // Sends a change only when the flimb's variant flag differs from the wanted one; flag 0
        // asks for it to be set. This runs even if the order above was not sent.
        if (variant != wanted)
            SendGulpChange(flimb->id, wanted ? 1 : 0);
    }
}
