/*
 * Owns the world's traps and keeps the owning list, id map, kind lists, draw list and queues in
 * agreement. RegisterTrap puts a trap in and UnregisterTrap takes it out again, handing back
 * ownership. UpdateTraps runs the traps kind by kind, then destroys the queued ones and finally
 * delivers activations, so neither disturbs the updates. Several loops walk copies because the
 * traps they call may change the lists. Snapshots are separate duplicates that keep the original
 * ids.
 */
#include "world/TrapRegistry.h"

#include "world/GameHooks.h"
#include "world/WorldTrap.h"
#include "world/TrapKinds.h"
#include "world/ViewServices.h"
#include "world/WorldServices.h"
#include "world/WorldState.h"

#include <algorithm>

namespace {

TrapRegistries& KindRegistries()
{
    return World().traps;
}

// Removes the first entry whose trap has that id.
void EraseFirstWithId(std::vector<WorldTrap*>& list, uint32_t id)
{
    auto it = std::find_if(list.begin(), list.end(), [id](const WorldTrap* t) { return t->id == id; });
    if (it != list.end())
        list.erase(it);
}

// Gives 0 when no traps are registered, so ResetNextTrapId then starts at 1.
uint32_t LargestTrapId()
{
    uint32_t largest = 0;
    for (const auto& trap : KindRegistries().all)
        largest = std::max(largest, trap->id);
    return largest;
}

template <typename Call>
void ForEveryTrap(Call call)
{
    // A copy: a trap may register or unregister traps from inside the call.
    std::vector<WorldTrap*> traps;
    traps.reserve(KindRegistries().all.size());
    for (const auto& trap : KindRegistries().all)
        traps.push_back(trap.get());
    // The copy holds bare pointers, so a call must not destroy a trap whose turn is still to come;
    // QueueTrapDeletion defers that.
    for (WorldTrap* trap : traps)
        call(*trap);
}

void DestroyQueuedTraps()
{
    TrapRegistries& registries = KindRegistries();
    // Queue order; traps queued while the dying are told of go in the same pass, after them.
    while (!registries.pendingDeletions.empty()) {
        WorldTrap* dying = registries.pendingDeletions.front();
        for (int32_t kind = 0; kind < kTrapKindCount; ++kind) {
            if (!KindTraits(kind).notified_of_removal)
                continue;
            // Listeners are told while the dying trap still exists, so they may read it. The
            // copied list keeps the walk valid if a listener changes its kind's list.
            for (WorldTrap* listener : std::vector<WorldTrap*>(registries.byKind[static_cast<size_t>(kind)]))
                listener->ForgetDyingTrap(dying);
        }
        // Unregistering takes it off the queue; a trap no registry owns is not ours to destroy.
        std::unique_ptr<WorldTrap> owned = UnregisterTrap(dying);
        if (!registries.pendingDeletions.empty() && registries.pendingDeletions.front() == dying) {
            registries.pendingDeletions.erase(registries.pendingDeletions.begin());
            registries.pendingDeletionIds.erase(dying->id);
        }
    }
    registries.pendingDeletionIds.clear();
}

} // namespace

void RegisterTrap(std::unique_ptr<WorldTrap> owned)
{
    if (!owned)
        return;
    TrapRegistries& registries = KindRegistries();
    // Taken before the move empties owned. The other lists hold this bare pointer, and
    // registries.all is the owner.
    WorldTrap* trap = owned.get();
    registries.all.push_back(std::move(owned));
    // A trap registered under an id already in use takes over the lookup; the earlier one stays in
    // the other lists.
    registries.byId[trap->id] = trap;
    // A trap whose kind is out of range can be found by id but gets no update or contact test,
    // since those walk the kind lists.
    if (trap->kind >= 0 && trap->kind < kTrapKindCount)
        registries.byKind[static_cast<size_t>(trap->kind)].push_back(trap);
    trap->registration = registries.registrationCounter++;
    registries.drawListDirty = true;
}

// A negative id becomes a large unsigned key: -1 looks up 4294967295.
WorldTrap* FindWorldTrap(int32_t id)
{
    const auto& byId = KindRegistries().byId;
    auto it = byId.find(static_cast<uint32_t>(id));
    return it == byId.end() ? nullptr : it->second;
}

