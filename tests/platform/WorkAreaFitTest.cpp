#include "platform/window/WorkAreaFit.h"

#include <gtest/gtest.h>

#include <string>

using platform::ClientBox;
using platform::FitInWorkArea;
using platform::FrameExtents;

// Windows from 640 x 480 to 3840 x 2160, 4:3 to 21:9, on work areas with and without a
// window manager's frame: the window and its frame end inside the work area, shrunk only
// where they must be, with the picture's aspect kept.
TEST(WorkAreaFit, TheWindowAndItsFrameEndInsideTheWorkArea)
{
    struct Case {
        ClientBox client;
        ClientBox area;
        FrameExtents frame;
        ClientBox expected;
    };
    const Case cases[] = {
        // As large as a 1280 x 720 desktop under a 20 px title bar: shrunk, aspect kept.
        {{0, 0, 1280, 720}, {0, 0, 1280, 720}, {1, 20, 1, 1}, {1, 20, 1242, 699}},
        // Fits: left alone.
        {{100, 100, 1024, 600}, {0, 0, 1280, 720}, {1, 20, 1, 1}, {100, 100, 1024, 600}},
        // Fits in size but hangs off the bottom right: moved in.
        {{600, 400, 800, 600}, {0, 0, 1366, 768}, {0, 0, 0, 0}, {566, 168, 800, 600}},
        // A panel at the top (work area starts at y 30).
        {{0, 0, 1920, 1080}, {0, 30, 1920, 1050}, {2, 24, 2, 2}, {2, 54, 1820, 1024}},
        // 4K window on a 800 x 600 desktop: the picture's 16:9 kept.
        {{0, 0, 3840, 2160}, {0, 0, 800, 600}, {0, 0, 0, 0}, {0, 0, 800, 450}},
        // 21:9 and 4:3.
        {{0, 0, 2560, 1080}, {0, 0, 1280, 720}, {0, 0, 0, 0}, {0, 0, 1280, 540}},
        {{0, 0, 640, 480}, {0, 0, 640, 480}, {0, 20, 0, 0}, {0, 20, 613, 460}},
        // No work area known: unchanged.
        {{5, 5, 1024, 768}, {0, 0, 0, 0}, {0, 0, 0, 0}, {5, 5, 1024, 768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.client.width) + "x" + std::to_string(c.client.height) + " in " +
                     std::to_string(c.area.width) + "x" + std::to_string(c.area.height));
        const ClientBox fitted = FitInWorkArea(c.client, c.area, c.frame);
        EXPECT_EQ(fitted, c.expected) << fitted.x << "," << fitted.y << " " << fitted.width << "x" << fitted.height;
        if (c.area.width > 0) {
            EXPECT_GE(fitted.x - c.frame.left, c.area.x);
            EXPECT_GE(fitted.y - c.frame.top, c.area.y);
            EXPECT_LE(fitted.x + fitted.width + c.frame.right, c.area.x + c.area.width);
            EXPECT_LE(fitted.y + fitted.height + c.frame.bottom, c.area.y + c.area.height);
        }
    }
}
