/*
 * Turns the solid pixels of a picture into particles. SpawnFromImage scales and rotates the
 * picture into a mask, walks it in steps, and hands each solid pixel to the record's callback or
 * makes a plain particle itself. The emitters are such callbacks: each gives EmitDust a shaping
 * function, and EmitDust allocates the particle, applies the shared look, shapes it and counts it.
 * The record carries the centre, base speed, gravity and steps, and its role picks the pool and
 * the generator. That generator is seeded once per picture, so the order of pixels and draws
 * decides the result.
 */
#include "world/ParticleEmitters.h"

#include "app/Log.h"
#include "app/Random.h"
#include "app/SimMath.h"
#include "media/PngFile.h"
#include "world/Landscape.h"
#include "world/PrimitiveCache.h"
#include "world/WorldClock.h"

#include <algorithm>
#include <cmath>

namespace {

// The cast is unchecked: an emitter of this file may only be the callback of a record that really
// is an AreaEffectParams.
AreaEffectParams& Record(BashEmitter& emitter)
{
    return static_cast<AreaEffectParams&>(emitter);
}

// Both ends are included, so -2..1 has four outcomes. high must not be below low.
int EmitterRange(RandomGenerator& random, int low, int high)
{
    return low + random.Next() % (high - low + 1);
}

// The look the emitters share: kind 0 at the pixel, scale 1.0, the record's gravity,
// falling and moving physically, the pixel's colour. Null when the pool has no room.
Particle* NewDust(const AreaEffectParams& record, int x, int y, uint32_t colour, bool persistent)
{
    // The caller decides persistence, and it is not read from the record here; the role does come
    // from the record.
    ParticleManager* manager = Particles();
    Particle* p = manager ? manager->AllocParticle(persistent, record.Role()) : nullptr;
    if (!p)
        return nullptr;
    p->kind = kParticleDot;
    p->SetPosition(float(x), float(y), 1.0f);
    p->gravity = record.gravity;
    p->flags |= kParticleFalls | kParticlePhysical;
    // The top byte is cleared because a particle's transparency lives in its alpha field.
    p->colour = colour & 0x00FFFFFFu;
    return p;
}

// Spin 0..29 and alpha 127..254.
void SpinAndAlpha(Particle& p, RandomGenerator& random)
{
    p.spin = float(random.Next() % 30);
    p.alpha = static_cast<uint8_t>(127 + random.Next() % 128);
}

void RandomFlips(Particle& p, RandomGenerator& random)
{
    // Mirror and flip take separate draws, and both are always made, so the number of draws does
    // not depend on the outcome.
    if (random.Next() & 1)
        p.flags |= kParticleMirrorX;
    if (random.Next() & 1)
        p.flags |= kParticleFlipY;
}

// A fixed number of bounces and an elasticity drawn from low..high.
void Bounces(Particle& p, RandomGenerator& random, uint8_t bounces, int elasticLow, int elasticHigh)
{
    p.bounces = bounces;
    p.elasticity = static_cast<uint8_t>(EmitterRange(random, elasticLow, elasticHigh));
}

// The recipe every emitter follows: a dust particle at the pixel (none when the pool is
// full), shaped by `shape` with the generator of the record's role, then booked.
template <class Shape>
void EmitDust(BashEmitter& emitter, int x, int y, uint32_t colour, bool persistent, const Shape& shape)
{
    const AreaEffectParams& record = Record(emitter);
    Particle* p = NewDust(record, x, y, colour, persistent);
    // A particle that finds no room draws no random numbers, so the next pixel gets the numbers
    // this one would have used.
    if (!p)
        return;
    shape(record, *p, ParticleRandom(record.Role()));
    if (ParticleManager* manager = Particles())
        manager->CountParticle(*p);
}

// A unit vector from (fromX, fromY) to (toX, toY); a random way when they are one point.
void UnitTowards(float fromX, float fromY, float toX, float toY, RandomGenerator& random, float& ux, float& uy)
{
    // From (0, 0) to (3, 4) the length is 5 and the result (0.6, 0.8). For one and the same point
    // the length is 0, and a random angle replaces the division; only that case takes a draw.
    const float dx = toX - fromX, dy = toY - fromY;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length > 0.0f) {
        ux = dx / length;
        uy = dy / length;
        return;
    }
    const int degrees = random.Next() % 360;
    ux = CosDeg(degrees);
    uy = SinDeg(degrees);
}

