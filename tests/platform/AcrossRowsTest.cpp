// Texture rows filtered across once and mixed down for each screen row: the same texels as
// fetching every span whole, however spans reuse the kept rows.
#include "platform/gfx/AcrossRows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

using namespace gfx;
using namespace gfx::detail;

namespace {

// Checks texture rows that are filtered across once, kept, and mixed in pairs for each screen row.
// Fetch is compared texel by texel with FetchAffine, which works out each span afresh, and MixRows
// with the same arithmetic done channel by channel. Kept rows are valid only until the texels
// change, so Forget comes before the first Fetch and again after the texture is rewritten. Guard
// values behind the output catch writes past a span.
struct AcrossCase {
    D3DTEXTUREADDRESS mode;
    int width;
    // 65536 is one texel, so 40190 steps about 0.61 texels a pixel and magnifies, while 69905
    // steps about 1.07 and shrinks. A negative step runs through the texture backwards.
    int64_t ds;      // 16.16 texels a pixel
    int64_t down;    // 16.16 texels a screen row
};

TEST(AcrossRows, SpansDownAPictureGiveTheTexelsOfWholeFetches)
{
    std::mt19937 random(91);
    std::vector<uint32_t> texels(1024 * 24);
    for (uint32_t& t : texels)
        t = random();
    const AcrossCase cases[] = {
        {D3DTADDRESS_WRAP, 1024, 40190, 40190},  // a magnified scrolling sky
        {D3DTADDRESS_CLAMP, 128, 69905, 69905},  // a picture drawn slightly smaller
        {D3DTADDRESS_CLAMP, 37, 0x8000, 0x6000}, // magnified, its edges inside the spans
        {D3DTADDRESS_CLAMP, 2, 0x3000, 0x4000},
        {D3DTADDRESS_WRAP, 37, -0x9000, 0xA000}, // mirrored across, not a power of two
        {D3DTADDRESS_MIRROR, 37, 0x11000, -0x7000},
        {D3DTADDRESS_WRAP, 64, 0, 0x5000},       // one texel column stretched
    };
    for (const AcrossCase& c : cases) {
        Sampler sampler;
        sampler.bilinear = true;
        sampler.addressU = sampler.addressV = c.mode;
        // Narrower cases use the first columns of each 1024-texel row, so the row pitch stays 1024
        // whatever the width.
        sampler.view = {texels.data(), c.width, 24, 1024};
        AcrossRows rows;
        rows.Forget();
        std::vector<uint32_t> out(kSpanChunk + 1), whole(kSpanChunk + 1);
        // Starts between -8 and 12 texels across, and t between -2 and 2, so addressing outside
        // the texture is tested too.
        const int64_t s0 = int64_t(random() % (20 << 16)) - (8 << 16);
        int64_t t = int64_t(random() % (4 << 16)) - (2 << 16);
        for (int y = 0; y < 60; ++y, t += c.down) {
            // A whole span, its two halves (a quad split at its diagonal), and a triangle's
            // span narrowing from the left.
            const int a = int(random() % kSpanChunk);
            // At y = 10 the last span starts at pixel 10 and is 30 pixels shorter than a chunk, so
            // it also ends 20 pixels early on the right.
            const int k = y % 40;
            const struct {
                int first, count;
            } spans[] = {{0, kSpanChunk}, {0, a + 1}, {a, kSpanChunk - a}, {k, kSpanChunk - 3 * k}};
            for (const auto& span : spans) {
                // Moves the start along with the span's first pixel, so overlapping spans sample
                // the same positions and can share rows.
                const int64_t s = s0 + span.first * c.ds;
                out[size_t(span.count)] = 0xDEADBEEFu;
                // The texels are read through the returned pointer, which the test does not assume
                // to be `out`.
                const uint32_t* got = rows.Fetch(sampler, s, t, c.ds, span.count, out.data());
                const uint32_t* expected = FetchAffine(sampler, s, t, c.ds, 0, span.count, whole.data());
                for (int i = 0; i < span.count; ++i)
                    ASSERT_EQ(got[i], expected[i]) << "mode " << c.mode << " width " << c.width << " ds " << c.ds
                                                   << " row " << y << " from " << span.first << " pixel " << i;
                EXPECT_EQ(out[size_t(span.count)], 0xDEADBEEFu) << "wrote past the span";
            }
        }
        // Equal texels would also come from code that keeps nothing; this requires rows to be
        // found more often than they are filtered.
        EXPECT_GT(rows.Found(), rows.Filtered()) << "mode " << c.mode << " width " << c.width;
    }
}

TEST(AcrossRows, ANewDrawFiltersTheTexturesPixelsAnew)
{
    std::vector<uint32_t> texels(64 * 8, 0xFF204060u);
    Sampler sampler;
    sampler.bilinear = true;
    sampler.addressU = sampler.addressV = D3DTADDRESS_CLAMP;
    sampler.view = {texels.data(), 64, 8, 64};
    AcrossRows rows;
    rows.Forget();
    std::vector<uint32_t> out(64), whole(64);
    const int64_t s = 0x8000, t = 0x18000, ds = 0x8000;
    // The result is dropped: this call only fills the kept rows with the old colour.
    rows.Fetch(sampler, s, t, ds, 64, out.data());
    // Written straight into the memory, so only the Forget below tells `rows` that its contents
    // are stale.
    std::fill(texels.begin(), texels.end(), 0xFF10E0A0u); // the texture locked and written between draws
    rows.Forget();
    const uint32_t* got = rows.Fetch(sampler, s, t, ds, 64, out.data());
    const uint32_t* expected = FetchAffine(sampler, s, t, ds, 0, 64, whole.data());
    EXPECT_TRUE(std::equal(got, got + 64, expected));
    EXPECT_EQ(got[10], 0xFF10E0A0u);
}

TEST(AcrossRows, RowsMixDownAsBilinearFilteringMixesThem)
{
    std::mt19937 random(7);
    // fv is the bottom row's weight out of 256, and the top row gets the rest.
    for (uint32_t fv : {1u, 77u, 128u, 255u})
        for (int count : {1, 7, 8, 9, 31, 256}) {
            std::vector<uint32_t> top(static_cast<size_t>(count)), bottom(static_cast<size_t>(count));
            std::vector<uint32_t> out(static_cast<size_t>(count) + 1, 0xDEADBEEFu);
            for (int i = 0; i < count; ++i) {
                top[size_t(i)] = random();
                bottom[size_t(i)] = random();
            }
            MixRows(top.data(), bottom.data(), fv, count, out.data());
            for (int i = 0; i < count; ++i) {
                // Each channel is truncated, not rounded: 200 over 100 at fv 77 gives (200 * 179 +
                // 100 * 77) >> 8 = 43500 >> 8 = 169.
                uint32_t expected = 0;
                for (int k = 0; k < 32; k += 8)
                    expected |= ((((top[size_t(i)] >> k) & 255) * (256 - fv) + ((bottom[size_t(i)] >> k) & 255) * fv)
                                 >> 8)
                                << k;
                ASSERT_EQ(out[size_t(i)], expected) << "fv " << fv << " count " << count << " pixel " << i;
            }
            EXPECT_EQ(out[size_t(count)], 0xDEADBEEFu);
        }
}

} // namespace
