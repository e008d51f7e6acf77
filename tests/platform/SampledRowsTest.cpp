// Sampled rows kept for spans drawn again, and the pause of a texture whose spans move every
// frame: while it keeps none, it says so (Idle), finds none and keeps none; after the pause it
// keeps and finds rows again. A picture that moves only every few frames keeps its rows.
#include "platform/gfx/SampledRows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace gfx;
using namespace gfx::detail;

namespace {

// A bilinear sampler of a 16 x 16 texture keeping rows under this serial.
Sampler BilinearSampler(const std::vector<uint32_t>& texels, uint64_t serial)
{
    Sampler sampler;
    sampler.view = {texels.data(), 16, 16, 16};
    sampler.bilinear = true;
    sampler.rowsSerial = serial;
    sampler.rowsGeneration = 1;
    return sampler;
}

} // namespace

TEST(SampledRows, ATextureMovingEveryFrameRestsIdleThenKeepsRowsAgain)
{
    const std::vector<uint32_t> texels(16 * 16, 0xFF336699u);
    const Sampler sampler = BilinearSampler(texels, 7);
    const std::vector<uint32_t> row(64, 0xFF102030u);
    SampledRows rows;
    uint64_t frame = 1;

    // Drawn in the same place two frames running: the second finds what the first kept.
    EXPECT_FALSE(rows.Idle(sampler, frame));
    EXPECT_EQ(rows.Find(sampler, frame, 0, 0, 0x8000, 0, 64), nullptr);
    rows.Keep(sampler, frame, 0, 0, 0x8000, 0, 64, row.data());
    ++frame;
    ASSERT_NE(rows.Find(sampler, frame, 0, 0, 0x8000, 0, 64), nullptr);
    EXPECT_FALSE(rows.Idle(sampler, frame));

    // Then somewhere new every frame: it lets go of its rows and rests, longer each time.
    int idleFrames = 0;
    for (int i = 1; i <= 12; ++i, ++frame) {
        const int64_t s = int64_t(i) << 12;
        if (rows.Idle(sampler, frame)) {
            ++idleFrames;
            EXPECT_EQ(rows.Find(sampler, frame, s, 0, 0x8000, 0, 64), nullptr);
            rows.Keep(sampler, frame, s, 0, 0x8000, 0, 64, row.data());
            EXPECT_EQ(rows.KeptTexels(), 0u) << "an idle texture keeps nothing (frame " << frame << ")";
            continue;
        }
        EXPECT_EQ(rows.Find(sampler, frame, s, 0, 0x8000, 0, 64), nullptr);
        rows.Keep(sampler, frame, s, 0, 0x8000, 0, 64, row.data());
    }
    EXPECT_GT(idleFrames, 0);
    EXPECT_LT(idleFrames, 12) << "the rests end";

    // Still again: past the rest it keeps rows and finds them the next frame.
    for (int i = 0; i < 80 && rows.Idle(sampler, frame); ++i)
        ++frame;
    ASSERT_FALSE(rows.Idle(sampler, frame));
    rows.Keep(sampler, frame, 0, 0, 0x8000, 0, 64, row.data());
    ++frame;
    EXPECT_NE(rows.Find(sampler, frame, 0, 0, 0x8000, 0, 64), nullptr);
}

TEST(SampledRows, APictureMovingEveryThirdFrameKeepsFindingItsRowsBetweenMoves)
{
    const std::vector<uint32_t> texels(16 * 16, 0xFF336699u);
    const Sampler sampler = BilinearSampler(texels, 9);
    const std::vector<uint32_t> row(64, 0xFF102030u);
    SampledRows rows;
    constexpr int kRows = 4;
    int found = 0, lookedUp = 0;
    for (uint64_t frame = 1; frame <= 60; ++frame) {
        const int64_t s = int64_t((frame - 1) / 3) << 12; // a new place every third frame, as a swinging logo
        EXPECT_FALSE(rows.Idle(sampler, frame)) << "frame " << frame;
        for (int r = 0; r < kRows; ++r) {
            const int64_t t = int64_t(r) << 16;
            ++lookedUp;
            if (rows.Find(sampler, frame, s, t, 0x8000, 0, 64)) {
                ++found;
                continue;
            }
            rows.Keep(sampler, frame, s, t, 0x8000, 0, 64, row.data());
        }
    }
    // Every frame between two moves draws from the rows kept at the move.
    EXPECT_EQ(found, lookedUp * 2 / 3);
}
