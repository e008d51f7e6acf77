/*
 * Catches a flimb in one of two claws and spawns copies of it at the other. Update moves the state
 * from idle through opening and copying to closing and back to idle: TryCatch starts it, clawFrame
 * paces the changes and UpdateCopying spends the stock of copies. The held flimb is a borrowed
 * pointer in source, which ForgetObject and Update clear once the flimb is gone. Positions are
 * written for an upright trap and turned to its gravity by OffsetPoint and CatchArea. DrawBack and
 * Draw split the parts into two layers by the same state.
 */
#include "traps/CopierTrap.h"

#include "app/SimMath.h"
#include "app/XmlUtil.h"
#include "world/Directions.h"
#include "world/SimulationState.h"
#include "world/FlimbSpawning.h"
#include "media/AnimSurface.h"
#include "traps/CreatureSupport.h"
#include "traps/TrapFactory.h"
#include "traps/TrapKindHelpers.h"
#include "traps/TrapKindXml.h"
#include "world/Flimb.h"
#include "world/FlimbQueries.h"
#include "world/Landscape.h"
#include "world/StateHash.h"
#include "world/TrapSpecs.h"
#include "world/WorldState.h"

#include <algorithm>
#include <climits>

namespace {

const TrapKindRegistration kCopierTrapRegistration(CopierTrap::kKind, [] { return std::unique_ptr<Trap>(new CopierTrap); });

// Indexed by the Sheet values, so the order of the names has to follow that enumeration.
constexpr const char* kSheetNames[CopierTrap::kSheetCount] = {"base",        "crystal",     "glow",       "shock",
                                                              "claws_back",  "claws_front", "claws_side", "lasers"};
constexpr int32_t kClawX = 105;
constexpr int32_t kHoldLift = -20;
constexpr uint8_t kRidingDevice = 20;
constexpr uint8_t kReleasedByCopier = 13;
constexpr uint8_t kCopySpawnType = 21;
constexpr int kNodeMaterial = 7;
constexpr uint32_t kNodeColour = 0x05808080u;

// The next even frame after `frame`, back to 0 at `count`.
int32_t NextEvenFrame(int32_t frame, int32_t count)
{
    // From 4 it goes to 6 and from 3 to 4; with a count of 10, frame 8 goes back to 0.
    int32_t next = frame + 1;
    next += next & 1;
    return next >= count ? 0 : next;
}

} // namespace

CopierTrap::CopierTrap() : Trap(kKind) {}

CopierTrap::~CopierTrap()
{
    CopierTrap::ReleaseGraphics();
}

void CopierTrap::CopyKindFields(const Trap& other)
{
    const auto& from = static_cast<const CopierTrap&>(other);
    updatesPerCopy = from.updatesPerCopy;
    numCopies = from.numCopies;
    showBase = from.showBase;
    // The copy refers to the same flimb as the original; it does not get one of its own.
    source = from.source;
    side = from.side;
    clawFrame = from.clawFrame;
    copyCountdown = from.copyCountdown;
    releaseTimer = from.releaseTimer;
    lastRelease = from.lastRelease;
    glowLevel = from.glowLevel;
    glowStep = from.glowStep;
    state = from.state;
    nextState = from.nextState;
}

void CopierTrap::ReleaseGraphics()
{
    Trap::ReleaseGraphics();
    for (AnimSurface*& sheet : sheets)
        ReleaseSheet(sheet);
}

void CopierTrap::LoadGraphics()
{
    if (!sprite)
        sprite = LoadTrapSprites("core", kind);
    for (int i = 0; i < kSheetCount; ++i)
        if (!sheets[size_t(i)])
            sheets[size_t(i)] = LoadTrapSprites(kSheetNames[i], kind, source ? source->group : 0);
    // Without the side sheet this gives -1, which the opening step takes as fully open and
    // DrawPart clamps to 0.
    if (state == kIdle)
        clawFrame = SheetFrames(kClawsSide) - 1; // closed (a copy keeps its source's claws)
}

void CopierTrap::LoadGroupSheets(uint8_t group)
{
    // The crystal and the glow take the caught flimb's group; the other sheets stay loaded as they
    // are.
    for (Sheet sheet : {kCrystal, kGlow}) {
        ReleaseSheet(sheets[sheet]);
        sheets[sheet] = LoadTrapSprites(kSheetNames[sheet], kind, group);
    }
}

int32_t CopierTrap::SheetFrames(Sheet sheet) const
{
    const AnimSurface* image = sheets[sheet];
    return image ? image->frameCount : 0;
}

void CopierTrap::OffsetPoint(int32_t dx, int32_t dy, int32_t& px, int32_t& py) const
{
    // The offsets start from the rounded position and are turned by the gravity direction, so
    // callers can write them as if the trap stood upright.
    px = RoundToInt(x);
    py = RoundToInt(y);
    OffsetByDirection(TrapGravityDirection(*this), px, py, dx, dy);
}

