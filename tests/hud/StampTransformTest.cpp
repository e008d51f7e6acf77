// The stamp overlay's transform: scale stops keeping the sign, whole turns of the wheel,
// flips and the mode cycle with its cursors.
#include "hud/StampTransform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kStampPi = StampTransform::kPi;

TEST(StampTransform, ScaleStopsAtTheLimitsOnEitherSideOfAFlip)
{
    struct Case {
        float start;
        bool up;
        float stop;
    };
    // Each start is paired with both wheel directions, so the sign of scaleX must outlive the
    // clamping: -1 grows to -2 and shrinks to -0.3.
    for (const Case c : {Case{1.0f, true, 2.0f}, Case{1.0f, false, 0.3f}, Case{-1.0f, true, -2.0f},
                         Case{-1.0f, false, -0.3f}}) {
        StampTransform t;
        t.scaleX = c.start;
        t.scaleY = std::fabs(c.start);
        // Forty steps are more than either limit needs: a factor of 1.1 passes 2.0 at the eighth
        // step (2.14), a factor of 0.9 drops below 0.3 at the twelfth (0.28).
        for (int i = 0; i < 40; ++i)
            t.Wheel(c.up);
        EXPECT_FLOAT_EQ(t.scaleX, c.stop) << c.start << (c.up ? " up" : " down");
        EXPECT_FLOAT_EQ(t.scaleY, std::fabs(c.stop));
    }
    StampTransform t;
    t.Wheel(true);
    EXPECT_FLOAT_EQ(t.scaleX, 1.1f);
    t.Wheel(false);
    // Up and down do not cancel: one of each leaves 0.99 of the size.
    EXPECT_FLOAT_EQ(t.scaleX, 1.1f * 0.9f);
}

TEST(StampTransform, ThirtyTwoWheelStepsTurnOnceRoundAndSixteenHalfway)
{
    // The two StartRotation values are negative, -pi/2 and -pi, so the first wheel step must also
    // bring the angle into 0 to 2 pi.
    for (const float start : {0.0f, StampTransform::StartRotation(0.0f), StampTransform::StartRotation(kStampPi / 2)}) {
        for (const bool up : {true, false}) {
            StampTransform t;
            t.mode = StampMode::Rotate;
            t.rotation = start;
            float halfway = 0.0f;
            for (int i = 0; i < 32; ++i) {
                t.Wheel(up);
                EXPECT_GE(t.rotation, 0.0f);
                EXPECT_LT(t.rotation, 2 * kStampPi);
                if (i == 15)
                    halfway = t.rotation;
            }
            // Adding 4 pi first keeps fmod's result positive: -pi/2 becomes 3.5 pi and then 1.5
            // pi.
            const float expected = std::fmod(start + 4 * kStampPi, 2 * kStampPi);
            // The remainder treats angles just above 0 and just below 2 pi as neighbours, which a
            // plain difference would not.
            EXPECT_NEAR(std::remainder(t.rotation - expected, 2 * kStampPi), 0.0f, 1e-4f) << start;
            EXPECT_NEAR(std::fabs(std::remainder(halfway - expected, 2 * kStampPi)), kStampPi, 1e-4f);
        }
    }
    // Without a view rotation the start is 0, not the -pi/2 that a rotation of 0 gives.
    EXPECT_FLOAT_EQ(StampTransform::StartRotation(std::nullopt), 0.0f);
    EXPECT_FLOAT_EQ(StampTransform::StartRotation(kStampPi), -kStampPi - kStampPi / 2);
}

TEST(StampTransform, FlipMirrorsAndTheModeButtonCyclesWithItsCursors)
{
    StampTransform t;
    t.scaleX = 1.5f;
    t.scaleY = 1.5f;
    EXPECT_STREQ(t.CursorName(), "diagonal-right");
    t.NextMode();
    EXPECT_EQ(t.mode, StampMode::Rotate);
    EXPECT_STREQ(t.CursorName(), "rotate");
    t.NextMode();
    EXPECT_EQ(t.mode, StampMode::Flip);
    EXPECT_STREQ(t.CursorName(), "horizontal");
    t.Wheel(true);
    EXPECT_FLOAT_EQ(t.scaleX, -1.5f);
    EXPECT_FLOAT_EQ(t.scaleY, 1.5f);
    t.Wheel(false);
    EXPECT_FLOAT_EQ(t.scaleX, 1.5f);
    t.NextMode();
    EXPECT_EQ(t.mode, StampMode::Scale);
}

} // namespace
