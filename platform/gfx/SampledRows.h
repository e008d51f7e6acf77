#pragma once
// Texel rows fetched for spans of one texture, kept so that a span fetching the same row
// again (same start, steps, length and filter) reuses them: a picture drawn scaled in the
// same place frame after frame pays for its filtering once. Rows are kept for the texture
// whose sampler asks for it (Sampler::rowsSerial), until its pixels change (its generation) or
// another such texture is drawn. Internal to the device; one per rasteriser.
#include "platform/gfx/PixelKernels.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace gfx::detail {

class SampledRows {
public:
    // The texels FetchAffine gave for these arguments before, or null.
    const uint32_t* Find(const Sampler& sampler, int64_t s, int64_t t, int64_t ds, int64_t dt, int count);
    // Keeps count texels fetched for these arguments (after a Find that found none).
    void Keep(const Sampler& sampler, int64_t s, int64_t t, int64_t ds, int64_t dt, int count, const uint32_t* texels);

private:
    struct Key {
        int64_t s, t, ds, dt;
        int32_t count;
        uint32_t filter; // bilinear and the two address modes
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    static Key KeyOf(const Sampler& sampler, int64_t s, int64_t t, int64_t ds, int64_t dt, int count);

    static constexpr size_t kMostTexels = size_t(1) << 22; // 16 MB; past it all are dropped
    struct Row {
        Key key;
        size_t offset; // in texels_
    };
    void Forget();

    uint64_t serial_ = 0, generation_ = 0;
    std::vector<Row> rows_;                       // in the order kept
    std::unordered_map<Key, size_t, KeyHash> at_; // index of each row in rows_
    size_t next_ = 0; // the row after the last one found: spans come in the same order each frame
    std::vector<uint32_t> texels_;
};

} // namespace gfx::detail
