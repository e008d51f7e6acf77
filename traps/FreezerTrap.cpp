/*
 * Runs a gun turret that a flimb boards, aims, fires and leaves. Key and mouse input does not
 * change the turret directly: each order becomes a request sent as a trap state, and Load later
 * puts the received values into the fields. Update boards a flimb while the turret is empty, and
 * otherwise handles ejection, a lost rider, the rider's facing and missing ground. Activate fires
 * the shot and starts the cooldown that blocks further input. The aim is one angle in degrees,
 * read by the shot, the drawing and the bounds, so its sign and zero direction must stay the same
 * in all three.
 */
#include "traps/FreezerTrap.h"

#include "app/SimMath.h"
#include "app/StringUtil.h"
#include "world/Directions.h"
#include "world/SimulationState.h"
#include "media/AnimSurface.h"
#include "traps/DeviceDrawing.h"
#include "traps/DeviceShot.h"
#include "traps/TrapFactory.h"
#include "traps/TrapKindHelpers.h"
#include "traps/TrapKindXml.h"
#include "world/Flimb.h"
#include "world/Landscape.h"
#include "world/StateHash.h"
#include "world/TrapSpecs.h"
#include "world/ViewServices.h"
#include "world/WorldState.h"

#include <algorithm>
#include <cmath>

namespace {

// A namespace-scope object: its constructor runs during static initialisation and ties the kind
// number to the function that creates the trap.
const TrapKindRegistration kFreezerTrapRegistration(FreezerTrap::kKind, [] { return std::unique_ptr<Trap>(new FreezerTrap); });

constexpr int kBoardSound = 50;
constexpr int kShotSound = 59;
constexpr int32_t kBoardInsetX = 10, kBoardInsetY = 6;
// The body box around the rounded position (open intervals) and the control strip under
// it: turn left, fire, eject, turn right from left to right.
constexpr int32_t kBodyHalfWidth = 25, kBodyTop = -10, kBodyBottom = 31;
constexpr int32_t kStripTop = 10, kStripHalfWidth = 50;
constexpr float kZapDistance = 85.0f;
constexpr int32_t kControlsDrop = 21;

// The pivot's offset from the trap's point for a gravity direction: 30 pixels against it.
void PivotOffset(uint8_t direction, int32_t& ox, int32_t& oy)
{
    // Screen y grows downwards, so the default case with -30 puts the pivot above the point, and
    // direction 1 puts it below.
    ox = 0;
    oy = 0;
    switch (direction) {
    case 1: oy = FreezerTrap::kPivotHeight; break;
    case 2: ox = FreezerTrap::kPivotHeight; break;
    case 3: ox = -FreezerTrap::kPivotHeight; break;
    default: oy = -FreezerTrap::kPivotHeight; break;
    }
}

bool Inside(float v, float low, float high)
{
    // Both ends are excluded, so a point exactly on the border between two zones belongs to
    // neither.
    return v > low && v < high;
}

} // namespace

FreezerTrap::FreezerTrap() : MannedDevice(kKind, true) {}

FreezerTrap::~FreezerTrap()
{
    // The qualified call states that this class's version runs here; once the base destructor
    // runs, the sheets of this class can no longer be reached through the virtual call.
    FreezerTrap::ReleaseGraphics();
}

void FreezerTrap::CopyKindFields(const Trap& source)
{
    // The cast is unchecked, so the source must be a freezer too. The rider and the follow target
    // are copied as plain pointers to the same flimbs. The sheets are left out, because each
    // turret holds its own references.
    const auto& other = static_cast<const FreezerTrap&>(source);
    freezeAngle = other.freezeAngle;
    numBounces = other.numBounces;
    gunType = other.gunType;
    group = other.group;
    doEject = other.doEject;
    followFlimb = other.followFlimb;
    followTarget = other.followTarget;
    lastFireUpdate = other.lastFireUpdate;
    firing = other.firing;
    rider = other.rider;
}

void FreezerTrap::ResetRuntime()
{
    MannedDevice::ResetRuntime();
    // Only forgets the pointers and gives no reference back, unlike ReleaseGraphics. It fits where
    // the references belong to another object.
    barrelSheet = zapSheet = controlsSheet = nullptr;
}

void FreezerTrap::Pivot(int32_t& px, int32_t& py) const
{
    // The point is rounded before the offset is added, so the pivot stays a whole 30 pixels away:
    // a point at (100.4, 200.4) under default gravity gives (100, 170).
    int32_t ox = 0, oy = 0;
    PivotOffset(TrapGravityDirection(*this), ox, oy);
    px = RoundToInt(x) + ox;
    py = RoundToInt(y) + oy;
}

