#pragma once
// Bilinear spans of a picture magnified downwards, made from texture rows filtered across
// once: consecutive pixel rows between the same two texture rows read the same texels with
// the same weights across, and only the weight down changes. The rows filtered across are
// kept (per texture, its pixels' generation, start, step and length) while the spans walk
// down the picture; each span then only mixes two of them down. The arithmetic is the
// bilinear fetch's: across first, rounded to bytes, then down. Internal to the device; one
// per rasteriser.
#include "platform/gfx/PixelKernels.h"

#include <array>
#include <cstdint>

namespace gfx::detail {

class AcrossRows {
public:
    // FetchAffine's texels for a bilinear span along a texture row (dt 0) into out (count at
    // most kSpanChunk), made from kept rows filtered across; the sampler needs a rowsSerial.
    const uint32_t* Fetch(const Sampler& sampler, int64_t s, int64_t t, int64_t ds, int count, uint32_t* out);

    // Rows filtered across so far (for tests).
    uint64_t RowsFiltered() const { return filtered_; }

private:
    struct Row {
        uint64_t serial = 0, generation = 0;
        const uint32_t* texels = nullptr;
        int64_t s = 0, ds = 0, row = 0;
        int count = 0;
        uint64_t used = 0;
        alignas(16) uint32_t pixels[kSpanChunk];
    };
    const uint32_t* Across(const Sampler& sampler, int64_t s, int64_t row, int64_t ds, int count);

    std::array<Row, 20> rows_{}; // two per chunk of a wide row, and some to spare
    uint64_t clock_ = 0, filtered_ = 0;
};

} // namespace gfx::detail
