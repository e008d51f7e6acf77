#include "platform/gfx/PixelKernels.h"

#include <algorithm>
#include <cstring>
#include <emmintrin.h>
#include <immintrin.h>

namespace gfx::detail {
namespace {

inline int AddressTexel(int64_t i, int size, D3DTEXTUREADDRESS mode)
{
    switch (mode) {
    case D3DTADDRESS_CLAMP:
        return i < 0 ? 0 : (i >= size ? size - 1 : int(i));
    case D3DTADDRESS_MIRROR: {
        const int64_t period = int64_t(size) * 2;
        int64_t m = i % period;
        if (m < 0)
            m += period;
        return int(m >= size ? period - 1 - m : m);
    }
    default: {
        // Inside the texture, or a power of two wide: no division.
        if (uint64_t(i) < uint64_t(size))
            return int(i);
        if (size > 0 && (size & (size - 1)) == 0)
            return int(i & (size - 1)); // the same remainder, also below 0
        int64_t m = i % size;
        if (m < 0)
            m += size;
        return int(m);
    }
    }
}

inline uint32_t Lerp2(uint32_t a, uint32_t b, uint32_t f)
{
    const uint32_t rb = (((a & 0x00FF00FFu) * (256 - f) + (b & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    const uint32_t ag = (((a >> 8) & 0x00FF00FFu) * (256 - f) + ((b >> 8) & 0x00FF00FFu) * f) & 0xFF00FF00u;
    return rb | ag;
}

inline uint32_t Texel(const TexelView& v, int x, int y) { return v.texels[size_t(y) * v.pitch + x]; }

inline uint32_t PointSample(const Sampler& s, int64_t fs, int64_t ft)
{
    const int x = AddressTexel((fs + 0x8000) >> 16, s.view.width, s.addressU);
    const int y = AddressTexel((ft + 0x8000) >> 16, s.view.height, s.addressV);
    return Texel(s.view, x, y);
}

// Four taps from two rows, both columns i and i + 1 inside the texture.
inline uint32_t BilerpInside(const uint32_t* r0, const uint32_t* r1, uint32_t fu, uint32_t fv)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0)), zero);
    __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1)), zero);
    const __m128i wu = _mm_unpacklo_epi64(_mm_set1_epi16(short(256 - fu)), _mm_set1_epi16(short(fu)));
    a = _mm_mullo_epi16(a, wu);
    b = _mm_mullo_epi16(b, wu);
    a = _mm_srli_epi16(_mm_add_epi16(a, _mm_srli_si128(a, 8)), 8);
    b = _mm_srli_epi16(_mm_add_epi16(b, _mm_srli_si128(b, 8)), 8);
    __m128i v = _mm_unpacklo_epi64(a, b);
    const __m128i wv = _mm_unpacklo_epi64(_mm_set1_epi16(short(256 - fv)), _mm_set1_epi16(short(fv)));
    v = _mm_mullo_epi16(v, wv);
    v = _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_si128(v, 8)), 8);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
}

__attribute__((noinline)) uint32_t BilinearSample(const Sampler& s, int64_t fs, int64_t ft)
{
    const int64_t i = fs >> 16, j = ft >> 16;
    const uint32_t fu = uint32_t(fs >> 8) & 255u, fv = uint32_t(ft >> 8) & 255u;
    const TexelView& v = s.view;
    if ((fu | fv) == 0)
        return Texel(v, AddressTexel(i, v.width, s.addressU), AddressTexel(j, v.height, s.addressV));
    if (i >= 0 && i < v.width - 1 && j >= 0 && j < v.height - 1) {
        const uint32_t* r0 = v.texels + size_t(j) * v.pitch + i;
        return BilerpInside(r0, r0 + v.pitch, fu, fv);
    }
    const int x0 = AddressTexel(i, v.width, s.addressU), x1 = AddressTexel(i + 1, v.width, s.addressU);
    const int y0 = AddressTexel(j, v.height, s.addressV), y1 = AddressTexel(j + 1, v.height, s.addressV);
    const uint32_t top = Lerp2(Texel(v, x0, y0), Texel(v, x1, y0), fu);
    const uint32_t bottom = Lerp2(Texel(v, x0, y1), Texel(v, x1, y1), fu);
    return Lerp2(top, bottom, fv);
}

inline __m128i Mul8x8(__m128i a, __m128i b)
{
    const __m128i x = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128));
    return _mm_mulhi_epu16(x, _mm_set1_epi16(257));
}

inline __m128i ModulateVec(__m128i a, __m128i b)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = Mul8x8(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
    const __m128i hi = Mul8x8(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
    return _mm_packus_epi16(lo, hi);
}

inline uint32_t ModulatePixel(uint32_t a, uint32_t b)
{
    uint32_t r = 0;
    for (int k = 0; k < 32; k += 8)
        r |= Mul8((a >> k) & 255, (b >> k) & 255) << k;
    return r;
}

// SRCALPHA / INVSRCALPHA for the 16-bit halves of four pixels.
inline __m128i AlphaBlendHalf(__m128i s, __m128i d)
{
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return _mm_add_epi16(Mul8x8(s, a), Mul8x8(d, ia));
}

inline uint32_t BlendFactor(D3DBLEND f, int k, uint32_t sk, uint32_t dk, uint32_t sa, uint32_t da)
{
    switch (f) {
    case D3DBLEND_ZERO: return 0;
    case D3DBLEND_ONE: return 255;
    case D3DBLEND_SRCCOLOR: return sk;
    case D3DBLEND_INVSRCCOLOR: return 255 - sk;
    case D3DBLEND_SRCALPHA: return sa;
    case D3DBLEND_INVSRCALPHA: return 255 - sa;
    case D3DBLEND_DESTALPHA: return da;
    case D3DBLEND_INVDESTALPHA: return 255 - da;
    case D3DBLEND_DESTCOLOR: return dk;
    case D3DBLEND_INVDESTCOLOR: return 255 - dk;
    case D3DBLEND_SRCALPHASAT: return k == 3 ? 255 : std::min(sa, 255 - da);
    default: return 255;
    }
}

inline uint32_t BlendPixel(const BlendConfig& c, uint32_t s, uint32_t d)
{
    if (!c.enable)
        return c.opaqueTarget ? (s | 0xFF000000u) : s;
    const uint32_t sa = s >> 24, da = c.opaqueTarget ? 255 : d >> 24;
    uint32_t r = 0;
    for (int k = 0; k < 4; ++k) {
        const uint32_t sk = (s >> (8 * k)) & 255, dk = k == 3 ? da : (d >> (8 * k)) & 255;
        uint32_t v;
        switch (c.op) {
        case D3DBLENDOP_MIN: v = std::min(sk, dk); break;
        case D3DBLENDOP_MAX: v = std::max(sk, dk); break;
        default: {
            const int x = int(Mul8(sk, BlendFactor(c.src, k, sk, dk, sa, da)));
            const int y = int(Mul8(dk, BlendFactor(c.dst, k, sk, dk, sa, da)));
            const int sum = c.op == D3DBLENDOP_SUBTRACT ? x - y : c.op == D3DBLENDOP_REVSUBTRACT ? y - x : x + y;
            v = uint32_t(std::clamp(sum, 0, 255));
        }
        }
        r |= v << (8 * k);
    }
    return c.opaqueTarget ? (r | 0xFF000000u) : r;
}

enum class BlendKind { Replace, Alpha, Additive, AlphaAdditive, Generic };

BlendKind Classify(const BlendConfig& c)
{
    if (!c.enable)
        return BlendKind::Replace;
    if (c.op != D3DBLENDOP_ADD)
        return BlendKind::Generic;
    if (c.src == D3DBLEND_SRCALPHA && c.dst == D3DBLEND_INVSRCALPHA)
        return BlendKind::Alpha;
    if (c.src == D3DBLEND_ONE && c.dst == D3DBLEND_ONE)
        return BlendKind::Additive;
    if (c.src == D3DBLEND_SRCALPHA && c.dst == D3DBLEND_ONE)
        return BlendKind::AlphaAdditive;
    if (c.src == D3DBLEND_ONE && c.dst == D3DBLEND_ZERO)
        return BlendKind::Replace;
    return BlendKind::Generic;
}

} // namespace

bool EvenBilinearRowAt(const Sampler& sampler, int64_t s, int64_t t, int64_t ds, int count, uint32_t& colour)
{
    const TexelView& v = sampler.view;
    if (v.width <= 0 || v.height <= 0)
        return false;
    const int64_t sLast = s + int64_t(count - 1) * ds;
    const int64_t first = std::min(s, sLast) >> 16, last = (std::max(s, sLast) >> 16) + 1;
    if (first < 0 || last >= v.width || (last - first + 1) * 4 > count)
        return false;
    const int64_t j = t >> 16;
    const bool twoRows = ((t >> 8) & 255) != 0;
    const uint32_t* r0 = v.texels + size_t(AddressTexel(j, v.height, sampler.addressV)) * v.pitch;
    const uint32_t* r1 = v.texels + size_t(AddressTexel(j + 1, v.height, sampler.addressV)) * v.pitch;
    const uint32_t texel = r0[first];
    for (int64_t c = first; c <= last; ++c)
        if (r0[c] != texel || (twoRows && r1[c] != texel))
            return false;
    colour = texel;
    return true;
}

