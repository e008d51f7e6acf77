/*
 * Moves a ball pixel by pixel along the surface of the landscape, round corners and over ceilings,
 * and kills the flimbs it touches. Each Update runs a number of steps, and each step turns the
 * picture towards the side the ball clings to, looks for victims if killing is on, then crawls.
 * The side field links the steps: Crawl sets it and TurnTowardsSide derives the angle from it,
 * while a ball that has lost its hold falls by that angle. A kill stamps the clock, and the ball
 * then rests until the digest time is over.
 */
#include "traps/BallTrap.h"

#include "app/Random.h"
#include "app/SimMath.h"
#include "app/XmlUtil.h"
#include "world/Directions.h"
#include "world/SimulationState.h"
#include "media/AnimSurface.h"
#include "traps/CreatureSupport.h"
#include "traps/TrapFactory.h"
#include "traps/TrapKindHelpers.h"
#include "traps/TrapKindXml.h"
#include "world/Flimb.h"
#include "world/FlimbParticles.h"
#include "world/Landscape.h"
#include "world/StateHash.h"
#include "world/TrapDraw.h"
#include "world/TrapSpecs.h"
#include "world/ViewServices.h"
#include "world/WorldServices.h"
#include "world/WorldState.h"

#include <algorithm>
#include <cmath>

namespace {

const TrapKindRegistration kBallTrapRegistration(BallTrap::kKind, [] { return std::unique_ptr<Trap>(new BallTrap); });

// Sheets with this fps value hold their frames in pairs, the odd one of each being the in-between
// picture chosen in Draw.
constexpr int32_t kPairedFrames = 26;
constexpr int32_t kWallPixels = 4;
constexpr float kTurnStep = 10.0f;

// H(p) of the crawl: the point is solid or beyond a wall edge.
bool Solid(int32_t px, int32_t py)
{
    const Landscape* land = GameLandscape();
    // Without a landscape nothing is solid, so the ball finds no support and falls.
    return land && land->HitTestPoint(px, py) != 0;
}

int32_t Centre(int32_t a, int32_t b)
{
    // The sum is made in 64 bits so that large coordinates cannot overflow; the result rounds
    // towards zero.
    return static_cast<int32_t>((static_cast<int64_t>(a) + b) / 2);
}

} // namespace

BallTrap::BallTrap() : Trap(kKind) {}

void BallTrap::CopyKindFields(const Trap& source)
{
    // The cast is unchecked, so the source must be a BallTrap. The side and pause go along, so a
    // copy made in mid-crawl clings and rests like its source.
    const auto& other = static_cast<const BallTrap&>(source);
    ballClock = other.ballClock;
    ballKill = other.ballKill;
    ballSpeed = other.ballSpeed;
    side = other.side;
    pauseStamp = other.pauseStamp;
    prevX = other.prevX;
    prevY = other.prevY;
}

void BallTrap::LoadSpriteAtRandomFrame(Trap& trap)
{
    // A sprite already loaded is kept, but the frame is drawn anew on every call, from DrawRand
    // and not from the simulation's SimRand.
    if (!trap.sprite)
        trap.sprite = LoadTrapSprites(nullptr, trap.kind);
    if (trap.sprite && trap.sprite->frameCount > 0)
        trap.frame = static_cast<uint8_t>(DrawRand() % trap.sprite->frameCount);
}

void BallTrap::LoadGraphics()
{
    LoadSpriteAtRandomFrame(*this);
}

bool BallTrap::Digesting(uint32_t update) const
{
    // A stamp of 0 means no kill yet. The unsigned difference stays right when the counter wraps:
    // a stamp of 0xFFFFFFFE and an update of 3 give 5.
    return pauseStamp != 0 && update - pauseStamp < kDigestUpdates;
}

void BallTrap::Shatter()
{
    if (!alive)
        return;
    // The particles need the sprite and position of the whole ball. The alive check above makes a
    // second call do nothing.
    SpawnParticlesFromImage(sprite, frame, RoundToInt(x), RoundToInt(y), TrapGravityDirection(*this), scale_x, scale_y);
    alive = 0;
    enabled = 0;
}

void BallTrap::Activate(Flimb* by)
{
    if (by)
        OnFlimbContact(by);
}

void BallTrap::OnFlimbContact(Flimb* flimb)
{
    if (!flimb || !flimb->InWorld())
        return;
    // Preview copies and quiet flimbs just vanish: no particles, no sound and no digest pause.
    if (IsPreviewFlimb(flimb) || (flimb->attributes & kAttrQuietEnd)) {
        ClearInWorld(*flimb);
        return;
    }
    // The flimb's picture is broken up before it is taken out of the world.
    AtomizeFlimbSprite(*flimb, true, false, nullptr, 2, 2);
    ClearInWorld(*flimb);
    pauseStamp = World().clock.updateCounter;
    if (audible)
        PlayEffectAt(kKillSound, flimb->x, flimb->y);
}