// Moves a channel by the tint's distance from 127 and clamps it to a byte: 200 with tint 227 gives
// 300, stored as 255; 50 with tint 27 gives -50, stored as 0.
uint8_t ShiftChannel(uint32_t pixel, uint32_t tint, int shift)
{
    const int value = int((pixel >> shift) & 0xFF) + int((tint >> shift) & 0xFF) - 127;
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

} // namespace

AreaEffectParams::AreaEffectParams(Callback emitter, float px, float py, float velocityX, float velocityY,
                                   float velocityZ, uint8_t gravityDirection, int32_t stepsX, int32_t stepsY,
                                   bool persistentParticles)
    : x(px), y(py), vx(velocityX), vy(velocityY), vz(velocityZ), gravity(gravityDirection),
      persistent(persistentParticles ? 1 : 0)
{
    callback = emitter;
    // Steps are raised to at least 1 so that a walk over the mask advances.
    stepX = std::max(1, stepsX);
    stepY = std::max(1, stepsY);
    // Derived once from the callback and the persistence. Changing either in the record later does
    // not update it.
    visual = EmitsVisualParticles(emitter, persistentParticles) ? 1 : 0;
}

// Only the persistent spray is not visual, because its particles are kept and stamp the landscape
// when they die. The other emitters allocate with persistence off, whatever the record says.
bool EmitsVisualParticles(BashEmitter::Callback emitter, bool persistent)
{
    return !(emitter == &EmitSpray && persistent);
}

void EmitSpray(BashEmitter& emitter, int x, int y, uint32_t colour)
{
    // Read before the particle exists, because the allocation needs it; the shaping function reads
    // the record again for the flags.
    const bool persistent = Record(emitter).persistent != 0;
    EmitDust(emitter, x, y, colour, persistent, [](const auto& record, Particle& p, auto& random) {
        p.vx = record.vx + float(EmitterRange(random, -5, 5));
        p.vy = record.vy + float(EmitterRange(random, -5, 5));
        SpinAndAlpha(p, random);
        RandomFlips(p, random);
        // A persistent drop stamps at its death. The template already carries the no-explosion
        // bit, so the material is 7, or 17 when the bridge bit is added.
        if (record.persistent) {
            p.flags |= kParticleKept;
            if (record.bridge)
                p.flags2 |= kParticle2StampMode;
        } else {
            p.flags2 |= kParticle2LightGravity;
        }
        p.bounces = static_cast<uint8_t>(EmitterRange(random, 3, 5));
        p.life = 500;
        p.elasticity = static_cast<uint8_t>(EmitterRange(random, 25, 35));
        p.delay = record.delay;
    });
}

// Throws the pixel away from the record's centre at speed 8, however far out it lies, and ignores
// the record's own speed. A pixel 3 right and 4 below gets (4.8, 6.4) before the vertical jitter
// of -1..1.
void EmitTowards(BashEmitter& emitter, int x, int y, uint32_t colour)
{
    EmitDust(emitter, x, y, colour, false, [x, y](const auto& record, Particle& p, auto& random) {
        float ux = 0.0f, uy = 0.0f;
        UnitTowards(record.x, record.y, float(x), float(y), random, ux, uy);
        p.vx = ux * 8.0f;
        p.vy = uy * 8.0f + float(EmitterRange(random, -1, 1));
        SpinAndAlpha(p, random);
        p.flags2 |= kParticle2LightGravity;
        Bounces(p, random, 5, 10, 14);
        // Delay 0 replaces the template's 1, so it starts moving without waiting an update.
        p.delay = 0;
    });
}

