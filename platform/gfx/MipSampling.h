#pragma once
// Mip-mapped texel fetch: the level of each pixel comes from its texel footprint (the
// longer of the two screen-axis steps in level-0 texels). Internal to the device.
//
// With footprint rho (level-0 texels per pixel): rho <= 1 samples level 0 with the
// magnification sampler, as without mip-mapping. Otherwise lod = log2(rho);
// POINT takes the nearest level, round(lod); LINEAR blends levels floor(lod) and
// floor(lod) + 1 with the weight rho / 2^floor(lod) - 1 in 1/256 steps. Levels are
// sampled with the minification sampler's filter. All level choices use exact
// operations (the bits of the footprint, comparisons), so the pixels are the same on
// every machine.

#include "platform/gfx/PixelKernels.h"

namespace gfx::detail {

constexpr int kMaxMipLevels = 16;

struct MipChain {
    int count = 0;       // levels in views; mip-mapping is on when count > 1
    bool linear = false; // D3DTEXF_LINEAR between levels, else POINT
    TexelView views[kMaxMipLevels];
};

// u, v: texture coordinates (0..1 over the texture); rho2: squared footprint in level-0
// texels. Writes count ARGB texels.
void FetchMipmapped(const MipChain& chain, const Sampler& magSampler, const Sampler& minSampler, const double* u,
                    const double* v, const double* rho2, int count, uint32_t* out);

// An attribute plane along one row: origin + (x - x0) dx + row, row being the row's
// (y - y0) dy term.
struct RowPlane {
    double origin = 0, x0 = 0, dx = 0, dy = 0, row = 0;
};

// Texture coordinates u = S / Q, v = T / Q of count pixels from x = fx along one row of a
// perspective triangle, and their squared footprints in level-0 texels (the larger of the
// two screen axes' steps; width and height are level 0's).
void PerspectiveFootprints(const RowPlane& S, const RowPlane& T, const RowPlane& Q, double width, double height,
                           double fx, int count, double* u, double* v, double* rho2);

// Fills chain from a texture's levels when the mip filter asks for it (POINT or LINEAR)
// and the texture has more than one level; otherwise leaves count at 0.
void PrepareMipChain(Texture& texture, DWORD mipFilter, MipChain* chain);

} // namespace gfx::detail