bool EvenTextureRows(const Sampler& sampler, int64_t t, int64_t dt, uint32_t& colour)
{
    const TexelView& v = sampler.view;
    if (!sampler.evenRows || dt != 0 || v.width <= 0 || v.height <= 0)
        return false;
    if (!sampler.bilinear) {
        const int y = AddressTexel((t + 0x8000) >> 16, v.height, sampler.addressV);
        if (!sampler.evenRows[y])
            return false;
        colour = Texel(v, 0, y);
        return true;
    }
    // Across an even row the filter weighs one colour against itself, which gives it back.
    const int64_t j = t >> 16;
    const uint32_t fv = uint32_t(t >> 8) & 255u;
    const int y0 = AddressTexel(j, v.height, sampler.addressV);
    if (!sampler.evenRows[y0])
        return false;
    if (fv == 0) {
        colour = Texel(v, 0, y0);
        return true;
    }
    const int y1 = AddressTexel(j + 1, v.height, sampler.addressV);
    if (!sampler.evenRows[y1])
        return false;
    colour = Lerp2(Texel(v, 0, y0), Texel(v, 0, y1), fv);
    return true;
}

namespace {

// Asked once, as the library loads (the processor's features read first, as a static
// initialiser must); a plain load on every span after that.
const bool g_hasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

inline bool HasAvx2()
{
    return g_hasAvx2;
}

#define FLIMBS_AVX2 __attribute__((target("avx2")))

// Columns a, b (two pixels of the low 128-bit half) and c, d (of the high half) of one
// texture row, weighed horizontally.
FLIMBS_AVX2 __attribute__((always_inline)) inline __m256i BilinearPairsAvx2(const uint32_t* row, int64_t a, int64_t b, int64_t c, int64_t d, __m256i w0,
                                             __m256i w1)
{
    const __m128i ab = _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + a)),
                                          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + b)));
    const __m128i cd = _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + c)),
                                          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + d)));
    const __m256i x = _mm256_inserti128_si256(_mm256_castsi128_si256(ab), cd, 1);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i left = _mm256_mullo_epi16(_mm256_unpacklo_epi8(x, zero), w0);
    const __m256i right = _mm256_mullo_epi16(_mm256_unpackhi_epi8(x, zero), w1);
    return _mm256_srli_epi16(_mm256_add_epi16(left, right), 8);
}

// The across weights of eight pixels from their column fractions f (32-bit lanes), each in
// the 16-bit lanes of its pixel's channels: pixels 0, 1, 4, 5 in the "a" pair, 2, 3, 6, 7 in
// the "b" one; w1 weighs the right texel, w0 the left.
struct AcrossWeights {
    __m256i w0a, w1a, w0b, w1b;
};

FLIMBS_AVX2 __attribute__((always_inline)) inline AcrossWeights AcrossWeightsAvx2(__m256i f)
{
    const __m256i all256 = _mm256_set1_epi16(256);
    f = _mm256_packs_epi32(f, f);
    f = _mm256_unpacklo_epi16(f, f);
    AcrossWeights w;
    w.w1a = _mm256_unpacklo_epi32(f, f);
    w.w1b = _mm256_unpackhi_epi32(f, f);
    w.w0a = _mm256_sub_epi16(all256, w.w1a);
    w.w0b = _mm256_sub_epi16(all256, w.w1b);
    return w;
}

// The top texture row's weighed pixels (lo, hi) mixed with the bottom row's (lo1, hi1), the
// bottom one weighed fv, and packed.
FLIMBS_AVX2 __attribute__((always_inline)) inline __m256i MixDownAvx2(__m256i lo, __m256i hi, __m256i lo1,
                                                                      __m256i hi1, uint32_t fv)
{
    const __m256i wv1 = _mm256_set1_epi16(short(fv)), wv0 = _mm256_sub_epi16(_mm256_set1_epi16(256), wv1);
    lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(lo, wv0), _mm256_mullo_epi16(lo1, wv1)), 8);
    hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(hi, wv0), _mm256_mullo_epi16(hi1, wv1)), 8);
    return _mm256_packus_epi16(lo, hi);
}

// Eight bilinear pixels of texture rows r0 and r1 (r1 weighed fv) at columns c, weighed
// across by f (32-bit lanes).
FLIMBS_AVX2 __attribute__((always_inline)) inline __m256i BilinearBlockAvx2(const uint32_t* r0, const uint32_t* r1,
                                                                            uint32_t fv, const int64_t* c, __m256i f)
{
    const AcrossWeights w = AcrossWeightsAvx2(f);
    const __m256i lo = BilinearPairsAvx2(r0, c[0], c[1], c[4], c[5], w.w0a, w.w1a);
    const __m256i hi = BilinearPairsAvx2(r0, c[2], c[3], c[6], c[7], w.w0b, w.w1b);
    if (fv == 0)
        return _mm256_packus_epi16(lo, hi);
    return MixDownAvx2(lo, hi, BilinearPairsAvx2(r1, c[0], c[1], c[4], c[5], w.w0a, w.w1a),
                       BilinearPairsAvx2(r1, c[2], c[3], c[6], c[7], w.w0b, w.w1b), fv);
}

// One texture row's texels offsets (from row) and the ones right of them, weighed across:
// pixels 0, 1, 4, 5 in lo and 2, 3, 6, 7 in hi, as BilinearPairsAvx2 lays them. Offsets run
// 0 to 7; with kUpToEight a lane may also stand at 8 (a slightly shrunk block), whose texels
// 8 and 9 come in as their own.
template <bool kUpToEight>
FLIMBS_AVX2 __attribute__((always_inline)) inline void NearPairsAvx2(const uint32_t* row, __m256i offsets,
                                                                     const AcrossWeights& w, __m256i& lo, __m256i& hi)
{
    const __m256i zero = _mm256_setzero_si256();
    __m256i left = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row)), offsets);
    __m256i right =
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 1)), offsets);
    if constexpr (kUpToEight) {
        const __m256i eighth = _mm256_cmpgt_epi32(offsets, _mm256_set1_epi32(7));
        left = _mm256_blendv_epi8(left, _mm256_set1_epi32(int(row[8])), eighth);
        right = _mm256_blendv_epi8(right, _mm256_set1_epi32(int(row[9])), eighth);
    }
    lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(left, zero), w.w0a),
                                            _mm256_mullo_epi16(_mm256_unpacklo_epi8(right, zero), w.w1a)),
                           8);
    hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(left, zero), w.w0b),
                                            _mm256_mullo_epi16(_mm256_unpackhi_epi8(right, zero), w.w1b)),
                           8);
}

// Eight bilinear pixels whose columns lie at most seven texels right of c0, with texel c0 + 8
// inside the row (a magnified or 1:1 block), or with kUpToEight at most eight, with texel
// c0 + 9 inside (a slightly shrunk one): each texture row's left and right texels are two
// loads moved into place by the lanes' offsets from c0; the arithmetic BilinearBlockAvx2's.
template <bool kUpToEight>
FLIMBS_AVX2 __attribute__((always_inline)) inline __m256i NearBlockAvx2(const uint32_t* r0, const uint32_t* r1,
                                                                        uint32_t fv, int64_t c0, __m256i offsets,
                                                                        __m256i f)
{
    const AcrossWeights w = AcrossWeightsAvx2(f);
    __m256i lo, hi;
    NearPairsAvx2<kUpToEight>(r0 + c0, offsets, w, lo, hi);
    if (fv == 0)
        return _mm256_packus_epi16(lo, hi);
    __m256i lo1, hi1;
    NearPairsAvx2<kUpToEight>(r1 + c0, offsets, w, lo1, hi1);
    return MixDownAvx2(lo, hi, lo1, hi1, fv);
}

// The blocks of NearBlocksAvx2 for one kind of step (see NearBlockAvx2).
template <bool kUpToEight>
FLIMBS_AVX2 __attribute__((always_inline)) inline int NearRunAvx2(const uint32_t* r0, const uint32_t* r1, uint32_t fv,
                                                                  int64_t& s, int64_t ds, int64_t maskU, int width,
                                                                  int count, __m256i& sLow, uint32_t* out)
{
    const __m256i byteMask = _mm256_set1_epi32(255);
    const __m256i step8 = _mm256_set1_epi32(int(uint32_t(8 * ds)));
    constexpr int kReach = kUpToEight ? 10 : 9; // texels from c0 the block reads
    int i = 0;
    for (; i + 8 <= count; i += 8, s += 8 * ds, sLow = _mm256_add_epi32(sLow, step8)) {
        const int64_t c0 = (s >> 16) & maskU;
        if (!(c0 >= 0 && c0 + kReach <= width))
            break;
        // Each lane's texel less the first one's: exact in 32 bits, being below nine texels.
        const __m256i offsets =
            _mm256_srli_epi32(_mm256_sub_epi32(sLow, _mm256_set1_epi32(int(uint32_t(s) & 0xFFFF0000u))), 16);
        const __m256i f = _mm256_and_si256(_mm256_srli_epi32(sLow, 8), byteMask);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), NearBlockAvx2<kUpToEight>(r0, r1, fv, c0, offsets, f));
    }
    return i;
}

