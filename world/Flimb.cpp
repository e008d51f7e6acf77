/*
 * Sets up flimb records, picks their animation and overlay, measures their contact rectangle and
 * keeps a shared table with one handler per type. Setup checks the incoming values, chooses a
 * walking direction and ends in SetGroupAnimation, which finds the animation by group and type and
 * then refreshes the overlay through PlayMorphEffect. Group and type must therefore be in place
 * before an animation is chosen. The rectangle is worked out from position, gravity, scale and a
 * frame layout that does not always come from the animation being shown.
 */
#include "world/Flimb.h"

#include "app/Log.h"
#include "app/StringUtil.h"
#include "gui/Primitive.h"
#include "media/AnimSurface.h"
#include "world/WorldTrap.h"
#include "world/AnimationSpec.h"
#include "world/FlimbFrame.h"
#include "world/FlimbHandlers.h"
#include "world/FlimbParticles.h"
#include "world/FlimbSounds.h"
#include "world/TrapKinds.h"
#include "world/TrapRegistry.h"
#include "world/WorldServices.h"

#include <array>

namespace {

constexpr std::array<const char*, kFlimbTypeCount> kTypeNames = {
    "Clob",  "Mold", "Nova",  "Drill", "Gulp",  "Doppel", "Puff",      "Spin",  "Atomize", "Lop",      "Walk",
    "Squish", "Drown", "Fall", "Shock", "Stun", "Splat",  "Graviturn", "Spawn", "Burn",    "Entangle", "CopySpawn",
};

std::array<FlimbTypeHandler, kFlimbTypeCount>& Handlers()
{
    static std::array<FlimbTypeHandler, kFlimbTypeCount> handlers = DefaultFlimbTypeHandlers();
    return handlers;
}

// Where a flimb set up facing 0 turns: the middle of its group's first open exit, else of
// the landscape.
void FacingTarget(uint8_t group, int32_t& x, int32_t& y)
{
    // The first match in the registry's order wins; closed exits and those of other groups are
    // passed over.
    for (WorldTrap* exit : WorldTrapsOfKind(kTrapExit)) {
        if (exit->Group() != group || !exit->IsOpen())
            continue;
        const gfx::RECT r = exit->GetBounds();
        x = (r.left + r.right) / 2;
        y = (r.top + r.bottom) / 2;
        return;
    }
    x = LandscapeWidth() / 2;
    y = LandscapeHeight() / 2;
}

FrameLayout LayoutOf(const AnimSurface* animation)
{
    if (!animation || animation->frameWidth <= 0 || animation->frameHeight <= 0)
        return kFallbackFrame;
    // A frame count of zero or less becomes 1, so a layout taken from an animation has at least
    // one frame.
    return FrameLayout{animation->frameCount > 0 ? animation->frameCount : 1, animation->frameWidth,
                       animation->frameHeight, animation->hotspotX, animation->hotspotY};
}

// The frame the contact rectangle is measured on.
FrameLayout SizingLayout(const Flimb& flimb)
{
    switch (flimb.type) {
    case kFall:
        // Set 0 of the fall is used whatever set is playing, so a change of set does not resize
        // the rectangle.
        return LayoutOf(AnimationSpec::GetGroupAnimation(flimb.group, kFall, 0, false));
    case kClob:
    case kMold:
    case kDrill:
    case kGulp:
    case kLop:
        // Their working animations do not change the rectangle.
        return LayoutOf(AnimationSpec::GetGroupAnimation(flimb.group, kWalk, 0, false));
    default:
        return LayoutOf(flimb.animation);
    }
}

} // namespace

const char* FlimbTypeName(int type)
{
    return type >= 0 && type < kFlimbTypeCount ? kTypeNames[static_cast<size_t>(type)] : "";
}

