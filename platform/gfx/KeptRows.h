#pragma once
// The back buffer's rows above and below a band (the game's view) kept from one frame to
// the next. Internal to the device.
//
// While keeping, a draw's pixels on the band's rows are made at once; the draws that reach
// rows outside it are also recorded, with a key of everything their pixels depend on (the
// pipeline set-up, the serials and generations of the textures sampled, the vertices, the
// clear colour). At the end of the frame, when the key equals that of the frame whose
// outside rows were kept, those rows are copied back instead of drawn; otherwise the
// recorded draws are made there and the rows are kept with the new key. The key is also
// split by strips of kStripRows rows (the parts of the key of the draws that reach each
// strip): when the frame's key differs, the strips whose parts are the same as the kept
// frame's are still copied back and only the others drawn. Every pixel sees the
// same writes in the same order either way (a draw clipped to some rows makes the pixels of
// those rows, as bands do), so the pictures are the same.
//
// Keeping starts only on a frame whose target was just cleared whole. A draw into the target
// that reaches the outside rows with depth or stencil on, a draw into a surface the record
// samples, or any other access to the pixels of a surface the record uses (the target
// included: clears, fills, reads; Surface::MarkPending) makes the recorded draws at once and
// ends keeping for that frame. A texture without a serial makes the frame's rows unkept.
// Frames whose rows keep changing (an animation on every frame) pause keeping for 1 to 8
// frames after three in a row, longer the longer they go on, so that recording and keeping rows that are never
// copied back costs little; stretches of kStretch kept frames that leave fewer than half
// of their outside rows as they were (a screen where something moves over most strips)
// pause it for kLongPause frames. Rows that nothing wrote since the last frame's End (the target
// notes them) still hold the kept pixels and are left as they are, cleared or not.

#include "platform/gfx/Rasterizer.h"

#include <utility>
#include <vector>

namespace gfx::detail {

// Appends to key what a set-up's pixels depend on (its pipeline set-up, the serials and
// generations of the textures it samples); a sampled texture without a serial sets
// unkeyable. The vertices' part is AppendVertexKey's.
void AppendSetupKey(std::vector<uint64_t>& key, const RasterSetup& setup, Texture* const textures[2],
                    bool& unkeyable);
void AppendVertexKey(std::vector<uint64_t>& key, const RasterVertex& v);

class KeptRows final : public PendingDraws {
public:
    explicit KeptRows(Rasterizer& rasterizer) : rasterizer_(rasterizer) {}
    ~KeptRows();
    KeptRows(const KeptRows&) = delete;
    KeptRows& operator=(const KeptRows&) = delete;

    // Starts keeping the rows of target outside [top, bottom); the target was just cleared
    // whole with clearColour.
    void Begin(Surface* target, int top, int bottom, uint32_t clearColour);
    bool Active() const { return active_; }
    Surface* Target() const { return target_; }
    // Whether a draw with this set-up into the target may touch rows outside the band.
    bool Reaches(const RasterSetup& setup) const
    {
        return active_ && setup.target == target_ && (setup.clip.top < top_ || setup.clip.bottom > bottom_);
    }
    // The set-up clipped to the band's rows (empty when it reaches none of them).
    RasterSetup InsideBand(const RasterSetup& setup) const;
    // The set-up of the following primitives, for a draw that Reaches outside the band.
    void Setup(const RasterSetup& setup, Texture* const textures[2]);
    void Triangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c);
    void TrianglePair(const RasterVertex* first[3], const RasterVertex* second[3]);
    void Line(const RasterVertex& a, const RasterVertex& b);
    void Point(const RasterVertex& a);
    // Ends the frame's keeping: the kept rows copied back, or the recorded draws made.
    void End();
    // Forgets the kept rows (the target is gone or resized).
    void Drop();

    // Rows whose copy back was left out because they still held the kept pixels, and that
    // nothing has written since End: the same as in the frame shown before (one byte a row,
    // nonzero the same), or null when there are none. FrameShown forgets them.
    const uint8_t* RowsLeftAsShown();
    void FrameShown();

    // Makes the recorded draws now; the frame's rows are not kept.
    void Flush() override;
    void Settle(const Surface&, bool) override { Flush(); }

