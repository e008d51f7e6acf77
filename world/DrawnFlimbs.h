#pragma once
// Where the flimbs stood in the last two pictures of the landscape. Input is read once per
// frame, before the frame's updates: a press handled now came in while the picture before
// the last one was on the screen, so it is judged against that picture and not against a
// world some updates on (at a high game speed a walker crosses its own width between two
// pictures).
#include "platform/gfx/D3DTypes.h"

#include <array>
#include <cstdint>
#include <vector>

class WorldState;

struct DrawnFlimb {
    int16_t id = 0;
    int32_t x = 0, y = 0;
    gfx::RECT rect{};
};

class DrawnFlimbs {
public:
    // Notes the live flimbs of the world as the picture being drawn shows them.
    void Record(WorldState& world);
    void Clear();
    // The flimbs of the picture on the screen while the input now handled came in; null
    // until two pictures of this world were drawn.
    const std::vector<DrawnFlimb>* Seen(const WorldState& world) const;

private:
    std::array<std::vector<DrawnFlimb>, 2> pictures_;
    int latest_ = 0;
    int recorded_ = 0;
    const WorldState* world_ = nullptr;
};
