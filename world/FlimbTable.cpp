/*
 * Keeps the world's flimb array and the per-group tallies in step. New records go to the end of
 * the array through one helper that also counts them in play. Removal in the world update only
 * marks a record free, so a walk over the table has to skip free records. Tallies change here one
 * flimb at a time, except while countingSuspended is set: UpdateFlimbs then zeroes them and
 * recounts through AddToTallies. The queries read either these tallies or the table itself, and
 * the flag and selected-state commands go out as requests instead of changing records directly.
 */
#include "world/FlimbTable.h"

#include "app/Log.h"
#include "world/SimulationState.h"
#include "world/GameHooks.h"
#include "world/WorldTrap.h"
#include "world/AnimationSpec.h"
#include "world/Flimb.h"
#include "world/FlimbQueries.h"
#include "world/TrapKinds.h"
#include "world/TrapRegistry.h"
#include "world/ViewServices.h"
#include "world/WorldState.h"

#include <algorithm>
#include <cmath>

namespace {

// Adds (sign +1) or takes (sign -1) the flimb in or out of its group's tallies.
void TallyAlways(WorldState& world, const Flimb& flimb, int32_t sign, bool alive)
{
    // A group number beyond the rows has no tallies, so such a flimb lives in the table uncounted.
    if (flimb.group >= kGroupCount)
        return;
    auto& row = world.tallies[flimb.group];
    row[kTallyInWorld] += sign;
    if (alive)
        row[kTallyAlive] += sign;
    if (flimb.attributes & kAttrCounted)
        row[kTallyFalling] += sign;
    if (flimb.attributes & kAttrMarked)
        row[kTallyMarked] += sign;
    if (flimb.type == kDoppel)
        row[kTallyDoppels] += sign;
    row[kTallyEnergy] += sign * flimb.energy;
}

// UpdateFlimbs rebuilds the tallies from zero with counting suspended. Without this test a flimb
// added during that pass would be counted twice, once here and once when the loop reaches it.
void Tally(WorldState& world, const Flimb& flimb, int32_t sign, bool alive)
{
    if (!world.countingSuspended)
        TallyAlways(world, flimb, sign, alive);
}

Flimb* Append(WorldState& world, const Flimb& record)
{
    // Free records are not reused here: they still take up flimbCount, so the limit applies to
    // slots handed out and not to flimbs in play.
    if (world.flimbCount >= kMaxFlimbs) {
        WriteLog("The flimb table is full (%d flimbs): flimb %d not added\n", kMaxFlimbs, record.id);
        return nullptr;
    }
    Flimb& flimb = world.flimbs[static_cast<size_t>(world.flimbCount++)];
    flimb = record;
    ++world.clock.flimbsInPlay;
    Tally(world, flimb, +1, flimb.IsAlive());
    return &flimb;
}

} // namespace

Flimb* AddFlimb(int16_t x, int16_t y, int16_t id, uint8_t group, uint8_t type, uint8_t gravity, int32_t energy,
                uint8_t autoBehaviour, int facing)
{
    Flimb record{};
    record.Init();
    record.Setup(x, y, id, group, type, gravity, energy, autoBehaviour, facing);
    return Append(World(), record);
}

void AddToTallies(WorldState& world, const Flimb& flimb)
{
    TallyAlways(world, flimb, +1, flimb.IsAlive());
}

Flimb* AddFlimbTo(WorldState& world, const Flimb& record)
{
    return Append(world, record);
}

// Changes flags and tallies only. The links, the tag and flimbsInPlay are settled by RemoveFlimb
// when UpdateFlimbs finds the record out of the world.
void UncountFlimb(Flimb& flimb)
{
    flimb.flags &= static_cast<uint8_t>(~(kFlimbInWorld | kFlimbAlive));
    Tally(World(), flimb, -1, true);
}

// ClearWorldFlimbs releases the group animations, so a saved copy must not keep its pointers past
// that point.
void ForgetSavedFlimbLinks(WorldState& world)
{
    for (Flimb& saved : world.savedFlimbs) {
        saved.animation = nullptr;
        saved.overlaySet = nullptr;
        saved.overlay = nullptr;
        saved.tag = nullptr;
    }
}

void ClearWorldFlimbs(WorldState& world)
{
    // The id lookup below takes no world argument, so the world being cleared has to be the
    // current one while its links are undone.
    ScopedWorld use(world);
    ForgetSavedFlimbLinks(world);
    world.selected = nullptr;
    world.preselected = nullptr;
    for (Flimb& flimb : world) {
        if (flimb.IsFree())
            continue;
        if (flimb.type == kDoppel)
            flimb.DigAt(false);
        // Links run both ways; the partner's end is cut too, so it does not name a flimb that is
        // gone.
        if (flimb.linkedId >= 0)
            if (Flimb* linked = FindFlimbById(flimb.linkedId))
                linked->linkedId = -1;
        DestroyFlimbTag(flimb);
    }
    // The count drops only after the loop, because the walk and the partner lookups still need the
    // records.
    world.flimbCount = 0;
    world.clock.flimbsInPlay = 0;
    world.tallies = {};
    world.nextIdLow = 0;
    world.nextIdHigh = 0;
    ReleaseAllGroupAnimations();
    world.overlaySwitches = {1, 1};
    world.selectRequests = {0, 0}; // a pick filter does not carry over to the next level
    world.preview.source = nullptr;
    world.preview.soundPlayed = false;
}

