// The span kernels against their one-pixel integer definitions (PixelKernels.h): the vector
// paths must give the same bits for every span length, position and texture edge.
#include "platform/gfx/PixelKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

using namespace gfx;
using namespace gfx::detail;

namespace {

int AddressOf(int64_t i, int size, D3DTEXTUREADDRESS mode)
{
    if (mode == D3DTADDRESS_CLAMP)
        return int(std::clamp<int64_t>(i, 0, size - 1));
    if (mode == D3DTADDRESS_MIRROR) {
        const int64_t m = ((i % (2 * size)) + 2 * size) % (2 * size);
        return int(m < size ? m : 2 * size - 1 - m);
    }
    return int(((i % size) + size) % size); // wrap
}

uint32_t LerpDefinition(uint32_t a, uint32_t b, uint32_t f)
{
    uint32_t r = 0;
    for (int k = 0; k < 32; k += 8)
        r |= ((((a >> k) & 255) * (256 - f) + ((b >> k) & 255) * f) >> 8) << k;
    return r;
}

uint32_t BilinearDefinition(const Sampler& s, int64_t fs, int64_t ft)
{
    const int64_t i = fs >> 16, j = ft >> 16;
    const uint32_t fu = uint32_t(fs >> 8) & 255u, fv = uint32_t(ft >> 8) & 255u;
    const TexelView& v = s.view;
    const int x0 = AddressOf(i, v.width, s.addressU), x1 = AddressOf(i + 1, v.width, s.addressU);
    const int y0 = AddressOf(j, v.height, s.addressV), y1 = AddressOf(j + 1, v.height, s.addressV);
    auto at = [&](int x, int y) { return v.texels[size_t(y) * size_t(v.pitch) + size_t(x)]; };
    return LerpDefinition(LerpDefinition(at(x0, y0), at(x1, y0), fu), LerpDefinition(at(x0, y1), at(x1, y1), fu), fv);
}

uint32_t AlphaBlendDefinition(uint32_t s, uint32_t d, bool opaqueTarget)
{
    const uint32_t a = s >> 24;
    uint32_t r = 0;
    for (int k = 0; k < 32; k += 8)
        r |= std::min(255u, Mul8((s >> k) & 255, a) + Mul8((d >> k) & 255, 255 - a)) << k;
    return opaqueTarget ? (r | 0xFF000000u) : r;
}

TEST(PixelKernels, BilinearSpansMatchTheDefinitionEverywhere)
{
    std::mt19937 random(55);
    std::vector<uint32_t> texels(40 * 16);
    for (uint32_t& t : texels)
        t = random();
    struct Case {
        D3DTEXTUREADDRESS mode;
        int width;
        int64_t far; // added to s: far-off texel positions of a wrapping texture
    };
    const Case cases[] = {{D3DTADDRESS_CLAMP, 37, 0},
                          {D3DTADDRESS_CLAMP, 2, 0},
                          {D3DTADDRESS_CLAMP, 37, int64_t(1) << 30},
                          {D3DTADDRESS_CLAMP, 37, -(int64_t(1) << 40)},
                          {D3DTADDRESS_WRAP, 32, 0},
                          {D3DTADDRESS_WRAP, 32, int64_t(32) << 31},
                          {D3DTADDRESS_WRAP, 37, 0},
                          {D3DTADDRESS_MIRROR, 37, 0}};
    for (const Case& c : cases) {
        const D3DTEXTUREADDRESS mode = c.mode;
        Sampler sampler;
        sampler.bilinear = true;
        sampler.addressU = sampler.addressV = mode;
        sampler.view = {texels.data(), c.width, 16, 40};
        for (int round = 0; round < 3000; ++round) {
            // Spans that start outside, cross the edges, scale up and down, and turn; some
            // rows lie on a texel row (no vertical weight).
            const int64_t s = c.far + int64_t(random() % (60 << 16)) - (10 << 16);
            int64_t t = int64_t(random() % (30 << 16)) - (6 << 16);
            if (round % 5 == 0)
                t &= ~int64_t(0xFFFF);
            // Every third span steps a little more than a texel (up to just past 8/7): a
            // picture drawn slightly smaller.
            const int64_t ds = round % 3 == 1 ? 0x10000 + int64_t(random() % 0x2600)
                                              : int64_t(random() % (3 << 16)) - (1 << 16);
            const int64_t dt = round % 2 ? int64_t(random() % (1 << 16)) - (1 << 15) : 0;
            const int count = 1 + int(random() % 45);
            std::vector<uint32_t> out(size_t(count) + 1, 0xDEADBEEFu);
            const uint32_t* got = FetchAffine(sampler, s, t, ds, dt, count, out.data());
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(got[i], BilinearDefinition(sampler, s + i * ds, t + i * dt))
                    << "mode " << mode << " s " << s << " t " << t << " ds " << ds << " dt " << dt << " pixel " << i;
            EXPECT_EQ(out[size_t(count)], 0xDEADBEEFu) << "wrote past the span";
            // Positions one by one (perspective spans, small rectangles): pixels in and out
            // of the texture side by side.
            std::vector<int64_t> ps(out.size() - 1), pt(out.size() - 1);
            for (int i = 0; i < count; ++i) {
                ps[size_t(i)] = c.far + int64_t(random() % (60 << 16)) - (10 << 16);
                pt[size_t(i)] = round % 5 == 0 ? t : int64_t(random() % (30 << 16)) - (6 << 16);
            }
            FetchArrays(sampler, ps.data(), pt.data(), count, out.data());
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(out[size_t(i)], BilinearDefinition(sampler, ps[size_t(i)], pt[size_t(i)]))
                    << "mode " << mode << " s " << ps[size_t(i)] << " t " << pt[size_t(i)] << " pixel " << i;
            EXPECT_EQ(out[size_t(count)], 0xDEADBEEFu) << "wrote past the positions";
        }
    }
}

TEST(PixelKernels, PointSpansMatchTheDefinitionEverywhere)
{
    std::mt19937 random(56);
    std::vector<uint32_t> texels(40 * 16);
    for (uint32_t& t : texels)
        t = random();
    for (D3DTEXTUREADDRESS mode : {D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR}) {
        Sampler sampler;
        sampler.addressU = sampler.addressV = mode;
        sampler.view = {texels.data(), 37, 16, 40};
        for (int round = 0; round < 3000; ++round) {
            // Spans inside, crossing an edge or outside, scaled and turned, in both directions.
            const int64_t s = int64_t(random() % (60 << 16)) - (10 << 16);
            const int64_t t = int64_t(random() % (30 << 16)) - (6 << 16);
            // Every third span steps a little more than a texel (up to just past 8/7): a
            // picture drawn slightly smaller.
            const int64_t ds = round % 3 == 1 ? 0x10000 + int64_t(random() % 0x2600)
                                              : int64_t(random() % (3 << 16)) - (1 << 16);
            const int64_t dt = round % 2 ? int64_t(random() % (1 << 16)) - (1 << 15) : 0;
            const int count = 1 + int(random() % 45);
            std::vector<uint32_t> out(size_t(count) + 1, 0xDEADBEEFu);
            const uint32_t* got = FetchAffine(sampler, s, t, ds, dt, count, out.data());
            for (int i = 0; i < count; ++i) {
                const int x = AddressOf(((s + i * ds) + 0x8000) >> 16, 37, mode);
                const int y = AddressOf(((t + i * dt) + 0x8000) >> 16, 16, mode);
                ASSERT_EQ(got[i], texels[size_t(y) * 40 + size_t(x)])
                    << "mode " << mode << " s " << s << " t " << t << " ds " << ds << " dt " << dt << " pixel " << i;
            }
            if (got == out.data()) {
                EXPECT_EQ(out[size_t(count)], 0xDEADBEEFu) << "wrote past the span";
            }
        }
    }
}

// Alpha blends, and with blending off plain writes (the source, alpha 255 on an opaque
// target), under the kept pixels and the write mask.
TEST(PixelKernels, AlphaBlendsAndPlainWritesMatchTheDefinitionWithRunsOfClearAndOpaqueSources)
{
    std::mt19937 random(7);
    for (int kind = 0; kind < 4; ++kind) {
        const bool blend = kind < 2, opaqueTarget = kind % 2 == 1;
        for (int round = 0; round < 400; ++round) {
            const int count = 1 + int(random() % 40);
            std::vector<uint32_t> src(static_cast<size_t>(count)), dst(src), keep(src);
            // Runs of one alpha class each: clear, opaque or anything.
            for (int i = 0; i < count;) {
                const uint32_t kind = random() % 3;
                for (int run = 1 + int(random() % 12); run > 0 && i < count; --run, ++i) {
                    const uint32_t colour = random() & 0x00FFFFFFu;
                    src[size_t(i)] = kind == 0 ? colour : kind == 1 ? (colour | 0xFF000000u) : uint32_t(random());
                    dst[size_t(i)] = random();
                    keep[size_t(i)] = random() % 4 ? 0xFFFFFFFFu : 0u;
                }
            }
            // Unmasked, kept pixels under a write mask, and a write mask alone.
            for (int variant = 0; variant < 3; ++variant) {
                const bool withKeep = variant == 1;
                BlendConfig config;
                config.enable = blend;
                config.src = blend ? D3DBLEND_SRCALPHA : D3DBLEND_ONE;
                config.dst = blend ? D3DBLEND_INVSRCALPHA : D3DBLEND_ZERO;
                config.opaqueTarget = opaqueTarget;
                config.writeMask = variant == 0 ? 0xFFFFFFFFu : 0xFFFFFF00u;
                std::vector<uint32_t> target = dst;
                BlendSpan(config, src.data(), withKeep ? keep.data() : nullptr, count, target.data());
                for (int i = 0; i < count; ++i) {
                    const uint32_t d = dst[size_t(i)];
                    const uint32_t m = config.writeMask & (withKeep ? keep[size_t(i)] : 0xFFFFFFFFu);
                    const uint32_t written = blend ? AlphaBlendDefinition(src[size_t(i)], d, opaqueTarget)
                                                   : src[size_t(i)] | (opaqueTarget ? 0xFF000000u : 0u);
                    ASSERT_EQ(target[size_t(i)], (written & m) | (d & ~m))
                        << (blend ? "blend" : "write") << " pixel " << i << " of " << count;
                }
            }
        }
    }
}

// One pass of modulation, alpha test and alpha blend against the definitions one after the
// other, for every test function, with runs of clear and opaque products.
TEST(PixelKernels, ModulatedTestedAlphaBlendSpansMatchTheDefinition)
{
    std::mt19937 random(58);
    const D3DCMPFUNC funcs[] = {D3DCMP_NEVER, D3DCMP_LESS, D3DCMP_EQUAL, D3DCMP_LESSEQUAL, D3DCMP_GREATER,
                                D3DCMP_NOTEQUAL, D3DCMP_GREATEREQUAL, D3DCMP_ALWAYS};
    for (int round = 0; round < 1200; ++round) {
        const int count = 1 + int(random() % 40);
        std::vector<uint32_t> texels(static_cast<size_t>(count)), dst(texels);
        for (int i = 0; i < count;) {
            const uint32_t kind = random() % 3; // runs of clear, opaque or any alpha
            for (int run = 1 + int(random() % 12); run > 0 && i < count; --run, ++i) {
                const uint32_t colour = random() & 0x00FFFFFFu;
                texels[size_t(i)] = kind == 0 ? colour : kind == 1 ? (colour | 0xFF000000u) : uint32_t(random());
                dst[size_t(i)] = random();
            }
        }
        const bool modulate = round % 4 != 0;
        const uint32_t factor = round % 8 == 1 ? 0xFFFFFFFFu : round % 8 == 2 ? 0x80FFFFFFu : uint32_t(random());
        const bool alphaTest = round % 3 != 0;
        const D3DCMPFUNC func = funcs[random() % 8];
        const uint32_t ref = round % 5 == 0 ? 0u : random() % 256;
        BlendConfig config;
        config.enable = true;
        config.src = D3DBLEND_SRCALPHA;
        config.dst = D3DBLEND_INVSRCALPHA;
        config.opaqueTarget = round % 2 == 0;
        config.writeMask = round % 7 == 0 ? 0x00FFFFFFu : 0xFFFFFFFFu;
        ASSERT_TRUE(IsAlphaBlend(config));
        std::vector<uint32_t> target = dst;
        ModulateAlphaBlendSpan(config, texels.data(), modulate, factor, alphaTest, func, ref, count, target.data());
        for (int i = 0; i < count; ++i) {
            uint32_t s = texels[size_t(i)];
            if (modulate)
                ModulateSpan(&s, &factor, 0, 1, &s);
            const uint32_t a = s >> 24;
            const bool pass = !alphaTest || (func == D3DCMP_NEVER      ? false
                                             : func == D3DCMP_LESS      ? a < ref
                                             : func == D3DCMP_EQUAL     ? a == ref
                                             : func == D3DCMP_LESSEQUAL ? a <= ref
                                             : func == D3DCMP_GREATER   ? a > ref
                                             : func == D3DCMP_NOTEQUAL  ? a != ref
                                             : func == D3DCMP_GREATEREQUAL ? a >= ref
                                                                          : true);
            const uint32_t d = dst[size_t(i)];
            const uint32_t m = pass ? config.writeMask : 0u;
            const uint32_t expected = (AlphaBlendDefinition(s, d, config.opaqueTarget) & m) | (d & ~m);
            ASSERT_EQ(target[size_t(i)], expected) << "pixel " << i << " of " << count << " round " << round;
        }
    }
}

// Widely magnified spans over an even patch read as its colour; those that reach a texel of
// another colour (a border column, the row below when it is weighed) read the definition.
TEST(PixelKernels, MagnifiedSpansOverAnEvenPatchMatchTheDefinition)
{
    std::mt19937 random(57);
    std::vector<uint32_t> texels(24 * 24);
    for (uint32_t& t : texels)
        t = random();
    constexpr uint32_t kPatch = 0x80FFEEDDu;
    for (int y = 4; y < 12; ++y) // columns 5..16 of rows 4..11 are even
        std::fill_n(texels.begin() + y * 24 + 5, 12, kPatch);
    Sampler sampler;
    sampler.bilinear = true;
    sampler.addressU = sampler.addressV = D3DTADDRESS_CLAMP;
    sampler.view = {texels.data(), 24, 24, 24};
    int evenSpans = 0;
    for (int round = 0; round < 4000; ++round) {
        const int count = 1 + int(random() % 200);
        const int64_t s = int64_t(4 << 16) + int64_t(random() % (8 << 16));
        const int64_t span = int64_t(random() % (10 << 16)); // texels covered
        const int64_t ds = (round % 2 ? span : -span) / count;
        const int64_t t = int64_t(3 << 16) + int64_t(random() % (10 << 16));
        const int64_t row = round % 4 == 0 ? (t & ~int64_t(0xFFFF)) : t;
        std::vector<uint32_t> out(size_t(count) + 1, 0xDEADBEEFu);
        const uint32_t* got = FetchAffine(sampler, s, row, ds, 0, count, out.data());
        bool allPatch = true;
        for (int i = 0; i < count; ++i) {
            const uint32_t expected = BilinearDefinition(sampler, s + i * ds, row);
            ASSERT_EQ(got[i], expected) << "s " << s << " t " << row << " ds " << ds << " pixel " << i;
            allPatch = allPatch && expected == kPatch;
        }
        EXPECT_EQ(out[size_t(count)], 0xDEADBEEFu) << "wrote past the span";
        uint32_t colour = 0;
        if (EvenBilinearRow(sampler, s, row, ds, 0, count, colour)) {
            ++evenSpans;
            EXPECT_TRUE(allPatch);
            EXPECT_EQ(colour, kPatch);
        }
    }
    EXPECT_GT(evenSpans, 100) << "the even path went untried";
}

// Spans along texture rows whose texels are all alike read as one colour: the rows' colours
// mixed as the bilinear filter mixes them (or the nearest row's), in every address mode and
// at every scale; a span that weighs an uneven row is not taken.
TEST(PixelKernels, SpansAlongEvenRowsMatchTheDefinition)
{
    std::mt19937 random(61);
    constexpr int kWidth = 20, kHeight = 12;
    std::vector<uint32_t> texels(kWidth * kHeight);
    for (uint32_t& t : texels)
        t = random();
    std::vector<uint8_t> even(kHeight, 0);
    for (int y : {0, 3, 4, 5, 8, 11}) { // 11 and 0 meet when wrapping
        std::fill_n(texels.begin() + y * kWidth, kWidth, uint32_t(random()));
        even[size_t(y)] = 1;
    }
    texels[size_t(8 * kWidth + kWidth - 1)] ^= 1u; // all alike but the last texel
    even[8] = 0;
    int taken = 0, declined = 0;
    for (const D3DTEXTUREADDRESS mode : {D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP, D3DTADDRESS_MIRROR})
        for (const bool bilinear : {true, false}) {
            Sampler sampler;
            sampler.bilinear = bilinear;
            sampler.addressU = sampler.addressV = mode;
            sampler.view = {texels.data(), kWidth, kHeight, kWidth};
            sampler.evenRows = even.data();
            for (int round = 0; round < 1500; ++round) {
                const int count = 1 + int(random() % 300);
                const int64_t s = int64_t(random() % (60 << 16)) - (20 << 16);
                const int64_t ds = int64_t(random() % (3 << 16)) - (1 << 16);
                const int64_t t = int64_t(random() % (40 << 16)) - (14 << 16);
                const int64_t row = round % 3 == 0 ? (t & ~int64_t(0xFFFF)) : t;
                uint32_t colour = 0;
                if (!EvenTextureRows(sampler, row, 0, colour)) {
                    ++declined;
                    continue;
                }
                ++taken;
                std::vector<uint32_t> fetched(static_cast<size_t>(count));
                const uint32_t* got = FetchAffine(sampler, s, row, ds, 0, count, fetched.data());
                for (int i = 0; i < count; ++i) {
                    const uint32_t expected =
                        bilinear ? BilinearDefinition(sampler, s + i * ds, row)
                                 : texels[size_t(AddressOf((row + 0x8000) >> 16, kHeight, mode)) * kWidth
                                          + size_t(AddressOf((s + i * ds + 0x8000) >> 16, kWidth, mode))];
                    ASSERT_EQ(colour, expected) << "t " << row << " pixel " << i << " mode " << mode;
                    ASSERT_EQ(got[i], expected);
                }
                uint32_t none = 0;
                EXPECT_FALSE(EvenTextureRows(sampler, row, 1, none)) << "a span across rows";
            }
        }
    EXPECT_GT(taken, 1000);
    EXPECT_GT(declined, 1000);
}

// Spans over runs of like texels give the definition's pixels in every address mode, at every
// scale and start, with and without the runs listed.
TEST(PixelKernels, SpansOverRunsOfLikeTexelsMatchTheDefinition)
{
    std::mt19937 random(62);
    constexpr int kWidth = 64, kHeight = 6;
    std::vector<uint32_t> texels(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth;) {
            const int run = 1 + int(random() % 12);
            const uint32_t colour = random();
            for (int k = 0; k < run && x < kWidth; ++k, ++x)
                texels[size_t(y * kWidth + x)] = colour;
        }
    std::fill_n(texels.begin() + 2 * kWidth + 10, 30, texels[2 * kWidth + 10]); // a long run over rows 2 and 3
    std::fill_n(texels.begin() + 3 * kWidth + 5, 40, 0x12345678u);
    std::vector<uint32_t> offsets(kHeight + 1, 0);
    std::vector<TexelRun> runs;
    for (int y = 0; y < kHeight; ++y) {
        const uint32_t* row = texels.data() + y * kWidth;
        for (uint32_t begin = 0, end = 0; begin < uint32_t(kWidth); begin = end) {
            for (end = begin + 1; end < uint32_t(kWidth) && row[end] == row[begin];)
                ++end;
            if (end - begin >= 4)
                runs.push_back({begin, end});
        }
        offsets[size_t(y) + 1] = uint32_t(runs.size());
    }
    int spans = 0;
    for (const D3DTEXTUREADDRESS mode : {D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP, D3DTADDRESS_MIRROR})
        for (int round = 0; round < 2000; ++round) {
            Sampler sampler;
            sampler.bilinear = true;
            sampler.addressU = sampler.addressV = mode;
            sampler.view = {texels.data(), kWidth, kHeight, kWidth};
            sampler.runOffsets = offsets.data();
            sampler.runs = runs.data();
            const int count = 1 + int(random() % 400);
            const int64_t s = int64_t(random() % (90 << 16)) - (20 << 16);
            const int64_t ds = int64_t(random() % (2 << 16)) - (1 << 12);
            const int64_t t = int64_t(random() % (10 << 16)) - (2 << 16);
            const int64_t row = round % 3 == 0 ? (t & ~int64_t(0xFFFF)) : t;
            std::vector<uint32_t> fetched(static_cast<size_t>(count) + 1, 0xDEADBEEFu);
            const uint32_t* got = FetchAffine(sampler, s, row, ds, 0, count, fetched.data());
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(got[i], BilinearDefinition(sampler, s + i * ds, row))
                    << "s " << s << " ds " << ds << " t " << row << " pixel " << i << " mode " << mode;
            EXPECT_EQ(fetched[size_t(count)], 0xDEADBEEFu) << "wrote past the span";
            ++spans;
        }
    EXPECT_EQ(spans, 6000);
}

// Fills change the words of the span alone, keeping the bits asked for, at every length
// (short rows word by word, long ones as one store).
TEST(PixelKernels, FillsCoverTheirWordsAndKeepTheBitsAskedFor)
{
    std::mt19937 random(60);
    for (const int count : {0, 1, 3, 4, 5, 63, 64, 65, 200, 1283}) {
        for (const uint32_t keep : {0u, 0xFF000000u, 0x00FFFFFFu}) {
            std::vector<uint32_t> row(size_t(count) + 8);
            for (uint32_t& word : row)
                word = random();
            const std::vector<uint32_t> before = row;
            const uint32_t value = random() & ~keep;
            FillWords(row.data() + 4, count, keep, value);
            for (size_t i = 0; i < row.size(); ++i) {
                const bool inside = i >= 4 && i < size_t(count) + 4;
                ASSERT_EQ(row[i], inside ? (before[i] & keep) | value : before[i])
                    << "count " << count << " keep " << keep << " word " << i;
            }
        }
    }
}

// A span of one colour blends as the same colour repeated would, for every class of alpha,
// target kind and write mask, and for other blends.
TEST(PixelKernels, ConstantBlendSpansMatchRepeatedColours)
{
    std::mt19937 random(58);
    for (int round = 0; round < 600; ++round) {
        const int count = 1 + int(random() % 300);
        const uint32_t alphas[] = {0u, 255u, uint32_t(random() % 256)};
        const uint32_t colour = (alphas[round % 3] << 24) | (random() & 0x00FFFFFFu);
        BlendConfig config;
        config.enable = true;
        config.src = round % 7 == 0 ? D3DBLEND_ONE : D3DBLEND_SRCALPHA;
        config.dst = round % 7 == 0 ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA;
        config.opaqueTarget = round % 2 == 0;
        config.writeMask = round % 5 == 0 ? 0x00FFFFFFu : 0xFFFFFFFFu;
        std::vector<uint32_t> dst(size_t(count) + 1);
        for (uint32_t& d : dst)
            d = random();
        std::vector<uint32_t> expected = dst, got = dst;
        std::vector<uint32_t> src(size_t(count), colour);
        for (int done = 0; done < count; done += kSpanChunk)
            BlendSpan(config, src.data() + done, nullptr, std::min(kSpanChunk, count - done), expected.data() + done);
        BlendConstantSpan(config, colour, count, got.data());
        ASSERT_EQ(got, expected) << "colour " << std::hex << colour << std::dec << " count " << count;
    }
}

} // namespace

