#include "platform/gfx/FrameRecorder.h"

#include "platform/gfx/BandThreads.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>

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

// CPU time of the calling thread, in milliseconds.
double ThreadMilliseconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

constexpr size_t kMaxCommands = 1 << 18;
constexpr size_t kMaxVertices = 1 << 20;

} // namespace

FrameRecorder::FrameRecorder(int bands) : bands_(std::max(bands, 2))
{
    for (int i = 0; i <= bands_; ++i)
        split_.push_back(double(i) / bands_);
    cost_.assign(size_t(bands_), 0.0);
    spent_.assign(size_t(bands_), 0.0);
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
    const bool known = surface->Pending() == this;
    surface->MarkPending(this, written); // may flush another recorder's draws
    if (!known)
        marked_.push_back(surface);
}

void FrameRecorder::Begin(const RasterSetup& setup, Texture* const textures[2])
{
    // A caller that never shows its frames still has them made, a bounded record at a time.
    if (commands_.size() >= kMaxCommands || vertices_.size() >= kMaxVertices)
        Flush();
    Uses(setup.target, true);
    Uses(setup.depthStencil, true);
    for (int st = 0; st < setup.stageCount; ++st)
        if (Texture* texture = textures[st])
            for (uint32_t level = 0; level < texture->GetLevelCount(); ++level)
                Uses(texture->Level(level), false);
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
        Rebalance();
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
    auto& self = *static_cast<FrameRecorder*>(recorder);
    const double start = ThreadMilliseconds();
    self.Replay(band);
    self.cost_[size_t(band)] = ThreadMilliseconds() - start;
}

void FrameRecorder::Rebalance()
{
    // The rows' cost taken as even within each band: the split that would have given every
    // band the same share, approached halfway. Small records say little and are left out.
    double total = 0.0;
    for (int band = 0; band < bands_; ++band) {
        total += cost_[size_t(band)];
        spent_[size_t(band)] += cost_[size_t(band)];
    }
    if (total < 0.5)
        return;
    const double minShare = 1.0 / (8.0 * bands_);
    std::vector<double> even(split_.size());
    even.front() = 0.0;
    even.back() = 1.0;
    int band = 0;
    double before = 0.0; // cost of the bands above `band`
    for (int k = 1; k < bands_; ++k) {
        const double goal = total * k / bands_;
        while (band < bands_ - 1 && before + cost_[size_t(band)] < goal)
            before += cost_[size_t(band++)];
        const double width = split_[size_t(band) + 1] - split_[size_t(band)];
        const double part = cost_[size_t(band)] > 0.0 ? (goal - before) / cost_[size_t(band)] : 0.5;
        even[size_t(k)] = split_[size_t(band)] + width * std::clamp(part, 0.0, 1.0);
    }
    for (int k = 1; k < bands_; ++k) {
        const double moved = 0.5 * (split_[size_t(k)] + even[size_t(k)]);
        split_[size_t(k)] = std::clamp(moved, split_[size_t(k) - 1] + minShare, 1.0 - minShare * (bands_ - k));
    }
}

void FrameRecorder::Replay(int band)
{
    const double height = height_;
    const int rowsTop = int(std::lround(split_[size_t(band)] * height));
    const int rowsEnd = int(std::lround(split_[size_t(band) + 1] * height)); // exclusive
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
                FillWords(fill.surface->RasterRow<uint32_t>(uint32_t(y)) + fill.rect.left,
                          fill.rect.right - fill.rect.left, fill.keep, fill.value);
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
