// The per-update step of one flimb (Flimb::Update) and what it runs around the type
// handler: orders, steering, the Nova fuse, boost, leaving the landscape, the name tag.
#include "app/Log.h"
#include "world/SimulationState.h"
#include "gui/Primitive.h"
#include "world/MatchOptions.h"
#include "world/ModePort.h"
#include "world/ActionChecks.h"
#include "world/AnimationSpec.h"
#include "world/FlimbFrame.h"
#include "world/FlimbQueries.h"
#include "world/FlimbSounds.h"
#include "world/FlimbTable.h"
#include "world/Landscape.h"
#include "world/ViewServices.h"
#include "world/WorldState.h"

#include <cmath>

namespace {

constexpr int kMultiverseMode = 4;
constexpr int kQuarrelMode = 3;
// Bits of steerKeys: the low two say which keys are held now, the high two which side was pressed
// last.
constexpr uint8_t kSteerPositive = 1, kSteerNegative = 2, kPressedNegativeLast = 16, kPressedPositiveLast = 32;

bool NoUsesLeft(const Flimb& flimb, uint8_t action)
{
    // Out-of-range groups and actions count as used up, which also keeps the indexing below within
    // bounds.
    if (flimb.group >= 8 || action >= kActionCount)
        return true;
    const uint8_t uses = Simulation().groups[flimb.group].uses[action];
    return uses == 0 || uses >= 200;
}

// Takes a type at the start of an update: the mode hears of it first; a steered flimb in a
// jump stops jumping.
void TakeType(Flimb& flimb, uint8_t type)
{
    // A copy stepped ahead must not report changes to the mode, as they have not happened in the
    // real world.
    if (!flimbs::SteppingCopy())
        ModeFlimbTypeChange(flimb.id, type, flimb.type);
    if ((flimb.attributes & kAttrSteered) && (flimb.flags2 & kFlimbJumping)) {
        flimb.flags2 &= static_cast<uint8_t>(~kFlimbJumping);
        flimb.jumpVX = flimb.jumpVY = 0;
    }
    flimb.SetType(type);
}

void DropQueuedAction(Flimb& flimb, Flimb* linked)
{
    // Both partners lose the order, otherwise the linked flimb would go on trying it alone.
    flimb.queuedAction = kNoType;
    if (linked)
        linked->queuedAction = kNoType;
}

void TryQueuedAction(Flimb& flimb)
{
    // Read before the countdown: a delay of 3 waits two updates and tries in the third, its last
    // chance. A delay of 0 has no last chance and tries again each update.
    const bool ranOut = flimb.queuedDelay == 1;
    if (flimb.queuedDelay > 0)
        --flimb.queuedDelay;
    if (flimb.queuedDelay > 0)
        return;
    const uint8_t action = flimb.queuedAction;
    Flimb* linked = flimb.linkedId >= 0 ? FindFlimbById(flimb.linkedId) : nullptr;
    if (linked == &flimb)
        linked = nullptr;
    // When both partners hold the same order, the first one served spends the use and clears only
    // its own order. The partner then sees a different value and takes the branch below, so one
    // use pays for both.
    if (!linked || linked->queuedAction == action) {
        if (CanGiveAction(flimb, 0, action, true)) {
            if (!flimbs::SteppingCopy())
                UseGroupAction(action, flimb);
            flimb.queuedAction = kNoType;
            TakeType(flimb, action);
        } else if (ranOut || NoUsesLeft(flimb, action)) {
            // Reached on the last chance or with no uses left; in other cases the order stays
            // queued for the next update.
            DropQueuedAction(flimb, linked);
        }
        return;
    }
    // The linked flimb holds another order: this one needs no use of its own.
    if (CanGiveAction(flimb, 0, action, false)) {
        flimb.queuedAction = kNoType;
        TakeType(flimb, action);
    } else if (ranOut) {
        DropQueuedAction(flimb, linked);
    }
}

bool IsFastType(const Flimb& flimb)
{
    // A negative option value means that no type is fast.
    const int fast = CurrentMatchOptions().doubleSpeedMorph;
    return fast >= 0 && fast == flimb.type;
}

// A steered walker standing without keys held waits as an Entangle; a key wakes it.
void SteeredStandStill(Flimb& flimb)
{
    if (!(flimb.attributes & kAttrSteered))
        return;
    const bool keysHeld = (flimb.steerKeys & (kSteerPositive | kSteerNegative)) != 0;
    const FlimbTypeRow& entangle = FlimbTypeRowOf(kEntangle);
    // Below a fall distance of 4 the wait may start; from 4 to 6 only if the Entangle row allows
    // falling; from 7 on it may not.
    if (!keysHeld && flimb.type == kWalk && flimb.fallDistance < 7 &&
        (flimb.fallDistance < 4 || entangle.whileFalling)) {
        flimb.type = kEntangle;
        flimb.flags |= kFlimbFreshType;
        flimb.attributes &= static_cast<uint8_t>(~kAttrCounted);
        flimb.frame = 0;
        flimb.typeAge = 0;
        flimb.SetGroupAnimation(3, 0);
        if (entangle.final)
            flimb.queuedAction = kNoType;
        // Target and previous position are pulled to the current one, so no earlier movement is
        // left over.
        flimb.targetX = flimb.prevX = flimb.x;
        flimb.targetY = flimb.prevY = flimb.y;
    } else if (keysHeld && flimb.type == kEntangle && flimb.anim == 3) {
        // Only an Entangle in animation 3, the one chosen above, is woken; one showing another
        // animation is left as it is.
        flimb.SetType(kWalk, true);
    }
}

void RunHandler(Flimb& flimb)
{
    if (FlimbTypeHandler handler = GetFlimbTypeHandler(flimb.type))
        handler(flimb);
    // Age counts handler runs, not updates, so doubled steps age a flimb twice as fast. A type
    // without a handler still ages.
    ++flimb.typeAge;
}

void MovementStep(Flimb& flimb)
{
    if (flimb.pushX || flimb.pushY)
        flimb.ApplyPush();
    // The push may have taken the flimb out of the world, so this is tested before anything else
    // touches it.
    if (!flimb.InWorld())
        return;
    if (flimb.attributes & kAttrSteered)
        flimb.StepJump();
    if (flimb.attributes & kAttrNovaFuse) {
        // The fuse burns 5 per step and stops at 0 instead of wrapping: 12 goes to 7, 2, 0, and
        // the Nova starts in the third step.
        flimb.fuse = static_cast<uint8_t>(flimb.fuse > 5 ? flimb.fuse - 5 : 0);
        if (flimb.fuse == 0) {
            // The bit is cleared first so that the following steps do not light the Nova again.
            flimb.attributes &= static_cast<uint8_t>(~kAttrNovaFuse);
            flimb.SetType(kNova);
        }
    }
    SteeredStandStill(flimb);
    if (flimb.autoBehaviour && flimb.typeAge >= 16)
        flimb.CheckEnemies();
    if (!flimb.InWorld())
        return;
    // Noted before the handler can change the type. The second run then uses whatever type the
    // first one left, provided the flimb is still in the world.
    const bool steeredWalker = (flimb.attributes & kAttrSteered) && flimb.type == kWalk;
    RunHandler(flimb);
    if (steeredWalker && flimb.InWorld())
        RunHandler(flimb);
}

// Leaves (or wraps round) the landscape once the feet are far enough beyond an edge.
void LeaveLandscape(Flimb& flimb)
{
    const Landscape* land = flimbs::Terrain();
    if (!land || land->Width() <= 0 || land->Height() <= 0)
        return;
    const FrameLayout layout = flimb.Layout();
    const int32_t w = static_cast<int32_t>(static_cast<float>(layout.width) * flimb.scale);
    const int32_t h = static_cast<int32_t>(static_cast<float>(layout.height) * flimb.scale);
    const int32_t width = land->Width(), height = land->Height();
    const auto wraps = [&](int edge) { return land->edgeModes[static_cast<size_t>(edge)] == TileStore::kEdgeWrap; };
    bool leaves = false;
    // With height 500 and a sprite 30 high, wrapping starts beyond y 529, but leaving only beyond
    // 539, a third of a sprite further. The same margins apply at the other edges.
    if (flimb.y > height - 1 + h) {
        if (wraps(TileStore::kEdgeBottom)) {
            flimb.y = static_cast<int16_t>(flimb.y - height);
            // The previous position shifts by the same amount, so the distance moved in this
            // update stays small across the wrap.
            flimb.prevY = static_cast<int16_t>(flimb.prevY - height);
        } else {
            leaves = flimb.y > height - 1 + 4 * h / 3;
        }
    } else if (flimb.y < -h) {
        if (wraps(TileStore::kEdgeTop)) {
            flimb.y = static_cast<int16_t>(flimb.y + height);
            flimb.prevY = static_cast<int16_t>(flimb.prevY + height);
        } else {
            leaves = flimb.y < -(4 * h / 3);
        }
    }
    // The x axis is judged separately, so a flimb beyond a corner can wrap on one axis and still
    // leave on the other; hence leaves is kept, not overwritten.
    if (flimb.x > width - 1 + w) {
        if (wraps(TileStore::kEdgeRight)) {
            flimb.x = static_cast<int16_t>(flimb.x - width);
            flimb.prevX = static_cast<int16_t>(flimb.prevX - width);
        } else {
            leaves = leaves || flimb.x > width - 1 + 4 * w / 3;
        }
    } else if (flimb.x < -w) {
        if (wraps(TileStore::kEdgeLeft)) {
            flimb.x = static_cast<int16_t>(flimb.x + width);
            flimb.prevX = static_cast<int16_t>(flimb.prevX + width);
        } else {
            leaves = leaves || flimb.x < -(4 * w / 3);
        }
    }
    if (!leaves)
        return;
    if (!(flimb.attributes & kAttrQuietEnd))
        flimbs::Sound(flimb, flimbs::kSoundLeave);
    flimbs::Remove(flimb);
}

// A size from a trap or a level file that no table can hold is refused here.
void CheckScale(Flimb& flimb)
{
    if (std::isfinite(flimb.scale) && flimb.scale > 0.0f && flimb.scale <= 8.0f)
        return;
    WriteLog("WARNING: FLIMB %d scale %f refused (above 0, at most 8): 1.0 taken\n", flimb.id,
             static_cast<double>(flimb.scale));
    flimb.scale = 1.0f;
}

} // namespace

