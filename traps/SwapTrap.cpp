/*
 * Moves flimbs that touch the ball into another group and takes them out of the player's
 * selection. Update finds the flimbs, filters them through cooldowns and passes the rest to Swap,
 * then fires one event for the whole update. Swap also hands the flimb's old group to the colour
 * cycle, which Draw steps on its own clock. That cycle stays out of the state hash, since it
 * depends on drawing.
 */
#include "traps/SwapTrap.h"

#include "app/SimMath.h"
#include "world/SimulationState.h"
#include "world/GameHooks.h"
#include "world/EditorOpen.h"
#include "media/AnimSurface.h"
#include "media/ImageCache.h"
#include "world/ModePort.h"
#include "traps/TrapFactory.h"
#include "traps/TrapSheetDraw.h"
#include "world/Flimb.h"
#include "world/FlimbQueries.h"
#include "world/Landscape.h"
#include "world/StateHash.h"
#include "world/TrapSpecs.h"
#include "world/WorldState.h"

#include <array>

namespace {

const TrapKindRegistration kSwapTrapRegistration(SwapTrap::kKind, [] { return std::unique_ptr<Trap>(new SwapTrap); });

constexpr int kSwapSound = 35;
constexpr int kCaptureTheFlimbMode = 1;
constexpr int32_t kInset = 6;

// Each group's colour (red, green, blue), every channel a multiple of 4.
constexpr std::array<uint32_t, 8> kSwapColours = {0x0000FCu, 0x00FC00u, 0xFC0000u, 0x000000u,
                                                  0xFCFCFCu, 0xFCFC00u, 0xFC8000u, 0x8000FCu};

uint32_t StepChannel(uint32_t from, uint32_t to)
{
    // Steps of 4 land exactly on a target because the channels are multiples of 4; other values
    // would swing around it forever. From 0 to 0xFC takes 63 steps.
    if (from < to)
        return from + 4;
    if (from > to)
        return from - 4;
    return from;
}

} // namespace

SwapTrap::SwapTrap() : Trap(kKind)
{
    animating = 1;
    frame = 0;
}

SwapTrap::~SwapTrap()
{
    if (frontSheet)
        ImageCache::ReleaseImage(frontSheet);
    if (backSheet)
        ImageCache::ReleaseImage(backSheet);
}

void SwapTrap::CopyKindFields(const Trap& source)
{
    // The sheets are not copied: each trap releases its own references, and a shared pointer would
    // be released twice.
    swapped = static_cast<const SwapTrap&>(source).swapped;
}

uint8_t SwapTrap::NextGroup(uint8_t group)
{
    const auto& groups = Simulation().groups;
    // With groups 0, 1 and 3 in use, 1 goes to 3 and 3 wraps to 0. The 32-bit index keeps 255 + 1
    // from wrapping to 0, and a lone group gets itself back.
    for (uint32_t g = static_cast<uint32_t>(group) + 1; g < groups.size(); ++g)
        if (groups[g].inUse)
            return static_cast<uint8_t>(g);
    for (uint32_t g = 0; g <= group && g < groups.size(); ++g)
        if (groups[g].inUse)
            return static_cast<uint8_t>(g);
    return 255;
}

gfx::RECT SwapTrap::GetBounds() const
{
    return gfx::RECT{static_cast<int32_t>(x - 16.0f), static_cast<int32_t>(y - 16.0f), static_cast<int32_t>(x + 16.0f),
                     static_cast<int32_t>(y + 16.0f)};
}

void SwapTrap::Swap(Flimb& flimb)
{
    const uint8_t group = NextGroup(flimb.group);
    if (group != 255) {
        // The ball now fades towards the colour of the group the flimb has left.
        colourGroup = flimb.group;
        flimb.group = group;
        flimb.SetGroupAnimation(flimb.anim, flimb.frame);
    }
    // Selection, steering and the queued action are dropped even when the group stays the same, so
    // no earlier order carries over to the flimb's new group.
    flimb.flags = static_cast<uint8_t>(flimb.flags & ~kFlimbSelected);
    flimb.steerKeys = 0;
    flimb.queuedAction = kNoType;
    if (Landscape* land = GameLandscape()) {
        if (land->focusFlimb == &flimb) {
            land->focusFlimb = nullptr;
            if (World().selected == &flimb)
                World().selected = nullptr;
            HudNoteSelection(nullptr);
        }
        if (land->focusExtra == &flimb)
            land->focusExtra = nullptr;
    }
}

