// The handlers of the types that end a flimb or throw: Nova, Lop, Atomize, Squish, Drown,
// Shock, Splat and Burn.
#include "app/Random.h"
#include "app/SimMath.h"
#include "world/SimulationState.h"
#include "world/GameHooks.h"
#include "world/MatchOptions.h"
#include "world/FlimbFrame.h"
#include "world/FlimbHandlers.h"
#include "world/FlimbParticles.h"
#include "world/FlimbQueries.h"
#include "world/FlimbSounds.h"
#include "world/TrapRegistry.h"
#include "world/ViewServices.h"
#include "world/WorldClock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using namespace flimbs;

// What a Nova crater takes: everything but rock, steel and the Doppel blocks (the Doppels
// near it are dealt with one by one).
constexpr uint32_t kCraterAffects = kDiggable;
constexpr int kNovaBlastAge = 13;
// Removes a Nova that got past the blast age without exploding, since the blast is tested for
// equality.
constexpr int kNovaLastAge = 19;

// A world rectangle given for gravity 0 around the feet (left of, above ... the feet).
FlimbList FlimbsAround(const Flimb& flimb, int left, int top, int right, int bottom)
{
    int32_t ax = 0, ay = 0, bx = 0, by = 0;
    FrameToWorld(flimb, left, top, ax, ay);
    FrameToWorld(flimb, right, bottom, bx, by);
    // Turning to the gravity direction can swap the corners, so they are sorted before the search.
    return FindFlimbsInArea(true, false, std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by));
}

void ShatterOrStunDoppels(const Flimb& nova)
{
    const bool shatterEnemies = CurrentMatchOptions().shatterDoppel;
    // The square only gathers candidates and grows with the Nova's scale; the circle of 40 pixels
    // tested below does not.
    const int square = Scaled(nova, 50.0f);
    for (Flimb* other : FindFlimbsInArea(true, false, nova.x - square, nova.y - square, nova.x + square,
                                         nova.y + square)) {
        if (other == &nova || other->type != kDoppel)
            continue;
        const int dx = other->x - nova.x, dy = other->y - nova.y;
        if (dx * dx + dy * dy > 40 * 40)
            continue;
        // Done first in both cases, as the block must not outlast its Doppel.
        other->DigAt(false);
        // A Doppel of the Nova's own group is only stunned, even when the option to shatter is on.
        if (shatterEnemies && other->group != nova.group) {
            AtomizeFlimbSprite(*other, true, false, nullptr, 2, 2);
            Remove(*other);
        } else {
            ForceType(*other, kStun);
        }
    }
}

// Each axis gets the full strength with the sign of its offset, so pushes are diagonal. The push
// replaces an earlier one and does not add to it.
void BlastPush(const Flimb& nova)
{
    const int strength = CurrentMatchOptions().explosionMag;
    for (Flimb* other : FlimbsAround(nova, -180, -164, 180, 48)) {
        if (other == &nova)
            continue;
        int dx = other->x - nova.x;
        // The blast is measured from a point 24 pixels below the Nova's feet, so flimbs on the
        // same level are thrown upwards: at 32 pixels to the right, dx is 32, dy is -24 and d is
        // 40.
        int dy = other->y - nova.y - 24;
        if (dx == 0)
            dx = 1;
        if (dy == 0)
            dy = -1;
        const int d = RoundToInt(std::sqrt(static_cast<float>(dx * dx + dy * dy)));
        const int v = static_cast<int>(ExpNeg50(d) * static_cast<float>(strength));
        int pushX = std::clamp(dx < 0 ? -v : v, -70, 70);
        // The vertical push is half as strong again. With v 60 it is 90, limited to 70; very near
        // the centre the next step raises it to 105, beyond the limit.
        int pushY = std::clamp((dy < 0 ? -v : v) * 30 / 20, -70, 70);
        if (d < 10)
            pushY = pushY * 30 / 20;
        other->pushX = static_cast<int16_t>(pushX);
        other->pushY = static_cast<int16_t>(pushY);
    }
}

} // namespace

