#include "platform/gfx/Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>
#include <utility>

namespace gfx::detail {
namespace {

// Spans shorter than this fetch their texels again rather than look up the rows kept
// (SampledRows). Short ones are worth the lookup too: a frame after a pause finds the
// texture's memory gone from the caches, and the narrow pieces of a still picture (a frame's
// sides, an icon, a button's edges) are drawn from the same rows frame after frame.
constexpr int kShortestReusedSpan = 2;

inline int64_t FloorDiv(int64_t n, int64_t d) // d > 0
{
    int64_t q = n / d;
    if ((n % d) != 0 && n < 0)
        --q;
    return q;
}

// floor((n0 + k * step) / d) for k = 0, 1, 2 ... without a division per step.
struct FloorDivStepper {
    int64_t q = 0, r = 0, d = 1, stepQ = 0, stepR = 0;
    void Init(int64_t n0, int64_t step, int64_t divisor)
    {
        d = divisor;
        q = FloorDiv(n0, d);
        r = n0 - q * d;
        stepQ = FloorDiv(step, d);
        stepR = step - stepQ * d;
    }
    void Next()
    {
        q += stepQ;
        r += stepR;
        if (r >= d) {
            ++q;
            r -= d;
        }
    }
};


// ToFixed16 of two plane values at (x, y), each evaluated as Plane::At does (SSE2 doubles
// round as scalar ones); false, with nothing stored, when either lies outside 32-bit lanes.
template <class PlaneT>
inline bool Fixed16PairAt(const PlaneT& p, const PlaneT& q, double x, double y, int64_t& a, int64_t& b)
{
    const __m128d dxPart = _mm_mul_pd(_mm_sub_pd(_mm_set1_pd(x), _mm_set_pd(q.x0, p.x0)), _mm_set_pd(q.dx, p.dx));
    const __m128d dyPart = _mm_mul_pd(_mm_sub_pd(_mm_set1_pd(y), _mm_set_pd(q.y0, p.y0)), _mm_set_pd(q.dy, p.dy));
    const __m128d v = _mm_add_pd(_mm_add_pd(_mm_set_pd(q.origin, p.origin), dxPart), dyPart);
    const __m128d f = _mm_add_pd(_mm_mul_pd(v, _mm_set1_pd(65536.0)), _mm_set1_pd(0.5));
    const __m128d inRange = _mm_and_pd(_mm_cmplt_pd(f, _mm_set1_pd(2147483647.0)),
                                       _mm_cmpgt_pd(f, _mm_set1_pd(-2147483647.0)));
    if (_mm_movemask_pd(inRange) != 3)
        return false;
    const __m128i truncated = _mm_cvttpd_epi32(f);
    const __m128i above = _mm_castpd_si128(_mm_cmpgt_pd(_mm_cvtepi32_pd(truncated), f));
    const __m128i floored = _mm_add_epi32(truncated, _mm_shuffle_epi32(above, 0x08)); // floor
    a = _mm_cvtsi128_si32(floored);
    b = _mm_cvtsi128_si32(_mm_srli_si128(floored, 4));
    return true;
}

// The 16.16 texel position of stage 0 at pixel (x, y) of an affine triangle, as its spans
// start: exact planes in integers, others as Plane::At. False outside 32-bit lanes.
template <class Setup>
inline bool TexelStart(const Setup& ts, int x, int y, int64_t& s, int64_t& t)
{
    if (!ts.exactTexels)
        return Fixed16PairAt(ts.s[0], ts.t[0], double(x), double(y), s, t);
    s = ts.sExact.At(x, y);
    t = ts.tExact.At(x, y);
    return true;
}

// Whether v is a whole multiple of 1/scale with |v| < limit (scale a power of two).
inline bool OnGrid(double v, double scale, double limit)
{
    const double scaled = v * scale; // below 2^40 where |v| < limit: an int64_t holds it
    return std::fabs(v) < limit && scaled == double(int64_t(scaled));
}

// The plane's values in 16.16 as integers, where every step of Plane::At is exact: the
// vertex (multiple of 1/256 below 2^20) and the slopes (of 1/256 below 256) make products of
// 1/65536 below 2^29, and with the origin (of 1/65536 below 2^24) sums below 2^31, within a
// double's 53 bits at any pixel below 2^20; times 65536 plus a half then rounds to itself.
template <class PlaneT, class Fixed>
inline bool ExactFixed16(const PlaneT& p, Fixed& out)
{
    constexpr double k2e8 = 256.0, k2e16 = 65536.0, k2e20 = 1048576.0, k2e24 = 16777216.0;
    if (!(OnGrid(p.dx, k2e8, k2e8) && OnGrid(p.dy, k2e8, k2e8) && OnGrid(p.origin, k2e16, k2e24)
          && OnGrid(p.x0, k2e8, k2e20) && OnGrid(p.y0, k2e8, k2e20)))
        return false;
    const int64_t dx = int64_t(p.dx * 256.0), dy = int64_t(p.dy * 256.0);
    const int64_t x0 = int64_t(p.x0 * 256.0), y0 = int64_t(p.y0 * 256.0);
    out.at = int64_t(p.origin * 65536.0) - x0 * dx - y0 * dy;
    out.perX = dx * 256;
    out.perY = dy * 256;
    return true;
}

// FetchAffine's first case without the call: a texel-aligned row (1:1 drawing) inside the
// texture, read in place; null otherwise.
inline const uint32_t* TexelRowInPlace(const Sampler& sampler, int64_t s, int64_t t, int64_t ds, int64_t dt, int count)
{
    if (ds != 0x10000 || dt != 0 || (sampler.bilinear && ((s | t) & 0xFF00) != 0))
        return nullptr;
    const TexelView& v = sampler.view;
    const int64_t x0 = sampler.bilinear ? (s >> 16) : ((s + 0x8000) >> 16);
    const int64_t y = sampler.bilinear ? (t >> 16) : ((t + 0x8000) >> 16);
    if (x0 < 0 || x0 + count > v.width || y < 0 || y >= v.height)
        return nullptr;
    return v.texels + size_t(y) * v.pitch + size_t(x0);
}

// Whether the alpha test discards a pixel of alpha 0.
inline bool DiscardsClearAlpha(D3DCMPFUNC func, uint32_t ref)
{
    switch (func) {
    case D3DCMP_NEVER:
    case D3DCMP_GREATER: return true;
    case D3DCMP_EQUAL:
    case D3DCMP_GREATEREQUAL: return ref > 0;
    case D3DCMP_NOTEQUAL: return ref == 0;
    default: return false;
    }
}

inline uint32_t ClampChannel(double v)
{
    const double r = FloorExact(v + 0.5);
    return r <= 0.0 ? 0u : (r >= 255.0 ? 255u : uint32_t(r));
}

inline uint32_t PackColour(const double c[4])
{
    return (ClampChannel(c[0]) << 24) | (ClampChannel(c[1]) << 16) | (ClampChannel(c[2]) << 8) | ClampChannel(c[3]);
}

inline bool Compare(D3DCMPFUNC f, uint32_t a, uint32_t b)
{
    switch (f) {
    case D3DCMP_NEVER: return false;
    case D3DCMP_LESS: return a < b;
    case D3DCMP_EQUAL: return a == b;
    case D3DCMP_LESSEQUAL: return a <= b;
    case D3DCMP_GREATER: return a > b;
    case D3DCMP_NOTEQUAL: return a != b;
    case D3DCMP_GREATEREQUAL: return a >= b;
    default: return true;
    }
}

// Two z values (clamped to 0..1) as 24-bit depths in the low lanes, as the depth test
// quantises them.
inline __m128i QuantisedDepths(__m128d z)
{
    const __m128d clamped = _mm_min_pd(_mm_max_pd(z, _mm_setzero_pd()), _mm_set1_pd(1.0));
    return _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(clamped, _mm_set1_pd(16777215.0)), _mm_set1_pd(0.5)));
}

