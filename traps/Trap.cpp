/*
 * Gives every trap kind its shared behaviour: bounds and contact with flimbs, per-flimb cooldowns,
 * event links, pickups, falling, state hashing and copying. A kind finds the flimbs it touches
 * through TestContact, may hold them off with a cooldown, and fires an event that follows a link
 * to another registered trap. That trap is then either requested over the network or queued, so
 * its Activate is not called from here directly. Cooldowns are keyed by flimb table slot and
 * stamped with the world's update counter.
 */
#include "traps/Trap.h"

#include "app/SimMath.h"
#include "world/Directions.h"
#include "world/SimulationState.h"
#include "world/GameHooks.h"
#include "media/AnimSurface.h"
#include "media/ImageCache.h"
#include "world/Flimb.h"
#include "world/FlimbQueries.h"
#include "world/Landscape.h"
#include "world/StateHash.h"
#include "world/TrapKinds.h"
#include "world/TrapDraw.h"
#include "world/TrapRegistry.h"
#include "world/WorldServices.h"
#include "world/WorldState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Truncation toward zero that stays inside the integer range for any float (a broken
// file's values never reach an undefined conversion).
int32_t Trunc(float v)
{
    // The comparison is negated so that NaN, which fails every comparison, also lands here and
    // gives 0. The limits lie inside the int32_t range, so 3.0e9 comes out as 2000000000.
    if (!(v > -2.0e9f))
        return std::isnan(v) ? 0 : -2000000000;
    if (!(v < 2.0e9f))
        return 2000000000;
    return static_cast<int32_t>(v);
}

bool TrapPointInRect(const gfx::RECT& r, int32_t px, int32_t py)
{
    // Left and top belong to the rectangle, right and bottom do not, so a point on an edge shared
    // by two rectangles falls in just one.
    return px >= r.left && px < r.right && py >= r.top && py < r.bottom;
}

} // namespace

Trap::Trap(int32_t kindId)
{
    kind = kindId;
    id = World().traps.nextTrapId++;
}

Trap::~Trap()
{
    ForgetEditedTrap(this);
    // The qualified name says what happens anyway in a destructor: the derived part is already
    // gone, so an override of ReleaseGraphics cannot run here.
    Trap::ReleaseGraphics();
}

void Trap::SetScale(float sx, float sy)
{
    scale_x = sx;
    scale_y = sy;
}

void Trap::Activate(Flimb* /*by*/)
{
    activated = 1;
}

void Trap::Deactivate()
{
    activated = 0;
}

gfx::RECT Trap::GetBounds() const
{
    return BoundsAtScale(scale_x, scale_y);
}

gfx::RECT Trap::BoundsAtScale(float sx, float sy) const
{
    const int32_t cx = RoundToInt(x);
    const int32_t cy = RoundToInt(y);
    if (!sprite || sprite->frameWidth <= 0 || sprite->frameHeight <= 0)
        return gfx::RECT{cx - 16, cy - 16, cx + 16, cy + 16};
    // The frame scaled (width and height truncated, minus one), pivoted on the scaled hot
    // spot, turned through the angle table and placed at the position.
    const float w = static_cast<float>(Trunc(static_cast<float>(sprite->frameWidth) * sx)) - 1.0f;
    const float h = static_cast<float>(Trunc(static_cast<float>(sprite->frameHeight) * sy)) - 1.0f;
    const float hx = static_cast<float>(sprite->hotspotX) * sx;
    const float hy = static_cast<float>(sprite->hotspotY) * sy;
    const float s = SinDegF(rotation), c = CosDegF(rotation);
    // Corners are relative to the hot spot. A 32 x 32 frame with hot spot (16, 16), scale 1 and no
    // rotation spans -16 to 15; at x 100 that gives left 84 and right 115.
    const float corners[4][2] = {{-hx, -hy}, {w - hx, -hy}, {w - hx, h - hy}, {-hx, h - hy}};
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const float px = corners[i][0] * c - corners[i][1] * s;
        const float py = corners[i][0] * s + corners[i][1] * c;
        // The first corner seeds all four extremes. Without the i == 0 test the starting zeros
        // would pull the hot spot into every box.
        if (i == 0 || px < minX)
            minX = px;
        if (i == 0 || px > maxX)
            maxX = px;
        if (i == 0 || py < minY)
            minY = py;
        if (i == 0 || py > maxY)
            maxY = py;
    }
    // Floor comes before the truncation so that negative coordinates round down too: -0.5 gives
    // -1, not 0.
    auto at = [](float base, float offset) { return Trunc(std::floor(base + offset)); };
    return gfx::RECT{at(x, minX), at(y, minY), at(x, std::ceil(maxX)), at(y, std::ceil(maxY))};
}

