/*
 * Polls a condition on each update and turns it into event 0. The land watch tests the pixels
 * under its bounds, or takes a pending activation instead, and disables itself before it fires;
 * the camera watch compares the view's rotation with a fixed angle and remembers in atTarget that
 * it has arrived, so it fires again only after leaving that angle. Both carry this running state
 * through copy and hash, but save just the chosen mode or direction.
 */
#include "traps_flow/WatchTraps.h"

#include "app/XmlUtil.h"
#include "world/EditorOpen.h"
#include "traps/EditorOnlyDraw.h"
#include "traps/TrapFactory.h"
#include "traps/TrapKindHelpers.h"
#include "world/ConsoleValues.h"
#include "world/Landscape.h"
#include "world/StateHash.h"
#include "world/ViewServices.h"
#include "world/WorldServices.h"

#include <cmath>

namespace {

constexpr int32_t kLandWatchKind = LandWatchTrap::kKind;
constexpr int32_t kCameraWatchKind = CameraWatchTrap::kKind;
constexpr float kWatchPi = 3.1415927f;
const TrapKindRegistration landWatch(kLandWatchKind, [] { return std::unique_ptr<Trap>(new LandWatchTrap); });
const TrapKindRegistration cameraWatch(kCameraWatchKind, [] { return std::unique_ptr<Trap>(new CameraWatchTrap); });

} // namespace

LandWatchTrap::LandWatchTrap() : Trap(kLandWatchKind)
{
    LoadGraphics();
}

void LandWatchTrap::Update()
{
    if (!enabled)
        return;
    const gfx::RECT area = GetBounds();
    // A pending activation skips the land test, so it fires even without a landscape. Activate
    // sets it on a disabled trap too, where it waits until the trap is enabled.
    bool fire = triggered;
    if (!fire) {
        const Landscape* land = GameLandscape();
        if (!land)
            return;
        auto any = [&](bool lookForEmpty) {
            return land->HitTestRect(lookForEmpty, true, area.left, area.top, area.right, area.bottom);
        };
        // HitTestRect tells whether the wanted sort of pixel is found, so the two all-modes look
        // for the opposite sort: all air means no soil found.
        switch (watchMode) {
        case kAllAir: fire = !any(false); break;
        case kAllSoil: fire = !any(true); break;
        case kAnyAir: fire = any(true); break;
        case kAnySoil: fire = any(false); break;
        case kOnChange: {
            const int32_t solid = land->CountSolidPixels(area.left, area.top, area.right, area.bottom);
            // The first count stays the reference. Only the number is compared: from 500 solid
            // pixels, 20 dug out and 20 added elsewhere still give 500 and do not fire.
            if (referenceCount == -1)
                referenceCount = solid;
            else
                fire = solid != referenceCount;
            break;
        }
        default: break;
        }
    }
    if (!fire)
        return;
    // Cleared before the event goes out, so that what the event does to this trap, such as
    // enabling it again, is not overwritten.
    triggered = false;
    enabled = 0;
    FireEvent(0, nullptr, false);
}

void LandWatchTrap::Activate(Flimb* /*by*/)
{
    triggered = true;
}

void LandWatchTrap::Draw()
{
    if (LevelEditorOpen()) {
        Trap::Draw();
        return;
    }
    if (!GodModeOn())
        return;
    const uint8_t ownAlpha = alpha;
    alpha = 64;
    Trap::Draw();
    alpha = ownAlpha;
}

void LandWatchTrap::Save(xmlNode* node) const
{
    Trap::Save(node);
    AppendTrapInt(node, "watchMode", watchMode);
}

void LandWatchTrap::Load(xmlNode* node, xmlNode* defaults, int32_t mode)
{
    Trap::Load(node, defaults, mode);
    watchMode = XmlGetTagInt(node, "watchMode", defaults, watchMode);
}

void LandWatchTrap::CopyKindFields(const Trap& source)
{
    const auto& other = static_cast<const LandWatchTrap&>(source);
    watchMode = other.watchMode;
    triggered = other.triggered;
    referenceCount = other.referenceCount;
}

void LandWatchTrap::HashState(StateHasher& hasher) const
{
    hasher.Add(watchMode);
    hasher.Add(triggered);
    hasher.Add(referenceCount);
}

CameraWatchTrap::CameraWatchTrap() : Trap(kCameraWatchKind)
{
    LoadGraphics();
}

float CameraWatchTrap::TargetAngle(int32_t direction)
{
    switch (direction) {
    case kDown: return 4.712389f;
    case kUp: return 1.5707964f;
    case kLeft: return 0.0f;
    case kRight: return kWatchPi;
    // Negative marks an unknown direction; Update tests for it, so such a trap never fires.
    default: return -1.0f;
    }
}

float CameraWatchTrap::AngleApart(float a, float b)
{
    const float twoPi = 2.0f * kWatchPi;
    // For 6.25 and 0 the plain difference is 6.25, past pi, so the shorter way round counts: about
    // 0.033, within the tolerance.
    float apart = std::fmod(std::fabs(a - b), twoPi);
    if (apart > kWatchPi)
        apart = twoPi - apart;
    return apart;
}

void CameraWatchTrap::Update()
{
    float rotation = 0.0f;
    // Without a game view atTarget stays as it was, so a view that comes back at the same angle
    // does not fire anew.
    if (!OpenGameViewPortRotation(rotation))
        return;
    const float target = TargetAngle(grav_id);
    // The difference wraps: a view just below 2 pi is near "Left" (0).
    if (target >= 0.0f && AngleApart(rotation, target) < kTolerance) {
        if (!atTarget)
            FireEvent(0, nullptr, false);
        atTarget = true;
        return;
    }
    atTarget = false;
}

void CameraWatchTrap::Draw()
{
    DrawInEditorOnly(*this);
}

void CameraWatchTrap::Save(xmlNode* node) const
{
    Trap::Save(node);
    AppendTrapInt(node, "grav_id", grav_id);
}

void CameraWatchTrap::Load(xmlNode* node, xmlNode* defaults, int32_t mode)
{
    Trap::Load(node, defaults, mode);
    grav_id = XmlGetTagInt(node, "grav_id", defaults, grav_id);
}

void CameraWatchTrap::CopyKindFields(const Trap& source)
{
    const auto& other = static_cast<const CameraWatchTrap&>(source);
    atTarget = other.atTarget;
    grav_id = other.grav_id;
}

void CameraWatchTrap::HashState(StateHasher& hasher) const
{
    hasher.Add(atTarget);
    hasher.Add(grav_id);
}
