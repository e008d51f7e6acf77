/*
 * Samples mip-mapped textures a span at a time. PrepareMipChain collects the level views that
 * FetchMipmapped reads, and PerspectiveFootprints supplies the texture coordinates and squared
 * footprints that decide each pixel's level. FetchMipmapped cuts the span into runs of equal
 * level, turns the coordinates into 16.16 positions at that level's size and fetches them, with a
 * second fetch and a blend where two levels are mixed. The SIMD paths repeat the scalar arithmetic
 * in the same order, so a pixel's value does not depend on which path made it.
 */
#include "platform/gfx/MipSampling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <immintrin.h>

namespace gfx::detail {
namespace {

// ToFixed16(coord[i] * size - 0.5) over a run, two at a time where the results fit 32
// bits (floor from the truncation, one less where it rounded up); others one by one.
void MipFixedRun(const double* coord, double size, int count, int64_t* out)
{
    const __m128d scale = _mm_set1_pd(size), half = _mm_set1_pd(0.5), fixed = _mm_set1_pd(65536.0);
    // Just under 2^31: positions up to about 32767.98 texels either way fit the 32-bit truncation
    // below.
    const __m128d limit = _mm_set1_pd(2147483000.0);
    const __m128d sign = _mm_set1_pd(-0.0);
    int i = 0;
    for (; i + 2 <= count; i += 2) {
        const __m128d texel = _mm_sub_pd(_mm_mul_pd(_mm_loadu_pd(coord + i), scale), half);
        const __m128d x = _mm_add_pd(_mm_mul_pd(texel, fixed), half);
        // Clearing the sign bit compares magnitudes. NaN fails the comparison as well, so one lane
        // that is NaN or too large sends both through ToFixed16.
        if (_mm_movemask_pd(_mm_cmplt_pd(_mm_andnot_pd(sign, x), limit)) != 3) {
            out[i] = ToFixed16(coord[i] * size - 0.5);
            out[i + 1] = ToFixed16(coord[i + 1] * size - 0.5);
            continue;
        }
        __m128i whole = _mm_cvttpd_epi32(x);
        // Truncation goes towards zero: -2.5 becomes -2, which lies above -2.5, so the all-ones
        // mask adds -1 and gives the floor, -3. The shuffle moves one half of each 64-bit mask
        // beside the two 32-bit results.
        const __m128d above = _mm_cmpgt_pd(_mm_cvtepi32_pd(whole), x);
        whole = _mm_add_epi32(whole, _mm_shuffle_epi32(_mm_castpd_si128(above), _MM_SHUFFLE(3, 1, 2, 0)));
        alignas(16) int32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), whole);
        out[i] = lanes[0];
        out[i + 1] = lanes[1];
    }
    for (; i < count; ++i)
        out[i] = ToFixed16(coord[i] * size - 0.5);
}

// (a (256 - f) + b f) >> 8 per channel.
uint32_t BlendLevels(uint32_t a, uint32_t b, uint32_t f)
{
    const __m128i zero = _mm_setzero_si128();
    // The weights sum to 256, so a channel reaches at most 255 * 256 = 65280 and fits an unsigned
    // 16-bit lane. With a = 100, b = 200, f = 64: (19200 + 12800) >> 8 = 125.
    const __m128i wa = _mm_set1_epi16(short(256 - f)), wb = _mm_set1_epi16(short(f));
    const __m128i ca = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(a)), zero);
    const __m128i cb = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(b)), zero);
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(ca, wa), _mm_mullo_epi16(cb, wb));
    const __m128i r = _mm_srli_epi16(sum, 8);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(r, r)));
}

// floor(log2(rho)) for rho > 1 and the fraction rho / 2^floor - 1 in 1/256 steps, read
// from the bits of rho (its exponent and the top of its mantissa): exact.
void SplitFootprint(double rho2, int* level, uint32_t* weight)
{
    // For rho2 = 9, rho is 3 = 1.5 * 2^1: level 1, and the top eight mantissa bits give weight
    // 128. An infinite footprint comes out as level 1024, so the caller has to clamp.
    const double rho = std::sqrt(rho2);
    uint64_t bits = 0;
    std::memcpy(&bits, &rho, sizeof bits);
    *level = int((bits >> 52) & 0x7FF) - 1023;
    *weight = uint32_t(bits >> 44) & 255u;
}

