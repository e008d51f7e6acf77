// The modify-land trap's run: the final values at activation, the update's passes (push
// prediction, erase, platform carry, step and stamp, unstick, push and crush, end test) and
// one step of a primitive.
#include "traps/ModifyLandTrap.h"

#include "app/Random.h"
#include "app/SimMath.h"
#include "world/Directions.h"
#include "world/SimulationState.h"
#include "media/AnimSurface.h"
#include "traps/TrapKindHelpers.h"
#include "world/Flimb.h"
#include "world/FlimbQueries.h"
#include "world/Landscape.h"
#include "world/LockedBitmap.h"
#include "world/ParticleEmitters.h"
#include "world/ParticleKinds.h"
#include "world/ParticleManager.h"
#include "world/WorldClock.h"
#include "world/WorldState.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kEraseColour = 0xFF808080u;
// Land-to-bash values of the shrinking stamp: every material, and the loose ones.
constexpr uint32_t kEveryMaterial = 0xFFFFFFFFu;
constexpr uint32_t kLooseLand = static_cast<uint32_t>(-127773);
constexpr float kDegreesPerRadian = 180.0f / 3.1415927f;

PrimitivePose PoseOf(const PrimitiveRecord& prim)
{
    return {prim.posX, prim.posY, prim.scaleX, prim.scaleY, prim.rotation};
}

void SetPose(PrimitiveRecord& prim, const PrimitivePose& pose)
{
    prim.posX = pose.x;
    prim.posY = pose.y;
    prim.scaleX = pose.scaleX;
    prim.scaleY = pose.scaleY;
    prim.rotation = pose.rotation;
}

// The box of a w x h image scaled and turned about its centre at the pose's point (through
// the angle table).
gfx::RECT PoseRect(const PrimitivePose& pose, int32_t w, int32_t h)
{
    // The absolute scales make a mirrored image as large as an unmirrored one. For example, a 40 x
    // 20 image at scale 1 has half sizes 20 and 10; a quarter turn swaps them to ex 10 and ey 20.
    // Rounding the extents up keeps partly covered edge pixels inside the box.
    const float hw = static_cast<float>(w) * std::fabs(pose.scaleX) / 2.0f;
    const float hh = static_cast<float>(h) * std::fabs(pose.scaleY) / 2.0f;
    const float c = std::fabs(CosDegF(pose.rotation)), s = std::fabs(SinDegF(pose.rotation));
    const float ex = hw * c + hh * s, ey = hw * s + hh * c;
    const int32_t cx = RoundToInt(pose.x), cy = RoundToInt(pose.y);
    return gfx::RECT{cx - TruncToInt(std::ceil(ex)), cy - TruncToInt(std::ceil(ey)), cx + TruncToInt(std::ceil(ex)),
                     cy + TruncToInt(std::ceil(ey))};
}

// The image of the primitive at a scale and turn, its hot spot at the image's centre.
BashMaskPtr CaptureMask(const ModifiedPrimitive& primitive, float scaleX, float scaleY, float rotation)
{
    // Yields null when there is no image or its bitmap cannot be locked, so users of the mask must
    // test for it. The lock lasts until the function returns because the source pixels are read
    // through it. The turn is rounded to whole degrees as it is for the land stamps, which keeps
    // mask and land in step.
    const AnimSurface* image = primitive.Image();
    if (!image || !image->bitmap)
        return nullptr;
    const LockedBitmap locked(image->bitmap);
    if (!locked.Locked())
        return nullptr;
    const BashMask& source = locked.Image();
    return Landscape::GenerateBashMask(source, nullptr, scaleX, scaleY, static_cast<float>(RoundToInt(rotation)),
                                       false, source.width / 2, source.height / 2);
}

// Whether the mask, its hot spot on (cx, cy), is opaque at the world point.
bool MaskOpaqueAt(const BashMask* mask, int32_t cx, int32_t cy, int32_t px, int32_t py)
{
    if (!mask)
        return false;
    // With the hot spot at (16, 16) and the centre at (100, 100), the world point (90, 104) reads
    // mask pixel (6, 20). Contains must be asked before Row, as points outside the mask would
    // index beyond its pixels.
    const int mx = px - (cx - mask->hotspotX), my = py - (cy - mask->hotspotY);
    return mask->Contains(mx, my) && (mask->Row(my)[mx] >> 24) != 0;
}

// The body of a flimb: its sprite rectangle without the margins (10, 18, -10, -2), scaled
// and turned to its gravity.
gfx::RECT BodyRect(const Flimb& flimb)
{
    gfx::RECT body = flimb.GetCurrentSprite();
    const float s = flimb.scale;
    // The margins grow with the flimb and are cut towards zero: at scale 0.5 they are 5, 9, -5 and
    // -1.
    const gfx::RECT margins{TruncToInt(10.0f * s), TruncToInt(18.0f * s), TruncToInt(-10.0f * s),
                            TruncToInt(-2.0f * s)};
    InsetRectByDirection(margins, flimb.gravity, body);
    return body;
}