bool BallTrap::Touches(const Flimb& flimb) const
{
    if (!flimb.InWorld() || !flimb.IsAlive())
        return false;
    gfx::RECT body = flimb.GetCurrentSprite();
    const int32_t side6 = TruncToInt(6.0f * flimb.scale), bottom4 = TruncToInt(4.0f * flimb.scale);
    // Shrinks the body by 6 pixels at the sides and head and 4 at the feet, at scale 1, so a mere
    // brush with the sprite's edge does not kill. The ball's own box turns with the trap's gravity
    // direction, not with the side it crawls on.
    InsetRectByDirection(gfx::RECT{side6, side6, side6, bottom4}, flimb.gravity & 3, body);
    const gfx::RECT own =
        RotateRectByDirection(gfx::RECT{-19, -22, 19, 0}, TrapGravityDirection(*this), RoundToInt(x), RoundToInt(y));
    gfx::RECT overlap;
    if (!gfx::IntersectRect(&overlap, &body, &own))
        return false;
    const Landscape* land = GameLandscape();
    if (!land)
        return true;
    // Overlapping boxes are not enough: a probe result of 4 or more between the two centres counts
    // as a wall and spares the flimb.
    return land->ProbeSolid(Centre(body.left, body.right), Centre(body.top, body.bottom), Centre(own.left, own.right),
                            Centre(own.top, own.bottom)) < kWallPixels;
}

void BallTrap::TurnTowardsSide()
{
    // A NaN or infinity would survive the steps below and leave the ball without a usable angle.
    if (!std::isfinite(rotation))
        rotation = 0.0f;
    if (rotation >= 360.0f)
        rotation -= 360.0f;
    else if (rotation < 0.0f)
        rotation += 360.0f;
    rotation = std::fmod(rotation, 360.0f); // a value from a file may lie further out
    if (rotation < 0.0f)
        rotation += 360.0f;
    const bool clockwise = ballClock != 0;
    float target = 0.0f;
    switch (side) {
    case kBehind: target = clockwise ? 270.0f : 90.0f; break;
    case kAbove: target = 180.0f; break;
    case kAhead: target = clockwise ? 90.0f : 270.0f; break;
    default: target = 0.0f; break;
    }
    // From 350 to a target of 0 the difference is -350, folded to 10, so the ball turns on to 360
    // and the next call wraps that to 0, instead of turning back 35 steps.
    float difference = target - rotation; // the shorter way round, within (-180, 180]
    while (difference > 180.0f)
        difference -= 360.0f;
    while (difference <= -180.0f)
        difference += 360.0f;
    if (difference == 0.0f)
        return;
    // Both ways are equally long here, so the target decides: from 270 to 90 the ball goes down to
    // 260, other half turns go up.
    if (difference == 180.0f || difference == -180.0f)
        difference = target == 90.0f ? -kTurnStep : kTurnStep;
    if (std::fabs(difference) <= kTurnStep)
        rotation += difference; // the last part of the turn lands on the side's angle
    else
        rotation += difference > 0.0f ? kTurnStep : -kTurnStep;
}

void BallTrap::KillTouching()
{
    std::optional<FlimbList> near = TestContact(nullptr, 1, false, 0, 0, nullptr);
    if (!near)
        return;
    // TestContact gives the candidates and Touches the exact answer. The event fires first, while
    // the flimb is still in the world. Several flimbs can die in one call.
    for (Flimb* flimb : *near) {
        if (!Touches(*flimb))
            continue;
        FireEvent(0, flimb, false);
        OnFlimbContact(flimb);
    }
}

