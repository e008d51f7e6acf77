#include "platform/gfx/FrameRecorder.h"

#include "platform/gfx/BandThreads.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace gfx::detail {
namespace {

// Rows a primitive with these vertex rows may touch, with a row to spare on either side.
void RowRange(const RasterVertex* const* vertices, int count, int& top, int& bottom)
{
    double low = vertices[0]->y, high = vertices[0]->y;
    for (int i = 1; i < count; ++i) {
        low = std::min(low, vertices[i]->y);
        high = std::max(high, vertices[i]->y);
    }
    // NaN fails both tests and keeps the whole range; the rasteriser rejects it.
    top = low > -1.0e6 ? int(std::floor(low)) - 1 : INT_MIN;
    bottom = high < 1.0e6 ? int(std::ceil(high)) + 1 : INT_MAX;
}

} // namespace

FrameRecorder::FrameRecorder(int bands) : bands_(std::max(bands, 2))
{
    for (int i = 0; i < bands_; ++i)
        rasterizers_.push_back(std::make_unique<Rasterizer>());
    threads_ = std::make_unique<BandThreads>(bands_ - 1);
}

FrameRecorder::~FrameRecorder()
{
    Flush();
}

void FrameRecorder::Uses(Surface* surface, bool written)
{
    if (!surface)
        return;
    const bool known = surface->IsPending();
    surface->MarkPending(this, written); // may flush another recorder's draws
    if (!known)
        marked_.push_back(surface);
}

void FrameRecorder::Begin(const RasterSetup& setup)
{
    commands_.push_back(Command{Op::Setup, INT_MIN, INT_MAX, uint32_t(setups_.size())});
    setups_.push_back(setup);
}

void FrameRecorder::Add(Op op, uint32_t index, const RasterVertex* const* vertices, int count)
{
    Command command{op, 0, 0, index};
    RowRange(vertices, count, command.top, command.bottom);
    commands_.push_back(command);
    for (int i = 0; i < count; ++i)
        vertices_.push_back(*vertices[i]);
}

void FrameRecorder::Triangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c)
{
    const RasterVertex* v[3] = {&a, &b, &c};
    Add(Op::Triangle, uint32_t(vertices_.size()), v, 3);
}

void FrameRecorder::TrianglePair(const RasterVertex* first[3], const RasterVertex* second[3])
{
    const RasterVertex* v[6] = {first[0], first[1], first[2], second[0], second[1], second[2]};
    Add(Op::Pair, uint32_t(vertices_.size()), v, 6);
}

void FrameRecorder::Line(const RasterVertex& a, const RasterVertex& b)
{
    const RasterVertex* v[2] = {&a, &b};
    Add(Op::Line, uint32_t(vertices_.size()), v, 2);
}

void FrameRecorder::Point(const RasterVertex& a)
{
    const RasterVertex* v[1] = {&a};
    Add(Op::Point, uint32_t(vertices_.size()), v, 1);
}

void FrameRecorder::Fill(Surface* surface, const RECT& rect, uint32_t keep, uint32_t value)
{
    Uses(surface, true);
    commands_.push_back(Command{Op::Fill, rect.top, rect.bottom - 1, uint32_t(fills_.size())});
    fills_.push_back(FillCommand{surface, rect, keep, value});
}

void FrameRecorder::Flush()
{
    if (flushing_)
        return;
    if (!commands_.empty()) {
        // One split of the rows for the whole record, so that a row's pixels (colour, depth
        // and stencil) are only ever touched by one band.
        height_ = 0;
        for (const RasterSetup& setup : setups_)
            height_ = std::max(height_, setup.target->Height());
        for (const FillCommand& fill : fills_)
            height_ = std::max(height_, fill.surface->Height());
        flushing_ = true;
        ++flushes_;
        threads_->Run(&FrameRecorder::ReplayJob, this);
        flushing_ = false;
    }
    commands_.clear();
    setups_.clear();
    vertices_.clear();
    fills_.clear();
    for (Surface* surface : marked_)
        surface->ClearPending();
    marked_.clear();
}

void FrameRecorder::ReplayJob(void* recorder, int band)
{
    static_cast<FrameRecorder*>(recorder)->Replay(band);
}

void FrameRecorder::Replay(int band)
{
    const uint32_t height = height_;
    const int rowsTop = int(uint64_t(height) * uint32_t(band) / uint32_t(bands_));
    const int rowsEnd = int(uint64_t(height) * uint32_t(band + 1) / uint32_t(bands_)); // exclusive
    if (rowsTop >= rowsEnd)
        return;

    Rasterizer& rasterizer = *rasterizers_[size_t(band)];
    const RasterSetup* setup = nullptr; // the current set-up, not yet begun on this band
    bool live = false;                  // the current set-up clips to rows of this band
    bool begun = false;
    for (const Command& command : commands_) {
        if (command.op == Op::Setup) {
            setup = &setups_[command.index];
            live = setup->clip.top < rowsEnd && setup->clip.bottom > rowsTop;
            begun = false;
            continue;
        }
        if (command.bottom < rowsTop || command.top >= rowsEnd)
            continue;
        if (command.op == Op::Fill) {
            const FillCommand& fill = fills_[command.index];
            const int top = std::max<int>(fill.rect.top, rowsTop), bottom = std::min<int>(fill.rect.bottom, rowsEnd);
            for (int y = top; y < bottom; ++y) {
                uint32_t* row = fill.surface->RasterRow<uint32_t>(uint32_t(y)) + fill.rect.left;
                const int count = fill.rect.right - fill.rect.left;
                if (fill.keep == 0)
                    std::fill_n(row, count, fill.value);
                else
                    for (int x = 0; x < count; ++x)
                        row[x] = (row[x] & fill.keep) | fill.value;
            }
            continue;
        }
        if (!live)
            continue;
        if (!begun) {
            RasterSetup clipped = *setup;
            clipped.clip.top = std::max<int32_t>(clipped.clip.top, rowsTop);
            clipped.clip.bottom = std::min<int32_t>(clipped.clip.bottom, rowsEnd);
            rasterizer.Begin(clipped);
            begun = true;
        }
        const RasterVertex* v = &vertices_[command.index];
        switch (command.op) {
        case Op::Triangle: rasterizer.Triangle(v[0], v[1], v[2]); break;
        case Op::Pair: {
            const RasterVertex* first[3] = {&v[0], &v[1], &v[2]};
            const RasterVertex* second[3] = {&v[3], &v[4], &v[5]};
            rasterizer.TrianglePair(first, second);
            break;
        }
        case Op::Line: rasterizer.Line(v[0], v[1]); break;
        case Op::Point: rasterizer.Point(v[0]); break;
        default: break;
        }
    }
}

} // namespace gfx::detail