int32_t CountSolid(const gfx::RECT& r)
{
    const Landscape* land = GameLandscape();
    return land ? land->CountSolidPixels(r.left, r.top, r.right, r.bottom) : 0;
}

bool EntirelySolid(const gfx::RECT& r)
{
    // The edges are inclusive, hence the added ones: a rectangle with left 10, right 13 and equal
    // top and bottom covers 4 pixels. The 64-bit product cannot overflow for such coordinates, and
    // a zero or negative area counts as not solid. Without a landscape the count is 0, so the
    // answer is false.
    const int64_t area = (int64_t(r.right) - r.left + 1) * (int64_t(r.bottom) - r.top + 1);
    return area > 0 && CountSolid(r) >= area;
}

enum Side { kWhole, kRight, kLeft, kBottom, kTop };

// The strip at one side of a body rectangle, 4 x scale deep.
gfx::RECT Strip(gfx::RECT body, float scale, Side side)
{
    // A quarter is cut from both ends of the strip so that ground or ceiling at the corners does
    // not count as a wall. A body 20 wide and 32 high at scale 1 gives a right-hand strip 4 wide
    // and 16 high. kWhole falls to the default and returns the body unchanged.
    const int32_t w = body.right - body.left, h = body.bottom - body.top;
    const int32_t depth = TruncToInt(4.0f * scale);
    switch (side) {
    case kRight:
        body.top += h / 4, body.bottom -= h / 4, body.left = body.right - depth;
        break;
    case kLeft:
        body.top += h / 4, body.bottom -= h / 4, body.right = body.left + depth;
        break;
    case kBottom:
        body.left += w / 4, body.right -= w / 4, body.top = body.bottom - depth;
        break;
    case kTop:
        body.left += w / 4, body.right -= w / 4, body.bottom = body.top + depth;
        break;
    default:
        break;
    }
    return body;
}

Side SideOfMotion(float dx, float dy)
{
    // Horizontal motion wins over vertical: a step of (2, -3) tests the right side, not the top.
    // Without motion the whole body is used.
    if (dx > 0.0f)
        return kRight;
    if (dx < 0.0f)
        return kLeft;
    if (dy > 0.0f)
        return kBottom;
    if (dy < 0.0f)
        return kTop;
    return kWhole;
}

Side SideOfAngle(float degrees)
{
    // Angles run counterclockwise with up as positive, so 90 is the top and -90 the bottom. A
    // value outside -180 to 180 matches no side and yields kWhole, which PushFlimb relies on for
    // its starting value of 360.
    if (degrees > -45.0f && degrees < 45.0f)
        return kRight;
    if (degrees >= 45.0f && degrees < 135.0f)
        return kTop;
    if (degrees > -135.0f && degrees <= -45.0f)
        return kBottom;
    if ((degrees >= 135.0f && degrees <= 180.0f) || (degrees >= -180.0f && degrees <= -135.0f))
        return kLeft;
    return kWhole;
}

// The displacement of a point turned about a centre by `degrees` (world y grows downwards).
void TurnOffset(int32_t px, int32_t py, int32_t cx, int32_t cy, float degrees, int32_t& ox, int32_t& oy)
{
    // The vertical offset is flipped so that angles run counterclockwise on screen, and flipped
    // back in oy. Turning (110, 100) about (100, 100) by 90 degrees gives dx 10, dy 0 and an
    // offset of (-10, -10), which puts the point at (100, 90), straight above the centre. A point
    // on the centre has distance 0 and stays there.
    const int32_t dx = px - cx, dy = cy - py;
    const float d = std::sqrt(static_cast<float>(dx) * static_cast<float>(dx) +
                              static_cast<float>(dy) * static_cast<float>(dy));
    const float a = Atan2Deg(static_cast<float>(dy), static_cast<float>(dx)) + degrees;
    ox = RoundToInt(CosDegF(a) * d) - dx;
    oy = dy - RoundToInt(SinDegF(a) * d);
}

bool Holds(const std::vector<Flimb*>& list, const Flimb* flimb)
{
    return std::find(list.begin(), list.end(), flimb) != list.end();
}

void MoveFlimb(Flimb& flimb, int32_t dx, int32_t dy)
{
    // Flimb positions are 16 bits wide, so the sum is narrowed on purpose and must stay within
    // that range.
    flimb.x = static_cast<int16_t>(flimb.x + dx);
    flimb.y = static_cast<int16_t>(flimb.y + dy);
}

} // namespace

// A flimb the push prediction found in the way of a target, and the solid pixels its body
// held then.
struct ModifyLandTrap::PushedFlimb {
    // One flimb may be noted several times, once for each target in whose way it stands; this id
    // lets PushPass match an entry to its target.
    int32_t primId = 0;
    Flimb* flimb = nullptr;
    int32_t solid = 0;
};

// What one update notes about flimbs, in the order they were noted.
class ModifyLandTrap::RunState {
public:
    // Flimbs found standing on a platform in this update. The list keeps a flimb on two
    // overlapping platforms from being carried twice, and keeps PushPass from pushing one that was
    // already treated as a passenger.
    std::vector<Flimb*> standing;
    std::vector<PushedFlimb> pushed;
};

