/*
 * Changes the size of flimbs in one of two ways chosen by pickup_mode: a gate swaps a walking
 * flimb between sizeIn and sizeOut by its direction, while a pickup moves it one step up or down.
 * Load reads the sizes and rebuilds the graphics; LoadGraphics ends in SetSizes, which picks the
 * gate's images and mirroring. Update moves the effect on, gathers touching flimbs through
 * TestContact and passes those without a cooldown to OnFlimbContact. A mirrored gate uses the
 * opposite pair's images with scale_x flipped, so bounds and drawing must both follow the flag.
 */
#include "traps/SizeTrap.h"

#include "app/Log.h"
#include "app/Random.h"
#include "app/SimMath.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"
#include "world/SimulationState.h"
#include "world/EditorOpen.h"
#include "media/AnimSurface.h"
#include "media/Draw2D.h"
#include "traps/TrapFactory.h"
#include "traps/TrapKindHelpers.h"
#include "world/Flimb.h"
#include "world/StateHash.h"
#include "world/TrapSpecs.h"
#include "world/WorldState.h"

#include <algorithm>
#include <cmath>

namespace {

const TrapKindRegistration kSizeTrapRegistration(SizeTrap::kKind, [] { return std::unique_ptr<Trap>(new SizeTrap()); });

constexpr float kTiny = 0.5f, kNormal = 1.0f, kLarge = 2.0f;

bool IsPair(float in, float out, float a, float b)
{
    return in == a && out == b;
}

// The digit of the gate's images and whether they are mirrored; 0 for no pair.
int GateImages(float in, float out, bool& mirrored)
{
    // Opposite pairs share a number, so three image sets serve six pairs: 1.0 to 2.0 gives 2
    // unmirrored, 2.0 to 1.0 gives 2 mirrored. Exact float comparison works because SetSizes
    // passes values RoundSize has already turned into these constants.
    const struct {
        float in, out;
        int n;
        bool mirrored;
    } table[] = {{kTiny, kNormal, 3, false}, {kNormal, kTiny, 3, true}, {kNormal, kLarge, 2, false},
                 {kLarge, kNormal, 2, true}, {kTiny, kLarge, 1, false}, {kLarge, kTiny, 1, true}};
    for (const auto& row : table) {
        if (row.in == in && row.out == out) {
            mirrored = row.mirrored;
            return row.n;
        }
    }
    mirrored = false;
    return 0;
}

} // namespace

SizeTrap::SizeTrap() : Trap(kKind)
{
    animating = 1;
}

SizeTrap::~SizeTrap()
{
    SizeTrap::ReleaseGraphics();
}

// Rounds upwards between the sizes, not to the nearest: 0.6 becomes 1.0 and 1.1 becomes 2.0.
// Values below 0.5 become 0.5.
float SizeTrap::RoundSize(float value)
{
    if (value == kTiny || value == kNormal)
        return value;
    // Written as a negated comparison so that NaN, for which value > kTiny is false, also ends as
    // 0.5.
    if (!(value > kTiny))
        return kTiny;
    if (value < kNormal)
        return kNormal;
    return kLarge;
}

void SizeTrap::SetSizes(float in, float out)
{
    if (pickup_mode) {
        sizeIn = in;
        sizeOut = out;
        return;
    }
    // The old images go before the lookup, so a pair without images does not keep those of the
    // former sizes. The effect sheet stays, as it does not depend on them.
    Trap::ReleaseGraphics();
    ReleaseSheet(backImage);
    sizeIn = RoundSize(in);
    sizeOut = RoundSize(out);
    bool mirror = false;
    const int n = GateImages(sizeIn, sizeOut, mirror);
    mirrored = mirror ? 1 : 0;
    if (n == 0) {
        WriteLog("ERROR: trapsize combo not suppoted!\n");
        return;
    }
    backImage = LoadTrapSprites(StringPrintf("%d-back", n).c_str(), kind);
    sprite = LoadTrapSprites(StringPrintf("%d-front", n).c_str(), kind);
}

gfx::RECT SizeTrap::GetBounds() const
{
    if (!mirrored)
        return Trap::GetBounds();
    // The base box of the mirrored sprite.
    auto& self = const_cast<SizeTrap&>(*this);
    // The flip lasts just for the base call and is undone before returning, so callers find
    // scale_x unchanged.
    const float kept = self.scale_x;
    self.scale_x = -kept;
    const gfx::RECT bounds = Trap::GetBounds();
    self.scale_x = kept;
    return bounds;
}