// The depth test alone (no stencil) over a span, keep[i] cleared where it fails; true when
// any pixel passes. The same steps as the general test in DepthStencil, four pixels at a
// time: test is the scalar compare, test4 its lanes (depths below 2^24 compare signed).
template <class Test, class Test4>
bool DepthOnlySpan(uint32_t* row, uint32_t* keep, double zStart, double dz, int count, bool write, Test test,
                   Test4 test4)
{
    const __m128d start = _mm_set1_pd(zStart), step = _mm_set1_pd(dz);
    const __m128i depthBits = _mm_set1_epi32(0xFFFFFF), stencilBits = _mm_set1_epi32(int(0xFF000000u));
    // A span at one depth (dz 0: every lane's z is zStart's) quantises it once.
    const bool flat = dz == 0.0;
    __m128i flatZ = _mm_setzero_si128();
    if (flat) {
        const __m128i q = QuantisedDepths(_mm_add_pd(start, _mm_mul_pd(step, _mm_setzero_pd())));
        flatZ = _mm_unpacklo_epi64(q, q);
    }
    int passed = 0;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keep + i));
        const __m128i live = _mm_andnot_si128(_mm_cmpeq_epi32(k, _mm_setzero_si128()), _mm_set1_epi32(-1));
        if (_mm_movemask_epi8(live) == 0)
            continue;
        auto quantise = [&](double a, double b) {
            return QuantisedDepths(_mm_add_pd(start, _mm_mul_pd(step, _mm_set_pd(b, a))));
        };
        const __m128i zi = flat ? flatZ : _mm_unpacklo_epi64(quantise(i, i + 1), quantise(i + 2, i + 3));
        auto* at = reinterpret_cast<__m128i*>(row + i);
        const __m128i old = _mm_loadu_si128(at);
        const __m128i pass = _mm_and_si128(test4(zi, _mm_and_si128(old, depthBits)), live);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(keep + i), _mm_and_si128(k, pass));
        if (write) {
            const __m128i updated = _mm_or_si128(_mm_and_si128(old, stencilBits), zi);
            _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(pass, updated), _mm_andnot_si128(pass, old)));
        }
        passed |= _mm_movemask_epi8(pass);
    }
    bool any = passed != 0;
    for (; i < count; ++i) {
        if (!keep[i])
            continue;
        const double z = std::clamp(zStart + dz * i, 0.0, 1.0);
        const uint32_t zi = uint32_t(z * 16777215.0 + 0.5);
        const uint32_t old = row[i];
        if (!test(zi, old & 0xFFFFFFu)) {
            keep[i] = 0;
            continue;
        }
        if (write)
            row[i] = (old & 0xFF000000u) | zi;
        any = true;
    }
    return any;
}

// DepthOnlySpan without writes over a row whose every depth is depth (func LESSEQUAL, LESS or
// ALWAYS): the same outcome, one test for a span at one depth.
bool UntouchedDepthSpan(uint32_t* keep, double zStart, double dz, int count, uint32_t depth, D3DCMPFUNC func)
{
    if (func == D3DCMP_ALWAYS || dz == 0.0) {
        const uint32_t zi = uint32_t(_mm_cvtsi128_si32(QuantisedDepths(_mm_set1_pd(zStart))));
        const bool pass = func == D3DCMP_ALWAYS || (func == D3DCMP_LESS ? zi < depth : zi <= depth);
        if (!pass) {
            std::fill_n(keep, count, 0u);
            return false;
        }
        return std::any_of(keep, keep + count, [](uint32_t k) { return k != 0; });
    }
    alignas(16) uint32_t row[kSpanChunk];
    std::fill_n(row, count, depth);
    if (func == D3DCMP_LESS)
        return DepthOnlySpan(row, keep, zStart, dz, count, false, [](uint32_t a, uint32_t b) { return a < b; },
                             [](__m128i a, __m128i b) { return _mm_cmplt_epi32(a, b); });
    return DepthOnlySpan(
        row, keep, zStart, dz, count, false, [](uint32_t a, uint32_t b) { return a <= b; },
        [](__m128i a, __m128i b) { return _mm_andnot_si128(_mm_cmpgt_epi32(a, b), _mm_set1_epi32(-1)); });
}

// keep[i] = all ones where the alpha of colour[i] passes the test against ref, else 0.
void AlphaTestSpan(D3DCMPFUNC f, uint32_t ref, const uint32_t* colour, int count, uint32_t* keep)
{
    const __m128i refs = _mm_set1_epi32(int(ref & 255));
    const __m128i ones = _mm_set1_epi32(-1);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        // Alphas and the reference lie in 0..255: the signed compares are exact.
        const __m128i a = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(colour + i)), 24);
        __m128i m;
        switch (f) {
        case D3DCMP_NEVER: m = _mm_setzero_si128(); break;
        case D3DCMP_LESS: m = _mm_cmplt_epi32(a, refs); break;
        case D3DCMP_EQUAL: m = _mm_cmpeq_epi32(a, refs); break;
        case D3DCMP_LESSEQUAL: m = _mm_xor_si128(_mm_cmpgt_epi32(a, refs), ones); break;
        case D3DCMP_GREATER: m = _mm_cmpgt_epi32(a, refs); break;
        case D3DCMP_NOTEQUAL: m = _mm_xor_si128(_mm_cmpeq_epi32(a, refs), ones); break;
        case D3DCMP_GREATEREQUAL: m = _mm_xor_si128(_mm_cmplt_epi32(a, refs), ones); break;
        default: m = ones; break;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(keep + i), m);
    }
    for (; i < count; ++i)
        keep[i] = Compare(f, colour[i] >> 24, ref & 255) ? 0xFFFFFFFFu : 0u;
}

inline uint32_t StencilOp(D3DSTENCILOP op, uint32_t value, uint32_t ref)
{
    switch (op) {
    case D3DSTENCILOP_ZERO: return 0;
    case D3DSTENCILOP_REPLACE: return ref & 255;
    case D3DSTENCILOP_INCRSAT: return value < 255 ? value + 1 : 255;
    case D3DSTENCILOP_DECRSAT: return value > 0 ? value - 1 : 0;
    case D3DSTENCILOP_INVERT: return ~value & 255;
    case D3DSTENCILOP_INCR: return (value + 1) & 255;
    case D3DSTENCILOP_DECR: return (value - 1) & 255;
    default: return value;
    }
}

inline uint32_t Channel(uint32_t c, int k) { return (c >> (8 * k)) & 255; }

uint32_t StageArg(DWORD arg, uint32_t diffuse, uint32_t current, uint32_t texel, uint32_t factor)
{
    uint32_t v;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: v = diffuse; break;
    case D3DTA_CURRENT: v = current; break;
    case D3DTA_TEXTURE: v = texel; break;
    case D3DTA_TFACTOR: v = factor; break;
    default: v = 0xFF000000u; break; // no specular colour
    }
    if (arg & D3DTA_COMPLEMENT)
        v = ~v;
    if (arg & D3DTA_ALPHAREPLICATE)
        v = (v >> 24) * 0x01010101u;
    return v;
}

uint32_t StageChannel(D3DTEXTUREOP op, uint32_t x, uint32_t y, uint32_t blendAlpha)
{
    switch (op) {
    case D3DTOP_SELECTARG1: return x;
    case D3DTOP_SELECTARG2: return y;
    case D3DTOP_MODULATE: return Mul8(x, y);
    case D3DTOP_MODULATE2X: return std::min(255u, Mul8(x, y) * 2);
    case D3DTOP_MODULATE4X: return std::min(255u, Mul8(x, y) * 4);
    case D3DTOP_ADD: return std::min(255u, x + y);
    case D3DTOP_ADDSIGNED: return uint32_t(std::clamp(int(x + y) - 128, 0, 255));
    case D3DTOP_ADDSIGNED2X: return uint32_t(std::clamp((int(x + y) - 128) * 2, 0, 255));
    case D3DTOP_SUBTRACT: return x > y ? x - y : 0;
    case D3DTOP_BLENDDIFFUSEALPHA:
    case D3DTOP_BLENDTEXTUREALPHA: return std::min(255u, Mul8(x, blendAlpha) + Mul8(y, 255 - blendAlpha));
    default: return x;
    }
}