void ModifyLandTrap::PrepareTargets(bool /*prediction*/)
{
    for (ModifyLandTarget& target : targets) {
        if (!target.prim || !target.prim->prim)
            continue;
        ModifiedPrimitive& primitive = *target.prim;
        const PrimitiveRecord& prim = *primitive.prim;
        // The finals start from where the primitive is now, so a relative trap goes on from its
        // last end: with x_final_pos 50 and a non-zero x step, a primitive at 100 heads for 150,
        // and for 200 at the next activation.
        ComputeFinals(target, PrimitivePose{prim.posX, prim.posY, prim.scaleX, prim.scaleY, prim.rotation});
        // The primitive may be shared with other traps and keeps its buffers between runs, so they
        // are captured only where missing. This capture holds the image's own pixels, not land,
        // until a stamp has filled it; restoredBefore tells the two apart.
        if (restore_land && !primitive.restoreBuffer)
            primitive.restoreBuffer = CaptureMask(primitive, prim.scaleX, prim.scaleY, prim.rotation);
        if (platform && !primitive.platformMask)
            primitive.platformMask = CaptureMask(primitive, prim.scaleX, prim.scaleY, prim.rotation);
    }
}

void ModifyLandTrap::ComputeFinals(ModifyLandTarget& target, const PrimitivePose& start) const
{
    const int32_t startX = RoundToInt(start.x), startY = RoundToInt(start.y);
    target.final_rot = RoundToInt(start.rotation);
    target.final_scale_x = start.scaleX;
    target.final_scale_y = start.scaleY;
    target.final_x = startX;
    target.final_y = startY;
    // A property whose step is 0 keeps its starting value as its final, so it counts as arrived
    // from the beginning whatever final the trap names for it.
    if (rot_delta != 0.0f)
        target.final_rot = rotation_final + (relative ? target.final_rot : 0);
    if (x_delta != 0.0f)
        target.final_scale_x = x_final_scale + (relative ? target.final_scale_x : 0.0f);
    if (y_delta != 0.0f)
        target.final_scale_y = y_final_scale + (relative ? target.final_scale_y : 0.0f);
    if (x_pos_delta != 0.0f)
        target.final_x = x_final_pos + (relative ? target.final_x : 0);
    if (y_pos_delta != 0.0f)
        target.final_y = y_final_pos + (relative ? target.final_y : 0);
    // Without a custom centre the primitive is its own centre, which makes the radius 0, and a
    // radius of 0 is what switches orbiting off in the other methods. A primitive at (100, 50)
    // with its centre at (100, 100) gets angle 90 and radius 50.
    target.center_x = custom_center ? x_center : startX;
    target.center_y = custom_center ? y_center : startY;
    const int32_t dx = startX - target.center_x;
    const int32_t dy = target.center_y - startY;
    target.orbit_angle = Atan2Deg(static_cast<float>(dy), static_cast<float>(dx));
    target.orbit_radius = RoundToInt(std::sqrt(static_cast<float>(dx) * static_cast<float>(dx) +
                                               static_cast<float>(dy) * static_cast<float>(dy)));
    // In an orbit final_rot is an angle on the circle, not a turn of the image, so the value set
    // above is replaced. A relative rotation_final of 90 from orbit angle 90 gives 180.
    if (target.orbit_radius > 0 && rot_delta != 0.0f)
        target.final_rot = rotation_final + (relative ? RoundToInt(target.orbit_angle) : 0);
}

