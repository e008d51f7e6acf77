#include "app/Log.h"
#include "app/UserFolders.h"
#include "tests/support/GameDesktop.h"
#include "tests/support/PointerWalk.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

using namespace game_desktop;

// A person on a 1280 x 720 desktop under a window manager: the main menu's "Extras" is
// found where it is drawn, reachable, and the real pointer's click on it opens the Extra menu.
TEST(PointerWalk, ClickingADrawnMainMenuRowOpensIt)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool"))
        GTEST_SKIP() << "needs Xvfb and xdotool (tools/setup.sh installs them)";
    VirtualDisplay display("1280x720x24", true);
    ASSERT_FALSE(display.Name().empty());
    const std::string d = display.Name();
    const std::string layout = GetUserRoot() + "/layout.txt";
    std::error_code ignored;
    std::filesystem::remove(layout, ignored);
    WriteText(GetUserPath("Cache\\Settings\\global_config.xml"),
              "<flimbs-config><last-profile>walker</last-profile><res-x>1024</res-x><res-y>600</res-y></flimbs-config>");
    WriteText(GetUserPath("Profiles\\walker.xml"),
              "<flimbs-profile><settings><fullscreen>0</fullscreen></settings></flimbs-profile>");
    bool onMainMenu = false, clicked = false, extras = false;
    pointer_walk::DrawnLayout seen;
    const ProgramRun run = RunProgram(
        {}, {"SDL_VIDEODRIVER=x11", "DISPLAY=" + d, "FLIMBS_LAYOUT_OUT=" + layout}, "Front end: IntroMenu",
        std::chrono::milliseconds(0), {}, [&] {
            for (int attempt = 0; attempt < 10 && !onMainMenu; ++attempt)
                onMainMenu = OnWindow(d, Keys("space")) && LogHas("Front end: main_menu", 1, 10);
            if (!onMainMenu)
                return;
            seen = pointer_walk::ReadLayout(layout);
            clicked = pointer_walk::ClickControl(d, layout, "Extras", std::chrono::seconds(30));
            extras = clicked && LogHas("Front end: Extra Menu", 1, 20);
        });
    EXPECT_TRUE(onMainMenu) << run.log;
    EXPECT_GT(seen.clientWidth, 0);
    EXPECT_TRUE(clicked) << ReadFile(layout);
    EXPECT_TRUE(extras) << run.log;
}
