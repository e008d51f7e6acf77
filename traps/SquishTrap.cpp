/*
 * Turns the flimbs under a crusher into squished ones. Update drives it all: it moves a running
 * animation on, tests for flimbs at a point beside the trap, then starts the animation or crushes,
 * depending on the frame. The armed flag allows at most one crush in a run of the animation.
 */
#include "traps/SquishTrap.h"

#include "world/Directions.h"
#include "traps/TrapFactory.h"
#include "world/Flimb.h"
#include "world/StateHash.h"

namespace {

const TrapKindRegistration kSquishTrapRegistration(SquishTrap::kKind, [] { return std::unique_ptr<Trap>(new SquishTrap); });

constexpr float kReach = 20.0f;

} // namespace

SquishTrap::SquishTrap() : Trap(kKind)
{
    animating = 0;
}

void SquishTrap::Activate(Flimb* /*by*/)
{
    animating = 1;
    activated = 1;
}

void SquishTrap::Deactivate()
{
    animating = 0;
    activated = 0;
}

std::optional<FlimbList> SquishTrap::TestContact(Flimb* flimb, uint8_t filter, bool /*atPoint*/, int32_t /*px*/,
                                                 int32_t /*py*/, const gfx::RECT* area)
{
    // At (100, 200), direction 1 tests the point (100, 220) and direction 2 tests (120, 200). The
    // caller's own point is ignored.
    float px = x, py = y;
    switch (AngleToDirection(static_cast<int32_t>(rotation))) {
    case 1: py += kReach; break;
    case 2: px += kReach; break;
    case 3: px -= kReach; break;
    default: py -= kReach; break;
    }
    return Trap::TestContact(flimb, filter, true, static_cast<int32_t>(px), static_cast<int32_t>(py), area);
}

void SquishTrap::OnFlimbContact(Flimb* flimb)
{
    if (flimb && flimb->IsAlive() && flimb->type != kSquish && flimb->type != kNova)
        flimb->SetType(kSquish, false, 0);
}

void SquishTrap::Update()
{
    if (!enabled)
        return;
    if (animating) {
        AdvanceFrame();
        if (frame == 0) {
            Deactivate();
            armed = 1;
        }
    }
    if (!armed)
        return;
    std::optional<FlimbList> under = TestContact(nullptr, 1, true, 0, 0, nullptr);
    if (!under || under->empty())
        return;
    FireEvent(0, under->front(), false);
    Activate(nullptr);
    // The contact list is from this same update, so a flimb that left before frame 4 escapes.
    // Clearing armed then blocks tests and events until the frame is back at 0.
    if (frame == kCrushFrame) {
        for (Flimb* flimb : *under)
            OnFlimbContact(flimb);
        armed = 0;
    }
}

void SquishTrap::HashState(StateHasher& hasher) const
{
    hasher.Add(armed);
    hasher.Add(frame); // the crush happens at a frame
    hasher.Add(animating);
}
