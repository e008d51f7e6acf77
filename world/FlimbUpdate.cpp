/*
 * Runs one simulation step for the whole flimb table, then looks ahead for the selected flimb.
 * Each record is stepped, counted if it is still in the world, and otherwise detached from what
 * refers to it and marked free. The preview comes after the loop and steps a private copy, with
 * counting still suspended so that its changes stay out of the new tallies. Selected living flimbs
 * are gathered on the way and get their name tags last, once the table has settled.
 */
#include "world/FlimbUpdate.h"

#include "app/Log.h"
#include "app/Random.h"
#include "world/SimulationState.h"
#include "world/GameHooks.h"
#include "media/SoundManager.h"
#include "world/ModePort.h"
#include "world/AnimationSpec.h"
#include "world/FlimbQueries.h"
#include "world/FlimbTable.h"
#include "world/Groups.h"
#include "world/TrapRegistry.h"
#include "world/ViewServices.h"
#include "world/WorldClock.h"
#include "world/WorldState.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kPreviewSound = 8;
constexpr uint8_t kPreviewMaxSteps = 150;

// Cuts the references to the flimb before the record is marked free: selection, partner, tag and
// traps. The record keeps its slot, so the indices UpdateFlimbs is walking do not shift.
void RemoveFlimb(WorldState& world, Flimb& flimb)
{
    if (flimb.type == kDoppel)
        flimb.DigAt(false);
    if (world.selected == &flimb)
        world.selected = nullptr;
    if (world.preselected == &flimb)
        world.preselected = nullptr;
    if (flimb.linkedId >= 0)
        if (Flimb* linked = FindFlimbById(flimb.linkedId))
            linked->linkedId = -1;
    DestroyFlimbTag(flimb);
    --world.clock.flimbsInPlay;
    // A saved flimb leaves without being entered as a loss.
    if (!(flimb.flags2 & kFlimbSaved) && flimb.group < 8)
        ++Simulation().stats[flimb.group].lost;
    ModeFlimbDied(flimb.id);
    NotifyTrapsFlimbRemoved(&flimb);
    flimb.flags |= kFlimbFree;
}

void SwitchPreviewOff(QuantumPreview& preview)
{
    preview.source = nullptr;
    preview.soundPlayed = false;
    preview.state = 0;
    preview.steps = 1;
}

// A final type is given until age 2 before the run stops, so the copy gets a little way into its
// ending.
bool PreviewEnds(const Flimb& copy)
{
    if (!copy.InWorld() || !copy.IsAlive())
        return true;
    return copy.type < kFlimbTypeCount && FlimbTypeRowOf(copy.type).final && copy.typeAge >= 2;
}

void StepPreview(WorldState& world)
{
    QuantumPreview& preview = world.preview;
    Flimb* selected = world.selected;
    // Selecting another flimb while a preview is on fails the source test and switches it off; it
    // does not jump to the new selection.
    const bool wanted = preview.state != 0 && selected && !(selected->attributes & kAttrSteered) &&
                        (!preview.source || preview.source == selected);
    if (!wanted) {
        SwitchPreviewOff(preview);
        return;
    }
    Flimb& copy = preview.copy;
    // The copy is taken afresh on each update and run forward from the flimb's present state, so
    // nothing carries over from the last preview but the number of steps.
    copy = *selected;
    copy.tag = nullptr;
    preview.source = selected;
    copy.flags &= static_cast<uint8_t>(~kFlimbSelected);
    copy.attributes |= kAttrQuietEnd;
    copy.attributes &= static_cast<uint8_t>(~kAttrCounted);
    copy.queuedAction = kNoType;
    if (copy.type < kFlimbTypeCount && FlimbTypeRowOf(copy.type).second) {
        SwitchPreviewOff(preview);
        return;
    }
    // Steps may draw random numbers. Putting the generator back lets the real flimbs draw the same
    // numbers with or without a preview.
    const uint32_t generator = SimRandom().State();
    preview.running = true;
    for (int step = 0; step < preview.steps; ++step) {
        copy.Update();
        TestFlimbAgainstTraps(&copy);
        if (PreviewEnds(copy))
            break;
    }
    preview.running = false;
    SimRandom().SetState(generator);
    // Set again because the run may have ended by taking the copy out of the world.
    copy.flags |= kFlimbInWorld;
    if (!preview.soundPlayed) {
        soundManager.PlayEffect(kPreviewSound, 1.0f, true, 0.0f, 0.0f);
        preview.soundPlayed = true;
    }
    if (preview.state == 1) {
        // The look-ahead grows by 3 steps an update: 1, 4, 7 up to 148, then 151 is cut to 150 and
        // state 2 holds it there. The sum is made in int, before it is narrowed to the byte.
        const int steps = preview.steps + 3;
        if (steps > kPreviewMaxSteps) {
            preview.steps = kPreviewMaxSteps;
            preview.state = 2;
        } else {
            preview.steps = static_cast<uint8_t>(steps);
        }
    }
}

