#include "editor/MapEditorGrid.h"

#include "editor/EditorOptions.h"
#include "view/ViewDraw.h"
#include "media/DXManager.h"
#include "media/Draw2D.h"
#include "platform/gfx/Device.h"

#include <algorithm>
#include <cmath>

namespace {

// Pixels beyond the clip rectangle a clipped segment keeps: the line's first and last
// pixels inside the rectangle come out the same.
constexpr double kLineClipMargin = 2.0;
// The device drops a line with an end further out than this (pixels).
constexpr float kGuardBand = 16000.0f;

// The pixels a straight line lights: one row (or column, `vertical`) and the run of pixels
// along it, cut to the clip rectangle (empty when none is left).
struct StraightRun {
    bool vertical = false;
    int line = 0;
    int low = 0, high = -1;
    bool Empty() const { return low > high; }
};

// A segment whose minor coordinate rounds to one row (or column) along its whole run lights
// the major coordinate m from round(start) up to, not including, round(end), each at the
// rounded minor coordinate. False for a slanted segment.
bool StraightRunOf(double x1, double y1, double x2, double y2, const gfx::RECT& clip, StraightRun& run)
{
    const double dx = x2 - x1, dy = y2 - y1;
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    const double major0 = xMajor ? x1 : y1, major1 = xMajor ? x2 : y2;
    const double minor0 = xMajor ? y1 : x1, minor1 = xMajor ? y2 : x2;
    const double minorRow = std::floor(minor0 + 0.5);
    if (minorRow != std::floor(minor1 + 0.5))
        return false;
    run = StraightRun{};
    run.vertical = !xMajor;
    if (major1 == major0)
        return true; // a line of no length lights nothing
    const int start = static_cast<int>(std::floor(major0 + 0.5)), end = static_cast<int>(std::floor(major1 + 0.5));
    if (start == end)
        return true;
    const int row = static_cast<int>(minorRow);
    const int majorLow = xMajor ? clip.left : clip.top, majorHigh = (xMajor ? clip.right : clip.bottom) - 1;
    const int minorLow = xMajor ? clip.top : clip.left, minorHigh = (xMajor ? clip.bottom : clip.right) - 1;
    if (row < minorLow || row > minorHigh)
        return true;
    run.line = row;
    run.low = std::max(end > start ? start : end + 1, majorLow);
    run.high = std::min(end > start ? end - 1 : start, majorHigh);
    return true;
}

void FillRun(const StraightRun& run, uint32_t colour)
{
    if (run.Empty())
        return;
    const auto f = [](int v) { return static_cast<float>(v); };
    if (run.vertical)
        Draw2D::DrawFilledRect(f(run.line), f(run.low), f(run.line + 1), f(run.high + 1), colour);
    else
        Draw2D::DrawFilledRect(f(run.low), f(run.line), f(run.high + 1), f(run.line + 1), colour);
}

// The part of the segment within the clip rectangle widened by the margin; false when
// none is.
bool ClipLineToMargin(float& x1, float& y1, float& x2, float& y2, const gfx::RECT& clip)
{
    // Liang-Barsky against the widened rectangle.
    const double left = clip.left - kLineClipMargin, right = clip.right + kLineClipMargin;
    const double top = clip.top - kLineClipMargin, bottom = clip.bottom + kLineClipMargin;
    const double dx = double(x2) - x1, dy = double(y2) - y1;
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - left, right - x1, y1 - top, bottom - y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1)
            return false;
    }
    const double ox = x1, oy = y1;
    if (t1 < 1.0) {
        x2 = static_cast<float>(ox + t1 * dx);
        y2 = static_cast<float>(oy + t1 * dy);
    }
    if (t0 > 0.0) {
        x1 = static_cast<float>(ox + t0 * dx);
        y1 = static_cast<float>(oy + t0 * dy);
    }
    return true;
}

} // namespace

int32_t ClampGridResolution(int32_t value)
{
    return std::clamp(value, EditorOptions::kMinGrid, EditorOptions::kMaxGrid);
}

void MapEditorGrid::CreateVertexBuffer(int32_t width, int32_t height, int32_t resolution)
{
    lines_.clear();
    if (width <= 0 || height <= 0)
        return;
    const int32_t step = ClampGridResolution(resolution);
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    lines_.reserve(static_cast<size_t>(width / step + height / step + 2));
    for (int32_t x = 0; x <= width; x += step)
        lines_.push_back({static_cast<float>(x), 0.0f, static_cast<float>(x), h});
    for (int32_t y = 0; y <= height; y += step)
        lines_.push_back({0.0f, static_cast<float>(y), w, static_cast<float>(y)});
}