std::optional<FlimbList> SizeTrap::TestContact(Flimb* flimb, uint8_t filter, bool /*atPoint*/, int32_t /*px*/,
                                               int32_t /*py*/, const gfx::RECT* /*area*/)
{
    const uint8_t direction = TrapGravityDirection(*this);
    if (pickup_mode) {
        gfx::RECT rect = GetBounds();
        int32_t dx = 0, dy = 0;
        if (floating_pickup) {
            const int32_t d = TruncToInt(scale_x * -12.0f);
            switch (direction) {
            case 0: dx = d; break;
            case 1: dx = -d; break;
            case 2: dy = d; break;
            default: dy = -d; break;
            }
        } else {
            // At scale 1 both are -8; subtracted from left and top and added to right and bottom,
            // they shrink the box by 8 on each side.
            dx = TruncToInt(scale_x * -8.0f);
            dy = TruncToInt(scale_y * -8.0f);
        }
        rect.left -= dx;
        rect.right += dx;
        rect.top -= dy;
        rect.bottom += dy;
        return Trap::TestContact(flimb, filter, false, 0, 0, &rect);
    }
    int32_t px = TruncToInt(x), py = TruncToInt(y);
    // Gates between Normal and Large test a point moved sideways. With direction 0, a Normal to
    // Large gate at (100, 200) tests (109, 190), and a Large to Normal one there tests (91, 190).
    const int32_t shift = IsPair(sizeIn, sizeOut, kNormal, kLarge) ? 9
                          : IsPair(sizeIn, sizeOut, kLarge, kNormal) ? -9
                                                                     : 0;
    switch (direction) {
    case 0: py -= 10, px += shift; break;
    case 1: py += 10, px += shift; break;
    case 2: px += 10, py -= shift; break;
    default: px -= 10, py -= shift; break;
    }
    return Trap::TestContact(flimb, filter, true, px, py, nullptr);
}

void SizeTrap::OnFlimbContact(Flimb* flimb)
{
    if (!flimb)
        return;
    // Flimbs with this attribute are resized like others, but neither use up a pickup nor start
    // the gate's effect and sound.
    const bool quiet = (flimb->attributes & kAttrQuietEnd) != 0;
    if (pickup_mode) {
        const float before = flimb->scale;
        // A flimb already at the last size in this direction keeps its scale, and the check below
        // then leaves the pickup unconsumed.
        if (sizeOut == kLarge)
            flimb->scale = before == kTiny ? kNormal : before == kNormal ? kLarge : before;
        else
            flimb->scale = before == kNormal ? kTiny : before == kLarge ? kNormal : before;
        if (flimb->scale != before && !quiet)
            ConsumePickup();
        // The Quantum Time preview's copy leaves no cooldown behind.
        if (!IsPreviewFlimb(flimb))
            NoteCooldown(flimb);
        return;
    }
    // A flimb that has passed still walks the same way but has the other size, so with two
    // different sizes neither branch matches again and the gate needs no cooldown.
    if (flimb->scale == sizeIn && flimb->walkSpeed > 0) {
        flimb->scale = sizeOut;
        flimb->x = static_cast<int16_t>(flimb->x + 8);
    } else if (flimb->scale == sizeOut && flimb->walkSpeed < 0) {
        flimb->scale = sizeIn;
        flimb->x = static_cast<int16_t>(flimb->x - 8);
    } else {
        return;
    }
    if (!quiet) {
        effectPlaying = 1;
        effectFrame = 0;
        effectStart = World().clock.gameTime;
        if (audible)
            PlayEffectAt(28, RoundToInt(x), RoundToInt(y));
    }
    flimb->SetType(kWalk, false, 0);
}

void SizeTrap::Update()
{
    if (effectPlaying) {
        // Moves two frames on and stays even: 0 gives 1, made up to 2, then 2 gives 3, made up to
        // 4.
        uint32_t next = effectFrame + 1;
        next += next & 1u;
        effectFrame = next;
        if (!effectSheet || effectFrame >= static_cast<uint32_t>(std::max(0, effectSheet->frameCount)))
            effectPlaying = 0;
    }
    AdvanceFrame();
    if (auto touching = TestContact(nullptr, 1, false, 0, 0, nullptr)) {
        if (!touching->empty())
            FireEvent(0, touching->front(), false);
        for (Flimb* flimb : *touching) {
            // Renewing the cooldown while contact lasts keeps a flimb that stays on a pickup from
            // being resized again. Expiry comes after the loop, so the renewal is in place first.
            if (HasCooldown(flimb))
                NoteCooldown(flimb);
            else
                OnFlimbContact(flimb);
        }
    }
    ExpireCooldowns(20);
}

