// Sprites of flimbs broken into particles: the flimb's own frame (AtomizeLand) and the
// overlay it wears.
#include "app/Log.h"
#include "app/Random.h"
#include "media/AnimSurface.h"
#include "world/Flimb.h"
#include "world/Landscape.h"
#include "world/LockedBitmap.h"
#include "world/ParticleEmitters.h"
#include "world/WorldClock.h"

#include <algorithm>

namespace {

// The flimb's turn as a mask rotation: its head points away from its gravity.
float GravityRotation(uint8_t gravity)
{
    // The low two bits pick the case, so larger values wrap round to one of four right angles.
    // Gravity 0 (down) leaves the picture upright.
    switch (gravity & 3) {
    case 1: return 180.0f;
    case 2: return 270.0f;
    case 3: return 90.0f;
    default: return 0.0f;
    }
}

// The rectangle of an animation's frame within its image.
BashRect AtomizeFrameRect(const AnimSurface& image, int frame)
{
    // The lower bound of 1 keeps the divisions below from dividing by zero when the sheet has no
    // frame size or is narrower than one frame.
    const int width = std::max(1, image.frameWidth), height = std::max(1, image.frameHeight);
    const int columns = std::max(1, image.imageWidth / width);
    // Frames run left to right, then down. In a sheet 256 wide with frames 64 wide there are 4
    // columns, so frame 6 is column 2 of row 1: left 128, right 192.
    return BashRect{(frame % columns) * width, (frame / columns) * height, (frame % columns + 1) * width,
                    (frame / columns + 1) * height};
}

// Each colour channel is scaled by the tint's channel over 255, rounded down: 200 with tint 128
// gives 100, and tint 255 changes nothing. The top byte of the result is 0.
uint32_t Multiply(uint32_t pixel, uint32_t tint)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= (((pixel >> shift) & 0xFFu) * ((tint >> shift) & 0xFFu) / 255u) << shift;
    return out;
}

// Both ends are included: -5..5 takes the number modulo 11. high must not be below low.
int Range(RandomGenerator& random, int low, int high)
{
    return low + random.Next() % (high - low + 1);
}

} // namespace

