#include "platform/gfx/MipSampling.h"

#include <algorithm>
#include <cmath>

namespace gfx::detail {
namespace {

int64_t MipFixed16(double v)
{
    const double scaled = std::floor(v * 65536.0 + 0.5);
    return int64_t(std::clamp(scaled, -1.0e15, 1.0e15));
}

uint32_t BlendLevels(uint32_t a, uint32_t b, uint32_t f)
{
    uint32_t r = 0;
    for (int k = 0; k < 32; k += 8) {
        const uint32_t ca = (a >> k) & 255u, cb = (b >> k) & 255u;
        r |= ((ca * (256 - f) + cb * f) >> 8) << k;
    }
    return r;
}

// floor(log2(rho)) for rho > 1 and the fraction rho / 2^floor - 1 in 1/256 steps.
void SplitFootprint(double rho2, int* level, uint32_t* weight)
{
    int e = 0;
    const double m = std::frexp(std::sqrt(rho2), &e); // rho = m * 2^e, m in [0.5, 1)
    *level = e - 1;
    *weight = uint32_t(std::clamp(std::floor((2.0 * m - 1.0) * 256.0), 0.0, 255.0));
}

// Nearest level: the smallest L with rho^2 < 2^(2L + 1) (lod < L + 0.5).
int NearestLevel(double rho2)
{
    int level = 0;
    double bound = 2.0;
    while (level < kMaxMipLevels - 1 && rho2 >= bound) {
        ++level;
        bound *= 4.0;
    }
    return level;
}

} // namespace

void FetchMipmapped(const MipChain& chain, const Sampler& magSampler, const Sampler& minSampler, const double* u,
                    const double* v, const double* rho2, int count, uint32_t* out)
{
    int64_t s[kSpanChunk], t[kSpanChunk];
    int level[kSpanChunk];
    uint32_t weight[kSpanChunk];
    const int top = chain.count - 1;
    for (int i = 0; i < count; ++i) {
        if (!(rho2[i] > 1.0)) {
            level[i] = -1; // magnified: level 0 with the magnification filter
            weight[i] = 0;
        } else if (chain.linear) {
            SplitFootprint(rho2[i], &level[i], &weight[i]);
            if (level[i] >= top) {
                level[i] = top;
                weight[i] = 0;
            }
        } else {
            level[i] = std::min(NearestLevel(rho2[i]), top);
            weight[i] = 0;
        }
    }
    uint32_t second[kSpanChunk];
    // Runs of one level are fetched together.
    for (int start = 0; start < count;) {
        int end = start + 1;
        while (end < count && level[end] == level[start])
            ++end;
        const int l = level[start];
        Sampler sampler = l < 0 ? magSampler : minSampler;
        sampler.view = chain.views[std::max(l, 0)];
        for (int i = start; i < end; ++i) {
            s[i] = MipFixed16(u[i] * sampler.view.width - 0.5);
            t[i] = MipFixed16(v[i] * sampler.view.height - 0.5);
        }
        FetchArrays(sampler, s + start, t + start, end - start, out + start);
        if (chain.linear && l >= 0 && l < top) {
            sampler.view = chain.views[l + 1];
            for (int i = start; i < end; ++i) {
                s[i] = MipFixed16(u[i] * sampler.view.width - 0.5);
                t[i] = MipFixed16(v[i] * sampler.view.height - 0.5);
            }
            FetchArrays(sampler, s + start, t + start, end - start, second + start);
            for (int i = start; i < end; ++i)
                out[i] = BlendLevels(out[i], second[i], weight[i]);
        }
        start = end;
    }
}

void PrepareMipChain(Texture& texture, DWORD mipFilter, MipChain* chain)
{
    chain->count = 0;
    if ((mipFilter != D3DTEXF_POINT && mipFilter != D3DTEXF_LINEAR) || texture.GetLevelCount() < 2)
        return;
    chain->linear = mipFilter == D3DTEXF_LINEAR;
    const int levels = std::min<int>(int(texture.GetLevelCount()), kMaxMipLevels);
    for (int l = 0; l < levels; ++l)
        chain->views[l] = texture.LevelView(uint32_t(l));
    chain->count = levels;
}

} // namespace gfx::detail
