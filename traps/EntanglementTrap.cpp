/*
 * Runs a two-pad machine that pairs flimbs. Update drops riders that have left the world, sits out
 * the rest period, then either advances the shock or lets FillPads look for riders. FillPads
 * starts the shock once both riders stand exactly on their target points; Complete links and frees
 * them and starts the rest. A negative shockFrame means waiting for riders. Zero or more means a
 * shock is running and needs both riders, so losing one leads to AbortShock.
 */
#include "traps/EntanglementTrap.h"

#include "app/SimMath.h"
#include "world/Directions.h"
#include "world/SimulationState.h"
#include "world/GameHooks.h"
#include "media/AnimSurface.h"
#include "traps/CreatureSupport.h"
#include "traps/TrapFactory.h"
#include "traps/TrapKindHelpers.h"
#include "world/Flimb.h"
#include "world/FlimbQueries.h"
#include "world/StateHash.h"
#include "world/TrapSpecs.h"
#include "world/ViewServices.h"
#include "world/WorldState.h"

#include <cstdlib>

namespace {

const TrapKindRegistration kEntanglementTrapRegistration(EntanglementTrap::kKind,
                                         [] { return std::unique_ptr<Trap>(new EntanglementTrap); });

constexpr uint8_t kEntanglementRidingDevice = 20;
constexpr int16_t kNoPartner = -1;

// Faces the flimb away from its partner: towards negative x (or y) on the left pad.
void FaceAway(Flimb& flimb, bool leftPad)
{
    // Taking the magnitude first cancels the earlier facing: with gravity 0, a speed of 3 or -3
    // becomes -3 on the left pad and 3 on the right. For gravities other than 0 and 2 the signs
    // swap.
    const int8_t speed = static_cast<int8_t>(std::abs(flimb.walkSpeed));
    const bool negative = (flimb.gravity == 0 || flimb.gravity == 2) == leftPad;
    flimb.walkSpeed = negative ? static_cast<int8_t>(-speed) : speed;
}

} // namespace

EntanglementTrap::EntanglementTrap() : Trap(kKind)
{
    animating = 1;
}

EntanglementTrap::~EntanglementTrap()
{
    EntanglementTrap::ReleaseGraphics();
}

void EntanglementTrap::CopyKindFields(const Trap& source)
{
    // The shock sheet is left out because it is an owned reference: a shared one would be released
    // by both traps. LoadGraphics gets the copy its own.
    const auto& other = static_cast<const EntanglementTrap&>(source);
    leftPad = other.leftPad;
    rightPad = other.rightPad;
    lastShot = other.lastShot;
    shockFrame = other.shockFrame;
    resting = other.resting;
}

void EntanglementTrap::ReleaseGraphics()
{
    Trap::ReleaseGraphics();
    ReleaseSheet(shockSprite);
}

void EntanglementTrap::LoadGraphics()
{
    if (!sprite)
        sprite = LoadTrapSprites("base", kind);
    if (!shockSprite)
        shockSprite = LoadTrapSprites("shock", kind);
}

void EntanglementTrap::PadPosition(int32_t whichSide, int32_t& px, int32_t& py) const
{
    px = RoundToInt(x);
    py = RoundToInt(y);
    OffsetByDirection(TrapGravityDirection(*this), px, py, whichSide * kPadOffset, 0);
}

void EntanglementTrap::ForgetObject(Flimb* flimb)
{
    Trap::ForgetObject(flimb);
    if (!flimb)
        return;
    if (flimb == leftPad)
        leftPad = nullptr;
    if (flimb == rightPad)
        rightPad = nullptr;
    // Tested after the removed flimb is dropped from its pad, so AbortShock touches only the
    // survivor.
    if (shockFrame >= 0 && (!leftPad || !rightPad))
        AbortShock();
}

void EntanglementTrap::AbortShock()
{
    for (Flimb* survivor : {leftPad, rightPad})
        if (survivor)
            survivor->SetType(kWalk);
    leftPad = rightPad = nullptr;
    shockFrame = -1;
}

void EntanglementTrap::Complete()
{
    Flimb& left = *leftPad;
    Flimb& right = *rightPad;
    // While it lasts, the link also keeps both flimbs off the pads, since FillPads skips any flimb
    // with a partner.
    left.linkedId = right.id;
    FaceAway(left, true);
    if (left.IsSelected() && !right.IsSelected())
        SendHighlight(right.id, true);
    right.linkedId = left.id;
    FaceAway(right, false);
    if (right.IsSelected() && !left.IsSelected())
        SendHighlight(left.id, true);
    left.SetType(kWalk);
    right.SetType(kWalk);
    leftPad = rightPad = nullptr;
    resting = 1;
    lastShot = World().clock.updateCounter;
    shockFrame = -1;
}

