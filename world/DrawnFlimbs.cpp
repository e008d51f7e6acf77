/*
 * Keeps the live flimbs of the last two pictures in two buffers that Record fills in turn, while
 * Seen hands out the older one.
 */
#include "world/DrawnFlimbs.h"

#include "world/Flimb.h"
#include "world/WorldState.h"

#include <algorithm>

void DrawnFlimbs::Record(WorldState& world)
{
    if (&world != world_) {
        Clear();
        world_ = &world;
    }
    latest_ = 1 - latest_;
    std::vector<DrawnFlimb>& picture = pictures_[size_t(latest_)];
    picture.clear();
    for (Flimb& flimb : world)
        if (!flimb.IsFree() && flimb.IsAlive())
            picture.push_back(DrawnFlimb{flimb.id, flimb.x, flimb.y, flimb.GetCurrentSprite()});
    recorded_ = std::min(recorded_ + 1, 2);
}

void DrawnFlimbs::Clear()
{
    for (std::vector<DrawnFlimb>& picture : pictures_)
        picture.clear();
    recorded_ = 0;
    world_ = nullptr;
}

const std::vector<DrawnFlimb>* DrawnFlimbs::Seen(const WorldState& world) const
{
    if (recorded_ < 2 || &world != world_)
        return nullptr;
    // The next Record overwrites this buffer, so the result must not be kept beyond it.
    return &pictures_[size_t(1 - latest_)];
}
