#include "platform/gfx/AcrossRows.h"

namespace gfx::detail {

AcrossRows::AcrossRows() : keys_(kRows), rows_(size_t(kRows) * kSpanChunk) {}

const uint32_t* AcrossRows::Across(const Sampler& sampler, int row, int64_t s, int64_t ds, int count, int spare,
                                   int& slot)
{
    const TexelView& v = sampler.view;
    const uint32_t* texels = v.texels + size_t(row) * v.pitch;
    // A kept row serves every span whose pixels it holds: the same positions, from its k-th on.
    int reused = -1;
    for (int i = 0; i < kRows; ++i) {
        Key& key = keys_[size_t(i)];
        if (key.draw == draw_ && key.texels == texels && key.ds == ds && key.width == v.width
            && key.addressU == sampler.addressU) {
            const int64_t offset = s - key.s;
            const int64_t k = ds == 0 ? (offset == 0 ? 0 : -1) : offset / ds;
            if (k >= 0 && k * ds == offset && k + count <= key.count) {
                key.used = ++clock_;
                ++found_;
                slot = i;
                return &rows_[size_t(i) * kSpanChunk + size_t(k)];
            }
        }
        // The row reused is one of an earlier draw, or else the one used longest ago.
        if (i != spare && (reused < 0 || Age(key) < Age(keys_[size_t(reused)])))
            reused = i;
    }
    uint32_t* filtered = &rows_[size_t(reused) * kSpanChunk];
    FetchAcrossRow(sampler, row, s, ds, count, filtered);
    keys_[size_t(reused)] = {texels, s, ds, count, v.width, sampler.addressU, draw_, ++clock_};
    ++filtered_;
    slot = reused;
    return filtered;
}

const uint32_t* AcrossRows::Fetch(const Sampler& sampler, int64_t s, int64_t t, int64_t ds, int count, uint32_t* out)
{
    int topSlot = -1, bottomSlot = -1;
    const uint32_t* top = Across(sampler, TextureRowAt(t, sampler), s, ds, count, -1, topSlot);
    const uint32_t fv = uint32_t(t >> 8) & 255u;
    if (fv == 0)
        return top;
    const uint32_t* bottom = Across(sampler, TextureRowAt(t + 0x10000, sampler), s, ds, count, topSlot, bottomSlot);
    MixRows(top, bottom, fv, count, out);
    return out;
}

} // namespace gfx::detail