void EntanglementTrap::TakePad(Flimb& flimb, int32_t whichSide)
{
    (whichSide < 0 ? leftPad : rightPad) = &flimb;
    flimb.SetType(kEntanglementRidingDevice);
    int32_t px = 0, py = 0;
    PadPosition(whichSide, px, py);
    flimb.targetX = static_cast<int16_t>(px);
    flimb.targetY = static_cast<int16_t>(py);
    FireEvent(0, &flimb, false);
    if (audible)
        PlayEffectAt(kPadSound, flimb.x, flimb.y);
}

void EntanglementTrap::FillPads()
{
    const uint8_t direction = TrapGravityDirection(*this);
    gfx::RECT area = GetBounds();
    InsetRectByDirection(gfx::RECT{40, 0, 40, 20}, direction, area);
    const int32_t cx = RoundToInt(x), cy = RoundToInt(y);
    for (Flimb* flimb : FindFlimbsInArea(true, false, area.left, area.top, area.right, area.bottom)) {
        if (flimb->scale != 1.0f || flimb->linkedId != kNoPartner || flimb->gravity != direction)
            continue;
        int32_t rx = flimb->x - cx, ry = flimb->y - cy;
        UnrotateVectorByDirection(direction, rx, ry);
        // With the offset turned back to direction 0, the left pad takes rx from -61 to -43 and
        // the right pad from 43 to 61. The pointer tests keep one flimb from holding both pads.
        if (!leftPad && flimb != rightPad && rx <= 0 && std::abs(-kPadOffset - rx) < kPadReach)
            TakePad(*flimb, -1);
        else if (!rightPad && flimb != leftPad && rx >= 0 && std::abs(kPadOffset - rx) < kPadReach)
            TakePad(*flimb, 1);
    }
    if (!leftPad || !rightPad)
        return;
    // Both riders must match their targets exactly; until then the pads stay taken and the test
    // repeats at each enabled update.
    const bool arrived = leftPad->x == leftPad->targetX && leftPad->y == leftPad->targetY &&
                         rightPad->x == rightPad->targetX && rightPad->y == rightPad->targetY;
    if (!arrived)
        return;
    leftPad->SetGroupAnimation(1, 0);
    rightPad->SetGroupAnimation(1, 12);
    shockFrame = 0;
    FireEvent(1, nullptr, false);
    if (audible)
        PlayEffectAt(kShockSound, cx, cy);
}

void EntanglementTrap::Update()
{
    if (leftPad && !leftPad->InWorld())
        leftPad = nullptr;
    if (rightPad && !rightPad->InWorld())
        rightPad = nullptr;
    if (shockFrame >= 0 && (!leftPad || !rightPad)) {
        AbortShock(); // a padded flimb died during the shock: the survivor goes this update
        return;
    }
    if (resting) {
        // A shot at update 100 keeps the machine resting through update 164; update 165 clears the
        // flag and carries on in the same call.
        if (World().clock.updateCounter - lastShot <= kRestUpdates)
            return;
        resting = 0;
    }
    if (!enabled)
        return;
    AdvanceFrame();
    if (shockFrame >= 0) {
        // The counter moves in steps of two: 0 becomes 1 and is rounded up to 2, so kShockEnd, 34,
        // is reached after 17 updates. The odd frames are left for Draw.
        ++shockFrame;
        shockFrame += shockFrame & 1;
    }
    if (shockFrame >= kShockEnd) {
        Complete();
        return;
    }
    if (shockFrame < 0)
        FillPads();
}

void EntanglementTrap::Draw()
{
    Trap::Draw();
    if (shockFrame < 0 || !shockSprite)
        return;
    int32_t shown = shockFrame;
    // A picture drawn between two updates shows the odd frame, such as 5 after 4. Only the local
    // copy changes, because shockFrame is hashed state that drawing must not alter.
    if ((shown & 1) == 0 && InBetweenFrame())
        ++shown;
    SheetDraw how = TrapSheetLook(*this);
    how.frame = std::min(shown, shockSprite->frameCount - 1);
    DrawSheetInWorld(shockSprite, static_cast<float>(RoundToInt(x)), static_cast<float>(RoundToInt(y)), how, true);
}

void EntanglementTrap::HashState(StateHasher& hasher) const
{
    // Slots stand in for the pointers, whose addresses can differ from run to run.
    hasher.Add(FlimbSlot(leftPad));
    hasher.Add(FlimbSlot(rightPad));
    hasher.Add(lastShot);
    hasher.Add(shockFrame);
    hasher.Add(resting);
}
