/*
 * Simulates a nozzle that releases drops as particles and draws its bubbles over the trap's
 * sprite. Update advances the animation, checks the interval against lastDrop, seeds the
 * generator, then takes a particle from the manager and lets SetUpDrop fill it before it is
 * counted. sweep and lastDrop carry over from drop to drop, so both are copied and hashed, while
 * Save adds just the four settings to what the base writes.
 */
#include "traps/AcidRainTrap.h"

#include "app/Random.h"
#include "app/SimMath.h"
#include "world/Directions.h"
#include "world/SimulationState.h"
#include "media/AnimSurface.h"
#include "media/ImageCache.h"
#include "traps/TrapFactory.h"
#include "traps/TrapKindXml.h"
#include "traps/TrapSheetDraw.h"
#include "world/Particle.h"
#include "world/ParticleManager.h"
#include "world/StateHash.h"
#include "world/TrapSpecs.h"
#include "world/WorldState.h"

#include <algorithm>
#include <cmath>

namespace {

const TrapKindRegistration kRegistration(AcidRainTrap::kKind, [] { return std::unique_ptr<Trap>(new AcidRainTrap); });

constexpr int kDripSound = 0;
constexpr uint8_t kDropSpriteKind = 2;
constexpr float kNozzleReach = 50.0f;

// The unsigned cast keeps the result within 0 to modulus - 1 even if Next() gives a negative
// number; modulus must be positive.
int32_t RandomBelow(int32_t modulus)
{
    return static_cast<int32_t>(static_cast<uint32_t>(SimRandom().Next()) % static_cast<uint32_t>(modulus));
}

} // namespace

AcidRainTrap::AcidRainTrap() : Trap(kKind)
{
    animating = 1;
}

AcidRainTrap::~AcidRainTrap()
{
    if (bubblesSheet)
        ImageCache::ReleaseImage(bubblesSheet);
}

// bubblesSheet stays out: the destructor releases it, so a copied pointer would release one
// reference twice.
void AcidRainTrap::CopyKindFields(const Trap& source)
{
    const auto& other = static_cast<const AcidRainTrap&>(source);
    lastDrop = other.lastDrop;
    updatesPerDrop = other.updatesPerDrop;
    dropSize = other.dropSize;
    dropBounces = other.dropBounces;
    addLand = other.addLand;
    sweep = other.sweep;
}

// Each random draw advances the generator, so adding, removing or reordering one changes the later
// values for the same seed.
void AcidRainTrap::SetUpDrop(Particle& p, uint8_t direction) const
{
    float ox = 0.0f, oy = 0.0f;
    // With sweep -45 and direction 2 the drop starts 50 to the -x side and 45 to the -y side,
    // before a jitter of -2 to 2 on each axis.
    const float across = static_cast<float>(sweep);
    switch (direction) {
    case 1: ox = across, oy = -kNozzleReach; break;
    case 2: ox = -kNozzleReach, oy = across; break;
    case 3: ox = kNozzleReach, oy = across; break;
    default: ox = across, oy = kNozzleReach; break;
    }
    const int32_t jitterY = RandomBelow(5) - 2;
    const int32_t jitterX = RandomBelow(5) - 2;
    p.kind = kDropSpriteKind;
    p.SetPosition(std::trunc(x + ox + static_cast<float>(jitterX)), std::trunc(y + oy + static_cast<float>(jitterY)),
                  static_cast<float>(dropSize) * 0.03125f);
    p.spin = static_cast<float>(RandomBelow(30) - 60);
    p.colour = tint;
    uint8_t flags = kParticleFalls | kParticlePhysical;
    flags |= addLand ? kParticleKept : kParticleStamps;
    if (RandomBelow(2))
        flags |= kParticleMirrorX;
    if (RandomBelow(2))
        flags |= kParticleFlipY;
    p.flags = flags;
    p.flags2 = static_cast<uint8_t>(p.flags2 & ~kParticle2NoExplosion);
    p.vx = p.vy = p.vz = 0.0f;
    const float sideways = static_cast<float>(RandomBelow(27) - 13);
    // The random push of -13 to 13 runs across the release direction: along x for 0 and 1, along y
    // for 2 and 3.
    if (direction <= 1)
        p.vx = sideways;
    else
        p.vy = sideways;
    p.gravity = direction;
    p.elasticity = 50;
    // -1 picks 1 or 2 bounces at random; other values are held to the byte's range, so 300 becomes
    // 255.
    p.bounces = static_cast<uint8_t>(dropBounces == -1 ? 1 + RandomBelow(2) : std::clamp(dropBounces, 0, 255));
}

