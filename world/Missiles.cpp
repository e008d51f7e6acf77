/*
 * Launches the Lop's head and gives the three missile behaviours their hits and death effects.
 * Particle::Update and Particle::Die dispatch here; the updates let UpdatePlain do the motion and
 * then look for a target, while the deaths run DiePlain first and spawn their effects afterwards.
 * UpdatePlain can itself end the particle through Die, so the updates check alive before they act.
 * Look-ahead steps skip sounds, craters, hits and mode notices, which is what lets
 * SimulateLopThrow fly a copy. Freezing and thawing go through FrozenTraps(), whose implementation
 * can be replaced.
 */
#include "world/Missiles.h"

#include "app/Log.h"
#include "app/Random.h"
#include "app/SimMath.h"
#include "world/SimulationState.h"
#include "world/ModePort.h"
#include "world/WorldTrap.h"
#include "world/Flimb.h"
#include "world/FlimbParticles.h"
#include "world/FlimbQueries.h"
#include "world/Landscape.h"
#include "world/ParticleEmitters.h"
#include "world/ParticleKinds.h"
#include "world/ParticleManager.h"
#include "world/TrapRegistry.h"
#include "world/WorldClock.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Sound effects (Sounds\sound-effects.xml).
constexpr int kSoundLopBlast = 21;
constexpr int kSoundFreeze = 50;
constexpr int kSoundFireball = 55;
constexpr int kSoundIceShatter = 59;

constexpr int kLopMask = 16;
constexpr int kFrozenFlimbKind = 17;
constexpr uint32_t kMissileNeutralTint = 0xFF808080u;
// What a Lop crater removes: everything but rock, steel and the one-way walls.
constexpr uint32_t kCraterMaterials = ~((1u << 2) | (1u << 3) | (1u << 8) | (1u << 9));

// The game's frozen-flimb traps: made by the trap factory (MakeWorldTrap), set up through the
// world's trap interface, registered in the world.
class FactoryFrozenTraps : public FrozenFlimbTraps {
public:
    WorldTrap* Freeze(const FrozenFlimbSettings& s) override
    {
        std::unique_ptr<WorldTrap> trap = MakeWorldTrap(kFrozenFlimbKind);
        if (!trap)
            return nullptr;
        trap->SetRotation(s.rotation);
        trap->x = s.x;
        trap->y = s.y;
        trap->SetGroup(s.group);
        trap->TakeFrozenFlimb(s.energy, s.facing, s.flimbSize, s.frozen, s.timer, s.state);
        // The graphics are reloaded only now, after the group and the flimb's state are set.
        trap->ReleaseGraphics();
        trap->LoadGraphics();
        // The plain pointer is taken first, because the move into RegisterTrap leaves trap empty.
        WorldTrap* made = trap.get();
        RegisterTrap(std::move(trap));
        return made;
    }
    void Thaw(WorldTrap& trap, uint8_t ownerGroup) override
    {
        // A fireball without an owner passes 255 as well; the trap then keeps its group and
        // graphics and is just activated.
        if (trap.Group() == 255 && ownerGroup != 255) {
            trap.SetGroup(ownerGroup);
            trap.ReleaseGraphics();
            trap.LoadGraphics();
        }
        // A frozen flimb's activation without a flimb is its thaw.
        trap.Activate(nullptr);
    }
};

// Borrowed, not owned: an installed object must outlive its use here. Null selects the factory in
// FrozenTraps().
FrozenFlimbTraps* g_frozenTraps = nullptr;

int32_t Whole(float v)
{
    // Rounds to the nearest whole number, halves upwards: 2.5 gives 3 and -2.5 gives -2. A bare
    // cast would cut towards zero and shift negative coordinates the other way.
    return static_cast<int32_t>(std::floor(v + 0.5f));
}

int SizeClassOf(float scale)
{
    return scale < 0.75f ? 0 : scale < 1.5f ? 1 : scale < 2.5f ? 2 : 3;
}

int32_t OwnerId(const Particle& p)
{
    return p.owner ? p.owner->id : -1;
}

void Sound(int effect, float x, float y)
{
    PlayEffectAt(effect, Whole(x), Whole(y));
}

// (ahead, up) in a flimb's frame as a world offset: ahead is the world sign of its walking
// direction along its walking axis (x for gravity 0 and 1, y for 2 and 3), up is against
// its gravity.
void FrameToWorld(const Flimb& flimb, float ahead, float up, float& dx, float& dy)
{
    const float sign = flimb.walkSpeed < 0 ? -1.0f : 1.0f;
    // Gravity 0 pulls towards +y, 1 towards -y, 2 towards -x and 3 towards +x. With gravity 2, 15
    // ahead and 35 up for a positive walkSpeed become dx = 35, dy = 15.
    switch (flimb.gravity) {
    case 1: dx = sign * ahead, dy = up; break;
    case 2: dx = up, dy = sign * ahead; break;
    case 3: dx = -up, dy = sign * ahead; break;
    default: dx = sign * ahead, dy = -up; break;
    }
}