// Blocks of eight pixels from the span's start while it steps rightwards at most one texel,
// or a little more (up to 8/7 texel: a picture drawn slightly smaller, as the screen's scale
// often has it), and each block's texels lie inside without wrapping (width the row's, maskU
// as FetchBilinearRowAvx2 has it); returns the pixels done, s and sLow (the pixels'
// positions modulo 2^32) moved past them.
FLIMBS_AVX2 __attribute__((always_inline)) inline int NearBlocksAvx2(const uint32_t* r0, const uint32_t* r1,
                                                                     uint32_t fv, int64_t& s, int64_t ds, int64_t maskU,
                                                                     int width, int count, __m256i& sLow,
                                                                     uint32_t* out)
{
    // The last lane of a block lies at most 7 * ds past the first one's texel start: below
    // eight texels for ds up to one, below nine for ds below 8/7.
    constexpr int64_t kMostShrunk = (int64_t(8) << 16) / 7;
    if (ds < 0 || ds > kMostShrunk)
        return 0;
    if (ds <= 0x10000)
        return NearRunAvx2<false>(r0, r1, fv, s, ds, maskU, width, count, sLow, out);
    return NearRunAvx2<true>(r0, r1, fv, s, ds, maskU, width, count, sLow, out);
}

// FetchBilinearRow's four-pixel block eight pixels at a time on processors with AVX2, for
// blocks whose footprints lie inside: the same lane arithmetic, pixels 0-3 in the low
// 128-bit half and 4-7 in the high one. Returns the pixels done (it stops at the first
// block reaching outside, or with fewer than eight left).
FLIMBS_AVX2 int FetchBilinearRowAvx2(const uint32_t* r0, const uint32_t* r1, uint32_t fv, int64_t s, int64_t ds,
                                     int64_t maskU, uint64_t innerW, int count, uint32_t* out)
{
    const __m256i byteMask = _mm256_set1_epi32(255);
    __m256i sLow = _mm256_setr_epi32(int(uint32_t(s)), int(uint32_t(s + ds)), int(uint32_t(s + 2 * ds)),
                                     int(uint32_t(s + 3 * ds)), int(uint32_t(s + 4 * ds)), int(uint32_t(s + 5 * ds)),
                                     int(uint32_t(s + 6 * ds)), int(uint32_t(s + 7 * ds)));
    const __m256i step8 = _mm256_set1_epi32(int(uint32_t(8 * ds)));
    int i = NearBlocksAvx2(r0, r1, fv, s, ds, maskU, int(innerW + 1), count, sLow, out);
    for (; i + 8 <= count; i += 8, s += 8 * ds, sLow = _mm256_add_epi32(sLow, step8)) {
        const int64_t c[8] = {(s >> 16) & maskU,          ((s + ds) >> 16) & maskU,     ((s + 2 * ds) >> 16) & maskU,
                              ((s + 3 * ds) >> 16) & maskU, ((s + 4 * ds) >> 16) & maskU, ((s + 5 * ds) >> 16) & maskU,
                              ((s + 6 * ds) >> 16) & maskU, ((s + 7 * ds) >> 16) & maskU};
        if (!((uint64_t(c[0]) < innerW) & (uint64_t(c[1]) < innerW) & (uint64_t(c[2]) < innerW)
              & (uint64_t(c[3]) < innerW) & (uint64_t(c[4]) < innerW) & (uint64_t(c[5]) < innerW)
              & (uint64_t(c[6]) < innerW) & (uint64_t(c[7]) < innerW)))
            break;
        const __m256i f = _mm256_and_si256(_mm256_srli_epi32(sLow, 8), byteMask);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), BilinearBlockAvx2(r0, r1, fv, c, f));
    }
    return i;
}

// FetchBilinearRow on processors with AVX2 for a texture clamped across, at least two texels
// wide, with every position of the span's blocks below 2^30 in size: eight pixels a step,
// the last block stored in part. Blocks whose footprints lie inside go as
// FetchBilinearRowAvx2's; in the others, a footprint reaching left of the texture reads its
// first two texels with all the weight on the first, one reaching right the last two with
// all of it on the last: the clamped texels, as the one-pixel sample has them.
FLIMBS_AVX2 void FetchClampedRowAvx2(const uint32_t* r0, const uint32_t* r1, uint32_t fv, int64_t s, int64_t ds,
                                     int width, int count, uint32_t* out)
{
    const __m256i byteMask = _mm256_set1_epi32(255);
    const __m256i lastPair = _mm256_set1_epi32(width - 2);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i sLow =
        _mm256_add_epi32(_mm256_set1_epi32(int32_t(s)), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(int32_t(ds))));
    const __m256i step8 = _mm256_set1_epi32(int32_t(8 * ds));
    const uint64_t innerW = uint64_t(width - 1);
    int i = NearBlocksAvx2(r0, r1, fv, s, ds, -1, width, count, sLow, out);
    for (; i + 8 <= count; i += 8, s += 8 * ds, sLow = _mm256_add_epi32(sLow, step8)) {
        const int64_t c[8] = {s >> 16,           (s + ds) >> 16,     (s + 2 * ds) >> 16, (s + 3 * ds) >> 16,
                              (s + 4 * ds) >> 16, (s + 5 * ds) >> 16, (s + 6 * ds) >> 16, (s + 7 * ds) >> 16};
        if (!(uint64_t(c[0]) < innerW && uint64_t(c[7]) < innerW)) // columns run one way
            break;
        const __m256i f = _mm256_and_si256(_mm256_srli_epi32(sLow, 8), byteMask);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), BilinearBlockAvx2(r0, r1, fv, c, f));
    }
    for (; i < count; i += 8, s += 8 * ds, sLow = _mm256_add_epi32(sLow, step8)) {
        const __m256i column = _mm256_srai_epi32(sLow, 16);
        alignas(32) int32_t at[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), _mm256_min_epi32(_mm256_max_epi32(column, zero), lastPair));
        const int64_t c[8] = {at[0], at[1], at[2], at[3], at[4], at[5], at[6], at[7]};
        __m256i f = _mm256_and_si256(_mm256_srli_epi32(sLow, 8), byteMask);
        f = _mm256_andnot_si256(_mm256_cmpgt_epi32(zero, column), f);
        f = _mm256_blendv_epi8(f, _mm256_set1_epi32(256), _mm256_cmpgt_epi32(column, lastPair));
        const __m256i pixels = BilinearBlockAvx2(r0, r1, fv, c, f);
        if (count - i >= 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), pixels);
        else
            _mm256_maskstore_epi32(reinterpret_cast<int*>(out + i),
                                   _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), lanes), pixels);
    }
}

// Four fractions (32-bit lanes), each in the four 16-bit lanes of its pixel's channels:
// pixels 0 and 1 in the low 128-bit half, 2 and 3 in the high one.
FLIMBS_AVX2 __attribute__((always_inline)) inline __m256i FourWeightsAvx2(__m128i f)
{
    f = _mm_or_si128(f, _mm_slli_epi32(f, 16));
    return _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(f), _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3));
}

// Bilinear texels of an affine span (16.16 positions s + i ds, t + i dt) four at a time on
// processors with AVX2, count a multiple of four, every footprint inside the texture: the pair
// arithmetic of FetchBilinearAt in both 128-bit halves.
FLIMBS_AVX2 void FetchBilinearInsideAvx2(const TexelView& v, int64_t s, int64_t t, int64_t ds, int64_t dt, int count,
                                         uint32_t* out)
{
    const int64_t stride = int64_t(v.pitch);
    const __m256i all256 = _mm256_set1_epi16(256);
    for (int i = 0; i < count; i += 4, s += 4 * ds, t += 4 * dt) {
        const int64_t ps[4] = {s, s + ds, s + 2 * ds, s + 3 * ds};
        const int64_t pt[4] = {t, t + dt, t + 2 * dt, t + 3 * dt};
        // Each footprint's top-left texel, from the texture's first one.
        const int64_t at[4] = {(pt[0] >> 16) * stride + (ps[0] >> 16), (pt[1] >> 16) * stride + (ps[1] >> 16),
                               (pt[2] >> 16) * stride + (ps[2] >> 16), (pt[3] >> 16) * stride + (ps[3] >> 16)};
        const __m256i wu1 = FourWeightsAvx2(_mm_setr_epi32(int(uint32_t(ps[0] >> 8) & 255u), int(uint32_t(ps[1] >> 8) & 255u),
                                                           int(uint32_t(ps[2] >> 8) & 255u), int(uint32_t(ps[3] >> 8) & 255u)));
        const __m256i wv1 = FourWeightsAvx2(_mm_setr_epi32(int(uint32_t(pt[0] >> 8) & 255u), int(uint32_t(pt[1] >> 8) & 255u),
                                                           int(uint32_t(pt[2] >> 8) & 255u), int(uint32_t(pt[3] >> 8) & 255u)));
        const __m256i wu0 = _mm256_sub_epi16(all256, wu1), wv0 = _mm256_sub_epi16(all256, wv1);
        const __m256i top = BilinearPairsAvx2(v.texels, at[0], at[1], at[2], at[3], wu0, wu1);
        const __m256i bottom = BilinearPairsAvx2(v.texels + stride, at[0], at[1], at[2], at[3], wu0, wu1);
        const __m256i r =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(top, wv0), _mm256_mullo_epi16(bottom, wv1)), 8);
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(r, r), 0x08); // quads 0 and 2 low
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(packed));
    }
}

#undef FLIMBS_AVX2

