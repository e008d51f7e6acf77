/*
 * Runs two roaming traps. The first sleeps until a flimb touches it, takes that flimb as its
 * target, then moves in small random steps towards the target or the mean position of a set of
 * flimbs; it can also remove flimbs that touch it later and dig into the land. Without a target it
 * returns to its sleeping frames and stays where it is. The second removes the flimbs it touches,
 * then moves over the land a pixel at a time, falling, climbing and turning round at walls.
 */
#include "traps/FollowTrap.h"

#include "app/Random.h"
#include "app/SimMath.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"
#include "world/SimulationState.h"
#include "media/AnimSurface.h"
#include "traps/CreatureSupport.h"
#include "traps/TrapFactory.h"
#include "traps/TrapKindHelpers.h"
#include "traps/TrapKindXml.h"
#include "world/Flimb.h"
#include "world/FlimbParticles.h"
#include "world/FlimbQueries.h"
#include "world/Landscape.h"
#include "world/ParticleEmitters.h"
#include "world/ParticleKinds.h"
#include "world/StateHash.h"
#include "world/TrapDraw.h"
#include "world/WorldState.h"

#include <algorithm>
#include <cmath>

namespace {

const TrapKindRegistration kFollowRegistration(FollowTrap::kKind, [] { return std::unique_ptr<Trap>(new FollowTrap); });
const TrapKindRegistration kWalkBugRegistration(WalkBugTrap::kKind,
                                                [] { return std::unique_ptr<Trap>(new WalkBugTrap); });

constexpr uint8_t kSleepFirst = 5, kSleepLast = 9;
constexpr uint8_t kWakeFirst = 10, kWakeLast = 15;
constexpr uint8_t kAwakeLast = 4;
constexpr uint32_t kDigTint = 0xFF808080u;

int Range(RandomGenerator& random, int low, int high)
{
    // Both ends are included: for -5 and 4 the remainder is taken by 10, so a draw of 0 gives -5
    // and a draw of 9 gives 4.
    return low + random.Next() % (high - low + 1);
}

// The follower's dig: each removed pixel a particle thrown a little way.
void EmitDigDust(BashEmitter& emitter, int px, int py, uint32_t colour)
{
    // The cast holds because Dig passes an AreaEffectParams as the emitter; any other emitter type
    // here would be undefined behaviour.
    auto& record = static_cast<AreaEffectParams&>(emitter);
    ParticleManager* manager = Particles();
    Particle* p = manager ? manager->AllocParticle(false, record.Role()) : nullptr;
    // With no particle to be had, this pixel simply throws no dust.
    if (!p)
        return;
    RandomGenerator& random = ParticleRandom(record.Role());
    p->kind = kParticleDot;
    p->SetPosition(static_cast<float>(px), static_cast<float>(py), 1.0f);
    p->gravity = record.gravity;
    p->flags |= kParticleFalls | kParticlePhysical;
    // The top byte is dropped, as opacity goes separately into alpha below, as 127 to 254.
    p->colour = colour & 0x00FFFFFFu;
    p->vx = static_cast<float>(Range(random, -5, 4));
    p->vy = static_cast<float>(Range(random, -5, 4));
    p->spin = static_cast<float>(random.Next() % 30);
    p->alpha = static_cast<uint8_t>(127 + random.Next() % 128);
    if (random.Next() & 1)
        p->flags |= kParticleMirrorX;
    if (random.Next() & 1)
        p->flags |= kParticleFlipY;
    p->bounces = 10;
    p->life = 500;
    p->elasticity = static_cast<uint8_t>(55 + random.Next() % 20);
    manager->CountParticle(*p);
}

// A step of `most` pixels towards the goal: added when it lies beyond, taken away otherwise.
float Towards(float at, int32_t goal, int step)
{
    // A position equal to the goal counts as not beyond it and is stepped down: at 100 with goal
    // 100, a step of 2 gives 98, and the next update steps up again. The follower thus hovers
    // round its goal instead of stopping.
    return static_cast<float>(goal) > at ? at + static_cast<float>(step) : at - static_cast<float>(step);
}

} // namespace

// ---- Follower ----------------------------------------------------------------------------

FollowTrap::FollowTrap() : Trap(kKind)
{
    frame = kSleepFirst;
}

void FollowTrap::CopyKindFields(const Trap& source)
{
    const auto& other = static_cast<const FollowTrap&>(source);
    awake = other.awake;
    followerScale = other.followerScale;
    followMode = other.followMode;
    landMode = other.landMode;
    killFlimbs = other.killFlimbs;
    target = other.target;
    targetGroup = other.targetGroup;
}

gfx::RECT FollowTrap::GetBounds() const
{
    // The same scale is used in Draw, so the touch area grows and shrinks with the picture.
    return BoundsAtScale(followerScale, followerScale);
}