void BallTrap::Crawl()
{
    const int32_t d = ballClock ? 1 : -1;
    // These stay at the starting point throughout the step. After move(d, 0), Solid(px + d, py +
    // 1) therefore looks beneath the new place.
    const int32_t px = RoundToInt(x), py = RoundToInt(y);
    auto move = [this](int32_t dx, int32_t dy) {
        x += static_cast<float>(dx);
        y += static_cast<float>(dy);
    };
    bool supported = false;
    switch (side) {
    case kBelow: supported = Solid(px, py + 1); break;
    case kBehind: supported = Solid(px - d, py); break;
    case kAbove: supported = Solid(px, py - 1); break;
    default: supported = Solid(px + d, py); break;
    }
    // With nothing to hold, the ball falls one pixel by its present angle and the step ends; the
    // new side is tested in the next step.
    if (!supported) {
        switch (AngleToDirection(TruncToInt(rotation))) {
        case 1: move(0, -1), side = kAbove; break;
        case 2: move(-1, 0), side = kAhead; break;
        case 3: move(1, 0), side = kBehind; break;
        default: move(0, 1), side = kBelow; break;
        }
        return;
    }
    // With d = 1 the ball goes right on a floor, down with the wall behind it, left under a
    // ceiling and up with the wall ahead, so it circles a block clockwise; d = -1 mirrors this.
    switch (side) {
    case kBelow:
        if (!Solid(px + d, py)) {
            move(d, 0);
            // The floor ends here. From (10, 20) with d = 1 the ball goes to (11, 21) and clings
            // to the old floor pixel (10, 21), now behind it.
            if (!Solid(px + d, py + 1)) {
                move(0, 1);
                side = kBehind;
            }
        } else if (Solid(px, py - 1)) {
            side = kAbove;
        } else if (Solid(px + d, py - 1)) {
            move(0, -1);
            side = kAhead;
        } else {
            // Only the pixel ahead is solid and the one above it is free: a slope, climbed without
            // changing sides.
            move(d, -1);
        }
        break;
    case kBehind:
        if (Solid(px, py + 1) && Solid(px + d, py)) {
            side = kAhead;
        } else if (Solid(px, py + 1)) {
            move(d, 0);
            if (Solid(px + d, py + 1))
                side = kBelow;
            else
                move(0, 1);
        } else if (Solid(px - d, py + 1)) {
            move(0, 1);
        } else {
            // The wall ends below, so the ball slips under its last pixel, which then lies above
            // it.
            move(-d, 1);
            side = kAbove;
        }
        break;
    case kAbove:
        if (!Solid(px - d, py)) {
            move(-d, 0);
            if (!Solid(px - d, py - 1)) {
                move(0, -1);
                side = kAhead;
            }
        } else if (Solid(px, py + 1)) {
            side = kBelow;
        } else if (Solid(px - d, py + 1)) {
            move(0, 1);
            side = kBehind;
        } else {
            move(-d, 1);
        }
        break;
    default: // kAhead
        if (!Solid(px, py - 1)) {
            if (!Solid(px + d, py - 1)) {
                // At the top of the wall the ball steps onto the pixel it was clinging to, which
                // becomes its floor.
                move(d, -1);
                side = kBelow;
            } else {
                move(0, -1);
            }
        } else if (Solid(px - d, py)) {
            side = kBehind;
        } else {
            move(-d, 0);
            if (Solid(px - d, py - 1))
                side = kAbove;
            else
                move(0, -1);
        }
        break;
    }
}

void BallTrap::Update()
{
    AdvanceFrame();
    if (!enabled)
        return;
    // Taken before the digest check, so a resting ball shows no leftover movement in Draw.
    prevX = x;
    prevY = y;
    if (Digesting(World().clock.updateCounter))
        return;
    const uint8_t steps = static_cast<uint8_t>(ballSpeed); // one byte: at most 255 steps
    // The digest pause is not checked between steps, so after a kill the ball still finishes this
    // update's steps. Victims are sought before the crawl, at the place the last step reached.
    for (uint8_t step = 0; step < steps; ++step) {
        TurnTowardsSide();
        if (ballKill)
            KillTouching();
        Crawl();
    }
    AddTrapToDrawList(this);
}

void BallTrap::Draw()
{
    if (!sprite)
        return;
    float px = x, py = y;
    // A digesting ball shakes by up to two pixels in the picture only; its real position stays.
    if (Digesting(World().clock.updateCounter)) {
        px += static_cast<float>(DrawRand() % 5 - 2);
        py += static_cast<float>(DrawRand() % 5 - 2);
    }
    int32_t shown = frame;
    if (animating && sprite->fps == kPairedFrames && InBetweenFrame() && (shown & 1) == 0)
        ++shown;
    // In-between frames are drawn half an update ahead: moved from 100 to 104, the ball appears at
    // 106.
    if (shown & 1) {
        px += (x - prevX) / 2.0f;
        py += (y - prevY) / 2.0f;
    }
    SheetDraw how = TrapSheetLook(*this);
    how.frame = shown;
    // A negative scale mirrors the picture for a ball crawling the other way.
    how.scaleX = ballClock ? scale_x : -scale_x;
    DrawSheetInWorld(sprite, px, py, how, true);
}

void BallTrap::Save(xmlNode* node) const
{
    Trap::Save(node);
    if (!node)
        return;
    // The side and the pause stamp are not written, so a crawl under way is not restored from the
    // file.
    AppendKindChild(node, "ball_clock", ballClock);
    AppendKindChild(node, "ball_kill", ballKill);
    AppendKindChild(node, "ball_speed", ballSpeed);
}

void BallTrap::Load(xmlNode* node, xmlNode* defaults, int32_t mode)
{
    Trap::Load(node, defaults, mode);
    if (!node)
        return;
    // Without a tag the ball goes clockwise and does not kill, whatever it did before, while a
    // missing speed keeps its present value.
    ballClock = XmlGetTagInt(node, "ball_clock", defaults, 1) != 0 ? 1 : 0;
    ballSpeed = XmlGetTagInt(node, "ball_speed", defaults, ballSpeed);
    ballKill = XmlGetTagInt(node, "ball_kill", defaults, 0) != 0 ? 1 : 0;
    // Makes the movement since the last update zero, so the first in-between frame is not drawn
    // off its place.
    prevX = x;
    prevY = y;
}

void BallTrap::HashState(StateHasher& hasher) const
{
    // The side and pause stamp steer later steps, so they count as state. prevX and prevY are left
    // out, as they serve only the drawing.
    hasher.Add(ballClock);
    hasher.Add(ballKill);
    hasher.Add(ballSpeed);
    hasher.Add(side);
    hasher.Add(pauseStamp);
}
