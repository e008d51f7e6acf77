#pragma once
// A frame's draws recorded and made later on horizontal bands of the render target, one
// thread a band. Internal to the device.
//
// The device records what it would hand the rasteriser: pipeline set-ups (by value, texel
// views included) and screen-space primitives, plus clears. Flush replays the record once
// per band, each band's rasteriser clipped to its rows; since every pixel depends only on
// its own row's arithmetic and on the writes before it in the record, the pictures are
// the same for any number of bands and wherever their borders lie. The borders follow the
// cost: each record moves them towards giving every band the same CPU time. The surfaces
// the record draws into or samples are marked pending (Surface::MarkPending), so that any
// access to their pixels flushes first.

#include "platform/gfx/Rasterizer.h"

#include <memory>
#include <vector>

namespace gfx::detail {

class BandThreads;

class FrameRecorder final : public PendingDraws {
public:
    explicit FrameRecorder(int bands); // 2 or more
    ~FrameRecorder();
    FrameRecorder(const FrameRecorder&) = delete;
    FrameRecorder& operator=(const FrameRecorder&) = delete;

    int Bands() const { return bands_; }
    bool Empty() const { return commands_.empty(); }
    uint64_t FlushCount() const { return flushes_; }
    // CPU milliseconds band `band` has spent on all records.
    double BandMilliseconds(int band) const { return spent_[size_t(band)]; }

    // The set-up of the following primitives; textures[stage] are the textures it samples.
    void Begin(const RasterSetup& setup, Texture* const textures[2]);
    void Triangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c);
    void TrianglePair(const RasterVertex* first[3], const RasterVertex* second[3]);
    void Line(const RasterVertex& a, const RasterVertex& b);
    void Point(const RasterVertex& a);
    // Sets the rectangle's pixels of a 32-bit surface to (pixel & keep) | value.
    void Fill(Surface* surface, const RECT& rect, uint32_t keep, uint32_t value);

    // Makes every recorded draw and forgets them.
    void Flush() override;

private:
    enum class Op : uint8_t { Setup, Triangle, Pair, Line, Point, Fill };
    struct Command {
        Op op;
        int top, bottom; // rows that may be touched (setups: all)
        uint32_t index;  // into setups_, vertices_ or fills_
    };
    struct FillCommand {
        Surface* surface;
        RECT rect;
        uint32_t keep, value;
    };

    // A surface the record writes (written) or samples.
    void Uses(Surface* surface, bool written);
    void Add(Op op, uint32_t index, const RasterVertex* const* vertices, int count);
    void Replay(int band);
    // Moves the bands' borders towards an even share of the last record's cost.
    void Rebalance();
    static void ReplayJob(void* recorder, int band);

    int bands_;
    std::vector<Command> commands_;
    std::vector<RasterSetup> setups_;
    std::vector<RasterVertex> vertices_;
    std::vector<FillCommand> fills_;
    std::vector<Surface*> marked_;
    std::vector<std::unique_ptr<Rasterizer>> rasterizers_;
    std::unique_ptr<BandThreads> threads_;
    uint32_t height_ = 0;       // rows split between the bands
    std::vector<double> split_; // band b: rows from split_[b] to split_[b + 1] of the height
    std::vector<double> cost_;  // CPU milliseconds each band took on the last record
    std::vector<double> spent_; // and on all records
    bool flushing_ = false;
    uint64_t flushes_ = 0;
};

} // namespace gfx::detail