// Bilinear taps of one level over a run, as the device's bilinear sampler takes them; the
// texel pairs inside the level are read here, the rest (edges, addressing) there.
void MipBilinearRun(const Sampler& sampler, const int64_t* s, const int64_t* t, int count, uint32_t* out)
{
    const TexelView& v = sampler.view;
    const __m128i zero = _mm_setzero_si128();
    for (int i = 0; i < count; ++i) {
        // The shift floors, so a position just left of the texture gives -1 and fails the test
        // below instead of passing for texel 0.
        const int64_t x = s[i] >> 16, y = t[i] >> 16;
        // Texels x + 1 and y + 1 are read too, hence limits one short of each size.
        if (!(x >= 0 && x < v.width - 1 && y >= 0 && y < v.height - 1)) {
            FetchArrays(sampler, s + i, t + i, 1, out + i);
            continue;
        }
        const uint32_t fu = uint32_t(s[i] >> 8) & 255u, fv = uint32_t(t[i] >> 8) & 255u;
        const uint32_t* r0 = v.texels + size_t(y) * v.pitch + x;
        __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0)), zero);
        __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + v.pitch)), zero);
        const __m128i wu = _mm_unpacklo_epi64(_mm_set1_epi16(short(256 - fu)), _mm_set1_epi16(short(fu)));
        a = _mm_mullo_epi16(a, wu);
        b = _mm_mullo_epi16(b, wu);
        // Shifting by eight bytes lays the right texel's products over the left one's. Each row is
        // cut back to 8 bits before the rows are mixed, as BilerpInside does; keeping the extra
        // bits would make these pixels differ from those FetchArrays makes at the edges.
        a = _mm_srli_epi16(_mm_add_epi16(a, _mm_srli_si128(a, 8)), 8);
        b = _mm_srli_epi16(_mm_add_epi16(b, _mm_srli_si128(b, 8)), 8);
        __m128i c = _mm_unpacklo_epi64(a, b);
        const __m128i wv = _mm_unpacklo_epi64(_mm_set1_epi16(short(256 - fv)), _mm_set1_epi16(short(fv)));
        c = _mm_mullo_epi16(c, wv);
        c = _mm_srli_epi16(_mm_add_epi16(c, _mm_srli_si128(c, 8)), 8);
        out[i] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(c, c)));
    }
}

void FetchLevel(const Sampler& sampler, const int64_t* s, const int64_t* t, int count, uint32_t* out)
{
    if (sampler.bilinear)
        MipBilinearRun(sampler, s, t, count, out);
    else
        FetchArrays(sampler, s, t, count, out);
}

// Nearest level: the smallest L with rho^2 < 2^(2L + 1) (lod < L + 0.5).
int NearestLevel(double rho2)
{
    int level = 0;
    double bound = 2.0;
    // Comparing squares needs neither root nor logarithm. For rho2 = 9 (lod about 1.58) the bounds
    // 2 and 8 are passed and 32 is not, giving level 2. A footprint exactly on a bound takes the
    // coarser level.
    while (level < kMaxMipLevels - 1 && rho2 >= bound) {
        ++level;
        bound *= 4.0;
    }
    return level;
}

} // namespace