void ModifyLandTrap::StepPrimitive(ModifyLandTarget& t, ModifiedPrimitive& primitive, PrimitivePose& pose,
                                   bool commit, bool& allDone)
{
    // The step works on the caller's pose. Without commit, as in PredictPushes, neither the orbit
    // angle nor the platform mask is written, so a prediction can run ahead of the real step.
    // allDone is only ever lowered here, which lets one flag gather the result over several
    // targets.
    const bool orbit = t.orbit_radius > 0;
    // 1. Scales.
    const bool movesScaleX =
        (t.final_scale_x < pose.scaleX && x_delta < 0.0f) || (pose.scaleX < t.final_scale_x && x_delta > 0.0f);
    if (movesScaleX)
        pose.scaleX += x_delta;
    const bool movesScaleY =
        (t.final_scale_y < pose.scaleY && y_delta < 0.0f) || (pose.scaleY < t.final_scale_y && y_delta > 0.0f);
    if (movesScaleY)
        pose.scaleY += y_delta;
    // 2. The turn (the orbit angle with an orbit).
    float angle = orbit ? t.orbit_angle : pose.rotation;
    const int32_t rounded = RoundToInt(angle);
    // The angle is compared in whole degrees, so 89.6 already counts as a final of 90 and stops
    // turning. An infinite turn ignores the final altogether.
    const bool turns =
        (t.final_rot < rounded && rot_delta < 0.0f) || (rounded < t.final_rot && rot_delta > 0.0f) || infinite_rot;
    if (turns) {
        // With no_rotate the image keeps its own turn, while the orbit angle below still advances;
        // that carries the primitive round the circle without tilting it.
        if (!no_rotate)
            pose.rotation += rot_delta;
        if (orbit) {
            angle += rot_delta;
            if (commit)
                t.orbit_angle = angle;
        }
    }
    // 3. Position.
    const bool movesX = (t.final_x < RoundToInt(pose.x) && x_pos_delta < 0.0f) ||
                        (RoundToInt(pose.x) < t.final_x && x_pos_delta > 0.0f);
    if (movesX)
        pose.x += x_pos_delta;
    const bool movesY = (t.final_y < RoundToInt(pose.y) && y_pos_delta < 0.0f) ||
                        (RoundToInt(pose.y) < t.final_y && y_pos_delta > 0.0f);
    if (movesY)
        pose.y += y_pos_delta;
    const bool moved = movesScaleX || movesScaleY || turns || movesX || movesY;
    // 4. A value that passed its final on this step comes back to it (one that points away
    // from its final never moved and stays).
    auto clampToFinal = [](bool stepped, float& value, float final, float delta) {
        // Only a value that stepped in this call is pulled back. From x 98 with final 100 and step
        // 3 the position becomes 101 and is set to 100, so the exact comparisons for the scales
        // further down can succeed as well.
        if (stepped && ((delta > 0.0f && value > final) || (delta < 0.0f && value < final)))
            value = final;
    };
    clampToFinal(movesScaleX, pose.scaleX, t.final_scale_x, x_delta);
    clampToFinal(movesScaleY, pose.scaleY, t.final_scale_y, y_delta);
    if (turns && rot_delta != 0.0f && !infinite_rot) {
        const float final = static_cast<float>(t.final_rot);
        // The reference picks the angle that leads the motion: the one on the circle in an orbit,
        // otherwise the image's own turn.
        float& turned = orbit ? angle : pose.rotation;
        if ((rot_delta > 0.0f && turned > final) || (rot_delta < 0.0f && turned < final)) {
            turned = final;
            if (orbit && commit)
                t.orbit_angle = final;
        }
    }
    clampToFinal(movesX, pose.x, static_cast<float>(t.final_x), x_pos_delta);
    clampToFinal(movesY, pose.y, static_cast<float>(t.final_y), y_pos_delta);
    // 5. The orbit places the primitive on its circle.
    if (orbit) {
        const float r = static_cast<float>(t.orbit_radius);
        // This overwrites what the position steps above did, so the circle decides where an
        // orbiting primitive is. With centre (100, 100), radius 50 and angle 180 it stands at (50,
        // 100).
        pose.x = static_cast<float>(t.center_x + RoundToInt(CosDegF(angle) * r));
        pose.y = static_cast<float>(t.center_y - RoundToInt(SinDegF(angle) * r));
    }
    // 6. A turning platform's mask follows the turn.
    if (commit && platform && rot_delta != 0.0f && !no_rotate)
        primitive.platformMask = CaptureMask(primitive, pose.scaleX, pose.scaleY, pose.rotation);
    // 7. Finished: every changing property at its final.
    bool finished = !infinite_rot;
    // Scales are compared exactly, which the clamping makes possible; turn and position are
    // compared rounded, as they were when the step was chosen.
    if (finished) {
        if (x_delta != 0.0f && pose.scaleX != t.final_scale_x)
            finished = false;
        if (y_delta != 0.0f && pose.scaleY != t.final_scale_y)
            finished = false;
        if (rot_delta != 0.0f && RoundToInt(orbit ? angle : pose.rotation) != t.final_rot)
            finished = false;
        if (x_pos_delta != 0.0f && RoundToInt(pose.x) != t.final_x)
            finished = false;
        if (y_pos_delta != 0.0f && RoundToInt(pose.y) != t.final_y)
            finished = false;
    }
    // A target that did not move does not hold up the end, even away from its final. With position
    // 100, final 50 and step 2 it can never arrive, and waiting for it would keep the trap active
    // for good.
    if (moved && !finished)
        allDone = false;
    if (!finished && infinite_rot)
        allDone = false;
}

void ModifyLandTrap::ComputeSteps(ModifyLandTarget& t, const ModifiedPrimitive& primitive) const
{
    const PrimitiveRecord& prim = *primitive.prim;
    // These steps move the flimbs, not the primitive. An axis that has reached its final gives 0,
    // so nobody is shifted along it while another property is still changing.
    t.step_x = t.final_x == RoundToInt(prim.posX) ? 0.0f : x_pos_delta;
    t.step_y = t.final_y == RoundToInt(prim.posY) ? 0.0f : y_pos_delta;
    t.step_rot = (!infinite_rot && t.final_rot == RoundToInt(prim.rotation)) ? 0.0f : rot_delta;
}

int ModifyLandTrap::CacheFlags(const ModifiedPrimitive& primitive) const
{
    // Until PushPass clears firstBash, stamps are written to the cache but not looked up in it;
    // later ones may do both.
    return primitive.firstBash ? Landscape::kCacheStore : (Landscape::kCacheLookup | Landscape::kCacheStore);
}