void SwapTrap::Update()
{
    AdvanceFrame();
    const gfx::RECT box = GetBounds();
    FlimbList inside = FindFlimbsInArea(true, false, box.left + kInset, box.top + kInset, box.right - kInset,
                                        box.bottom - kInset);
    const bool capture = CurrentGameModeIndex() == kCaptureTheFlimbMode;
    bool any = false;
    for (Flimb* flimb : inside) {
        if (capture && (flimb->attributes & kAttrMarked))
            continue;
        // The cooldown is noted again while the flimb stays inside, so one that lingers in the
        // ball is not handed on from group to group.
        if (HasCooldown(flimb)) {
            NoteCooldown(flimb);
            continue;
        }
        NoteCooldown(flimb);
        Swap(*flimb);
        any = true;
    }
    ExpireCooldowns(kCooldownUpdates);
    if (!any)
        return;
    ConsumePickup();
    frame = 0;
    swapped = 1;
    if (audible)
        PlayEffectAt(kSwapSound, RoundToInt(x), RoundToInt(y));
    FireEvent(0, nullptr, false);
}

void SwapTrap::StepColourCycle()
{
    const uint32_t now = World().clock.gameTime;
    // A step needs more than 5 units of game time since the last one, however often the trap is
    // drawn.
    if (now <= colourClock + 5)
        return;
    colourClock = now;
    drawRotation += 1.0f;
    if (drawRotation >= 360.0f)
        drawRotation = 0.0f;
    // The top byte is masked off because drawTint carries full alpha there. The index is masked
    // too, since Swap can store a group above 7: group 9 uses colour 1.
    if ((drawTint & 0xFFFFFFu) == kSwapColours[colourGroup & 7])
        colourGroup = static_cast<uint8_t>((colourGroup + 1) & 7);
    const uint32_t target = kSwapColours[colourGroup & 7];
    uint32_t next = 0;
    for (int shift : {16, 8, 0})
        next |= StepChannel((drawTint >> shift) & 0xFFu, (target >> shift) & 0xFFu) << shift;
    drawTint = 0xFF000000u | next;
}

void SwapTrap::Draw()
{
    if (pickup_mode) {
        if (sprite)
            DrawTrapSheet(*sprite, DisplayedFrame(), *this, rotation, 1.0f, 1.0f, 255);
        return;
    }
    if (!LevelEditorOpen())
        StepColourCycle();
    // The ball's colour is the drawing tint, not the trap's.
    const uint32_t kept = tint;
    // The sheets are drawn with the trap's own tint, so it is replaced for these calls and must be
    // put back before returning.
    tint = drawTint;
    const float turn = rotation + drawRotation;
    if (backSheet)
        DrawTrapSheet(*backSheet, 0, *this, turn, 0.5f, 0.5f, alpha);
    if (sprite)
        DrawTrapSheet(*sprite, DisplayedFrame(), *this, turn, 0.7f, 0.7f, 164);
    if (frontSheet)
        DrawTrapSheet(*frontSheet, 0, *this, turn, 0.5f, 0.5f, alpha);
    tint = kept;
}

void SwapTrap::Load(xmlNode* node, xmlNode* defaults, int32_t mode)
{
    Trap::Load(node, defaults, mode);
    tint = 0;
}

void SwapTrap::ReleaseGraphics()
{
    Trap::ReleaseGraphics();
    for (AnimSurface** sheet : {&frontSheet, &backSheet})
        if (*sheet) {
            // Clearing the pointer lets LoadGraphics load the sheet again and keeps the destructor
            // from releasing it twice.
            ImageCache::ReleaseImage(*sheet);
            *sheet = nullptr;
        }
}

void SwapTrap::LoadGraphics()
{
    if (pickup_mode) {
        LoadPickupGraphics();
        return;
    }
    if (!sprite)
        sprite = LoadTrapSprites("ball", kind);
    if (!frontSheet)
        frontSheet = LoadTrapSprites("front", kind);
    if (!backSheet)
        backSheet = LoadTrapSprites("back", kind);
}

void SwapTrap::HashState(StateHasher& hasher) const
{
    hasher.Add(swapped);
}