// A flimb's gravity as a trap rotation: down 0, right 90, up 180, left 270 degrees.
float GravityAngle(uint8_t gravity)
{
    switch (gravity) {
    case 1: return 180.0f;
    case 2: return 270.0f;
    case 3: return 90.0f;
    default: return 0.0f;
    }
}

// A kind's sprite frame broken into particles through the record, its hot spot on the point.
void BreakSprite(int kind, int frame, float x, float y, float scale, AreaEffectParams& record)
{
    const BashMask* sheet = ParticleSpritePixels(kind);
    if (!sheet)
        return;
    const ParticleKindInfo& info = ParticleKindOf(kind);
    // The frame counter wraps at the kind's frameWrap, not at sheetFrames, so it is clamped to
    // keep the cut inside the sheet. With 8 frames of 32 pixels, frame 9 is cut as frame 7, from x
    // 224 to 256.
    const int drawn = std::clamp(frame, 0, info.sheetFrames - 1);
    const BashRect rect{drawn * info.frameWidth, 0, (drawn + 1) * info.frameWidth, info.frameHeight};
    ImageBreakUp breakUp;
    breakUp.image = sheet;
    breakUp.frame = &rect;
    breakUp.hotX = info.hotX;
    breakUp.hotY = info.hotY;
    breakUp.x = x;
    breakUp.y = y;
    breakUp.scale = scale;
    SpawnFromImage(breakUp, &record);
}

// Past an edge of the landscape whose mode is a wall.
bool BeyondWall(const Landscape& land, int32_t x, int32_t y)
{
    const auto& edges = land.edgeModes;
    return (x < 0 && edges[TileStore::kEdgeLeft] == TileStore::kEdgeWall) ||
           (x >= land.Width() && edges[TileStore::kEdgeRight] == TileStore::kEdgeWall) ||
           (y < 0 && edges[TileStore::kEdgeTop] == TileStore::kEdgeWall) ||
           (y >= land.Height() && edges[TileStore::kEdgeBottom] == TileStore::kEdgeWall);
}

bool Holds(const gfx::RECT& r, float x, float y)
{
    // Right and bottom are exclusive, so a point on the border of two adjoining rectangles belongs
    // to one of them.
    return x >= float(r.left) && x < float(r.right) && y >= float(r.top) && y < float(r.bottom);
}

// The first flimb in the world on the segment that is not the owner.
Flimb* FirstFlimbHit(const Particle& p, float fromX, float fromY)
{
    // Tests the path from the position before the update to the present one, so a fast missile
    // does not jump over a flimb between updates. With several on the path, the query's order
    // decides.
    for (Flimb* flimb : FindFlimbsCrossingSegment(fromX, fromY, p.WorldX(), p.WorldY()))
        if (flimb != p.owner && flimb->InWorld())
            return flimb;
    return nullptr;
}

} // namespace

FrozenFlimbTraps* FrozenTraps()
{
    static FactoryFrozenTraps factory;
    return g_frozenTraps ? g_frozenTraps : &factory;
}

void SetFrozenFlimbTraps(FrozenFlimbTraps* traps)
{
    g_frozenTraps = traps;
}

// LaunchLop and SimulateLopThrow share this, so a test throw starts from the same point with the
// same velocity as a real one. Fields not set here, such as delay and elasticity, keep what the
// particle came with.
void SetUpLopMissile(Particle& p, const Flimb& flimb)
{
    p.behaviour = ParticleBehaviour::Missile;
    p.kind = LopHeadKind(flimb.group);
    p.flags |= kParticleFalls | kParticlePhysical;
    p.flags2 &= static_cast<uint8_t>(~kParticle2NoExplosion);
    // Without bounces, UpdatePlain ends the flight at the first blocking pixel unless stickCount
    // is above 0.
    p.bounces = 0;
    p.owner = const_cast<Flimb*>(&flimb);
    if (flimb.walkSpeed < 0)
        p.flags |= kParticleMirrorX;
    p.gravity = flimb.gravity;
    const float scale = flimb.scale;
    float dx = 0.0f, dy = 0.0f;
    // A flimb at (100, 200) with scale 0.5, gravity 0 and a positive walkSpeed gives 7 ahead and
    // 17 up, so the head starts at (107, 183).
    FrameToWorld(flimb, std::trunc(15.0f * scale), std::trunc(35.0f * scale), dx, dy);
    p.SetPosition(float(flimb.x) + dx, float(flimb.y) + dy, scale);
    const bool small = flimb.SizeClass() == 0;
    // A larger flimb with gravity 0 and negative walkSpeed throws at vx = -20, vy = -40. Under a
    // pull of 5 and no other acceleration, the head moves up 35, 30 and so on down to 5, peaking
    // 140 pixels above its start.
    FrameToWorld(flimb, small ? 10.0f : 20.0f, small ? 20.0f : 40.0f, p.vx, p.vy);
    p.spin = flimb.walkSpeed < 0 ? 10.0f : -10.0f;
}