// count must not exceed kSpanChunk, the size of the local arrays, and chain must hold at least one
// level.
void FetchMipmapped(const MipChain& chain, const Sampler& magSampler, const Sampler& minSampler, const double* u,
                    const double* v, const double* rho2, int count, uint32_t* out)
{
    int64_t s[kSpanChunk], t[kSpanChunk];
    int level[kSpanChunk];
    uint32_t weight[kSpanChunk];
    const int top = chain.count - 1;
    for (int i = 0; i < count; ++i) {
        // Written as a negation so that a NaN footprint also lands here and never reaches the
        // level arithmetic.
        if (!(rho2[i] > 1.0)) {
            level[i] = -1; // magnified: level 0 with the magnification filter
            weight[i] = 0;
        } else if (chain.linear) {
            SplitFootprint(rho2[i], &level[i], &weight[i]);
            // The last level has no coarser neighbour to blend with, so it is used alone however
            // large the footprint.
            if (level[i] >= top) {
                level[i] = top;
                weight[i] = 0;
            }
        } else {
            // A rho2 between 1 and 2 gives level 0 here: the same texels as -1, but read with the
            // minification filter.
            level[i] = std::min(NearestLevel(rho2[i]), top);
            weight[i] = 0;
        }
    }
    uint32_t second[kSpanChunk];
    // Runs of one level are fetched together.
    for (int start = 0; start < count;) {
        int end = start + 1;
        // Because -1 and 0 differ, magnified and minified pixels of level 0 never share a run, and
        // each run needs just one sampler.
        while (end < count && level[end] == level[start])
            ++end;
        const int l = level[start];
        // A copy, so that the view can be swapped per level while the caller's samplers stay
        // unchanged.
        Sampler sampler = l < 0 ? magSampler : minSampler;
        sampler.view = chain.views[std::max(l, 0)];
        // Coordinates are relative to the whole texture, so each level scales them by its own
        // size: u = 0.5 is texel position 127.5 at width 256 and 63.5 at width 128.
        MipFixedRun(u + start, sampler.view.width, end - start, s + start);
        MipFixedRun(v + start, sampler.view.height, end - start, t + start);
        FetchLevel(sampler, s + start, t + start, end - start, out + start);
        // The first level's texels are already in out, so s and t can be reused for the next
        // level. The run shares its two levels, but the blend weight still varies per pixel.
        if (chain.linear && l >= 0 && l < top) {
            sampler.view = chain.views[l + 1];
            MipFixedRun(u + start, sampler.view.width, end - start, s + start);
            MipFixedRun(v + start, sampler.view.height, end - start, t + start);
            FetchLevel(sampler, s + start, t + start, end - start, second + start);
            for (int i = start; i < end; ++i)
                out[i] = BlendLevels(out[i], second[i], weight[i]);
        }
        start = end;
    }
}

namespace {

// Each lane does what the one-pixel tail of PerspectiveFootprints does, in the same order
// (max(down, across) is std::max(across, down), NaN alike), from pixel start on. Returns
// where it stopped.
#define FLIMBS_FOOTPRINT_LANES(V, LANES, SET1, RAMP, ADD, SUB, MUL, DIV, MAX, STORE)                             \
    const V one = SET1(1.0), W = SET1(width), H = SET1(height);                                                  \
    const V qdx = SET1(Q.dx), qdy = SET1(Q.dy), sdx = SET1(S.dx), sdy = SET1(S.dy), tdx = SET1(T.dx),          \
            tdy = SET1(T.dy);                                                                                      \
    int i = start;                                                                                                 \
    for (; i + LANES <= count; i += LANES) {                                                                       \
        const V px = RAMP;                                                                                         \
        const V q = ADD(ADD(SET1(Q.origin), MUL(SUB(px, SET1(Q.x0)), SET1(Q.dx))), SET1(Q.row));                   \
        const V inv = DIV(one, q);                                                                                 \
        const V uu = MUL(ADD(ADD(SET1(S.origin), MUL(SUB(px, SET1(S.x0)), SET1(S.dx))), SET1(S.row)), inv);        \
        const V vv = MUL(ADD(ADD(SET1(T.origin), MUL(SUB(px, SET1(T.x0)), SET1(T.dx))), SET1(T.row)), inv);        \
        STORE(u + i, uu);                                                                                          \
        STORE(v + i, vv);                                                                                          \
        const V sx = MUL(MUL(SUB(sdx, MUL(uu, qdx)), inv), W);                                                     \
        const V tx = MUL(MUL(SUB(tdx, MUL(vv, qdx)), inv), H);                                                     \
        const V sy = MUL(MUL(SUB(sdy, MUL(uu, qdy)), inv), W);                                                     \
        const V ty = MUL(MUL(SUB(tdy, MUL(vv, qdy)), inv), H);                                                     \
        STORE(rho2 + i, MAX(ADD(MUL(sy, sy), MUL(ty, ty)), ADD(MUL(sx, sx), MUL(tx, tx))));                        \
    }                                                                                                              \
    return i;

int PerspectiveFootprintsSse2(const RowPlane& S, const RowPlane& T, const RowPlane& Q, double width, double height,
                              double fx, int start, int count, double* u, double* v, double* rho2)
{
    // _mm_set_pd takes the highest lane first. Each position is fx plus a whole index, as in the
    // scalar loop; a running sum would gather rounding errors.
    FLIMBS_FOOTPRINT_LANES(__m128d, 2, _mm_set1_pd, _mm_set_pd(fx + (i + 1), fx + i), _mm_add_pd, _mm_sub_pd,
                           _mm_mul_pd, _mm_div_pd, _mm_max_pd, _mm_storeu_pd)
}

// Must be called only once HasAvx has said yes. The target leaves out fma, whose single rounding
// could make results differ from the other paths.
__attribute__((target("avx"))) int PerspectiveFootprintsAvx(const RowPlane& S, const RowPlane& T, const RowPlane& Q,
                                                            double width, double height, double fx, int start,
                                                            int count, double* u, double* v, double* rho2)
{
    FLIMBS_FOOTPRINT_LANES(__m256d, 4, _mm256_set1_pd, _mm256_set_pd(fx + (i + 3), fx + (i + 2), fx + (i + 1), fx + i),
                           _mm256_add_pd, _mm256_sub_pd, _mm256_mul_pd, _mm256_div_pd, _mm256_max_pd, _mm256_storeu_pd)
}

#undef FLIMBS_FOOTPRINT_LANES

bool HasAvx()
{
    // The processor is asked on the first call only.
    static const bool has = __builtin_cpu_supports("avx");
    return has;
}

} // namespace