std::optional<FlimbList> Trap::TestContact(Flimb* flimb, uint8_t filter, bool atPoint, int32_t px, int32_t py,
                                           const gfx::RECT* area)
{
    gfx::RECT rect;
    if (area) {
        rect = *area;
    } else {
        rect = GetBounds();
        // Only the trap's own bounds shrink; an area from the caller is used as given. The 32 x 32
        // box of a trap without a sprite becomes 12 x 12.
        if (pickup_mode) {
            rect.left += 10;
            rect.top += 10;
            rect.right -= 10;
            rect.bottom -= 10;
        }
    }
    const bool everyGroup = filter != 0;
    if (!flimb) {
        FlimbList found = atPoint ? FindFlimbsAtPoint(px, py, everyGroup)
                                  : FindFlimbsInArea(everyGroup, false, rect.left, rect.top, rect.right, rect.bottom);
        // An empty result becomes nullopt, so a returned list holds at least one flimb.
        if (found.empty())
            return std::nullopt;
        return found;
    }
    const gfx::RECT own = flimb->GetCurrentSprite();
    bool hit = false;
    if (atPoint) {
        hit = TrapPointInRect(own, px, py);
    } else {
        gfx::RECT ignored;
        hit = gfx::IntersectRect(&ignored, &own, &rect);
    }
    if (!hit)
        return std::nullopt;
    return FlimbList{flimb};
}

void Trap::RemapLinks(const std::vector<TrapIdPair>& pairs, int32_t /*dx*/, int32_t /*dy*/)
{
    // The inner loop does not stop at a match, so the order of pairs matters: with 5 to 7 followed
    // by 7 to 9, a link to 5 ends at 9.
    for (TrapLink& link : links)
        for (const TrapIdPair& pair : pairs)
            if (link.target_id == pair.oldId)
                link.target_id = pair.newId;
}

void Trap::ForgetObject(Flimb* flimb)
{
    // Cooldowns belong to the slot, not the flimb, so an entry left behind would hold back a later
    // flimb in the same slot.
    const int32_t slot = FlimbSlot(flimb);
    if (slot >= 0)
        cooldowns.erase(slot);
}

int32_t Trap::FlimbSlot(const Flimb* flimb)
{
    WorldState& world = World();
    const Flimb* first = world.flimbs.get();
    if (!flimb || !first || flimb < first || flimb >= first + kMaxFlimbs)
        return -1;
    return static_cast<int32_t>(flimb - first);
}

void Trap::NoteCooldown(const Flimb* flimb)
{
    const int32_t slot = FlimbSlot(flimb);
    if (slot >= 0)
        cooldowns[slot] = World().clock.updateCounter;
}

bool Trap::HasCooldown(const Flimb* flimb) const
{
    // Only the presence of an entry counts, not its age; a kind that wants its cooldowns to run
    // out must call ExpireCooldowns.
    const int32_t slot = FlimbSlot(flimb);
    return slot >= 0 && cooldowns.count(slot) != 0;
}

void Trap::ExpireCooldowns(uint32_t updates)
{
    const uint32_t now = World().clock.updateCounter;
    for (auto it = cooldowns.begin(); it != cooldowns.end();) {
        // With a stamp of 100 and 50 updates the entry survives through update 150 and goes at
        // 151.
        if (it->second + updates < now)
            it = cooldowns.erase(it);
        else
            ++it;
    }
}

void Trap::SetLink(const TrapLink& link)
{
    // Changes the first match, which is also the one FireEvent finds.
    for (TrapLink& existing : links) {
        if (existing.event_id == link.event_id) {
            existing.target_id = link.target_id;
            return;
        }
    }
    links.push_back(link);
}

void Trap::FireEvent(uint32_t eventId, Flimb* by, bool networked)
{
    const auto link = std::find_if(links.begin(), links.end(),
                                   [eventId](const TrapLink& l) { return l.event_id == eventId; });
    if (link == links.end())
        return;
    // Ids are looked up as signed numbers, so a larger target would turn negative in the cast.
    if (link->target_id > static_cast<uint32_t>(INT32_MAX))
        return;
    Trap* target = FindTrapById(static_cast<int32_t>(link->target_id));
    if (!target)
        return;
    OnBeforeEvent(target, eventId);
    // The networked path returns after sending, so the same event is not queued locally as well.
    if (networked) {
        SendTrapState(*target, 1, by ? by->id : -1);
        return;
    }
    QueueTrapActivation(target, by);
}

void Trap::ConsumePickup()
{
    if (!pickup_mode)
        return;
    const int32_t px = RoundToInt(x), py = RoundToInt(y);
    // Zero never counts down and the trap stays; a negative count returns without a sound.
    if (pickup_left <= 0) {
        // Unlimited pickups only sound.
        if (pickup_left == 0 && audible)
            PlayEffectAt(2, px, py);
        return;
    }
    // From 2 the count drops to 1 and the trap lives on; from 1 it reaches 0 and the trap ends
    // below.
    --pickup_left;
    if (audible)
        PlayEffectAt(2, px, py);
    if (pickup_left > 0)
        return;
    if (visible)
        SpawnParticlesFromImage(sprite, DisplayedFrame(), px, py, AngleToDirection(Trunc(rotation)),
                                scale_x, scale_y);
    alive = 0;
}

