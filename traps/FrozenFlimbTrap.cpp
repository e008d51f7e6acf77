/*
 * Keeps a flimb in a block of ice until it thaws or shatters. A touch or a linked event sets the
 * thawed flag through Activate; Update then counts frames, spawns a walking flimb from the stored
 * size, group, energy and facing, and removes the block. Until then Update lets the block fall and
 * adds up the distance, and a long fall or a flimb exploding nearby shatters it without spawning
 * anything. The frame number serves as both picture and thaw counter, so changing it also changes
 * when the flimb appears.
 */
#include "traps/FrozenFlimbTrap.h"

#include "app/SimMath.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"
#include "world/Directions.h"
#include "world/FlimbSpawning.h"
#include "media/AnimSurface.h"
#include "traps/CreatureSupport.h"
#include "traps/TrapGroupChoice.h"
#include "traps/TrapFactory.h"
#include "traps/TrapKindHelpers.h"
#include "traps/TrapKindXml.h"
#include "world/Flimb.h"
#include "world/FlimbQueries.h"
#include "world/ParticleEmitters.h"
#include "world/StateHash.h"
#include "world/TrapSpecs.h"

#include <algorithm>
#include <cmath>

namespace {

// Registers the kind during static initialisation, before any trap is created through the factory.
const TrapKindRegistration kFrozenFlimbTrapRegistration(FrozenFlimbTrap::kKind,
                                         [] { return std::unique_ptr<Trap>(new FrozenFlimbTrap); });

constexpr uint16_t kDarkAttribute = 0x40;
constexpr int32_t kBurstLift = 40;
constexpr uint32_t kIceGrey = 0x808080;
constexpr uint32_t kUnclaimedColour = 0x222222;
constexpr uint32_t kClaimedColour = 0xFFFFFF;

} // namespace

FrozenFlimbTrap::FrozenFlimbTrap() : Trap(kKind) {}

void FrozenFlimbTrap::CopyKindFields(const Trap& source)
{
    const auto& other = static_cast<const FrozenFlimbTrap&>(source);
    flimbSize = other.flimbSize;
    darkFlimb = other.darkFlimb;
    group = other.group;
    spawnEnergy = other.spawnEnergy;
    facing = other.facing;
    thawed = other.thawed;
    fallSpeed = other.fallSpeed;
    fallDistance = other.fallDistance;
    madeByFreeze = other.madeByFreeze;
    freezeTimer = other.freezeTimer;
    freezeState = other.freezeState;
    holding = other.holding;
}

float FrozenFlimbTrap::NormalisedSize(float size)
{
    // Reduces a size to one of three steps: 0.7 becomes 0.5, 1.3 becomes 2, and exactly 1 stays.
    if (size < 1.0f)
        return 0.5f;
    if (size > 1.0f)
        return 2.0f;
    return 1.0f;
}

gfx::RECT FrozenFlimbTrap::GetBounds() const
{
    return BoundsAtScale(scale_x * flimbSize, scale_y * flimbSize);
}

void FrozenFlimbTrap::SetGroup(uint8_t newGroup)
{
    // The sheet depends on the group, so it is loaded anew. The reload also sets the facing again
    // from the sign of scale_x.
    group = newGroup;
    ReleaseGraphics();
    LoadGraphics();
}

void FrozenFlimbTrap::LoadGraphics()
{
    // A block that belongs to no group yet borrows the sheet of group 0.
    if (!sprite)
        sprite = LoadTrapSprites(nullptr, kind, group == kAnyGroup ? 0 : group);
    facing = scale_x >= 0.0f ? 1 : -1;
}

int32_t FrozenFlimbTrap::FlimbEnergySetting() const
{
    // Limits only the returned value; spawnEnergy itself keeps what was set.
    return std::clamp(spawnEnergy, 0, kFullEnergy);
}

void FrozenFlimbTrap::TakeFrozenFlimb(int32_t energy, int32_t facingSign, float size, uint8_t made, int32_t timer,
                                      int32_t state)
{
    spawnEnergy = energy;
    // A sign of 0 counts as right. Below, the absolute value is taken before the sign is applied,
    // so a second call with the same facing does not flip the block back.
    facing = facingSign < 0 ? -1 : 1;
    // The facing lives in the sign of the horizontal scale, so that a reload of the graphics
    // (which reads the facing from it) keeps the frozen flimb's.
    scale_x = std::fabs(scale_x) * static_cast<float>(facing);
    flimbSize = size;
    madeByFreeze = made;
    freezeTimer = timer;
    freezeState = state;
}

