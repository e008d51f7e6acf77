#include "platform/gfx/AreaScale.h"

#include <emmintrin.h>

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

// One input row scaled across into 16-bit channel sums (the weights make 256, so a sum is at
// most 255 x 256), two output pixels to a register; `out` holds an even number of pixels.
// Taps is the axis's taps when it is 2 or 3 (a window a little smaller than the frame), 0
// for any other count.
template <int Taps_>
void ScaleRowAcross(const uint8_t* in, const Taps& across, const std::vector<uint16_t>& pairWeights, int toWidth,
                    uint16_t* out)
{
    const int taps = Taps_ ? Taps_ : across.taps;
    const __m128i zero = _mm_setzero_si128();
    const int* index = across.index.data();
    const uint16_t* w = pairWeights.data();
    for (int x = 0; x < toWidth; x += 2, w += size_t(taps) * 8) {
        const int* a = index + size_t(x) * size_t(taps);
        const int* b = x + 1 < toWidth ? a + taps : a;
        __m128i sum = zero;
        for (int k = 0; k < taps; ++k) {
            int32_t pa, pb;
            std::memcpy(&pa, in + size_t(a[k]) * 4, 4);
            std::memcpy(&pb, in + size_t(b[k]) * 4, 4);
            const __m128i pixels = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(pa), _mm_cvtsi32_si128(pb)), zero);
            const __m128i weights = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + size_t(k) * 8));
            sum = _mm_add_epi16(sum, _mm_mullo_epi16(pixels, weights));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(x) * 4), sum);
    }
}

void ScaleRowAcross(const uint8_t* in, const Taps& across, const std::vector<uint16_t>& pairWeights, int toWidth,
                    uint16_t* out)
{
    if (across.taps == 2)
        ScaleRowAcross<2>(in, across, pairWeights, toWidth, out);
    else if (across.taps == 3)
        ScaleRowAcross<3>(in, across, pairWeights, toWidth, out);
    else
        ScaleRowAcross<0>(in, across, pairWeights, toWidth, out);
}

// One output row from the rows scaled across: the channels' sums down, rounded, at most 255.
template <int Taps_>
void ScaleRowDown(const uint16_t* const* rows, const uint16_t* weights, int taps_, int toWidth, uint8_t* out)
{
    const int taps = Taps_ ? Taps_ : taps_;
    __m128i w[8];
    const int held = std::min(taps, 8);
    for (int t = 0; t < held; ++t)
        w[t] = _mm_set1_epi16(short(weights[t]));
    const __m128i half = _mm_set1_epi32(32768);
    for (int x = 0; x < toWidth; x += 2) {
        __m128i low = half, high = half;
        for (int t = 0; t < taps; ++t) {
            const __m128i sums = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + size_t(x) * 4));
            const __m128i weight = t < held ? w[t] : _mm_set1_epi16(short(weights[t]));
            const __m128i productLow = _mm_mullo_epi16(sums, weight), productHigh = _mm_mulhi_epu16(sums, weight);
            low = _mm_add_epi32(low, _mm_unpacklo_epi16(productLow, productHigh));
            high = _mm_add_epi32(high, _mm_unpackhi_epi16(productLow, productHigh));
        }
        // Saturating packs: at most 255 a channel.
        const __m128i words = _mm_packs_epi32(_mm_srli_epi32(low, 16), _mm_srli_epi32(high, 16));
        const __m128i bytes = _mm_packus_epi16(words, words);
        if (x + 1 < toWidth) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + size_t(x) * 4), bytes);
        } else {
            const int32_t last = _mm_cvtsi128_si32(bytes);
            std::memcpy(out + size_t(x) * 4, &last, 4);
        }
    }
}

} // namespace

void ScaleByArea(const uint8_t* from, int fromWidth, int fromHeight, int fromPitch, uint8_t* to, int toWidth,
                 int toHeight, int toPitch)
{
    if (fromWidth <= 0 || fromHeight <= 0 || toWidth <= 0 || toHeight <= 0)
        return;
    const Taps across = AreaTaps(fromWidth, toWidth), down = AreaTaps(fromHeight, toHeight);
    // Each pair of output pixels' weights for a tap, four lanes each.
    const int pairs = (toWidth + 1) / 2;
    std::vector<uint16_t> pairWeights(size_t(pairs) * size_t(across.taps) * 8);
    for (int p = 0; p < pairs; ++p)
        for (int k = 0; k < across.taps; ++k) {
            const int x = 2 * p, second = std::min(x + 1, toWidth - 1);
            const uint16_t wa = across.weight[size_t(x) * size_t(across.taps) + size_t(k)];
            const uint16_t wb = second == x ? 0 : across.weight[size_t(second) * size_t(across.taps) + size_t(k)];
            uint16_t* lanes = &pairWeights[(size_t(p) * size_t(across.taps) + size_t(k)) * 8];
            std::fill(lanes, lanes + 4, wa);
            std::fill(lanes + 4, lanes + 8, wb);
        }
    // The input rows scaled across, each once: output rows go down, so a slot whose row lies
    // above the rows an output needs is free; one slot more than an output's taps is always so.
    const size_t rowLength = size_t(pairs) * 8;
    const size_t slots = size_t(down.taps) + 1;
    std::vector<uint16_t> rows(rowLength * slots);
    std::vector<int> rowIn(slots, -1);
    std::vector<char> inUse(slots);
    std::vector<const uint16_t*> needed(size_t(down.taps));
    for (int y = 0; y < toHeight; ++y) {
        std::fill(inUse.begin(), inUse.end(), 0);
        for (int t = 0; t < down.taps; ++t) {
            const int source = down.index[size_t(y) * size_t(down.taps) + size_t(t)];
            size_t slot = std::find(rowIn.begin(), rowIn.end(), source) - rowIn.begin();
            if (slot == slots) {
                slot = 0;
                for (size_t s = 1; s < slots; ++s)
                    if (!inUse[s] && (inUse[slot] || rowIn[s] < rowIn[slot]))
                        slot = s;
                ScaleRowAcross(from + size_t(source) * size_t(fromPitch), across, pairWeights, toWidth,
                               rows.data() + slot * rowLength);
                rowIn[slot] = source;
            }
            inUse[slot] = 1;
            needed[size_t(t)] = rows.data() + slot * rowLength;
        }
        uint8_t* out = to + size_t(y) * size_t(toPitch);
        const uint16_t* weights = &down.weight[size_t(y) * size_t(down.taps)];
        if (down.taps == 2)
            ScaleRowDown<2>(needed.data(), weights, down.taps, toWidth, out);
        else if (down.taps == 3)
            ScaleRowDown<3>(needed.data(), weights, down.taps, toWidth, out);
        else
            ScaleRowDown<0>(needed.data(), weights, down.taps, toWidth, out);
    }
}

} // namespace gfx::detail
