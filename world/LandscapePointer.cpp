// Mouse buttons and wheel steps on the terrain: picking and selecting flimbs, the action of
// a held key, and the debugging tools (pixel info, dropped flimbs, the dig tool).
//
// Switches: the first debugging switch is "debug_mode", the second "god"; the dig tool is
// "brush"; Ctrl is the modifier that leaves the wheel to the game view.
#include "app/GameClock.h"
#include "app/KeyBindings.h"
#include "app/StringUtil.h"
#include "world/GameHooks.h"
#include "gui/WindowList.h"
#include "world/EditorOpen.h"
#include "media/KBManager.h"
#include "world/ModePort.h"
#include "world/ActionChecks.h"
#include "world/ConsoleValues.h"
#include "world/Flimb.h"
#include "world/FlimbQueries.h"
#include "world/Landscape.h"
#include "world/ParticleEmitters.h"
#include "world/PlayKeyHooks.h"
#include "world/ViewServices.h"
#include "world/SimulationState.h"
#include "world/WorldState.h"

namespace {

// Turns mouse input on the terrain into selections, orders and debugging actions. A left press
// goes through SelectFlimbAt, which gathers the flimbs under the point, ranks them, stores the
// winner in the world state and tells the other parts of the game about a change. Holding a button
// serves the debugging tools, and the wheel steps the selection left or right. The button handlers
// offer the event to child controls first and return null when the landscape does not take it.
constexpr const char* kDigImage = "Graphics\\HUD\\MiniMap\\mini_end.png";
constexpr uint32_t kDigMaterials = 0xFFFE0CE3;
// Compared with squared distances, so the first pick of either class must lie within about 316
// pixels.
constexpr int32_t kStartingDistance = 99999;
constexpr uint32_t kOrderDelay = 251; // ms after the action key before a new pick orders
constexpr int kPointerQuarrelMode = 5;

bool FirstDebugSwitch()
{
    return ConsoleInt("debug_mode") != 0;
}

bool SecondDebugSwitch()
{
    return ConsoleInt("god") != 0;
}

bool DigToolOn()
{
    return ConsoleInt("brush") != 0;
}

bool PointerBlocked()
{
    return LevelEditorOpen() || LocalPlayerIsSpectator();
}

// The walking-direction filters: true when the candidate is left out.
bool Filtered(const Flimb& flimb, const WorldState& world)
{
    // Gravity 1 and 3 swap the meaning of the speed's sign. For the first request a speed of -2
    // passes under gravity 0 but is left out under gravity 1. A flimb with speed 0 fails both
    // requests.
    const bool reversed = flimb.gravity == 1 || flimb.gravity == 3;
    if (world.selectRequests[0])
        return reversed ? !(flimb.walkSpeed > 0) : !(flimb.walkSpeed < 0);
    if (world.selectRequests[1])
        return reversed ? !(flimb.walkSpeed < 0) : !(flimb.walkSpeed > 0);
    return false;
}

// Flimbs matched here are chosen only when no other candidate qualifies. A kMold flimb moves into
// this group once its counter reaches 11.
bool SecondClass(const Flimb& flimb)
{
    return flimb.type == kWalk || flimb.type == kDoppel || flimb.type == kPuff || flimb.type == kSpin
           || (flimb.type == kMold && flimb.counter > 10);
}

// Orders the action of a held key for the new selection.
void OrderHeldAction(Flimb& flimb)
{
    if (Simulation().runState == kRunPaused)
        return;
    // Tested before the general loop because it orders kGulp with 1 where the loop passes 0.
    if (kbManager.IsBoundKeyDown(KeyNameForAction("GulpUp"))) {
        NoteFlimbSelected(kGulp, 1, &flimb);
        return;
    }
    // The lowest-numbered action with its key down wins, and only one order is given.
    for (uint8_t action = 0; action < kActionCount; ++action) {
        if (kbManager.IsBoundKeyDown(KeyNameForAction(FlimbTypeName(action)))) {
            NoteFlimbSelected(action, 0, &flimb);
            return;
        }
    }
}

// A flimb under the point and where the picture showed it.
struct Candidate {
    Flimb* flimb;
    // May differ from the flimb's present x and y if it has moved since it was drawn.
    int32_t x, y;
};

// The right and bottom edges are excluded: a rectangle from 10 to 20 holds 10 to 19, so two that
// touch never share a point.
bool Holds(const gfx::RECT& r, int32_t x, int32_t y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The live flimbs of the group (255: any) under the point: as the picture on the screen
// showed them when there is one, else as they stand.
std::vector<Candidate> CandidatesAt(WorldState& world, const std::vector<DrawnFlimb>* seen, int32_t x, int32_t y,
                                    uint8_t group)
{
    std::vector<Candidate> found;
    if (!seen) {
        for (Flimb* flimb : FindFlimbsAtPointIn(world, x, y, group))
            found.push_back(Candidate{flimb, flimb->x, flimb->y});
        return found;
    }
    for (const DrawnFlimb& drawn : *seen) {
        if (!Holds(drawn.rect, x, y))
            continue;
        // The record keeps ids, so a flimb that has since gone is found missing here or fails the
        // alive test.
        Flimb* flimb = FindFlimbById(drawn.id);
        if (flimb && flimb->IsAlive() && (group == 255 || flimb->group == group))
            found.push_back(Candidate{flimb, drawn.x, drawn.y});
    }
    return found;
}

} // namespace

// Ranks the candidates in one pass with two running winners, then falls back to the followed flimb
// if keep is set. Highlights, sound and HUD are notified only when the selection changes, but a
// held action may be ordered even for the same flimb.
void Landscape::SelectFlimbAt(bool keep, int32_t x, int32_t y)
{
    const SimulationState& controller = Simulation();
    if (controller.playbackRunning || (controller.runState == kRunPaused && !FirstDebugSwitch()))
        return;
    WorldState& world = World();
    pickCandidates.clear();
    // The old selection is kept aside for the comparison below, because the world has none until
    // the choice is made.
    Flimb* old = world.selected;
    world.selected = nullptr;
    focusFlimb = nullptr;
    if (ConsoleInt("touchscreen") != 0)
        DrawFlimbsAndOverlay(world);

    const std::vector<DrawnFlimb>* seen = drawnFlimbs.Seen(world);
    std::vector<Candidate> found = CandidatesAt(world, seen, x, y, static_cast<uint8_t>(ModeSelectionFilter()));
    // The second search takes flimbs of any group, but only if the mode's own filter found
    // nothing.
    if (found.empty() && (CurrentGameModeIndex() == kPointerQuarrelMode || FirstDebugSwitch() || SecondDebugSwitch()))
        found = CandidatesAt(world, seen, x, y, 255);
    // Takes all the flimbs found, before the direction filter and ModeMaySelect narrow the choice.
    for (const Candidate& candidate : found)
        pickCandidates.push_back(candidate.flimb);

    Flimb* first = nullptr;
    Flimb* second = nullptr;
    int64_t firstDistance = kStartingDistance, secondDistance = kStartingDistance;
    for (const Candidate& drawn : found) {
        Flimb* candidate = drawn.flimb;
        if (Filtered(*candidate, world) || !ModeMaySelect(candidate->id))
            continue;
        // Measured from 24 pixels above the drawn position: a click at (100,80) on a flimb drawn
        // at (103,100) gives dx = -3, dy = 4 and distance 25.
        const int64_t dx = x - drawn.x, dy = y - drawn.y + 24;
        const int64_t distance = dx * dx + dy * dy;
        if (SecondClass(*candidate)) {
            // Equal distances go to the later candidate.
            if (distance <= secondDistance) {
                second = candidate;
                secondDistance = distance;
            }
            continue;
        }
        const bool falling = candidate->type == kFall;
        const bool bestFalling = first && first->type == kFall;
        if (first && falling && !bestFalling)
            continue; // a falling flimb never displaces one that stands
        // Standing beats falling whatever the distance. If a falling flimb at 25 is followed by a
        // standing one at 400, the standing one takes over, and a later falling one at 4 is
        // skipped above.
        if ((first && bestFalling && !falling) || distance <= firstDistance) {
            first = candidate;
            firstDistance = distance;
        }
    }
    Flimb* chosen = first ? first : second;
    // A click on empty ground therefore keeps the followed flimb. The cast is needed because the
    // selection is stored as a non-const pointer.
    if (!chosen && keep)
        chosen = const_cast<Flimb*>(FollowedFlimb());
    if (!chosen) {
        // A direction request that found nobody is dropped, so it does not go on filtering later
        // picks.
        for (uint8_t& request : world.selectRequests)
            if (request == 1)
                request = 0;
    }
    world.selected = chosen;
    focusFlimb = chosen;

    if (chosen != old) {
        // The old highlight goes off before the new one comes on.
        if (old)
            SendHighlight(old->id, false);
        if (chosen) {
            const PlayerRecord* local = controller.localPlayer;
            if (local && chosen->group != local->team)
                SendTeamChange(chosen->group);
            PlayEffectAt(kFlimbSelectEffect, chosen->x, chosen->y);
            SendHighlight(chosen->id, true);
        }
        // Also called with null, which tells the HUD that the selection was lost.
        HudNoteSelection(chosen);
    }
    if (!chosen)
        return;
    const uint32_t stamp = world.actionKeyStamp;
    // With no earlier selection the held key counts at once. Otherwise a stamp is needed and must
    // be old enough: with a stamp of 1000, a pick at 1250 orders nothing and one at 1251 does.
    if (!old || (stamp != 0 && gameClock.Now() - stamp >= kOrderDelay))
        OrderHeldAction(*chosen);
}

Primitive* Landscape::OnLeftButton(int x, int y, int phase)
{
    if (Simulation().runState == kRunPaused && !FirstDebugSwitch() && !SecondDebugSwitch())
        return nullptr;
    if (Primitive* taker = PrimContainer::OnLeftButton(x, y, phase))
        return taker;
    // Comes before the blocking test, so a spectator's press still reaches the HUD.
    if (phase == kPhaseDown && (FindOpenWindow("FLIMBS_HUD") || FindOpenWindow("PlaybackVCR")))
        HudLandscapePressed();
    if (PointerBlocked())
        return nullptr;
    int32_t worldX = 0, worldY = 0;
    ScreenToWorld(x, y, worldX, worldY);
    if (phase == kPhaseDown) {
        SelectFlimbAt(true, worldX, worldY);
        return this;
    }
    if (phase == kPhaseUp) {
        statusTextShown = 0;
        return this;
    }
    // Past this point only phases other than press and release remain, and they serve the
    // debugging tools alone.
    if (!FirstDebugSwitch() && !SecondDebugSwitch())
        return this;
    if (kbManager.IsShiftDown()) {
        statusTextShown = 1;
        statusText = StringPrintf("(%d,%d) = %d\nHQ:%d C:%x T:%d", worldX, worldY, HitTestPoint(worldX, worldY),
                                  TestPixelColour(worldX, worldY), GetPixelColour(worldX, worldY),
                                  static_cast<int>(TileRevision(TileSlot(worldX >> kTileShift, worldY >> kTileShift))));
    }
    if (!DigToolOn()) {
        // With the dig tool off, Ctrl sends a create request based on the selected flimb for each
        // such event.
        if (kbManager.IsCtrlDown() && World().selected)
            SendCreateFlimb(World().selected->id, worldX, worldY);
    } else {
        SendNetBash(kDigImage, 1.0f, 1.0f, 1, kDigMaterials, 0xFFFFFFFF, 0.0f, 0, worldX, worldY);
    }
    return this;
}

Primitive* Landscape::OnRightButton(int x, int y, int phase)
{
    if (Primitive* taker = PrimContainer::OnRightButton(x, y, phase))
        return taker;
    // Acts only while the button is held with the dig tool on; other events are passed on by
    // returning null.
    if (phase != kPhaseHeld || !DigToolOn() || PointerBlocked())
        return nullptr;
    int32_t worldX = 0, worldY = 0;
    ScreenToWorld(x, y, worldX, worldY);
    if (kbManager.IsCtrlDown() && Simulation().sessionKind != kSessionNetworked) {
        // A local game digs at once, spraying what it takes away; a networked one must ask
        // the server like every change.
        AreaEffectParams spray(EmitSpray, static_cast<float>(worldX), static_cast<float>(worldY), 0.0f, 0.0f, 0.0f, 0,
                               3, 3);
        BashBrush(12, 2, 0, 0, 0, false, kDigMaterials, &spray, 0xFF808080, worldX, worldY);
    } else {
        // A local game without Ctrl takes this route as well.
        SendNetBash(kDigImage, 1.0f, 1.0f, 0, 0xFFFFFFFF, 0xFF808080, 0.0f, 0, worldX, worldY);
    }
    return this;
}

Primitive* Landscape::OnWheel(int delta)
{
    if (kbManager.IsCtrlDown() && !SecondDebugSwitch())
        return nullptr; // the game view zooms or sets the next pick's direction
    // With nothing selected the wheel step is still taken, so it does not pass on to the caller as
    // unhandled.
    if (!World().selected)
        return this;
    // The comparison flips the direction when "reverseWheel" is set: a delta of 120 means right
    // normally and left when reversed.
    const bool right = (delta > 0) != (ConsoleInt("reverseWheel") != 0);
    if (right)
        RunPlayKey(PlayKey::kRightFlimb, true);
    else
        RunPlayKey(PlayKey::kLeftFlimb, true);
    return this;
}