bool UsesTexture(const StageSetup& s)
{
    auto tex = [](DWORD a) { return (a & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
    return tex(s.colorArg1) || tex(s.colorArg2) || tex(s.alphaArg1) || tex(s.alphaArg2)
           || s.colorOp == D3DTOP_BLENDTEXTUREALPHA || s.alphaOp == D3DTOP_BLENDTEXTUREALPHA;
}

enum class ArgUse { Other, Texture, Diffuse };

ArgUse Classify(D3DTEXTUREOP op, DWORD a1, DWORD a2, bool modulate)
{
    auto kind = [](DWORD a) {
        if (a == D3DTA_TEXTURE)
            return ArgUse::Texture;
        if (a == D3DTA_DIFFUSE || a == D3DTA_CURRENT)
            return ArgUse::Diffuse;
        return ArgUse::Other;
    };
    if (modulate)
        return op == D3DTOP_MODULATE
                       && ((kind(a1) == ArgUse::Texture && kind(a2) == ArgUse::Diffuse)
                           || (kind(a1) == ArgUse::Diffuse && kind(a2) == ArgUse::Texture))
                   ? ArgUse::Texture
                   : ArgUse::Other;
    if (op == D3DTOP_SELECTARG1)
        return kind(a1);
    if (op == D3DTOP_SELECTARG2)
        return kind(a2);
    return ArgUse::Other;
}

// The two arguments are the texture and the diffuse colour, in either order.
bool TextureWithDiffuse(DWORD a1, DWORD a2)
{
    const auto diffuse = [](DWORD a) { return a == D3DTA_DIFFUSE || a == D3DTA_CURRENT; };
    return (a1 == D3DTA_TEXTURE && diffuse(a2)) || (diffuse(a1) && a2 == D3DTA_TEXTURE);
}

} // namespace

void Rasterizer::Begin(const RasterSetup& setup)
{
    setup_ = setup;
    rowsAskedSerial_ = 0;
    combine_ = CombineKind::Generic;
    affineTextured_ = false;
    alphaBlend_ = IsAlphaBlend(setup_.blend);
    overwrites_ = !setup_.blend.enable && setup_.blend.writeMask == 0xFFFFFFFFu && !setup_.alphaTest;
    needTexture_[0] = needTexture_[1] = false;
    for (int i = 0; i < setup_.stageCount; ++i)
        needTexture_[i] = setup_.stages[i].hasTexture && UsesTexture(setup_.stages[i]);
    needDiffuse_ = true;

    if (setup_.stageCount == 0) {
        combine_ = CombineKind::DiffuseOnly;
        return;
    }
    if (setup_.stageCount != 1)
        return;
    const StageSetup& s = setup_.stages[0];
    const bool texBound = s.hasTexture;
    const bool cMod = Classify(s.colorOp, s.colorArg1, s.colorArg2, true) == ArgUse::Texture;
    const ArgUse cSel = Classify(s.colorOp, s.colorArg1, s.colorArg2, false);
    const D3DTEXTUREOP alphaOp = s.alphaOp == D3DTOP_DISABLE ? D3DTOP_SELECTARG1 : s.alphaOp;
    const DWORD alphaArg1 = s.alphaOp == D3DTOP_DISABLE ? D3DTA_CURRENT : s.alphaArg1;
    const bool aMod = Classify(alphaOp, alphaArg1, s.alphaArg2, true) == ArgUse::Texture;
    const ArgUse aSel = Classify(alphaOp, alphaArg1, s.alphaArg2, false);

    if (cSel == ArgUse::Diffuse && aSel == ArgUse::Diffuse) {
        combine_ = CombineKind::DiffuseOnly;
        needTexture_[0] = false;
    } else if (!texBound) {
        combine_ = CombineKind::Generic;
    } else if (cMod && aMod) {
        combine_ = CombineKind::Modulate;
    } else if (cMod && aSel == ArgUse::Texture) {
        combine_ = CombineKind::ModulateColourOnly;
    } else if (cSel == ArgUse::Texture && aMod) {
        combine_ = CombineKind::ModulateAlphaOnly;
    } else if (cSel == ArgUse::Texture && aSel == ArgUse::Texture) {
        combine_ = CombineKind::TextureOnly;
        needDiffuse_ = false;
    } else if (s.colorOp == D3DTOP_ADDSIGNED && TextureWithDiffuse(s.colorArg1, s.colorArg2) && aMod) {
        combine_ = CombineKind::AddSignedModulateAlpha;
    } else if (s.colorOp == D3DTOP_MODULATE2X && TextureWithDiffuse(s.colorArg1, s.colorArg2) && aMod) {
        combine_ = CombineKind::Modulate2XModulateAlpha;
    }
    const bool flatCombine = combine_ == CombineKind::Modulate || combine_ == CombineKind::ModulateColourOnly
                             || combine_ == CombineKind::ModulateAlphaOnly || combine_ == CombineKind::TextureOnly
                             || OwnCombine();
    affineTextured_ = flatCombine && needTexture_[0] && s.mips.count <= 1;
    // These combines give a clear texel a clear colour; the alpha test then discards it (and
    // with it its depth and stencil), or the alpha blend leaves the target as it was (an
    // opaque target's alpha byte aside, which the blend sets).
    const bool depthTests = setup_.depthStencil && (setup_.zEnable || setup_.stencilEnable);
    skipsClearTexels_ = affineTextured_ && (s.magSampler.clearRows || s.minSampler.clearRows)
                        && (setup_.alphaTest ? DiscardsClearAlpha(setup_.alphaFunc, setup_.alphaRef)
                                             : alphaBlend_ && !depthTests && !setup_.blend.opaqueTarget);
}

void Rasterizer::PrepareTexturing(TriangleSetup& ts, const RasterVertex* v[3], double x0, double y0, double e1x,
                                  double e1y, double e2x, double e2y, double det) const
{
    auto plane = [&](double a0, double a1, double a2) {
        Plane p;
        p.origin = a0;
        p.x0 = x0;
        p.y0 = y0;
        p.dx = ((a1 - a0) * e2y - (a2 - a0) * e1y) / det;
        p.dy = ((a2 - a0) * e1x - (a1 - a0) * e2x) / det;
        return p;
    };
    for (int st = 0; st < setup_.stageCount; ++st) {
        if (!needTexture_[st])
            continue;
        const StageSetup& stage = setup_.stages[st];
        const int tc = std::clamp(stage.texcoordIndex, 0, 1);
        const double w = stage.magSampler.view.width, h = stage.magSampler.view.height;
        double s[3], t[3];
        for (int i = 0; i < 3; ++i) {
            s[i] = v[i]->u[tc] * w - 0.5;
            t[i] = v[i]->v[tc] * h - 0.5;
        }
        // Texels covered per pixel decides between the magnification and minification filter.
        const double texArea = std::fabs((s[1] - s[0]) * (t[2] - t[0]) - (s[2] - s[0]) * (t[1] - t[0]));
        ts.sampler[st] = texArea > std::fabs(det) ? &stage.minSampler : &stage.magSampler;
        if (ts.perspective) {
            ts.s[st] = plane(v[0]->u[tc] * v[0]->rhw, v[1]->u[tc] * v[1]->rhw, v[2]->u[tc] * v[2]->rhw);
            ts.t[st] = plane(v[0]->v[tc] * v[0]->rhw, v[1]->v[tc] * v[1]->rhw, v[2]->v[tc] * v[2]->rhw);
        } else {
            ts.s[st] = plane(s[0], s[1], s[2]);
            ts.t[st] = plane(t[0], t[1], t[2]);
            ts.sStep[st] = ToFixed16(ts.s[st].dx);
            ts.tStep[st] = ToFixed16(ts.t[st].dx);
            if (st == 0)
                ts.exactTexels = ExactFixed16(ts.s[0], ts.sExact) && ExactFixed16(ts.t[0], ts.tExact);
        }
    }
}

void Rasterizer::SetUpAttributes(const RasterVertex* v[3], const RasterVertex* provoking, const int64_t X[3],
                                 const int64_t Y[3], TriangleSetup& ts) const
{
    // Attribute planes over the snapped vertex positions.
    const double x0 = double(X[0]) / 256.0, y0 = double(Y[0]) / 256.0;
    const double e1x = double(X[1] - X[0]) / 256.0, e1y = double(Y[1] - Y[0]) / 256.0;
    const double e2x = double(X[2] - X[0]) / 256.0, e2y = double(Y[2] - Y[0]) / 256.0;
    const double det = e1x * e2y - e2x * e1y;
    auto plane = [&](double a0, double a1, double a2) {
        Plane p;
        p.origin = a0;
        p.x0 = x0;
        p.y0 = y0;
        p.dx = ((a1 - a0) * e2y - (a2 - a0) * e1y) / det;
        p.dy = ((a2 - a0) * e1x - (a1 - a0) * e2x) / det;
        return p;
    };
    ts.perspective = !(v[0]->rhw == v[1]->rhw && v[1]->rhw == v[2]->rhw);
    ts.flatColour = false;
    ts.exactTexels = false;
    // 1 / w interpolates only under perspective, depth only for the depth and stencil tests.
    if (ts.perspective)
        ts.rhw = plane(v[0]->rhw, v[1]->rhw, v[2]->rhw);
    if (setup_.depthStencil && (setup_.zEnable || setup_.stencilEnable))
        ts.z = plane(v[0]->z, v[1]->z, v[2]->z);
    // Vertices of one colour (a sprite's) pack it once; equal doubles pack alike.
    const auto same = [](const double* a, const double* b) {
        return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
    };
    const uint32_t c0 = PackColour(v[0]->diffuse);
    const uint32_t c1 = same(v[1]->diffuse, v[0]->diffuse) ? c0 : PackColour(v[1]->diffuse);
    const uint32_t c2 = same(v[2]->diffuse, v[0]->diffuse) ? c0 : PackColour(v[2]->diffuse);
    if (setup_.flatShading || (c0 == c1 && c1 == c2)) {
        ts.flatColour = true;
        ts.flat = setup_.flatShading ? PackColour(provoking->diffuse) : c0;
    } else {
        for (int k = 0; k < 4; ++k) {
            if (ts.perspective)
                ts.colour[k] = plane(v[0]->diffuse[k] * v[0]->rhw, v[1]->diffuse[k] * v[1]->rhw,
                                     v[2]->diffuse[k] * v[2]->rhw);
            else
                ts.colour[k] = plane(v[0]->diffuse[k], v[1]->diffuse[k], v[2]->diffuse[k]);
        }
    }
    PrepareTexturing(ts, v, x0, y0, e1x, e1y, e2x, e2y, det);
}

bool Rasterizer::SetUpTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                               TriangleWalk& walk) const
{
    const RasterVertex* v[3] = {&a, &b, &c};
    int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        if (!(std::fabs(v[i]->x) < 1.0e6 && std::fabs(v[i]->y) < 1.0e6))
            return false;
        X[i] = int64_t(FloorExact(v[i]->x * 256.0 + 0.5));
        Y[i] = int64_t(FloorExact(v[i]->y * 256.0 + 0.5));
    }
    const int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0)
        return false;
    if ((setup_.cull == D3DCULL_CCW && area < 0) || (setup_.cull == D3DCULL_CW && area > 0))
        return false;
    const RasterVertex* provoking = v[0];
    if (area < 0) {
        std::swap(v[1], v[2]);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
    }

    const RECT& clip = setup_.clip;
    const int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
    const int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
    walk.yStart = int(std::max<int64_t>(-FloorDiv(-minY, 256), clip.top));
    walk.yEnd = int(std::min<int64_t>(FloorDiv(maxY, 256), clip.bottom - 1));
    walk.xLow = int(std::max<int64_t>(-FloorDiv(-minX, 256), clip.left));
    walk.xHigh = int(std::min<int64_t>(FloorDiv(maxX, 256), clip.right - 1));
    if (walk.yStart > walk.yEnd || walk.xLow > walk.xHigh)
        return false;
    // A horizontal edge (E = B y + C) admits whole rows, those from or up to where it lies
    // (a top edge's own row included): it narrows the rows instead of being tested on each.
    for (int e = 0; e < 3; ++e) {
        const int j = (e + 1) % 3;
        if (Y[j] != Y[e])
            continue;
        const int64_t B = X[j] - X[e], C = -B * Y[e];
        if (B > 0) // E >= 0: y >= ceil(-C / 256 B)
            walk.yStart = int(std::max<int64_t>(walk.yStart, -FloorDiv(C, B * 256)));
        else // E > 0: y < C / -256 B
            walk.yEnd = int(std::min<int64_t>(walk.yEnd, -FloorDiv(-C, -B * 256) - 1));
    }
    if (walk.yStart > walk.yEnd)
        return false;

    SetUpAttributes(v, provoking, X, Y, walk.ts);

    // Edge functions E = A x + B y + C, positive inside; pixels on an edge belong to the
    // triangle when the edge is a top or a left edge.
    const int64_t rowY = int64_t(walk.yStart) * 256;
    walk.edgeCount = 0;
    for (int e = 0; e < 3; ++e) {
        const int i = e, j = (e + 1) % 3;
        if (Y[j] == Y[i])
            continue; // horizontal: the rows are narrowed above
        Edge& edge = walk.edges[walk.edgeCount];
        edge.A = -(Y[j] - Y[i]);
        edge.B = X[j] - X[i];
        edge.C = (Y[j] - Y[i]) * X[i] - (X[j] - X[i]) * Y[i];
        const int64_t K = edge.B * rowY + edge.C;
        FloorDivStepper step;
        if (edge.A > 0)
            step.Init(K, edge.B * 256, edge.A * 256);
        else
            step.Init(-K, -edge.B * 256, -edge.A * 256);
        edge.q = step.q;
        edge.r = step.r;
        edge.d = step.d;
        edge.stepQ = step.stepQ;
        edge.stepR = step.stepR;
        if (edge.B != 0) {
            ++walk.edgeCount;
        } else if (edge.A > 0) { // vertical: the same column bound on every row
            walk.xLow = int(std::max<int64_t>(walk.xLow, -edge.q));
        } else {
            walk.xHigh = int(std::min<int64_t>(walk.xHigh, -edge.q - 1));
        }
    }
    return walk.xLow <= walk.xHigh;
}