// Returns a copy, so the caller may walk it while traps are registered or unregistered.
std::vector<WorldTrap*> WorldTrapsOfKind(uint32_t kind)
{
    if (kind >= static_cast<uint32_t>(kTrapKindCount))
        return {};
    return KindRegistries().byKind[kind];
}

WorldTrap* FindParticleTrap(const Flimb* carrier)
{
    if (!carrier)
        return nullptr;
    for (WorldTrap* trap : KindRegistries().byKind[kTrapParticle])
        if (trap->CarriesFlimb(carrier))
            return trap;
    return nullptr;
}

void QueueTrapDeletion(WorldTrap* trap)
{
    if (!trap)
        return;
    // Marks the trap dead at once, while the object stays until DestroyQueuedTraps runs. Until
    // then UpdateTraps and TestFlimbAgainstTraps pass it over.
    trap->alive = 0;
    TrapRegistries& registries = KindRegistries();
    // The id set reports whether the id is new, so a trap queued twice gets one entry and is
    // destroyed once.
    if (registries.pendingDeletionIds.insert(trap->id).second)
        registries.pendingDeletions.push_back(trap);
}

void QueueTrapActivation(WorldTrap* target, Flimb* by)
{
    if (target)
        KindRegistries().pendingActivations.emplace_back(target, by);
}

std::unique_ptr<WorldTrap> UnregisterTrap(WorldTrap* trap)
{
    if (!trap)
        return nullptr;
    TrapRegistries& registries = KindRegistries();
    auto byId = registries.byId.find(trap->id);
    // Erases the id only while it still maps to this very trap, so a later trap under the same id
    // keeps its entry.
    if (byId != registries.byId.end() && byId->second == trap)
        registries.byId.erase(byId);
    std::unique_ptr<WorldTrap> owned;
    auto it = std::find_if(registries.all.begin(), registries.all.end(),
                           [trap](const std::unique_ptr<WorldTrap>& t) { return t.get() == trap; });
    if (it != registries.all.end()) {
        // Moved out before the erase, which would otherwise destroy the trap while the steps below
        // still read its kind and id.
        owned = std::move(*it);
        registries.all.erase(it);
    }
    if (trap->kind >= 0 && trap->kind < kTrapKindCount)
        EraseFirstWithId(registries.byKind[static_cast<size_t>(trap->kind)], trap->id);
    EraseFirstWithId(registries.drawList, trap->id);
    registries.drawMap.erase(trap->id);
    // Drops activations aimed at this trap; otherwise DeliverQueuedActivations could call it after
    // it is gone.
    std::erase_if(registries.pendingActivations, [trap](const auto& pending) { return pending.first == trap; });
    // A trap taken out while queued for deletion is no longer the queue's to destroy.
    if (std::erase(registries.pendingDeletions, trap))
        registries.pendingDeletionIds.erase(trap->id);
    return owned;
}

void DeleteAllTraps()
{
    TrapRegistries& registries = KindRegistries();
    // Destroyed in list order; the lists are emptied before any destructor could look.
    std::vector<std::unique_ptr<WorldTrap>> dying = std::move(registries.all);
    registries.all.clear();
    registries.byId.clear();
    for (auto& list : registries.byKind)
        list.clear();
    registries.pendingActivations.clear();
    registries.drawList.clear();
    registries.drawMap.clear();
    registries.pendingDeletions.clear();
    registries.pendingDeletionIds.clear();
    for (auto& trap : dying)
        trap.reset();
    FreeSavedTraps();
    // Must follow the emptying of registries.all: the largest id is then 0 and numbering starts at
    // 1 again.
    ResetNextTrapId();
    registries.highlightedTrapId = -1;
}

void SnapshotTraps(bool keep)
{
    // The old snapshot goes in either case; with keep false nothing replaces it.
    FreeSavedTraps();
    TrapRegistries& registries = KindRegistries();
    registries.snapshotTaken = keep;
    if (!keep)
        return;
    ForEveryTrap([&registries](WorldTrap& trap) {
        // A trap that returns no duplicate is left out of the snapshot.
        std::unique_ptr<WorldTrap> copy = trap.DuplicateForWorld();
        if (!copy)
            return;
        // The duplicate takes over the original's id, so it can stand for the same trap. It goes
        // only into saved, which keeps it out of lookups, updates and drawing.
        copy->id = trap.id;
        if (copy->kind == kTrapAnnotation)
            if (Primitive* annotation = copy->GuiPart())
                AddLandscapeChild(annotation);
        registries.saved.push_back(std::move(copy));
    });
}