void SnapshotFlimbs(bool keep)
{
    WorldState& world = World();
    // Old copies go in either case; without keep the saved list simply stays empty.
    world.savedFlimbs.clear();
    world.keepSavedFlimbs = keep;
    if (!keep)
        return;
    // The selection is kept as an id, since the pointer names a slot of the live table; -1 stands
    // for no selection.
    world.savedSelectedId = world.selected ? world.selected->id : -1;
    for (const Flimb& flimb : world) {
        if (flimb.IsFree())
            continue;
        Flimb copy = flimb;
        copy.tag = nullptr; // the tag stays the live flimb's
        world.savedFlimbs.push_back(copy);
    }
}

void ComputeNextFlimbIds()
{
    WorldState& world = World();
    int32_t low = -1, high = -1;
    for (const Flimb& flimb : world) {
        if (flimb.IsFree() || !flimb.InWorld())
            continue;
        // Two id ranges are numbered apart: ids 3, 7 and 10002 give a next low id of 8 and a next
        // high id of 10003.
        if (flimb.id < 10000)
            low = std::max<int32_t>(low, flimb.id);
        else
            high = std::max<int32_t>(high, flimb.id);
    }
    world.nextIdLow = low < 0 ? 0 : low + 1;
    world.nextIdHigh = high < 0 ? 0 : high + 1;
}

void ComputeHealthScale()
{
    WorldState& world = World();
    // The start energy is a floor in mode 3 only. In other modes the scale starts at 0 and stays
    // there when no flimb or trap raises it.
    int32_t scale = Simulation().modeIndex == 3 ? kFlimbStartEnergy : 0;
    for (const Flimb& flimb : world)
        if (!flimb.IsFree())
            scale = std::max(scale, flimb.energy);
    for (int32_t kind : {kTrapStart, kTrapFrozenFlimb})
        for (const WorldTrap* trap : WorldTrapsOfKind(static_cast<uint32_t>(kind)))
            scale = std::max(scale, trap->FlimbEnergySetting());
    world.healthScale = scale;
}

int32_t CountUnmarkedFlimbs()
{
    // Reads the tallies, not the table: a group with 10 flimbs in the world, 3 of them marked,
    // adds 7.
    int32_t count = 0;
    for (const auto& row : World().tallies)
        count += row[kTallyInWorld] - row[kTallyMarked];
    return count;
}

int32_t CountEnabledGroups(const std::array<GroupEntry, 8>& groups)
{
    return static_cast<int32_t>(std::count_if(groups.begin(), groups.end(), [](const GroupEntry& g) { return g.inUse; }));
}

int32_t FindLeadingGroup()
{
    std::array<int64_t, kGroupCount> sumX{}, sumY{};
    std::array<int32_t, kGroupCount> count{};
    for (const Flimb& flimb : World()) {
        if (flimb.IsFree() || flimb.group >= kGroupCount)
            continue;
        sumX[flimb.group] += flimb.x;
        sumY[flimb.group] += flimb.y;
        ++count[flimb.group];
    }
    std::array<double, kGroupCount> best;
    // Stands for "no exit found". A group with flimbs but no exit of its own keeps this distance
    // and can lead only if no other group is nearer.
    best.fill(999999.0);
    for (const WorldTrap* exit : WorldTrapsOfKind(kTrapExit)) {
        const uint8_t group = exit->Group();
        if (group >= kGroupCount || count[group] == 0)
            continue;
        // The centre is a whole number, as the division drops the fraction: flimbs at x 10 and 15
        // give 25 / 2 = 12. The test above keeps the count from being zero.
        const double dx = static_cast<double>(exit->x) - static_cast<double>(sumX[group] / count[group]);
        const double dy = static_cast<double>(exit->y) - static_cast<double>(sumY[group] / count[group]);
        best[group] = std::min(best[group], std::sqrt(dx * dx + dy * dy));
    }
    // Only a group with flimbs can lead.
    int32_t leader = -1;
    for (int32_t group = 0; group < kGroupCount; ++group) {
        if (count[static_cast<size_t>(group)] == 0)
            continue;
        // Strictly less, so on equal distances the lower group stays the leader.
        if (leader < 0 || best[static_cast<size_t>(group)] < best[static_cast<size_t>(leader)])
            leader = group;
    }
    return leader;
}

void SetGroupFlimbsFlag(uint8_t value)
{
    for (const Flimb& flimb : World())
        if (!flimb.IsFree() && flimb.InWorld())
            SendUpdateFlimbType(flimb.id, value, 255, 0);
}

void SetSelectedStateFlimbs()
{
    for (const Flimb& flimb : World())
        if (!flimb.IsFree() && flimb.InWorld() && (flimb.attributes & kAttrSteered))
            SendUpdateFlimbType(flimb.id, 255, 77, 0);
}

void StaggerGroupFlimbs(uint8_t group)
{
    uint8_t fuse = 0;
    bool lit = false;
    for (Flimb& flimb : World()) {
        // A flimb whose Nova fuse is already set is passed over, so giving the command again does
        // not restart it.
        if (flimb.IsFree() || !flimb.InWorld() || flimb.group != group || (flimb.attributes & kAttrNovaFuse))
            continue;
        // The thirtieth flimb gets 150 and the next starts over at 5, which also keeps the value
        // within its byte.
        fuse = fuse >= 150 ? 5 : static_cast<uint8_t>(fuse + 5);
        flimb.attributes |= kAttrNovaFuse;
        flimb.flags |= kFlimbFuseLit;
        flimb.fuse = fuse;
        lit = true;
    }
    // One sound serves the whole group, and there is none when no fuse was lit.
    if (lit) {
        float x = 0.0f, y = 0.0f;
        CurrentViewCentre(x, y);
        PlayEffectAt(41, static_cast<int32_t>(x), static_cast<int32_t>(y));
    }
}
