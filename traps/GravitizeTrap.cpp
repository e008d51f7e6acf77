/*
 * Runs two area hazards that share no state. The gravitize area hands its rectangle, direction and
 * mode flags to the landscape at each enabled update, and the landscape does the moving. The black
 * hole gathers flimbs by a contact test, narrows them by distance to its centre, then fires its
 * event, plays its sound, breaks the sprite into orbiting particles and takes the flimb out of
 * play. The particle emitter is called back for the pixels of that sprite.
 */
#include "traps/GravitizeTrap.h"

#include "app/Random.h"
#include "app/SimMath.h"
#include "app/XmlUtil.h"
#include "world/SimulationState.h"
#include "world/EditorOpen.h"
#include "media/AnimSurface.h"
#include "traps/CreatureSupport.h"
#include "traps/TrapFactory.h"
#include "traps/TrapKindHelpers.h"
#include "traps/TrapKindXml.h"
#include "world/Flimb.h"
#include "world/FlimbParticles.h"
#include "world/FlimbTable.h"
#include "world/Landscape.h"
#include "world/ParticleEmitters.h"
#include "world/ParticleKinds.h"
#include "world/StateHash.h"
#include "world/WorldState.h"

#include <algorithm>
#include <cmath>

namespace {

const TrapKindRegistration kGravitizeRegistration(GravitizeTrap::kKind,
                                                  [] { return std::unique_ptr<Trap>(new GravitizeTrap); });
const TrapKindRegistration kBlackHoleRegistration(BlackHoleTrap::kKind,
                                                  [] { return std::unique_ptr<Trap>(new BlackHoleTrap); });

constexpr uint8_t kEditorAlpha = 0x44;

// The spiral of a swallowed flimb: each pixel of its frame orbits into the hole's centre.
struct SpiralRecord : AreaEffectParams {
    using AreaEffectParams::AreaEffectParams;
};

// The cast relies on the emitter being a SpiralRecord, which OnFlimbContact builds around this
// very function. A missing manager or a failed allocation just loses the pixel.
void EmitSpiral(BashEmitter& emitter, int px, int py, uint32_t colour)
{
    auto& record = static_cast<SpiralRecord&>(emitter);
    ParticleManager* manager = Particles();
    if (!manager)
        return;
    RandomGenerator& random = ParticleRandom(record.Role());
    // Seeded by the pixel, so that every game makes the same spiral.
    random.Seed(World().clock.updateCounter * static_cast<uint32_t>(px) + static_cast<uint32_t>(py));
    Particle* p = manager->AllocParticle(false, record.Role());
    if (!p)
        return;
    p->kind = kParticleDot;
    p->SetPosition(static_cast<float>(px), static_cast<float>(py), 1.0f);
    p->gravity = record.gravity;
    p->colour = colour & 0x00FFFFFFu;
    const float dx = static_cast<float>(px) - record.x, dy = static_cast<float>(py) - record.y;
    // Kept at 1 or more because the speed below divides by it; a pixel right on the centre would
    // otherwise divide by zero.
    const float distance = std::max(1.0f, std::sqrt(dx * dx + dy * dy));
    // The y difference is negated because world y grows downward. A pixel straight above the
    // centre gets 90 degrees; one straight below gets -90, which becomes 270.
    float angle = Atan2Deg(-dy, dx); // the angle of acos(dx / d), reflected below the centre
    if (angle < 0.0f)
        angle += 360.0f;
    p->flags = static_cast<uint8_t>(p->flags & ~(kParticlePhysical | kParticleFalls));
    p->baseX = record.x;
    p->baseY = record.y;
    // The pixel's offset is stored in polar form: the distance as amplitude on both axes, the
    // angle as phase, with the y phase a quarter turn ahead.
    p->ampX = p->ampY = distance;
    p->waveX = angle;
    p->waveY = angle + 90.0f;
    // Pixels nearer the centre get the larger value: -40 at a distance of 10, -4 at a distance of
    // 100.
    p->vx = p->vy = -400.0f / distance;
    p->ax = p->ay = 0.95f;
    p->vz = -0.01f;
    p->spin = static_cast<float>(random.Next() % 30);
    if (random.Next() & 1)
        p->flags |= kParticleMirrorX;
    if (random.Next() & 1)
        p->flags |= kParticleFlipY;
    p->alpha = 128;
    p->life = 50;
    manager->CountParticle(*p);
}

} // namespace