Particle* LaunchLop(Flimb& flimb)
{
    ParticleManager* manager = Particles();
    Particle* p = manager ? manager->AllocParticle(true, ParticleRole::Simulation) : nullptr;
    if (!p)
        return nullptr;
    SetUpLopMissile(*p, flimb);
    // Counting comes after the set-up, so it sees the final kind and flags. A particle that is not
    // alive afterwards is reported as null.
    manager->CountParticle(*p);
    return p->alive ? p : nullptr;
}

bool SimulateLopThrow(const Flimb& flimb, int32_t& x, int32_t& y)
{
    Particle p = kTemplateParticle;
    SetUpLopMissile(p, flimb);
    p.delay = 0;
    p.flags2 |= kParticle2NoExplosion;
    ParticleStep step;
    step.land = ParticleLand();
    if (!step.land)
        return false;
    // A private generator keeps the test throw from drawing on the simulation's random numbers.
    // UpdatePlain reseeds it from updateCounter at each step.
    RandomGenerator scratch(CurrentUpdateCounter());
    step.random = &scratch;
    step.universeWidth = ParticleUniverseWidth(step.land);
    step.lookAhead = true;
    // Born now, so the first step skips spin and acceleration, which UpdatePlain starts only once
    // the counter differs from born.
    p.born = static_cast<uint16_t>(CurrentUpdateCounter());
    for (uint32_t i = 0; i < 50; ++i) {
        step.updateCounter = CurrentUpdateCounter() + i;
        p.Update(step);
        // Death also comes from going too far past an open edge, so the point returned can lie
        // outside the landscape.
        if (!p.alive) {
            x = Whole(p.WorldX());
            y = Whole(p.WorldY());
            return true;
        }
    }
    return false;
}

void Missile::Die(Particle& p, ParticleStep& step)
{
    p.DiePlain(step);
    if (step.lookAhead || (p.flags2 & kParticle2NoExplosion))
        return;
    // Position and velocity stay readable after death. For a physical particle, UpdatePlain has
    // put back the velocity from the start of the update, so the debris follows the flight and not
    // the rebound.
    const float x = p.WorldX(), y = p.WorldY();
    Sound(kSoundLopBlast, x, y);
    if (Landscape* land = step.land) {
        // The added 0.1 tips scales just under a limit into the larger crater: 1.45 becomes 1.55
        // and class 2 instead of 1.
        const int size = SizeClassOf(p.z + 0.1f);
        const int direction = p.gravity & 3;
        // The crater is centred on the impact; its removed pixels scatter.
        if (const BashMask* mask = land->BrushMask(kLopMask, size, direction, 0)) {
            AreaEffectParams scatter(EmitScatter, x, y, p.vx, p.vy, 0.0f, p.gravity, 4, 4);
            // The position handed over is that of the mask's hot spot. A mask 40 wide with its hot
            // spot at 12 and an impact at x = 100 gives 92, so the mask spans 80 to 119.
            land->BashBrush(kLopMask, size, direction, 0, 0, false, kCraterMaterials, &scatter, kMissileNeutralTint,
                            Whole(x) - mask->width / 2 + mask->hotspotX, Whole(y) - mask->height / 2 + mask->hotspotY);
        }
    }
    AreaEffectParams spray(EmitSpray, x, y, p.vx * 0.25f, p.vy * 0.25f, 0.0f, p.gravity, 2, 2);
    BreakSprite(p.kind, p.frame, x, y, p.z, spray);
    ModeOnBlast(OwnerId(p), x, y, p.kind);
    // Where the crater reaches past a wall edge, debris flies off the wall.
    if (const Landscape* land = step.land) {
        // At scale 1 the reach is 11 pixels.
        const int32_t reach = static_cast<int32_t>(std::trunc(10.0f * (p.z + 0.1f)));
        const int32_t cx = Whole(x), cy = Whole(y);
        const int32_t points[5][2] = {{cx, cy}, {cx - reach, cy}, {cx + reach, cy}, {cx, cy - reach}, {cx, cy + reach}};
        for (const auto& point : points) {
            if (!BeyondWall(*land, point[0], point[1]))
                continue;
            // Debris starts on the outermost pixel inside the wall, and only for the first point
            // found beyond one. With a right wall at width 800, an impact at 795 reaches 806 and
            // throws from 799.
            ThrowDebris(std::clamp(point[0], 0, land->Width() - 1), std::clamp(point[1], 0, land->Height() - 1));
            break;
        }
    }
}