void Rasterizer::TriangleWalk::RowSpan(int64_t& left, int64_t& right)
{
    left = xLow;
    right = xHigh;
    for (int e = 0; e < edgeCount; ++e) {
        Edge& edge = edges[e];
        if (edge.A > 0)
            left = std::max(left, -edge.q);
        else
            right = std::min(right, -edge.q - 1);
        // The carry without a branch: it comes and goes row by row.
        edge.r += edge.stepR;
        const int64_t carry = edge.r >= edge.d;
        edge.q += edge.stepQ + carry;
        edge.r -= edge.d & -carry;
    }
}

void Rasterizer::Triangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c)
{
    TriangleWalk walk;
    if (!SetUpTriangle(a, b, c, walk))
        return;
    for (int y = walk.yStart; y <= walk.yEnd; ++y) {
        int64_t left, right;
        walk.RowSpan(left, right);
        for (int64_t x = left; x <= right; x += kSpanChunk)
            Span(walk.ts, y, int(x), int(std::min<int64_t>(kSpanChunk, right - x + 1)));
    }
}

bool Rasterizer::CanShareSpans(const TriangleSetup& a, const TriangleSetup& b) const
{
    // Combine reads the flat colour of the span's first piece; depth and stencil tests and
    // mip-mapped fetches run per triangle.
    if (a.flatColour != b.flatColour || (a.flatColour && a.flat != b.flat))
        return false;
    if (setup_.depthStencil && (setup_.zEnable || setup_.stencilEnable))
        return false;
    for (int st = 0; st < setup_.stageCount; ++st)
        if (needTexture_[st] && setup_.stages[st].mips.count > 1)
            return false;
    return true;
}