void CopierTrap::ClawTip(int32_t whichSide, int32_t& tx, int32_t& ty) const
{
    OffsetPoint(whichSide < 0 ? -106 : 102, -145, tx, ty);
}

gfx::RECT CopierTrap::CatchArea(int32_t whichSide) const
{
    // The boxes are 60 wide and centred 105 to either side, the same distance at which the claws
    // are drawn and hold a flimb.
    const gfx::RECT offsets = whichSide < 0 ? gfx::RECT{-135, -40, -75, 5} : gfx::RECT{75, -40, 135, 5};
    return RotateRectByDirection(offsets, TrapGravityDirection(*this), RoundToInt(x), RoundToInt(y));
}

void CopierTrap::Deactivate()
{
    Trap::Deactivate();
    // An empty stock prevents new catches and, while copying, starts the release countdown, so a
    // held flimb is let go after the hold rather than at once.
    numCopies = 0;
}

void CopierTrap::ForgetObject(Flimb* flimb)
{
    Trap::ForgetObject(flimb);
    if (flimb && flimb == source)
        source = nullptr;
}

void CopierTrap::StampLand()
{
    Landscape* land = GameLandscape();
    if (!land)
        return;
    // Marks both claw tips in the terrain. Update calls this again after land at the holding tip
    // has forced a release.
    for (int32_t whichSide : {-1, 1}) {
        int32_t tx = 0, ty = 0;
        ClawTip(whichSide, tx, ty);
        land->BashPrimitiveFileAt(kNodeMaterial, kNodeImage, BashOptions{}, kAllMaterials, scale_x, scale_y, rotation,
                                  true, kNodeColour, Landscape::kCacheLookup | Landscape::kCacheStore, false, tx, ty);
    }
}

void CopierTrap::LetGo()
{
    if (source)
        source->SetType(kReleasedByCopier);
    // The state is left alone: UpdateCopying sees the missing source and closes once the claws'
    // cycle comes round.
    source = nullptr;
}

void CopierTrap::MakeCopy()
{
    int32_t cx = 0, cy = 0;
    // The minus sign puts the copy at the claw opposite the source: held at 105 on the right, it
    // is copied at 105 on the left.
    OffsetPoint(-kClawX * side, kHoldLift, cx, cy);
    if (audible)
        PlayEffectAt(kCopySound, cx, cy);
    FlimbSpawnArgs args;
    args.x = cx;
    args.y = cy;
    args.group = source->group;
    args.size = 1;
    // Facing is the sign of the source's walking speed, 0 for one that stands still.
    args.facing = static_cast<int8_t>(source->walkSpeed > 0 ? 1 : source->walkSpeed < 0 ? -1 : 0);
    args.gravity = TrapGravityDirection(*this);
    args.attributes = 0;
    args.type = kCopySpawnType;
    args.energy = static_cast<uint16_t>(source->energy);
    args.ai = source->autoBehaviour;
    args.originTrap = id;
    args.count = numCopies;
    SpawnFlimb(args);
    // The lowest int cannot be decremented without overflow, so the count stops there.
    if (numCopies != INT_MIN)
        --numCopies; // a negative stock never reaches 0
    copyCountdown = updatesPerCopy;
    // Restarted by each copy, so the hold before the release is counted from the last one made.
    releaseTimer = kReleaseHold;
}

void CopierTrap::UpdateCopying()
{
    // Closing waits for frame 0 or 1, so a running claw cycle is finished first and the closing
    // animation starts from the open end.
    if ((!source || nextState != kCopying) && clawFrame <= 1)
        state = kClosing;
    else
        clawFrame = NextEvenFrame(clawFrame, SheetFrames(kClawsFront));
    if (source && numCopies != 0) {
        // A copy when the countdown has run out; with updates_per_copy 1, one every update.
        if (copyCountdown <= 0)
            MakeCopy();
        // The decrement also runs in the update that made a copy, which spaces copies exactly
        // updatesPerCopy apart: 30 becomes 29 at once and reaches 0 thirty updates after the copy.
        --copyCountdown;
    }
    if (numCopies == 0) {
        --releaseTimer;
        // Tested for exactly 0, so the release happens once even though the timer goes on counting
        // below it.
        if (releaseTimer == 0 && source)
            LetGo();
    }
}

