// Presents shown in a window are held to the display's refresh; late ones are not held back.
#include "platform/gfx/RefreshPacer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

using gfx::RefreshPacer;
using namespace std::chrono;

TEST(RefreshPacer, HoldsPresentsToOneARefreshAndLetsLateOnesGoAtOnce)
{
    const RefreshPacer::Clock::time_point t0{seconds(100)};
    const auto at = [&](double ms) { return t0 + duration_cast<RefreshPacer::Clock::duration>(duration<double, std::milli>(ms)); };
    struct Case {
        const char* what;
        unsigned hz;
        double presentMs, slotMs; // when presented, when it may go (from t0)
    };
    // One pacer through the rows in order: each row's present follows the one before.
    const Case cases[] = {
        {"the first goes at once", 60, 0.0, 0.0},
        {"an early one waits for the next refresh", 60, 2.0, 1000.0 / 60},
        {"and the one after it a refresh later", 60, 20.0, 2000.0 / 60},
        {"a late one goes at once", 60, 80.0, 80.0},
        {"and counts the refreshes from itself", 60, 81.0, 80.0 + 1000.0 / 60},
        {"an unknown rate counts as 60 Hz", 0, 100.0, 80.0 + 2000.0 / 60},
        {"a rate change takes the slot already given", 120, 125.0, 80.0 + 3000.0 / 60},
        {"and then counts faster refreshes", 120, 131.0, 80.0 + 3000.0 / 60 + 1000.0 / 120},
    };
    RefreshPacer pacer;
    for (const Case& c : cases) {
        const double slotMs = duration<double, std::milli>(pacer.Slot(at(c.presentMs), c.hz) - t0).count();
        EXPECT_NEAR(slotMs, c.slotMs, 0.001) << c.what;
    }
}

TEST(RefreshPacer, WaitSaysWhetherItHeldThePresentAtLeastHalfARefresh)
{
    // 10 Hz: the second present, made at once after the first, waits most of 100 ms.
    RefreshPacer pacer;
    EXPECT_FALSE(pacer.Wait(10)) << "the first goes at once";
    EXPECT_TRUE(pacer.Wait(10)) << "the next one waits for its slot";
    std::this_thread::sleep_for(milliseconds(150));
    EXPECT_FALSE(pacer.Wait(10)) << "a late one goes at once";
}

TEST(RefreshPacer, TheEnvironmentTurnsTheWaitOff)
{
    const char* before = std::getenv("FLIMBS_VSYNC");
    const std::string saved = before ? before : "";
    unsetenv("FLIMBS_VSYNC");
    EXPECT_TRUE(RefreshPacer::WaitWanted());
    setenv("FLIMBS_VSYNC", "1", 1);
    EXPECT_TRUE(RefreshPacer::WaitWanted());
    setenv("FLIMBS_VSYNC", "0", 1);
    EXPECT_FALSE(RefreshPacer::WaitWanted());
    if (before)
        setenv("FLIMBS_VSYNC", saved.c_str(), 1);
    else
        unsetenv("FLIMBS_VSYNC");
}

TEST(RefreshPacer, AGivenRefreshRateIsReadFromWholeHertzOnly)
{
    const struct {
        const char* text;
        unsigned hz;
    } cases[] = {{"30", 30}, {"1", 1}, {"1000", 1000}, {nullptr, 0}, {"", 0}, {"0", 0},
                 {"1001", 0}, {"-30", 0}, {"30hz", 0}, {"fast", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RefreshPacer::ParseRefreshHz(c.text), c.hz) << (c.text ? c.text : "(unset)");
}