void ShowNameTags(const FlimbList& tagged)
{
    const SimulationState& controller = Simulation();
    if (controller.sessionKind != kSessionNetworked || tagged.empty())
        return;
    // A name tag names a player's own flimb: in a match where no player is a flimb (every
    // mode but those that give each player one) a selected flimb is nobody's, and that is no
    // fault to log on every update.
    const bool ownFlimbs = std::any_of(controller.players.begin(), controller.players.end(), [](const auto& player) {
        return player && player->ownFlimbId != PlayerRecord::kNoOwnFlimb;
    });
    if (!ownFlimbs)
        return;
    ScopedGameView view;
    if (!view.Found())
        return;
    const gfx::RECT visible = VisibleWorldRect();
    const PlayerRecord* local = controller.localPlayer;
    for (Flimb* flimb : tagged) {
        // The list was filled during the pass, and a flimb may have been removed after it was
        // added.
        if (!flimb->InWorld() || flimb->IsFree())
            continue;
        // The local player's own flimb gets no name tag on this screen.
        if (local && local->ownFlimbId != PlayerRecord::kNoOwnFlimb &&
            local->ownFlimbId == static_cast<uint32_t>(flimb->id))
            continue;
        if (flimb->x < visible.left || flimb->x >= visible.right || flimb->y < visible.top ||
            flimb->y >= visible.bottom)
            continue;
        const PlayerRecord* player = FindPlayerByFlimb(static_cast<uint32_t>(flimb->id));
        if (!player) {
            WriteLog("NO MATCHING PLAYER TO SHOW NAME %d\n", static_cast<int>(CurrentUpdateCounter()));
            continue;
        }
        ShowNameTag(*flimb, player->name);
    }
}

} // namespace

uint32_t NameTagColour(int group)
{
    return group >= 0 && group < kGroupCount ? kGroupColours[static_cast<size_t>(group)] : 0xFFFFFFFF;
}

void UpdateFlimbs()
{
    WorldState& world = World();
    world.tallies = {};
    FlimbList tagged;
    // Stays set until the preview is done. Flimbs added in a step are appended, so this same loop
    // reaches them and counts them then.
    world.countingSuspended = true;
    // The count is read each time: a flimb may add flimbs in its step.
    for (int32_t index = 0; index < world.flimbCount; ++index) {
        Flimb& flimb = world.flimbs[static_cast<size_t>(index)];
        if (flimb.IsFree())
            continue;
        if (flimb.InWorld()) {
            flimb.Update();
            // SetSelected sends nothing for a dead flimb, so the highlight is taken back here.
            if (flimb.IsSelected() && !flimb.IsAlive())
                SendHighlight(flimb.id, false);
            // Asked again after the step, since Update may have taken the flimb out of the world;
            // the removal below then happens in the same pass.
            if (flimb.InWorld())
                AddToTallies(world, flimb);
            if (flimb.IsSelected() && flimb.IsAlive())
                tagged.push_back(&flimb);
        }
        if (!flimb.InWorld())
            RemoveFlimb(world, flimb);
    }
    StepPreview(world);
    world.countingSuspended = false;
    ShowNameTags(tagged);
}