void CopierTrap::Catch(Flimb& flimb, int32_t whichSide)
{
    source = &flimb;
    side = whichSide;
    glowStep = kGlowStep;
    int32_t hx = 0, hy = 0;
    OffsetPoint(kClawX * side, kHoldLift, hx, hy);
    // The previous position is set along with the current one, so the jump into the claw does not
    // count as movement.
    flimb.x = flimb.prevX = static_cast<int16_t>(hx);
    flimb.y = flimb.prevY = static_cast<int16_t>(hy);
    flimb.targetX = flimb.x; // a rider is pulled to its move target: the claws hold it there
    flimb.targetY = flimb.y;
    flimb.SetType(kRidingDevice, false, 2);
    nextState = state = kOpening;
    FireEvent(0, &flimb, false);
    // The first copy comes in the first copying update, as soon as the claws have opened.
    copyCountdown = 0;
    releaseTimer = kReleaseHold; // a deactivation before the first copy still lets it go
    LoadGroupSheets(flimb.group);
}

void CopierTrap::TryCatch()
{
    // lastRelease is set when land at the claw tip forces a release; the guard then keeps the trap
    // from catching the same flimb again straight away.
    if (numCopies == 0 || World().clock.updateCounter <= lastRelease + kCatchGuard)
        return;
    const uint8_t direction = TrapGravityDirection(*this);
    for (int32_t whichSide : {1, -1}) {
        const gfx::RECT area = CatchArea(whichSide);
        const FlimbList inside = FindFlimbsInArea(true, false, area.left, area.top, area.right, area.bottom);
        if (inside.empty())
            continue; // only an empty right area lets the left one be searched
        // The flimb has to share the trap's gravity. If the right area holds only flimbs of
        // another gravity, nothing is caught in this update, whatever stands on the left.
        for (Flimb* flimb : inside)
            if (flimb->gravity == direction) {
                Catch(*flimb, whichSide);
                break;
            }
        return;
    }
}

void CopierTrap::StepGlow()
{
    if (glowStep == 0)
        return;
    glowLevel += glowStep;
    // The level swings between 0 and kGlowTop. It turns upwards again only while copying; in other
    // states it fades to 0 and the step becomes 0, which ends the glow until the next catch.
    if (glowLevel >= kGlowTop) {
        glowLevel = kGlowTop;
        glowStep = -std::abs(glowStep);
    } else if (glowLevel <= 0) {
        glowLevel = 0;
        glowStep = state == kCopying ? kGlowStep : 0;
    }
}

void CopierTrap::Update()
{
    if (source) {
        int32_t tx = 0, ty = 0;
        ClawTip(side, tx, ty);
        const Landscape* land = GameLandscape();
        if (land && land->HitTestPoint(tx, ty) != 0) { // land has grown into the tip
            LetGo();
            StampLand();
            lastRelease = World().clock.updateCounter;
            // Leaves before the state machine, so the claws and the glow stand still for this
            // update.
            return;
        }
    }
    if (source && !source->InWorld())
        source = nullptr;
    const int32_t sideFrames = SheetFrames(kClawsSide);
    switch (state) {
    case kCopying: UpdateCopying(); break;
    case kClosing:
        // A sheet of fewer than two frames has nothing to close.
        if (sideFrames < 2 || (clawFrame | 1) == sideFrames - 1)
            state = kIdle;
        else
            clawFrame = NextEvenFrame(clawFrame, sideFrames);
        break;
    case kOpening:
        if (clawFrame <= 1) {
            nextState = state = kCopying;
        } else {
            // Opening runs the same frames downwards in even steps: from 9 to 8, 6, 4, 2 and 0,
            // after which copying begins.
            clawFrame = (clawFrame - 1) & ~1;
            if (clawFrame < 0)
                clawFrame = sideFrames - 1;
        }
        break;
    default: TryCatch(); break;
    }
    // Runs after the state step and in whichever state results, so the glow can fade out while the
    // claws close.
    StepGlow();
}

void CopierTrap::DrawPart(Sheet sheet, int32_t frameIndex, int32_t dx, int32_t dy, bool mirrored, uint8_t partAlpha)
{
    AnimSurface* image = sheets[sheet];
    if (!image)
        return;
    int32_t px = 0, py = 0;
    OffsetPoint(dx, dy, px, py);
    SheetDraw how = TrapSheetLook(*this);
    // clawFrame is shared by sheets of different lengths, so the index is clamped to the one being
    // drawn.
    how.frame = std::clamp(frameIndex, 0, std::max(0, image->frameCount - 1));
    how.scaleX = mirrored ? -scale_x : scale_x;
    // The part's opacity is scaled by the trap's: 128 of 255 on a trap at 128 gives 64.
    how.alpha = static_cast<uint8_t>(partAlpha * alpha / 255);
    DrawSheetInWorld(image, static_cast<float>(px), static_cast<float>(py), how, true);
}