void ModifyLandTrap::Update()
{
    if (!active || !enabled) {
        // While the trap rests, the first flimb found inside its bounds sets it off. A trap that
        // is active but disabled also takes this branch and so makes no step.
        if (can_trigger) {
            const gfx::RECT area = GetBounds();
            const FlimbList inside = FindFlimbsInArea(true, false, area.left, area.top, area.right, area.bottom);
            if (!inside.empty())
                Activate(inside.front());
        }
        ExpireCooldowns(kTouchUpdates);
        return;
    }
    // The shared update counter decides which updates count, not the time of activation: with
    // mod_speed 3 the passes run at counters divisible by 3. mod_speed must not be 0 here, as it
    // is the divisor.
    if (World().clock.updateCounter % static_cast<uint32_t>(mod_speed) != 0)
        return;
    // The order of the passes matters. Pushes are predicted while the old stamp is still in the
    // land, so that its solid pixels are in the baseline. Passengers are carried before the step,
    // while mask and centre are still at the old place. Unsticking and pushing need the new stamp
    // and pose and therefore come last.
    RunState run;
    if (can_push)
        PredictPushes(run);
    ErasePass();
    if (platform)
        PlatformPass(run);
    bool allDone = true;
    // With forceAir the primitive is erased and neither stepped nor stamped again, and the end
    // test below closes the run after this one pass unless a mouse link holds it.
    if (!forceAir)
        allDone = StepPass();
    if (platform)
        UnstickPass(run);
    if (can_push)
        PushPass(run);
    if ((allDone || forceAir) && !mouseLink) {
        active = 0;
        FireEvent(0, nullptr, false);
        if (oneshot)
            alive = 0;
    }
}

void ModifyLandTrap::PredictPushes(RunState& run)
{
    for (ModifyLandTarget& target : targets) {
        if (!target.prim || !target.prim->prim)
            continue;
        ModifiedPrimitive& primitive = *target.prim;
        PrimitivePose pose = PoseOf(*primitive.prim);
        bool ignored = true;
        // The trial step runs on a copy of the target and of the pose, and its finished flag is
        // thrown away. The search then covers the box the primitive is about to occupy, not the
        // one it leaves.
        ModifyLandTarget scratch = target;
        StepPrimitive(scratch, primitive, pose, false, ignored);
        const gfx::RECT area = PoseRect(pose, primitive.ImageWidth(), primitive.ImageHeight());
        for (Flimb* flimb : FindFlimbsInArea(true, false, area.left, area.top, area.right, area.bottom))
            run.pushed.push_back({target.prim_id, flimb, CountSolid(BodyRect(*flimb))});
    }
}

void ModifyLandTrap::ErasePass()
{
    // A change of scale alone does not erase here, because StampTarget clears the remains of a
    // shrinking primitive itself.
    const bool moves = rot_delta != 0.0f || x_pos_delta != 0.0f || y_pos_delta != 0.0f;
    if (!forceAir && !(writeover && moves))
        return;
    Landscape* land = GameLandscape();
    if (!land)
        return;
    for (ModifyLandTarget& target : targets) {
        if (!target.prim || !target.prim->prim)
            continue;
        ModifiedPrimitive& primitive = *target.prim;
        const PrimitiveRecord& prim = *primitive.prim;
        // Without restore_land the primitive's own shape is bashed out of the land. The record
        // still holds the old pose at this point, so file, scale, turn and centre match those of
        // the last stamp and the same pixels are hit.
        if (!restore_land) {
            std::unique_ptr<AreaEffectParams> record = MakeParticleRecord(primitive);
            BashOptions options;
            options.forceOpaque = prim.alphaOpaque;
            options.alphaThreshold = prim.alphaThreshold;
            options.shadowDarken = prim.shadowVal;
            land->BashPrimitiveFile(0, prim.fileName, options, prim.landToBash, prim.scaleX, prim.scaleY,
                                    static_cast<float>(RoundToInt(prim.rotation)), true, nullptr, kEraseColour,
                                    CacheFlags(primitive), false, record.get(), false, nullptr, prim.noCache != 0,
                                    static_cast<float>(primitive.CentreX()), static_cast<float>(primitive.CentreY()));
        } else if (primitive.restoredBefore && primitive.restoreBuffer) {
            // Here the land saved by the last stamp is laid back. The first pass skips this, as no
            // stamp has recorded any land yet.
            const BashMask& buffer = *primitive.restoreBuffer;
            BashRect dest;
            // The buffer's hot spot goes on the old centre: a 64 x 32 buffer with hot spot (32,
            // 16) and centre (200, 100) covers 168 to 232 across and 84 to 116 down.
            dest.left = primitive.CentreX() - buffer.hotspotX;
            dest.top = primitive.CentreY() - buffer.hotspotY;
            dest.right = dest.left + buffer.width;
            dest.bottom = dest.top + buffer.height;
            land->Bash(dest, &buffer, 1, true, prim.landToBash, BashOptions{}, MaskReader{}, kEraseColour, nullptr,
                       false, false, nullptr, false, false);
        }
    }
}