void PerspectiveFootprints(const RowPlane& S, const RowPlane& T, const RowPlane& Q, double width, double height,
                           double fx, int count, double* u, double* v, double* rho2)
{
    // Four lanes where the processor has them, then two, then one (spans of 4k + 3 pixels
    // take all three).
    int i = HasAvx() ? PerspectiveFootprintsAvx(S, T, Q, width, height, fx, 0, count, u, v, rho2) : 0;
    // Carries on from the pixel where the wider lanes stopped and leaves at most one for the loop
    // below.
    i = PerspectiveFootprintsSse2(S, T, Q, width, height, fx, i, count, u, v, rho2);
    // s = S / Q: ds/dx = (S_x - s Q_x) / Q.
    for (; i < count; ++i) {
        const double px = fx + i;
        const double inv = 1.0 / (Q.origin + (px - Q.x0) * Q.dx + Q.row);
        u[i] = (S.origin + (px - S.x0) * S.dx + S.row) * inv;
        v[i] = (T.origin + (px - T.x0) * T.dx + T.row) * inv;
        // Multiplying by width and height turns the steps into level-0 texels. With Q constant at
        // 1, S.dx = 1/128, width 256 and no other slopes, sx is 2 and rho2 is 4, which
        // FetchMipmapped reads as level 1.
        const double sx = (S.dx - u[i] * Q.dx) * inv * width, tx = (T.dx - v[i] * Q.dx) * inv * height;
        const double sy = (S.dy - u[i] * Q.dy) * inv * width, ty = (T.dy - v[i] * Q.dy) * inv * height;
        rho2[i] = std::max(sx * sx + tx * tx, sy * sy + ty * ty);
    }
}

void PrepareMipChain(Texture& texture, DWORD mipFilter, MipChain* chain)
{
    // Cleared before the early return, so a reused chain does not keep mip-mapping on from an
    // earlier texture; linear and views may then hold old values.
    chain->count = 0;
    if ((mipFilter != D3DTEXF_POINT && mipFilter != D3DTEXF_LINEAR) || texture.GetLevelCount() < 2)
        return;
    chain->linear = mipFilter == D3DTEXF_LINEAR;
    // Levels beyond the views array are left out, and the coarsest one kept stands in for them.
    const int levels = std::min<int>(int(texture.GetLevelCount()), kMaxMipLevels);
    for (int l = 0; l < levels; ++l)
        chain->views[l] = texture.LevelView(uint32_t(l));
    chain->count = levels;
}

} // namespace gfx::detail