void Flimb::Update()
{
    // Runs before everything else because later steps multiply sprite sizes by scale and convert
    // to integers, which is undefined for NaN or values out of range.
    CheckScale(*this);
    // 1. Energy in the Multiverse match, the cooldown.
    if (CurrentGameModeIndex() == kMultiverseMode && energy > 0)
        --energy;
    if (cooldown > 0)
        --cooldown;
    // 2. The pending type, else the queued action.
    if (pendingType != kNoType) {
        const uint8_t next = pendingType;
        // Cleared before the change, so a pending type set while TakeType runs is not wiped out.
        pendingType = kNoType;
        TakeType(*this, next);
    } else if (queuedAction != kNoType) {
        TryQueuedAction(*this);
    }
    // 3. Steering.
    if ((attributes & kAttrSteered) && !(type == kLop && typeAge < 10)) {
        const int direction = SteerDirection();
        // Keys change only the sign: -3 steered positive becomes 3, and a speed of 0 stays 0.
        const int speed = walkSpeed < 0 ? -walkSpeed : walkSpeed;
        if (direction != 0)
            walkSpeed = static_cast<int8_t>(direction * speed);
    }
    // 4. Where it was.
    prevX = x;
    // Saved after steering and before the steps, so the difference from the current position
    // covers all movement steps of this update.
    prevY = y;
    // 5. Movement steps.
    int steps = stepsPerUpdate;
    // The doubling applies once even when both conditions hold.
    if (IsFastType(*this) || (type == kMold && (attributes & kAttrSureFooted)))
        steps *= 2;
    // A step may remove the flimb, so its presence is tested before each one.
    for (int step = 0; step < steps && InWorld(); ++step)
        MovementStep(*this);
    // 6. Boost.
    if (boostLeft > 0 && --boostLeft == 0)
        stepsPerUpdate = 1;
    // 7. Edges.
    if (InWorld())
        LeaveLandscape(*this);
    // 8. The name tag.
    if (tag)
        PlaceTag();
}