void DrawClippedLine(float x1, float y1, float x2, float y2, uint32_t colour, const gfx::RECT& clip)
{
    // Straight runs are filled as rectangles: the same pixels, without a draw per pixel.
    if (StraightRun run; StraightRunOf(x1, y1, x2, y2, clip, run)) {
        FillRun(run, colour);
        return;
    }
    // A slanted line (a view part way through a turn) is drawn whole: new end points would
    // move its pixels by a rounding. Only one the device would drop whole, its ends beyond
    // the guard band, is cut.
    const float far = std::max({std::fabs(x1), std::fabs(y1), std::fabs(x2), std::fabs(y2)});
    if (far > kGuardBand && !ClipLineToMargin(x1, y1, x2, y2, clip))
        return;
    Draw2D::DrawLine(x1, y1, x2, y2, colour);
}

void MapEditorGrid::Draw(uint32_t colour, const gfx::RECT& clip)
{
    // Vertical runs over the same rows, each in a column of its own, are drawn together:
    // one row of texels repeated down the rows, each pixel blended once as its line would.
    std::vector<int> columns;
    std::vector<uint8_t> taken(size_t(std::max(0, clip.right - clip.left)), 0);
    int low = 0, high = -1;
    const auto flush = [&] {
        DrawColumns(columns, low, high, colour, clip);
        for (int column : columns)
            taken[size_t(column - clip.left)] = 0;
        columns.clear();
    };
    for (const Line& line : lines_) {
        const ViewPlacement a = PlaceInView(line.x1, line.y1);
        const ViewPlacement b = PlaceInView(line.x2, line.y2);
        StraightRun run;
        if (!StraightRunOf(a.x, a.y, b.x, b.y, clip, run)) {
            flush();
            DrawClippedLine(a.x, a.y, b.x, b.y, colour, clip);
            continue;
        }
        if (run.Empty())
            continue;
        if (!run.vertical) {
            flush();
            FillRun(run, colour);
            continue;
        }
        if (!columns.empty() && (run.low != low || run.high != high || taken[size_t(run.line - clip.left)]))
            flush();
        low = run.low;
        high = run.high;
        columns.push_back(run.line);
        taken[size_t(run.line - clip.left)] = 1;
    }
    flush();
}

void MapEditorGrid::DrawColumns(const std::vector<int>& columns, int low, int high, uint32_t colour,
                                const gfx::RECT& clip)
{
    if (columns.empty() || low > high)
        return;
    gfx::Device* device = DXManager::GetDevice();
    const int width = clip.right - clip.left;
    constexpr size_t kFewColumns = 8;
    if (!device || columns.size() < kFewColumns || width <= 0) {
        for (int column : columns) {
            StraightRun run;
            run.vertical = true;
            run.line = column, run.low = low, run.high = high;
            FillRun(run, colour);
        }
        return;
    }
    // The row of texels: the colour in each column, clear between.
    std::vector<uint32_t> row(size_t(width), 0u);
    for (int column : columns)
        row[size_t(column - clip.left)] = colour;
    if (!pattern_ || patternDevice_ != device || row != patternRow_) {
        if (!pattern_ || patternDevice_ != device || int(patternRow_.size()) != width) {
            pattern_.reset();
            if (gfx::FAILED(device->CreateTexture(uint32_t(width), 1, 1, 0, gfx::D3DFMT_A8R8G8B8, gfx::D3DPOOL_MANAGED,
                                                  pattern_.out())))
                pattern_.reset();
        }
        gfx::D3DLOCKED_RECT locked{};
        if (!pattern_ || gfx::FAILED(pattern_->LockRect(0, &locked, nullptr, 0)) || !locked.pBits) {
            pattern_.reset();
            patternRow_.clear();
            for (int column : columns) {
                StraightRun run;
                run.vertical = true;
                run.line = column, run.low = low, run.high = high;
                FillRun(run, colour);
            }
            return;
        }
        std::copy(row.begin(), row.end(), static_cast<uint32_t*>(locked.pBits));
        pattern_->UnlockRect(0);
        patternRow_ = std::move(row);
        patternDevice_ = device;
    }
    // Texel for pixel, read as it is.
    gfx::DWORD keptMag = 0, keptMin = 0;
    device->GetSamplerState(0, gfx::D3DSAMP_MAGFILTER, &keptMag);
    device->GetSamplerState(0, gfx::D3DSAMP_MINFILTER, &keptMin);
    device->SetSamplerState(0, gfx::D3DSAMP_MAGFILTER, gfx::D3DTEXF_POINT);
    device->SetSamplerState(0, gfx::D3DSAMP_MINFILTER, gfx::D3DTEXF_POINT);
    Draw2D::DrawTexturedQuad(pattern_.get(), nullptr, static_cast<float>(clip.left), static_cast<float>(low), 1.0f,
                             static_cast<float>(high - low + 1), 0.0f, 0.0f, 0.0f, 0xFFFFFFFFu);
    device->SetSamplerState(0, gfx::D3DSAMP_MAGFILTER, keptMag);
    device->SetSamplerState(0, gfx::D3DSAMP_MINFILTER, keptMin);
}
