/*
 * Compares a running number with a period and activates another trap when the remainder fits.
 * Update takes the number from the game's update counter or, in counter mode, from
 * activationCount, which Activate raises; Activate itself never fires the target, that is left to
 * Update. lastFired holds the number that last fired, so a count that stands still between
 * activations fires once.
 */
#include "traps_flow/UpdateTrap.h"

#include "app/Log.h"
#include "app/XmlUtil.h"
#include "traps/TrapFactory.h"
#include "traps/TrapKindHelpers.h"
#include "traps_flow/ScriptTargets.h"
#include "world/StateHash.h"
#include "world/WorldClock.h"

#include "app/StringUtil.h"

namespace {

constexpr int32_t kUpdaterKind = UpdateTrap::kKind;
const TrapKindRegistration kUpdateTrapRegistration(kUpdaterKind, [] { return std::unique_ptr<Trap>(new UpdateTrap); });

} // namespace

UpdateTrap::UpdateTrap() : Trap(kUpdaterKind)
{
    LoadGraphics();
}

void UpdateTrap::Update()
{
    if (!enabled)
        return;
    const uint32_t value = counter ? activationCount : CurrentUpdateCounter();
    // 0 is both the count before any activation and the initial lastFired, so it never fires.
    if (value == 0 || value == lastFired)
        return;
    // With period 3 and remainder 1 the numbers 1, 4 and 7 pass. The period must not be 0 here, as
    // it is the divisor; a remainder that is negative or not below the period never matches.
    if (value % static_cast<uint32_t>(trigger_mod) != static_cast<uint32_t>(trigger_val))
        return;
    // The number is marked as used only when the target is found; until then a standing count is
    // tried again at each update.
    if (Trap* target = FindScriptTarget(target_trap_id)) {
        target->Activate(nullptr);
        lastFired = value;
    }
}

void UpdateTrap::Activate(Flimb* /*by*/)
{
    if (enabled && counter)
        ++activationCount;
}

void UpdateTrap::RemapLinks(const std::vector<TrapIdPair>& pairs, int32_t dx, int32_t dy)
{
    target_trap_id = RemapTrapId(target_trap_id, pairs);
    Trap::RemapLinks(pairs, dx, dy);
}

void UpdateTrap::Draw()
{
    DrawIconInEditor(*this);
}

void UpdateTrap::Save(xmlNode* node) const
{
    Trap::Save(node);
    AppendTrapInt(node, "trigger_mod", trigger_mod);
    // Written unsigned: kNoTarget goes out as 4294967295, where a signed write would give -1.
    AppendTrapChild(node, "target_trap_id", StringPrintf("%u", target_trap_id));
    AppendTrapInt(node, "counter", counter ? 1 : 0);
    AppendTrapInt(node, "trigger_val", trigger_val);
}

void UpdateTrap::Load(xmlNode* node, xmlNode* defaults, int32_t mode)
{
    Trap::Load(node, defaults, mode);
    trigger_mod = XmlGetTagInt(node, "trigger_mod", defaults, 1);
    target_trap_id = XmlGetTagUInt(node, "target_trap_id", defaults);
    counter = XmlGetTagBool(node, "counter", defaults);
    trigger_val = XmlGetTagInt(node, "trigger_val", defaults, 0);
    if (trigger_mod < 1) {
        WriteLog("Update trap %u: trigger_mod %d is below 1, taken as 1\n", id, trigger_mod);
        trigger_mod = 1;
    }
}

void UpdateTrap::CopyKindFields(const Trap& source)
{
    const auto& other = static_cast<const UpdateTrap&>(source);
    target_trap_id = other.target_trap_id;
    trigger_mod = other.trigger_mod;
    trigger_val = other.trigger_val;
    counter = other.counter;
    activationCount = other.activationCount;
    lastFired = other.lastFired;
}

void UpdateTrap::HashState(StateHasher& hasher) const
{
    hasher.Add(target_trap_id);
    hasher.Add(trigger_mod);
    hasher.Add(trigger_val);
    hasher.Add(counter);
    hasher.Add(activationCount);
    hasher.Add(lastFired);
}
