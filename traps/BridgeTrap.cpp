/*
 * Runs a bridge whose sections live in the terrain, so that opening and closing are done by
 * erasing one sheet frame from the land and stamping the next. Update drives the states from
 * closed through opening to open and back through closing, on timers counted from stateSince or on
 * the number of flimbs standing on the walking line. SectionOffset places the sections for
 * stamping, drawing and the walking line alike. The member frame records which image the terrain
 * is showing and has to stay in step with what was stamped, because RemoveFrame erases by that
 * image's shape.
 */
#include "traps/BridgeTrap.h"

#include "app/SimMath.h"
#include "world/SimulationState.h"
#include "world/EditorOpen.h"
#include "media/AnimSurface.h"
#include "media/Draw2D.h"
#include "traps/TrapFactory.h"
#include "traps/TrapKindHelpers.h"
#include "traps/TrapKindXml.h"
#include "world/BashTypes.h"
#include "world/Flimb.h"
#include "world/FlimbQueries.h"
#include "world/Landscape.h"
#include "world/StateHash.h"
#include "world/WorldState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const TrapKindRegistration kBridgeTrapRegistration(BridgeTrap::kKind, [] { return std::unique_ptr<Trap>(new BridgeTrap); });

constexpr int kBridgeMaterial = 3;
constexpr uint32_t kOnlyEmpty = 1;         // the adding land set behind the landscape
constexpr uint32_t kOnlyBridgeLand = 8;    // removing: material-3 pixels only
constexpr int kCrackSound = 3;
constexpr int32_t kCrackFrame = 8;
constexpr float kWalkLineAbove = 13.0f;

} // namespace

BridgeTrap::BridgeTrap() : Trap(kKind)
{
    // A nonzero zorder makes the stamping methods put the sections behind land that is already
    // there.
    zorder = 1;
    frame = 0;
}

void BridgeTrap::CopyKindFields(const Trap& source)
{
    const auto& other = static_cast<const BridgeTrap&>(source);
    stateSince = other.stateSince;
    maxFlimbs = other.maxFlimbs;
    sections = other.sections;
    timeOpen = other.timeOpen;
    timeClosed = other.timeClosed;
    bridgeState = other.bridgeState;
    motion = other.motion;
}

int32_t BridgeTrap::FrameCount() const
{
    // At least 1 even without a sheet, so that frames - 1 in Update cannot go below 0.
    return sprite ? std::max(sprite->frameCount, 1) : 1;
}

int32_t BridgeTrap::SectionWidth() const
{
    if (!sprite)
        return 0;
    // A minimum above the maximum marks bounds not yet found; if they still stand that way after
    // the search, the image has no extent and the width is 0.
    if (sprite->boundsMinX > sprite->boundsMaxX)
        sprite->FindImageBounds(); // once per sheet: the bounds live on the shared image
    if (sprite->boundsMinX > sprite->boundsMaxX)
        return 0;
    return RoundToInt(static_cast<float>(sprite->boundsMaxX - sprite->boundsMinX) * scale_x);
}

float BridgeTrap::SectionOffset(int32_t i) const
{
    const int32_t w = SectionWidth();
    // Centres the row on the position: 4 sections of width 40 get the offsets -60, -20, 20 and 60.
    // The halving is an integer division, so an odd product loses half a pixel.
    return static_cast<float>(i * w - (sections - 1) * w / 2);
}

void BridgeTrap::WalkingLine(float& x1, float& y1, float& x2, float& y2) const
{
    const float half = static_cast<float>(SectionWidth()) / 2.0f;
    const float left = SectionOffset(0) - half;
    const float right = SectionOffset(sections - 1) + half;
    const float s = SinDegF(rotation), c = CosDegF(rotation);
    // Negative because y grows downwards. Unrotated, 4 sections of width 40 give a line from x -
    // 80 to x + 80 at y - 13.
    const float up = -kWalkLineAbove;
    x1 = x + left * c - up * s;
    y1 = y + left * s + up * c;
    x2 = x + right * c - up * s;
    y2 = y + right * s + up * c;
}

int32_t BridgeTrap::FlimbsOnBridge() const
{
    float fx1, fy1, fx2, fy2;
    WalkingLine(fx1, fy1, fx2, fy2);
    const float x1 = std::trunc(fx1), y1 = std::trunc(fy1), x2 = std::trunc(fx2), y2 = std::trunc(fy2);
    const float length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    int32_t count = 0;
    for (const Flimb* flimb : FindFlimbsCrossingSegment(x1, y1, x2, y2)) {
        const float fx = flimb->x, fy = flimb->y;
        // The cross product divided by the line's length is the flimb's perpendicular distance
        // from the line. It is truncated before the test, so 1.9 pixels still counts and 2.0 does
        // not. A line of no length takes the distance as 0 and avoids dividing by it.
        const float cross = std::fabs((fx - x1) * (y2 - y1) - (fy - y1) * (x2 - x1));
        const float distance = length > 0.0f ? std::trunc(cross / length) : 0.0f;
        if (distance <= 1.0f)
            ++count;
    }
    return count;
}

