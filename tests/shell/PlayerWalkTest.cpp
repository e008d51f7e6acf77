// A person playing a level with the real pointer, on a 1280 x 720 desktop under a window
// manager: a walking flimb found in the picture is clicked once, the belt opens around it,
// the pointer rests on the belt's Drill slot (build/belt-hover.png) and a click gives the
// order, and the flimb drills a shaft. Then the console: its key opens it, "help" lists the
// commands on the panel (build/console-help.png), and the key closes it again.
#include "app/Log.h"
#include "app/UserFolders.h"
#include "platform/image/ImageCodec.h"
#include "tests/support/GameDesktop.h"
#include "tests/support/PointerWalk.h"
#include "tests/support/WalkDesktop.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using namespace game_desktop;

namespace {

using platform::image::Image;

struct Blob {
    int left = 0, top = 0, right = 0, bottom = 0; // inclusive
    int pixels = 0;
    double x = 0.0, y = 0.0; // centre of the pixels
};

int Red(uint32_t p) { return int((p >> 16) & 0xFF); }
int Green(uint32_t p) { return int((p >> 8) & 0xFF); }
int Blue(uint32_t p) { return int(p & 0xFF); }

// The flimbs' lavender bodies: red and green alike, blue well above both (the sky's green
// stands above its red). The pictures are compressed: a loose test.
bool FlimbBody(uint32_t p)
{
    return Blue(p) > 170 && Blue(p) > Green(p) + 50 && std::abs(Red(p) - Green(p)) < 30;
}

// Flimb-sized groups of body pixels inside the area, found on a grid of 4-pixel cells.
std::vector<Blob> FindFlimbs(const Image& image, int left, int top, int right, int bottom)
{
    constexpr int kCell = 4;
    const int columns = (right - left) / kCell, rows = (bottom - top) / kCell;
    std::vector<int> count(size_t(columns * rows), 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            for (int y = top + r * kCell; y < top + (r + 1) * kCell; ++y)
                for (int x = left + c * kCell; x < left + (c + 1) * kCell; ++x)
                    count[size_t(r * columns + c)] += FlimbBody(image.argb[size_t(y) * image.width + x]) ? 1 : 0;
    std::vector<bool> seen(count.size(), false);
    std::vector<Blob> blobs;
    for (size_t start = 0; start < count.size(); ++start) {
        if (seen[start] || count[start] < 3)
            continue;
        Blob blob{image.width, image.height, 0, 0, 0, 0.0, 0.0};
        std::vector<size_t> stack{start};
        seen[start] = true;
        while (!stack.empty()) {
            const size_t cell = stack.back();
            stack.pop_back();
            const int r = int(cell) / columns, c = int(cell) % columns;
            for (int y = top + r * kCell; y < top + (r + 1) * kCell; ++y)
                for (int x = left + c * kCell; x < left + (c + 1) * kCell; ++x)
                    if (FlimbBody(image.argb[size_t(y) * image.width + x])) {
                        ++blob.pixels;
                        blob.x += x;
                        blob.y += y;
                        blob.left = std::min(blob.left, x);
                        blob.top = std::min(blob.top, y);
                        blob.right = std::max(blob.right, x);
                        blob.bottom = std::max(blob.bottom, y);
                    }
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    const int nr = r + dr, nc = c + dc;
                    if (nr < 0 || nc < 0 || nr >= rows || nc >= columns)
                        continue;
                    const size_t next = size_t(nr * columns + nc);
                    if (!seen[next] && count[next] >= 3) {
                        seen[next] = true;
                        stack.push_back(next);
                    }
                }
        }
        const int width = blob.right - blob.left + 1, height = blob.bottom - blob.top + 1;
        if (blob.pixels >= 30 && width <= 60 && height <= 60) {
            blob.x /= blob.pixels;
            blob.y /= blob.pixels;
            blobs.push_back(blob);
        }
    }
    return blobs;
}

// The part (left, top, right, bottom; clipped to the picture) of a picture, kept as a file.
void KeepPart(const Image& image, const std::array<int, 4>& area, const char* file)
{
    const int left = std::max(0, area[0]), top = std::max(0, area[1]);
    const int right = std::min(image.width, area[2]), bottom = std::min(image.height, area[3]);
    if (right <= left || bottom <= top)
        return;
    Image part;
    part.width = right - left;
    part.height = bottom - top;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            part.argb.push_back(image.argb[size_t(y) * image.width + x]);
    KeepPicture(part, file);
}

// Brown ground that is gone (the background shows) between two pictures, within 40 pixels of
// a column: the shaft starts where the flimb stood when it took the order.
int DugPixels(const Image& before, const Image& after, int x, int top, int bottom)
{
    int dug = 0;
    for (int y = std::max(0, top); y < std::min(before.height, bottom); ++y)
        for (int px = std::max(0, x - 40); px < std::min(before.width, x + 40); ++px) {
            const uint32_t b = before.argb[size_t(y) * before.width + px];
            const uint32_t a = after.argb[size_t(y) * after.width + px];
            const bool ground = Red(b) > 70 && Red(b) > Blue(b) + 15;
            const bool stillGround = Red(a) > 70 && Red(a) > Blue(a) + 15;
            dug += ground && !stillGround ? 1 : 0;
        }
    return dug;
}

// The share of the pixels beside a point (from `dx`/`dy` to `right`/`bottom` pixels right of and
// below it, clear of the arrow) that differ between two pictures: the tooltip's text row when
// one was taken with the pointer resting there and the other with the pointer away.
double ChangedBeside(const Image& resting, const Image& away, int x, int y, int right, int bottom)
{
    int differ = 0, all = 0;
    for (int py = y + 22; py < std::min(resting.height, y + bottom); ++py)
        for (int px = x + 40; px < std::min(resting.width, x + right); ++px, ++all) {
            const uint32_t a = resting.argb[size_t(py) * resting.width + px];
            const uint32_t b = away.argb[size_t(py) * away.width + px];
            differ += std::abs(Red(a) - Red(b)) + std::abs(Green(a) - Green(b)) + std::abs(Blue(a) - Blue(b)) > 60;
        }
    return all ? double(differ) / all : 0.0;
}

// Polls the layout file until the tooltip shows a text that begins with `text`, whole on the
// screen; false after the limit.
bool TipShown(const std::string& layout, const std::string& text)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        for (const pointer_walk::DrawnControl& control : pointer_walk::ReadLayout(layout).controls)
            if (control.name == "tooltip" && control.caption.rfind(text, 0) == 0 && control.whole)
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

} // namespace