void ModifyLandTrap::PlatformPass(RunState& run)
{
    for (ModifyLandTarget& target : targets) {
        if (!target.prim || !target.prim->prim)
            continue;
        ComputeSteps(target, *target.prim);
        CarryStanding(target, *target.prim, run);
    }
}

void ModifyLandTrap::CarryStanding(ModifyLandTarget& target, ModifiedPrimitive& primitive, RunState& run)
{
    const BashMask* mask = primitive.platformMask.get();
    if (!mask)
        return;
    const gfx::RECT area = PoseRect(PoseOf(*primitive.prim), primitive.ImageWidth(), primitive.ImageHeight());
    const int32_t cx = primitive.CentreX(), cy = primitive.CentreY();
    for (Flimb* flimb : FindFlimbsInArea(true, false, area.left, area.top, area.right, area.bottom)) {
        // The first target that finds a flimb on it keeps it as its passenger for this update.
        if (Holds(run.standing, flimb))
            continue;
        int32_t ax = 0, ay = 0; // one pixel beyond the feet, then across
        int32_t bx = 0, by = 0;
        switch (flimb->gravity) {
        case 1: ay = -1, bx = 1; break;
        case 2: ax = -1, by = 1; break;
        case 3: ax = 1, by = 1; break;
        default: ay = 1, bx = 1; break;
        }
        // Five pixels along the feet are probed and one opaque pixel is enough, so a flimb at the
        // very edge still rides. With gravity 0 at (50, 80) these are x 52 down to 48 at y 81.
        bool onIt = false;
        for (int32_t across = 2; across >= -2 && !onIt; --across)
            onIt = MaskOpaqueAt(mask, cx, cy, flimb->x + ax + across * bx, flimb->y + ay + across * by);
        if (!onIt)
            continue;
        // The flimb is noted before the wall test, so one that is blocked and stays behind is
        // still spared by PushPass.
        run.standing.push_back(flimb);
        const gfx::RECT body = BodyRect(*flimb);
        if (EntirelySolid(Strip(body, flimb->scale, SideOfMotion(x_pos_delta, y_pos_delta))))
            continue;
        if (target.step_rot == 0.0f) {
            MoveFlimb(*flimb, RoundToInt(target.step_x), RoundToInt(target.step_y));
            continue;
        }
        const bool orbit = target.orbit_radius > 0;
        // In an orbit the passenger gets the displacement of the primitive's centre and keeps its
        // place on the platform. Otherwise the flimb's own position is turned about the centre, so
        // one further out moves further.
        const int32_t px = orbit ? cx : flimb->x, py = orbit ? cy : flimb->y;
        int32_t ox = 0, oy = 0;
        TurnOffset(px, py, target.center_x, target.center_y, target.step_rot, ox, oy);
        MoveFlimb(*flimb, ox, oy);
    }
}

bool ModifyLandTrap::StepPass()
{
    bool allDone = true;
    for (ModifyLandTarget& target : targets) {
        if (!target.prim || !target.prim->prim)
            continue;
        ModifiedPrimitive& primitive = *target.prim;
        const PrimitivePose before = PoseOf(*primitive.prim);
        PrimitivePose pose = before;
        StepPrimitive(target, primitive, pose, true, allDone);
        // The record must hold the new pose before the stamp, which reads the new place from it
        // and the old one from the saved copy.
        SetPose(*primitive.prim, pose);
        StampTarget(target, primitive, before);
    }
    return allDone;
}

