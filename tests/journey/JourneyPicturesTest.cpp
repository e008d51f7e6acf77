// What a new player and a new level designer see, walked with the real pointer on a real X
// server and kept as pictures in the build folder: the editor's level chooser with a level's
// preview (level-chooser.png), the editor's tool bar (editor-toolbar.png), the Add
// Contraption palette (add-contraption.png), and "First Steps" under its sky, its intro over
// the HUD of a player who has made no avatar (hud-fresh-player.png, first-steps-sky.png).
#include "app/Log.h"
#include "app/UserFolders.h"
#include "platform/image/ImageCodec.h"
#include "tests/support/GameDesktop.h"
#include "tests/support/PointerWalk.h"
#include "tests/support/WalkDesktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace game_desktop;

namespace {

constexpr std::chrono::seconds kPictureWalkLimit{30};

// Polls the layout file until a control of that name is drawn; false after the limit. (Pictures
// and the palette's animated icons are found this way: nothing is pressed on them here.)
bool Drawn(const std::string& layout, const std::string& name)
{
    const auto until = std::chrono::steady_clock::now() + kPictureWalkLimit;
    while (std::chrono::steady_clock::now() < until) {
        for (const pointer_walk::DrawnControl& control : pointer_walk::ReadLayout(layout).controls)
            if (control.name == name)
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

// Polls the layout file until the tooltip shows a text that begins with `text`; false after the
// limit.
bool TipShown(const std::string& layout, const std::string& text)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        for (const pointer_walk::DrawnControl& control : pointer_walk::ReadLayout(layout).controls)
            if (control.name == "tooltip" && control.caption.rfind(text, 0) == 0)
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

// The share of a picture's rectangle in the no-picture tile's slate.
double SlateShare(const platform::image::Image& image, const pointer_walk::DrawnControl& at)
{
    if (!image.width || at.right > image.width || at.bottom > image.height)
        return 1.0;
    return Share(image, at.left, at.top, at.right, at.bottom, [](int r, int g, int b) {
        return std::abs(r - 0x2b) < 8 && std::abs(g - 0x33) < 8 && std::abs(b - 0x40) < 8;
    });
}

// The share of a rectangle that is plain black.
double BlackShare(const platform::image::Image& image, int left, int top, int right, int bottom)
{
    if (!image.width)
        return 1.0;
    return Share(image, left, top, right, bottom, [](int r, int g, int b) { return r + g + b < 24; });
}

} // namespace

// A new designer: Extras, "Level Editor": the chooser shows the first level's preview made
// from the level; "New": the pointer rests on the tool bar's Add Contraption button until its
// tooltip shows, a click opens the palette, and the pointer resting on a kind shows its name.
TEST(Journey, ANewDesignerSeesPreviewsToolsAndContraptions)
{
    WALK_ON_DESKTOP(desktop, "1024x768x24", false, "Xvfb", "xdotool", "ffmpeg");
    const std::string& d = desktop.Display();
    UsePlayerWindowFilling1024x768();
    const std::string& layout = desktop.Layout();
    std::error_code ignored;
    std::filesystem::remove_all(GetUserPath("Cache\\Previews"), ignored);
    const auto click = [&](const std::string& control, const std::string& line, int count) {
        return pointer_walk::ClickControl(d, layout, control, kPictureWalkLimit) && LogHas(line, count, 30);
    };
    bool mainMenu = false, chooser = false, previewed = false, editing = false, tip = false, palette = false,
         kindTip = false;
    std::optional<pointer_walk::DrawnControl> preview;
    platform::image::Image chooserPicture, toolBarPicture, palettePicture;
    const ProgramRun run = RunProgram(
        {}, desktop.Environment(), "Front end: IntroMenu",
        std::chrono::milliseconds(0), std::string(FLIMBS_GAME_DIR) + "/Bin/FlimbsGame", [&] {
            mainMenu = PassIntroToMainMenu(d, 10);
            chooser = mainMenu && click("Extras", "Front end: Extra Menu", 1) &&
                      click("Level Editor", "Front end: premap_menu", 1);
            previewed = chooser && LogHas("Created preview for Level\\", 1, 60);
            // The frames that take the preview and show it: pictures until the level's own shows
            // where the chooser draws it. (A picture takes no input: found by name, not as a
            // control to press.)
            const auto shownBy = std::chrono::steady_clock::now() + kPictureWalkLimit;
            while (previewed && std::chrono::steady_clock::now() < shownBy) {
                for (const pointer_walk::DrawnControl& control : pointer_walk::ReadLayout(layout).controls)
                    if (control.name == "PREVIEW_IMG")
                        preview = control;
                if (preview) {
                    chooserPicture = GrabScreen(d, "level-chooser.png");
                    if (SlateShare(chooserPicture, *preview) < 0.5)
                        break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            }
            editing = chooser && click("New", "Level editor: a new level", 1);
            // At rest on a button, its name and key show in the tooltip.
            tip = editing && pointer_walk::PointAtControl(d, layout, "tool_add-trap", kPictureWalkLimit) &&
                  TipShown(layout, "Add Contraption (F4)");
            if (tip)
                toolBarPicture = GrabScreen(d, "editor-toolbar.png");
            palette = tip && pointer_walk::ClickControl(d, layout, "tool_add-trap", kPictureWalkLimit) &&
                      Drawn(layout, "add_trap_35");
            // The palette over the level view takes the pointer: its kinds name themselves.
            kindTip = palette && pointer_walk::PointAtControl(d, layout, "add_trap_35", kPictureWalkLimit) &&
                      TipShown(layout, "Sky");
            if (palette)
                palettePicture = GrabScreen(d, "add-contraption.png");
        });
    EXPECT_TRUE(mainMenu) << run.log;
    EXPECT_TRUE(chooser) << run.log;
    EXPECT_TRUE(previewed) << run.log;
    EXPECT_TRUE(preview.has_value());
    if (preview) {
        EXPECT_LT(SlateShare(chooserPicture, *preview), 0.5)
            << "the preview is the level's, not the no-picture tile, in the last picture of "
            << kPictureWalkLimit.count() << " s";
    }
    EXPECT_TRUE(editing) << run.log;
    EXPECT_TRUE(tip) << ReadFile(layout);
    EXPECT_TRUE(palette) << ReadFile(layout);
    EXPECT_TRUE(kindTip) << ReadFile(layout);
    EXPECT_GT(toolBarPicture.width, 0);
    EXPECT_GT(palettePicture.width, 0);
}

// A new player: "-l s_dm_first_steps" holds the level's intro over the HUD; Return starts
// it, and the level plays under its sky, not on black.
TEST(Journey, ANewPlayersFirstLevelHasASky)
{
    WALK_ON_DESKTOP(desktop, "1024x768x24", false, "Xvfb", "xdotool", "ffmpeg");
    const std::string& d = desktop.Display();
    UsePlayerWindowFilling1024x768();
    const std::string& layout = desktop.Layout();
    bool started = false, viewDrawn = false;
    double black = 1.0;
    platform::image::Image hud, sky;
    const ProgramRun run = RunProgram(
        {"-l", "s_dm_first_steps"}, desktop.Environment(),
        "Game Map and Info loaded successfully!", std::chrono::milliseconds(0),
        std::string(FLIMBS_GAME_DIR) + "/Bin/FlimbsGame", [&] {
            // The game view drawn (under the intro) before the HUD's picture.
            viewDrawn = Drawn(layout, "MOUSEPORT");
            hud = GrabScreen(d, "hud-fresh-player.png");
            started = OnWindow(d, Keys("Return"));
            // Pictures until the upper middle of the view, above the ground, shows its sky.
            const auto skyBy = std::chrono::steady_clock::now() + kPictureWalkLimit;
            while (started && black >= 0.05 && std::chrono::steady_clock::now() < skyBy) {
                sky = GrabScreen(d, "first-steps-sky.png");
                black = BlackShare(sky, 200, 80, 824, 300);
                if (black >= 0.05)
                    std::this_thread::sleep_for(std::chrono::milliseconds(250));
            }
        });
    EXPECT_TRUE(viewDrawn) << ReadFile(layout);
    EXPECT_TRUE(started) << run.log;
    ASSERT_GT(sky.width, 0);
    // The upper middle of the view, above the ground: sky, not black.
    EXPECT_LT(black, 0.05) << "black share of the sky in the last picture of " << kPictureWalkLimit.count() << " s";
    EXPECT_GT(hud.width, 0);
}
