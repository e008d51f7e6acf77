/*
 * Works out where an image lies once scaled and turned by whole degrees, and how each mask pixel
 * finds its source. ComputeMaskGeometry boxes the turned corners; ComputeMaskTransform takes that
 * box uncentred, inverts the linear part and picks a reader, while TransformMaskPoint applies the
 * same matrix forwards. Angles should come from NormaliseMaskAngle. A thread-local flag lets one
 * thread ask for the nearest reader.
 */
#include "world/MaskTransform.h"

#include "app/ConsoleParam.h"
#include "app/Log.h"
#include "app/SimMath.h"
#include "app/StringUtil.h"
#include "world/SimulationState.h"
#include "world/MaskReaders.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The scale that "%.2f" writes, and whether it writes it exactly.
std::string ScaleText(float scale)
{
    std::string text = StringPrintf("%.2f", double(scale));
    // Reading the text back shows whether two decimals lost anything: 0.5 stays 0.50, while a
    // third becomes 0.33~0.333333343. Nine significant digits tell any two floats apart.
    if (std::strtof(text.c_str(), nullptr) != scale)
        text += StringPrintf("~%.9g", double(scale));
    return text;
}

// The transform's linear part, source to turned image: X = a u + c v, Y = b u + d v.
struct Linear {
    float a, b, c, d;
};

// Angle 90 at scale 1 gives {0, -1, 1, 0}, so source (u, v) goes to (v, -u) and the right edge
// ends up on top.
Linear MakeLinear(float scaleX, float scaleY, int angle)
{
    const float cosine = CosDeg(angle), sine = SinDeg(angle);
    return {scaleX * cosine, -scaleX * sine, scaleY * sine, scaleY * cosine};
}

// Slack for rounding in the corner sums: an edge computed as 10.00001 would otherwise be raised to
// 11 and add an empty column.
constexpr float kEdgeTolerance = 1e-4f;

} // namespace

int NormaliseMaskAngle(float rotation)
{
    if (!std::isfinite(rotation))
        return 0;
    const double whole = std::fmod(std::trunc(double(rotation)), 360.0);
    const int angle = static_cast<int>(whole);
    // Truncation and fmod keep the sign, so -90.7 becomes -90 and then 270.
    return angle < 0 ? angle + 360 : angle;
}

std::string MaskCacheKey(int angle, float scaleX, float scaleY, const std::string& name, const std::string& options)
{
    std::string key = StringPrintf("R%d", angle);
    key += 'X' + ScaleText(scaleX) + 'Y' + ScaleText(scaleY);
    if (!options.empty())
        key += '{' + options + '}';
    key.append(name.rbegin(), name.rend());
    return key;
}

bool ComputeMaskGeometry(float scaleX, float scaleY, int angle, int width, int height, bool centred,
                         MaskGeometry& out)
{
    out = {};
    if (!std::isfinite(scaleX) || !std::isfinite(scaleY)) {
        WriteLog("Mask refused: scale (%f, %f) is not a number\n", double(scaleX), double(scaleY));
        return false;
    }
    if (width <= 0 || height <= 0)
        return false;
    const Linear m = MakeLinear(scaleX, scaleY, angle);
    const float w = float(width), h = float(height);
    // Corner order is (0, 0), (w, 0), (0, h), (w, h); index 3, the far corner, is used again for
    // centring.
    const float xs[4] = {0.0f, m.a * w, m.c * h, m.a * w + m.c * h};
    const float ys[4] = {0.0f, m.b * w, m.d * h, m.b * w + m.d * h};
    const double left = std::floor(double(*std::min_element(xs, xs + 4) + kEdgeTolerance));
    const double right = std::ceil(double(*std::max_element(xs, xs + 4) - kEdgeTolerance));
    const double top = std::floor(double(*std::min_element(ys, ys + 4) + kEdgeTolerance));
    const double bottom = std::ceil(double(*std::max_element(ys, ys + 4) - kEdgeTolerance));
    const double maskWidth = right - left, maskHeight = bottom - top;
    // Written as a negated test so that NaN, which fails every comparison, is refused too.
    if (!(maskWidth >= 1.0 && maskHeight >= 1.0))
        return false;
    // Checked before the casts to int32_t. The box contains the corner at 0, so this limit bounds
    // left and top as well.
    if (maskWidth > kMaxLandscapeSize || maskHeight > kMaxLandscapeSize) {
        WriteLog("Mask refused: %.0f x %.0f is larger than %d on a side\n", maskWidth, maskHeight,
                 kMaxLandscapeSize);
        return false;
    }
    out.width = int32_t(maskWidth);
    out.height = int32_t(maskHeight);
    out.originLeft = out.left = int32_t(left);
    out.originTop = out.top = int32_t(top);
    if (centred) {
        // The first corner stays at 0, so half the far corner is the turned centre: an unturned 10
        // x 6 image gets left -5 and top -3.
        out.left -= RoundToInt(xs[3] * 0.5f);
        out.top -= RoundToInt(ys[3] * 0.5f);
    }
    return true;
}

