#include "platform/gfx/AcrossRows.h"

namespace gfx::detail {

AcrossRows::AcrossRows()
    : keys_(size_t(kWays)), older_(size_t(kWays / 2), 0), rows_(size_t(kWays) * kSpanChunk)
{
}

const uint32_t* AcrossRows::Across(const Sampler& sampler, int row, int64_t s, int64_t ds, int count, int spare,
                                   int& way)
{
    const TexelView& v = sampler.view;
    const uint32_t* texels = v.texels + size_t(row) * v.pitch;
    const uint64_t hash = (uint64_t(reinterpret_cast<uintptr_t>(texels)) >> 2) * 0x9E3779B97F4A7C15ull
                          ^ uint64_t(s) * 0xC2B2AE3D27D4EB4Full;
    const int set = int(hash >> (64 - kSetBits));
    for (int w = 2 * set; w < 2 * set + 2; ++w) {
        const Key& key = keys_[size_t(w)];
        // A row kept longer serves the span too: its first pixels are the span's.
        if (key.texels == texels && key.s == s && key.draw == draw_ && key.ds == ds && count <= key.count
            && key.width == v.width && key.addressU == sampler.addressU) {
            older_[size_t(set)] = uint8_t(w == 2 * set);
            ++found_;
            way = w;
            return &rows_[size_t(w) * kSpanChunk];
        }
    }
    // The way used longer ago, or the other one when that holds the span's other row.
    int reused = 2 * set + older_[size_t(set)];
    if (reused == spare)
        reused ^= 1;
    ++filtered_;
    uint32_t* filtered = &rows_[size_t(reused) * kSpanChunk];
    FetchAcrossRow(sampler, row, s, ds, count, filtered);
    keys_[size_t(reused)] = {texels, s, ds, count, v.width, sampler.addressU, draw_};
    older_[size_t(set)] = uint8_t(reused == 2 * set);
    way = reused;
    return filtered;
}

const uint32_t* AcrossRows::Fetch(const Sampler& sampler, int64_t s, int64_t t, int64_t ds, int count, uint32_t* out)
{
    int topWay = -1, bottomWay = -1;
    const uint32_t* top = Across(sampler, TextureRowAt(t, sampler), s, ds, count, -1, topWay);
    const uint32_t fv = uint32_t(t >> 8) & 255u;
    if (fv == 0)
        return top;
    const uint32_t* bottom = Across(sampler, TextureRowAt(t + 0x10000, sampler), s, ds, count, topWay, bottomWay);
    MixRows(top, bottom, fv, count, out);
    return out;
}

} // namespace gfx::detail