bool FreezerTrap::CoolingDown() const
{
    // A shot at update 100 blocks updates 100 to 109, and input works again at 110. As
    // lastFireUpdate starts at 0, a new turret is also inert while the clock is below 10.
    return World().clock.updateCounter < lastFireUpdate + kCooldownUpdates;
}

void FreezerTrap::AimAtFollowTarget()
{
    if (!followTarget)
        return;
    int32_t px = 0, py = 0;
    Pivot(px, py);
    int32_t tx = 0, ty = 0;
    followTarget->GetTopPoint(tx, ty);
    // The y difference is negated because the angle grows counter-clockwise while y grows
    // downwards: a head 100 right of and 100 above the pivot gives 45.
    int32_t angle = RoundToInt(Atan2Deg(static_cast<float>(-(ty - py)), static_cast<float>(tx - px)));
    // Activate adds the trap's rotation to the aim; on a turret turned by 180 degrees this half
    // turn cancels that one, so the shot still heads for the target.
    if (TrapGravityDirection(*this) == 1)
        angle += 180;
    freezeAngle = angle;
}

void FreezerTrap::Release()
{
    Flimb* leaving = rider;
    // The rider walks again before event 2 is fired, and the rider field is cleared only after it.
    // Without a rider no event is sent.
    if (leaving) {
        leaving->SetType(kWalk);
        FireEvent(2, leaving, false);
    }
    rider = nullptr;
    // Cleared with the rider, or the next flimb to board would be thrown out one update later.
    doEject = 0;
}

void FreezerTrap::Update()
{
    // The flash lasts one update per frame of its sheet. Without a sheet it ends at the first
    // update, so firing cannot stay set.
    if (firing) {
        ++frame;
        if (!zapSheet || frame >= zapSheet->frameCount) {
            frame = 0;
            firing = 0;
        }
    }
    // Done before the rider checks, so a turret with a target keeps tracking it even when nobody
    // mans it.
    if (followTarget)
        AimAtFollowTarget();
    if (!rider) {
        const bool boarded = BoardFirst(kBoardInsetX, kBoardInsetY, [this](const Flimb& flimb) {
            return group == 255 || group == flimb.group;
        }) != nullptr;
        if (boarded && audible)
            PlayEffectAt(kBoardSound, RoundToInt(x), RoundToInt(y));
        ExpireCooldowns(kReboardDelay);
        // The rider is tested again because a flimb may have boarded just above; the turret must
        // not fall in the same update.
        if (allow_fall && !rider)
            TryFall(2, false, 0);
        return;
    }
    if (doEject) {
        Release();
        return;
    }
    // A rider that has left the world is dropped without Release, so its type is not changed and
    // event 2 is not fired. This has to come before the lines that read its speed.
    if (!rider->InWorld()) {
        rider = nullptr;
        return;
    }
    // Turns the rider to the side the barrel points to by flipping the sign of its walk speed: at
    // an aim of 120 a speed of 2 becomes -2. At exactly 90 it keeps its side.
    if (freezeAngle > 90 && rider->walkSpeed > 0)
        rider->walkSpeed = static_cast<int8_t>(-rider->walkSpeed);
    else if (freezeAngle < 90 && rider->walkSpeed < 0)
        rider->walkSpeed = static_cast<int8_t>(-rider->walkSpeed);
    const Landscape* land = GameLandscape();
    // Probes a small box from 1 pixel above the point to 10 below it, 3 to each side. If no land
    // is hit the rider is let go, and a later update may then let the empty turret fall. Without a
    // landscape the test is skipped.
    if (land && !land->HitTestRect(false, false, TruncToInt(x - 3.0f), TruncToInt(y - 1.0f), TruncToInt(x + 3.0f),
                                   TruncToInt(y + 10.0f)))
        Release();
}