void FrozenFlimbTrap::Activate(Flimb* by)
{
    // An unclaimed block takes the group of the flimb that thaws it. When activated without a
    // flimb it stays unclaimed and spawns into group 0.
    if (by && group == kAnyGroup)
        SetGroup(by->group);
    if (by && facing == kUnknownFacing)
        facing = by->walkSpeed > 0 ? 1 : -1;
    // The frame is not reset, so a second activation does not restart a thaw under way.
    thawed = 1;
    activated = 1;
}

void FrozenFlimbTrap::SpawnThawedFlimb()
{
    FlimbSpawnArgs args;
    args.x = RoundToInt(x);
    args.y = RoundToInt(y);
    args.group = group == kAnyGroup ? 0 : group;
    // The fraction is cut off: 0.5 gives 0, which stands for a small flimb, while 1 and 2 stay.
    // The clamp keeps the value within the 8-bit field.
    args.size = static_cast<int8_t>(std::clamp(TruncToInt(flimbSize), -127, 127));
    // A facing other than left or right is passed on as 0.
    args.facing = static_cast<int8_t>(facing == 1 || facing == -1 ? facing : 0);
    args.gravity = TrapGravityDirection(*this);
    args.attributes = darkFlimb ? kDarkAttribute : 0;
    args.type = kWalk;
    args.energy = static_cast<uint16_t>(spawnEnergy);
    args.originTrap = id;
    SpawnFlimb(args);
}

void FrozenFlimbTrap::Shatter(int32_t fromX, int32_t fromY)
{
    const uint8_t direction = TrapGravityDirection(*this);
    AreaEffectParams burst(EmitTowards, static_cast<float>(fromX), static_cast<float>(fromY), 0.0f, 0.0f, 0.0f,
                           direction, 3, 3);
    // Breaks the current picture into grey particles, mirrored like the drawn block, with the
    // given point as the centre of the burst. Without a sprite there are no particles, but the
    // block is still removed.
    if (sprite)
        SpawnFromFrame(*sprite, frame, static_cast<float>(RoundToInt(x)), static_cast<float>(RoundToInt(y)),
                       flimbSize * static_cast<float>(facing == -1 ? -1 : 1), flimbSize, kIceGrey, &burst);
    alive = 0;
}

void FrozenFlimbTrap::Update()
{
    if (thawed) {
        // The counter leaves 0 right after this, so event 0 is fired once per thaw.
        if (frame == 0)
            FireEvent(0, nullptr, false);
        frame = static_cast<uint8_t>(frame + 1);
        if (frame >= kSpawnFrame) {
            SpawnThawedFlimb();
            alive = 0;
        }
        // A thawing block neither falls nor reacts to touches.
        return;
    }
    if (allow_fall) {
        // While the fall goes on, the update ends here, so a falling block is not thawed by touch.
        // A step taken at speed 2 raises the speed to 3 and adds 3 to the distance, unless the
        // speed limit is reached.
        if (TryFall(fallSpeed, false, 2)) {
            // The distance grows by the grown speed: a fall shatters a little sooner than
            // its pixels alone would say.
            fallSpeed = static_cast<uint8_t>(std::min<int>(fallSpeed + 1, kMaxFallSpeed));
            fallDistance += fallSpeed;
            return;
        }
        // Reached once the block no longer falls: the whole fall is judged on landing. The burst
        // starts 40 pixels above the point, as seen from the trap's gravity.
        if (fallDistance >= kShatterFall) {
            int32_t bx = RoundToInt(x), by = RoundToInt(y);
            OffsetByDirection(TrapGravityDirection(*this), bx, by, 0, -kBurstLift);
            Shatter(bx, by);
        }
        fallDistance = 0;
        // A block that has just shattered must not go on to be thawed by a flimb below.
        if (!alive)
            return;
    }
    gfx::RECT area = GetBounds();
    // The touch area is smaller than the picture: 10 pixels less at the sides and top and 2 at the
    // bottom, turned with gravity. A box of 60 by 80 leaves 40 by 68.
    InsetRectByDirection(gfx::RECT{10, 10, 10, 2}, TrapGravityDirection(*this), area);
    for (Flimb* flimb : FindFlimbsInArea(true, false, area.left, area.top, area.right, area.bottom)) {
        // A nova that has lasted 8 updates or more does not thaw the block. The first other flimb
        // found does, and its group is the one an unclaimed block takes.
        if (flimb->type == kNova && flimb->typeAge >= 8)
            continue;
        Activate(flimb);
        break;
    }
}