// Bilinear along one texture row (t fixed over the span): both texture rows stay the same,
// only the columns and their weights move. Four pixels a step where their footprints lie
// inside; the same arithmetic as the one-pixel sample (a weight of 0 keeps a texel as it is).
void FetchBilinearRowTexels(const Sampler& sampler, int64_t s, int64_t t, int64_t ds, int count, uint32_t* out)
{
    const TexelView& v = sampler.view;
    const int64_t j = t >> 16;
    const uint32_t fv = uint32_t(t >> 8) & 255u;
    const uint32_t* r0 = v.texels + size_t(AddressTexel(j, v.height, sampler.addressV)) * v.pitch;
    const uint32_t* r1 = v.texels + size_t(AddressTexel(j + 1, v.height, sampler.addressV)) * v.pitch;
    if (sampler.addressU == D3DTADDRESS_CLAMP && v.width >= 2 && HasAvx2()) {
        // Every lane's position, up to the end of the last block, in 32 bits.
        constexpr int64_t kLimit = int64_t(1) << 30;
        const int64_t stop = s + int64_t(count + 7) * ds;
        if (s > -kLimit && s < kLimit && stop > -kLimit && stop < kLimit && ds > -kLimit && ds < kLimit) {
            FetchClampedRowAvx2(r0, r1, fv, s, ds, v.width, count, out);
            return;
        }
    }
    const uint64_t innerW = uint64_t(v.width - 1);
    const int64_t maskU =
        sampler.addressU == D3DTADDRESS_WRAP && (v.width & (v.width - 1)) == 0 ? int64_t(v.width - 1) : -1;
    auto onePixel = [&](int64_t ps) {
        const int64_t i = ps >> 16;
        const uint32_t fu = uint32_t(ps >> 8) & 255u;
        const int x0 = AddressTexel(i, v.width, sampler.addressU), x1 = AddressTexel(i + 1, v.width, sampler.addressU);
        const uint32_t top = Lerp2(r0[x0], r0[x1], fu);
        return fv == 0 ? top : Lerp2(top, Lerp2(r1[x0], r1[x1], fu), fv);
    };
    const __m128i zero = _mm_setzero_si128();
    const __m128i all256 = _mm_set1_epi16(256);
    const __m128i byteMask = _mm_set1_epi32(255);
    const __m128i wv1 = _mm_set1_epi16(short(fv)), wv0 = _mm_sub_epi16(all256, wv1);
    const __m128i step4 = _mm_set1_epi32(int(uint32_t(4 * ds)));
    // Columns a and b (footprints inside) as two pixels' rows of one texture row.
    auto pair = [&](const uint32_t* row, int64_t a, int64_t b, __m128i w0, __m128i w1) {
        const __m128i x = _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + a)),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + b)));
        const __m128i left = _mm_mullo_epi16(_mm_unpacklo_epi8(x, zero), w0);
        const __m128i right = _mm_mullo_epi16(_mm_unpackhi_epi8(x, zero), w1);
        return _mm_srli_epi16(_mm_add_epi16(left, right), 8);
    };
    auto vertical = [&](__m128i top, __m128i bottom) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, wv0), _mm_mullo_epi16(bottom, wv1)), 8);
    };
    int i = 0;
    while (count - i >= 8 && HasAvx2()) {
        const int done = FetchBilinearRowAvx2(r0, r1, fv, s, ds, maskU, innerW, count - i, out + i);
        i += done;
        s += done * ds;
        if (count - i < 8)
            break;
        // A block reaching outside (the start of a clamped span, or a wrapping texture's
        // seam): its pixels one by one up to the last one that does, then blocks again.
        int last = -1;
        for (int k = 0; k < 8; ++k)
            if (uint64_t(((s + k * ds) >> 16) & maskU) >= innerW)
                last = k;
        if (last < 0)
            break;
        for (int k = 0; k <= last; ++k, s += ds)
            out[i++] = onePixel(s);
    }
    // Weights come from bits 8-15 of s, which 32-bit lanes keep exactly even when s wraps.
    __m128i sLow = _mm_setr_epi32(int(uint32_t(s)), int(uint32_t(s + ds)), int(uint32_t(s + 2 * ds)),
                                  int(uint32_t(s + 3 * ds)));
    // The last one to three pixels go as a block too, its missing pixels reading the last
    // one's texels, kept out of the span.
    for (; i < count; i += 4, s += 4 * ds, sLow = _mm_add_epi32(sLow, step4)) {
        const int rest = std::min(4, count - i);
        const int64_t c0 = (s >> 16) & maskU;
        const int64_t c1 = rest > 1 ? ((s + ds) >> 16) & maskU : c0;
        const int64_t c2 = rest > 2 ? ((s + 2 * ds) >> 16) & maskU : c1;
        const int64_t c3 = rest > 3 ? ((s + 3 * ds) >> 16) & maskU : c2;
        if (!((uint64_t(c0) < innerW) & (uint64_t(c1) < innerW) & (uint64_t(c2) < innerW)
              & (uint64_t(c3) < innerW))) {
            for (int k = 0; k < rest; ++k)
                out[i + k] = onePixel(s + k * ds);
            continue;
        }
        __m128i f = _mm_and_si128(_mm_srli_epi32(sLow, 8), byteMask);
        f = _mm_packs_epi32(f, f);
        f = _mm_unpacklo_epi16(f, f);
        const __m128i wu1a = _mm_unpacklo_epi32(f, f), wu1b = _mm_unpackhi_epi32(f, f);
        const __m128i wu0a = _mm_sub_epi16(all256, wu1a), wu0b = _mm_sub_epi16(all256, wu1b);
        __m128i lo = pair(r0, c0, c1, wu0a, wu1a), hi = pair(r0, c2, c3, wu0b, wu1b);
        if (fv != 0) {
            lo = vertical(lo, pair(r1, c0, c1, wu0a, wu1a));
            hi = vertical(hi, pair(r1, c2, c3, wu0b, wu1b));
        }
        const __m128i pixels = _mm_packus_epi16(lo, hi);
        if (rest == 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), pixels);
        } else {
            out[i] = uint32_t(_mm_cvtsi128_si32(pixels));
            if (rest > 1)
                out[i + 1] = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(pixels, 4)));
            if (rest > 2)
                out[i + 2] = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(pixels, 8)));
        }
    }
}

// The smallest ceil(n / d) for d > 0.
inline int64_t CeilDiv(int64_t n, int64_t d)
{
    return n >= 0 ? (n + d - 1) / d : -((-n) / d);
}

// FetchBilinearRowTexels, but the pixels whose four texels lie in runs of like texels of both
// rows (Sampler::runs) are one colour: the rows' colours weighed down, as across the filter
// weighs a colour against itself and gives it back. Each pixel depends on its own position
// alone, so the pixels between such stretches are fetched as a span of their own.
void FetchBilinearRow(const Sampler& sampler, int64_t s, int64_t t, int64_t ds, int count, uint32_t* out)
{
    // Pixels: a shorter stretch is fetched with the others (a span cut into short pieces
    // loses more in the pieces' set-up than the stretch saves).
    constexpr int kShortestFill = 32;
    const TexelView& v = sampler.view;
    if (!sampler.runOffsets || ds <= 0 || count < kShortestFill) {
        FetchBilinearRowTexels(sampler, s, t, ds, count, out);
        return;
    }
    const int64_t j = t >> 16;
    const uint32_t fv = uint32_t(t >> 8) & 255u;
    const int y0 = AddressTexel(j, v.height, sampler.addressV);
    const int y1 = fv == 0 ? y0 : AddressTexel(j + 1, v.height, sampler.addressV);
    const TexelRun* a = sampler.runs + sampler.runOffsets[y0];
    const TexelRun* const aEnd = sampler.runs + sampler.runOffsets[y0 + 1];
    const TexelRun* b = sampler.runs + sampler.runOffsets[y1];
    const TexelRun* const bEnd = sampler.runs + sampler.runOffsets[y1 + 1];
    // A pixel whose left texel is c reads c and c + 1: runs ending before the first pixel's
    // c + 2 hold none of the span's pixels.
    const int64_t firstColumn = s >> 16, lastColumn = (s + int64_t(count - 1) * ds) >> 16;
    const auto before = [firstColumn](const TexelRun& run) { return int64_t(run.end) < firstColumn + 2; };
    a = std::partition_point(a, aEnd, before);
    b = std::partition_point(b, bEnd, before);
    int done = 0; // the pixels before it are made
    while (a != aEnd && b != bEnd) {
        const int64_t lo = std::max(a->begin, b->begin), hi = std::min(a->end, b->end);
        if (lo > lastColumn)
            break;
        // Runs too short for a stretch are passed over without working out its pixels.
        if ((hi - lo - 1) * 65536 >= kShortestFill * ds) {
            // The pixels whose left texel lies in [lo, hi - 2].
            const int64_t from = std::max<int64_t>(done, CeilDiv(lo * 65536 - s, ds));
            const int64_t to = std::min<int64_t>(count, CeilDiv((hi - 1) * 65536 - s, ds));
            if (to - from >= kShortestFill) {
                if (from > done)
                    FetchBilinearRowTexels(sampler, s + done * ds, t, ds, int(from - done), out + done);
                const uint32_t top = Texel(v, int(lo), y0);
                const uint32_t colour = fv == 0 ? top : Lerp2(top, Texel(v, int(lo), y1), fv);
                FillWords(out + from, int(to - from), 0, colour);
                done = int(to);
            }
        }
        if (a->end < b->end)
            ++a;
        else
            ++b;
    }
    if (done < count)
        FetchBilinearRowTexels(sampler, s + done * ds, t, ds, count - done, out + done);
}

