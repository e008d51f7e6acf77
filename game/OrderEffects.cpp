/*
 * Carries out orders on flimbs, traps, group budgets and the landscape. A type order is sorted for
 * each flimb into a movement, a waiting order or an immediate change, and is then repeated for the
 * linked partner, which is looked up by id. Trap states go out and come back as XML text under one
 * root name. Group, action and type numbers are checked here before they index a table or reach
 * the spawner.
 */
#include "game/OrderEffects.h"

#include "app/GameException.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"
#include "game/GameController.h"
#include "traps/Trap.h"
#include "world/ActionChecks.h"
#include "world/AnimationSpec.h"
#include "world/Flimb.h"
#include "world/FlimbQueries.h"
#include "world/FlimbSpawning.h"
#include "world/Landscape.h"
#include "world/WorldServices.h"
#include "world/LevelDefaults.h"
#include "world/SimulationState.h"

namespace {

// The order on one flimb.
void OrderOneFlimb(Flimb& flimb, uint8_t type, uint8_t sub, uint32_t argument)
{
    // Movement comes first because `type` then holds key bits instead of a flimb type; the
    // argument plays no part.
    if (sub == 'M') {
        OrderFlimbMovement(flimb, type);
        return;
    }
    // Sub-kind 'X' skips only the check of whether the flimb can take the type; an argument above
    // 0 still makes the order wait. A newer waiting order replaces the older one.
    if (argument > 0 || (sub != 'X' && !FlimbCanTakeType(flimb, type))) {
        // The order waits on the flimb (the flimb's step takes it and spends its use); the
        // flimb record keeps the type and the delay, no variant.
        flimb.queuedAction = type;
        flimb.queuedDelay = static_cast<uint8_t>(argument);
        return;
    }
    // The history strip took the flimb when its player gave the order.
    flimb.SetType(type);
    // Types from kActionCount up are not belt actions and have no use to spend.
    if (type < kActionCount)
        UseGroupAction(type, flimb);
}

} // namespace

void PlaceFlimbAt(Flimb& flimb, int32_t x, int32_t y)
{
    // The previous position moves along with the current one, so the jump to the new point does
    // not look like a step travelled.
    flimb.x = flimb.prevX = static_cast<int16_t>(x);
    flimb.y = flimb.prevY = static_cast<int16_t>(y);
    flimb.jumpVX = flimb.jumpVY = 0;
    flimb.pushX = flimb.pushY = 0;
}

bool FlimbCanTakeType(const Flimb& flimb, uint8_t type)
{
    return type >= kActionCount || CanGiveAction(flimb, 0, type, false);
}

void OrderFlimbMovement(Flimb& flimb, uint8_t order)
{
    // Tested before the bits: 255 also has 4 and 16 set and would otherwise be read as an order to
    // face the positive side.
    if (order == 255) {
        flimb.steerKeys = 0;
        return;
    }
    if (order & 4) {
        if (order & 16) {
            // The pace is kept and only its sign is chosen. With a walkSpeed of -3, order 21 (16 +
            // 4 + 1) gives 3 and order 20 gives -3.
            const int8_t speed = static_cast<int8_t>(flimb.walkSpeed < 0 ? -flimb.walkSpeed : flimb.walkSpeed);
            flimb.walkSpeed = static_cast<int8_t>((order & 1) ? speed : -speed);
        } else {
            flimb.Jump();
        }
        return;
    }
    // Order 3 presses the positive key and 1 releases it; 2 and 0 do the same for the other side.
    flimb.SetSteerKey((order & 2) != 0, (order & 1) != 0);
}

void OrderFlimbType(Flimb& flimb, uint8_t type, uint8_t sub, uint32_t argument)
{
    OrderOneFlimb(flimb, type, sub, argument);
    // A negative id means no partner. Each of the two is judged by itself, so one may change at
    // once while the other waits. The test against the flimb itself keeps one order from being
    // applied, and its use spent, twice.
    if (flimb.linkedId >= 0)
        if (Flimb* partner = FindFlimbById(flimb.linkedId); partner && partner != &flimb)
            OrderOneFlimb(*partner, type, sub, argument);
}