TEST(PlayerWalk, AWalkingFlimbClickedOnceDrillsFromTheBeltAndTheConsoleHelps)
{
    WALK_ON_DESKTOP(desktop, "1280x720x24", true, "Xvfb", "xdotool", "openbox");
    const std::string& d = desktop.Display();
    const std::string& layout = desktop.Layout();
    std::error_code ignored;
    UseWalker(1024, 600);

    // xdotool straight on the game's window, found once: a walker crosses its own width in
    // about a second, so the pointer must not wait on a window search before each step.
    std::string window;
    const auto xdotool = [&](const std::string& commands) {
        return std::system(("DISPLAY=" + d + " xdotool " + commands + " >/dev/null 2>&1").c_str()) == 0;
    };
    int shots = 0;
    using Clock = std::chrono::steady_clock;
    // A picture and the moment it shows: halfway between the key and the file.
    struct Shot {
        Image image;
        Clock::time_point at;
    };
    const auto shot = [&]() -> std::optional<Shot> {
        const Clock::time_point asked = Clock::now();
        if (window.empty() || !xdotool("key --window " + window + " F12"))
            return std::nullopt;
        std::optional<Image> image = ReadScreenshot(shots++);
        if (!image)
            return std::nullopt;
        return Shot{std::move(*image), asked + (Clock::now() - asked) / 2};
    };
    std::optional<pointer_walk::DrawnControl> view;
    std::optional<Blob> target;
    bool clicked = false, beltOpened = false, drillChosen = false, consoleClosed = false;
    int dug = 0;
    std::optional<std::pair<int, int>> ordered; // the flimb's feet on the screen as the order was logged
    bool beltShown = false;
    std::string novaBefore, novaAfter;
    double wheelChanged = -1.0;
    Image beforeDrill, afterDrill, beltHover, consoleHelp, beltPanel;
    std::array<int, 4> beltArea{};
    std::string belt;
    // The help on the panel: the red frame lines and the green rows.
    // Thin letters over the dark panel in a compressed picture: the hue, not the full colour.
    const auto red = [](int r, int g, int b) { return r > 120 && r > g + 60 && r > b + 60; };
    const auto green = [](int r, int g, int b) { return g > 120 && g > r + 60 && g > b + 60; };
    const ProgramRun run = RunProgram(
        {"-l", "s_dm_first_steps"}, desktop.Environment(),
        "Game Map and Info loaded successfully!", std::chrono::milliseconds(0), {}, [&] {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            OnWindow(d, Keys("Return")); // the level's intro bubble
            // The game view, drawn and uncovered: the flimbs walk in it.
            view = pointer_walk::WaitForControl(layout, "MOUSEPORT", std::chrono::seconds(20));
            if (!view)
                return;
            if (FILE* search = popen(("DISPLAY=" + d + " xdotool search --onlyvisible --name '^Flimbs$' 2>/dev/null").c_str(), "r")) {
                char line[64] = {};
                if (std::fgets(line, sizeof line, search))
                    window = std::to_string(std::strtoul(line, nullptr, 10));
                pclose(search);
            }
            // A walking flimb: found in two pictures a second apart; its pace and the time a
            // pointer step takes tell where it will be when the press comes in. A busy machine
            // can delay a picture or the press, so a miss is aimed again, as a player would.
            double x = 0.0, y = 0.0;
            for (int aim = 0; aim < 4 && !beltOpened; ++aim) {
                target.reset();
                for (int attempt = 0; attempt < 20 && !target; ++attempt) {
                    const std::optional<Shot> first = shot();
                    std::this_thread::sleep_for(std::chrono::milliseconds(700));
                    const std::optional<Shot> second = shot();
                    if (!first || !second)
                        continue;
                    if (attempt == 0)
                        KeepPicture(second->image, "walk-view.png");
                    const int left = view->left + 4, top = view->top + 4, right = view->right - 4, bottom = view->bottom - 4;
                    const std::vector<Blob> was = FindFlimbs(first->image, left, top, right, bottom);
                    const std::vector<Blob> is = FindFlimbs(second->image, left, top, right, bottom);
                    const double seconds = std::chrono::duration<double>(second->at - first->at).count();
                    for (const Blob& now : is) {
                        // Whole bodies only (the compressed picture may part a head from its body),
                        // far enough from the view's sides that the next steps stay inside.
                        if (target || now.bottom - now.top < 14 || now.x < view->left + 120 || now.x > view->right - 120)
                            continue;
                        for (const Blob& before : was) {
                            const double dx = now.x - before.x, dy = now.y - before.y;
                            if (target || before.bottom - before.top < 14 || std::abs(dy) > 4.0 || std::abs(dx) < 4.0 ||
                                std::abs(dx) > 100.0 * seconds)
                                continue;
                            // The press comes in a pointer step and about a frame after it is sent.
                            const Clock::time_point sent = Clock::now();
                            xdotool("mousemove --window " + window + " " + std::to_string(int(now.x)) + " " +
                                    std::to_string(int(now.y) - 80));
                            const double step = std::chrono::duration<double>(Clock::now() - sent).count();
                            const double ahead =
                                std::chrono::duration<double>(Clock::now() - second->at).count() + step + 0.1;
                            target = now;
                            // The body's centre of colour trails the feet a little.
                            x = now.x + dx / seconds * ahead + (dx > 0 ? 4.0 : -4.0);
                            y = now.y;
                            beforeDrill = second->image;
                        }
                    }
                }
                if (!target)
                    return;
                if (x <= view->left || x >= view->right || y <= view->top || y >= view->bottom)
                    continue;
                const int opened = LogCount("Belt opened for flimb");
                clicked = xdotool("mousemove --window " + window + " " + std::to_string(int(x)) + " " + std::to_string(int(y)) +
                                  " click --window " + window + " 1");
                beltOpened = clicked && LogHas("Belt opened for flimb", opened + 1, 5);
            }
            if (!beltOpened)
                return;
            // The belt opened around the pointer; its Drill slot lies straight below the centre.
            const std::string log = ReadFile(LogFilePath());
            std::smatch centre;
            const std::string tail = log.substr(log.rfind("Belt opened for flimb"));
            if (!std::regex_search(tail, centre, std::regex(R"(at \((-?\d+), (-?\d+)\))")))
                return;
            belt = centre[0].str();
            const int cx = std::stoi(centre[1].str()), cy = std::stoi(centre[2].str());
            xdotool("mousemove --window " + window + " " + std::to_string(cx) + " " + std::to_string(cy + 70));
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            if (auto hover = shot())
                beltHover = hover->image;
            drillChosen = xdotool("click --window " + window + " 1") && LogHas("Belt: Drill for flimb", 1, 5);
            // The log gives where the flimb's feet stood as it took the order: the shaft starts there.
            if (drillChosen) {
                const std::string orders = ReadFile(LogFilePath());
                const size_t at = orders.rfind("Belt: Drill for flimb");
                const std::string line = at == std::string::npos ? std::string() : orders.substr(at);
                std::smatch feet;
                if (std::regex_search(line, feet, std::regex(R"(^Belt: Drill for flimb -?\d+ at \((-?\d+), (-?\d+)\))")))
                    ordered = {std::stoi(feet[1].str()), std::stoi(feet[2].str())};
            }
            // The shaft grows as fast as the game runs: pictures until it is deep enough, within 45 s.
            const auto digDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(45);
            while (ordered && dug <= 60 && std::chrono::steady_clock::now() < digDeadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                if (auto drilled = shot()) {
                    afterDrill = drilled->image;
                    dug = DugPixels(beforeDrill, afterDrill, ordered->first, ordered->second + 3, ordered->second + 40);
                }
            }
            // The HUD's belt shows the morphs the level gives, with their counts: its buttons
            // open once the level runs, and the picture of the right panel is kept.
            beltShown = LogHas("Belt button Drill shown for group", 1, 10);
            const pointer_walk::DrawnLayout drawn = pointer_walk::ReadLayout(layout);
            const std::optional<pointer_walk::DrawnControl> first = pointer_walk::FindReachable(drawn, "MORPH_Doppel");
            const std::optional<pointer_walk::DrawnControl> last = pointer_walk::FindReachable(drawn, "MORPH_Lop");
            if (first && last)
                if (auto panel = shot()) {
                    beltPanel = panel->image;
                    beltArea = {first->left - 90, first->top - 30, last->right + 20, last->bottom + 20};
                }
            // The drilling flimb stays selected: the belt's Nova button turns it, and the
            // button's count goes down by one.
            if (const std::optional<pointer_walk::DrawnControl> nova = pointer_walk::FindReachable(drawn, "MORPH_Nova")) {
                novaBefore = nova->caption;
                xdotool("mousemove --window " + window + " " + std::to_string(nova->CentreX()) + " " +
                        std::to_string(nova->CentreY()) + " click --window " + window + " 1");
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                do {
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    if (auto now = pointer_walk::FindReachable(pointer_walk::ReadLayout(layout), "MORPH_Nova"))
                        novaAfter = now->caption;
                } while (novaAfter == novaBefore && std::chrono::steady_clock::now() < until);
            }
            // The wheel with the right button held zooms the view in: most of the view's
            // picture changes (the flimbs walking alone change a little of it).
            if (view) {
                const int cx = (view->left + view->right) / 2, cy = (view->top + view->bottom) / 2;
                xdotool("mousemove --window " + window + " " + std::to_string(cx) + " " + std::to_string(cy));
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                std::optional<Shot> before = shot();
                xdotool("mousedown --window " + window + " 3 click --window " + window + " 4 click --window " + window +
                        " 4 click --window " + window + " 4 mouseup --window " + window + " 3");
                // Pictures until most of the view changed, within 3 s.
                const auto zoomDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
                while (before && wheelChanged <= 0.2 && std::chrono::steady_clock::now() < zoomDeadline) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    std::optional<Shot> after = shot();
                    if (!after || before->image.width != after->image.width || before->image.height != after->image.height)
                        continue;
                    int changed = 0, all = 0;
                    for (int y = view->top + 4; y < std::min(view->bottom - 4, after->image.height); y += 2)
                        for (int x = view->left + 4; x < std::min(view->right - 4, after->image.width); x += 2) {
                            const uint32_t a = before->image.argb[size_t(y) * before->image.width + x];
                            const uint32_t b = after->image.argb[size_t(y) * after->image.width + x];
                            const int d = std::abs(Red(a) - Red(b)) + std::abs(Green(a) - Green(b)) + std::abs(Blue(a) - Blue(b));
                            changed += d > 40 ? 1 : 0;
                            ++all;
                        }
                    wheelChanged = all ? double(changed) / all : 0.0;
                }
            }
            // The console: its key opens it, "help" answers on the panel, the key closes it.
            OnWindow(d, "xdotool key --window \"$w\" grave && sleep 0.5 && xdotool type --window \"$w\" --delay 60 help"
                        " && xdotool key --window \"$w\" Return");
            // Pictures until the help's closing frame shows, within 15 s.
            const auto helpDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
            do {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                if (auto help = shot())
                    consoleHelp = help->image;
            } while ((consoleHelp.width == 0 ||
                      Share(consoleHelp, 0, 0, consoleHelp.width, consoleHelp.height / 2, red) <= 0.0002) &&
                     std::chrono::steady_clock::now() < helpDeadline);
            consoleClosed = OnWindow(d, "xdotool key --window \"$w\" grave && sleep 0.5");
        });
    KeepPicture(beltHover, "belt-hover.png");
    KeepPicture(consoleHelp, "console-help.png");
    KeepPart(beltPanel, beltArea, "screens/hud-belt-in-level.png");
    ASSERT_TRUE(view.has_value()) << ReadFile(layout);
    ASSERT_TRUE(target.has_value()) << "no walking flimb found in the view";
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(beltOpened) << "one click on the walking flimb opens the belt\n" << run.log;
    EXPECT_TRUE(drillChosen) << belt << "\n" << run.log;
    ASSERT_TRUE(ordered.has_value()) << "the order's line names where the flimb stood\n" << run.log;
    EXPECT_GT(dug, 60) << "the shaft within 40 pixels of where the flimb stood at the order, (" << ordered->first
                       << ", " << ordered->second << "); the flimb was seen at (" << int(target->x) << ", " << target->bottom
                       << ") before the press";
    EXPECT_TRUE(beltShown) << "the belt's Drill button opens in the level";
    EXPECT_GT(beltPanel.width, 0) << "the belt's buttons drawn in the right panel";
    ASSERT_FALSE(novaBefore.empty()) << "the Nova button shows its count";
    EXPECT_EQ(novaAfter, std::to_string(std::stoi(novaBefore) - 1)) << "a Nova given from the belt";
    EXPECT_GT(wheelChanged, 0.2) << "the wheel with the right button held zooms the view";
    ASSERT_GT(consoleHelp.width, 0);
    EXPECT_GT(Share(consoleHelp, 0, 0, consoleHelp.width, consoleHelp.height / 2, green), 0.002) << "help rows";
    EXPECT_GT(Share(consoleHelp, 0, 0, consoleHelp.width, consoleHelp.height / 2, red), 0.0002) << "help's closing frame";
    EXPECT_TRUE(consoleClosed);
}