void BridgeTrap::RemoveFrame(int32_t sheetFrame)
{
    Landscape* land = GameLandscape();
    if (!land || !sprite || sheetFrame < 0 || sheetFrame >= sprite->frameCount)
        return;
    // The frame is set on the sheet itself, and other calls leave it at other frames, so it has to
    // be chosen before the bash reads the image.
    sprite->SetFrame(sheetFrame);
    const float s = SinDegF(rotation), c = CosDegF(rotation);
    for (int32_t i = 0; i < sections; ++i) {
        const float offset = SectionOffset(i);
        // Uses the same rounded centres as StampFrame; a different rounding would leave stray
        // bridge pixels behind.
        land->BashPrimitiveAt(sprite, 0, scale_x, scale_y, rotation, kOnlyBridgeLand, BashOptions{0, 0, 112},
                              0xFF000000u | tint, true, nullptr, RoundToInt(x + offset * c),
                              RoundToInt(y + offset * s));
    }
}

void BridgeTrap::StampFrame(int32_t sheetFrame)
{
    Landscape* land = GameLandscape();
    if (!land || !sprite || sheetFrame < 0 || sheetFrame >= sprite->frameCount)
        return;
    sprite->SetFrame(sheetFrame);
    const uint32_t set = zorder ? kOnlyEmpty : kAllMaterials;
    const float s = SinDegF(rotation), c = CosDegF(rotation);
    for (int32_t i = 0; i < sections; ++i) {
        const float offset = SectionOffset(i);
        land->BashPrimitiveAt(sprite, kBridgeMaterial, scale_x, scale_y, rotation, set, BashOptions{0, 0, 112},
                              0xFF000000u | tint, true, nullptr, RoundToInt(x + offset * c),
                              RoundToInt(y + offset * s));
    }
}

// Sets the three fields and restarts the timer but fires no event; the callers pair it with
// FireEvent.
void BridgeTrap::FireState(uint8_t newState, uint8_t newMotion, uint32_t now)
{
    bridgeState = newState;
    motion = newMotion;
    stateSince = now;
}

void BridgeTrap::Update()
{
    const uint32_t now = World().clock.updateCounter;
    const int32_t frames = FrameCount();

    // A limit of 0 or less turns the load test off. The event fires only if the bridge was closed
    // or closing, so a lasting crowd does not repeat it. FireState still runs on an open bridge,
    // which drops back to open in the switch below with a fresh stateSince: its open time starts
    // over while the crowd stays.
    if (maxFlimbs > 0 && FlimbsOnBridge() >= maxFlimbs) {
        if (bridgeState == kClosed || (bridgeState == kMoving && motion == kClosing))
            FireEvent(0, nullptr, false);
        FireState(kMoving, kOpening, now);
    }

    switch (bridgeState) {
    case kClosed:
        // The comparison is strict: closed since update 100 with a time of 50, the bridge starts
        // to open at update 151. The first frame changes one update later, since the switch has
        // already chosen its case.
        if (now > stateSince + static_cast<uint32_t>(timeClosed)) {
            FireState(kMoving, kOpening, now);
            FireEvent(0, nullptr, false);
        }
        break;
    case kMoving:
        if (motion == kOpening) {
            // One frame per update. A sheet of 10 frames takes 10 updates: the first nine replace
            // a frame by the next, and the last erases frame 9 and stamps nothing, which leaves
            // the gap.
            RemoveFrame(frame);
            if (frame + 1 < frames)
                StampFrame(frame + 1);
            // Tested before frame moves on, so the sound comes as frame 8 is erased; a sheet of 8
            // frames or fewer stays silent.
            if (frame == kCrackFrame)
                PlayEffectAt(kCrackSound, RoundToInt(x), RoundToInt(y));
            if (frame + 1 >= frames) {
                stateSince = now;
                bridgeState = kOpen;
                frame = static_cast<uint8_t>(frames - 1);
            } else {
                frame = static_cast<uint8_t>(frame + 1);
            }
        } else {
            // Closing walks the frames backwards from wherever frame stands. An overload in
            // mid-closing merely flips the motion, and the opening goes on from the same frame.
            RemoveFrame(frame);
            // A one-frame sheet re-forms with its only frame.
            StampFrame(std::max(frame - 1, 0));
            if (frame <= 2) {
                stateSince = now;
                bridgeState = kClosed;
                frame = 0;
            } else {
                frame = static_cast<uint8_t>(frame - 1);
            }
        }
        break;
    case kOpen:
        if (now > stateSince + static_cast<uint32_t>(timeOpen)) {
            FireState(kMoving, kClosing, now);
            FireEvent(1, nullptr, false);
        }
        break;
    default:
        break;
    }
}