void FreeSavedTraps()
{
    // Moved into a local first, so saved is already empty when the duplicates are destroyed at the
    // end of the function.
    std::vector<std::unique_ptr<WorldTrap>> saved = std::move(KindRegistries().saved);
    KindRegistries().saved.clear();
}

void ResetNextTrapId()
{
    KindRegistries().nextTrapId = LargestTrapId() + 1;
}

bool AnyTraps()
{
    return !KindRegistries().all.empty();
}

void NotifyTrapsFlimbRemoved(Flimb* flimb)
{
    ForEveryTrap([flimb](WorldTrap& trap) { trap.ForgetObject(flimb); });
}

void NotifyTrapsFlimbExploded(Flimb* flimb)
{
    ForEveryTrap([flimb](WorldTrap& trap) { trap.OnFlimbExploded(flimb); });
}

void RunTrapsAfterLevelLoad()
{
    ForEveryTrap([](WorldTrap& trap) { trap.OnLevelLoaded(); });
}

void StampTrapsIntoLand()
{
    ForEveryTrap([](WorldTrap& trap) { trap.StampLand(); });
    // Cleared once, after all traps have stamped.
    ClearLandscapePrimitives();
}

bool HasGroupFrozenFlimbTrap(uint8_t group)
{
    for (WorldTrap* trap : KindRegistries().byKind[kTrapFrozenFlimb])
        if (trap->HoldsFlimbOfGroup(group))
            return true;
    return false;
}

void UpdateTraps()
{
    if (!AnyTraps())
        return;
    ScopedGameView view;
    TrapRegistries& registries = KindRegistries();
    for (int32_t kind = 0; kind < kTrapKindCount; ++kind) {
        if (!KindTraits(kind).updated)
            continue;
        auto& pass = registries.passFlags[static_cast<size_t>(kind)];
        // Set to the opposite of pass[0] before the kind's traps run, so it holds for their whole
        // pass.
        pass[1] = pass[0] ? 0 : 1;
        // The next entry is taken before the trap runs; the trap may queue but not register
        // or unregister traps of this kind.
        const std::vector<WorldTrap*>& list = registries.byKind[static_cast<size_t>(kind)];
        // The list is walked live, not copied, so its entries must stay put during the updates.
        // Queueing a deletion respects that, because it touches only the queue.
        for (size_t i = 0; i < list.size(); ++i) {
            WorldTrap* trap = list[i];
            // A trap that was merely marked dead is queued here; one already queued keeps its
            // single entry.
            if (trap->alive)
                trap->Update();
            else
                QueueTrapDeletion(trap);
        }
    }
    // Destroying comes before delivering because unregistering drops the activations of dying
    // traps, so only the remaining ones are activated.
    DestroyQueuedTraps();
    DeliverQueuedActivations();
}

void DeliverQueuedActivations()
{
    // The queue is taken over whole. Activations queued from inside Activate wait for the next
    // delivery, so two traps that trigger each other cannot loop here.
    std::vector<std::pair<WorldTrap*, Flimb*>> activations = std::move(KindRegistries().pendingActivations);
    KindRegistries().pendingActivations.clear();
    for (const auto& [target, by] : activations)
        target->Activate(by);
}

void TestFlimbAgainstTraps(Flimb* flimb)
{
    if (!AnyTraps() || !flimb)
        return;
    TrapRegistries& registries = KindRegistries();
    for (int32_t kind = 0; kind < kTrapKindCount; ++kind) {
        if (!KindTraits(kind).contact)
            continue;
        // Walks a copy because OnFlimbContact may change the kind's list.
        for (WorldTrap* trap : std::vector<WorldTrap*>(registries.byKind[static_cast<size_t>(kind)])) {
            // Checked at each trap's turn, since an earlier contact in this same walk may have
            // marked it dead.
            if (!trap->alive)
                continue;
            if (trap->TestContact(flimb, 1, false, 0, 0, nullptr))
                trap->OnFlimbContact(flimb);
        }
    }
}