// ---- Gravitize ---------------------------------------------------------------------------

GravitizeTrap::GravitizeTrap() : Trap(kKind) {}

void GravitizeTrap::CopyKindFields(const Trap& source)
{
    const auto& other = static_cast<const GravitizeTrap&>(source);
    triggerWidth = other.triggerWidth;
    triggerHight = other.triggerHight;
    instantFall = other.instantFall;
    circleMode = other.circleMode;
    gravity = other.gravity;
}

void GravitizeTrap::AreaScale(float& sx, float& sy) const
{
    // Needs a sprite with a frame of non-zero size; GetBounds and Draw check that before they
    // call. A width of 128 over a 64 pixel frame gives a scale of 2.
    sx = static_cast<float>(triggerWidth) / static_cast<float>(sprite->frameWidth);
    sy = static_cast<float>(triggerHight) / static_cast<float>(sprite->frameHeight);
}

gfx::RECT GravitizeTrap::GetBounds() const
{
    // Without a usable frame the box is built from the settings alone. A width of 128 round x 300
    // spans 236 to 364; halving drops the remainder, so an odd width of 9 spans 8.
    if (!sprite || sprite->frameWidth <= 0 || sprite->frameHeight <= 0) {
        const int32_t cx = RoundToInt(x), cy = RoundToInt(y);
        return gfx::RECT{cx - triggerWidth / 2, cy - triggerHight / 2, cx + triggerWidth / 2, cy + triggerHight / 2};
    }
    float sx = 1.0f, sy = 1.0f;
    AreaScale(sx, sy);
    return BoundsAtScale(sx, sy);
}

void GravitizeTrap::Update()
{
    if (!enabled)
        return;
    Landscape* land = GameLandscape();
    if (!land)
        return;
    const gfx::RECT area = GetBounds();
    // The second argument has the opposite sense to the setting: it is true when instantFall is 0.
    land->ApplyGravity(gravity, instantFall == 0, circleMode != 0, area.left, area.top, area.right, area.bottom);
}

void GravitizeTrap::Draw()
{
    if (!LevelEditorOpen() || !sprite || sprite->frameWidth <= 0 || sprite->frameHeight <= 0)
        return;
    SheetDraw how;
    AreaScale(how.scaleX, how.scaleY);
    how.radians = rotation * 3.1415927410125732f / 180.0f;
    how.colour = tint;
    how.alpha = kEditorAlpha;
    DrawSheetInWorld(sprite, static_cast<float>(RoundToInt(x)), static_cast<float>(RoundToInt(y)), how, true);
}

void GravitizeTrap::Save(xmlNode* node) const
{
    Trap::Save(node);
    if (!node)
        return;
    AppendKindChild(node, "trigger_width", triggerWidth);
    AppendKindChild(node, "trigger_hight", triggerHight);
    AppendKindChild(node, "circle_mode", circleMode);
    AppendKindChild(node, "instant_fall", instantFall);
    AppendKindChild(node, "gravity", gravity);
}

void GravitizeTrap::Load(xmlNode* node, xmlNode* defaults, int32_t /*mode*/)
{
    Trap::Load(node, defaults, kTrapLoadAll);
    if (!node)
        return;
    // The numbers fall back on the values the trap already has, so a tag missing from both node
    // and defaults changes nothing.
    triggerWidth = XmlGetTagInt(node, "trigger_width", defaults, triggerWidth);
    triggerHight = XmlGetTagInt(node, "trigger_hight", defaults, triggerHight);
    circleMode = XmlGetTagBool(node, "circle_mode", defaults) ? 1 : 0;
    instantFall = XmlGetTagBool(node, "instant_fall", defaults) ? 1 : 0;
    gravity = XmlGetTagInt(node, "gravity", defaults, gravity);
}

void GravitizeTrap::HashState(StateHasher& hasher) const
{
    hasher.Add(triggerWidth);
    hasher.Add(triggerHight);
    hasher.Add(instantFall);
    hasher.Add(circleMode);
    hasher.Add(gravity);
}

// ---- Black hole --------------------------------------------------------------------------

BlackHoleTrap::BlackHoleTrap() : Trap(kKind)
{
    animating = 1;
}

