/*
 * Paints each globe map by evaluating a colour rule at the point of a unit sphere that belongs to
 * each pixel. Make walks the pixels and hands each point to a painter, which samples layered noise
 * there and turns the values into a colour. The noise depends only on coordinates and fixed seeds
 * and no state is kept between calls, so a map is the same on each call.
 */
#include "tools/meshgen/GlobeMaps.h"

#include <algorithm>
#include <cmath>

namespace meshgen {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Gives a lattice point a repeatable value from 0 to 1 inclusive. Negative coordinates are fine,
// since the casts and products wrap in unsigned arithmetic.
double Hash(int x, int y, int z, uint32_t seed)
{
    uint32_t h = seed ^ uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ uint32_t(z) * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return (h & 0xFFFFFF) / double(0xFFFFFF);
}

double Smooth(double t) { return t * t * (3 - 2 * t); }

// Value noise in 3-D, so that the map wraps at the seam and closes at the poles.
double Noise(double x, double y, double z, uint32_t seed)
{
    // floor, not a plain cast, because sphere coordinates go negative: -0.3 belongs to cell -1 at
    // fraction 0.7.
    const int ix = int(std::floor(x)), iy = int(std::floor(y)), iz = int(std::floor(z));
    const double fx = Smooth(x - ix), fy = Smooth(y - iy), fz = Smooth(z - iz);
    double v = 0;
    // The three bits of c select a cell corner, so c = 5 is dx 1, dy 0, dz 1. The eight weights
    // sum to 1, keeping the result within 0 to 1.
    for (int c = 0; c < 8; ++c) {
        const int dx = c & 1, dy = (c >> 1) & 1, dz = (c >> 2) & 1;
        const double w = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy) * (dz ? fz : 1 - fz);
        v += w * Hash(ix + dx, iy + dy, iz + dz, seed);
    }
    return v;
}

double Fractal(double x, double y, double z, uint32_t seed, int octaves)
{
    double sum = 0, amp = 0.5, freq = 1;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * Noise(x * freq, y * freq, z * freq, seed + uint32_t(o) * 101u);
        amp *= 0.5;
        freq *= 2;
    }
    return sum;
}

uint32_t Rgb(double r, double g, double b)
{
    auto c = [](double v) { return uint32_t(std::clamp(v, 0.0, 255.0)); };
    return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
}

// t is clamped here, so painters can pass ramps that run past either end.
uint32_t Mix(uint32_t a, uint32_t b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    uint32_t out = 0xFF000000u;
    for (int k = 0; k < 24; k += 8)
        out |= uint32_t(((a >> k) & 255) * (1 - t) + ((b >> k) & 255) * t) << k;
    return out;
}

// Row 0 is the north edge and column 0 starts at longitude -pi, with z as the polar axis. Sampling
// at pixel centres keeps latitude short of the poles.
template <class Paint>
GlobeMap Make(int width, int height, Paint paint)
{
    GlobeMap map;
    map.width = width;
    map.height = height;
    map.argb.resize(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        const double latitude = kPi / 2 - kPi * (y + 0.5) / height;
        for (int x = 0; x < width; ++x) {
            const double longitude = -kPi + 2 * kPi * (x + 0.5) / width;
            const double px = std::cos(latitude) * std::cos(longitude), py = std::cos(latitude) * std::sin(longitude);
            const double pz = std::sin(latitude);
            map.argb[size_t(y) * width + x] = paint(px, py, pz, latitude);
        }
    }
    return map;
}

} // namespace

GlobeMap PlanetMap()
{
    // A warm world: violet seas, ochre and moss lands, pink ice at the poles.
    return Make(512, 256, [](double x, double y, double z, double latitude) {
        const double land = Fractal(x * 2.2 + 5, y * 2.2, z * 2.2, 17u, 5);
        const double detail = Fractal(x * 9, y * 9, z * 9, 29u, 3);
        uint32_t c;
        if (land < 0.5)
            c = Mix(Rgb(52, 36, 120), Rgb(90, 70, 170), (land - 0.3) * 5);
        else if (land < 0.52)
            c = Rgb(230, 210, 150);
        else
            c = Mix(Rgb(110, 150, 60), Rgb(190, 140, 60), (land - 0.52) * 6 + detail * 0.4 - 0.2);
        // Tested last, so ice covers sea and land alike. Latitude is in radians, and detail moves
        // the edge between 1.25 and about 1.38, which makes it ragged.
        if (std::fabs(latitude) > 1.25 + detail * 0.15)
            c = Rgb(250, 225, 235);
        return c;
    });
}

GlobeMap MoonMap()
{
    // Grey dust with dark maria and bright crater rims.
    return Make(256, 128, [](double x, double y, double z, double) {
        const double maria = Fractal(x * 1.8, y * 1.8, z * 1.8, 71u, 4);
        const double grain = Fractal(x * 12, y * 12, z * 12, 83u, 3);
        // With grain at 0.5 the grey is 150, or 105 where the maria noise exceeds 0.55.
        const double base = 150 + (grain - 0.5) * 60 - (maria > 0.55 ? 45 : 0);
        return Rgb(base, base, base + 6);
    });
}

GlobeMap EarthMap()
{
    // Blue oceans, green and sandy continents of our own shapes, white caps.
    return Make(512, 256, [](double x, double y, double z, double latitude) {
        const double land = Fractal(x * 1.6 + 11, y * 1.6 + 3, z * 1.6, 5u, 5);
        const double dry = Fractal(x * 4, y * 4, z * 4, 9u, 3);
        uint32_t c;
        // The sea ramp reaches its lighter end at land = 0.5, the shore: 0.25 gives t = 0 and 0.5
        // gives t = 1.
        if (land < 0.5)
            c = Mix(Rgb(12, 40, 110), Rgb(30, 90, 170), (land - 0.25) * 4);
        else
            c = Mix(Rgb(40, 120, 50), Rgb(190, 170, 110), dry * 1.6 - 0.5);
        if (std::fabs(latitude) > 1.3)
            c = Rgb(245, 248, 255);
        return c;
    });
}

} // namespace meshgen