// The speed is half the sum of the record's speed and the distance from the centre, so outer
// pixels fly faster: record speed 4 and a pixel 10 to the right give 7, then -3..3 is added.
void EmitScatter(BashEmitter& emitter, int x, int y, uint32_t colour)
{
    EmitDust(emitter, x, y, colour, false, [x, y](const auto& record, Particle& p, auto& random) {
        p.vx = (record.vx + (float(x) - record.x)) * 0.5f + float(EmitterRange(random, -3, 3));
        p.vy = (record.vy + (float(y) - record.y)) * 0.5f + float(EmitterRange(random, -3, 3));
        SpinAndAlpha(p, random);
        p.flags |= kParticleSlowBounce;
        p.flags2 |= kParticle2LightGravity;
        p.bounces = 99;
        // The life of 30 to 39 updates bounds it, however many of the 99 bounces are left.
        p.life = static_cast<uint16_t>(EmitterRange(random, 30, 39));
        p.elasticity = static_cast<uint8_t>(EmitterRange(random, 50, 69));
    });
}

// Like EmitScatter but with the full speed and distance: record speed 4 and a pixel 10 to the
// right give 12 to 15. No life is set, so it stays at the template's 0, unlimited.
void EmitShard(BashEmitter& emitter, int x, int y, uint32_t colour)
{
    EmitDust(emitter, x, y, colour, false, [x, y](const auto& record, Particle& p, auto& random) {
        p.vx = record.vx + (float(x) - record.x) + float(EmitterRange(random, -2, 1));
        p.vy = record.vy + (float(y) - record.y) + float(EmitterRange(random, -2, 1));
        SpinAndAlpha(p, random);
        Bounces(p, random, 5, 10, 14);
    });
}

// The record's pattern picks the shape of the burst, and any value other than 1 or 2 gives the
// cloud. There the speed grows with the distance: 20 pixels out gives 15.
void EmitBurst(BashEmitter& emitter, int x, int y, uint32_t colour)
{
    EmitDust(emitter, x, y, colour, false, [x, y](const auto& record, Particle& p, auto& random) {
        const float dx = float(x) - record.x, dy = float(y) - record.y;
        switch (record.burstPattern) {
        case 1: { // a fast ring
            float ux = 0.0f, uy = 0.0f;
            UnitTowards(record.x, record.y, float(x), float(y), random, ux, uy);
            p.vx = ux * 9.0f;
            p.vy = uy * 9.0f;
            break;
        }
        case 2: { // a five-pointed star: tips 50 pixels out between the sector bounds
            float ux = 0.0f, uy = 0.0f;
            UnitTowards(record.x, record.y, float(x), float(y), random, ux, uy);
            // Degrees counter-clockwise from +x with y up; bounds at 54, -18, -90, -162 and 126,
            // so the tips stand at 90, 18, -54, -126 and 162.
            const float degrees = Atan2Deg(-uy, ux);
            // The distance to the nearest tip in degrees, 0 to 36: the remainder modulo 72 is
            // folded at its middle, because past 36 the next tip is nearer.
            float fromTip = std::fmod(std::fabs(degrees - 90.0f), 72.0f);
            fromTip = std::min(fromTip, 72.0f - fromTip);
            // The outline falls in a straight line from 50 at a tip to 19 at a notch, and the
            // speed is a tenth of it. At 90 degrees the speed is 5, at 72 degrees 3.45 and at 54
            // degrees 1.9. The pixel's own distance plays no part.
            const float radius = 50.0f - (50.0f - 19.0f) * fromTip / 36.0f;
            p.vx = ux * radius * 0.1f;
            p.vy = uy * radius * 0.1f;
            break;
        }
        default: // an expanding cloud
            p.vx = 0.75f * dx;
            p.vy = 0.75f * dy;
            break;
        }
        SpinAndAlpha(p, random);
        // NewDust has set the falling flag, so it has to be taken off here for the burst to spread
        // without gravity.
        p.flags &= static_cast<uint8_t>(~kParticleFalls);
        Bounces(p, random, 10, 55, 74);
        p.delay = 1;
        p.life = static_cast<uint16_t>(EmitterRange(random, 10, 34));
    });
}