gfx::RECT BlackHoleTrap::GetBounds() const
{
    return gfx::RECT{TruncToInt(x - 32.0f * scale_x), TruncToInt(y - 32.0f * scale_y), TruncToInt(x + 32.0f * scale_x),
                     TruncToInt(y + 32.0f * scale_y)};
}

void BlackHoleTrap::Update()
{
    if (!enabled)
        return;
    // Kept from going negative: 0 steps to -1 and wraps to 359.
    rotation -= 1.0f;
    if (rotation < 0.0f)
        rotation += 360.0f;
    AdvanceFrame();
    std::optional<FlimbList> near = TestContact(nullptr, 1, false, 0, 0, nullptr);
    if (!near)
        return;
    for (Flimb* flimb : *near)
        OnFlimbContact(flimb);
}

bool BlackHoleTrap::Reaches(const Flimb& flimb) const
{
    // Two points on the body are tested, 13 and 32 pixels from the flimb's position against its
    // gravity, times both scales. With gravity 0 and scales of 1, a flimb at (100, 200) is tested
    // at (100, 187) and (100, 168). A hole at (100, 120) is 67 and 48 away from them, so the
    // second point lies within the reach of 50.
    const float s = scale_y, f = flimb.scale;
    int32_t points[2][2] = {};
    const float lifts[2] = {13.0f, 32.0f};
    for (int i = 0; i < 2; ++i) {
        const float lift = lifts[i] * s * f;
        switch (flimb.gravity & 3) {
        case 1: points[i][0] = flimb.x, points[i][1] = TruncToInt(static_cast<float>(flimb.y) + lift); break;
        case 2: points[i][0] = TruncToInt(static_cast<float>(flimb.x) + lift), points[i][1] = flimb.y; break;
        case 3: points[i][0] = TruncToInt(static_cast<float>(flimb.x) - lift), points[i][1] = flimb.y; break;
        default: points[i][0] = flimb.x, points[i][1] = TruncToInt(static_cast<float>(flimb.y) - lift); break;
        }
    }
    const float reach = kReach * s;
    for (const auto& point : points) {
        const float dx = static_cast<float>(point[0]) - x, dy = static_cast<float>(point[1]) - y;
        // Strictly less: a point at exactly the reach is still outside.
        if (std::sqrt(dx * dx + dy * dy) < reach)
            return true;
    }
    return false;
}

void BlackHoleTrap::OnFlimbContact(Flimb* flimb)
{
    // A disabled hole swallows nothing, whoever asks.
    if (!enabled || !flimb || !flimb->InWorld())
        return;
    if (flimb->type == kDrown || flimb->type == kNova || flimb->type == kShock)
        return;
    if (!Reaches(*flimb))
        return;
    // A preview flimb is cleared from the world before any event, sound or count can happen.
    if (IsPreviewFlimb(flimb)) {
        ClearInWorld(*flimb);
        return;
    }
    // A flimb with the quiet attribute skips event, sound and particles, yet is still taken out of
    // play below.
    if (!(flimb->attributes & kAttrQuietEnd)) {
        FireEvent(0, flimb, false);
        if (audible)
            PlayEffectAt(kSwallowSound, flimb->x, flimb->y);
        if (ParticleManager::FullDetail()) {
            SpiralRecord spiral(EmitSpiral, static_cast<float>(RoundToInt(x)), static_cast<float>(RoundToInt(y)), 0.0f,
                                0.0f, 0.0f, flimb->gravity, 3, 3);
            AtomizeFlimbSprite(*flimb, true, false, &spiral, 3, 3);
        }
    }
    // Comes last, so that the event, the sound and the particles above still work on a flimb in
    // its place.
    UncountFlimb(*flimb);
}

void BlackHoleTrap::Load(xmlNode* node, xmlNode* defaults, int32_t /*mode*/)
{
    Trap::Load(node, defaults, kTrapLoadAll);
    // Reaches measures with scale_y alone, so the x scale is made equal to keep the box in step
    // with the round reach.
    scale_x = scale_y;
    rotation = static_cast<float>(SimRand() % 360);
    // Drawn even when there is no sprite, so the number of random draws does not depend on loaded
    // graphics and the shared sequence stays the same.
    const int start = SimRand();
    if (sprite && sprite->frameCount > 0)
        frame = static_cast<uint8_t>(start % sprite->frameCount);
}
