// Where a frame on one band is drawn: in the window's buffer while presents wait long for the
// display, in a buffer of its own while they follow one another, decided on windows of
// presents with a gap between the two.
#include "platform/gfx/LoanChooser.h"

#include <gtest/gtest.h>

using gfx::LoanChooser;

TEST(LoanChooser, FollowsWhetherMostPresentsOfAWindowWaitedLong)
{
    constexpr int kWindow = LoanChooser::kWindow;
    struct Window {
        const char* what;
        int waited; // presents of the window that waited long
        bool lendsAfter;
    };
    // One chooser through the rows in order.
    const Window windows[] = {
        {"back-to-back frames keep their own buffer", 0, false},
        {"half of them waiting does not move it", kWindow / 2, false},
        {"most of them waiting takes the loan", kWindow * 2 / 3 + 1, true},
        {"half of them waiting keeps the loan", kWindow / 2, true},
        {"a few slow frames do not end it", kWindow - kWindow / 3 + 1, true},
        {"most of them following one another ends it", kWindow / 3 - 1, false},
    };
    LoanChooser chooser;
    EXPECT_FALSE(chooser.Lends());
    for (const Window& w : windows) {
        const bool before = chooser.Lends();
        int changes = 0;
        for (int present = 0; present < kWindow; ++present) {
            // The window's last present decides: no change before it.
            EXPECT_EQ(chooser.Lends(), before) << w.what << ", present " << present;
            changes += chooser.PresentMade(present < w.waited) ? 1 : 0;
        }
        EXPECT_EQ(chooser.Lends(), w.lendsAfter) << w.what;
        EXPECT_EQ(changes, before != w.lendsAfter ? 1 : 0) << w.what;
    }
}