bool Rasterizer::RectanglePair(const RasterVertex* first[3], const RasterVertex* second[3])
{
    const RasterVertex* v[2][3] = {{first[0], first[1], first[2]}, {second[0], second[1], second[2]}};
    int64_t X[2][3], Y[2][3];
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i) {
            if (!(std::fabs(v[k][i]->x) < 1.0e6 && std::fabs(v[k][i]->y) < 1.0e6))
                return false;
            X[k][i] = int64_t(FloorExact(v[k][i]->x * 256.0 + 0.5));
            Y[k][i] = int64_t(FloorExact(v[k][i]->y * 256.0 + 0.5));
        }
    const int64_t xa = std::min({X[0][0], X[0][1], X[0][2]}), xb = std::max({X[0][0], X[0][1], X[0][2]});
    const int64_t ya = std::min({Y[0][0], Y[0][1], Y[0][2]}), yb = std::max({Y[0][0], Y[0][1], Y[0][2]});
    if (xa == xb || ya == yb)
        return false;
    // Corners numbered by bits: 1 right, 2 bottom. Each triangle holds three of them, and the
    // two lack opposite ones: they meet on a diagonal and cover the rectangle once.
    int missing[2];
    for (int k = 0; k < 2; ++k) {
        int corners = 0;
        for (int i = 0; i < 3; ++i) {
            if ((X[k][i] != xa && X[k][i] != xb) || (Y[k][i] != ya && Y[k][i] != yb))
                return false;
            corners |= 1 << ((X[k][i] == xb ? 1 : 0) | (Y[k][i] == yb ? 2 : 0));
        }
        if (corners == 7 || corners == 11 || corners == 13 || corners == 14)
            missing[k] = corners == 7 ? 3 : corners == 11 ? 2 : corners == 13 ? 1 : 0;
        else
            return false;
    }
    if ((missing[0] ^ missing[1]) != 3)
        return false;

    // Top and left edges take the pixels on them, bottom and right ones do not. A rectangle
    // between pixel centres (a third of a view's particles) draws nothing, culled or not.
    const RECT& clip = setup_.clip;
    const int yStart = int(std::max<int64_t>(-FloorDiv(-ya, 256), clip.top));
    const int yEnd = int(std::min<int64_t>(-FloorDiv(-yb, 256) - 1, clip.bottom - 1));
    const int64_t xl = std::max<int64_t>(-FloorDiv(-xa, 256), clip.left);
    const int64_t xr = std::min<int64_t>(-FloorDiv(-xb, 256) - 1, clip.right - 1);
    if (yStart > yEnd || xl > xr)
        return true;

    // Winding and attributes as SetUpTriangle has them; a culled half goes the general way.
    TriangleSetup* ts = pairSetup_;
    for (int k = 0; k < 2; ++k) {
        int64_t* x = X[k];
        int64_t* y = Y[k];
        const int64_t area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
        if ((setup_.cull == D3DCULL_CCW && area < 0) || (setup_.cull == D3DCULL_CW && area > 0))
            return false;
        const RasterVertex* provoking = v[k][0];
        if (area < 0) {
            std::swap(v[k][1], v[k][2]);
            std::swap(x[1], x[2]);
            std::swap(y[1], y[2]);
        }
        SetUpAttributes(v[k], provoking, x, y, ts[k]);
    }

    // The diagonal runs between the corners both share, from the top one p to the bottom one
    // q; it is a left edge of the half to its right (pixels on it go there), a right edge of
    // the other: E = A x + B y + C >= 0 on the right, as that half's walk has it.
    const int top = (missing[0] & 2) ? missing[0] ^ 2 : missing[0] ^ 1;
    const int bottom = top ^ 3;
    const int64_t xp = (top & 1) ? xb : xa, xq = (bottom & 1) ? xb : xa;
    const int64_t A = yb - ya, B = -(xq - xp), C = -(A * xp + B * ya);
    FloorDivStepper split;
    split.Init(B * (int64_t(yStart) * 256) + C, B * 256, A * 256);
    const int leftHalf = (missing[0] & 1) ? 0 : 1, rightHalf = 1 - leftHalf;
    const bool share = CanShareSpans(ts[0], ts[1]);
    const bool depthTests = setup_.depthStencil && (setup_.zEnable || setup_.stencilEnable);
    if (share && affineTextured_ && !depthTests && !ts[0].perspective && !ts[1].perspective && ts[0].flatColour
        && xr - xl < kSmallRectangleSide && yEnd - yStart < kSmallRectangleSide) {
        int64_t cuts[kSmallRectangleSide];
        FloorDivStepper rows = split;
        for (int y = yStart; y <= yEnd; ++y, rows.Next())
            cuts[y - yStart] = -rows.q;
        if (SmallRectangle(ts, leftHalf, int(xl), int(xr), yStart, yEnd, cuts))
            return true;
    }
    // A narrow rectangle's target rows are far apart, beyond the reach of the hardware's
    // prefetching: each is asked for a few rows ahead of its turn.
    const bool prefetch = xr - xl < kPrefetchWidth;
    // (GCC drops __builtin_prefetch here, hence the instruction itself.)
    const auto prefetchRow = [this, xl, xr](int y) {
        const uint32_t* row = setup_.target->RasterRow<uint32_t>(uint32_t(y)); // the address only
        for (int64_t x = xl; x <= xr; x += 16)
            asm volatile("prefetcht0 %0" : : "m"(row[x]));
        asm volatile("prefetcht0 %0" : : "m"(row[xr]));
    };
    for (int y = yStart; prefetch && y < yStart + kPrefetchRows && y <= yEnd; ++y)
        prefetchRow(y);
    // A rectangle across the whole target writing every pixel without reading any (its
    // spans come in chunks, none of them the whole row): each row's pending fill goes unmade.
    const bool overwritesRows =
        overwrites_ && !depthTests && xl == 0 && xr + 1 == int64_t(setup_.target->Width());
    for (int y = yStart; y <= yEnd; ++y, split.Next()) {
        if (prefetch && y + kPrefetchRows <= yEnd)
            prefetchRow(y + kPrefetchRows);
        if (overwritesRows)
            setup_.target->OverwrittenRasterRow<uint32_t>(uint32_t(y));
        int64_t left[2], right[2];
        left[leftHalf] = xl;
        right[leftHalf] = std::min<int64_t>(xr, -split.q - 1);
        left[rightHalf] = std::max<int64_t>(xl, -split.q);
        right[rightHalf] = xr;
        const bool both = left[0] <= right[0] && left[1] <= right[1];
        if (share && both && xr - xl + 1 <= kSpanChunk) {
            const SpanPiece pieces[2] = {
                SpanPiece{&ts[leftHalf], int(xl), int(right[leftHalf] - xl + 1)},
                SpanPiece{&ts[rightHalf], int(left[rightHalf]), int(xr - left[rightHalf] + 1)}};
            Span(pieces, 2, y);
            continue;
        }
        for (int k = 0; k < 2; ++k)
            for (int64_t x = left[k]; x <= right[k]; x += kSpanChunk)
                Span(ts[k], y, int(x), int(std::min<int64_t>(kSpanChunk, right[k] - x + 1)));
    }
    return true;
}

void Rasterizer::TrianglePair(const RasterVertex* first[3], const RasterVertex* second[3])
{
    if (RectanglePair(first, second))
        return;
    TriangleWalk walks[2];
    const bool live[2] = {SetUpTriangle(*first[0], *first[1], *first[2], walks[0]),
                          SetUpTriangle(*second[0], *second[1], *second[2], walks[1])};
    if (!live[0] || !live[1]) {
        // One of them draws nothing: the other alone, as Triangle would.
        TriangleWalk& walk = walks[live[0] ? 0 : 1];
        if (!live[0] && !live[1])
            return;
        for (int y = walk.yStart; y <= walk.yEnd; ++y) {
            int64_t left, right;
            walk.RowSpan(left, right);
            for (int64_t x = left; x <= right; x += kSpanChunk)
                Span(walk.ts, y, int(x), int(std::min<int64_t>(kSpanChunk, right - x + 1)));
        }
        return;
    }
    const bool share = CanShareSpans(walks[0].ts, walks[1].ts);
    const int yStart = std::min(walks[0].yStart, walks[1].yStart), yEnd = std::max(walks[0].yEnd, walks[1].yEnd);
    for (int y = yStart; y <= yEnd; ++y) {
        int64_t left[2] = {0, 0}, right[2] = {-1, -1};
        for (int k = 0; k < 2; ++k)
            if (y >= walks[k].yStart && y <= walks[k].yEnd)
                walks[k].RowSpan(left[k], right[k]);
        const bool both = left[0] <= right[0] && left[1] <= right[1];
        if (share && both && (right[0] + 1 == left[1] || right[1] + 1 == left[0])
            && right[0] - left[0] + right[1] - left[1] + 2 <= kSpanChunk) {
            // The halves meet: one span over both. Each piece starts where its triangle's own
            // span starts, so its attributes step from the same values.
            const int lo = left[0] < left[1] ? 0 : 1, hi = 1 - lo;
            const SpanPiece pieces[2] = {SpanPiece{&walks[lo].ts, int(left[lo]), int(right[lo] - left[lo] + 1)},
                                         SpanPiece{&walks[hi].ts, int(left[hi]), int(right[hi] - left[hi] + 1)}};
            Span(pieces, 2, y);
            continue;
        }
        for (int k = 0; k < 2; ++k)
            for (int64_t x = left[k]; x <= right[k]; x += kSpanChunk)
                Span(walks[k].ts, y, int(x), int(std::min<int64_t>(kSpanChunk, right[k] - x + 1)));
    }
}

void Rasterizer::Span(const TriangleSetup& ts, int y, int x0, int count)
{
    const SpanPiece piece{&ts, x0, count};
    Span(&piece, 1, y);
}

