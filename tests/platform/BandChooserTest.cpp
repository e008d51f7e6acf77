// The bands chosen by the frames' cost: one while frames take well under the refresh period,
// many while they take most of it, decided on the median of each window of frames.
#include "platform/gfx/BandChooser.h"

#include <gtest/gtest.h>

#include <vector>

using gfx::BandChooser;

TEST(BandChooser, FollowsTheMedianFrameOfEachWindowWithAGapBetweenItsThresholds)
{
    constexpr double kPeriod = 16.0;
    constexpr int kWindow = BandChooser::kWindow;
    struct Window {
        const char* what;
        int heavy;          // frames of the window costing heavyMs, the others lightMs
        double heavyMs, lightMs;
        int bandsAfter;
    };
    // One chooser through the rows in order.
    const Window windows[] = {
        {"cheap frames stay on one band", 0, 0, 2.0, 1},
        {"a few slow frames (loading) do not move it", kWindow / 2 - 1, 40.0, 2.0, 1},
        {"just under the upper threshold stays", 0, 0, 0.6 * kPeriod - 0.01, 1},
        {"frames over it go to many", kWindow / 2 + 1, 0.6 * kPeriod + 0.01, 2.0, 3},
        {"between the thresholds stays on many", 0, 0, 0.45 * kPeriod, 3},
        {"just over the lower threshold stays", 0, 0, 0.3 * kPeriod + 0.01, 3},
        {"under it comes back to one", 0, 0, 0.3 * kPeriod - 0.01, 1},
        {"between the thresholds stays on one", 0, 0, 0.45 * kPeriod, 1},
    };
    BandChooser chooser(3);
    EXPECT_EQ(chooser.Bands(), 1);
    for (const Window& w : windows) {
        const int before = chooser.Bands();
        int changes = 0;
        for (int frame = 0; frame < kWindow; ++frame) {
            // The window's last frame decides: no change before it.
            EXPECT_EQ(chooser.Bands(), before) << w.what << ", frame " << frame;
            changes += chooser.FrameMade(frame < w.heavy ? w.heavyMs : w.lightMs, kPeriod) ? 1 : 0;
        }
        EXPECT_EQ(chooser.Bands(), w.bandsAfter) << w.what;
        EXPECT_EQ(changes, before != w.bandsAfter ? 1 : 0) << w.what;
        if (changes)
            EXPECT_NE(chooser.Reason().find("ms of CPU (median of"), std::string::npos) << chooser.Reason();
    }
}

TEST(BandChooser, OneCoreOrNoKnownPeriodNeverLeavesOneBand)
{
    BandChooser oneCore(1), noPeriod(4);
    for (int frame = 0; frame < 3 * BandChooser::kWindow; ++frame) {
        EXPECT_FALSE(oneCore.FrameMade(100.0, 16.0));
        EXPECT_FALSE(noPeriod.FrameMade(100.0, 0.0));
    }
    EXPECT_EQ(oneCore.Bands(), 1);
    EXPECT_EQ(noPeriod.Bands(), 1);
}
