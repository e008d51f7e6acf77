/*
 * Launches flimbs that touch the trap by writing a new push into them. Update finds them through
 * TestContact and calls OnFlimbContact, which Activate can also reach directly; there ApplyMode
 * combines the flimb's push with LaunchVector, which in turn rests on LaunchAngle. ApplyMode
 * changes no trap state, so the editor's path prediction can share it. A launch also starts the
 * gust, whose progress is counted in Update while Draw just shows it.
 */
#include "traps/SlingShotTrap.h"

#include "app/Random.h"
#include "app/SimMath.h"
#include "world/SimulationState.h"
#include "world/EditorOpen.h"
#include "media/AnimSurface.h"
#include "media/Draw2D.h"
#include "media/ImageCache.h"
#include "traps/TrapFactory.h"
#include "traps/TrapKindXml.h"
#include "traps/TrapSheetDraw.h"
#include "world/Flimb.h"
#include "world/StateHash.h"
#include "world/TrapSpecs.h"
#include "world/WorldState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const TrapKindRegistration kSlingShotTrapRegistration(SlingShotTrap::kKind,
                                         [] { return std::unique_ptr<Trap>(new SlingShotTrap); });

constexpr int kSlingSound = 30;

bool BecomesFaller(uint8_t type)
{
    return type == kWalk || type == kMold || type == kDrill || type == kGulp || type == kClob || type == kFall;
}

} // namespace

SlingShotTrap::SlingShotTrap() : Trap(kKind)
{
    animating = 1;
}

SlingShotTrap::~SlingShotTrap()
{
    if (gustSheet)
        ImageCache::ReleaseImage(gustSheet);
}

void SlingShotTrap::CopyKindFields(const Trap& source)
{
    const auto& other = static_cast<const SlingShotTrap&>(source);
    gustFrame = other.gustFrame;
    gusting = other.gusting;
    showPrediction = other.showPrediction;
    slingMagnitude = other.slingMagnitude;
    redirect = other.redirect;
    predictionGravity = other.predictionGravity;
    slingMode = other.slingMode;
    predictionGroup = other.predictionGroup;
    centerFlimb = other.centerFlimb;
}

// Mirroring reflects the direction left to right, so 30 becomes 150. The result is not wrapped: a
// mirrored 270 gives -90.
float SlingShotTrap::LaunchAngle() const
{
    return scale_x < 0.0f ? 180.0f - rotation : rotation;
}

void SlingShotTrap::LaunchVector(int32_t& vx, int32_t& vy) const
{
    const float a = LaunchAngle();
    const float magnitude = static_cast<float>(slingMagnitude);
    vx = RoundToInt(magnitude * CosDegF(a));
    // Negated because y grows downwards while angles turn upwards: magnitude 50 at 90 degrees
    // gives (0, -50).
    vy = -RoundToInt(magnitude * SinDegF(a));
}

void SlingShotTrap::ApplyMode(int32_t& vx, int32_t& vy) const
{
    int32_t sx = 0, sy = 0;
    LaunchVector(sx, sy);
    switch (slingMode) {
    case kNormal:
        vx = sx;
        vy = sy;
        break;
    case kAdditive:
        vx += sx;
        vy += sy;
        break;
    // Any mode other than the first two lands here. The old push adds its length but loses its
    // direction: with magnitude 50, angle 0 and a push of (30, 40), the total is 50 + 50 and the
    // result (100, 0), where kAdditive would give (80, 40).
    default: {
        const float fx = static_cast<float>(vx), fy = static_cast<float>(vy);
        const float total = static_cast<float>(slingMagnitude) + std::sqrt(fx * fx + fy * fy);
        const float a = LaunchAngle();
        vx = RoundToInt(total * CosDegF(a));
        vy = -RoundToInt(total * SinDegF(a));
        break;
    }
    }
}

std::optional<FlimbList> SlingShotTrap::TestContact(Flimb* flimb, uint8_t filter, bool /*atPoint*/, int32_t /*px*/,
                                                    int32_t /*py*/, const gfx::RECT* area)
{
    return Trap::TestContact(flimb, filter, true, static_cast<int32_t>(x), static_cast<int32_t>(y), area);
}

void SlingShotTrap::OnFlimbContact(Flimb* flimb)
{
    if (!flimb)
        return;
    const bool preview = IsPreviewFlimb(flimb);
    int32_t vx = flimb->pushX, vy = flimb->pushY;
    ApplyMode(vx, vy);
    // Repeated additive launches can outgrow 16 bits; clamping holds 40000 at 32767, where a bare
    // cast would turn it negative.
    flimb->pushX = static_cast<int16_t>(std::clamp(vx, -32768, 32767));
    flimb->pushY = static_cast<int16_t>(std::clamp(vy, -32768, 32767));
    // Flimbs left out here still get the push and the steps below; they just cause no event and no
    // gust.
    if (!(flimb->attributes & kAttrQuietEnd) && !LevelEditorOpen() && !preview) {
        FireEvent(0, flimb, false);
        gustFrame = 0;
        gusting = 1;
    }
    if (centerFlimb) {
        // The previous position is set too, so the jump to the centre does not look like movement.
        flimb->x = flimb->prevX = static_cast<int16_t>(RoundToInt(x));
        flimb->y = flimb->prevY = static_cast<int16_t>(RoundToInt(y));
    }
    if (redirect) {
        const float a = LaunchAngle();
        // The sign is dropped first, so the launch angle alone decides which way the flimb faces
        // afterwards.
        const int8_t speed = static_cast<int8_t>(std::abs(flimb->walkSpeed));
        const bool backwards = flimb->gravity <= 1 ? (a >= 90.0f && a < 270.0f) : (a >= 0.0f && a < 180.0f);
        flimb->walkSpeed = backwards ? static_cast<int8_t>(-speed) : speed;
    }
    if (BecomesFaller(flimb->type)) {
        // Types outside BecomesFaller keep their type and carry the push undecayed; the rest start
        // falling with the push already decayed once.
        flimb->SetType(kFall, false, 0);
        flimb->fallDistance = 1;
        flimb->DecayPush();
    }
    if (!preview)
        NoteCooldown(flimb);
}