void Flimb::AdvanceFrame()
{
    const int32_t count = Layout().count;
    int next = frame + 1;
    // 26-frame sheets are pairs: the simulation shows the even frame of each pair.
    if (count == 26 && (next & 1))
        ++next;
    // On a 26-frame sheet 0 goes to 2, and 24 goes through 25 to 26, which wraps to 0. Other
    // sheets advance by one and wrap at their count.
    frame = static_cast<int8_t>(next >= count ? 0 : next);
}

void Flimb::SetSteerKey(bool pressed, bool positive)
{
    const uint8_t side = positive ? kSteerPositive : kSteerNegative;
    if (pressed) {
        // Both last-pressed marks are cleared before the new one is set, so at most one remains.
        steerKeys = static_cast<uint8_t>((steerKeys | side) & ~(kPressedNegativeLast | kPressedPositiveLast));
        steerKeys |= positive ? kPressedPositiveLast : kPressedNegativeLast;
        if (!(attributes & kAttrSteered) && CurrentMatchOptions().steerAll)
            walkSpeed = static_cast<int8_t>(positive ? 3 : -3);
    } else {
        // Releasing clears only the held bit. With positive held and negative pressed later, the
        // direction is -1; letting go of negative brings back 1.
        steerKeys &= static_cast<uint8_t>(~side);
    }
}