gfx::RECT BridgeTrap::GetBounds() const
{
    // The base box with the horizontal scale stretched over every section.
    auto& self = const_cast<BridgeTrap&>(*this);
    const float kept = self.scale_x;
    // The base box is computed from scale_x, so it is widened for this one call and put back at
    // once: a scale of 1.5 over 4 sections counts as 6.
    self.scale_x = kept * static_cast<float>(sections);
    const gfx::RECT bounds = Trap::GetBounds();
    self.scale_x = kept;
    return bounds;
}

void BridgeTrap::Draw()
{
    if (!LevelEditorOpen() && World().clock.updateCounter != 0)
        return; // in play the bridge is seen as terrain
    if (!sprite || !sprite->bitmap)
        return;
    Draw2D::SignedAddScope signedAdd;
    SheetDraw how = TrapSheetLook(*this);
    const float s = SinDegF(rotation), c = CosDegF(rotation);
    for (int32_t i = 0; i < sections; ++i) {
        const float offset = SectionOffset(i);
        DrawSheet(sprite, static_cast<float>(RoundToInt(x + offset * c)), static_cast<float>(RoundToInt(y + offset * s)),
                  how);
    }
}

void BridgeTrap::Save(xmlNode* node) const
{
    Trap::Save(node);
    if (!node)
        return;
    AppendKindChild(node, "maxflimbs", maxFlimbs);
    AppendKindChild(node, "sections", sections);
    AppendKindChild(node, "timeopen", timeOpen);
    AppendKindChild(node, "timeclosed", timeClosed);
}

void BridgeTrap::Load(xmlNode* node, xmlNode* defaults, int32_t mode)
{
    Trap::Load(node, defaults, mode);
    if (!node)
        return;
    maxFlimbs = XmlGetTagInt(node, "maxflimbs", defaults, maxFlimbs);
    // At least one section is needed because WalkingLine takes the offsets of the first and the
    // last.
    sections = std::clamp(XmlGetTagInt(node, "sections", defaults, sections), 1, kMostSections);
    timeOpen = XmlGetTagInt(node, "timeopen", defaults, timeOpen);
    timeClosed = XmlGetTagInt(node, "timeclosed", defaults, timeClosed);
}

void BridgeTrap::StampLand()
{
    Landscape* land = GameLandscape();
    if (!land || !sprite)
        return;
    // Puts the unbroken bridge into the land, matching the closed state with frame 0 in which a
    // new bridge starts.
    sprite->SetFrame(0);
    const uint32_t set = zorder ? kOnlyEmpty : kAllMaterials;
    const float s = SinDegF(rotation), c = CosDegF(rotation);
    for (int32_t i = 0; i < sections; ++i) {
        const float offset = SectionOffset(i);
        land->BashPrimitive(sprite, kBridgeMaterial, scale_x, scale_y, rotation, set, BashOptions{0, 0, 112},
                            0xFF000000u | tint, true, nullptr, x + offset * c, y + offset * s);
    }
}

void BridgeTrap::StampIntoLandscape(Landscape& landscape, float factor)
{
    if (!sprite)
        return;
    constexpr int kTrapMaterial = 5;
    const uint32_t affected = zorder ? static_cast<uint32_t>(-7) : kAllMaterials;
    sprite->SetFrame(0);
    const float s = SinDegF(rotation), c = CosDegF(rotation);
    for (int32_t i = 0; i < sections; ++i) {
        const float offset = SectionOffset(i);
        // Both the size and the position take the factor, which keeps the sections joined at a
        // reduced scale: at 0.5 a section centred on (200, 100) lands on (100, 50). The tint's own
        // top byte is replaced by full opacity.
        landscape.BashPrimitive(sprite, kTrapMaterial, scale_x * factor, scale_y * factor, rotation, affected,
                                BashOptions{}, 0xFF000000u | (tint & 0xFFFFFFu), false, nullptr,
                                (x + offset * c) * factor, (y + offset * s) * factor);
    }
}

void BridgeTrap::HashState(StateHasher& hasher) const
{
    hasher.Add(stateSince);
    hasher.Add(maxFlimbs);
    hasher.Add(sections);
    hasher.Add(timeOpen);
    hasher.Add(timeClosed);
    hasher.Add(bridgeState);
    hasher.Add(motion);
    hasher.Add(frame); // the bridge's frame is its terrain's state
}
