// A control group's processor quota bounds the cores the device draws bands on.
#include "platform/gfx/UsableCores.h"

#include <gtest/gtest.h>

TEST(UsableCores, QuotaFilesGiveTheCoresRoundedUp)
{
    struct Case {
        const char* text;
        int cores;
    };
    // Quota divided by period gives the cores: 150000 / 100000 is 1.5 and becomes 2. No limit, a
    // missing or unreadable number and a zero period all give 0.
    const Case cpuMax[] = {
        {"max 100000\n", 0}, {"200000 100000\n", 2}, {"150000 100000", 2}, {"50000 100000\n", 1},
        {"400000 100000\n", 4}, {"", 0}, {"200000\n", 0}, {"abc 100000", 0}, {"100000 0", 0},
    };
    for (const Case& c : cpuMax)
        EXPECT_EQ(gfx::CoresOfCpuMax(c.text), c.cores) << '"' << c.text << '"';
    EXPECT_EQ(gfx::CoresOfCfsQuota("-1\n", "100000\n"), 0);
    EXPECT_EQ(gfx::CoresOfCfsQuota("250000\n", "100000\n"), 3);
    EXPECT_EQ(gfx::CoresOfCfsQuota("", "100000\n"), 0);
    EXPECT_GE(gfx::UsableCores(), 1);
}

TEST(UsableCores, TheProcessGroupIsFoundForEitherVersion)
{
    // A controller is matched as one whole name in the comma list, so cpu finds the cpu,cpuacct
    // line. An empty name picks the 0:: line, the unified group of version 2.
    const std::string v1 = "4:memory:/a\n2:cpu,cpuacct:/ci/job\n1:name=systemd:/\n0::/unified/x\n";
    EXPECT_EQ(gfx::GroupPath(v1, "cpu"), "/ci/job");
    EXPECT_EQ(gfx::GroupPath(v1, ""), "/unified/x");
    EXPECT_EQ(gfx::GroupPath("0::/\n", ""), "/");
    EXPECT_EQ(gfx::GroupPath("0::/\n", "cpu"), "");
    EXPECT_EQ(gfx::GroupPath("3:cpuacct:/b\n", "cpu"), "") << "a controller of a longer name is not it";
    EXPECT_EQ(gfx::GroupPath("garbage", ""), "");
}