// The HUD's controls explain themselves: with the real pointer resting on a control its
// skinned tooltip shows beside the pointer, over the panels (the picture beside the pointer
// differs from the one taken with the pointer away). build/tip-SPEED_SLIDER.png is kept.
TEST(PlayerWalk, HudControlsShowTheirTipsUnderTheRealPointer)
{
    WALK_ON_DESKTOP(desktop, "1280x720x24", true, "Xvfb", "xdotool", "openbox");
    const std::string& d = desktop.Display();
    const std::string& layout = desktop.Layout();
    std::error_code ignored;
    UseWalker(1024, 600);
    const std::vector<std::string> names{"SPEED_SLIDER", "setcheckpoint", "MinimapCheckBox", "stamp"};
    std::vector<double> changed(names.size(), -1.0);
    const auto shot = [&] { return desktop.Shot(); };
    const ProgramRun run = RunProgram(
        {"-l", "s_dm_first_steps"}, desktop.Environment(),
        "Game Map and Info loaded successfully!", std::chrono::milliseconds(0), {}, [&] {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            OnWindow(d, Keys("Return")); // the level's intro bubble
            const auto view = pointer_walk::WaitForControl(layout, "MOUSEPORT", std::chrono::seconds(20));
            if (!view)
                return;
            for (size_t i = 0; i < names.size(); ++i) {
                const auto control = pointer_walk::WaitForControl(layout, names[i], std::chrono::seconds(10));
                if (!control)
                    continue;
                // First away in the sky of the game view, where nothing has a tip.
                OnWindow(d, PointAt((view->left + view->right) / 2, view->top + 40));
                const std::optional<Image> away = shot();
                if (!away || !pointer_walk::PointAtControl(d, layout, names[i], std::chrono::seconds(10)))
                    continue;
                // Then resting on the control: pictures until the tip's text row shows beside
                // the pointer (past the tip's delay), within 10 s.
                const int x = control->CentreX(), y = control->CentreY();
                std::optional<Image> resting;
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                do {
                    if (std::optional<Image> picture = shot()) {
                        resting = std::move(picture);
                        changed[i] = ChangedBeside(*resting, *away, x, y, 90, 40);
                    }
                } while (changed[i] <= 0.15 && std::chrono::steady_clock::now() < until);
                if (i == 0 && resting)
                    KeepPicture(*resting, "tip-SPEED_SLIDER.png");
            }
        });
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_GT(changed[i], 0.15) << names[i] << ": the tooltip beside the pointer, in the last picture of 10 s"
                                    << " (-1: not reached)";
}

