#include "editor/MapEditorGrid.h"

#include "editor/EditorOptions.h"
#include "game/ViewDraw.h"
#include "media/Draw2D.h"

#include <algorithm>
#include <cmath>

namespace {

// Pixels beyond the clip rectangle a clipped segment keeps: the line's first and last
// pixels inside the rectangle come out the same.
constexpr double kLineClipMargin = 2.0;
// The device drops a line with an end further out than this (pixels).
constexpr float kGuardBand = 16000.0f;

// A segment whose minor coordinate rounds to one row (or column) along its whole run, drawn
// as the run of pixels a line lights: the major coordinate m from round(start) up to, not
// including, round(end), each at the rounded minor coordinate. Such a run is one filled
// rectangle, cut to the clip rectangle. False for a slanted segment.
bool DrawStraightRun(double x1, double y1, double x2, double y2, const gfx::RECT& clip, uint32_t colour)
{
    const double dx = x2 - x1, dy = y2 - y1;
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    const double major0 = xMajor ? x1 : y1, major1 = xMajor ? x2 : y2;
    const double minor0 = xMajor ? y1 : x1, minor1 = xMajor ? y2 : x2;
    const double minorRow = std::floor(minor0 + 0.5);
    if (minorRow != std::floor(minor1 + 0.5))
        return false;
    if (major1 == major0)
        return true; // a line of no length lights nothing
    const int start = static_cast<int>(std::floor(major0 + 0.5)), end = static_cast<int>(std::floor(major1 + 0.5));
    if (start == end)
        return true;
    int low = end > start ? start : end + 1;
    int high = end > start ? end - 1 : start;
    const int row = static_cast<int>(minorRow);
    const int majorLow = xMajor ? clip.left : clip.top, majorHigh = (xMajor ? clip.right : clip.bottom) - 1;
    const int minorLow = xMajor ? clip.top : clip.left, minorHigh = (xMajor ? clip.bottom : clip.right) - 1;
    low = std::max(low, majorLow);
    high = std::min(high, majorHigh);
    if (low > high || row < minorLow || row > minorHigh)
        return true;
    const auto f = [](int v) { return static_cast<float>(v); };
    if (xMajor)
        Draw2D::DrawFilledRect(f(low), f(row), f(high + 1), f(row + 1), colour);
    else
        Draw2D::DrawFilledRect(f(row), f(low), f(row + 1), f(high + 1), colour);
    return true;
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
    if (DrawStraightRun(x1, y1, x2, y2, clip, colour))
        return;
    // A slanted line (a view part way through a turn) is drawn whole: new end points would
    // move its pixels by a rounding. Only one the device would drop whole, its ends beyond
    // the guard band, is cut.
    const float far = std::max({std::fabs(x1), std::fabs(y1), std::fabs(x2), std::fabs(y2)});
    if (far > kGuardBand && !ClipLineToMargin(x1, y1, x2, y2, clip))
        return;
    Draw2D::DrawLine(x1, y1, x2, y2, colour);
}

void MapEditorGrid::Draw(uint32_t colour, const gfx::RECT& clip) const
{
    for (const Line& line : lines_) {
        const ViewPlacement a = PlaceInView(line.x1, line.y1);
        const ViewPlacement b = PlaceInView(line.x2, line.y2);
        DrawClippedLine(a.x, a.y, b.x, b.y, colour, clip);
    }
}
