#pragma once
// Surface maps of the globes, painted from seeded value noise (equirectangular, power-of-two
// sizes): our own invented planet, its moon and an Earth-like globe.

#include <cstdint>
#include <vector>

namespace meshgen {

struct GlobeMap {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
};

GlobeMap PlanetMap();
GlobeMap MoonMap();
GlobeMap EarthMap();

} // namespace meshgen