// A new player's first screen: "(what is this?)" beside the password explains itself under
// the real pointer, its tip over everything on the screen (build/new-user-prompt.png).
TEST(PlayerWalk, TheNewUserPromptExplainsThePassword)
{
    WALK_ON_DESKTOP(desktop, "1280x720x24", true, "Xvfb", "xdotool", "openbox");
    const std::string& d = desktop.Display();
    const std::string& layout = desktop.Layout();
    std::error_code ignored;
    std::filesystem::remove(GetUserPath("Cache\\Settings\\global_config.xml"), ignored);
    const auto shot = [&] { return desktop.Shot(); };
    std::optional<pointer_walk::DrawnControl> help;
    double changed = -1.0;
    Image resting;
    const ProgramRun run = RunProgram(
        {}, desktop.Environment(), "Front end: PromptForNewUser",
        std::chrono::milliseconds(0), {}, [&] {
            // A label takes no presses: it is found drawn whole in the layout, not as a
            // control a press reaches.
            const auto findHelp = [&] {
                for (const pointer_walk::DrawnControl& c : pointer_walk::ReadLayout(layout).controls)
                    if (c.name == "help_label" && c.whole)
                        return std::optional<pointer_walk::DrawnControl>(c);
                return std::optional<pointer_walk::DrawnControl>();
            };
            if (!pointer_walk::WaitForControl(layout, "profile", std::chrono::seconds(60)))
                return;
            // The prompt slides into place: the label is whole once it has arrived (a game
            // starved of processor time may take long).
            // It has arrived when two readings of the layout a moment apart draw it in one place.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            std::optional<pointer_walk::DrawnControl> before;
            while (std::chrono::steady_clock::now() < until) {
                help = findHelp();
                if (help && before && help->left == before->left && help->top == before->top)
                    break;
                before = help;
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            }
            const std::optional<Image> away = shot();
            if (!help || !OnWindow(d, PointAt(help->CentreX(), help->CentreY())))
                return;
            // Pictures until the tip's text row shows beside the pointer (past the tip's delay),
            // within 10 s.
            const auto tipBy = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (away && changed <= 0.15 && std::chrono::steady_clock::now() < tipBy)
                if (const std::optional<Image> over = shot()) {
                    resting = *over;
                    changed = ChangedBeside(*over, *away, help->CentreX(), help->CentreY(), 140, 60);
                }
        });
    KeepPicture(resting, "new-user-prompt.png");
    ASSERT_TRUE(help.has_value()) << ReadFile(layout) << run.log;
    EXPECT_GT(changed, 0.15) << "the tip beside the pointer, in the last picture of 10 s (-1: none taken)";
}