void SizeTrap::DrawBack()
{
    if (pickup_mode || !backImage)
        return;
    Draw2D::SignedAddScope signedAdd;
    SheetDraw how = TrapSheetLook(*this);
    how.scaleX = mirrored ? -scale_x : scale_x;
    DrawSheet(backImage, static_cast<float>(RoundToInt(x)), static_cast<float>(RoundToInt(y)), how);
}

void SizeTrap::Draw()
{
    if (pickup_mode) {
        Trap::Draw();
        return;
    }
    if (effectPlaying && effectSheet) {
        Draw2D::SignedAddScope signedAdd;
        SheetDraw how = TrapSheetLook(*this);
        how.frame = PairedDisplayFrame(effectSheet, static_cast<int>(effectFrame));
        how.scaleX = mirrored ? -scale_x : scale_x;
        DrawSheet(effectSheet, static_cast<float>(RoundToInt(x)), static_cast<float>(RoundToInt(y)), how);
    }
    const float kept = scale_x;
    if (mirrored)
        scale_x = -kept;
    Trap::Draw();
    scale_x = kept;
}

void SizeTrap::Save(xmlNode* node) const
{
    if (!node)
        return;
    Trap::Save(node);
    AppendTrapChild(node, "size-in", StringPrintf("%.4f", static_cast<double>(sizeIn)));
    AppendTrapChild(node, "size-out", StringPrintf("%.4f", static_cast<double>(sizeOut)));
}

void SizeTrap::Load(xmlNode* node, xmlNode* defaults, int32_t mode)
{
    Trap::Load(node, defaults, mode);
    if (!node)
        return;
    sizeIn = XmlGetTagFloatInRange(node, "size-in", defaults, sizeIn, kMinFlimbScale, kMaxFlimbScale);
    sizeOut = XmlGetTagFloatInRange(node, "size-out", defaults, sizeOut, kMinFlimbScale, kMaxFlimbScale);
    // For a pickup sizeOut acts as a switch, 2.0 to grow and anything else to shrink, so other
    // values settle as 0.5.
    if (pickup_mode && sizeOut != kLarge)
        sizeOut = kTiny;
    // Release must come first: LoadGraphics keeps a pickup sprite it already has, though the
    // loaded sizes may call for another.
    ReleaseGraphics();
    LoadGraphics();
}

void SizeTrap::ReleaseGraphics()
{
    Trap::ReleaseGraphics();
    ReleaseSheet(backImage);
    ReleaseSheet(effectSheet);
}

void SizeTrap::LoadGraphics()
{
    if (pickup_mode) {
        if (!sprite) {
            const bool grow = sizeOut == kLarge;
            const char* name = floating_pickup ? (grow ? "pickup-float-grow" : "pickup-float-shrink")
                                               : (grow ? "pickup-grow" : "pickup-shrink");
            sprite = LoadTrapSprites(name, kind);
            if (sprite && !LevelEditorOpen() && sprite->frameCount > 0)
                frame = static_cast<uint8_t>(DrawRand() % sprite->frameCount); // looks only
        }
        SetSizes(sizeIn, sizeOut);
        return;
    }
    if (!effectSheet)
        effectSheet = LoadTrapSprites("effect", kind);
    SetSizes(sizeIn, sizeOut);
}

void SizeTrap::HashState(StateHasher& hasher) const
{
    hasher.Add(sizeIn);
    hasher.Add(sizeOut);
    hasher.Add(mirrored);
    hasher.Add(effectFrame);
    hasher.Add(effectPlaying);
}

void SizeTrap::CopyKindFields(const Trap& source)
{
    // The cast is unchecked, so source must be a SizeTrap. The sheet pointers stay out because
    // each trap releases its own.
    const auto& from = static_cast<const SizeTrap&>(source);
    sizeIn = from.sizeIn;
    sizeOut = from.sizeOut;
    mirrored = from.mirrored;
    effectFrame = from.effectFrame;
    effectStart = from.effectStart;
    effectPlaying = from.effectPlaying;
}