// Cuts the crater, then affects traps and other flimbs, and removes the Nova last because the
// steps before still read its position and group. A stepped copy cuts its crater too but leaves
// traps and other flimbs alone.
void ExplodeNova(Flimb& flimb)
{
    Sound(flimb, kSoundNova);
    if (Simulation().runState == kRunRunning && !SteppingCopy())
        ShakeGameView();
    const bool sureFooted = (flimb.attributes & kAttrSureFooted) != 0;
    // A sure-footed Nova uses the largest brush whatever its scale.
    const int size = sureFooted ? 3 : flimb.SizeClass();
    // The crater's dust is the drawing's own: its emitter reseeds only the drawing
    // generator, so the simulation generator is the same with or without particles.
    FlimbDustEmitter dust = DustEmitterOf(flimb, sureFooted ? NovaFountain : NovaDust);
    int width = 0, height = 0;
    BrushFrameSize(flimb, kNovaBrush, false, width, height, size);
    const int centre = -static_cast<int>(static_cast<float>(BodyHeight(flimb)) * kNovaCentre);
    StrokeBrush(flimb, kNovaBrush, false, -(width / 2), centre - height / 2, 0, false, kCraterAffects, &dust,
                kNeutralTint, size);
    DrawRandom().Seed(CurrentUpdateCounter());
    BurstNovaSprite(flimb, DrawRand() % 3);
    flimb.flags &= static_cast<uint8_t>(~kFlimbFuseLit);
    if (!SteppingCopy()) {
        NotifyTrapsFlimbExploded(&flimb);
        const MatchOptions& options = CurrentMatchOptions();
        if (options.contagiousNova)
            for (Flimb* other : FlimbsAround(flimb, -45, -84, 45, 36))
                if (other != &flimb)
                    SendUpdateFlimbType(other->id, kNova, 255, 0);
        ShatterOrStunDoppels(flimb);
        if (options.explosionPhysics)
            BlastPush(flimb);
    }
    Remove(flimb);
}

// ExplodeNova removes the flimb itself, so the record must not be used after it.
void NovaHandler(Flimb& flimb)
{
    flimb.AdvanceFrame();
    if (flimb.typeAge == kNovaBlastAge)
        ExplodeNova(flimb);
    else if (flimb.typeAge >= kNovaLastAge)
        Remove(flimb);
}

// Throws at age 9 and walks again at 14. A stepped copy goes through the same motion without
// launching a missile.
void LopHandler(Flimb& flimb)
{
    flimb.AdvanceFrame();
    if (flimb.typeAge == 9) {
        Sound(flimb, kSoundLop);
        if (!SteppingCopy())
            LaunchLopMissile(flimb);
    } else if (flimb.typeAge == 14) {
        flimb.fallDistance = 4;
        flimb.SetType(kWalk);
    }
}

// Ends the flimb on the first update, so this type has no animation of its own to play out.
void AtomizeHandler(Flimb& flimb)
{
    AtomizeFlimbSprite(flimb, false, true, nullptr, 1, 1);
    Remove(flimb);
}

void SquishHandler(Flimb& flimb)
{
    if (flimb.typeAge == 0)
        Sound(flimb, kSoundSquish);
    AtomizeFlimbSprite(flimb, true, false, nullptr, 2, 2);
    Remove(flimb);
}

void DrownHandler(Flimb& flimb)
{
    flimb.frame = static_cast<int8_t>((flimb.frame + 1) % 4);
    // Draws the flimb towards the target by at most two pixels an update on each axis, without
    // overshooting: an offset of 5 is covered as 2, 2 and 1.
    flimb.x = static_cast<int16_t>(flimb.x + std::clamp(flimb.targetX - flimb.x, -2, 2));
    flimb.y = static_cast<int16_t>(flimb.y + std::clamp(flimb.targetY - flimb.y, -2, 2));
    if (flimb.typeAge >= 14)
        Remove(flimb);
}

// Plays three animations in turn, changing at ages 5 and 10. The frame is advanced first, so each
// new one is shown from frame 0.
void ShockHandler(Flimb& flimb)
{
    flimb.AdvanceFrame();
    if (flimb.typeAge == 5)
        flimb.SetGroupAnimation(1, 0);
    else if (flimb.typeAge == 10)
        flimb.SetGroupAnimation(2, 0);
    else if (flimb.typeAge >= 16)
        Remove(flimb);
}

// The splat's height, not its age, ends it: Sink lowers it each update until nothing is left.
void SplatHandler(Flimb& flimb)
{
    if (flimb.typeAge == 0 && !(flimb.attributes & kAttrQuietEnd))
        Sound(flimb, kSoundSplat);
    flimb.AdvanceFrame();
    flimb.Sink();
    if (flimb.splatHeight == 0)
        Remove(flimb);
}

void BurnHandler(Flimb& flimb)
{
    flimb.AdvanceFrame();
    // The second animation runs from age 3 until the flimb breaks into particles at 19.
    if (flimb.typeAge == 3) {
        flimb.SetGroupAnimation(1, 0);
    } else if (flimb.typeAge >= 19) {
        AtomizeFlimbSprite(flimb, true, false, nullptr, 2, 2);
        Remove(flimb);
    }
}