void SlingShotTrap::Activate(Flimb* by)
{
    Trap::Activate(by);
    // Skips the touch test, the cooldown check and the sound in Update, but OnFlimbContact still
    // notes a cooldown for the flimb.
    if (enabled && by)
        OnFlimbContact(by);
}

void SlingShotTrap::Update()
{
    if (enabled && sprite)
        AdvanceFrame();
    // Stands before the enabled check, so a gust already started runs to its end after the trap is
    // disabled.
    if (gusting) {
        ++gustFrame;
        // Two frames on; the next advance that reaches the frame count wraps it.
        int32_t next = frame + 2;
        if (sprite && next >= sprite->frameCount)
            next = 0;
        frame = static_cast<uint8_t>(next);
        // The gust ends here rather than in the draw pass, so a peer that never draws keeps
        // the same state.
        if (!gustSheet || gustFrame >= gustSheet->frameCount)
            gusting = 0;
    }
    if (!enabled)
        return;
    if (std::optional<FlimbList> touching = TestContact(nullptr, 1, true, 0, 0, nullptr)) {
        bool played = false;
        for (Flimb* flimb : *touching) {
            // A flimb still touching has its cooldown renewed instead of being launched again.
            if (HasCooldown(flimb)) {
                NoteCooldown(flimb);
                continue;
            }
            OnFlimbContact(flimb);
            // However many flimbs are launched in one update, the sound plays once.
            if (!played) {
                PlayEffectAt(kSlingSound, RoundToInt(x), RoundToInt(y));
                played = true;
            }
        }
    }
    ExpireCooldowns(kCooldownUpdates);
}

void SlingShotTrap::Draw()
{
    // The sheets are drawn unturned at a rotation of 45. A rotation of 90 turns them by 45, or by
    // 315 when mirrored.
    const float turn = rotation - 45.0f;
    const float degrees = scale_x < 0.0f ? 360.0f - turn : turn;
    if (sprite)
        DrawTrapSheet(*sprite, DisplayedFrame(), *this, degrees, scale_x, scale_y, alpha);
    if (gusting && gustSheet) {
        if (gustFrame < gustSheet->frameCount)
            DrawTrapSheet(*gustSheet, DisplayedSheetFrame(*gustSheet, gustFrame), *this, degrees, scale_x, scale_y,
                          alpha);
    }
    if (showPrediction && LevelEditorOpen())
        DrawPredictedPath();
}

void SlingShotTrap::Save(xmlNode* node) const
{
    Trap::Save(node);
    if (!node)
        return;
    AppendKindChild(node, "sling_mag", slingMagnitude);
    AppendKindChild(node, "smode", slingMode);
    AppendKindChild(node, "redirect", redirect);
    AppendKindChild(node, "center_flimb", centerFlimb);
}

void SlingShotTrap::Load(xmlNode* node, xmlNode* defaults, int32_t mode)
{
    Trap::Load(node, defaults, mode);
    if (!node)
        return;
    slingMagnitude = XmlGetTagInt(node, "sling_mag", defaults, slingMagnitude);
    slingMode = XmlGetTagInt(node, "smode", defaults, slingMode, "additive");
    redirect = XmlGetTagBool(node, "redirect", defaults) ? 1 : 0;
    centerFlimb = XmlGetTagBool(node, "center_flimb", defaults) ? 1 : 0;
}

void SlingShotTrap::ReleaseGraphics()
{
    Trap::ReleaseGraphics();
    if (gustSheet) {
        ImageCache::ReleaseImage(gustSheet);
        // Cleared so that the destructor does not release the sheet a second time and LoadGraphics
        // knows to fetch it again.
        gustSheet = nullptr;
    }
}

void SlingShotTrap::LoadGraphics()
{
    if (!sprite)
        sprite = LoadTrapSprites("sling", kind);
    if (!gustSheet)
        gustSheet = LoadTrapSprites("gust", kind);
}

void SlingShotTrap::HashState(StateHasher& hasher) const
{
    // The prediction fields are left out, since they affect just the editor's drawing.
    hasher.Add(gustFrame);
    hasher.Add(gusting);
    hasher.Add(slingMagnitude);
    hasher.Add(redirect);
    hasher.Add(slingMode);
    hasher.Add(centerFlimb);
}