bool Rasterizer::AffineTexturedSpan(const SpanPiece* pieces, int pieceCount, int y)
{
    const TriangleSetup& first = *pieces[0].ts;
    if (first.perspective || !first.flatColour)
        return false;
    const int x0 = pieces[0].x0;
    int64_t s[2] = {0, 0}, t[2] = {0, 0};
    int count = 0;
    bool continues = true;
    for (int p = 0; p < pieceCount; ++p) {
        // Every texel depends on its own position alone, so a piece that goes on where the
        // previous one stops, with the same steps and sampler, fetches the same texels.
        const TriangleSetup& ts = *pieces[p].ts;
        // The pixels lie below 2^20, where exact planes hold.
        if (ts.perspective || !TexelStart(ts, pieces[p].x0, y, s[p], t[p]))
            return false;
        continues = continues
                    && (p == 0
                        || (ts.sampler[0] == first.sampler[0] && ts.sStep[0] == first.sStep[0]
                            && ts.tStep[0] == first.tStep[0] && s[p] == s[0] + count * first.sStep[0]
                            && t[p] == t[0] + count * first.tStep[0]));
        count += pieces[p].count;
    }
    if (continues && skipsClearTexels_
        && ReadsOnlyClearTexels(*first.sampler[0], s[0], t[0], first.sStep[0], first.tStep[0]))
        return true; // drawn: nothing changes
    // Depth and stencil as Span has them: first where the colour cannot change their outcome
    // (pieces never share spans with them).
    const bool depthTests = setup_.depthStencil && (setup_.zEnable || setup_.stencilEnable);
    const bool earlyDepth = depthTests && !setup_.alphaTest;
    if (earlyDepth) {
        std::fill_n(keep_, count, 0xFFFFFFFFu);
        if (!DepthStencil(first, y, x0, count))
            return true;
    }
    uint32_t even = 0;
    if (continues && !depthTests
        && (EvenTextureRows(*first.sampler[0], t[0], first.tStep[0], even)
            || EvenBilinearRow(*first.sampler[0], s[0], t[0], first.sStep[0], first.tStep[0], count, even))) {
        // One colour over the span: combined, tested and blended as one.
        uint32_t colour = even;
        if (OwnCombine()) {
            CombineOwn(&even, first.flat, 1, &colour);
        } else if (combine_ != CombineKind::TextureOnly) {
            const uint32_t keep = combine_ == CombineKind::ModulateColourOnly  ? 0xFF000000u
                                  : combine_ == CombineKind::ModulateAlphaOnly ? 0x00FFFFFFu
                                                                               : 0u;
            const uint32_t factor = first.flat | keep;
            ModulateSpan(&even, &factor, 0, 1, &colour);
        }
        uint32_t pass = 0xFFFFFFFFu;
        if (setup_.alphaTest)
            AlphaTestSpan(setup_.alphaFunc, setup_.alphaRef, &colour, 1, &pass);
        if (pass)
            BlendConstantSpan(setup_.blend, colour, count,
                              setup_.target->FilledRasterRow<uint32_t>(uint32_t(y), x0, count) + x0);
        return true;
    }
    const uint32_t* texels = texels_[0];
    if (continues) {
        const Sampler& sampler = *first.sampler[0];
        const int64_t ds = first.sStep[0], dt = first.tStep[0];
        texels = TexelRowInPlace(sampler, s[0], t[0], ds, dt, count);
        // A one-pixel span is fetched sooner than looked up; so is one of a texture keeping no
        // rows now (a scrolling sky's).
        if (!texels && sampler.rowsSerial != 0 && count >= kShortestReusedSpan && !RowsIdle(sampler)) {
            texels = sampledRows_.Find(sampler, setup_.frame, s[0], t[0], ds, dt, count);
            if (!texels) {
                texels = FetchAffine(sampler, s[0], t[0], ds, dt, count, texels_[0]);
                sampledRows_.Keep(sampler, setup_.frame, s[0], t[0], ds, dt, count, texels);
            }
        }
        if (!texels)
            texels = FetchAffine(sampler, s[0], t[0], ds, dt, count, texels_[0]);
    } else {
        for (int p = 0; p < pieceCount; ++p) {
            const TriangleSetup& ts = *pieces[p].ts;
            uint32_t* out = texels_[0] + (pieces[p].x0 - x0);
            const uint32_t* got =
                FetchAffine(*ts.sampler[0], s[p], t[p], ts.sStep[0], ts.tStep[0], pieces[p].count, out);
            if (got != out)
                std::copy_n(got, pieces[p].count, out);
        }
    }
    if (!depthTests) {
        uint32_t* row = overwrites_ && x0 == 0 && count == int(setup_.target->Width())
                            ? setup_.target->OverwrittenRasterRow<uint32_t>(uint32_t(y))
                            : setup_.target->FilledRasterRow<uint32_t>(uint32_t(y), x0, count);
        ShadeTexels(first, texels, count, row + x0);
        return true;
    }
    const uint32_t* colour = texels;
    if (OwnCombine()) {
        CombineOwn(texels, first.flat, count, colour_);
        colour = colour_;
    } else if (combine_ != CombineKind::TextureOnly) {
        const uint32_t keep = combine_ == CombineKind::ModulateColourOnly  ? 0xFF000000u
                              : combine_ == CombineKind::ModulateAlphaOnly ? 0x00FFFFFFu
                                                                           : 0u;
        const uint32_t factor = first.flat | keep;
        if (factor != 0xFFFFFFFFu) {
            ModulateSpan(texels, &factor, 0, count, colour_);
            colour = colour_;
        }
    }
    if (setup_.alphaTest)
        AlphaTestSpan(setup_.alphaFunc, setup_.alphaRef, colour, count, keep_);
    if (depthTests && !earlyDepth && !DepthStencil(first, y, x0, count))
        return true;
    BlendSpan(setup_.blend, colour, setup_.alphaTest || depthTests ? keep_ : nullptr, count,
              setup_.target->FilledRasterRow<uint32_t>(uint32_t(y), x0, count) + x0);
    return true;
}

bool Rasterizer::RowsIdle(const Sampler& sampler)
{
    if (sampler.rowsSerial != rowsAskedSerial_) {
        rowsAskedSerial_ = sampler.rowsSerial;
        rowsIdle_ = sampledRows_.Idle(sampler, setup_.frame);
    }
    return rowsIdle_;
}

void Rasterizer::CombineOwn(const uint32_t* texels, uint32_t colour, int count, uint32_t* out) const
{
    if (combine_ == CombineKind::AddSignedModulateAlpha)
        AddSignedModulateAlphaSpan(texels, colour, count, out);
    else
        Modulate2XModulateAlphaSpan(texels, colour, count, out);
}

void Rasterizer::ShadeTexels(const TriangleSetup& ts, const uint32_t* texels, int count, uint32_t* target)
{
    const uint32_t keep = combine_ == CombineKind::ModulateColourOnly  ? 0xFF000000u
                          : combine_ == CombineKind::ModulateAlphaOnly ? 0x00FFFFFFu
                                                                       : 0u;
    const uint32_t factor = ts.flat | keep;
    if (alphaBlend_ && !OwnCombine()) {
        // Modulated, tested and blended in one pass (texels as they are blend as they are).
        const bool modulate = combine_ != CombineKind::TextureOnly && factor != 0xFFFFFFFFu;
        if (modulate || setup_.alphaTest)
            ModulateAlphaBlendSpan(setup_.blend, texels, modulate, factor, setup_.alphaTest, setup_.alphaFunc,
                                   setup_.alphaRef, count, target);
        else
            BlendSpan(setup_.blend, texels, nullptr, count, target);
        return;
    }
    const uint32_t* colour = texels;
    if (OwnCombine()) {
        CombineOwn(texels, ts.flat, count, colour_);
        colour = colour_;
    } else if (combine_ != CombineKind::TextureOnly && factor != 0xFFFFFFFFu) {
        ModulateSpan(texels, &factor, 0, count, colour_);
        colour = colour_;
    }
    if (setup_.alphaTest)
        AlphaTestSpan(setup_.alphaFunc, setup_.alphaRef, colour, count, keep_);
    BlendSpan(setup_.blend, colour, setup_.alphaTest ? keep_ : nullptr, count, target);
}

bool Rasterizer::SmallRectangle(const TriangleSetup* ts, int leftHalf, int xl, int xr, int yStart, int yEnd,
                                const int64_t* split)
{
    constexpr int kMost = kSmallRectangleSide * kSmallRectangleSide;
    alignas(16) uint32_t texels[kMost];
    alignas(16) uint32_t pixels[kMost];
    uint32_t* at[kMost];
    int64_t s[kMost], t[kMost];
    // Each half's pixels row by row, stepped from its span's start as its rows would be.
    int n = 0, halfStart[3] = {0, 0, 0};
    for (int k = 0; k < 2; ++k) {
        const TriangleSetup& half = ts[k];
        for (int y = yStart; y <= yEnd; ++y) {
            const int64_t cut = split[y - yStart];
            const int left = k == leftHalf ? xl : int(std::max<int64_t>(xl, cut));
            const int right = k == leftHalf ? int(std::min<int64_t>(xr, cut - 1)) : xr;
            if (left > right)
                continue;
            int64_t ps, pt;
            if (!TexelStart(half, left, y, ps, pt))
                return false;
            uint32_t* row = setup_.target->FilledRasterRow<uint32_t>(uint32_t(y), left, right - left + 1);
            for (int x = left; x <= right; ++x, ++n, ps += half.sStep[0], pt += half.tStep[0]) {
                s[n] = ps;
                t[n] = pt;
                at[n] = row + x;
            }
        }
        halfStart[k + 1] = n;
    }
    for (int k = 0; k < 2; ++k)
        FetchArrays(*ts[k].sampler[0], s + halfStart[k], t + halfStart[k], halfStart[k + 1] - halfStart[k],
                    texels + halfStart[k]);
    // Every pixel is written once, so they blend as well gathered as in place.
    for (int i = 0; i < n; ++i)
        pixels[i] = *at[i];
    ShadeTexels(ts[0], texels, n, pixels);
    for (int i = 0; i < n; ++i)
        *at[i] = pixels[i];
    return true;
}