int Flimb::SteerDirection() const
{
    const bool positive = (steerKeys & kSteerPositive) != 0;
    const bool negative = (steerKeys & kSteerNegative) != 0;
    // The last-pressed mark matters only while both keys are held, so a stale one does no harm.
    if (positive && negative)
        return (steerKeys & kPressedPositiveLast) ? 1 : (steerKeys & kPressedNegativeLast) ? -1 : 0;
    return positive ? 1 : negative ? -1 : 0;
}

void Flimb::PlaceTag()
{
    if (!tag)
        return;
    if (!tag->active) {
        // The tag is gone after this call, so the method must return without using it.
        DestroyFlimbTag(*this);
        return;
    }
    const float viewWidth = CurrentViewWidth(), viewHeight = CurrentViewHeight();
    // An empty view would make the divisions below fail.
    if (viewWidth <= 0.0f || viewHeight <= 0.0f)
        return;
    float sx = static_cast<float>(x), sy = static_cast<float>(y);
    WorldToScreen(sx, sy);
    // Over the head: the sprite's height against gravity, 30 more in the duel modes.
    float rise = static_cast<float>(Layout().height) * scale;
    const int mode = CurrentGameModeIndex();
    if (mode == kQuarrelMode || mode == kMultiverseMode)
        rise += 30.0f;
    // The rise is added after the conversion, so it is measured in screen units and does not pass
    // through WorldToScreen.
    switch (gravity) {
    case 1:
        sy += rise;
        break;
    case 2:
        sx += rise;
        break;
    case 3:
        sx -= rise;
        break;
    default:
        sy -= rise;
        break;
    }
    // Tag positions are thousandths of the view: sx 400 in a view 800 wide gives 500.
    tag->SetPosition(sx / viewWidth * 1000.0f, sy / viewHeight * 1000.0f);
}