// Bilinear texels at the 16.16 positions position(i, s, t) gives: texels whose 2x2 footprint
// lies inside the texture take the inlined path, two at a time where both do; BilinearSample's
// arithmetic throughout.
template <class Position>
inline void FetchBilinearAt(const Sampler& sampler, Position position, int count, uint32_t* out)
{
    const TexelView& v = sampler.view;
    const uint64_t innerW = uint64_t(v.width - 1), innerH = uint64_t(v.height - 1);
    const __m128i zero = _mm_setzero_si128();
    auto verticalWeights = [](uint32_t fv) {
        const __m128i x = _mm_cvtsi32_si128(int((fv << 16) | (256 - fv)));
        const __m128i y = _mm_unpacklo_epi16(x, x);
        return _mm_unpacklo_epi32(y, y);
    };
    // Wrapping power-of-two textures (a scrolled sky) take the inlined path wherever the
    // wrapped footprint lies inside: the same texels the wrapping sample would read.
    const int64_t maskU =
        sampler.addressU == D3DTADDRESS_WRAP && (v.width & (v.width - 1)) == 0 ? int64_t(v.width - 1) : -1;
    const int64_t maskV =
        sampler.addressV == D3DTADDRESS_WRAP && (v.height & (v.height - 1)) == 0 ? int64_t(v.height - 1) : -1;
    // Clamped footprints at the texture's border: the border texels repeated, which is what
    // the one-pixel sample reads too (a weight of 0 leaves a texel as it is).
    const bool clampBoth = sampler.addressU == D3DTADDRESS_CLAMP && sampler.addressV == D3DTADDRESS_CLAMP;
    const int64_t lastX = v.width - 1, lastY = v.height - 1;
    auto onePixel = [&](int64_t ps, int64_t pt) -> uint32_t {
        const int64_t si = (ps >> 16) & maskU, tj = (pt >> 16) & maskV;
        __m128i a, b;
        if (uint64_t(si) < innerW && uint64_t(tj) < innerH) {
            const uint32_t* r0 = v.texels + size_t(tj) * v.pitch + si;
            a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0)), zero);
            b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + v.pitch)), zero);
        } else if (clampBoth) {
            const int64_t i = ps >> 16, j = pt >> 16;
            const size_t x0 = size_t(std::clamp<int64_t>(i, 0, lastX)), x1 = size_t(std::clamp<int64_t>(i + 1, 0, lastX));
            const uint32_t* r0 = v.texels + size_t(std::clamp<int64_t>(j, 0, lastY)) * v.pitch;
            const uint32_t* r1 = v.texels + size_t(std::clamp<int64_t>(j + 1, 0, lastY)) * v.pitch;
            a = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(r0[x0])), _mm_cvtsi32_si128(int(r0[x1]))),
                                  zero);
            b = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(r1[x0])), _mm_cvtsi32_si128(int(r1[x1]))),
                                  zero);
        } else {
            return BilinearSample(sampler, ps, pt);
        }
        const uint32_t fu = uint32_t(ps >> 8) & 255u;
        const __m128i wv = verticalWeights(uint32_t(pt >> 8) & 255u);
        const __m128i x = _mm_cvtsi32_si128(int((fu << 16) | (256 - fu)));
        const __m128i y = _mm_unpacklo_epi16(x, x);
        const __m128i wu = _mm_unpacklo_epi32(y, y);
        a = _mm_mullo_epi16(a, wu);
        b = _mm_mullo_epi16(b, wu);
        a = _mm_srli_epi16(_mm_add_epi16(a, _mm_srli_si128(a, 8)), 8);
        b = _mm_srli_epi16(_mm_add_epi16(b, _mm_srli_si128(b, 8)), 8);
        __m128i r = _mm_mullo_epi16(_mm_unpacklo_epi64(a, b), wv);
        r = _mm_srli_epi16(_mm_add_epi16(r, _mm_srli_si128(r, 8)), 8);
        return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(r, r)));
    };
    // Two pixels at a time where both footprints lie inside: the same arithmetic with the
    // pair side by side in one register (lanes 0-3 the first pixel, 4-7 the second).
    const __m128i all256 = _mm_set1_epi16(256);
    auto pairWeights = [](uint32_t f0, uint32_t f1) {
        const __m128i x = _mm_cvtsi32_si128(int((f1 << 16) | f0));
        const __m128i y = _mm_unpacklo_epi16(x, x);
        return _mm_unpacklo_epi32(y, y);
    };
    const size_t pitch = v.pitch;
    int i = 0;
    while (i + 1 < count) {
        int64_t s0, t0, s1, t1;
        position(i, s0, t0);
        position(i + 1, s1, t1);
        const int64_t si0 = (s0 >> 16) & maskU, tj0 = (t0 >> 16) & maskV;
        const int64_t si1 = (s1 >> 16) & maskU, tj1 = (t1 >> 16) & maskV;
        if (!(uint64_t(si0) < innerW && uint64_t(tj0) < innerH && uint64_t(si1) < innerW && uint64_t(tj1) < innerH)) {
            out[i++] = onePixel(s0, t0);
            continue;
        }
        const uint32_t* p0 = v.texels + size_t(tj0) * pitch + si0;
        const uint32_t* p1 = v.texels + size_t(tj1) * pitch + si1;
        const __m128i wu1 = pairWeights(uint32_t(s0 >> 8) & 255u, uint32_t(s1 >> 8) & 255u);
        const __m128i wu0 = _mm_sub_epi16(all256, wu1);
        auto row = [&](const uint32_t* q0, const uint32_t* q1) {
            const __m128i x = _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(q0)),
                                                 _mm_loadl_epi64(reinterpret_cast<const __m128i*>(q1)));
            const __m128i left = _mm_mullo_epi16(_mm_unpacklo_epi8(x, zero), wu0);
            const __m128i right = _mm_mullo_epi16(_mm_unpackhi_epi8(x, zero), wu1);
            return _mm_srli_epi16(_mm_add_epi16(left, right), 8);
        };
        const __m128i top = row(p0, p1);
        const __m128i bottom = row(p0 + pitch, p1 + pitch);
        const __m128i wv1 = pairWeights(uint32_t(t0 >> 8) & 255u, uint32_t(t1 >> 8) & 255u);
        const __m128i wv0 = _mm_sub_epi16(all256, wv1);
        const __m128i r = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, wv0), _mm_mullo_epi16(bottom, wv1)), 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(r, r));
        i += 2;
    }
    if (i < count) {
        int64_t ps, pt;
        position(i, ps, pt);
        out[i] = onePixel(ps, pt);
    }
}

// The pixels [begin, end) of an affine span whose bilinear footprints lie inside the texture
// as they stand (no wrapping): one run, the positions moving one way along both axes. Empty
// where the run starts later than a few pixels in.
struct InsideRun {
    int begin = 0, end = 0;
};

InsideRun AffineInsideRun(const TexelView& v, int64_t s, int64_t t, int64_t ds, int64_t dt, int count)
{
    const uint64_t innerW = uint64_t(v.width - 1), innerH = uint64_t(v.height - 1);
    const auto inside = [&](int64_t i) {
        return uint64_t((s + i * ds) >> 16) < innerW && uint64_t((t + i * dt) >> 16) < innerH;
    };
    constexpr int kLongestLead = 8;
    InsideRun run;
    while (run.begin < count && run.begin < kLongestLead && !inside(run.begin))
        ++run.begin;
    if (run.begin == count || !inside(run.begin))
        return {};
    // The last pixel inside: the run is whole, so halving finds its end.
    int low = run.begin, high = count; // low inside, high past the end or outside
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        (inside(middle) ? low : high) = middle;
    }
    run.end = low + 1;
    return run;
}

} // namespace

const uint32_t* FetchAffine(const Sampler& sampler, int64_t s, int64_t t, int64_t ds, int64_t dt, int count,
                            uint32_t* out)
{
    const TexelView& v = sampler.view;
    const bool weightless = !sampler.bilinear || (ds == 0x10000 && (s & 0xFF00) == 0 && dt == 0 && (t & 0xFF00) == 0);
    if (weightless && ds == 0x10000 && dt == 0) {
        // Texel-aligned row (1:1 drawing): read in place when it lies inside the texture.
        const int64_t x0 = sampler.bilinear ? (s >> 16) : ((s + 0x8000) >> 16);
        const int64_t y = sampler.bilinear ? (t >> 16) : ((t + 0x8000) >> 16);
        const int row = AddressTexel(y, v.height, sampler.addressV);
        if (x0 >= 0 && x0 + count <= v.width)
            return v.texels + size_t(row) * v.pitch + x0;
        for (int i = 0; i < count; ++i)
            out[i] = Texel(v, AddressTexel(x0 + i, v.width, sampler.addressU), row);
        return out;
    }
    if (!sampler.bilinear) {
        // Nearest texels: where both ends of the span lie inside, every texel between does.
        const int64_t sLast = s + int64_t(count - 1) * ds, tLast = t + int64_t(count - 1) * dt;
        const int64_t xa = (s + 0x8000) >> 16, xb = (sLast + 0x8000) >> 16;
        const int64_t ya = (t + 0x8000) >> 16, yb = (tLast + 0x8000) >> 16;
        if (std::min(xa, xb) >= 0 && std::max(xa, xb) < v.width && std::min(ya, yb) >= 0
            && std::max(ya, yb) < v.height) {
            s += 0x8000;
            t += 0x8000;
            if (dt == 0) {
                const uint32_t* row = v.texels + size_t(ya) * v.pitch;
                for (int i = 0; i < count; ++i, s += ds)
                    out[i] = row[s >> 16];
            } else {
                for (int i = 0; i < count; ++i, s += ds, t += dt)
                    out[i] = v.texels[size_t(t >> 16) * v.pitch + size_t(s >> 16)];
            }
            return out;
        }
        for (int i = 0; i < count; ++i, s += ds, t += dt)
            out[i] = PointSample(sampler, s, t);
        return out;
    }
    if (dt == 0) {
        FetchBilinearRow(sampler, s, t, ds, count, out);
        return out;
    }
    const auto from = [&](int first) {
        return [s, t, ds, dt, first](int i, int64_t& ps, int64_t& pt) {
            ps = s + (first + i) * ds;
            pt = t + (first + i) * dt;
        };
    };
    const InsideRun inside = count >= 8 && HasAvx2() ? AffineInsideRun(v, s, t, ds, dt, count) : InsideRun{};
    const int blocks = (inside.end - inside.begin) & ~3;
    if (blocks < 8) {
        FetchBilinearAt(sampler, from(0), count, out);
        return out;
    }
    if (inside.begin > 0)
        FetchBilinearAt(sampler, from(0), inside.begin, out);
    FetchBilinearInsideAvx2(v, s + inside.begin * ds, t + inside.begin * dt, ds, dt, blocks, out + inside.begin);
    const int rest = inside.begin + blocks;
    if (rest < count)
        FetchBilinearAt(sampler, from(rest), count - rest, out + rest);
    return out;
}

