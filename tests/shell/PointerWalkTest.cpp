#include "app/Log.h"
#include "app/UserFolders.h"
#include "media/PngFile.h"
#include "platform/image/ImageCodec.h"
#include "tests/support/GameDesktop.h"
#include "tests/support/PointerWalk.h"
#include "tests/support/WalkDesktop.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace game_desktop;

// Tests side by side never take one display number, even when their X servers run in
// network namespaces of their own (where the servers' own checks do not see each other):
// a number is held while its claim is open, by another process too, and free once closed.
TEST(DisplayClaim, AClaimedNumberIsNobodyElsesUntilItIsClosed)
{
    int first = -1, second = -1;
    const int one = ClaimDisplayNumber(first);
    ASSERT_GE(one, 0);
    const int two = ClaimDisplayNumber(second, one - 1);
    ASSERT_GE(two, 0);
    EXPECT_NE(two, one) << "the search from the claimed number goes past it";
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    if (child == 0) {
        int claim = -1;
        const int number = ClaimDisplayNumber(claim, one - 1);
        _exit(write(report[1], &number, sizeof number) == sizeof number ? 0 : 1);
    }
    close(report[1]);
    int other = -1;
    EXPECT_EQ(read(report[0], &other, sizeof other), ssize_t(sizeof other));
    close(report[0]);
    waitpid(child, nullptr, 0);
    EXPECT_GE(other, 0);
    EXPECT_NE(other, one);
    EXPECT_NE(other, two);
    close(first);
    int again = -1;
    EXPECT_EQ(ClaimDisplayNumber(again, one - 1), one) << "free again once its claim is closed";
    close(again);
    close(second);
}