void Flimb::Init()
{
    // Read before the assignment below resets the record, because this one bit has to survive it.
    const uint8_t keptFlags2 = flags2 & 0x80;
    *this = Flimb{};
    flags = kFlimbInWorld | kFlimbAlive | kFlimbFreshType | kFlimbGulpVariant;
    flags2 = keptFlags2;
    type = kNoType;
    pendingType = kNoType;
    queuedAction = kNoType;
    walkSpeed = 3;
    typeAge = 5;
    stepsPerUpdate = 1;
    alpha = 255;
    linkedId = -1;
    drawScaleX = 1.0f;
    drawScaleY = 1.0f;
    energy = kFlimbStartEnergy;
    scale = 1.0f;
}

// Writes only the values passed in, the previous position, the walking speed and the animation.
// Scale, flags and attributes keep what they hold; Init gives those their starting values.
void Flimb::Setup(int16_t atX, int16_t atY, int16_t newId, uint8_t newGroup, uint8_t newType, uint8_t newGravity,
                  int32_t newEnergy, uint8_t newAutoBehaviour, int facing)
{
    // Level files and network commands bring these values: refuse what no table holds.
    if (newGroup >= 8) {
        WriteLog("WARNING: FLIMB group %d refused (0..7): group 0 taken\n", newGroup);
        newGroup = 0;
    }
    if (newGravity > 3) {
        WriteLog("WARNING: FLIMB gravity %d refused (0..3): down taken\n", newGravity);
        newGravity = 0;
    }
    if (newType >= kFlimbTypeCount && newType != kNoType) {
        WriteLog("WARNING: FLIMB type not defined!\n");
        newType = kWalk;
    }
    x = prevX = atX;
    y = prevY = atY;
    id = newId;
    group = newGroup;
    type = newType;
    gravity = newGravity;
    energy = newEnergy;
    autoBehaviour = newAutoBehaviour;
    if (facing > 0) {
        walkSpeed = 3;
    } else if (facing < 0) {
        walkSpeed = -3;
    } else {
        int32_t middleX = 0, middleY = 0;
        FacingTarget(group, middleX, middleY);
        // Under gravity 0 and 1 the walk runs along x, under 2 and 3 along y. A flimb at x 100
        // with its target at 400 starts with 3; one exactly on the middle starts with -3.
        const bool before = gravity < 2 ? x < middleX : y < middleY;
        walkSpeed = before ? 3 : -3;
    }
    if (type != kNoType)
        SetGroupAnimation(0, 0);
}

uint8_t Flimb::TypeFromName(std::string_view name)
{
    for (size_t i = 0; i < kTypeNames.size(); ++i)
        if (EqualsNoCase(name, kTypeNames[i]))
            return static_cast<uint8_t>(i);
    // An unknown name cannot be told from "Walk" by the result.
    return kWalk;
}

void Flimb::SetAttribute(uint8_t bit)
{
    // The side effects belong to the moment a bit is first set: setting kAttrNovaFuse again does
    // not put a burning fuse back to 255.
    if (attributes & bit)
        return;
    switch (bit) {
    case kAttrNovaFuse:
        fuse = 255;
        flags |= kFlimbFuseLit;
        break;
    case kAttrNoPuff:
        // This works one way only: setting kAttrCounted later leaves kAttrNoPuff in place.
        attributes &= static_cast<uint8_t>(~kAttrCounted);
        break;
    case kAttrCounted:
        // kAttrQuietEnd silences the yelp only when it was set before this bit.
        if (!(attributes & kAttrQuietEnd))
            flimbs::Sound(*this, flimbs::kSoundYelp);
        break;
    case kAttrMarked:
    case kAttrQuietEnd:
    case kAttrSureFooted:
    case kAttrSteered:
        break;
    default:
        WriteLog("WARNING: FLIMB attr not defined!\n");
        break;
    }
    attributes |= bit;
}

// Each limit belongs to the class above it: 0.75 gives 1, 1.5 gives 2 and 2.5 gives 3.
int Flimb::SizeClass() const
{
    if (scale < 0.75f)
        return 0;
    if (scale < 1.5f)
        return 1;
    if (scale < 2.5f)
        return 2;
    return 3;
}

