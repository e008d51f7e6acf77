#pragma once
// Texel rows fetched for spans, kept so that a span fetching the same row again (same
// texture and pixels, start, steps, length and filter) reuses them: a picture drawn scaled
// or between texels in the same place frame after frame pays for its filtering once.
// Rows are kept per texture (Sampler::rowsSerial) until its pixels change (its generation),
// until kUnusedFrames frames pass without the texture or the row being used (the frames
// that copy back kept rows of the back buffer draw only some of a picture's rows), or until
// they stop being used again: a texture that kept more rows in a frame than it found, or looked more up in
// vain (a sprite moving, an animation, a scrolling sky), lets go of them and keeps none for
// a while, longer each time; unless the frames since it last kept rows found at least as
// many as it keeps now (a picture that moves every few frames, as a swinging logo does).
// Internal to the device; one per rasteriser.
#include "platform/gfx/PixelKernels.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace gfx::detail {

class SampledRows {
public:
    // The texels FetchAffine gave for these arguments before, or null. frame: the device's
    // frame number (rows are aged by it).
    const uint32_t* Find(const Sampler& sampler, uint64_t frame, int64_t s, int64_t t, int64_t ds, int64_t dt,
                         int count);
    // Keeps count texels fetched for these arguments (after a Find that found none).
    void Keep(const Sampler& sampler, uint64_t frame, int64_t s, int64_t t, int64_t ds, int64_t dt, int count,
              const uint32_t* texels);

    // True when the sampler's texture keeps no rows and keeps none in this frame (it lets go
    // of them a while): Find would find none and Keep keep none for the rest of the frame.
    bool Idle(const Sampler& sampler, uint64_t frame);

    // The texels kept for all textures (for tests).
    size_t KeptTexels() const { return texelCount_; }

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

    static constexpr size_t kMostTexels = size_t(6) << 20; // 24 MB; past it none are kept
    static constexpr uint32_t kLongestPause = 64;           // frames
    static constexpr uint64_t kUnusedFrames = 16;
    struct Row {
        Key key;
        size_t offset;   // in TextureRows::texels
        uint64_t usedIn; // the last frame that kept or found it
    };
    struct TextureRows {
        uint64_t generation = 0;
        std::vector<Row> rows; // in the order kept
        // Each row's index + 1 with its key hash's top bits (Tag) at the hash (or the next
        // free slot after it), 0 in free slots; a power of two long, at most half full.
        std::vector<uint64_t> slots;
        size_t next = 0; // the row after the last one found: spans come in the same order each frame
        std::vector<uint32_t> texels;
        uint64_t usedIn = 0;                // the last frame that drew from it
        uint32_t found = 0, kept = 0;       // rows found and kept in that frame
        uint32_t missed = 0;                // rows looked up in vain in it
        size_t liveTexels = 0;              // texels of the rows found or kept in it
        uint64_t foundSinceKept = 0;        // rows found in the frames since the last one that kept rows
        uint32_t pause = 0;                 // frames of the present pause in keeping, 0: none
        uint64_t keepFrom = 0;              // the first frame that keeps rows again
        uint64_t compactedIn = 0;           // the frame of the last compaction
    };
    static constexpr uint64_t kTagBits = 0xFFFFFFFF00000000ull;
    static uint64_t Tag(size_t hash) { return uint64_t(hash) & kTagBits; }
    // The index of the row with this key (its KeyHash given) in rows.rows, or -1.
    static ptrdiff_t IndexOf(const TextureRows& rows, const Key& key, size_t hash);
    // Puts row (its key's hash given) in a free slot.
    static void Place(TextureRows& rows, size_t row, size_t hash);
    // Notes rows.rows' last row in slots (its key not there yet).
    static void NoteLastRow(TextureRows& rows, size_t hash);
    // Clears slots (room for at least count rows).
    static void ClearSlots(TextureRows& rows, size_t count);
    // Slots for every row anew, with room for as many more.
    static void Reindex(TextureRows& rows);

    // The rows of the sampler's texture, the frame turned over first when it is a new one;
    // null when it asks for none.
    TextureRows* RowsOf(const Sampler& sampler, uint64_t frame);
    // Ages every texture's rows at the start of a new frame.
    void TurnFrame(uint64_t frame);
    void Forget(TextureRows& rows);
    // Keeps only the rows used in the kUnusedFrames frames up to the frame given.
    void Compact(TextureRows& rows, uint64_t frame);

    std::unordered_map<uint64_t, TextureRows> textures_; // by texture serial
    uint64_t lastSerial_ = 0;
    TextureRows* last_ = nullptr;
    uint64_t frame_ = 0;
    size_t texelCount_ = 0;
};

} // namespace gfx::detail