void ModifyLandTrap::StampTarget(ModifyLandTarget& /*target*/, ModifiedPrimitive& primitive,
                                 const PrimitivePose& before)
{
    Landscape* land = GameLandscape();
    if (!land)
        return;
    const PrimitiveRecord& prim = *primitive.prim;
    std::unique_ptr<AreaEffectParams> record = MakeParticleRecord(primitive);
    BashOptions options;
    options.forceOpaque = prim.alphaOpaque;
    options.alphaThreshold = prim.alphaThreshold;
    options.shadowDarken = prim.shadowVal;
    // Alpha goes in the top byte above the 24-bit tint: alpha 0x80 with tint 0x102030 gives
    // 0x80102030.
    const uint32_t colour = (static_cast<uint32_t>(prim.alpha & 0xFF) << 24) | (prim.tint & 0xFFFFFFu);
    const int cache = CacheFlags(primitive);
    const bool shadow = prim.shadowMode != 0;
    const float newX = static_cast<float>(primitive.CentreX()), newY = static_cast<float>(primitive.CentreY());
    const float newTurn = static_cast<float>(RoundToInt(prim.rotation));
    // One stamp is enough when the scale stays as it is or grows away from zero, also for an image
    // mirrored on both axes with negative steps. A scaleX of 1.0 with x_delta -0.1 fails all three
    // tests and takes the three stamps below.
    const bool single = (x_delta == 0.0f && y_delta == 0.0f) ||
                        (x_delta >= 0.0f && y_delta >= 0.0f && prim.scaleX > 0.0f && prim.scaleY > 0.0f) ||
                        (x_delta <= 0.0f && y_delta <= 0.0f && prim.scaleX < 0.0f && prim.scaleY < 0.0f);
    if (single) {
        land->BashPrimitiveFile(static_cast<int>(prim.bashType), prim.fileName, options, prim.landToBash, prim.scaleX,
                                prim.scaleY, newTurn, true, nullptr, colour, cache, false, record.get(), false,
                                primitive.restoreBuffer.get(), shadow, newX, newY);
        // From now on the buffer handed to the stamp counts as covered land, and the next
        // ErasePass may lay it back.
        if (restore_land)
            primitive.restoredBefore = 1;
        return;
    }
    // A shrinking (or sign-crossing) scale: mark the old place, lay the new one, then clear
    // what is left of the old.
    const float oldX = static_cast<float>(RoundToInt(before.x)), oldY = static_cast<float>(RoundToInt(before.y));
    const float oldTurn = static_cast<float>(RoundToInt(before.rotation));
    land->BashPrimitiveFile(1, prim.fileName, options, kEveryMaterial, before.scaleX, before.scaleY, oldTurn, true,
                            nullptr, colour, cache, false, record.get(), false, nullptr, shadow, oldX, oldY);
    land->BashPrimitiveFile(2, prim.fileName, options, kEveryMaterial, prim.scaleX, prim.scaleY, newTurn, true,
                            nullptr, colour, cache, false, record.get(), false, nullptr, shadow, newX, newY);
    land->BashPrimitiveFile(0, prim.fileName, options, kLooseLand, before.scaleX, before.scaleY, oldTurn, true,
                            nullptr, colour, cache, false, record.get(), false, nullptr, shadow, oldX, oldY);
}

void ModifyLandTrap::UnstickPass(RunState& run)
{
    for (ModifyLandTarget& target : targets) {
        // Only a primitive turning about its own centre is treated, where the newly turned mask
        // may reach into a flimb that was carried by whole pixels.
        if (!target.prim || !target.prim->prim || target.orbit_radius != 0 || rot_delta == 0.0f)
            continue;
        const ModifiedPrimitive& primitive = *target.prim;
        const BashMask* mask = primitive.platformMask.get();
        if (!mask)
            continue;
        const int32_t cx = primitive.CentreX(), cy = primitive.CentreY();
        for (Flimb* flimb : run.standing) {
            if (!MaskOpaqueAt(mask, cx, cy, flimb->x, flimb->y))
                continue;
            const float dx = static_cast<float>(flimb->x - target.center_x);
            const float dy = static_cast<float>(flimb->y - target.center_y);
            const float length = std::sqrt(dx * dx + dy * dy);
            // The unit vector points from the centre to the flimb. A flimb exactly on the centre
            // has no direction of its own and is given straight up, which also avoids a division
            // by zero.
            const float ux = length > 0.0f ? dx / length : 0.0f, uy = length > 0.0f ? dy / length : -1.0f;
            bool freed = false;
            // Free places are sought along that line up to 4 pixels away, towards the centre first
            // and then away from it. With the centre at (100, 100) and the flimb at (100, 90), the
            // first two probes are (100, 91) and (100, 89). If none is free, the flimb stays where
            // it is.
            for (int distance = 1; distance <= 4 && !freed; ++distance) {
                for (const int side : {-1, 1}) {
                    const int32_t px = RoundToInt(static_cast<float>(flimb->x) + side * distance * ux);
                    const int32_t py = RoundToInt(static_cast<float>(flimb->y) + side * distance * uy);
                    if (!MaskOpaqueAt(mask, cx, cy, px, py)) {
                        flimb->x = static_cast<int16_t>(px);
                        flimb->y = static_cast<int16_t>(py);
                        freed = true;
                        break;
                    }
                }
            }
            break;
        }
    }
}

void ModifyLandTrap::PushPass(RunState& run)
{
    for (ModifyLandTarget& target : targets) {
        if (!target.prim || !target.prim->prim)
            continue;
        ModifiedPrimitive& primitive = *target.prim;
        ComputeSteps(target, primitive);
        primitive.firstBash = 0;
        for (const PushedFlimb& noted : run.pushed) {
            if (noted.primId != target.prim_id || Holds(run.standing, noted.flimb))
                continue;
            Flimb& flimb = *noted.flimb;
            // An earlier entry of this same pass may have crushed the flimb, which clears its
            // in-world flag.
            if (!flimb.InWorld())
                continue;
            const gfx::RECT body = BodyRect(flimb);
            const int32_t now = CountSolid(body);
            // Land that already touched the body before the step does not push it; an increase
            // shows that the stamp moved in. With 12 solid pixels noted, 30 now lead to a push and
            // 12 do not. A body wholly inside solid land is pushed even without an increase.
            if (now > noted.solid || EntirelySolid(body))
                PushFlimb(target, primitive, flimb);
        }
    }
}