// Flies outward at speed 12 without falling, faint from the start.
void EmitReceptacle(BashEmitter& emitter, int x, int y, uint32_t colour)
{
    EmitDust(emitter, x, y, colour, false, [x, y](const auto& record, Particle& p, auto& random) {
        float ux = 0.0f, uy = 0.0f;
        UnitTowards(record.x, record.y, float(x), float(y), random, ux, uy);
        p.vx = ux * 12.0f;
        p.vy = uy * 12.0f;
        p.spin = float(random.Next() % 30);
        RandomFlips(p, random);
        p.flags &= static_cast<uint8_t>(~kParticleFalls);
        p.flags2 |= kParticle2LightGravity;
        // Starting at 64 and losing 3 per update, the alpha is down to 1 after 21 updates.
        // SpinAndAlpha is not used, as it would draw a random alpha.
        p.alpha = 64;
        p.fade = -3;
        Bounces(p, random, 10, 55, 74);
        p.delay = 1;
    });
}

void EmitQdot(BashEmitter& emitter, int x, int y, uint32_t colour)
{
    EmitDust(emitter, x, y, colour, false, [x, y](const auto& record, Particle& p, auto& random) {
        float dx = float(x) - record.x, dy = float(y) - record.y;
        // A pixel at the centre has no direction, so one is drawn. Both draws can be 0, which the
        // length test below catches before the division; that particle gets a slow random speed of
        // -1..1 per axis instead of 12.
        if (dx == 0.0f && dy == 0.0f) {
            dx = float(EmitterRange(random, -5, 5));
            dy = float(EmitterRange(random, -5, 5));
        }
        const float length = std::sqrt(dx * dx + dy * dy);
        if (length > 0.0f) {
            p.vx = dx / length * 12.0f;
            p.vy = dy / length * 12.0f;
        } else {
            p.vx = float(EmitterRange(random, -1, 1));
            p.vy = float(EmitterRange(random, -1, 1));
        }
        SpinAndAlpha(p, random);
        RandomFlips(p, random);
        p.life = 10;
    });
}