void AcidRainTrap::Update()
{
    if (!enabled)
        return;
    if (animating)
        AdvanceFrame(bubblesSheet ? bubblesSheet : sprite);
    const uint32_t n = World().clock.updateCounter;
    // Widened to 64 bits so that the sum cannot wrap when the counter or the interval is large.
    if (n == 0 || static_cast<int64_t>(n) <= static_cast<int64_t>(lastDrop) + updatesPerDrop)
        return;
    PlayEffectAt(kDripSound, RoundToInt(x), RoundToInt(y));
    // Seeding from the update counter, ahead of SetUpDrop, ties the drop's random values to the
    // update rather than to earlier draws.
    SimRandom().Seed(n);
    const uint8_t direction = AngleToDirection(static_cast<int32_t>(rotation));
    ParticleManager* manager = Particles();
    if (Particle* p = manager ? manager->AllocParticle(addLand != 0, ParticleRole::Simulation) : nullptr) {
        SetUpDrop(*p, direction);
        manager->CountParticle(*p);
        // Steps -45, 0, 45 and back to -45, but only when a particle was obtained; lastDrop moves
        // on either way.
        sweep += 45;
        if (sweep > 45)
            sweep = -45;
    }
    lastDrop = n;
}

void AcidRainTrap::Draw()
{
    if (sprite)
        DrawTrapSheet(*sprite, 0, *this, rotation, scale_x, scale_y, alpha);
    if (bubblesSheet)
        DrawTrapSheet(*bubblesSheet, DisplayedSheetFrame(*bubblesSheet, frame), *this, rotation, scale_x, scale_y,
                      alpha);
}

void AcidRainTrap::Save(xmlNode* node) const
{
    Trap::Save(node);
    if (!node)
        return;
    AppendKindChild(node, "updatesperdrop", updatesPerDrop);
    AppendKindChild(node, "dropsize", dropSize);
    AppendKindChild(node, "drop_bounces", dropBounces);
    AppendKindChild(node, "addland", addLand);
}

void AcidRainTrap::Load(xmlNode* node, xmlNode* defaults, int32_t mode)
{
    Trap::Load(node, defaults, mode);
    if (!node)
        return;
    updatesPerDrop = XmlGetTagInt(node, "updatesperdrop", defaults, updatesPerDrop);
    dropSize = XmlGetTagInt(node, "dropsize", defaults, dropSize);
    dropBounces = XmlGetTagInt(node, "drop_bounces", defaults, dropBounces);
    addLand = XmlGetTagInt(node, "addland", defaults, 0) != 0 ? 1 : 0;
}

void AcidRainTrap::ReleaseGraphics()
{
    Trap::ReleaseGraphics();
    if (bubblesSheet) {
        ImageCache::ReleaseImage(bubblesSheet);
        // Cleared so that the destructor does not release it again and LoadGraphics can fetch it
        // anew.
        bubblesSheet = nullptr;
    }
}

void AcidRainTrap::LoadGraphics()
{
    if (!sprite)
        sprite = LoadTrapSprites("trap", kind);
    if (!bubblesSheet)
        bubblesSheet = LoadTrapSprites("bubbles", kind);
}

void AcidRainTrap::HashState(StateHasher& hasher) const
{
    hasher.Add(lastDrop);
    hasher.Add(updatesPerDrop);
    hasher.Add(dropSize);
    hasher.Add(dropBounces);
    hasher.Add(addLand);
    hasher.Add(sweep);
}