void ModifyLandTrap::PushFlimb(ModifyLandTarget& target, ModifiedPrimitive& primitive, Flimb& flimb)
{
    if (flimb.type == kDoppel) {
        flimb.DigAt(false);
        flimb.SetType(kWalk);
    }
    int32_t ox = RoundToInt(target.step_x), oy = RoundToInt(target.step_y);
    // No side matches 360 degrees, so after a push without a turn the second crush test takes the
    // whole body.
    float turnedTo = 360.0f;
    if (target.step_rot != 0.0f) {
        const bool orbit = target.orbit_radius > 0;
        const int32_t cx = orbit ? target.center_x : primitive.CentreX();
        const int32_t cy = orbit ? target.center_y : primitive.CentreY();
        // The turn's offset replaces the straight step set above. In an orbit the flimb itself is
        // swung about the orbit's centre, unlike a passenger, which takes the primitive's
        // displacement.
        TurnOffset(flimb.x, flimb.y, cx, cy, target.step_rot, ox, oy);
        // The angle from the centre to the flimb's new place tells which side faces away from the
        // centre, where a wall would pin it. A flimb pushed to a point directly right of the
        // centre gets 0 and has its right side tested.
        turnedTo = Atan2Deg(static_cast<float>(cy - (flimb.y + oy)), static_cast<float>(flimb.x + ox - cx));
    }
    MoveFlimb(flimb, ox, oy);
    flimb.pushX = static_cast<int16_t>(ox);
    flimb.pushY = static_cast<int16_t>(oy);
    if (!can_crush)
        return;
    // The body is measured again because the flimb has just moved. A crush on the first strip
    // returns at once, so the particles, the event and the sound come once for one flimb.
    const gfx::RECT body = BodyRect(flimb);
    if (CrushIfWalledIn(flimb, Strip(body, flimb.scale, SideOfMotion(x_pos_delta, y_pos_delta))))
        return;
    CrushIfWalledIn(flimb, Strip(body, flimb.scale, SideOfAngle(turnedTo)));
}

bool ModifyLandTrap::CrushIfWalledIn(Flimb& flimb, const gfx::RECT& strip)
{
    if (!EntirelySolid(strip))
        return false;
    // The particles fly towards the crushed flimb's head.
    int32_t hx = 0, hy = 0;
    flimb.GetTopPoint(hx, hy);
    AreaEffectParams record(EmitCrushParticle, static_cast<float>(hx), static_cast<float>(hy), 0.0f, 0.0f, 0.0f, 2,
                            3, 3);
    record.word = 1;
    AtomizeLand(&flimb, true, false, &record, 2, 2);
    // The sprite is broken up while the flimb still counts as in the world. The flag goes before
    // the event, so whatever event 1 sets off finds the flimb already removed.
    flimb.flags &= static_cast<uint8_t>(~kFlimbInWorld);
    FireEvent(1, &flimb, false);
    if (audible)
        PlayEffectAt(kCrushSound, hx, hy);
    return true;
}

void EmitCrushParticle(BashEmitter& emitter, int x, int y, uint32_t colour)
{
    // The cast is unchecked, so this function must be paired with an AreaEffectParams record, as
    // CrushIfWalledIn does. The record's x and y are the point the particles fly to.
    auto& record = static_cast<AreaEffectParams&>(emitter);
    // The crush's particles are the drawing's own: the same on every machine, and no part of
    // the game's state.
    RandomGenerator& random = DrawRandom();
    // Seeding from the update counter and the pixel's place gives the same pixel the same values
    // in the same update. The draws below must keep their order, since each takes the next number
    // of that sequence.
    random.Seed(CurrentUpdateCounter() * static_cast<uint32_t>(x) + static_cast<uint32_t>(y));
    ParticleManager* manager = Particles();
    Particle* p = manager ? manager->AllocParticle(false, ParticleRole::Visual) : nullptr;
    if (!p)
        return;
    p->kind = kParticleDot;
    p->SetPosition(static_cast<float>(x), static_cast<float>(y), 1.0f);
    p->flags |= kParticleFalls | kParticlePhysical;
    p->colour = colour & 0x00FFFFFFu;
    const float dx = record.x - static_cast<float>(x), dy = record.y - static_cast<float>(y);
    const float length = std::sqrt(dx * dx + dy * dy);
    // The speed is 9 whatever the distance: a pixel 30 right of and 40 below the head has length
    // 50 and gets (-5.4, -7.2). A pixel on the head itself flies straight up, which avoids
    // dividing by zero.
    p->vx = length > 0.0f ? 9.0f * dx / length : 0.0f;
    p->vy = length > 0.0f ? 9.0f * dy / length : -9.0f;
    p->gravity = record.gravity;
    p->spin = static_cast<float>(random.Next() % 30);
    p->alpha = static_cast<uint8_t>(127 + random.Next() % 128);
    if (random.Next() & 1)
        p->flags |= kParticleMirrorX;
    if (random.Next() & 1)
        p->flags |= kParticleFlipY;
    p->elasticity = static_cast<uint8_t>(55 + random.Next() % 20);
    p->life = static_cast<uint16_t>(10 + random.Next() % 20);
    manager->CountParticle(*p);
}