void FrozenFlimbTrap::OnFlimbExploded(Flimb* flimb)
{
    // From a certain thaw frame on, an explosion no longer stops the flimb from coming out.
    if (!flimb || !alive || frame >= kShatterableBelow)
        return;
    const float ownHeight = sprite ? static_cast<float>(sprite->frameHeight) : 0.0f;
    const float flimbHeight = static_cast<float>(flimb->Layout().height) * flimb->scale;
    // Measures between the middles, each half a height above its own point: a block 60 high at y
    // 200 has its middle at 170, a flimb 20 high at the same y at 190, so they are 20 apart.
    const float dx = x - static_cast<float>(flimb->x);
    const float dy = (y - ownHeight / 2.0f) - (static_cast<float>(flimb->y) - flimbHeight / 2.0f);
    if (std::sqrt(dx * dx + dy * dy) > kShatterReach)
        return;
    Shatter(flimb->x, flimb->y - kBurstLift);
    // Fired only for an explosion; shattering after a fall sends no event here.
    FireEvent(1, flimb, false);
}

void FrozenFlimbTrap::Draw()
{
    if (!sprite)
        return;
    // A size of 0 draws as 1; the setting itself stays (the thawed flimb is then small).
    const float size = flimbSize == 0.0f ? 1.0f : flimbSize;
    SheetDraw how;
    // During a thaw this is the running counter, so the melting is animated without a timer of its
    // own.
    how.frame = frame;
    how.scaleX = static_cast<float>(facing == -1 ? -1 : 1) * size;
    how.scaleY = size;
    how.radians = rotation * 3.1415927410125732f / 180.0f;
    how.colour = group == kAnyGroup ? kUnclaimedColour : kClaimedColour;
    how.alpha = alpha;
    DrawSheetInWorld(sprite, static_cast<float>(RoundToInt(x)), static_cast<float>(RoundToInt(y)), how, false);
}

void FrozenFlimbTrap::Save(xmlNode* node) const
{
    Trap::Save(node);
    if (!node)
        return;
    // Four decimals are written, so 0.5 is stored as 0.5000. Thaw and fall progress are not among
    // the values added here.
    AppendTrapChild(node, "flimb_size", StringPrintf("%.4f", static_cast<double>(flimbSize)));
    AppendKindChild(node, "dark_flimb", darkFlimb);
    AppendKindChild(node, "group", group);
    AppendKindChild(node, "spawn_energy", spawnEnergy);
}

void FrozenFlimbTrap::Load(xmlNode* node, xmlNode* defaults, int32_t mode)
{
    Trap::Load(node, defaults, mode);
    if (!node)
        return;
    flimbSize = XmlGetTagFloatInRange(node, "flimb_size", defaults, flimbSize, kMinFlimbScale, kMaxFlimbScale);
    darkFlimb = XmlGetTagInt(node, "dark_flimb", defaults, 0) != 0 ? 1 : 0;
    group = CheckedTrapGroup(XmlGetTagInt(node, "group", defaults, group), true, "FrozenFlimb", id);
    spawnEnergy = XmlGetTagInt(node, "spawn_energy", defaults, spawnEnergy);
    // The group has to be read before this, since it picks the sheet, and the old sheet must go
    // because LoadGraphics keeps one that is present.
    ReleaseGraphics();
    LoadGraphics();
}

void FrozenFlimbTrap::HashState(StateHasher& hasher) const
{
    hasher.Add(flimbSize);
    hasher.Add(darkFlimb);
    hasher.Add(group);
    hasher.Add(spawnEnergy);
    hasher.Add(facing);
    hasher.Add(thawed);
    // Included because it decides the update in which the flimb is spawned.
    hasher.Add(frame); // the thaw counter
    hasher.Add(fallSpeed);
    hasher.Add(fallDistance);
    hasher.Add(madeByFreeze);
    hasher.Add(freezeTimer);
    hasher.Add(freezeState);
    hasher.Add(holding);
}