bool Trap::TryFall(int32_t distance, bool pushBack, int32_t probe)
{
    const uint8_t direction = AngleToDirection(Trunc(rotation));
    const bool alongY = direction == 0 || direction == 1;
    const float sign = (direction == 0 || direction == 3) ? 1.0f : -1.0f;
    // A reference, so the changes below move the trap itself. Directions 0 and 1 are +y and -y, 3
    // and 2 are +x and -x.
    float& axis = alongY ? y : x;
    // Uses scale_y on either axis. At y 100, direction 0, probe 16 and scale_y 2, the point tested
    // is y 132, whatever the fall distance.
    const float ahead = axis + sign * static_cast<float>(probe) * scale_y;
    const int32_t probeX = alongY ? Trunc(x) : Trunc(ahead);
    const int32_t probeY = alongY ? Trunc(ahead) : Trunc(y);
    Landscape* landscape = GameLandscape();
    // Without a landscape the point counts as empty and the trap falls.
    const uint8_t material = landscape ? landscape->HitTestPoint(probeX, probeY) : 0;
    if (material == 0) {
        axis += sign * static_cast<float>(distance);
        AddTrapToDrawList(this);
        return true;
    }
    if (pushBack) {
        axis -= sign * static_cast<float>(distance);
        AddTrapToDrawList(this);
    }
    return false;
}

float Trap::SnapRotation90() const
{
    if (!std::isfinite(rotation))
        return 0.0f;
    // 44 gives 0 and 45 gives 90; 350 rounds to 360 and wraps to 0. Negative angles are not
    // wrapped: -100 gives -90.
    float snapped = std::round(rotation / 90.0f) * 90.0f;
    if (snapped >= 360.0f)
        snapped = 0.0f;
    return snapped;
}

void Trap::HashCommonState(StateHasher& hasher) const
{
    hasher.Add(x);
    hasher.Add(y);
    hasher.Add(rotation);
    hasher.Add(scale_x);
    hasher.Add(scale_y);
    hasher.Add(visible);
    hasher.Add(activated);
    hasher.Add(enabled);
    hasher.Add(pickup_mode);
    hasher.Add(pickup_left);
    hasher.Add(allow_fall);
    // Each count goes in before its entries, keeping the links apart from the cooldowns. Link
    // order affects the hash; cooldowns come out of the map sorted by slot, whatever order they
    // were noted in.
    hasher.Add(static_cast<uint32_t>(links.size()));
    for (const TrapLink& link : links) {
        hasher.Add(link.event_id);
        hasher.Add(link.target_id);
    }
    hasher.Add(static_cast<uint32_t>(cooldowns.size()));
    for (const auto& [slot, stamp] : cooldowns) {
        hasher.Add(slot);
        hasher.Add(stamp);
    }
}

std::unique_ptr<Trap> Trap::Duplicate() const
{
    std::unique_ptr<Trap> copy = Create(kind);
    if (!copy)
        return nullptr;
    const uint32_t ownId = copy->id;
    // Create has already loaded graphics. They are released before the fields change, because the
    // sprite pointer is later cleared without a release.
    copy->ReleaseGraphics();
    copy->zorder = zorder;
    copy->flimborder = flimborder;
    copy->renderUnderShadow = renderUnderShadow;
    copy->alive = alive;
    copy->visible = visible;
    copy->activated = activated;
    copy->animating = animating;
    copy->pickup_mode = pickup_mode;
    copy->floating_pickup = floating_pickup;
    copy->pickup_left = pickup_left;
    copy->allow_fall = allow_fall;
    copy->alpha = alpha;
    copy->scale_x = scale_x;
    copy->scale_y = scale_y;
    copy->tint = tint;
    copy->registration = registration;
    copy->links = links; // fresh records of the same values
    copy->rotation = rotation;
    copy->enabled = enabled;
    copy->audible = audible;
    copy->frame = frame;
    copy->x = x;
    copy->y = y;
    copy->cooldowns = cooldowns;
    // Kind fields may bring along the source's id, sprite or running state, so the id is restored,
    // the sprite cleared and ResetRuntime called afterwards. TelePortTrap, for one, empties its
    // pending list there. LoadGraphics comes last, when the settings are in place.
    copy->CopyKindFields(*this);
    copy->id = ownId;
    copy->sprite = nullptr;
    copy->ResetRuntime();
    copy->LoadGraphics();
    return copy;
}

Trap* FindTrapById(int32_t id)
{
    return static_cast<Trap*>(FindWorldTrap(id));
}

std::vector<Trap*> GetTrapsOfKind(uint32_t kind)
{
    std::vector<Trap*> traps;
    for (WorldTrap* trap : WorldTrapsOfKind(kind))
        traps.push_back(static_cast<Trap*>(trap));
    return traps;
}

void ResendHoverTrapStates()
{
    // Asking also clears the trap's pending motion, so each true answer must be followed by a
    // send. The 0 requests no activation and -1 names no flimb.
    for (Trap* trap : GetTrapsOfKind(kTrapHover))
        if (trap->TakeMotionForResend())
            SendTrapState(*trap, 0, -1);
}