void SetFlimbGulpVariant(Flimb& flimb, bool on)
{
    const auto set = [on](Flimb& f) {
        if (on)
            f.flags |= kFlimbGulpVariant;
        else
            f.flags &= static_cast<uint8_t>(~kFlimbGulpVariant);
    };
    set(flimb);
    // No test for the flimb itself is needed here, as setting or clearing the same bit twice
    // changes nothing.
    if (flimb.linkedId >= 0)
        if (Flimb* partner = FindFlimbById(flimb.linkedId))
            set(*partner);
}

void SetFlimbHighlighted(Flimb& flimb, bool on)
{
    flimb.SetSelected(on, false);
}

void SetFlimbDecoration(Flimb& flimb, const std::string& name)
{
    flimb.overlaySet = name.empty() ? nullptr : FindDecorationAnimation(name);
    // The effect plays when a decoration is removed as well as when one is set.
    flimb.PlayMorphEffect();
}

bool LoadTrapStateDocument(Trap& trap, const std::string& xml)
{
    XmlDocument doc = XmlParseBuffer(xml.data(), xml.size(), "trap-state");
    xmlNode* root = doc ? XmlRoot(doc.get()) : nullptr;
    // The name must match the root TrapStateDocument writes, case included. `root` belongs to
    // `doc`, which therefore has to live until the trap has loaded.
    if (!root || XmlName(root) != "trap-state") {
        WriteLog("Trap %u: unreadable trap state\n", trap.id);
        return false;
    }
    try {
        trap.Load(root, LevelDefaultsElement("traps", "trap"), kTrapLoadState);
    } catch (const GameException& failure) {
        // One line, whatever the message ends with.
        WriteLog("Trap %u: trap state dropped: %s\n", trap.id, Trim(failure.Message()).c_str());
        return false;
    }
    return true;
}

std::string TrapStateDocument(const Trap& trap)
{
    XmlDocument doc = XmlNewDocument("trap-state");
    trap.Save(XmlRoot(doc.get()));
    return XmlDocumentText(doc.get());
}

void SetGroupActionBudget(uint8_t action, uint8_t group, uint8_t uses)
{
    if (action < kActionCount && group < 8)
        Controller().groups[group].uses[action] = uses;
}

Flimb* SpawnOrderedFlimb(const OrderedFlimb& order)
{
    if (order.group >= kControllerGroups) {
        WriteLog("WARNING: CREATE_FLIMB for group %d refused: no such group\n", order.group);
        return nullptr;
    }
    FlimbSpawnArgs spawn;
    spawn.x = order.x;
    spawn.y = order.y;
    spawn.group = order.group;
    spawn.size = order.sizeClass;
    spawn.gravity = order.gravity;
    spawn.ai = order.behaviour;
    spawn.type = order.type < kFlimbTypeCount ? order.type : static_cast<uint8_t>(kWalk);
    // Reduced to its sign before narrowing: 256 becomes 1, whereas a plain cast to eight bits
    // would make it 0 and let the flimb pick.
    spawn.facing = static_cast<int8_t>(order.facing < 0 ? -1 : order.facing > 0 ? 1 : 0);
    spawn.energy = order.energy;
    spawn.attributes = order.attribute;
    return SpawnFlimb(spawn);
}

void BashOrderedBrush(const OrderedBash& order)
{
    if (Landscape* land = GameLandscape())
        land->BashPrimitiveFileAt(static_cast<int>(order.material), order.brushFile, BashOptions{},
                                  order.affectedMaterials, order.scaleX, order.scaleY, order.degrees, order.centred,
                                  order.tint, Landscape::kCacheLookup | Landscape::kCacheStore, false, order.x, order.y);
}