bool ReadsOnlyClearTexels(const Sampler& sampler, int64_t s, int64_t t, int64_t ds, int64_t dt)
{
    // The lines a position p (16.16) reads across its axis: the nearest one, or with bilinear
    // filtering the one at or before it and, given any weight, the next.
    auto clear = [&](const uint8_t* lines, int64_t p, int size, D3DTEXTUREADDRESS mode) {
        if (!sampler.bilinear)
            return lines[AddressTexel((p + 0x8000) >> 16, size, mode)] != 0;
        const int64_t i = p >> 16;
        return lines[AddressTexel(i, size, mode)] != 0
               && ((p & 0xFF00) == 0 || lines[AddressTexel(i + 1, size, mode)] != 0);
    };
    const TexelView& v = sampler.view;
    if (v.width <= 0 || v.height <= 0)
        return false;
    if (dt == 0 && sampler.clearRows)
        return clear(sampler.clearRows, t, v.height, sampler.addressV);
    if (ds == 0 && sampler.clearColumns)
        return clear(sampler.clearColumns, s, v.width, sampler.addressU);
    return false;
}

void FetchArrays(const Sampler& sampler, const int64_t* s, const int64_t* t, int count, uint32_t* out)
{
    if (sampler.bilinear)
        FetchBilinearAt(sampler, [s, t](int i, int64_t& ps, int64_t& pt) {
            ps = s[i];
            pt = t[i];
        }, count, out);
    else
        for (int i = 0; i < count; ++i)
            out[i] = PointSample(sampler, s[i], t[i]);
}

void ModulateSpan(const uint32_t* a, const uint32_t* b, int bStride, int count, uint32_t* out)
{
    int i = 0;
    if (bStride == 0) {
        const __m128i bv = _mm_set1_epi32(int(b[0]));
        for (; i + 4 <= count; i += 4) {
            const __m128i av = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), ModulateVec(av, bv));
        }
        for (; i < count; ++i)
            out[i] = ModulatePixel(a[i], b[0]);
        return;
    }
    for (; i + 4 <= count; i += 4) {
        const __m128i av = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i bv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), ModulateVec(av, bv));
    }
    for (; i < count; ++i)
        out[i] = ModulatePixel(a[i], b[i]);
}

void Modulate2XModulateAlphaSpan(const uint32_t* a, uint32_t b, int count, uint32_t* out)
{
    // The product doubled is the product added to itself, saturating at 255 as the clamp does.
    const __m128i factor = _mm_set1_epi32(int(b)), colourBytes = _mm_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i m = ModulateVec(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)), factor);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_adds_epu8(m, _mm_and_si128(m, colourBytes)));
    }
    for (; i < count; ++i) {
        const uint32_t m = ModulatePixel(a[i], b);
        uint32_t rgb = 0;
        for (int k = 0; k < 24; k += 8)
            rgb |= std::min(255u, ((m >> k) & 255u) * 2) << k;
        out[i] = (m & 0xFF000000u) | rgb;
    }
}

void AddSignedModulateAlphaSpan(const uint32_t* a, uint32_t b, int count, uint32_t* out)
{
    // Per colour channel b - 128 is either added or taken away, saturating at 255 or 0; the
    // alpha is a modulation (times 255 leaves the colour channels as they are).
    uint32_t up = 0, down = 0;
    for (int k = 0; k < 24; k += 8) {
        const uint32_t bk = (b >> k) & 255u;
        up |= (bk > 128 ? bk - 128 : 0u) << k;
        down |= (bk < 128 ? 128 - bk : 0u) << k;
    }
    const uint32_t alphaFactor = b | 0x00FFFFFFu;
    const __m128i factor = _mm_set1_epi32(int(alphaFactor)), upV = _mm_set1_epi32(int(up)),
                  downV = _mm_set1_epi32(int(down));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i m = ModulateVec(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)), factor);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_subs_epu8(_mm_adds_epu8(m, upV), downV));
    }
    for (; i < count; ++i) {
        const uint32_t t = a[i];
        uint32_t rgb = 0;
        for (int k = 0; k < 24; k += 8) {
            const int sum = int((t >> k) & 0xFFu) + int((b >> k) & 0xFFu) - 128;
            rgb |= uint32_t(std::clamp(sum, 0, 255)) << k;
        }
        out[i] = (Mul8(t >> 24, b >> 24) << 24) | rgb;
    }
}

namespace {

// One to three pixels into the low lanes of a register, and back.
inline __m128i LoadPartial(const uint32_t* p, int n)
{
    if (n == 1)
        return _mm_cvtsi32_si128(int(p[0]));
    const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    return n == 2 ? two : _mm_unpacklo_epi64(two, _mm_cvtsi32_si128(int(p[2])));
}

inline void StorePartial(uint32_t* p, int n, __m128i v)
{
    if (n == 1) {
        p[0] = uint32_t(_mm_cvtsi128_si32(v));
        return;
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    if (n == 3)
        p[2] = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(v, 8)));
}

template <BlendKind kKind, bool kMasked>
inline __m128i BlendBlock(__m128i s, __m128i d, __m128i fill, __m128i m)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i r;
    if constexpr (kKind == BlendKind::Alpha) {
        const __m128i lo = AlphaBlendHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = AlphaBlendHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        r = _mm_packus_epi16(lo, hi);
    } else if constexpr (kKind == BlendKind::Additive) {
        r = _mm_adds_epu8(s, d);
    } else if constexpr (kKind == BlendKind::AlphaAdditive) {
        const __m128i sl = _mm_unpacklo_epi8(s, zero), sh = _mm_unpackhi_epi8(s, zero);
        const __m128i al = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sl, 0xFF), 0xFF);
        const __m128i ah = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sh, 0xFF), 0xFF);
        r = _mm_adds_epu8(_mm_packus_epi16(Mul8x8(sl, al), Mul8x8(sh, ah)), d);
    } else {
        r = s;
    }
    r = _mm_or_si128(r, fill);
    if constexpr (kMasked)
        r = _mm_or_si128(_mm_and_si128(r, m), _mm_andnot_si128(m, d));
    return r;
}

template <BlendKind kKind, bool kMasked>
void BlendRun(const BlendConfig& config, const uint32_t* src, const uint32_t* keep, int count, uint32_t* target)
{
    const __m128i fill = _mm_set1_epi32(int(config.opaqueTarget ? 0xFF000000u : 0u));
    const __m128i writeMask = _mm_set1_epi32(int(config.writeMask));
    auto mask = [&](const uint32_t* k) {
        return k ? _mm_and_si128(writeMask, _mm_loadu_si128(reinterpret_cast<const __m128i*>(k))) : writeMask;
    };
    const __m128i alphaBits = _mm_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + i));
        const __m128i m = kMasked ? mask(keep ? keep + i : nullptr) : writeMask;
        __m128i r;
        if constexpr (kKind == BlendKind::Alpha) {
            // Four clear or four opaque sources blend to the target or the source exactly
            // (Mul8(x, 0) = 0, Mul8(x, 255) = x): sprites are mostly such runs.
            const __m128i a = _mm_and_si128(s, alphaBits);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128())) == 0xFFFF)
                r = BlendBlock<BlendKind::Replace, kMasked>(d, d, fill, m);
            else if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alphaBits)) == 0xFFFF)
                r = BlendBlock<BlendKind::Replace, kMasked>(s, d, fill, m);
            else
                r = BlendBlock<kKind, kMasked>(s, d, fill, m);
        } else {
            r = BlendBlock<kKind, kMasked>(s, d, fill, m);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), r);
    }
    if (i < count) {
        // The last one to three pixels go through the same block, loaded and stored in
        // registers (a padded copy in memory stalls the loads that follow it).
        const int rest = count - i;
        const __m128i s = LoadPartial(src + i, rest);
        const __m128i d = LoadPartial(target + i, rest);
        __m128i m = writeMask;
        if constexpr (kMasked)
            m = keep ? _mm_and_si128(writeMask, LoadPartial(keep + i, rest)) : writeMask;
        StorePartial(target + i, rest, BlendBlock<kKind, kMasked>(s, d, fill, m));
    }
}