// The campaign with the real pointer on a 1280 x 720 screen, First Steps won before: the
// main menu's Pilgrimage, the ribbon's first FlimbMaster, its door; the map reopens the last
// puzzle played in its preview (build/screens/campaign-map-after-win.png), and the pointer
// resting on Play shows "Play this puzzle" in the skinned tooltip (build/map-play-tip-walk.png).
TEST(PlayerWalk, ThePreviewsPlayExplainsItselfOnTheCampaignMap)
{
    WALK_ON_DESKTOP(desktop, "1280x720x24", true, "Xvfb", "xdotool", "openbox");
    const std::string& d = desktop.Display();
    const std::string& layout = desktop.Layout();
    UseWalker(1280, 720,
              "<flimbmasters><flimbmaster name=\"The Gardener\"><intro_viewed>1</intro_viewed>"
              "<last_level_played>s_dm_first_steps.flevel</last_level_played></flimbmaster></flimbmasters>"
              "<singleplayer_stats qdots_total=\"0\" medallion_total=\"0\" points_total=\"10\" "
              "playtime_total=\"0\"><level filename=\"s_dm_first_steps\" nAttempts=\"1\" nPasses=\"1\"/>"
              "</singleplayer_stats>");
    std::string reached, lastLayout;
    const auto step = [&](const char* what, bool done) {
        if (done)
            reached = what;
        else
            lastLayout = ReadFile(layout);
        return done;
    };
    const ProgramRun run = RunProgram(
        {}, desktop.Environment(), "Front end: IntroMenu",
        std::chrono::milliseconds(0), {}, [&] {
            for (int attempt = 0; attempt < 10 && reached.empty(); ++attempt)
                if (OnWindow(d, Keys("space")) && WaitForText(LogFilePath(), "Front end: main_menu", std::chrono::seconds(2)))
                    reached = "main menu";
            if (reached.empty())
                return;
            if (!step("planet", pointer_walk::ClickControl(d, layout, "Pilgrimage", std::chrono::seconds(20)) &&
                                    WaitForText(LogFilePath(), "Worldmap loaded", std::chrono::seconds(60))) ||
                !step("FlimbMaster", pointer_walk::ClickControl(d, layout, "The Gardener", std::chrono::seconds(30))) ||
                !step("map", pointer_walk::ClickControl(d, layout, "portrait", std::chrono::seconds(30))) ||
                !step("preview", pointer_walk::WaitForControl(layout, "PLAY", std::chrono::seconds(60)).has_value()))
                return;
            // The preview has risen; the picture before the pointer goes to Play.
            std::this_thread::sleep_for(std::chrono::seconds(1));
            if (const std::optional<Image> picture = desktop.Shot()) {
                std::error_code made;
                std::filesystem::create_directories(std::string(FLIMBS_GAME_DIR) + "/screens", made);
                KeepPicture(*picture, "screens/campaign-map-after-win.png");
            }
            // Its tab stands clear of the FlimbMaster's window.
            if (!step("the Preview tab", pointer_walk::WaitForControl(layout, "Preview", std::chrono::seconds(10)).has_value()) ||
                !step("pointed at Play", pointer_walk::PointAtControl(d, layout, "PLAY", std::chrono::seconds(60))) ||
                !step("the tip", TipShown(layout, "Play this puzzle")))
                return;
            if (const std::optional<Image> picture = desktop.Shot())
                KeepPicture(*picture, "map-play-tip-walk.png");
        });
    EXPECT_EQ(reached, "the tip") << "the step after it did not come; the layout then:\n" << lastLayout;
}