void FreezerTrap::Activate(Flimb* by)
{
    if (!enabled)
        return;
    // The event and the cooldown come before the checks on gun type and room, so they happen even
    // when no shot leaves the barrel.
    FireEvent(1, by, false);
    lastFireUpdate = World().clock.updateCounter;
    if (followFlimb && by) {
        // The target stays set after the shot, and Update re-aims at it from then on until
        // ForgetObject clears it.
        followTarget = by;
        AimAtFollowTarget();
    }
    if (gunType != kIce && gunType != kFire)
        return;
    if (!DeviceShotHasRoom())
        return;
    DeviceShot shot;
    shot.behaviour = gunType == kIce ? ParticleBehaviour::IceMissile : ParticleBehaviour::Fireball;
    shot.spin = gunType == kIce ? IceMissileSpin() : 0.0f;
    // Only the low 8 bits are kept: a setting of 257 bounces gives 1.
    shot.bounces = static_cast<uint8_t>(numBounces & 0xFF);
    shot.shooter = rider;
    shot.gravity = rider ? rider->gravity : 0;
    // The shot starts 110 pixels from the pivot along the aim. With no rotation and default
    // gravity, an aim of 90 starts it 140 above the trap's point with velocity (0, -32); an aim of
    // 0 starts it 110 right and 30 above with velocity (32, 0).
    const float a = static_cast<float>(freezeAngle) + rotation;
    const float c = CosDegF(a), s = SinDegF(a);
    int32_t ox = 0, oy = 0;
    PivotOffset(TrapGravityDirection(*this), ox, oy);
    shot.vx = kShotSpeed * c;
    shot.vy = -kShotSpeed * s;
    shot.x = TruncToInt(x + kMuzzleDistance * c + static_cast<float>(ox));
    shot.y = TruncToInt(y - kMuzzleDistance * s + static_cast<float>(oy));
    if (!FireDeviceShot(shot))
        return;
    if (audible)
        PlayEffectAt(kShotSound, RoundToInt(x), RoundToInt(y));
    // Set only once the shot exists, so a refused shot gives neither sound nor flash.
    firing = 1;
}

gfx::RECT FreezerTrap::GetBounds() const
{
    gfx::RECT bounds = Trap::GetBounds();
    // Without a loaded barrel, as with an unknown gun type, the common bounds stand alone.
    if (!barrelSheet || barrelSheet->frameWidth <= 0 || barrelSheet->frameHeight <= 0)
        return bounds;
    int32_t px = 0, py = 0;
    Pivot(px, py);
    // The barrel's frame around its hot spot, turned to the aim (drawn turned clockwise by
    // the snapped rotation plus 90 - aim).
    const float hx = static_cast<float>(barrelSheet->hotspotX), hy = static_cast<float>(barrelSheet->hotspotY);
    const float w = static_cast<float>(barrelSheet->frameWidth), h = static_cast<float>(barrelSheet->frameHeight);
    // At an aim of 90 the turn is 0 and the frame lies as stored; at 0 it is 90, which swings the
    // upward barrel to the right.
    const float turn = SnapRotation90() + 90.0f - static_cast<float>(freezeAngle);
    const float c = CosDegF(turn), s = SinDegF(turn);
    const float corners[4][2] = {{-hx, -hy}, {w - hx, -hy}, {w - hx, h - hy}, {-hx, h - hy}};
    for (const auto& corner : corners) {
        const int32_t cx = px + TruncToInt(std::floor(corner[0] * c - corner[1] * s));
        const int32_t cy = py + TruncToInt(std::floor(corner[0] * s + corner[1] * c));
        bounds.left = std::min(bounds.left, cx);
        bounds.top = std::min(bounds.top, cy);
        // The right and bottom edges lie one past the last pixel, hence the added 1.
        bounds.right = std::max(bounds.right, cx + 1);
        bounds.bottom = std::max(bounds.bottom, cy + 1);
    }
    return bounds;
}