// Each solid pixel of the turned and scaled frame either goes to the record's callback, which
// makes its own particle, or becomes a falling pixel particle here. The steps come from the
// parameters, not from the record.
void AtomizeLand(const Flimb* flimb, bool evenFrames, bool persistent, BashEmitter* record, int stepX, int stepY,
                 const BashRect* part)
{
    ParticleManager* manager = Particles();
    if (!flimb || (flimb->attributes & kAttrQuietEnd) || !manager || !manager->IsEnabled())
        return;
    // A step of 0 would divide by zero below, and the loops would not advance.
    if (stepX < 1 || stepY < 1) {
        WriteLog("Atomize refused: step %d x %d\n", stepX, stepY);
        return;
    }
    const bool viaCallback = record && record->callback;
    // Without a callback the role is visual even for persistent particles, which is why the direct
    // path below allocates with the visual role.
    const ParticleRole role = viaCallback && !record->visual ? ParticleRole::Simulation : ParticleRole::Visual;
    if (role == ParticleRole::Visual && !ParticleManager::FullDetail())
        return;
    const bool mirror = flimb->walkSpeed < 0;
    const float rotation = GravityRotation(flimb->gravity);
    if (const AnimSurface* image = flimb->animation; image && image->bitmap && image->frameCount > 0) {
        const LockedBitmap locked(image->bitmap);
        if (locked.Locked()) {
            int frame = std::clamp<int>(flimb->frame, 0, image->frameCount - 1);
            // In a sheet of 26 frames the lowest bit is cleared, so frame 7 becomes 6.
            if (evenFrames && image->frameCount == 26)
                frame &= ~1;
            const BashRect whole = AtomizeFrameRect(*image, frame);
            BashRect rect = whole;
            // The part is measured from the frame's own corner and clipped to the frame, so
            // neighbouring frames never leak in. A part wholly outside leaves an empty rectangle,
            // for which no mask is made.
            if (part) {
                rect = BashRect{std::max(whole.left, whole.left + part->left), std::max(whole.top, whole.top + part->top),
                                std::min(whole.right, whole.left + part->right),
                                std::min(whole.bottom, whole.top + part->bottom)};
            }
            // White keeps the pixel's colour. The sure-footed case halves the group colour: the
            // shift moves a bit of each channel into the next one and the mask removes it, so
            // 0xFF8040 becomes 0x7F4020.
            uint32_t tint = 0xFFFFFFFFu;
            if (flimb->attributes & kAttrSteered)
                tint = FlimbGroupColour(flimb->group);
            else if (flimb->attributes & kAttrSureFooted)
                tint = 0xFF000000u | ((FlimbGroupColour(flimb->group) >> 1) & 0x7F7F7Fu);
            // The hotspot is moved by the offset of the cut-out, so a part lands where it would
            // within the whole frame: hotspot 32 with a part starting at 10 becomes 22.
            const BashMaskPtr mask =
                rect.right > rect.left && rect.bottom > rect.top
                    ? Landscape::GenerateBashMask(locked.Image(), &rect, mirror ? -flimb->scale : flimb->scale,
                                                  flimb->scale, rotation, true,
                                                  image->hotspotX - (rect.left - whole.left),
                                                  image->hotspotY - (rect.top - whole.top))
                    : nullptr;
            if (mask) {
                RandomGenerator& random = ParticleRandom(role);
                // Seeding with the update counter makes the draws repeat for the same update, so
                // the order of the draws below matters.
                random.Seed(CurrentUpdateCounter());
                const int32_t originX = flimb->x - mask->hotspotX, originY = flimb->y - mask->hotspotY;
                // The last column is rounded down to a multiple of the step, so both scan
                // directions visit the same columns: width 10 and step 4 give 0, 4, 8 or 8, 4, 0.
                const int lastColumn = (mask->width - 1) / stepX * stepX;
                bool reported = false;
                for (int row = 0; row < mask->height; row += stepY) {
                    // Rows are scanned from alternate sides.
                    const bool backwards = ((row / stepY) & 1) != 0;
                    for (int i = 0; i <= lastColumn; i += stepX) {
                        const int column = backwards ? lastColumn - i : i;
                        const uint32_t pixel = mask->Row(row)[column];
                        if ((pixel >> 24) <= 128)
                            continue;
                        const uint32_t colour = Multiply(pixel, tint);
                        const int wx = originX + column, wy = originY + row;
                        if (viaCallback) {
                            record->callback(*record, wx, wy, colour);
                            continue;
                        }
                        Particle* p = manager->AllocParticle(persistent, ParticleRole::Visual);
                        // A failed allocation skips just this pixel, and the loop goes on trying.
                        // The log gets at most one line per call.
                        if (!p) {
                            if (persistent && !reported) {
                                WriteLog("Error: Failed to create landscape atomize particle\n");
                                reported = true;
                            }
                            continue;
                        }
                        p->kind = kParticlePixel;
                        p->SetPosition(float(wx), float(wy), 1.0f);
                        p->gravity = flimb->gravity;
                        // The random speed runs across the gravity: along x for down and up, along
                        // y for left and right. The other axis is set to 0, since the template
                        // starts with vy 1.
                        const float across = float(Range(random, -5, 5));
                        p->vx = flimb->gravity < 2 ? across : 0.0f;
                        p->vy = flimb->gravity < 2 ? 0.0f : across;
                        p->spin = 0.0f;
                        p->bounces = static_cast<uint8_t>(Range(random, 1, 3));
                        p->elasticity = static_cast<uint8_t>(Range(random, 15, 25));
                        if (random.Next() & 1)
                            p->flags |= kParticleBack;
                        p->flags |= kParticleFalls | kParticlePhysical;
                        p->alpha = 255;
                        // This assignment replaces the template's flags2, so the light gravity bit
                        // has to be added after it.
                        p->flags2 = kParticle2NoExplosion | kParticle2StampMode | kParticle2DiesFaded;
                        if (!persistent)
                            p->flags2 |= kParticle2LightGravity;
                        p->delay = 1;
                        p->colour = colour;
                        p->life = persistent ? 250 : 25;
                        // Counted last, once its kind and the other fields are set.
                        manager->CountParticle(*p);
                    }
                }
            }
        }
    }
    // The overlay is broken up without a record, so its particles are visual. With a simulation
    // callback in reduced detail the frame is still broken up, but SpawnFromImage drops the
    // overlay.
    if (flimb->overlay)
        SpawnFromAnimation(*flimb->overlay, float(flimb->x), float(flimb->y), flimb->scale, rotation, mirror, nullptr);
}

namespace {

// A frame of an animated surface (clamped to the sheet) broken up as `breakUp` says.
void BreakUpFrame(const AnimSurface& image, int frame, ImageBreakUp breakUp, AreaEffectParams* record)
{
    if (!image.bitmap || image.frameCount <= 0)
        return;
    const LockedBitmap locked(image.bitmap);
    if (!locked.Locked())
        return;
    const BashRect rect = AtomizeFrameRect(image, std::clamp<int>(frame, 0, image.frameCount - 1));
    // The image and frame pointers refer to locals of this function. They stay valid because
    // SpawnFromImage finishes before the lock and the rectangle go out of scope.
    breakUp.image = &locked.Image();
    breakUp.frame = &rect;
    breakUp.hotX = image.hotspotX;
    breakUp.hotY = image.hotspotY;
    SpawnFromImage(breakUp, record);
}

} // namespace

void SpawnFromAnimation(const AnimSurface& image, float x, float y, float scale, float rotation, bool mirror,
                        AreaEffectParams* record)
{
    ImageBreakUp breakUp;
    breakUp.x = x;
    breakUp.y = y;
    breakUp.scale = scale;
    breakUp.rotation = rotation;
    breakUp.mirror = mirror;
    BreakUpFrame(image, image.currentFrame, breakUp, record);
}

// The tint shifts colours around 127 instead of multiplying them, so 127 in each channel leaves
// the picture unchanged. A scaleY of 0 means the same scale as scaleX.
void SpawnFromFrame(const AnimSurface& image, int frame, float x, float y, float scaleX, float scaleY, uint32_t tint,
                    AreaEffectParams* record, float rotation)
{
    ImageBreakUp breakUp;
    breakUp.x = x;
    breakUp.y = y;
    breakUp.scale = scaleX;
    breakUp.scaleY = scaleY;
    breakUp.tint = tint;
    breakUp.rotation = rotation;
    BreakUpFrame(image, frame, breakUp, record);
}