#define FLIMBS_AVX2 __attribute__((target("avx2")))

FLIMBS_AVX2 inline __m256i Mul8x8Avx2(__m256i a, __m256i b)
{
    const __m256i x = _mm256_add_epi16(_mm256_mullo_epi16(a, b), _mm256_set1_epi16(128));
    return _mm256_mulhi_epu16(x, _mm256_set1_epi16(257));
}

// The blend of eight pixels whose alpha words (each pixel's alpha in both 16-bit halves)
// are alpha, the channels split into even bytes (blue, red) and odd ones (green, alpha), each
// in the low byte of a 16-bit lane: Mul8(s, a) + Mul8(d, 255 - a) per channel, which stays
// within 255, packed back. Lane for lane the arithmetic of the SSE2 block, without shuffles.
FLIMBS_AVX2 inline __m256i AlphaBlendSplitAvx2(__m256i sEven, __m256i sOdd, __m256i d, __m256i alpha)
{
    const __m256i low = _mm256_set1_epi32(0x00FF00FF);
    const __m256i inverse = _mm256_sub_epi16(low, alpha);
    const __m256i even = _mm256_add_epi16(Mul8x8Avx2(sEven, alpha), Mul8x8Avx2(_mm256_and_si256(d, low), inverse));
    const __m256i odd = _mm256_add_epi16(Mul8x8Avx2(sOdd, alpha), Mul8x8Avx2(_mm256_srli_epi16(d, 8), inverse));
    return _mm256_or_si256(even, _mm256_slli_epi16(odd, 8));
}

// Eight source pixels blended by their alpha over eight target pixels (all transparent or
// all opaque ones without arithmetic: one test tells both).
FLIMBS_AVX2 inline __m256i AlphaBlend8Avx2(__m256i s, __m256i d)
{
    const __m256i alphaBits = _mm256_set1_epi32(int(0xFF000000u));
    if (_mm256_testz_si256(s, alphaBits))
        return d;
    if (_mm256_testc_si256(s, alphaBits))
        return s;
    const __m256i a = _mm256_srli_epi32(s, 24);
    return AlphaBlendSplitAvx2(_mm256_and_si256(s, _mm256_set1_epi32(0x00FF00FF)), _mm256_srli_epi16(s, 8), d,
                               _mm256_or_si256(a, _mm256_slli_epi32(a, 16)));
}

// The alpha blend eight pixels at a time on processors with AVX2: the same arithmetic per
// channel as the SSE2 block. Returns the pixels done.
template <bool kMasked>
FLIMBS_AVX2 int BlendAlphaAvx2(const BlendConfig& config, const uint32_t* src, const uint32_t* keep, int count,
                               uint32_t* target)
{
    const __m256i fill = _mm256_set1_epi32(int(config.opaqueTarget ? 0xFF000000u : 0u));
    const __m256i writeMask = _mm256_set1_epi32(int(config.writeMask));
    const __m256i alphaBits = _mm256_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        // Eight clear pixels leave the target as it is (but for an opaque target's alpha).
        if (!config.opaqueTarget && _mm256_testz_si256(s, alphaBits))
            continue;
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(target + i));
        __m256i r = _mm256_or_si256(AlphaBlend8Avx2(s, d), fill);
        if constexpr (kMasked) {
            __m256i m = writeMask;
            if (keep)
                m = _mm256_and_si256(m, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(keep + i)));
            r = _mm256_or_si256(_mm256_and_si256(r, m), _mm256_andnot_si256(m, d));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i), r);
    }
    return i;
}

// ModulateAlphaBlendRun eight pixels at a time on processors with AVX2: the same arithmetic
// per channel as its four-pixel block. Returns the pixels done.
template <bool kModulate, bool kTest>
FLIMBS_AVX2 int ModulateAlphaBlendAvx2(const BlendConfig& config, const uint32_t* texels, uint32_t factor,
                                       D3DCMPFUNC func, uint32_t ref, int count, uint32_t* target)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi32(-1);
    const __m256i fill = _mm256_set1_epi32(int(config.opaqueTarget ? 0xFF000000u : 0u));
    const __m256i writeMask = _mm256_set1_epi32(int(config.writeMask));
    const __m256i low = _mm256_set1_epi32(0x00FF00FF), highWords = _mm256_set1_epi32(int(0xFFFF0000u));
    const __m256i alphaWords = _mm256_set1_epi32(0x00FF0000);
    const __m256i factorV = _mm256_set1_epi32(int(factor));
    const __m256i factorEven = _mm256_and_si256(factorV, low), factorOdd = _mm256_srli_epi16(factorV, 8);
    const __m256i refV = _mm256_set1_epi32(int(ref & 255));
    const bool masked = kTest || config.writeMask != 0xFFFFFFFFu;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + i));
        // The (modulated) texels split into even and odd channels, as AlphaBlendSplitAvx2 takes them.
        __m256i sEven = _mm256_and_si256(t, low), sOdd = _mm256_srli_epi16(t, 8);
        if constexpr (kModulate) {
            sEven = Mul8x8Avx2(sEven, factorEven);
            sOdd = Mul8x8Avx2(sOdd, factorOdd);
        }
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(target + i));
        __m256i m = writeMask;
        if constexpr (kTest) {
            const __m256i a = _mm256_srli_epi32(sOdd, 16);
            __m256i pass;
            switch (func) {
            case D3DCMP_NEVER: pass = zero; break;
            case D3DCMP_LESS: pass = _mm256_cmpgt_epi32(refV, a); break;
            case D3DCMP_EQUAL: pass = _mm256_cmpeq_epi32(a, refV); break;
            case D3DCMP_LESSEQUAL: pass = _mm256_xor_si256(_mm256_cmpgt_epi32(a, refV), ones); break;
            case D3DCMP_GREATER: pass = _mm256_cmpgt_epi32(a, refV); break;
            case D3DCMP_NOTEQUAL: pass = _mm256_xor_si256(_mm256_cmpeq_epi32(a, refV), ones); break;
            case D3DCMP_GREATEREQUAL: pass = _mm256_xor_si256(_mm256_cmpgt_epi32(refV, a), ones); break;
            default: pass = ones; break;
            }
            m = _mm256_and_si256(m, pass);
        }
        // The alpha words of sOdd: all clear, all opaque or else.
        __m256i r;
        if (_mm256_testz_si256(sOdd, alphaWords))
            r = d;
        else if (_mm256_testc_si256(sOdd, alphaWords))
            r = _mm256_or_si256(sEven, _mm256_slli_epi16(sOdd, 8));
        else
            r = AlphaBlendSplitAvx2(sEven, sOdd, d,
                                    _mm256_or_si256(_mm256_srli_epi32(sOdd, 16), _mm256_and_si256(sOdd, highWords)));
        r = _mm256_or_si256(r, fill);
        if (masked)
            r = _mm256_or_si256(_mm256_and_si256(r, m), _mm256_andnot_si256(m, d));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i), r);
    }
    return i;
}

// BlendConstantSpan's blend of one colour of alpha 1..254 eight pixels at a time on
// processors with AVX2: the same lanes as its four-pixel block. Returns the pixels done.
FLIMBS_AVX2 int BlendConstantAvx2(uint32_t colour, uint32_t fill, int count, uint32_t* target)
{
    const uint32_t alpha = colour >> 24;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i s = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(colour)), zero);
    const __m256i source = Mul8x8Avx2(s, _mm256_set1_epi16(short(alpha)));
    const __m256i inverse = _mm256_set1_epi16(short(255 - alpha));
    const __m256i fillV = _mm256_set1_epi32(int(fill));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(target + i));
        const __m256i lo = _mm256_add_epi16(source, Mul8x8Avx2(_mm256_unpacklo_epi8(d, zero), inverse));
        const __m256i hi = _mm256_add_epi16(source, Mul8x8Avx2(_mm256_unpackhi_epi8(d, zero), inverse));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i),
                            _mm256_or_si256(_mm256_packus_epi16(lo, hi), fillV));
    }
    return i;
}

#undef FLIMBS_AVX2

template <BlendKind kKind>
void BlendRunMasked(const BlendConfig& config, const uint32_t* src, const uint32_t* keep, int count, uint32_t* target)
{
    if constexpr (kKind == BlendKind::Alpha) {
        if (count >= 8 && HasAvx2()) {
            const int done = keep || config.writeMask != 0xFFFFFFFFu ? BlendAlphaAvx2<true>(config, src, keep, count, target)
                                                                      : BlendAlphaAvx2<false>(config, src, keep, count, target);
            if (done == count)
                return;
            src += done;
            target += done;
            keep = keep ? keep + done : nullptr;
            count -= done;
        }
    }
    if (keep || config.writeMask != 0xFFFFFFFFu)
        BlendRun<kKind, true>(config, src, keep, count, target);
    else
        BlendRun<kKind, false>(config, src, keep, count, target);
}