void CopierTrap::DrawBack()
{
    if (showBase)
        DrawPart(kBase, 0, 0, 0, false, 255);
    for (int32_t whichSide : {-1, 1}) {
        const bool mirrored = whichSide < 0;
        DrawPart(kClawsBack, 0, kClawX * whichSide, 0, mirrored, 255);
        // The shock shows only at the claw that holds the source, while the side claws make way
        // for the front ones that Draw adds.
        if (state == kCopying && source && whichSide == side)
            DrawPart(kShock, clawFrame, kClawX * whichSide, kHoldLift, mirrored, 255);
        if (state != kCopying)
            DrawPart(kClawsSide, clawFrame, kClawX * whichSide, 0, mirrored, 255);
    }
    if (sprite) {
        SheetDraw how = TrapSheetLook(*this);
        how.frame = 0;
        DrawSheetInWorld(sprite, static_cast<float>(RoundToInt(x)), static_cast<float>(RoundToInt(y)), how, true);
    }
    DrawPart(kCrystal, 0, 0, -70, false, 255);
    if (glowLevel != 0)
        DrawPart(kGlow, 0, 0, -70, false, static_cast<uint8_t>(std::clamp(glowLevel, 0, 255)));
}

void CopierTrap::StampIntoLandscape(Landscape& landscape, float factor)
{
    constexpr int kTrapMaterial = 5;
    const uint32_t affected = zorder ? static_cast<uint32_t>(-7) : static_cast<uint32_t>(-1);
    const uint32_t colour = 0xFF000000u | (tint & 0xFFFFFFu);
    // A frame of a shared sheet through a copy of its layout: the sheet's own frame stays.
    const auto stamp = [&](const AnimSurface* image, int32_t frameIndex, int32_t dx, int32_t dy, bool mirrored) {
        if (!image || !image->bitmap)
            return;
        AnimSurface frame;
        AnimSurface::CopyFrameLayout(*image, frame);
        frame.SetFrame(frameIndex);
        int32_t px = 0, py = 0;
        OffsetPoint(dx, dy, px, py);
        // The size and the offset position take the same factor, which keeps the parts in their
        // places at a reduced scale.
        landscape.BashPrimitive(&frame, kTrapMaterial, (mirrored ? -scale_x : scale_x) * factor, scale_y * factor,
                                rotation, affected, BashOptions{}, colour, false, nullptr, float(px) * factor,
                                float(py) * factor);
    };
    if (showBase)
        stamp(sheets[kBase], 0, 0, 0, false);
    // The claws are stamped closed whatever state the trap is in.
    const int32_t closed = std::max(0, SheetFrames(kClawsSide) - 1);
    for (int32_t whichSide : {-1, 1}) {
        stamp(sheets[kClawsBack], 0, kClawX * whichSide, 0, whichSide < 0);
        stamp(sheets[kClawsSide], closed, kClawX * whichSide, 0, whichSide < 0);
    }
    stamp(sprite, 0, 0, 0, false);
    stamp(sheets[kCrystal], 0, 0, -70, false);
}

void CopierTrap::Draw()
{
    if (state != kCopying)
        return;
    if (source)
        DrawPart(kLasers, clawFrame, 0, -70, side < 0, 255);
    for (int32_t whichSide : {-1, 1})
        DrawPart(kClawsFront, clawFrame, kClawX * whichSide, 0, whichSide < 0, 255);
}

void CopierTrap::Save(xmlNode* node) const
{
    Trap::Save(node);
    if (!node)
        return;
    AppendKindChild(node, "updates_per_copy", updatesPerCopy);
    AppendKindChild(node, "num_copies", numCopies);
    AppendKindChild(node, "show_base", showBase);
}

void CopierTrap::Load(xmlNode* node, xmlNode* defaults, int32_t /*mode*/)
{
    // The caller's mode is ignored and the base loads in full.
    Trap::Load(node, defaults, kTrapLoadAll);
    if (!node)
        return;
    updatesPerCopy = XmlGetTagInt(node, "updates_per_copy", defaults, 0);
    numCopies = XmlGetTagInt(node, "num_copies", defaults, 0);
    showBase = XmlGetTagBool(node, "show_base", defaults) ? 1 : 0;
    // Set after the base has loaded, so it overrides the zorder that was there.
    zorder = 0;
}

void CopierTrap::HashState(StateHasher& hasher) const
{
    hasher.Add(updatesPerCopy);
    hasher.Add(numCopies);
    hasher.Add(showBase);
    // The flimb enters the hash as a slot number, since an address would differ between runs that
    // are otherwise equal.
    hasher.Add(FlimbSlot(source));
    hasher.Add(side);
    hasher.Add(clawFrame);
    hasher.Add(copyCountdown);
    hasher.Add(releaseTimer);
    hasher.Add(lastRelease);
    hasher.Add(glowLevel);
    hasher.Add(glowStep);
    hasher.Add(state);
    hasher.Add(nextState);
}
