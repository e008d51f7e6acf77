#include "platform/gfx/AreaScale.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace gfx::detail {
namespace {

// Each output pixel's share of the input along an axis: `taps` input pixels per output (the
// most any output covers; the unused ones weigh 0), with their weights in 1/256ths summing
// to 256.
struct Taps {
    int taps = 1;
    std::vector<int> index;      // [output * taps + k]
    std::vector<uint16_t> weight;
};

Taps AreaTaps(int from, int to)
{
    std::vector<std::vector<std::pair<int, int>>> spans(static_cast<size_t>(to));
    const double step = double(from) / double(to);
    size_t most = 1;
    for (int o = 0; o < to; ++o) {
        std::vector<std::pair<int, int>>& span = spans[size_t(o)];
        const double start = o * step, end = std::min(double(from), (o + 1) * step);
        int total = 0;
        const int firstPixel = int(start), lastPixel = std::min(from - 1, int(std::ceil(end)) - 1);
        for (int i = firstPixel; i <= std::max(firstPixel, lastPixel); ++i) {
            const double cover = std::min(end, double(i + 1)) - std::max(start, double(i));
            const int w = int(cover / (end - start) * 256.0 + 0.5);
            if (w <= 0)
                continue;
            span.emplace_back(i, w);
            total += w;
        }
        if (span.empty()) { // a span inside one pixel
            span.emplace_back(std::min(firstPixel, from - 1), 256);
            total = 256;
        }
        span.back().second += 256 - total; // rounding: the shares make the whole
        // Never below nothing: rounding up took more than the last share had.
        for (size_t k = span.size(); k-- > 0 && span.back().second < 0;) {
            auto largest = std::max_element(span.begin(), span.end() - 1,
                                            [](const auto& a, const auto& b) { return a.second < b.second; });
            const int move = std::min(largest->second, -span.back().second);
            largest->second -= move;
            span.back().second += move;
        }
        most = std::max(most, span.size());
    }
    Taps taps;
    taps.taps = int(most);
    taps.index.resize(size_t(to) * most);
    taps.weight.resize(size_t(to) * most);
    for (size_t o = 0; o < size_t(to); ++o)
        for (size_t k = 0; k < most; ++k) {
            const std::vector<std::pair<int, int>>& span = spans[o];
            taps.index[o * most + k] = k < span.size() ? span[k].first : span[0].first;
            taps.weight[o * most + k] = k < span.size() ? uint16_t(span[k].second) : 0;
        }
    return taps;
}

// Asked once, as the library loads.
const bool g_scaleHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

#define FLIMBS_AVX2 __attribute__((target("avx2")))

// The output pixels of a row in fours, each four's taps together: for tap k of four q, the
// four input pixels at index[(q * taps + k) * 4 + j] and their weights, each repeated for the
// four channels, at weight[((q * taps + k) * 4 + j) * 4 + channel]. The pixels past the row's
// end weigh 0.
struct Fours {
    int taps = 1;
    int count = 0;
    std::vector<int32_t> index;
    std::vector<uint16_t> weight;
};

Fours InFours(const Taps& across, int toWidth)
{
    Fours fours;
    fours.taps = across.taps;
    fours.count = (toWidth + 3) / 4;
    const size_t taps = size_t(across.taps);
    fours.index.resize(size_t(fours.count) * taps * 4);
    fours.weight.resize(fours.index.size() * 4);
    for (size_t q = 0; q < size_t(fours.count); ++q)
        for (size_t k = 0; k < taps; ++k)
            for (size_t j = 0; j < 4; ++j) {
                const size_t x = q * 4 + j, at = (q * taps + k) * 4 + j;
                const bool inside = x < size_t(toWidth);
                const size_t tap = (inside ? x : size_t(toWidth) - 1) * taps + k;
                fours.index[at] = across.index[tap];
                std::fill_n(&fours.weight[at * 4], 4, inside ? across.weight[tap] : uint16_t(0));
            }
    return fours;
}

// One input row scaled across into 16-bit channel sums (the weights make 256, so a sum is at
// most 255 x 256), for every four of the output row; two pixels to a register.
void ScaleRowAcross(const uint8_t* in, const Fours& fours, uint16_t* out)
{
    const __m128i zero = _mm_setzero_si128();
    const int32_t* index = fours.index.data();
    const uint16_t* weight = fours.weight.data();
    for (int q = 0; q < fours.count; ++q, out += 16) {
        __m128i pair0 = zero, pair1 = zero;
        for (int k = 0; k < fours.taps; ++k, index += 4, weight += 16) {
            int32_t p[4];
            for (int j = 0; j < 4; ++j)
                std::memcpy(&p[j], in + size_t(index[j]) * 4, 4);
            const __m128i pixels = _mm_setr_epi32(p[0], p[1], p[2], p[3]);
            const __m128i w0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weight));
            const __m128i w1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weight + 8));
            pair0 = _mm_add_epi16(pair0, _mm_mullo_epi16(_mm_unpacklo_epi8(pixels, zero), w0));
            pair1 = _mm_add_epi16(pair1, _mm_mullo_epi16(_mm_unpackhi_epi8(pixels, zero), w1));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), pair0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), pair1);
    }
}

FLIMBS_AVX2 void ScaleRowAcrossAvx2(const uint8_t* in, const Fours& fours, uint16_t* out)
{
    const int32_t* index = fours.index.data();
    const uint16_t* weight = fours.weight.data();
    for (int q = 0; q < fours.count; ++q, out += 16) {
        __m256i sum = _mm256_setzero_si256();
        for (int k = 0; k < fours.taps; ++k, index += 4, weight += 16) {
            int32_t p[4];
            for (int j = 0; j < 4; ++j)
                std::memcpy(&p[j], in + size_t(index[j]) * 4, 4);
            const __m128i pixels = _mm_setr_epi32(p[0], p[1], p[2], p[3]);
            const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weight));
            sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(_mm256_cvtepu8_epi16(pixels), w));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), sum);
    }
}