// A person on a 1280 x 720 desktop under a window manager: the main menu's "Extras" is
// found where it is drawn, reachable, and the real pointer's click on it opens the Extra menu.
TEST(PointerWalk, ClickingADrawnMainMenuRowOpensIt)
{
    WALK_ON_DESKTOP(desktop, "1280x720x24", true, "Xvfb", "xdotool");
    const std::string& d = desktop.Display();
    const std::string& layout = desktop.Layout();
    UseWalker(1024, 600);
    bool onMainMenu = false, clicked = false, extras = false;
    pointer_walk::DrawnLayout seen;
    const ProgramRun run = RunProgram(
        {}, desktop.Environment(), "Front end: IntroMenu",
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

namespace {

// The game's own screenshot (F12) of what the window shows now, kept as
// "<game folder>/screens/<name>.png"; false when none came.
bool KeepScreenshot(WalkDesktop& desktop, const std::string& name)
{
    const std::optional<platform::image::Image> shot = desktop.Shot(std::chrono::seconds(20));
    return shot && KeepPicture(*shot, "screens/" + name + ".png");
}

// A game on a 1280 x 720 desktop under openbox, as large as the desktop (the window shrinks
// into the work area), on its main menu; `walk` runs while it does.
ProgramRun RunOnDesktop(const WalkDesktop& desktop, const std::function<void()>& walk)
{
    UseWalker(1280, 720);
    return RunProgram({}, desktop.Environment(), "Front end: IntroMenu", std::chrono::milliseconds(0), {}, [&] {
        bool onMainMenu = false;
        for (int attempt = 0; attempt < 10 && !onMainMenu; ++attempt)
            onMainMenu = OnWindow(desktop.Display(), Keys("space")) && LogHas("Front end: main_menu", 1, 10);
        if (onMainMenu)
            walk();
    });
}

constexpr auto kStep = std::chrono::seconds(30);
// Keys that empty a one-line field the pointer has put the caret in.
constexpr const char* kClearField = "End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace "
                                    "BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace";

} // namespace

// Tournaments with the real pointer on a 1280 x 720 desktop under openbox: Find Tournament
// opens the server browser (and the game goes on), Host Tournament's "Start level" loads
// the level.
TEST(PointerWalk, FindAndHostATournament)
{
    WALK_ON_DESKTOP(desktop, "1280x720x24", true, "Xvfb", "xdotool", "openbox");
    const std::string& d = desktop.Display();
    const std::string& layout = desktop.Layout();
    using pointer_walk::ClickControl;
    using pointer_walk::WaitForControl;
    bool browser = false, browserShot = false, back = false, host = false, hostShot = false, loaded = false;
    const ProgramRun run = RunOnDesktop(desktop, [&] {
        browser = ClickControl(d, layout, "Tournaments", kStep) && LogHas("Front end: multiplayer_menu", 1, 20) &&
                  ClickControl(d, layout, "Find Tournament", kStep) && WaitForControl(layout, "EARTH_EXIT", kStep);
        browserShot = browser && KeepScreenshot(desktop, "find-tournament");
        back = browser && ClickControl(d, layout, "EARTH_EXIT", kStep);
        if (back && !WaitForControl(layout, "Host Tournament", std::chrono::seconds(10)))
            back = ClickControl(d, layout, "Tournaments", kStep);
        host = back && ClickControl(d, layout, "Host Tournament", kStep) &&
               LogHas("Front end: server_menu", 1, 20) && WaitForControl(layout, "Start level", kStep);
        // A free port: nothing of the machine's own is disturbed.
        host = host && ClickControl(d, layout, "serverport", kStep) &&
               OnWindow(d, Keys(std::string(kClearField) + " 0 Return"));
        hostShot = host && KeepScreenshot(desktop, "host-tournament");
        loaded = host && ClickControl(d, layout, "Start level", kStep) &&
                 LogHas("Game Map and Info loaded successfully!", 1, 60);
        if (loaded)
            KeepScreenshot(desktop, "hosted-level");
    });
    EXPECT_TRUE(browser) << ReadFile(layout) << run.log;
    EXPECT_TRUE(browserShot);
    EXPECT_TRUE(back) << ReadFile(layout);
    EXPECT_TRUE(host) << ReadFile(layout) << run.log;
    EXPECT_TRUE(hostShot);
    EXPECT_TRUE(loaded) << run.log;
    EXPECT_NE(run.log.find("does not fit the work area"), std::string::npos) << run.log;
    EXPECT_EQ(run.errors.find("AddressSanitizer"), std::string::npos) << run.errors;
}

// Direct Connect with the real pointer: its Back and Connect are on screen, and Connect to
// a port of this machine where nobody listens ends in "Connect Error".
TEST(PointerWalk, DirectConnectConnects)
{
    WALK_ON_DESKTOP(desktop, "1280x720x24", true, "Xvfb", "xdotool", "openbox");
    const std::string& d = desktop.Display();
    const std::string& layout = desktop.Layout();
    using pointer_walk::ClickControl;
    using pointer_walk::WaitForControl;
    bool open = false, typed = false, answered = false, shot = false;
    const ProgramRun run = RunOnDesktop(desktop, [&] {
        open = ClickControl(d, layout, "Tournaments", kStep) && LogHas("Front end: multiplayer_menu", 1, 20) &&
               ClickControl(d, layout, "Direct Connect", kStep) && WaitForControl(layout, "Back", kStep) &&
               WaitForControl(layout, "Connect", kStep);
        typed = open && ClickControl(d, layout, "ip", kStep) &&
                OnWindow(d, Keys(kClearField) + " && xdotool type --window \"$w\" 127.0.0.1") &&
                ClickControl(d, layout, "port", kStep) &&
                OnWindow(d, Keys(std::string(kClearField) + " 1"));
        answered = typed && ClickControl(d, layout, "Connect", kStep);
        // The status is a label: shown, not pressed.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (answered && std::chrono::steady_clock::now() < deadline) {
            const auto seen = pointer_walk::ReadLayout(layout).controls;
            if (std::any_of(seen.begin(), seen.end(), [](const auto& c) { return c.caption == "Connect Error"; }))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        answered = answered && std::chrono::steady_clock::now() < deadline;
        shot = answered && KeepScreenshot(desktop, "direct-connect");
    });
    EXPECT_TRUE(open) << ReadFile(layout) << run.log;
    EXPECT_TRUE(typed) << ReadFile(layout);
    EXPECT_TRUE(answered) << ReadFile(layout) << run.log;
    EXPECT_TRUE(shot);
}

// A player makes an avatar with the real pointer on a 1280 x 720 desktop: Options, New, a
// click on the "happy" eyes, Scale Up twice, Save and Apply, Okay; then Pilgrimage shows the
// planet with the new face (build/screens/avatar-edited.png). The saved avatar holds the
// eyes picked.
TEST(PointerWalk, AnAvatarMadeInTheEditorIsShownOnThePlanet)
{
    WALK_ON_DESKTOP(desktop, "1280x720x24", true, "Xvfb", "xdotool", "openbox");
    const std::string& d = desktop.Display();
    const std::string& layout = desktop.Layout();
    std::error_code ignored;
    const std::filesystem::path saved = GetUserPath("User\\AvatarsData");
    std::filesystem::remove_all(saved, ignored);
    bool editor = false, picked = false, scaled = false, applied = false, planet = false, pictured = false;
    const ProgramRun run = RunOnDesktop(desktop, [&] {
        if (!pointer_walk::ClickControl(d, layout, "Options", kStep) || !pointer_walk::ClickControl(d, layout, "New", kStep))
            return;
        editor = pointer_walk::WaitForControl(layout, "avatar_parts", kStep).has_value();
        // A part's cell is drawn whole; the layout's press test knows only the stock controls,
        // so the cell is clicked where it is drawn.
        if (editor)
            for (const pointer_walk::DrawnControl& cell : pointer_walk::ReadLayout(layout).controls)
                if (cell.name == "eyes_happy" && cell.whole && !picked)
                    picked = OnWindow(d, PointAt(cell.CentreX(), cell.CentreY()) + " && sleep 0.3 && xdotool click --window \"$w\" 1");
        scaled = picked && pointer_walk::ClickControl(d, layout, "ctrl-sizeup.png", kStep) &&
                 pointer_walk::ClickControl(d, layout, "ctrl-sizeup.png", kStep);
        KeepScreenshot(desktop, "avatar-editor-walk");
        applied = scaled && pointer_walk::ClickControl(d, layout, "Save and Apply", kStep) &&
                  pointer_walk::ClickControl(d, layout, "Okay", kStep);
        planet = applied && pointer_walk::ClickControl(d, layout, "Pilgrimage", kStep) &&
                 LogHas("Worldmap loaded", 1, 60);
        if (planet) {
            std::this_thread::sleep_for(std::chrono::seconds(3)); // the planet's windows fly in
            pictured = KeepScreenshot(desktop, "avatar-edited");
        }
    });
    EXPECT_TRUE(editor) << run.log;
    EXPECT_TRUE(picked) << ReadFile(layout);
    EXPECT_TRUE(scaled);
    EXPECT_TRUE(applied) << run.log;
    EXPECT_TRUE(planet) << run.log;
    EXPECT_TRUE(pictured);
    // The avatar saved: a gzip XML file naming the eyes picked.
    std::string text;
    for (auto it = std::filesystem::directory_iterator(saved, ignored); it != std::filesystem::directory_iterator(); ++it)
        if (it->path().extension() == ".flevel")
            text += CommandOutput("gzip -dc '" + it->path().string() + "' 2>/dev/null");
    EXPECT_NE(text.find("eyes_happy"), std::string::npos) << text.substr(0, 400);
}

// A level someone sent, opened from outside the level folders (as a double-click on the file
// does): the game asks whether to copy it into the player's level folder; "Yes", pressed with
// the real pointer, copies it there and opens it in the editor
// (build/screens/sent-level-copied-into-editor.png).
TEST(PointerWalk, ALevelSentFromElsewhereIsCopiedInAndOpened)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("openbox"))
        GTEST_SKIP() << "needs Xvfb, xdotool and openbox (tools/setup.sh installs them)";
    VirtualDisplay display("1280x720x24", true);
    ASSERT_TRUE(display.HasWindowManager());
    const std::string d = display.Name();
    const std::string layout = GetUserRoot() + "/layout.txt";
    std::error_code ignored;
    std::filesystem::remove(layout, ignored);
    const std::filesystem::path sent = std::filesystem::temp_directory_path() / "flimbs-walk-sent" / "m_dm_walk_sent.flevel";
    std::filesystem::create_directories(sent.parent_path());
    std::filesystem::copy_file(std::string(FLIMBS_GAME_DIR) + "/Level/m_dm_three_hills.flevel", sent,
                               std::filesystem::copy_options::overwrite_existing);
    const std::string copied = GetUserPath("Level\\m_dm_walk_sent.flevel");
    std::filesystem::remove(copied, ignored);
    WriteText(GetUserPath("Cache\\Settings\\global_config.xml"),
              "<flimbs-config><last-profile>walker</last-profile><res-x>1280</res-x><res-y>720</res-y></flimbs-config>");
    WriteText(GetUserPath("Profiles\\walker.xml"),
              "<flimbs-profile><settings><fullscreen>0</fullscreen></settings></flimbs-profile>");
    bool opened = false, shot = false;
    const ProgramRun run = RunProgram({"-e", sent.string()}, {"SDL_VIDEODRIVER=x11", "DISPLAY=" + d, "FLIMBS_LAYOUT_OUT=" + layout},
                                      "Open Level: The level", std::chrono::milliseconds(0), {}, [&] {
                                          opened = pointer_walk::ClickControl(d, layout, "Yes", kStep) &&
                                                   LogHas("Level editor: editing [Level\\m_dm_walk_sent.flevel]", 1, 30);
                                          // The editor drawn with its tool bar: the desktop as a picture.
                                          if (opened && pointer_walk::WaitForControl(layout, "tool_help", kStep) && OnPath("ffmpeg")) {
                                              const std::string file = std::string(FLIMBS_GAME_DIR) + "/screens/sent-level-copied-into-editor.png";
                                              std::filesystem::create_directories(std::filesystem::path(file).parent_path());
                                              const std::string grab = "ffmpeg -loglevel error -y -f x11grab -video_size 1280x720 -i " + d +
                                                                       " -frames:v 1 '" + file + "' >/dev/null 2>&1";
                                              shot = std::system(grab.c_str()) == 0 && std::filesystem::exists(file);
                                          }
                                      });
    EXPECT_TRUE(opened) << ReadFile(layout) << run.log;
    EXPECT_TRUE(shot || !OnPath("ffmpeg"));
    EXPECT_NE(run.log.find("copied into the level folder as [" + copied + "]"), std::string::npos) << run.log;
    EXPECT_TRUE(std::filesystem::exists(copied));
    EXPECT_TRUE(std::filesystem::exists(sent)) << "the sent file stays where it was";
    EXPECT_EQ(run.errors.find("AddressSanitizer"), std::string::npos) << run.errors;
    std::filesystem::remove(copied, ignored);
    std::filesystem::remove_all(sent.parent_path(), ignored);
}