void IceMissile::Update(Particle& p, ParticleStep& step)
{
    const float fromX = p.WorldX(), fromY = p.WorldY();
    p.UpdatePlain(step);
    if (step.lookAhead)
        return;
    // UpdatePlain has already run Die here, shards and mode notice included. Only the sound is
    // left, and a dead missile must not freeze anyone.
    if (!p.alive) {
        Sound(kSoundIceShatter, fromX, fromY);
        return;
    }
    Flimb* flimb = FirstFlimbHit(p, fromX, fromY);
    if (!flimb)
        return;
    FrozenFlimbSettings settings;
    settings.rotation = GravityAngle(flimb->gravity);
    settings.energy = flimb->energy;
    settings.group = flimb->group;
    settings.facing = flimb->walkSpeed < 0 ? -1 : 1;
    settings.flimbSize = flimb->scale;
    settings.x = float(flimb->x);
    settings.y = float(flimb->y);
    // The flimb leaves the world only once a trap has taken its place. If none could be made it
    // stays, but the missile ends all the same.
    if (FrozenTraps()->Freeze(settings))
        flimb->flags &= static_cast<uint8_t>(~kFlimbInWorld);
    else
        WriteLog("Ice missile: no frozen-flimb trap for flimb %d\n", int(flimb->id));
    p.Die(step);
    Sound(kSoundFreeze, p.WorldX(), p.WorldY());
}

void IceMissile::Die(Particle& p, ParticleStep& step)
{
    p.DiePlain(step);
    if (step.lookAhead)
        return;
    const float x = p.WorldX(), y = p.WorldY();
    // The sprite bursts half its size further along the flight.
    const float speed = std::sqrt(p.vx * p.vx + p.vy * p.vy);
    const ParticleKindInfo& ice = ParticleKindOf(kParticleIce);
    // Dividing by the speed gives the direction, so a missile at rest must skip it. A velocity of
    // (6, 8) and a 32 x 32 frame shift the burst by (9.6, 12.8).
    const float cx = speed > 0.0f ? x + p.vx / speed * float(ice.frameWidth) * 0.5f : x;
    const float cy = speed > 0.0f ? y + p.vy / speed * float(ice.frameHeight) * 0.5f : y;
    AreaEffectParams shards(EmitShard, cx, cy, p.vx, p.vy, 0.0f, p.gravity, 3, 3);
    SpawnFromFile(ice.sprite, cx, cy, &shards);
    // The mode gets the missile's own point, not the shifted one.
    ModeOnBlast(OwnerId(p), x, y, p.kind);
}

void Fireball::Update(Particle& p, ParticleStep& step)
{
    const float fromX = p.WorldX(), fromY = p.WorldY();
    p.UpdatePlain(step);
    if (step.lookAhead)
        return;
    if (!p.alive) {
        Sound(kSoundFireball, fromX, fromY);
        return;
    }
    const float x = p.WorldX(), y = p.WorldY();
    // A flimb on the path comes before any trap, and one update deals with one target at most.
    if (Flimb* flimb = FirstFlimbHit(p, fromX, fromY)) {
        flimb->SetType(kBurn);
        p.Die(step);
        Sound(kSoundFireball, x, y);
        return;
    }
    for (WorldTrap* trap : WorldTrapsOfKind(kFrozenFlimbKind)) {
        // Traps are tested against the end point of the move, not the path.
        if (!trap->alive || !Holds(trap->GetBounds(), x, y))
            continue;
        FrozenTraps()->Thaw(*trap, p.owner ? p.owner->group : 255);
        p.Die(step);
        Sound(kSoundFireball, x, y);
        // Leaving at once also ends the walk over the traps after Thaw has activated one of them.
        return;
    }
}

void Fireball::Die(Particle& p, ParticleStep& step)
{
    p.DiePlain(step);
    if (step.lookAhead)
        return;
    const float x = p.WorldX(), y = p.WorldY();
    AreaEffectParams burst(EmitReceptacle, x, y, p.vx, p.vy, 0.0f, p.gravity, 3, 3);
    // The burst uses the fireball's sheet at scale 1, whatever the particle's own kind and scale
    // are.
    BreakSprite(kParticleFireball, p.frame, x, y, 1.0f, burst);
    ModeOnBlast(OwnerId(p), x, y, p.kind);
}