void FollowTrap::ForgetObject(Flimb* flimb)
{
    Trap::ForgetObject(flimb);
    // Without this the follower would keep a pointer to a record that no longer holds its flimb.
    if (flimb && flimb == target)
        target = nullptr;
}

// Frames 5 to 9 loop while there is no target, 10 to 15 play while waking, and 0 to 4 loop once
// awake. When waking, frame 15 steps to 16, which is past kWakeLast, so awake is set and the frame
// restarts at 0.
void FollowTrap::StepAnimation()
{
    frame = static_cast<uint8_t>(frame + 1);
    if (!target) {
        if (frame < kSleepFirst || frame > kSleepLast)
            frame = kSleepFirst;
    } else if (!awake) {
        if (frame < kWakeFirst || frame > kWakeLast) {
            awake = 1;
            frame = 0;
        }
    } else if (frame > kAwakeLast) {
        frame = 0;
    }
}

bool FollowTrap::Goal(int32_t& gx, int32_t& gy) const
{
    if (followMode == kFollowTarget) {
        if (!target)
            return false;
        const gfx::RECT body = target->GetCurrentSprite();
        // The sum is made in 64 bits so that two large coordinates cannot overflow before the
        // halving. Edges at 10 and 21 give 15.
        gx = static_cast<int32_t>((static_cast<int64_t>(body.left) + body.right) / 2);
        gy = static_cast<int32_t>((static_cast<int64_t>(body.top) + body.bottom) / 2);
        return true;
    }
    int64_t sumX = 0, sumY = 0, count = 0;
    for (const Flimb& flimb : World()) {
        if (flimb.IsFree() || !flimb.InWorld() || !flimb.IsAlive())
            continue;
        // A targetGroup of 0 lets flimbs of every group count towards the mean.
        if (targetGroup != 0 && flimb.group != targetGroup)
            continue;
        sumX += flimb.x;
        sumY += flimb.y;
        ++count;
    }
    // With nobody to follow there is no goal, which also avoids dividing by zero; Update then
    // leaves the position alone.
    if (count == 0)
        return false;
    // The division drops the fraction: flimbs at x 10, 20 and 40 give 70 / 3, which is 23.
    gx = static_cast<int32_t>(sumX / count);
    gy = static_cast<int32_t>(sumY / count);
    return true;
}

void FollowTrap::Dig()
{
    Landscape* land = GameLandscape();
    if (!land)
        return;
    AreaEffectParams dust(EmitDigDust, x, y, 0.0f, 0.0f, 0.0f, 0, 1, 1);
    land->BashPrimitiveFile(0, kDigImage, BashOptions{}, kAllMaterials, 1.0f, 1.0f, 0.0f, true, nullptr, kDigTint,
                            Landscape::kCacheLookup | Landscape::kCacheStore, true, &dust, false, nullptr, false,
                            static_cast<float>(RoundToInt(x)), static_cast<float>(RoundToInt(y)));
}

void FollowTrap::Update()
{
    StepAnimation();
    const gfx::RECT box = GetBounds();
    const FlimbList touching = FindFlimbsInArea(true, false, box.left, box.top, box.right, box.bottom);
    if (!touching.empty()) {
        Flimb* first = touching.front();
        // Sent before a target is taken, so the touch that wakes the follower raises no event. The
        // branches below are exclusive, so that touch does not remove the flimb either.
        if (target)
            FireEvent(0, first, false);
        if (!target) {
            target = first;
            frame = kWakeFirst;
        } else if (killFlimbs) {
            AtomizeFlimbSprite(*first, true, false, nullptr, 2, 2);
            ClearInWorld(*first);
            if (first == target)
                target = nullptr; // back to sleep where it is
        }
    }
    int32_t gx = 0, gy = 0;
    if (target && Goal(gx, gy)) {
        // The seed comes from the update counter and the current x, so equal states give equal
        // steps: counter 100 and x 2.5 give 250. The clamp keeps the product within the range of
        // int64_t, outside which the conversion is undefined. Later draws from this generator
        // continue from the new seed.
        const double seed = static_cast<double>(World().clock.updateCounter) * static_cast<double>(x);
        SimRandom().Seed(static_cast<uint32_t>(static_cast<int64_t>(std::clamp(seed, -9.0e18, 9.0e18))));
        // Each axis moves 0, 1 or 2 pixels. The draw for x must stay before the one for y, or the
        // two would swap steps.
        x = Towards(x, gx, SimRand() % 3);
        y = Towards(y, gy, SimRand() % 3);
        AddTrapToDrawList(this);
    }
    // This stands outside the movement test, so a digging follower also digs while asleep.
    if (landMode == kDiggingLandMode)
        Dig();
}

void FollowTrap::Draw()
{
    if (!sprite)
        return;
    SheetDraw how = TrapSheetLook(*this);
    how.frame = frame;
    how.scaleX = followerScale;
    how.scaleY = followerScale;
    DrawSheetInWorld(sprite, static_cast<float>(RoundToInt(x)), static_cast<float>(RoundToInt(y)), how, true);
}