void Rasterizer::Span(const SpanPiece* pieces, int pieceCount, int y)
{
    if (affineTextured_ && AffineTexturedSpan(pieces, pieceCount, y))
        return;
    const TriangleSetup& first = *pieces[0].ts;
    int x0 = pieces[0].x0;
    int count = 0;
    for (int p = 0; p < pieceCount; ++p)
        count += pieces[p].count;
    const double fy = y;
    // Without an alpha test the colour cannot change the depth and stencil outcome, so they
    // go first (pieces never share spans with them): a hidden span is not shaded, and a
    // perspective one (every pixel's attributes its own) only from its first to its last
    // visible pixel.
    const bool depthTests = setup_.depthStencil && (setup_.zEnable || setup_.stencilEnable);
    const bool earlyDepth = depthTests && !setup_.alphaTest;
    SpanPiece visible;
    if (earlyDepth) {
        std::fill_n(keep_, count, 0xFFFFFFFFu);
        if (!DepthStencil(first, y, x0, count))
            return;
        if (first.perspective) {
            int lo = 0, hi = count - 1;
            while (!keep_[lo])
                ++lo;
            while (!keep_[hi])
                --hi;
            if (lo > 0)
                std::copy(keep_ + lo, keep_ + hi + 1, keep_);
            x0 += lo;
            count = hi - lo + 1;
            visible = SpanPiece{&first, x0, count};
            pieces = &visible;
        }
    }
    // Diffuse colour.
    const bool diffuseArray = needDiffuse_
                              && (!first.flatColour || combine_ == CombineKind::Generic
                                  || combine_ == CombineKind::DiffuseOnly);
    for (int p = 0; diffuseArray && p < pieceCount; ++p) {
        const TriangleSetup& ts = *pieces[p].ts;
        const int n = pieces[p].count;
        const double fx = pieces[p].x0;
        uint32_t* diffuse = diffuse_ + (pieces[p].x0 - x0);
        if (ts.flatColour) {
            std::fill_n(diffuse, n, ts.flat);
        } else if (!ts.perspective) {
            int64_t c[4], dc[4];
            for (int k = 0; k < 4; ++k) {
                c[k] = ToFixed16(ts.colour[k].At(fx, fy));
                dc[k] = ToFixed16(ts.colour[k].dx);
            }
            for (int i = 0; i < n; ++i) {
                uint32_t px = 0;
                for (int k = 0; k < 4; ++k) {
                    const int64_t ch = (c[k] + 0x8000) >> 16;
                    px |= uint32_t(std::clamp<int64_t>(ch, 0, 255)) << (24 - 8 * k);
                    c[k] += dc[k];
                }
                diffuse[i] = px;
            }
        } else {
            for (int i = 0; i < n; ++i) {
                const double px = fx + i, w = 1.0 / ts.rhw.At(px, fy);
                double ch[4];
                for (int k = 0; k < 4; ++k)
                    ch[k] = ts.colour[k].At(px, fy) * w;
                diffuse[i] = PackColour(ch);
            }
        }
    }
    // Texels.
    for (int st = 0; st < setup_.stageCount; ++st) {
        if (!needTexture_[st]) {
            if (UsesTexture(setup_.stages[st]))
                std::fill_n(texels_[st], count, 0xFFFFFFFFu);
            tex_[st] = texels_[st];
            continue;
        }
        if (setup_.stages[st].mips.count > 1) {
            // Pieces never share spans with mip-mapped stages.
            FetchMipSpan(first, st, double(x0), fy, count);
            tex_[st] = texels_[st];
            continue;
        }
        // Texels read in place stay in place while the pieces continue one texture row.
        const uint32_t* direct = nullptr;
        for (int p = 0; p < pieceCount; ++p) {
            const TriangleSetup& ts = *pieces[p].ts;
            const int n = pieces[p].count;
            const double fx = pieces[p].x0;
            const int offset = pieces[p].x0 - x0;
            uint32_t* out = texels_[st] + offset;
            const Sampler& sampler = *ts.sampler[st];
            if (!ts.perspective) {
                const uint32_t* got = FetchAffine(sampler, ToFixed16(ts.s[st].At(fx, fy)),
                                                  ToFixed16(ts.t[st].At(fx, fy)), ts.sStep[st], ts.tStep[st], n, out);
                if (pieceCount == 1) {
                    tex_[st] = got; // maybe straight from the texture
                } else if (p == 0 && got != out) {
                    direct = got;
                } else if (direct && got == direct + offset) {
                    // still one texture row
                } else {
                    if (direct) {
                        std::copy_n(direct, offset, texels_[st]);
                        direct = nullptr;
                    }
                    if (got != out)
                        std::copy_n(got, n, out);
                }
            } else {
                const double w = sampler.view.width, h = sampler.view.height;
                for (int i = 0; i < n; ++i) {
                    const double px = fx + i, inv = 1.0 / ts.rhw.At(px, fy);
                    s_[i] = ToFixed16(ts.s[st].At(px, fy) * inv * w - 0.5);
                    t_[i] = ToFixed16(ts.t[st].At(px, fy) * inv * h - 0.5);
                }
                FetchArrays(sampler, s_, t_, n, out);
                if (pieceCount == 1)
                    tex_[st] = out;
                if (direct) {
                    std::copy_n(direct, offset, texels_[st]);
                    direct = nullptr;
                }
            }
        }
        if (pieceCount != 1)
            tex_[st] = direct ? direct : texels_[st];
    }
    const uint32_t* colour = Combine(first, count);

    bool masked = earlyDepth;
    if (setup_.alphaTest) {
        masked = true;
        AlphaTestSpan(setup_.alphaFunc, setup_.alphaRef, colour, count, keep_);
    }
    if (depthTests && !earlyDepth) {
        // Pieces never share spans with depth or stencil tests.
        if (!masked)
            std::fill_n(keep_, count, 0xFFFFFFFFu);
        masked = true;
        if (!DepthStencil(first, y, x0, count))
            return;
    }
    BlendSpan(setup_.blend, colour, masked ? keep_ : nullptr, count,
              setup_.target->FilledRasterRow<uint32_t>(uint32_t(y), x0, count) + x0);
}

const uint32_t* Rasterizer::Combine(const TriangleSetup& ts, int count)
{
    switch (combine_) {
    case CombineKind::TextureOnly:
        return tex_[0];
    case CombineKind::DiffuseOnly:
        return diffuse_;
    case CombineKind::Modulate:
        if (!ts.flatColour) {
            ModulateSpan(tex_[0], diffuse_, 1, count, colour_);
            return colour_;
        }
        if (ts.flat == 0xFFFFFFFFu)
            return tex_[0];
        ModulateSpan(tex_[0], &ts.flat, 0, count, colour_);
        return colour_;
    case CombineKind::ModulateColourOnly:
    case CombineKind::ModulateAlphaOnly: {
        const uint32_t keep = combine_ == CombineKind::ModulateColourOnly ? 0xFF000000u : 0x00FFFFFFu;
        if (ts.flatColour) {
            const uint32_t factor = ts.flat | keep;
            if (factor == 0xFFFFFFFFu)
                return tex_[0];
            ModulateSpan(tex_[0], &factor, 0, count, colour_);
        } else {
            for (int i = 0; i < count; ++i)
                colour_[i] = diffuse_[i] | keep;
            ModulateSpan(tex_[0], colour_, 1, count, colour_);
        }
        return colour_;
    }
    case CombineKind::AddSignedModulateAlpha:
        for (int i = 0; i < count; ++i) {
            const uint32_t t = tex_[0][i], d = ts.flatColour ? ts.flat : diffuse_[i];
            uint32_t rgb = 0;
            for (int k = 0; k < 24; k += 8) {
                const int sum = int((t >> k) & 0xFFu) + int((d >> k) & 0xFFu) - 128;
                rgb |= uint32_t(std::clamp(sum, 0, 255)) << k;
            }
            colour_[i] = (Mul8(t >> 24, d >> 24) << 24) | rgb;
        }
        return colour_;
    case CombineKind::Modulate2XModulateAlpha:
        if (ts.flatColour) {
            Modulate2XModulateAlphaSpan(tex_[0], ts.flat, count, colour_);
        } else {
            for (int i = 0; i < count; ++i)
                Modulate2XModulateAlphaSpan(tex_[0] + i, diffuse_[i], 1, colour_ + i);
        }
        return colour_;
    case CombineKind::Generic:
        break;
    }
    const uint32_t factor = setup_.textureFactor;
    for (int i = 0; i < count; ++i) {
        const uint32_t diffuse = diffuse_[i];
        uint32_t current = diffuse;
        for (int st = 0; st < setup_.stageCount; ++st) {
            const StageSetup& s = setup_.stages[st];
            const uint32_t texel = tex_[st][i];
            uint32_t rgb = 0;
            {
                const uint32_t x = StageArg(s.colorArg1, diffuse, current, texel, factor);
                const uint32_t y = StageArg(s.colorArg2, diffuse, current, texel, factor);
                const uint32_t blendAlpha = s.colorOp == D3DTOP_BLENDTEXTUREALPHA ? texel >> 24 : diffuse >> 24;
                for (int k = 0; k < 3; ++k)
                    rgb |= StageChannel(s.colorOp, Channel(x, k), Channel(y, k), blendAlpha) << (8 * k);
            }
            uint32_t alpha = current >> 24;
            if (s.alphaOp != D3DTOP_DISABLE) {
                const uint32_t x = StageArg(s.alphaArg1, diffuse, current, texel, factor);
                const uint32_t y = StageArg(s.alphaArg2, diffuse, current, texel, factor);
                const uint32_t blendAlpha = s.alphaOp == D3DTOP_BLENDTEXTUREALPHA ? texel >> 24 : diffuse >> 24;
                alpha = StageChannel(s.alphaOp, x >> 24, y >> 24, blendAlpha);
            }
            current = (alpha << 24) | rgb;
        }
        colour_[i] = current;
    }
    return colour_;
}