void TransformMaskPoint(float scaleX, float scaleY, int angle, const MaskGeometry& geometry, int x, int y,
                        int32_t& outX, int32_t& outY)
{
    const Linear m = MakeLinear(scaleX, scaleY, angle);
    const float u = float(x) + 0.5f, v = float(y) + 0.5f;
    outX = RoundToInt(m.a * u + m.c * v - float(geometry.originLeft) - 0.5f);
    outY = RoundToInt(m.b * u + m.d * v - float(geometry.originTop) - 0.5f);
}

namespace {
thread_local bool t_quickStamping = false;
} // namespace

ThreadQuickStamping::ThreadQuickStamping(bool quick) : previous_(t_quickStamping)
{
    // An inner guard given false does not switch off an outer one.
    t_quickStamping = quick || previous_;
}

ThreadQuickStamping::~ThreadQuickStamping()
{
    // Restores the saved value, so guards must end in reverse order on the thread that made them.
    t_quickStamping = previous_;
}

bool QuickLoadNearest()
{
    if (t_quickStamping)
        return true;
    // Looked up once and kept: if the parameter does not exist when this line first runs, null is
    // remembered for good.
    static ConsoleParam* const loadQuick = ConsoleParam::Find("loadquick");
    return loadQuick && loadQuick->GetInt() != 0 && Simulation().sessionKind != kSessionNetworked;
}

bool ComputeMaskTransform(float scaleX, float scaleY, int angle, bool nearest, int width, int height,
                          MaskTransform& transform, MaskReader& reader)
{
    transform = {};
    reader = {};
    MaskGeometry geometry;
    if (!ComputeMaskGeometry(scaleX, scaleY, angle, width, height, false, geometry))
        return false;

    // Output pixel centre (X + 0.5, Y + 0.5) lies at (X + 0.5 + left, Y + 0.5 + top) of the
    // turned image; the inverse of the linear part takes it back to the source, where pixel
    // centres sit at whole coordinates + 0.5.
    const Linear m = MakeLinear(scaleX, scaleY, angle);
    const double determinant = double(m.a) * double(m.d) - double(m.b) * double(m.c);
    const double i11 = double(m.d) / determinant, i21 = -double(m.c) / determinant;
    const double i12 = -double(m.b) / determinant, i22 = double(m.a) / determinant;
    const double px = 0.5 + geometry.originLeft, py = 0.5 + geometry.originTop;
    transform.m11 = float(i11);
    transform.m21 = float(i21);
    transform.m12 = float(i12);
    transform.m22 = float(i22);
    // px holds the output centre's 0.5, and the last 0.5 turns a source centre back into a pixel
    // index. Unturned at scale 0.5, dx = 2 * 0.5 - 0.5 = 0.5, midway between source pixels 0 and
    // 1.
    transform.dx = float(i11 * px + i21 * py - 0.5);
    transform.dy = float(i12 * px + i22 * py - 0.5);
    // Stored without sign because ReadArea treats a scale of zero or less as radius 0.5.
    transform.scaleX = std::fabs(scaleX);
    transform.scaleY = std::fabs(scaleY);

    const float scale = std::fabs(scaleX);
    int table = -1;
    // Signs are ignored here; mirroring is expressed by the orientation chosen below.
    if (scale == std::fabs(scaleY) && angle % 90 == 0) {
        if (scale == 1.0f)
            table = kMaskScalePlain;
        else if (scale == 2.0f)
            table = kMaskScaleDouble;
        else if (scale == 0.5f)
            table = kMaskScaleHalf;
        else if (scale == 0.25f)
            table = kMaskScaleQuarter;
    }
    if (table >= 0) {
        // Angle 90 with both scales positive gives 0 + 4, orientation 4; angle 0 with only scaleX
        // negative gives 1, a left-right flip.
        const bool p = scaleX > 0.0f, q = scaleY > 0.0f;
        int orientation = 0;
        switch (angle) {
        case 0: orientation = (q ? 0 : 2) + (p ? 0 : 1); break;
        case 180: orientation = (q ? 2 : 0) + (p ? 1 : 0); break;
        case 90: orientation = (q ? 0 : 2) + (p ? 4 : 5); break;
        // Any multiple of 90 not named above ends here, so an angle of 360 would be drawn as 270.
        default: orientation = (q ? 2 : 0) + (p ? 5 : 4); break; // 270
        }
        reader = OrientationReader(table, orientation);
    } else if (nearest || QuickLoadNearest()) {
        reader = NearestReader(transform);
    } else if (scaleX != 1.0f || scaleY != 1.0f) {
        reader = AreaReader(transform);
    } else {
        reader = BilinearReader(transform);
    }
    return true;
}
