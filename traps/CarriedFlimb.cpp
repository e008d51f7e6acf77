/*
 * Moves a held flimb's centre halfway to the attached position of its carrier, and gives the plain
 * position of a flimb that is not held.
 */
#include "traps/CarriedFlimb.h"

#include "traps/Trap.h"
#include "world/Flimb.h"
#include "world/TrapRegistry.h"

namespace {
constexpr int kCarrierKind = 26;
}

void GetAttachedPosition(const Trap& object, int32_t& x, int32_t& y)
{
    x = static_cast<int32_t>(object.x * object.scale_x);
    y = static_cast<int32_t>(object.y * object.scale_y);
}

FloatPoint GetFlimbCentre(const Flimb& flimb)
{
    FloatPoint centre{static_cast<float>(flimb.x), static_cast<float>(flimb.y)};
    for (const Trap* carrier : GetTrapsOfKind(kCarrierKind)) {
        if (!carrier->CarriesFlimb(&flimb))
            continue;
        int32_t cx = 0, cy = 0;
        GetAttachedPosition(*carrier, cx, cy);
        centre.x = (centre.x + static_cast<float>(cx)) / 2.0f;
        centre.y = (centre.y + static_cast<float>(cy)) / 2.0f;
        // The first carrier found decides: a flimb at x 100 with an attached x of 60 gets 80.
        break;
    }
    return centre;
}