bool Rasterizer::DepthStencil(const TriangleSetup& ts, int y, int x0, int count)
{
    Surface& ds = *setup_.depthStencil;
    if (uint32_t(y) >= ds.Height() || uint32_t(x0 + count) > ds.Width())
        return true; // the depth buffer does not cover this target area: no tests
    const double zStart = ts.z.At(double(x0), double(y)), dz = ts.z.dx;
    uint32_t evenDepth = 0;
    if (!setup_.stencilEnable && setup_.zEnable && !setup_.zWrite && ds.EvenPendingDepth(uint32_t(y), evenDepth)) {
        // A row no draw has touched since its clear, tested without writing: its depths are
        // the clear's, and the row waits for its fill still.
        switch (setup_.zFunc) {
        case D3DCMP_LESSEQUAL:
        case D3DCMP_LESS:
        case D3DCMP_ALWAYS: return UntouchedDepthSpan(keep_, zStart, dz, count, evenDepth, setup_.zFunc);
        default: break;
        }
    }
    uint32_t* row = ds.FilledRasterRow<uint32_t>(uint32_t(y)) + x0;
    if (!setup_.stencilEnable && setup_.zEnable) {
        if (setup_.zFunc == D3DCMP_LESSEQUAL)
            return DepthOnlySpan(
                row, keep_, zStart, dz, count, setup_.zWrite, [](uint32_t a, uint32_t b) { return a <= b; },
                [](__m128i a, __m128i b) { return _mm_andnot_si128(_mm_cmpgt_epi32(a, b), _mm_set1_epi32(-1)); });
        if (setup_.zFunc == D3DCMP_LESS)
            return DepthOnlySpan(row, keep_, zStart, dz, count, setup_.zWrite, [](uint32_t a, uint32_t b) { return a < b; },
                                 [](__m128i a, __m128i b) { return _mm_cmplt_epi32(a, b); });
        if (setup_.zFunc == D3DCMP_ALWAYS) // the terrain writing its depth
            return DepthOnlySpan(row, keep_, zStart, dz, count, setup_.zWrite, [](uint32_t, uint32_t) { return true; },
                                 [](__m128i, __m128i) { return _mm_set1_epi32(-1); });
    }
    const uint32_t ref = setup_.stencilRef & 255, mask = setup_.stencilMask & 255, wm = setup_.stencilWriteMask & 255;
    if (setup_.stencilEnable && wm != 0)
        ds.TopBytesChanged(uint32_t(y));
    bool any = false;
    for (int i = 0; i < count; ++i) {
        if (!keep_[i])
            continue;
        const uint32_t old = row[i];
        uint32_t depth = old & 0xFFFFFFu, stencil = old >> 24;
        bool pass = true;
        D3DSTENCILOP op = D3DSTENCILOP_KEEP;
        if (setup_.stencilEnable && !Compare(setup_.stencilFunc, ref & mask, stencil & mask)) {
            pass = false;
            op = setup_.stencilFail;
        } else {
            if (setup_.zEnable) {
                const double z = std::clamp(zStart + dz * i, 0.0, 1.0);
                const uint32_t zi = uint32_t(z * 16777215.0 + 0.5);
                if (!Compare(setup_.zFunc, zi, depth)) {
                    pass = false;
                    op = setup_.stencilZFail;
                } else if (setup_.zWrite) {
                    depth = zi;
                }
            }
            if (pass)
                op = setup_.stencilPass;
        }
        if (setup_.stencilEnable)
            stencil = (stencil & ~wm) | (StencilOp(op, stencil, ref) & wm);
        row[i] = depth | (stencil << 24);
        if (!pass)
            keep_[i] = 0;
        any = any || pass;
    }
    return any;
}

void Rasterizer::Line(const RasterVertex& a, const RasterVertex& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    const double major0 = xMajor ? a.x : a.y, major1 = xMajor ? b.x : b.y;
    const double len = major1 - major0;
    if (len == 0.0)
        return;
    const int start = int(FloorExact(major0 + 0.5)), end = int(FloorExact(major1 + 0.5));
    const int dir = end >= start ? 1 : -1;
    for (int m = start; m != end; m += dir) {
        const double t = std::clamp((double(m) - major0) / len, 0.0, 1.0);
        RasterVertex p;
        p.x = xMajor ? m : FloorExact(a.x + t * dx + 0.5);
        p.y = xMajor ? FloorExact(a.y + t * dy + 0.5) : m;
        p.z = a.z + t * (b.z - a.z);
        p.rhw = a.rhw + t * (b.rhw - a.rhw);
        const double wa = a.rhw * (1.0 - t), wb = b.rhw * t, sum = wa + wb;
        const double ta = sum != 0.0 ? wa / sum : 1.0 - t; // perspective-correct weights
        for (int k = 0; k < 4; ++k)
            p.diffuse[k] = setup_.flatShading ? a.diffuse[k] : a.diffuse[k] * ta + b.diffuse[k] * (1.0 - ta);
        for (int k = 0; k < 2; ++k) {
            p.u[k] = a.u[k] * ta + b.u[k] * (1.0 - ta);
            p.v[k] = a.v[k] * ta + b.v[k] * (1.0 - ta);
        }
        Point(p);
    }
}

void Rasterizer::Point(const RasterVertex& p)
{
    const int x = int(FloorExact(p.x + 0.5)), y = int(FloorExact(p.y + 0.5));
    const RECT& clip = setup_.clip;
    if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom)
        return;
    TriangleSetup ts;
    ts.flatColour = true;
    ts.flat = PackColour(p.diffuse);
    ts.z.origin = p.z;
    ts.rhw.origin = 1.0;
    for (int st = 0; st < setup_.stageCount; ++st) {
        if (!needTexture_[st])
            continue;
        const StageSetup& stage = setup_.stages[st];
        const int tc = std::clamp(stage.texcoordIndex, 0, 1);
        ts.sampler[st] = &stage.magSampler;
        ts.s[st].origin = p.u[tc] * stage.magSampler.view.width - 0.5;
        ts.t[st].origin = p.v[tc] * stage.magSampler.view.height - 0.5;
    }
    Span(ts, y, x, 1);
}

void Rasterizer::FetchMipSpan(const TriangleSetup& ts, int st, double fx, double fy, int count)
{
    const StageSetup& stage = setup_.stages[st];
    const double w = stage.magSampler.view.width, h = stage.magSampler.view.height;
    double u[kSpanChunk], v[kSpanChunk], rho2[kSpanChunk];
    const Plane& sp = ts.s[st];
    const Plane& tp = ts.t[st];
    if (ts.perspective) {
        auto along = [&](const Plane& p) { return RowPlane{p.origin, p.x0, p.dx, p.dy, (fy - p.y0) * p.dy}; };
        PerspectiveFootprints(along(sp), along(tp), along(ts.rhw), w, h, fx, count, u, v, rho2);
    } else {
        const double footprint = std::max(sp.dx * sp.dx + tp.dx * tp.dx, sp.dy * sp.dy + tp.dy * tp.dy);
        for (int i = 0; i < count; ++i) {
            const double px = fx + i;
            u[i] = (sp.At(px, fy) + 0.5) / w;
            v[i] = (tp.At(px, fy) + 0.5) / h;
            rho2[i] = footprint;
        }
    }
    FetchMipmapped(stage.mips, stage.magSampler, stage.minSampler, u, v, rho2, count, texels_[st]);
}

} // namespace gfx::detail
