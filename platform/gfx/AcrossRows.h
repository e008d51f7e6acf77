#pragma once
// Texture rows filtered across, kept while one draw lasts, for bilinear spans along one
// texture row: a texture drawn magnified, or near 1:1, mixes each of its rows into two or
// more screen rows, which then share that row's filtering instead of repeating it. The
// texels are FetchAffine's (the same filtering, then the same mix down). Internal to the
// device; one per rasteriser.
#include "platform/gfx/PixelKernels.h"

#include <cstdint>
#include <vector>

namespace gfx::detail {

class AcrossRows {
public:
    AcrossRows();

    // A new draw: rows kept before may belong to textures changed or freed since.
    void Forget() { ++draw_; }
    // FetchAffine's texels for a bilinear span with dt 0 and count at most kSpanChunk: out,
    // or a row kept here (valid until the next Fetch).
    const uint32_t* Fetch(const Sampler& sampler, int64_t s, int64_t t, int64_t ds, int count, uint32_t* out);

    // Rows filtered across and rows found kept (for tests).
    uint64_t Filtered() const { return filtered_; }
    uint64_t Found() const { return found_; }

private:
    struct Key {
        const uint32_t* texels = nullptr; // the texture row filtered
        int64_t s = 0, ds = 0;             // its first pixel's position and the step
        int count = 0, width = 0;
        D3DTEXTUREADDRESS addressU = D3DTADDRESS_WRAP;
        uint64_t draw = 0, used = 0;
    };
    uint64_t Age(const Key& key) const { return key.draw == draw_ ? key.used : 0; }
    // The texture row filtered across along the span, found kept or kept now in slot; spare:
    // a slot not to reuse (-1: none).
    const uint32_t* Across(const Sampler& sampler, int row, int64_t s, int64_t ds, int count, int spare, int& slot);

    static constexpr int kRows = 24; // a screen row's spans over two texture rows, with room
    std::vector<Key> keys_;
    std::vector<uint32_t> rows_; // kRows rows of kSpanChunk texels
    uint64_t draw_ = 1, clock_ = 0;
    uint64_t filtered_ = 0, found_ = 0;
};

} // namespace gfx::detail