    // Checking: a frame whose kept rows would be copied back has its draws made as well and
    // compared with them (a mismatch shows the drawn rows).
    void SetVerifying(bool on) { verifying_ = on; }
    uint64_t Reuses() const { return reuses_; }
    // Frames that drew some strips and copied the others back.
    uint64_t PartReuses() const { return partReuses_; }
    static constexpr int kStripRows = 16;
    uint64_t Mismatches() const { return mismatches_; }
    uint64_t RowsLeft() const { return rowsLeft_; } // rows left as they stood (CopyRows)
    uint64_t LongPauses() const { return longPauses_; }
    static constexpr int kStretch = 30, kLongPause = 120;

private:
    enum class Op : uint8_t { Setup, Triangle, Pair, Line, Point };
    struct Command {
        Op op;
        uint32_t index; // into setups_ or vertices_
    };

    void Uses(Surface* surface, bool written);
    // Records the pending set-up before the first primitive of it that reaches outside.
    bool Record(const RasterVertex* const* vertices, int count);
    void KeyVertex(const RasterVertex& v);
    // Notes the key's part from `from` on (a primitive's) in the strips its rows reach.
    void KeyStrips(const RasterVertex* const* vertices, int count, size_t from);
    // Makes the recorded draws on the rows of these bands ([top, bottom) pairs).
    void Replay(const std::vector<std::pair<int, int>>& bands);
    // The outside rows as bands.
    std::vector<std::pair<int, int>> OutsideBands() const;
    bool KeptRowsMatch(int from, int to) const;
    // Copies back rows that something wrote since the last End, and leaves the others.
    void CopyRows(bool out, int from, int to);
    void LeaveRow(int y);
    // Whether strip's parts of the key are the same as the kept frame's.
    bool StripSame(size_t strip) const;
    // Copies back the strips that stayed the same and draws the others; false (nothing
    // done) when too few stayed the same to be worth it.
    bool KeepSameStrips(int& reusedRows);
    void Forget();

    Rasterizer& rasterizer_;
    bool active_ = false;
    Surface* target_ = nullptr;
    int top_ = 0, bottom_ = 0;
    uint64_t frame_ = 0; // numbers the frames for Surface::MarkPending

    RasterSetup pending_;       // the set-up of the current draw, recorded with its first primitive
    bool pendingRecorded_ = true;
    std::vector<uint64_t> pendingKey_;
    bool unkeyable_ = false;

    std::vector<Command> commands_;
    std::vector<RasterSetup> setups_;
    std::vector<RasterVertex> vertices_;
    std::vector<Surface*> marked_;
    std::vector<uint64_t> key_;
    // Each strip's parts of the key, as [begin, end) offsets: the set-up's part before the
    // first primitive of it reaching the strip, and each primitive's.
    using Parts = std::vector<std::pair<uint32_t, uint32_t>>;
    std::vector<Parts> strips_;
    std::pair<uint32_t, uint32_t> setupPart_{0, 0}; // the recorded set-up's part of the key
    uint32_t setupSerial_ = 0;                      // counts recorded set-ups
    std::vector<uint32_t> stripSetup_;              // the serial of each strip's last set-up part
    size_t headerSize_ = 0;                         // the key's part that every strip depends on

    bool keptValid_ = false;
    // The outside rows held keptPixels_ at the last End, when the target's notes of written
    // rows were cleared and its count of other writes was inPlaceWrites_.
    bool inPlace_ = false;
    uint64_t inPlaceWrites_ = 0;
    std::vector<uint8_t> leftRows_; // rows LeaveRow left this frame
    bool anyLeft_ = false;
    std::vector<uint64_t> keptKey_;
    std::vector<Parts> keptStrips_;
    std::vector<uint32_t> keptPixels_; // the outside rows, top ones first

    int misses_ = 0; // frames in a row whose rows were drawn, not copied back
    int pause_ = 0;  // frames left without keeping
    bool resumed_ = false; // the first frame after a pause
    // The kept frames of the stretch so far: their outside rows, and those left or copied back.
    int stretchFrames_ = 0;
    int64_t stretchRows_ = 0, stretchReused_ = 0;
    uint64_t longPauses_ = 0;

    bool verifying_ = false;
    uint64_t reuses_ = 0, partReuses_ = 0, mismatches_ = 0, rowsLeft_ = 0;
};

} // namespace gfx::detail