void FreezerTrap::Draw()
{
    const float snapped = SnapRotation90();
    const float px = static_cast<float>(RoundToInt(x)), py = static_cast<float>(RoundToInt(y));
    WorldSheetDraw how;
    how.degrees = snapped;
    how.scaleX = scale_x;
    how.scaleY = scale_y;
    how.tint = tint;
    how.alpha = alpha;
    DrawWorldSheet(sprite, px, py, how);

    const uint8_t direction = TrapGravityDirection(*this);
    if (barrelSheet) {
        int32_t bx = RoundToInt(x), by = RoundToInt(y);
        OffsetByDirection(direction, bx, by, 0, -kPivotHeight);
        WorldSheetDraw barrel = how;
        // The barrel is drawn pointing up; the renderer turns clockwise.
        barrel.degrees = snapped + 90.0f - static_cast<float>(freezeAngle);
        DrawWorldSheet(barrelSheet, static_cast<float>(bx), static_cast<float>(by), barrel);
    }
    DrawWorldNumber(StringPrintf("%d", freezeAngle), px, py, 0xFFFFFFFFu);

    if (firing && zapSheet && barrelSheet) {
        const float f = static_cast<float>(freezeAngle);
        int32_t zx = RoundToInt(x), zy = RoundToInt(y);
        // The offset is given as for default gravity and turned by the direction: an aim of 0
        // gives (85, -30), an aim of 90 gives (0, -115).
        OffsetByDirection(direction, zx, zy, RoundToInt(kZapDistance * CosDegF(f)),
                          RoundToInt(-kZapDistance * SinDegF(f) - static_cast<float>(kPivotHeight)));
        WorldSheetDraw zap = how;
        // The frame is held to the last one in the sheet, so a counter that has run past the end
        // cannot pick a frame that does not exist.
        zap.frame = PairedDisplayFrame(zapSheet, std::min<int>(frame, zapSheet->frameCount - 1));
        // The flash points right; turned to the aim.
        zap.degrees = snapped - f;
        DrawWorldSheet(zapSheet, static_cast<float>(zx), static_cast<float>(zy), zap);
    }
    // The control strip shows only while the rider is selected. It uses fresh draw settings, so it
    // ignores the turret's rotation, scale and tint.
    if (rider && (rider->flags & kFlimbSelected) && controlsSheet) {
        WorldSheetDraw strip;
        DrawWorldSheet(controlsSheet, px, py + static_cast<float>(kControlsDrop), strip);
    }
}

void FreezerTrap::RequestAngle(int32_t angle)
{
    // The new angle is in the field only while SendState runs. Afterwards the turret aims as
    // before, so the local simulation does not run ahead of the state that was sent.
    const int32_t kept = freezeAngle;
    freezeAngle = angle;
    SendState(0, -1);
    freezeAngle = kept;
}

void FreezerTrap::RequestEject()
{
    const uint8_t kept = doEject;
    doEject = 1;
    SendState(0, -1);
    doEject = kept;
}

void FreezerTrap::RequestShot()
{
    // Nothing is fired here; the request carries the rider's id, or -1 without a rider.
    SendState(1, rider ? rider->id : -1);
}

bool FreezerTrap::OnDeviceKey(int action, int code, IInputDevice& device)
{
    if (!RiderTakesLocalOrders(false))
        return false;
    const bool fire = KeyBoundTo("TrapAction", code, device);
    const bool leave = KeyBoundTo("TrapExit", code, device);
    const bool arrow = code == kDeviceKeyLeft || code == kDeviceKeyRight || code == kDeviceKeyUp ||
                       code == kDeviceKeyDown;
    if (!fire && !leave && !arrow)
        return false;
    // During the cooldown the turret's keys do nothing but still count as handled, so they do not
    // reach another receiver.
    if (CoolingDown())
        return true;
    const bool pressed = IsKeyPress(action);
    const bool held = pressed || action == kKeyRepeated;
    // The arrows turn by one degree per press or repeat and stop at the limits, while firing and
    // leaving need a fresh press, so a held key gives one shot. Left raises the angle, since it
    // counts counter-clockwise. The up and down arrows are taken as well, though they do not turn
    // the barrel.
    if (code == kDeviceKeyLeft && held && freezeAngle < kMaxAngle)
        RequestAngle(freezeAngle + 1);
    else if (code == kDeviceKeyRight && held && freezeAngle > kMinAngle)
        RequestAngle(freezeAngle - 1);
    else if (fire && pressed)
        RequestShot();
    else if (leave && pressed)
        RequestEject();
    return true;
}

bool FreezerTrap::OnDeviceMouse(int sx, int sy, int phase)
{
    if (!RiderTakesLocalOrders(true))
        return false;
    float wx = 0.0f, wy = 0.0f;
    ScreenToWorldPoint(static_cast<float>(sx), static_cast<float>(sy), wx, wy);
    // While cooling down, a click on the body is taken without effect; elsewhere it is passed on.
    if (CoolingDown()) {
        const float cx = static_cast<float>(RoundToInt(x)), cy = static_cast<float>(RoundToInt(y));
        return Inside(wx, cx - kBodyHalfWidth, cx + kBodyHalfWidth) &&
               Inside(wy, cy + kBodyTop, cy + kBodyBottom);
    }
    if (!Inside(wy, y + kStripTop, y + kBodyBottom))
        return false;
    const bool down = phase == 2, heldOrDown = phase == 1 || phase == 2;
    // A click 30 left of and 20 below the point lands here and raises the aim by one degree.
    // Turning repeats while the button is held; the two middle zones react only when it goes down.
    if (Inside(wx, x - kStripHalfWidth, x - kBodyHalfWidth)) {
        if (heldOrDown && freezeAngle < kMaxAngle)
            RequestAngle(freezeAngle + 1);
        return true;
    }
    if (Inside(wx, x + kBodyHalfWidth, x + kStripHalfWidth)) {
        if (heldOrDown && freezeAngle > kMinAngle)
            RequestAngle(freezeAngle - 1);
        return true;
    }
    if (Inside(wx, x - kBodyHalfWidth, x)) {
        if (down)
            RequestShot();
        return true;
    }
    if (Inside(wx, x, x + kBodyHalfWidth)) {
        if (down)
            RequestEject();
        return true;
    }
    return false;
}