// The combines with kernels of their own, for colours on both sides of 128 in every channel
// and spans of every length to nine: add signed (colour channels texel + colour - 128
// clamped) and modulate 2x (colour channels twice the rounded product, clamped), both with
// the rounded product for alpha.
TEST(PixelKernels, OwnCombineSpansMatchTheDefinitionForEveryColourSide)
{
    const auto product = [](uint32_t a, uint32_t b) { return ((a * b + 128) + ((a * b + 128) >> 8)) >> 8; };
    const auto addSigned = [&](uint32_t t, uint32_t b) {
        uint32_t r = 0;
        for (int k = 0; k < 24; k += 8)
            r |= uint32_t(std::clamp(int((t >> k) & 255) + int((b >> k) & 255) - 128, 0, 255)) << k;
        return r | product(t >> 24, b >> 24) << 24;
    };
    const auto modulate2x = [&](uint32_t t, uint32_t b) {
        uint32_t r = 0;
        for (int k = 0; k < 24; k += 8)
            r |= std::min(255u, 2 * product((t >> k) & 255, (b >> k) & 255)) << k;
        return r | product(t >> 24, b >> 24) << 24;
    };
    struct Kernel {
        const char* name;
        void (*span)(const uint32_t*, uint32_t, int, uint32_t*);
        std::function<uint32_t(uint32_t, uint32_t)> definition;
    };
    const Kernel kernels[] = {{"add signed", AddSignedModulateAlphaSpan, addSigned},
                              {"modulate 2x", Modulate2XModulateAlphaSpan, modulate2x}};
    std::mt19937 random(55);
    std::vector<uint32_t> texels(9);
    for (const Kernel& kernel : kernels) {
        SCOPED_TRACE(kernel.name);
        for (uint32_t b : {0xFF808080u, 0x00808080u, 0xC0FF7F81u, 0x40007F00u, 0x80FFFFFFu, 0xFF000000u}) {
            for (int count = 0; count <= 9; ++count) {
                for (uint32_t& t : texels)
                    t = uint32_t(random());
                texels[0] = 0xFFFFFFFFu;
                texels[1] = 0x00000000u;
                std::vector<uint32_t> out(size_t(count) + 1, 0xDEADBEEFu);
                kernel.span(texels.data(), b, count, out.data());
                for (int i = 0; i < count; ++i)
                    ASSERT_EQ(out[size_t(i)], kernel.definition(texels[size_t(i)], b)) << std::hex << b << " " << i;
                EXPECT_EQ(out[size_t(count)], 0xDEADBEEFu);
            }
        }
    }
}