void Flimb::SetGroupAnimation(int newAnim, int newFrame)
{
    if (newAnim < 0 || newAnim >= kFrameSetCount) {
        WriteLog("WARNING: FLIMB animation %d refused (0..4): 0 taken\n", newAnim);
        newAnim = 0;
    }
    animation = AnimationSpec::GetGroupAnimation(group, type, newAnim, false);
    anim = static_cast<uint8_t>(newAnim);
    turnSign = 0;
    // A negative newFrame keeps the current frame, so the set can change without restarting the
    // animation.
    if (newFrame >= 0)
        frame = static_cast<int8_t>(newFrame);
    PlayMorphEffect();
}

void Flimb::PlayMorphEffect()
{
    // The type check also keeps kNoType from indexing past the slots.
    if (!overlaySet || type >= kFlimbTypeCount)
        return;
    // Set 1 of the walk shares the overlay slot of set 0. Slots are grouped by type, so with five
    // sets each, type 3 and set 2 use slot 17.
    const int overlayAnim = type == kWalk && anim == 1 ? 0 : anim;
    AnimSurface*& slot = overlaySet->slots[static_cast<size_t>(type * kFrameSetCount + overlayAnim)];
    // Loaded on first need and then kept in the set; a load that gives nothing is tried again at
    // the next call.
    if (!slot)
        slot = AnimationSpec::LoadDecoration(overlaySet->name, type, overlaySet->version);
    // Has to come before the assignment below, while the flimb still holds the old overlay that is
    // to be broken up.
    if (!slot && overlay)
        BreakOverlayIntoParticles(*this);
    overlay = slot;
}

FrameLayout Flimb::Layout() const
{
    return LayoutOf(animation);
}

gfx::RECT Flimb::GetCurrentSprite() const
{
    const FrameLayout sizing = SizingLayout(*this);
    const int32_t w = static_cast<int32_t>(static_cast<float>(sizing.width) * scale);
    const int32_t h = static_cast<int32_t>(static_cast<float>(sizing.height) * scale);
    const int32_t hotX = static_cast<int32_t>(static_cast<float>(sizing.hotX) * scale);
    const int32_t hotY = static_cast<int32_t>(static_cast<float>(sizing.hotY) * scale);
    // Trims the head side, by 10 at scale 1 and 20 at scale 2.
    const int32_t cut = static_cast<int32_t>(10.0f * scale);
    // Offsets from the feet under gravity 0: the head is up.
    const int32_t l = -hotX, t = -hotY + cut, r = w - hotX, b = h - hotY;
    // Take a 32 by 40 frame with hotspot (16, 40) at scale 1, standing at (100, 200). The offsets
    // are -16, -30, 16 and 0, which give {84, 170, 116, 200} under gravity 0 and {100, 184, 130,
    // 216} under gravity 2.
    switch (gravity) {
    case 1: // mirrored vertically: the head is down
        return gfx::RECT{x + l, y - b, x + r, y - t};
    case 2: // falls towards -x: the head is at +x
        return gfx::RECT{x - b, y + l, x - t, y + r};
    case 3: // falls towards +x: the head is at -x
        return gfx::RECT{x + t, y - r, x + b, y - l};
    default:
        return gfx::RECT{x + l, y + t, x + r, y + b};
    }
}

void SetFlimbTypeHandler(uint8_t type, FlimbTypeHandler handler)
{
    if (type < kFlimbTypeCount)
        Handlers()[type] = handler;
}

FlimbTypeHandler GetFlimbTypeHandler(uint8_t type)
{
    // Null answers for a type outside the table, kNoType included, so callers have to test the
    // result.
    return type < kFlimbTypeCount ? Handlers()[type] : nullptr;
}

void ResetFlimbTypeHandlers()
{
    Handlers() = DefaultFlimbTypeHandlers();
}

void DestroyFlimbTag(Flimb& flimb)
{
    delete flimb.tag;
    // Cleared so that a second call deletes null, which does nothing.
    flimb.tag = nullptr;
}