void FreezerTrap::ForgetObject(Flimb* flimb)
{
    MannedDevice::ForgetObject(flimb);
    // The target is not owned and Update reads it each time, so the pointer must go when its flimb
    // does.
    if (flimb && flimb == followTarget)
        followTarget = nullptr;
}

void FreezerTrap::Save(xmlNode* node) const
{
    Trap::Save(node);
    if (!node)
        return;
    AppendKindChild(node, "freeze_angle", freezeAngle);
    AppendKindChild(node, "freeze_num_bounces", numBounces);
    AppendKindChild(node, "gun_type", gunType);
    AppendKindChild(node, "group", group);
    // The aim and this flag are the two fields that the requests change for a moment; Load reads
    // both back under the same names.
    AppendKindChild(node, "do_eject", doEject);
    AppendKindChild(node, "follow_flimb", followFlimb);
}

void FreezerTrap::Load(xmlNode* node, xmlNode* defaults, int32_t mode)
{
    if (mode & 1)
        Trap::Load(node, defaults, kTrapLoadAll);
    if (!node)
        return;
    // Every value is read before any is kept: a request that fails leaves the turret as it was.
    const int32_t angle = XmlGetTagInt(node, "freeze_angle", defaults, 0);
    const int32_t bounces = XmlGetTagInt(node, "freeze_num_bounces", defaults, 0);
    const int32_t type = XmlGetTagInt(node, "gun_type", defaults, 0);
    const int32_t allowed = XmlGetTagInt(node, "group", defaults, 0);
    const bool eject = XmlGetTagBool(node, "do_eject", defaults);
    const bool follow = XmlGetTagBool(node, "follow_flimb", defaults);
    freezeAngle = angle;
    numBounces = bounces;
    gunType = type;
    group = static_cast<uint8_t>(allowed);
    doEject = eject ? 1 : 0;
    followFlimb = follow ? 1 : 0;
    // LoadGraphics fills only empty slots, so the old sheets must go first or a changed gun type
    // would keep its former look.
    ReleaseGraphics();
    LoadGraphics();
}

void FreezerTrap::ReleaseGraphics()
{
    Trap::ReleaseGraphics();
    // LoadGraphics relies on these pointers being null afterwards.
    ReleaseSheet(barrelSheet);
    ReleaseSheet(zapSheet);
    ReleaseSheet(controlsSheet);
}

void FreezerTrap::LoadGraphics()
{
    // A gun type of neither ice nor fire shows the ice base without a barrel.
    const bool fire = gunType == kFire;
    if (!sprite)
        sprite = LoadTrapSprites(fire ? "base-fire" : "base-ice", kind);
    if (!barrelSheet && (gunType == kIce || gunType == kFire))
        barrelSheet = LoadTrapSprites(fire ? "turret-fire" : "turret-ice", kind);
    // Each slot is tested before loading, so a second call does not take another reference to the
    // same sheet.
    if (!zapSheet)
        zapSheet = LoadTrapSprites("zap", kind);
    if (!controlsSheet)
        controlsSheet = LoadTrapSprites("controls", kind);
}

void FreezerTrap::HashState(StateHasher& hasher) const
{
    hasher.Add(freezeAngle);
    hasher.Add(numBounces);
    hasher.Add(gunType);
    hasher.Add(group);
    hasher.Add(doEject);
    hasher.Add(followFlimb);
    // Flimbs are hashed by their slot, since addresses differ from one process to the next. The
    // order of these calls is part of the result.
    hasher.Add(FlimbSlot(followTarget));
    hasher.Add(lastFireUpdate);
    hasher.Add(firing);
    hasher.Add(frame);
    hasher.Add(FlimbSlot(rider));
}
