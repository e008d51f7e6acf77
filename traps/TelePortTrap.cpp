/*
 * Sends touching flimbs to a destination, at once for a pickup or a preview, otherwise through a
 * queue that squeezes them out and unfolds them at the other end. Update first advances the queue,
 * then looks for new contacts and lets the trap fall, so a flimb queued now is first animated in
 * the next update. The queue holds plain flimb pointers and pins each flimb's position until its
 * animation ends. An installed trap with a solid base also keeps that base stamped in the
 * landscape, and must move the stamp when it moves.
 */
#include "traps/TelePortTrap.h"

#include "app/SimMath.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"
#include "world/SimulationState.h"
#include "media/AnimSurface.h"
#include "media/Draw2D.h"
#include "traps/TrapFactory.h"
#include "traps/TrapKindHelpers.h"
#include "world/Flimb.h"
#include "world/Landscape.h"
#include "world/StateHash.h"
#include "world/TrapSpecs.h"
#include "world/ViewServices.h"
#include "world/WorldState.h"

#include <algorithm>
#include <cmath>

namespace {

const TrapKindRegistration kTelePortTrapRegistration(TelePortTrap::kKind,
                                         [] { return std::unique_ptr<Trap>(new TelePortTrap()); });

const char* const kModeNames[3] = {"Absolute", "Relative", "RelativeLocal"};
constexpr int kBaseMaterial = 2;
constexpr int kTelePortMaterial = 5;
constexpr uint32_t kNeutralTint = 0xFF808080u;

int16_t ToCoordinate(int64_t v)
{
    // Flimb coordinates are stored in 16 bits, so a target of 40000 becomes 32767 instead of
    // wrapping to a negative position.
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

} // namespace

TelePortTrap::TelePortTrap() : Trap(kKind)
{
    animating = 1;
}

TelePortTrap::~TelePortTrap()
{
    TelePortTrap::ReleaseGraphics();
    pending.clear();
}

const char* TelePortTrap::ModeName(int32_t value)
{
    return value >= 0 && value < 3 ? kModeNames[value] : kModeNames[0];
}

void TelePortTrap::MoveToDestination(Flimb& flimb) const
{
    // 64-bit sums keep a large offset from overflowing before the clamp.
    int64_t nx = flimb.x, ny = flimb.y;
    switch (mode) {
    case kAbsolute:
        nx = destx;
        ny = desty;
        break;
    case kRelative:
        nx += destx;
        ny += desty;
        break;
    case kRelativeLocal:
        // The horizontal offset follows the walking direction: with destx 50, a flimb at 200 goes
        // to 250 when walkSpeed is positive and to 150 otherwise, a speed of 0 included.
        nx += flimb.walkSpeed > 0 ? destx : -static_cast<int64_t>(destx);
        ny += desty;
        break;
    default:
        break;
    }
    // The previous position moves too, so the jump does not look like movement across the land
    // between.
    flimb.x = flimb.prevX = ToCoordinate(nx);
    flimb.y = flimb.prevY = ToCoordinate(ny);
}

void TelePortTrap::ContactPoint(int32_t& px, int32_t& py) const
{
    // The distance grows with the trap's height: at scale_y 2 the point lies 50 pixels from the
    // position, so a trap at (100, 200) in the default direction tests (100, 150).
    const int32_t d = TruncToInt(scale_y * 25.0f);
    px = TruncToInt(x);
    py = TruncToInt(y);
    switch (TrapGravityDirection(*this)) {
    case 1: py += d; break;
    case 2: px += d; break;
    case 3: px -= d; break;
    default: py -= d; break;
    }
}

std::optional<FlimbList> TelePortTrap::TestContact(Flimb* flimb, uint8_t filter, bool atPoint, int32_t px,
                                                   int32_t py, const gfx::RECT* area)
{
    if (pickup_mode)
        return Trap::TestContact(flimb, filter, atPoint, px, py, area);
    int32_t cx = 0, cy = 0;
    ContactPoint(cx, cy);
    // An installed trap tests its own contact point whatever point or area the caller passed; only
    // a pickup honours them.
    return Trap::TestContact(flimb, filter, true, cx, cy, nullptr);
}

void TelePortTrap::Activate(Flimb* by)
{
    if (by)
        MoveToDestination(*by);
}

void TelePortTrap::OnFlimbContact(Flimb* flimb)
{
    if (!flimb || !enabled)
        return;
    if (flimb->IsOverTrapKind())
        return;
    // A flimb with this attribute is still teleported, but it neither fires the event nor uses up
    // the pickup.
    if (!(flimb->attributes & kAttrQuietEnd)) {
        FireEvent(0, flimb, false);
        ConsumePickup();
    }
    // The Quantum Time preview's copy is shown at its destination; the trap keeps no entry.
    if (pickup_mode || IsPreviewFlimb(flimb)) {
        MoveToDestination(*flimb);
        return;
    }
    // A flimb may have only one entry, or two animations would pin it to different places and
    // scale it twice per update.
    for (const TeleportEntry& entry : pending)
        if (entry.flimb == flimb)
            return;
    TeleportEntry entry;
    entry.flimb = flimb;
    entry.time = World().clock.gameTime;
    entry.holdX = flimb->x;
    entry.holdY = flimb->y;
    entry.savedFall = static_cast<uint8_t>(flimb->fallDistance);
    pending.push_back(entry);
}

void TelePortTrap::AnimateQueue()
{
    for (auto it = pending.begin(); it != pending.end();) {
        TeleportEntry& entry = *it;
        Flimb& flimb = *entry.flimb;
        entry.time = World().clock.gameTime;
        // The position and fall distance are written back every update, so whatever moved the
        // flimb in between has no effect while it is queued.
        flimb.x = flimb.prevX = ToCoordinate(entry.holdX);
        flimb.y = flimb.prevY = ToCoordinate(entry.holdY);
        flimb.fallDistance = entry.savedFall;
        const float c = static_cast<float>(entry.step);
        auto advance = [&](float scaleX) {
            flimb.alpha = static_cast<uint8_t>(std::clamp(TruncToInt(scaleX * 255.0f), 64, 255));
            int next = entry.step + 1;
            // Rounding up to an even number makes the step go 0, 2, 4 and so on. The alpha set
            // above never drops below 64, so the flimb stays faintly visible.
            next += next & 1;
            entry.step = static_cast<uint8_t>(next);
        };
        if (entry.phase == 0) {
            const float t = c - 3.0f;
            // The width first bulges, then collapses while the height stretches. From step 0 it is
            // 1.167, peaks at 1.358 on steps 2 and 4, is 0.212 at step 10 and would be negative at
            // step 12, which ends this phase.
            flimb.drawScaleY = 0.618f + 0.023875f * t * t;
            flimb.drawScaleX = 1.382f - 0.023875f * t * t;
            if (flimb.drawScaleX > 0.0f) {
                advance(flimb.drawScaleX);
            } else {
                flimb.drawScaleX = 0.0f;
                entry.phase = 1;
                entry.step = 0;
                // The jump happens at zero width, where it cannot be seen. The hold position must
                // then take the new place, or the next update would pull the flimb back.
                MoveToDestination(flimb);
                entry.holdX = flimb.x;
                entry.holdY = flimb.y;
                entry.savedScale = flimb.drawScaleY;
            }
            ++it;
            continue;
        }
        const float t = c - 8.0f;
        const float previous = flimb.drawScaleX;
        // At step 0 the factor t * t / 64 is 1, so the height starts from the one saved at the
        // jump and the two phases join without a break.
        flimb.drawScaleY = 0.618f + (entry.savedScale - 0.618f) * t * t * 0.015625f;
        flimb.drawScaleX = 1.382f - 0.02159375f * t * t;
        // A width below 1 occurs both while unfolding and while settling, so the comparison with
        // the last width tells them apart. Step 2 gives 0.605 and is still growing; step 14 gives
        // 0.605 again but is shrinking, which ends the animation.
        if (flimb.drawScaleX > 1.0f || flimb.drawScaleX >= previous || previous <= 0.0f) {
            advance(flimb.drawScaleX);
            ++it;
            continue;
        }
        flimb.drawScaleX = 1.0f;
        flimb.drawScaleY = 1.0f;
        flimb.alpha = 255;
        // Erasing returns the following entry, so this path does not advance the iterator itself.
        it = pending.erase(it);
    }
}

void TelePortTrap::Update()
{
    // The queue runs even when the trap is disabled; otherwise flimbs already inside would be left
    // squeezed and half transparent.
    AnimateQueue();
    if (!enabled)
        return;
    AdvanceFrame();
    if (remaining != 0) {
        if (auto touching = TestContact(nullptr, 1, false, 0, 0, nullptr)) {
            if (audible && !touching->empty())
                PlayEffectAt(36, touching->front()->x, touching->front()->y);
            for (Flimb* flimb : *touching) {
                // With 2 teleports left and three flimbs touching, the third is left alone. A
                // negative count never reaches 0 and means no limit.
                if (remaining == 0)
                    break;
                if (remaining > 0)
                    --remaining;
                OnFlimbContact(flimb);
            }
        }
    }
    if (allow_fall && !(pickup_mode && floating_pickup)) {
        const int32_t oldX = RoundToInt(x), oldY = RoundToInt(y);
        TryFall(2, false, 1);
        if (solid_base && !pickup_mode && (RoundToInt(x) != oldX || RoundToInt(y) != oldY)) {
            // The old stamp is cleared first, because after a short fall the two overlap and
            // clearing later would cut into the new one.
            StampBase(oldX, oldY, true);
            StampBase(RoundToInt(x), RoundToInt(y), false);
        }
    }
}

void TelePortTrap::ForgetObject(Flimb* flimb)
{
    Trap::ForgetObject(flimb);
    // AnimateQueue follows the stored pointer without checking it, so entries of a forgotten flimb
    // have to go.
    pending.remove_if([flimb](const TeleportEntry& entry) { return entry.flimb == flimb; });
}

void TelePortTrap::RemapLinks(const std::vector<TrapIdPair>& pairs, int32_t dx, int32_t dy)
{
    Trap::RemapLinks(pairs, dx, dy);
    if (mode == kAbsolute) {
        // An absolute destination is a map position and shifts with the moved traps: (300, 200)
        // moved by (50, 0) becomes (350, 200). Relative offsets stay as they are.
        destx += dx;
        desty += dy;
    }
}

void TelePortTrap::StampBase(int32_t px, int32_t py, bool clear)
{
    Landscape* landscape = GameLandscape();
    if (!landscape || !baseImage)
        return;
    // The mask has one bit per material. Clearing passes only the base material's bit, so other
    // land under the image survives.
    landscape->BashPrimitive(baseImage, clear ? 0 : kBaseMaterial, scale_x, scale_y, rotation,
                             clear ? (1u << kBaseMaterial) : static_cast<uint32_t>(-1), BashOptions{}, kNeutralTint,
                             false, nullptr, static_cast<float>(px), static_cast<float>(py));
}

void TelePortTrap::StampLand()
{
    if (solid_base && !pickup_mode)
        StampBase(RoundToInt(x), RoundToInt(y), false);
}

void TelePortTrap::StampIntoLandscape(Landscape& landscape, float factor)
{
    // As a mask, -7 has every bit set except 1 and 2, so with zorder set those two materials are
    // left out. The factor scales size and position together, which keeps the parts aligned.
    const uint32_t affected = zorder ? static_cast<uint32_t>(-7) : static_cast<uint32_t>(-1);
    const bool fixed = !pickup_mode && solid_base;
    auto stamp = [&](const AnimSurface* image) {
        if (image)
            landscape.BashPrimitive(image, kTelePortMaterial, scale_x * factor, scale_y * factor, rotation, affected,
                                    BashOptions{}, 0xFF000000u | (tint & 0xFFFFFFu), false, nullptr, x * factor,
                                    y * factor);
    };
    if (fixed)
        stamp(backImage);
    stamp(sprite);
    if (fixed) {
        stamp(frontImage);
        stamp(baseImage);
    }
}

void TelePortTrap::DrawBack()
{
    if (pickup_mode || !solid_base || !backImage)
        return;
    Draw2D::SignedAddScope signedAdd;
    SheetDraw how = TrapSheetLook(*this);
    DrawSheet(backImage, static_cast<float>(RoundToInt(x)), static_cast<float>(RoundToInt(y)), how);
}

void TelePortTrap::Draw()
{
    if (!pickup_mode && solid_base) {
        // The blend scope ends with this block, before the base draws the sprite.
        Draw2D::SignedAddScope signedAdd;
        SheetDraw how = TrapSheetLook(*this);
        const float px = static_cast<float>(RoundToInt(x)), py = static_cast<float>(RoundToInt(y));
        DrawSheet(frontImage, px, py, how);
        DrawSheet(baseImage, px, py, how);
    }
    Trap::Draw();
}

bool TelePortTrap::DrawEditorLinks(MapObject* filter, bool draw)
{
    const bool linked = Trap::DrawEditorLinks(filter, draw);
    if (!draw || filter)
        return linked;
    float fromX = x, fromY = y;
    WorldToScreen(fromX, fromY);
    auto mark = [&](float tx, float ty) {
        WorldToScreen(tx, ty);
        Draw2D::DrawLine(fromX, fromY, tx, ty, 0xFFFFFF00u);
    };
    switch (mode) {
    case kAbsolute:
        mark(static_cast<float>(destx), static_cast<float>(desty));
        break;
    case kRelative:
        mark(x + static_cast<float>(destx), y + static_cast<float>(desty));
        break;
    case kRelativeLocal:
        // The side depends on how the arriving flimb walks, so both possible targets are marked.
        mark(x + static_cast<float>(destx), y + static_cast<float>(desty));
        mark(x - static_cast<float>(destx), y + static_cast<float>(desty));
        break;
    default:
        break;
    }
    return linked;
}

void TelePortTrap::Save(xmlNode* node) const
{
    if (!node)
        return;
    Trap::Save(node);
    AppendTrapInt(node, "destx", destx);
    AppendTrapInt(node, "desty", desty);
    AppendTrapChild(node, "mode", ModeName(mode));
    AppendTrapInt(node, "solid_base", solid_base ? 1 : 0);
    AppendTrapInt(node, "teleport_max", teleport_max);
}

void TelePortTrap::Load(xmlNode* node, xmlNode* defaults, int32_t loadMode)
{
    Trap::Load(node, defaults, loadMode);
    if (!node)
        return;
    destx = XmlGetTagInt(node, "destx", defaults, destx);
    desty = XmlGetTagInt(node, "desty", defaults, desty);
    const std::string modeName = XmlGetTagText(node, "mode", defaults);
    // A missing or unknown name falls back to Absolute.
    mode = kAbsolute;
    for (int32_t i = 0; i < 3; ++i)
        if (modeName == kModeNames[i])
            mode = i;
    solid_base = XmlGetTagBool(node, "solid_base", defaults) ? 1 : 0;
    teleport_max = XmlGetTagInt(node, "teleport_max", defaults, teleport_max);
    // A maximum of 0 becomes -1, no limit, while 3 gives three teleports. Loading restarts the
    // count, since Save writes only the maximum.
    remaining = teleport_max == 0 ? -1 : teleport_max;
    // LoadGraphics skips sheets that are already there, so the old ones must be released first or
    // a change of pickup_mode would keep the wrong images.
    ReleaseGraphics();
    LoadGraphics();
}

void TelePortTrap::ReleaseGraphics()
{
    Trap::ReleaseGraphics();
    ReleaseSheet(baseImage);
    ReleaseSheet(frontImage);
    ReleaseSheet(backImage);
}

void TelePortTrap::LoadGraphics()
{
    if (pickup_mode) {
        if (!sprite)
            LoadPickupGraphics();
        return;
    }
    if (!baseImage)
        baseImage = LoadTrapSprites("base", kind);
    if (!frontImage)
        frontImage = LoadTrapSprites("front", kind);
    if (!backImage)
        backImage = LoadTrapSprites("back", kind);
    if (!sprite)
        sprite = LoadTrapSprites("sheet", kind);
}

void TelePortTrap::HashState(StateHasher& hasher) const
{
    hasher.Add(mode);
    hasher.Add(solid_base);
    hasher.Add(destx);
    hasher.Add(desty);
    hasher.Add(teleport_max);
    hasher.Add(remaining);
    hasher.Add(static_cast<uint32_t>(pending.size()));
    for (const TeleportEntry& entry : pending) {
        // The slot stands in for the pointer, because addresses differ between runs and would make
        // equal states hash differently.
        hasher.Add(static_cast<int32_t>(FlimbSlot(entry.flimb)));
        hasher.Add(entry.savedScale);
        hasher.Add(entry.step);
        hasher.Add(entry.phase);
        hasher.Add(entry.holdX);
        hasher.Add(entry.holdY);
        hasher.Add(entry.savedFall);
    }
}

void TelePortTrap::CopyKindFields(const Trap& source)
{
    // Queued flimbs are not copied, or two traps would animate the same flimb. The images are left
    // out because each trap releases its own.
    const auto& from = static_cast<const TelePortTrap&>(source);
    mode = from.mode;
    solid_base = from.solid_base;
    destx = from.destx;
    desty = from.desty;
    teleport_max = from.teleport_max;
    remaining = from.remaining;
}