void FollowTrap::Save(xmlNode* node) const
{
    Trap::Save(node);
    if (!node)
        return;
    AppendKindChild(node, "target_group", targetGroup);
    // Four decimals are kept, so a scale of 1.23456 is written as 1.2346.
    AppendTrapChild(node, "scale", StringPrintf("%.4f", static_cast<double>(followerScale)));
    AppendKindChild(node, "follow_mode", followMode);
    AppendKindChild(node, "land_mode", landMode);
    AppendKindChild(node, "kill_flimbs", killFlimbs);
}

void FollowTrap::Load(xmlNode* node, xmlNode* defaults, int32_t /*mode*/)
{
    // The caller's mode is ignored: the base part is loaded with kTrapLoadAll. The fields below
    // pass their current values as the fallback.
    Trap::Load(node, defaults, kTrapLoadAll);
    if (!node)
        return;
    targetGroup = static_cast<uint8_t>(XmlGetTagInt(node, "target_group", defaults, targetGroup));
    followerScale = XmlGetTagFloatInRange(node, "scale", defaults, followerScale, 0.0f, kMaxReadScale);
    followMode = static_cast<uint8_t>(XmlGetTagInt(node, "follow_mode", defaults, followMode));
    landMode = static_cast<uint8_t>(XmlGetTagInt(node, "land_mode", defaults, landMode));
    killFlimbs = static_cast<uint8_t>(XmlGetTagInt(node, "kill_flimbs", defaults, killFlimbs));
}

void FollowTrap::HashState(StateHasher& hasher) const
{
    hasher.Add(awake);
    hasher.Add(followerScale);
    hasher.Add(followMode);
    hasher.Add(landMode);
    hasher.Add(killFlimbs);
    hasher.Add(FlimbSlot(target));
    hasher.Add(targetGroup);
    hasher.Add(frame); // the animation tells asleep, waking and awake apart
}

// ---- Walk bug ----------------------------------------------------------------------------

WalkBugTrap::WalkBugTrap() : Trap(kKind) {}

void WalkBugTrap::CopyKindFields(const Trap& source)
{
    const auto& other = static_cast<const WalkBugTrap&>(source);
    active = other.active;
    facing = other.facing;
}

void WalkBugTrap::Activate(Flimb* by)
{
    Trap::Activate(by);
    active = 1;
}

void WalkBugTrap::Deactivate()
{
    Trap::Deactivate();
    active = 0;
}

void WalkBugTrap::OnFlimbContact(Flimb* flimb)
{
    if (!flimb)
        return;
    // Preview flimbs and those with the quiet-end attribute skip the particle effect, but are
    // still taken out of the world below.
    if (!(flimb->attributes & kAttrQuietEnd) && !IsPreviewFlimb(flimb))
        AtomizeFlimbSprite(*flimb, true, false, nullptr, 2, 2);
    ClearInWorld(*flimb);
}

// Makes one move of falling, climbing or walking, or else a turn. Larger y is lower, and without a
// landscape nothing is blocked, so the bug falls.
void WalkBugTrap::Step()
{
    const Landscape* land = GameLandscape();
    auto blocked = [land](int32_t px, int32_t py) { return land && land->HitTestPoint(px, py) != 0; };
    const int32_t px = TruncToInt(x), py = TruncToInt(y);
    if (!blocked(px, py + 1)) {
        y += 1.0f; // falling
        return;
    }
    if (blocked(px, py)) {
        y -= 1.0f; // climbing out of the ground
        return;
    }
    const int32_t nx = px + (facing == 1 ? -1 : 1);
    // Tries the lowest free pixel first: if rises 0 and 1 are blocked and 2 is free, the bug moves
    // one pixel across and two up. Walking off an edge needs no case here, as the next step falls.
    for (int rise = 0; rise <= kHighestStep; ++rise) {
        if (!blocked(nx, py - rise)) {
            x += static_cast<float>(nx - px);
            y -= static_cast<float>(rise);
            return;
        }
    }
    // Reached only when every allowed rise is blocked; turning uses up the step, and walking back
    // starts with the next one.
    facing = facing == 1 ? 0 : 1;
}

void WalkBugTrap::Update()
{
    // Contact is tested before moving, at the position left by the last update. The event goes out
    // once, for the first flimb, though each one in the list is removed.
    if (std::optional<FlimbList> touching = TestContact(nullptr, 1, false, 0, 0, nullptr)) {
        FireEvent(0, touching->front(), false);
        for (Flimb* flimb : *touching)
            OnFlimbContact(flimb);
    }
    // Step looks at the land afresh each time, so one update can mix falling, walking and turning
    // without skipping over pixels.
    for (int step = 0; step < kStepsPerUpdate; ++step)
        Step();
    AddTrapToDrawList(this);
}

void WalkBugTrap::HashState(StateHasher& hasher) const
{
    hasher.Add(active);
    hasher.Add(facing);
}