// The record may be null: the steps are then 1 and the particles are plain visual ones.
void SpawnFromImage(const ImageBreakUp& breakUp, AreaEffectParams* record)
{
    ParticleManager* manager = Particles();
    if (!manager || !breakUp.image || !manager->IsEnabled())
        return;
    const int32_t stepX = record ? record->stepX : 1, stepY = record ? record->stepY : 1;
    // The constructor keeps the steps at 1 or more, but the fields can be changed afterwards. With
    // a step of 0 the loops below would not end.
    if (stepX < 1 || stepY < 1) {
        WriteLog("Image break-up refused: step %d x %d\n", stepX, stepY);
        return;
    }
    const bool viaCallback = record && record->callback;
    const ParticleRole role = viaCallback ? record->Role() : ParticleRole::Visual;
    // Visual particles without full detail: nothing to make, nothing to draw.
    if (role == ParticleRole::Visual && !ParticleManager::FullDetail())
        return;
    // A scaleY of 0 stands for the same scale on both axes. Mirroring negates the horizontal scale
    // only.
    const float scaleY = breakUp.scaleY != 0.0f ? breakUp.scaleY : breakUp.scale;
    const BashMaskPtr mask = Landscape::GenerateBashMask(*breakUp.image, breakUp.frame,
                                                         breakUp.mirror ? -breakUp.scale : breakUp.scale, scaleY,
                                                         breakUp.rotation, true, breakUp.hotX, breakUp.hotY);
    if (!mask)
        return;
    RandomGenerator& random = ParticleRandom(role);
    // With a callback this is the generator that EmitDust also uses, so the seed fixes the
    // emitters' draws too. Two pictures broken up in the same update with the same role start from
    // the same sequence.
    random.Seed(CurrentUpdateCounter());
    // floor rounds the same way on both sides of zero: -0.5 becomes -1, where a plain cast would
    // give 0. Subtracting the hotspot puts it on the given point.
    const int32_t originX = int32_t(std::floor(breakUp.x)) - mask->hotspotX;
    const int32_t originY = int32_t(std::floor(breakUp.y)) - mask->hotspotY;
    for (int row = 0; row < mask->height; row += stepY) {
        const uint32_t* pixels = mask->Row(row);
        for (int column = 0; column < mask->width; column += stepX) {
            const uint32_t pixel = pixels[column];
            // Pixels with an alpha of 128 or less make no particle.
            if ((pixel >> 24) <= 128)
                continue;
            const uint32_t colour = (uint32_t(ShiftChannel(pixel, breakUp.tint, 16)) << 16) |
                                    (uint32_t(ShiftChannel(pixel, breakUp.tint, 8)) << 8) |
                                    ShiftChannel(pixel, breakUp.tint, 0);
            const int wx = originX + column, wy = originY + row;
            if (viaCallback) {
                record->callback(*record, wx, wy, colour);
                continue;
            }
            // Persistence follows a chequerboard over the visited pixels, so about half of them
            // get it. With steps of 2, row 2 and column 2 sum to 2 and are persistent; row 2 and
            // column 4 sum to 3 and are not.
            const bool persistent = record && record->persistent && ((row / stepY + column / stepX) & 1) == 0;
            Particle* p = manager->AllocParticle(persistent, ParticleRole::Visual);
            if (!p)
                continue;
            p->kind = kParticlePixel;
            p->SetPosition(float(wx), float(wy), 1.0f);
            // Only the sideways speed is drawn. vy and gravity keep the template's values, 1 and
            // down, even for a rotated picture.
            p->vx = float(EmitterRange(random, -5, 5));
            p->alpha = 255;
            p->spin = float(random.Next() % 30);
            if (random.Next() & 1)
                p->flags |= kParticleMirrorX;
            p->flags |= kParticleFalls | kParticlePhysical;
            p->bounces = static_cast<uint8_t>(EmitterRange(random, 1, 3));
            p->elasticity = static_cast<uint8_t>(EmitterRange(random, 15, 25));
            p->delay = breakUp.delay;
            p->colour = colour;
            manager->CountParticle(*p);
        }
    }
}

// True means that the picture was loaded, not that particles were made: SpawnFromImage can still
// return early, for example in reduced detail.
bool SpawnFromFile(const std::string& path, float x, float y, AreaEffectParams* record, float scale)
{
    const std::string name = "Graphics\\" + path;
    // The name is checked before the file is opened, so a refused path never reaches the reader.
    if (!IsPrimitiveNameAllowed(name)) {
        WriteLog("Liqufiy image refused (outside Graphics) [%s]\n", path.c_str());
        return false;
    }
    PNGReader reader;
    if (!reader.Init(name, 1)) {
        WriteLog("Failed to load Liqufiy image [%s]\n", name.c_str());
        return false;
    }
    BashMaskPtr image = AllocateBashMask(reader.Width(), reader.Height());
    // The copy below writes as many pixels as the reader holds, so their number must match the
    // buffer exactly. The factors are widened before the multiplication so that it cannot overflow
    // an int.
    if (!image || reader.Pixels().size() != size_t(image->width) * size_t(image->height)) {
        WriteLog("Cannot lock the Liqufiy pixel buffer\n");
        return false;
    }
    std::copy(reader.Pixels().begin(), reader.Pixels().end(), image->pixels);
    ImageBreakUp breakUp;
    breakUp.image = image.get();
    // The hotspot is the middle of the picture, rounded down, so x and y give its centre: a width
    // of 65 gives 32.
    breakUp.hotX = image->width / 2;
    breakUp.hotY = image->height / 2;
    breakUp.x = x;
    breakUp.y = y;
    breakUp.scale = scale;
    SpawnFromImage(breakUp, record);
    return true;
}

// Returns null while there is no particle manager, so callers have to check the result.
const BashMask* ParticleSpritePixels(int kind)
{
    ParticleManager* manager = Particles();
    return manager ? manager->SpritePixels(kind) : nullptr;
}