// Lanes whose alpha (the top byte) passes the test against ref (0..255): all ones, else 0.
inline __m128i AlphaTestMask(__m128i colour, D3DCMPFUNC f, __m128i ref)
{
    // Alphas and the reference lie in 0..255: the signed compares are exact.
    const __m128i a = _mm_srli_epi32(colour, 24);
    const __m128i ones = _mm_set1_epi32(-1);
    switch (f) {
    case D3DCMP_NEVER: return _mm_setzero_si128();
    case D3DCMP_LESS: return _mm_cmplt_epi32(a, ref);
    case D3DCMP_EQUAL: return _mm_cmpeq_epi32(a, ref);
    case D3DCMP_LESSEQUAL: return _mm_xor_si128(_mm_cmpgt_epi32(a, ref), ones);
    case D3DCMP_GREATER: return _mm_cmpgt_epi32(a, ref);
    case D3DCMP_NOTEQUAL: return _mm_xor_si128(_mm_cmpeq_epi32(a, ref), ones);
    case D3DCMP_GREATEREQUAL: return _mm_xor_si128(_mm_cmplt_epi32(a, ref), ones);
    default: return ones;
    }
}

// Four (or the last one to three) pixels of ModulateAlphaBlendSpan: BlendRun's alpha block.
template <bool kModulate, bool kTest>
inline __m128i ModulateAlphaBlendBlock(__m128i texels, __m128i d, __m128i factor, D3DCMPFUNC func, __m128i ref,
                                       __m128i fill, __m128i writeMask)
{
    const __m128i s = kModulate ? ModulateVec(texels, factor) : texels;
    const __m128i m = kTest ? _mm_and_si128(writeMask, AlphaTestMask(s, func, ref)) : writeMask;
    const __m128i alphaBits = _mm_set1_epi32(int(0xFF000000u));
    const __m128i a = _mm_and_si128(s, alphaBits);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128())) == 0xFFFF)
        return BlendBlock<BlendKind::Replace, true>(d, d, fill, m);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alphaBits)) == 0xFFFF)
        return BlendBlock<BlendKind::Replace, true>(s, d, fill, m);
    return BlendBlock<BlendKind::Alpha, true>(s, d, fill, m);
}

template <bool kModulate, bool kTest>
void ModulateAlphaBlendRun(const BlendConfig& config, const uint32_t* texels, uint32_t factor, D3DCMPFUNC func,
                           uint32_t ref, int count, uint32_t* target)
{
    const __m128i factorV = _mm_set1_epi32(int(factor)), refV = _mm_set1_epi32(int(ref & 255));
    const __m128i fill = _mm_set1_epi32(int(config.opaqueTarget ? 0xFF000000u : 0u));
    const __m128i writeMask = _mm_set1_epi32(int(config.writeMask));
    int i = 0;
    if (count >= 8 && HasAvx2())
        i = ModulateAlphaBlendAvx2<kModulate, kTest>(config, texels, factor, func, ref, count, target);
    for (; i + 4 <= count; i += 4) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i),
                         ModulateAlphaBlendBlock<kModulate, kTest>(t, d, factorV, func, refV, fill, writeMask));
    }
    if (i < count) {
        const int rest = count - i;
        const __m128i t = LoadPartial(texels + i, rest);
        const __m128i d = LoadPartial(target + i, rest);
        StorePartial(target + i, rest,
                     ModulateAlphaBlendBlock<kModulate, kTest>(t, d, factorV, func, refV, fill, writeMask));
    }
}

} // namespace

bool IsAlphaBlend(const BlendConfig& config)
{
    return Classify(config) == BlendKind::Alpha;
}

void ModulateAlphaBlendSpan(const BlendConfig& config, const uint32_t* texels, bool modulate, uint32_t factor,
                            bool alphaTest, D3DCMPFUNC alphaFunc, uint32_t alphaRef, int count, uint32_t* target)
{
    if (modulate) {
        if (alphaTest)
            ModulateAlphaBlendRun<true, true>(config, texels, factor, alphaFunc, alphaRef, count, target);
        else
            ModulateAlphaBlendRun<true, false>(config, texels, factor, alphaFunc, alphaRef, count, target);
    } else {
        if (alphaTest)
            ModulateAlphaBlendRun<false, true>(config, texels, factor, alphaFunc, alphaRef, count, target);
        else
            ModulateAlphaBlendRun<false, false>(config, texels, factor, alphaFunc, alphaRef, count, target);
    }
}

void BlendSpan(const BlendConfig& config, const uint32_t* src, const uint32_t* keep, int count, uint32_t* target)
{
    switch (Classify(config)) {
    case BlendKind::Replace: BlendRunMasked<BlendKind::Replace>(config, src, keep, count, target); return;
    case BlendKind::Alpha: BlendRunMasked<BlendKind::Alpha>(config, src, keep, count, target); return;
    case BlendKind::Additive: BlendRunMasked<BlendKind::Additive>(config, src, keep, count, target); return;
    case BlendKind::AlphaAdditive: BlendRunMasked<BlendKind::AlphaAdditive>(config, src, keep, count, target); return;
    case BlendKind::Generic: break;
    }
    for (int i = 0; i < count; ++i) {
        const uint32_t d = target[i];
        const uint32_t r = BlendPixel(config, src[i], d);
        const uint32_t m = config.writeMask & (keep ? keep[i] : 0xFFFFFFFFu);
        target[i] = (r & m) | (d & ~m);
    }
}

void BlendConstantSpan(const BlendConfig& config, uint32_t colour, int count, uint32_t* target)
{
    const uint32_t alpha = colour >> 24;
    const uint32_t fill = config.opaqueTarget ? 0xFF000000u : 0u;
    const BlendKind kind = Classify(config);
    // A plain write, or an opaque colour's alpha blend, is the colour itself.
    if (config.writeMask == 0xFFFFFFFFu && (kind == BlendKind::Replace || (kind == BlendKind::Alpha && alpha == 255))) {
        FillWords(target, count, 0, colour | fill);
        return;
    }
    if (kind != BlendKind::Alpha || config.writeMask != 0xFFFFFFFFu || (alpha == 0 && config.opaqueTarget)) {
        uint32_t src[kSpanChunk];
        for (int done = 0; done < count; done += kSpanChunk) {
            const int n = std::min(kSpanChunk, count - done);
            std::fill_n(src, n, colour);
            BlendSpan(config, src, nullptr, n, target + done);
        }
        return;
    }
    if (alpha == 0)
        return; // the target as it is
    // Mul8(s, a) + Mul8(d, 255 - a) per channel, the source half worked out once.
    const __m128i zero = _mm_setzero_si128();
    const __m128i s = _mm_unpacklo_epi8(_mm_set1_epi32(int(colour)), zero);
    const __m128i source = Mul8x8(s, _mm_set1_epi16(short(alpha)));
    const __m128i inverse = _mm_set1_epi16(short(255 - alpha));
    const __m128i fillV = _mm_set1_epi32(int(fill));
    int i = count >= 8 && HasAvx2() ? BlendConstantAvx2(colour, fill, count, target) : 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + i));
        const __m128i lo = _mm_add_epi16(source, Mul8x8(_mm_unpacklo_epi8(d, zero), inverse));
        const __m128i hi = _mm_add_epi16(source, Mul8x8(_mm_unpackhi_epi8(d, zero), inverse));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), _mm_or_si128(_mm_packus_epi16(lo, hi), fillV));
    }
    if (i < count) {
        const uint32_t src[3] = {colour, colour, colour};
        BlendSpan(config, src, nullptr, count - i, target + i);
    }
}

void FillRows(Surface& surface, const RECT& rect, uint32_t keep, uint32_t value)
{
    if (rect.top >= rect.bottom || rect.left >= rect.right)
        return;
    if (surface.FillsRowsLater() && rect.left == 0 && uint32_t(rect.right) == surface.Width()) {
        surface.FillRowsLater(uint32_t(rect.top), uint32_t(rect.bottom), keep, value);
        return;
    }
    const bool topBytes = (keep >> 24) != 0xFF; // part of a row's stencil changes
    for (int y = rect.top; y < rect.bottom; ++y) {
        FillWords(surface.FilledRasterRow<uint32_t>(uint32_t(y), rect.left, rect.right - rect.left) + rect.left,
                  rect.right - rect.left, keep, value);
        if (topBytes)
            surface.TopBytesChanged(uint32_t(y));
    }
}

// row[i] = (row[i] & keep) | value over count words, four at a time (without reading the
// row when nothing is kept).
void FillWords(uint32_t* row, int count, uint32_t keep, uint32_t value)
{
    const __m128i keep4 = _mm_set1_epi32(int(keep)), value4 = _mm_set1_epi32(int(value));
    int x = 0;
    if (keep == 0) {
        // A long row as one string store: the processor writes whole cache lines without
        // reading them first (a fifth faster on a frame's clear).
        if (count >= 64) {
            uint32_t* at = row;
            size_t words = size_t(count);
            asm volatile("rep stosl" : "+D"(at), "+c"(words) : "a"(value) : "memory");
            return;
        }
        for (; x + 4 <= count; x += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), value4);
    } else {
        for (; x + 4 <= count; x += 4) {
            auto* p = reinterpret_cast<__m128i*>(row + x);
            _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(p), keep4), value4));
        }
    }
    for (; x < count; ++x)
        row[x] = (row[x] & keep) | value;
}

void StreamRow(uint8_t* to, const uint8_t* from, size_t bytes)
{
    const size_t head = std::min(bytes, size_t((16 - (reinterpret_cast<uintptr_t>(to) & 15)) & 15));
    std::memcpy(to, from, head);
    size_t i = head;
    for (; i + 64 <= bytes; i += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 48), d);
    }
    for (; i + 16 <= bytes; i += 16)
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
    std::memcpy(to + i, from + i, bytes - i);
}

void FinishStreamedRows()
{
    _mm_sfence();
}

} // namespace gfx::detail