// Output pixels [x, end) of a row from the rows scaled across: the channels' sums down,
// rounded, at most 255; two pixels to a register.
void ScaleRowDown(const uint16_t* const* rows, const uint16_t* weights, int taps, int x, int end, uint8_t* out)
{
    const __m128i half = _mm_set1_epi32(32768);
    for (; x < end; x += 2) {
        __m128i low = half, high = half;
        for (int t = 0; t < taps; ++t) {
            const __m128i sums = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + size_t(x) * 4));
            const __m128i weight = _mm_set1_epi16(short(weights[t]));
            const __m128i productLow = _mm_mullo_epi16(sums, weight), productHigh = _mm_mulhi_epu16(sums, weight);
            low = _mm_add_epi32(low, _mm_unpacklo_epi16(productLow, productHigh));
            high = _mm_add_epi32(high, _mm_unpackhi_epi16(productLow, productHigh));
        }
        // Saturating packs: at most 255 a channel.
        const __m128i words = _mm_packs_epi32(_mm_srli_epi32(low, 16), _mm_srli_epi32(high, 16));
        const __m128i bytes = _mm_packus_epi16(words, words);
        if (x + 1 < end) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + size_t(x) * 4), bytes);
        } else {
            const int32_t last = _mm_cvtsi128_si32(bytes);
            std::memcpy(out + size_t(x) * 4, &last, 4);
        }
    }
}

// The same for whole fours, four pixels to a register; returns where it stopped.
FLIMBS_AVX2 int ScaleRowDownAvx2(const uint16_t* const* rows, const uint16_t* weights, int taps, int end, uint8_t* out)
{
    const __m256i half = _mm256_set1_epi32(32768);
    int x = 0;
    for (; x + 4 <= end; x += 4) {
        __m256i low = half, high = half;
        for (int t = 0; t < taps; ++t) {
            const __m256i sums = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[t] + size_t(x) * 4));
            const __m256i weight = _mm256_set1_epi16(short(weights[t]));
            const __m256i productLow = _mm256_mullo_epi16(sums, weight), productHigh = _mm256_mulhi_epu16(sums, weight);
            low = _mm256_add_epi32(low, _mm256_unpacklo_epi16(productLow, productHigh));
            high = _mm256_add_epi32(high, _mm256_unpackhi_epi16(productLow, productHigh));
        }
        // The unpacks and packs work within each 128-bit half: the halves' order comes back
        // whole, the bytes of each half sit in its low 64 bits.
        const __m256i words = _mm256_packs_epi32(_mm256_srli_epi32(low, 16), _mm256_srli_epi32(high, 16));
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(x) * 4), _mm256_castsi256_si128(bytes));
    }
    return x;
}

} // namespace

void ScaleByArea(const uint8_t* from, int fromWidth, int fromHeight, int fromPitch, uint8_t* to, int toWidth,
                 int toHeight, int toPitch, AreaScaleKernel kernel)
{
    if (fromWidth <= 0 || fromHeight <= 0 || toWidth <= 0 || toHeight <= 0)
        return;
    const Taps down = AreaTaps(fromHeight, toHeight);
    const Fours fours = InFours(AreaTaps(fromWidth, toWidth), toWidth);
    const bool avx2 = g_scaleHasAvx2 && kernel == AreaScaleKernel::Widest;
    // The input rows scaled across, each once: output rows go down, so a slot whose row lies
    // above the rows an output needs is free; one slot more than an output's taps is always so.
    const size_t rowLength = size_t(fours.count) * 16;
    const size_t slots = size_t(down.taps) + 1;
    std::vector<uint16_t> rows(rowLength * slots);
    std::vector<int> rowIn(slots, -1);
    std::vector<char> inUse(slots);
    std::vector<const uint16_t*> needed(size_t(down.taps));
    for (int y = 0; y < toHeight; ++y) {
        std::fill(inUse.begin(), inUse.end(), 0);
        for (int t = 0; t < down.taps; ++t) {
            const int source = down.index[size_t(y) * size_t(down.taps) + size_t(t)];
            size_t slot = size_t(std::find(rowIn.begin(), rowIn.end(), source) - rowIn.begin());
            if (slot == slots) {
                slot = 0;
                for (size_t s = 1; s < slots; ++s)
                    if (!inUse[s] && (inUse[slot] || rowIn[s] < rowIn[slot]))
                        slot = s;
                const uint8_t* in = from + size_t(source) * size_t(fromPitch);
                if (avx2)
                    ScaleRowAcrossAvx2(in, fours, rows.data() + slot * rowLength);
                else
                    ScaleRowAcross(in, fours, rows.data() + slot * rowLength);
                rowIn[slot] = source;
            }
            inUse[slot] = 1;
            needed[size_t(t)] = rows.data() + slot * rowLength;
        }
        uint8_t* out = to + size_t(y) * size_t(toPitch);
        const uint16_t* weights = &down.weight[size_t(y) * size_t(down.taps)];
        const int done = avx2 ? ScaleRowDownAvx2(needed.data(), weights, down.taps, toWidth, out) : 0;
        ScaleRowDown(needed.data(), weights, down.taps, done, toWidth, out);
    }
}

} // namespace gfx::detail
