// Starts the game program headless and ends it the way a desktop session would.
#include "app/Log.h"
#include "app/UserFolders.h"
#include "app/XmlUtil.h"
#include "platform/image/ImageCodec.h"
#include "tests/support/GameDesktop.h"
#include "tests/support/PointerWalk.h"
#include "tests/support/WalkDesktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

using namespace game_desktop;

namespace {

// Waits up to `limit` for the child to end; a child still running then is killed. False when
// it had to be killed; `status` is its wait status either way.
bool ChildEndedWithin(pid_t child, std::chrono::milliseconds limit, int& status)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (waitpid(child, &status, WNOHANG) == child)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return false;
}

// The layout file's lines of the controls named, for a failure's message.
std::string LayoutLinesNaming(const std::string& layoutFile, const std::vector<std::string>& names)
{
    std::istringstream lines(ReadFile(layoutFile));
    std::string line, found;
    while (std::getline(lines, line))
        for (const std::string& name : names)
            if (line.find("\t" + name + "\t") != std::string::npos)
                found += "  " + line + "\n";
    return found.empty() ? "  (none of them drawn)\n" : found;
}

} // namespace

TEST(GameProgram, StartsRunsAndStopsInOrder)
{
    // SIGUSR1 while it runs asks for the loop's figures so far (the benchmark's measured stretch).
    const ProgramRun run = RunProgram({}, {}, "Game ready", std::chrono::milliseconds(3000), {}, [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        kill(RunningProgram(), SIGUSR1);
        EXPECT_TRUE(WaitForText(LogFilePath(), "Main loop so far: ", std::chrono::seconds(20)));
    });
    EXPECT_EQ(run.exitCode, 0);
    std::vector<std::string> startup;
    for (const char* step :
         {"Path set", "Resource loaded", "Resource indexed", "loading paramfile..", "loading graphics..",
          "loading fonts..", "loading cursors..", "loading language..", "loading sound..", "loading gamepad..",
          "loading player profile..", "loading console..", "loading keyboard..", "loading mouse..",
          "loading network..", "loading controller..", "loading landscape..", "loading flimbs..", "loading traps..",
          "loading cursors..", "loading particles..", "loading items..", "loading keybindings..", "Game ready"}) {
        const std::regex withFigure(std::string("(^|\\n)") + step + " [0-9]+\\n");
        EXPECT_TRUE(std::regex_search(run.log, withFigure)) << step;
        startup.push_back(std::string(step) + " ");
    }
    ExpectInOrder(run.log, startup);
    EXPECT_NE(run.log.find("No parameter file " + GetUserRoot() + "/params.txt\n"), std::string::npos);
    std::smatch frames;
    ASSERT_TRUE(std::regex_search(run.log, frames, std::regex("Main loop ended after ([0-9]+) frames")));
    // The loop ran; how fast it runs is the benchmarks' business.
    EXPECT_GT(std::stoi(frames[1]), 1);
    const std::regex figures("Main loop (so far:|ended after) ([0-9]+) frames, ([0-9.]+) s of CPU, ([0-9.]+) s\\n");
    std::vector<std::smatch> lines(std::sregex_iterator(run.log.begin(), run.log.end(), figures), {});
    ASSERT_EQ(lines.size(), 2u) << run.log;
    EXPECT_EQ(lines[0][1], "so far:");
    for (int field : {2, 3, 4}) // nothing counted goes back
        EXPECT_LE(std::stod(lines[0][field]), std::stod(lines[1][field])) << field;
    ExpectInOrder(run.log, {"Game ready"});
    ExpectInOrder(run.log.substr(run.log.find("Game ready")), kShutdownLines);
    EXPECT_EQ(run.log.substr(run.log.size() - kShutdownLines.back().size()), kShutdownLines.back());

    int count = 0;
    const char* const* names = UserFolderNames(count);
    EXPECT_EQ(count, 19);
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(std::filesystem::is_directory(GetUserPath(names[i]))) << names[i];
}

// The parameter file in the player's folder is read at start-up: variables set, commands
// refused, the file named in the log.
TEST(GameProgram, ReadsTheParameterFileOfThePlayersFolder)
{
    const std::string path = GetUserRoot() + "/params.txt";
    std::filesystem::create_directories(GetUserRoot());
    {
        std::ofstream file(path);
        file << "worldserver 127.0.0.1   # the local test server\nquit\nrender_bands 2\n";
    }
    const ProgramRun run = RunProgram({}, {}, "Game ready", std::chrono::milliseconds(0));
    std::filesystem::remove(path);
    EXPECT_EQ(run.exitCode, 0);
    ExpectInOrder(run.log, {"loading paramfile..", "Parameter worldserver set to 127.0.0.1\n",
                            "Console command [quit] is not run from a parameter file\n",
                            "Parameter render_bands set to 2\n", "Parameter file " + path + " read: 2 values set\n",
                            "loading graphics.."});
}

TEST(GameProgram, FailedStartShowsTheReasonShutsDownAndFails)
{
    const ProgramRun steam = RunProgram({}, {"FLIMBS_STEAM_FAIL=1"}, "", {});
    const std::string text = "Steam must be running to play this game (SteamAPI_Init() failed).";
    EXPECT_NE(steam.exitCode, 0);
    EXPECT_NE(steam.log.find(text + "\n"), std::string::npos) << steam.log;
    EXPECT_NE(steam.errors.find("[Exception] " + text), std::string::npos) << steam.errors;
    EXPECT_EQ(steam.log.find("Game ready"), std::string::npos);
    ExpectInOrder(steam.log, kShutdownLines);

    // A game folder whose Data holds no archive: the program alone, copied into it.
    const std::filesystem::path folder = GetUserRoot() + "/bare-game";
    std::filesystem::create_directories(folder / "Bin");
    std::filesystem::create_directories(folder / "Data");
    std::filesystem::copy_file(std::string(FLIMBS_GAME_DIR) + "/Bin/FlimbsGame", folder / "Bin/FlimbsGame");
    const ProgramRun archive = RunProgram({}, {}, "", {}, (folder / "Bin/FlimbsGame").string());
    EXPECT_NE(archive.exitCode, 0);
    EXPECT_NE(archive.errors.find("[Exception] Cannot open the resource archive Data\\resource.dat"),
              std::string::npos)
        << archive.errors;

    // A player folder that cannot be made is named with the system's reason, not taken for
    // the platform store's failure: the folder itself a file, or a file where Cache goes.
    const std::filesystem::path asFile = GetUserRoot() + "/home-as-file";
    { std::ofstream(asFile) << "not a folder"; }
    const std::filesystem::path cacheAsFile = GetUserRoot() + "/home-cache-file";
    std::filesystem::create_directories(cacheAsFile);
    { std::ofstream(cacheAsFile / "Cache") << "not a folder"; }
    // The platform store's folder, made by the store itself, is the player folder's too.
    const std::filesystem::path storeAsFile = GetUserRoot() + "/home-store-file";
    std::filesystem::create_directories(storeAsFile / "Cache/Settings");
    { std::ofstream(storeAsFile / "Cache/Settings/PlatformStore") << "not a folder"; }
    const struct {
        std::filesystem::path home;
        std::string text;
    } folders[] = {{asFile, "The player folder cannot be used: " + asFile.string() + " is a file, not a folder."},
                   {cacheAsFile, "The player folder cannot be used: " + (cacheAsFile / "Cache").string() +
                                     " is a file, not a folder."},
                   {storeAsFile, "The player folder cannot be used: " +
                                     (storeAsFile / "Cache/Settings/PlatformStore/cloud").string() +
                                     " cannot be made: Not a directory."}};
    for (const auto& c : folders) {
        const ProgramRun run = RunProgram({}, {"FLIMBS_HOME=" + c.home.string()}, "", {});
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.errors.find("[Exception] " + c.text), std::string::npos) << run.errors;
        EXPECT_EQ(run.errors.find("Steam must be running"), std::string::npos) << run.errors;
    }
    std::filesystem::remove(asFile);
    std::filesystem::remove_all(cacheAsFile);
    std::filesystem::remove_all(storeAsFile);
}

// On a desktop the same failure, though it comes before the video system starts, is shown in
// a box on screen: found by its title, pictured, and closed with Return as a person would.
// The folder that cannot be used holds no log either: its lines go to stderr.
TEST(GameProgram, APlayerFolderThatIsAFileIsNamedInABoxOnTheDesktop)
{
    SKIP_WALK_WITHOUT("Xvfb", "xdotool", "openbox", "xwininfo", "ffmpeg");
    std::optional<VirtualDisplay> display;
    display.emplace("1024x768x24", true);
    ASSERT_FALSE(display->Name().empty());
    ASSERT_TRUE(display->HasWindowManager());
    const std::string d = display->Name();
    const std::filesystem::path asFile = GetUserRoot() + "/home-as-file-on-screen";
    { std::ofstream(asFile) << "not a folder"; }
    const std::string picture = std::string(FLIMBS_GAME_DIR) + "/screens/player-folder-is-a-file.png";
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(picture).parent_path(), ignored);
    std::filesystem::remove(picture, ignored);

    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
    };
    std::optional<Geometry> box;
    bool grabbed = false, returnPressed = false;
    std::thread person([&] {
        // The box by its title. Its name is UTF-8, which xdotool's name search passes over;
        // xwininfo reads it.
        std::string id;
        const std::regex titled("(0x[0-9a-f]+) \"Exception\": \\(.*\\)  ([0-9]+)x([0-9]+)\\+-?[0-9]+\\+-?[0-9]+  "
                                "\\+(-?[0-9]+)\\+(-?[0-9]+)");
        for (int attempt = 0; attempt < 80 && id.empty(); ++attempt) {
            const std::string tree = CommandOutput("DISPLAY=" + d + " xwininfo -root -tree 2>/dev/null");
            std::smatch found;
            if (std::regex_search(tree, found, titled)) {
                id = found[1];
                box = Geometry{std::stoi(found[4]), std::stoi(found[5]), std::stoi(found[2]), std::stoi(found[3])};
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            }
        }
        if (!id.empty()) {
            // Grabbed once the box has drawn its face (a loaded machine draws it late), for up
            // to ten seconds.
            const auto drawn = [&] {
                std::vector<uint8_t> bytes;
                platform::image::Image image;
                if (!platform::image::ReadFileBytes(picture, bytes) ||
                    !platform::image::DecodeImage(bytes.data(), bytes.size(), image))
                    return false;
                const int right = std::min(box->x + box->width, image.width);
                const int bottom = std::min(box->y + box->height, image.height);
                return Share(image, std::max(box->x, 0), std::max(box->y, 0), right, bottom,
                             [](int r, int g, int b) { return r + g + b > 90; }) > 0.9;
            };
            for (int attempt = 0; attempt < 20 && !(grabbed && drawn()); ++attempt) {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                grabbed = std::system(("ffmpeg -loglevel error -y -f x11grab -video_size 1024x768 -i " + d +
                                       " -frames:v 1 '" + picture + "' >/dev/null 2>&1").c_str()) == 0;
            }
            returnPressed =
                std::system(("DISPLAY=" + d + " xdotool windowactivate --sync " + id + " key Return >/dev/null 2>&1").c_str()) == 0;
        }
        // A box left open holds the program (it waits for the box's process): the X server
        // goes, and the box with it.
        const std::string stillOpen = "DISPLAY=" + d + " xwininfo -root -tree 2>/dev/null | grep -q '\"Exception\":'";
        for (int wait = 0; wait < 40 && std::system(stillOpen.c_str()) == 0; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        if (std::system(stillOpen.c_str()) == 0)
            display.reset();
    });
    const ProgramRun run =
        RunProgram({}, {"FLIMBS_HOME=" + asFile.string(), "SDL_VIDEODRIVER=", "DISPLAY=" + d}, "", {});
    person.join();
    std::filesystem::remove(asFile);

    ASSERT_TRUE(box.has_value()) << "no window titled Exception\n" << run.errors;
    EXPECT_TRUE(returnPressed);
    EXPECT_NE(run.exitCode, 0);
    const std::string text = "The player folder cannot be used: " + asFile.string() + " is a file, not a folder.";
    EXPECT_NE(run.errors.find("Message box on screen: Exception: " + text + "\n"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("[Exception]"), std::string::npos) << "on screen, not only on stderr: " << run.errors;
    EXPECT_EQ(run.errors.find("could not be shown"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("Steam must be running"), std::string::npos) << run.errors;
    ExpectInOrder(run.errors, kShutdownLines);

    // The picture shows the box: its grey face with light lines of text, on the black desktop.
    ASSERT_TRUE(grabbed);
    std::vector<uint8_t> bytes;
    platform::image::Image image;
    ASSERT_TRUE(platform::image::ReadFileBytes(picture, bytes));
    ASSERT_TRUE(platform::image::DecodeImage(bytes.data(), bytes.size(), image));
    const int left = std::max(box->x, 0), top = std::max(box->y, 0);
    const int right = std::min(box->x + box->width, image.width), bottom = std::min(box->y + box->height, image.height);
    ASSERT_LT(left + 20, right);
    ASSERT_LT(top + 20, bottom);
    const auto face = [](int r, int g, int b) { return r + g + b > 90; };
    const auto lettering = [](int r, int g, int b) { return r > 160 && g > 160 && b > 160; };
    EXPECT_GT(Share(image, left, top, right, bottom, face), 0.9);
    EXPECT_GT(Share(image, left, top, right, bottom, lettering), 0.003);
    EXPECT_LT(Share(image, 0, 0, image.width, std::max(box->y - 40, 1), face), 0.1) << "the desktop around it";
}

// A quit signal while that box waits for its button ends the program: the box blocks the
// loop that would read the request, so the signal's default action holds while it is up.
TEST(GameProgram, AQuitSignalEndsTheProgramWhileItsStartFailureBoxIsUp)
{
    SKIP_WALK_WITHOUT("Xvfb", "openbox", "xwininfo");
    const std::filesystem::path asFile = GetUserRoot() + "/home-as-file-signalled";
    { std::ofstream(asFile) << "not a folder"; }
    const std::string errorsPath = GetUserRoot() + "/signalled-stderr.txt";
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        VirtualDisplay display("1024x768x24", true); // a box left behind goes with its server
        ASSERT_TRUE(display.HasWindowManager());
        const pid_t child = fork();
        if (child == 0) {
            setenv("FLIMBS_HOME", asFile.c_str(), 1);
            setenv("DISPLAY", display.Name().c_str(), 1);
            unsetenv("SDL_VIDEODRIVER");
            if (!freopen(errorsPath.c_str(), "w", stderr))
                _exit(126);
            const std::string program = std::string(FLIMBS_GAME_DIR) + "/Bin/FlimbsGame";
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(child, 0);
        const std::string boxShown = "DISPLAY=" + display.Name() + " xwininfo -root -tree 2>/dev/null | grep -q '\"Exception\":'";
        bool shown = false;
        for (int attempt = 0; attempt < 120 && !shown; ++attempt) {
            shown = std::system(boxShown.c_str()) == 0;
            if (!shown)
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        kill(child, signal);
        int status = 0;
        const bool ended = ChildEndedWithin(child, std::chrono::milliseconds(10000), status);
        const std::string errors = ReadFile(errorsPath);
        EXPECT_TRUE(shown) << errors;
        EXPECT_NE(errors.find("Message box on screen: Exception: "), std::string::npos) << errors;
        EXPECT_TRUE(ended) << "still running ten seconds after the signal";
        EXPECT_TRUE(ended && WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    }
    std::filesystem::remove(asFile);
    std::filesystem::remove(errorsPath);
}

// A player folder the game can make but not write, as a person meets it on a desktop: the
// game starts and says so in a box over the menus, with the folder and the system's reason;
// OK closes it. The folder is read-only or its disk full in a user and mount namespace made
// for the run (no privileges). The log cannot be written there either: its lines go to stderr.
TEST(GameProgram, APlayerFolderThatCannotBeWrittenIsSaidOnScreen)
{
    SKIP_WALK_WITHOUT("Xvfb", "xdotool", "openbox", "ffmpeg", "unshare");
    int namespaces = -1;
    CommandOutput("unshare -rm sh -c 'mount -t tmpfs tmpfs /mnt' 2>&1", &namespaces);
    if (namespaces != 0)
        GTEST_SKIP() << "user and mount namespaces are not available here";
    VirtualDisplay display("1280x1024x24", true);
    ASSERT_FALSE(display.Name().empty());
    ASSERT_TRUE(display.HasWindowManager());
    const std::string d = display.Name();
    const std::string home = GetUserRoot() + "/unwritable-home";
    const struct {
        const char* name;
        std::string mount; // shell commands that make `home` what the case needs
        std::string reason;
    } cases[] = {
        {"read-only", "mkdir -p " + home + " && mount --bind " + home + " " + home + " && mount -o remount,bind,ro " + home,
         "Read-only file system"},
        {"full", "mkdir -p " + home + " && mount -t tmpfs -o size=256k tmpfs " + home + " && { dd if=/dev/zero of=" +
                     home + "/filler bs=4k >/dev/null 2>&1; true; }",
         "No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The game's folders are there (a folder that cannot be made is a failure to start).
        std::filesystem::remove_all(home);
        int count = 0;
        const char* const* names = UserFolderNames(count);
        for (int i = 0; i < count; ++i) {
            std::string name = names[i];
            std::replace(name.begin(), name.end(), '\\', '/');
            std::filesystem::create_directories(home + "/" + name);
        }
        std::filesystem::create_directories(home + "/Cache/Settings/PlatformStore/cloud");
        // A player of its own, whose profile the game would save as it starts.
        WriteText(home + "/Cache/Settings/global_config.xml",
                  "<flimbs-config><last-profile>tester</last-profile></flimbs-config>");
        WriteText(home + "/Profiles/tester.xml", "<flimbs-profile/>");
        const std::string layout = pointer_walk::FreshLayoutFile();
        const std::string errorsPath = GetUserRoot() + "/unwritable-stderr.txt";
        const std::string script = c.mount + " && exec '" + std::string(FLIMBS_GAME_DIR) + "/Bin/FlimbsGame'";
        const pid_t child = fork();
        if (child == 0) {
            setenv("FLIMBS_HOME", home.c_str(), 1);
            setenv("FLIMBS_LAYOUT_OUT", layout.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("DISPLAY", d.c_str(), 1);
            if (!freopen(errorsPath.c_str(), "w", stderr))
                _exit(126);
            execlp("unshare", "unshare", "-rm", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(child, 0);
        const std::string text = "The player folder " + home + " cannot be written: " + c.reason +
                                 ". Nothing can be saved: not your progress, settings or recordings.";
        // The box drawn over the menus, uncovered, with the whole text; then a picture, and OK
        // pressed with the pointer.
        const bool shown = pointer_walk::WaitForCaption(layout, "message_text", text, std::chrono::seconds(90));
        const std::string picture =
            std::string(FLIMBS_GAME_DIR) + "/screens/player-folder-" + c.name + ".png";
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(picture).parent_path(), ignored);
        const bool grabbed = shown && std::system(("ffmpeg -loglevel error -y -f x11grab -video_size 1280x1024 -i " + d +
                                                   " -frames:v 1 '" + picture + "' >/dev/null 2>&1").c_str()) == 0;
        const bool pressed = shown && pointer_walk::ClickControl(d, layout, "OK", std::chrono::seconds(20));
        const std::string okDrawn = LayoutLinesNaming(layout, {"message_button_0"});
        // Once pressed, the box leaves the screen.
        bool closed = false;
        for (int wait = 0; pressed && wait < 100 && !closed; ++wait) {
            const pointer_walk::DrawnLayout drawn = pointer_walk::ReadLayout(layout);
            closed = std::none_of(drawn.controls.begin(), drawn.controls.end(),
                                  [](const pointer_walk::DrawnControl& control) { return control.name == "message_text"; });
            if (!closed)
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        // The main menu's first write of the settings (and the profile) fails in its turn
        // where the files are there to write.
        const bool saveFailed = c.reason != std::string("Read-only file system") || WaitForText(errorsPath, "ERROR: could not save Cache\\Settings\\global_config.xml",
                                            std::chrono::seconds(30));
        kill(child, SIGTERM);
        int status = 0;
        const bool ended = ChildEndedWithin(child, std::chrono::milliseconds(60000), status);
        const std::string errors = ReadFile(errorsPath);
        EXPECT_TRUE(shown) << errors;
        EXPECT_TRUE(grabbed);
        EXPECT_TRUE(pressed) << okDrawn;
        EXPECT_TRUE(closed) << okDrawn;
        EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << errors;
        EXPECT_NE(errors.find("Error: " + text + "\n"), std::string::npos) << errors;
        ExpectInOrder(errors, {"Game ready", "Error: " + text});
        // The cause is the one box: saves that fail in a folder already said to be unwritable
        // are logged and add no box.
        const std::regex boxLine("(^|\n)Error: [^\n]*");
        std::vector<std::string> boxes;
        for (auto line = std::sregex_iterator(errors.begin(), errors.end(), boxLine); line != std::sregex_iterator(); ++line)
            boxes.push_back(line->str());
        EXPECT_TRUE(saveFailed) << errors;
        EXPECT_EQ(boxes.size(), 1u) << errors;
    }
}

// A player folder that can be written while the folders of the profile and the settings are
// full: each failed save is told once, with the file and the system's reason.
TEST(GameProgram, FailedSavesNameTheFileAndTheSystemsReason)
{
    if (!OnPath("unshare"))
        GTEST_SKIP() << "needs unshare";
    int namespaces = -1;
    CommandOutput("unshare -rm sh -c 'mount -t tmpfs tmpfs /mnt' 2>&1", &namespaces);
    if (namespaces != 0)
        GTEST_SKIP() << "user and mount namespaces are not available here";
    const std::string home = GetUserRoot() + "/full-save-folders";
    std::filesystem::remove_all(home);
    int count = 0;
    const char* const* names = UserFolderNames(count);
    for (int i = 0; i < count; ++i) {
        std::string name = names[i];
        std::replace(name.begin(), name.end(), '\\', '/');
        std::filesystem::create_directories(home + "/" + name);
    }
    std::string script;
    for (const char* folder : {"Profiles", "Cache/Settings"}) {
        const std::string path = home + "/" + folder;
        script += "mount -t tmpfs -o size=64k tmpfs " + path + " && ";
    }
    script += "echo '<flimbs-config><last-profile>tester</last-profile></flimbs-config>' > " + home +
              "/Cache/Settings/global_config.xml && echo '<flimbs-profile/>' > " + home + "/Profiles/tester.xml && ";
    for (const char* folder : {"Profiles", "Cache/Settings"})
        script += "{ dd if=/dev/zero of=" + home + "/" + folder + "/filler bs=4k >/dev/null 2>&1; true; } && ";
    script += "exec '" + std::string(FLIMBS_GAME_DIR) + "/Bin/FlimbsGame'";
    const std::string log = home + "/Cache/Log/flimbs.log";
    const pid_t child = fork();
    if (child == 0) {
        setenv("FLIMBS_HOME", home.c_str(), 1);
        execlp("unshare", "unshare", "-rm", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(child, 0);
    const std::string settings = "Error: The game's settings could not be saved to " + home +
                                 "/Cache/Settings/global_config.xml: No space left on device.\n";
    const bool told = WaitForText(log, settings, std::chrono::seconds(60));
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    const std::string text = ReadFile(log);
    EXPECT_TRUE(told) << text;
    const std::string profile = "Error: The profile could not be saved to " + home +
                                "/Profiles/tester.xml (No space left on device): settings, keys and progress since the "
                                "last save are not kept.\n";
    EXPECT_NE(text.find(profile), std::string::npos) << text;
    EXPECT_EQ(text.find(settings), text.rfind(settings)) << "told once";
    std::filesystem::remove_all(home);
}

TEST(GameProgram, HelpIsShownAndNothingStarts)
{
    const ProgramRun run = RunProgram({"-l", "x.flevel", "-h"}, {}, "", {});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.errors.find("FlimbsGame [options]\n\t-h, --help\tShow Help\n\t-e <filename>\tEdit Level\n"
                              "\t-l <filename>\tLaunch Level\n\t-m\t\tAllow Multiple Instances\n"
                              "\t+connect <id>\tConnect to Multiplayer Server\n"),
              std::string::npos)
        << run.errors;
    EXPECT_NE(run.log.find("Flimbs Help"), std::string::npos);
    EXPECT_EQ(run.log.find("Path set"), std::string::npos);
    ExpectInOrder(run.log, kShutdownLines);
}

// Every program answers -h and --help with its usage and does nothing else; an option it does
// not know is refused with the usage and a failure, never acted on. The player's and the
// desktop's folders point into a fresh folder that must stay as it was.
TEST(GameProgram, EachProgramAnswersHelpAndRefusesUnknownOptions)
{
    namespace fs = std::filesystem;
    const struct {
        const char* program;
        const char* usage;
        bool writesLog; // the game logs its start, help or not
    } programs[] = {
        {"FlimbsGame", "FlimbsGame [options]\n\t-h, --help\tShow Help\n", true},
        {"SteamFlimbsInstall", "usage: SteamFlimbsInstall [-h | --help]\n", false},
        {"FlimbsPackageInstaller", "usage: FlimbsPackageInstaller [package] | --list <package>", false},
        {"rehash", "usage: rehash [--gzip] <file>...\n", false},
    };
    const struct {
        const char* arguments;
        bool ok;
    } calls[] = {{"--help", true}, {"-h", true}, {"--frobnicate", false}, {"-z x", false}};
    const fs::path base = GetUserRoot() + "/help-runs";
    for (const auto& p : programs) {
        for (const auto& call : calls) {
            SCOPED_TRACE(std::string(p.program) + " " + call.arguments);
            fs::remove_all(base);
            fs::create_directories(base / "cwd");
            const std::string command = "cd '" + (base / "cwd").string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY HOME='" +
                                        (base / "home").string() + "' XDG_DATA_HOME='" + (base / "data").string() +
                                        "' XDG_CONFIG_HOME='" + (base / "config").string() + "' FLIMBS_HOME='" +
                                        (base / "player").string() + "' '" + FLIMBS_GAME_DIR + "/Bin/" + p.program +
                                        "' " + call.arguments + " 2>&1";
            int status = -1;
            const std::string output = CommandOutput(command, &status);
            ASSERT_TRUE(WIFEXITED(status)) << output;
            if (call.ok)
                EXPECT_EQ(WEXITSTATUS(status), 0) << output;
            else
                EXPECT_NE(WEXITSTATUS(status), 0) << output;
            EXPECT_NE(output.find(p.usage), std::string::npos) << output;
            EXPECT_EQ(output.find("FlimbsGame.exe"), std::string::npos) << output;
            for (const char* untouched : {"home", "data", "config"})
                EXPECT_FALSE(fs::exists(base / untouched)) << untouched;
            EXPECT_TRUE(fs::is_empty(base / "cwd"));
            if (!p.writesLog) {
                EXPECT_FALSE(fs::exists(base / "player"));
            } else if (fs::exists(base / "player")) {
                for (const fs::directory_entry& file : fs::recursive_directory_iterator(base / "player"))
                    EXPECT_EQ(ReadFile(file.path().string()).find("Path set"), std::string::npos) << file.path();
            }
        }
    }
    fs::remove_all(base);
}

// A real X server: the window appears, draws frames with the rate line, and F12 writes a
// screenshot that shows the line at the bottom left.
TEST(GameProgram, WindowOnAnXServerTakesAScreenshotWithTheRateLine)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool"))
        GTEST_SKIP() << "needs Xvfb and xdotool (tools/setup.sh installs them)";
    VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty());

    // A player whose profile shows the rate line.
    WriteText(GetUserPath("Cache\\Settings\\global_config.xml"),
              "<flimbs-config><last-profile>viewer</last-profile></flimbs-config>");
    WriteText(GetUserPath("Profiles\\viewer.xml"), "<flimbs-profile><settings><showfps>1</showfps></settings></flimbs-profile>");

    const std::string displayName = display.Name();
    // A key skips the intro (any key does); F12 then takes the screenshot over the menus.
    const std::string skipIntro = OnGameWindow(displayName, "xdotool key --window \"$w\" space");
    const std::string pressF12 = OnGameWindow(displayName, "xdotool key --window \"$w\" F12");
    // What the display shows in the window: the frames reach it.
    const std::string shown = std::string(FLIMBS_GAME_DIR) + "/windowed-display.png";
    std::remove(shown.c_str());
    const std::string resized = std::string(FLIMBS_GAME_DIR) + "/windowed-display-resized.png";
    std::remove(resized.c_str());
    const auto grabTo = [](const std::string& path) {
        return "eval $(xdotool getwindowgeometry --shell \"$w\") && ffmpeg -loglevel error -y -f x11grab "
               "-video_size ${WIDTH}x${HEIGHT} -i ${DISPLAY}+${X},${Y} -frames:v 1 " + path;
    };
    // Then the window made smaller: the frames of the new size reach it too.
    const std::string grab = OnGameWindow(displayName, grabTo(shown) + " && xdotool windowsize --sync \"$w\" 1000 600 "
                                                       "&& sleep 2 && " + grabTo(resized));
    bool pressed = false, grabbed = false;
    const ProgramRun run = RunProgram({}, {"SDL_VIDEODRIVER=x11", "DISPLAY=" + displayName}, "Front end: IntroMenu",
                                      std::chrono::milliseconds(1500), std::string(FLIMBS_GAME_DIR) + "/Bin/FlimbsGame",
                                      [&] {
                                          for (int attempt = 0; attempt < 10 && !pressed; ++attempt)
                                              pressed = std::system(skipIntro.c_str()) == 0 &&
                                                        WaitForText(LogFilePath(), "Front end: main_menu",
                                                                    std::chrono::seconds(2));
                                          pressed = pressed && std::system(pressF12.c_str()) == 0;
                                          grabbed = pressed && OnPath("ffmpeg") && std::system(grab.c_str()) == 0;
                                      });
    EXPECT_TRUE(pressed);
    EXPECT_EQ(run.exitCode, 0) << run.log;

    const std::string shot = GetUserPath("Cache\\Screenshots\\flimbs_screenshot_0000.jpg");
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(platform::image::ReadFileBytes(shot, bytes)) << run.log;
    platform::image::Image image;
    ASSERT_TRUE(platform::image::DecodeImage(bytes.data(), bytes.size(), image));
    KeepPicture(image, "windowed-screenshot.png");

    // The rate line: light text from x = width x 18/1024 at y = height x 745/768, over the
    // dark frame and hill at the bottom left of the menu backdrop (the version label, also
    // light, lies round the middle).
    const auto rateLinePixels = [](const platform::image::Image& picture) {
        auto light = [&](int x, int y) {
            const uint32_t p = picture.argb[size_t(y) * picture.width + x];
            return ((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) > 150 && (p & 0xFF) > 150;
        };
        const int lineTop = picture.height * 745 / 768, lineLeft = picture.width * 18 / 1024;
        int inLine = 0;
        for (int y = lineTop - 2; y < picture.height; ++y)
            for (int x = lineLeft - 2; x < picture.width / 4; ++x)
                inLine += light(x, y) ? 1 : 0;
        return inLine;
    };
    EXPECT_GT(rateLinePixels(image), 40) << "no rate line";

    if (!OnPath("ffmpeg"))
        return;
    EXPECT_TRUE(grabbed);
    platform::image::Image onScreen;
    ASSERT_TRUE(platform::image::ReadFileBytes(shown, bytes)) << "nothing grabbed from the display";
    ASSERT_TRUE(platform::image::DecodeImage(bytes.data(), bytes.size(), onScreen));
    EXPECT_EQ(onScreen.width, image.width);
    EXPECT_EQ(onScreen.height, image.height);
    EXPECT_GT(rateLinePixels(onScreen), 40) << "the window on the display does not show the frame";
    ASSERT_TRUE(platform::image::ReadFileBytes(resized, bytes));
    ASSERT_TRUE(platform::image::DecodeImage(bytes.data(), bytes.size(), onScreen));
    EXPECT_EQ(onScreen.width, 1000);
    EXPECT_GT(rateLinePixels(onScreen), 40) << "the resized window does not show the frames";
}

// The console on a real X server: "GRAVE" opens it, a typed line runs through the console
// parameters, and "quit" ends the game by itself with exit code 0.
TEST(GameProgram, ConsoleOpensOnGraveAndItsQuitEndsTheGame)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool"))
        GTEST_SKIP() << "needs Xvfb and xdotool (tools/setup.sh installs them)";
    VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty());
    // A known player, past the intro, on the main menu.
    WriteText(GetUserPath("Cache\\Settings\\global_config.xml"),
              "<flimbs-config><last-profile>typist</last-profile></flimbs-config>");
    WriteText(GetUserPath("Profiles\\typist.xml"), "<flimbs-profile><settings/></flimbs-profile>");
    const std::string skipIntro = OnGameWindow(display.Name(), "xdotool key --window \"$w\" space");
    const std::string typeLines =
        OnGameWindow(display.Name(), "xdotool key --window \"$w\" grave && sleep 0.5 && "
                                     "xdotool type --window \"$w\" --delay 60 flimbs && xdotool key --window \"$w\" Return && "
                                     "sleep 0.5 && xdotool type --window \"$w\" --delay 60 quit && "
                                     "xdotool key --window \"$w\" Return");
    bool typed = false;
    bool endedByItself = false;
    const ProgramRun run = RunProgram({}, {"SDL_VIDEODRIVER=x11", "DISPLAY=" + display.Name()},
                                      "Front end: IntroMenu", std::chrono::milliseconds(0),
                                      std::string(FLIMBS_GAME_DIR) + "/Bin/FlimbsGame", [&] {
                                          bool skipped = false;
                                          for (int attempt = 0; attempt < 10 && !skipped; ++attempt)
                                              skipped = std::system(skipIntro.c_str()) == 0 &&
                                                        WaitForText(LogFilePath(), "Front end: main_menu",
                                                                    std::chrono::seconds(2));
                                          typed = skipped && std::system(typeLines.c_str()) == 0;
                                          endedByItself = WaitForText(LogFilePath(), kShutdownLines.back(),
                                                                      std::chrono::seconds(20));
                                      });
    EXPECT_TRUE(typed);
    EXPECT_TRUE(endedByItself) << run.log;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.log.find("Unknown console parameter [flimbs]\n"), std::string::npos) << run.log;
    std::filesystem::remove(GetUserPath("Cache\\Settings\\global_config.xml"));
    std::filesystem::remove(GetUserPath("Profiles\\typist.xml"));
}

// A normal start headless: the intro and the partner logos play through to the front end,
// which asks a new player for a name.
TEST(GameProgram, FreshStartPlaysTheIntroIntoTheNewUserPrompt)
{
    std::filesystem::remove(GetUserPath("Cache\\Settings\\global_config.xml"));
    const ProgramRun run = RunProgram({}, {}, "Front end: PromptForNewUser", std::chrono::milliseconds(300));
    EXPECT_EQ(run.exitCode, 0) << run.log;
    ExpectInOrder(run.log, {"Game ready", "Front end: IntroMenu\n", "Front end: PromptForNewUser\n"});
    EXPECT_EQ(run.log.find("Front end: main_menu"), std::string::npos);
    EXPECT_EQ(run.log.find("ScreenVideo can't be loaded"), std::string::npos) << "the intro clip plays";
}

// With the last profile in the global configuration the menus open on the main menu, whose
// first update writes the configuration file again (awaited: a loaded machine may take
// longer than a fixed pause to run it).
TEST(GameProgram, KnownPlayerReachesTheMainMenuAndItWritesTheConfiguration)
{
    const std::string config = GetUserPath("Cache\\Settings\\global_config.xml");
    WriteText(config, "<flimbs-config><last-profile>Ann</last-profile><serverPORT>9900</serverPORT></flimbs-config>");
    WriteText(GetUserPath("Profiles\\Ann.xml"), "<flimbs-profile><settings/></flimbs-profile>");
    const ProgramRun run = RunProgram({}, {}, "Front end: main_menu", std::chrono::milliseconds(100), {},
                                      [&] { WaitForText(config, "<res-x>", std::chrono::seconds(20)); });
    EXPECT_EQ(run.exitCode, 0) << run.log;
    ExpectInOrder(run.log, {"Front end: IntroMenu\n", "Front end: main_menu\n"});
    const std::string written = ReadFile(config);
    EXPECT_NE(written.find("<last-profile>Ann</last-profile>"), std::string::npos) << written;
    EXPECT_NE(written.find("<serverPORT>9900</serverPORT>"), std::string::npos) << written;
    EXPECT_NE(written.find("<res-x>"), std::string::npos) << written;
    std::filesystem::remove(config);
    std::filesystem::remove(GetUserPath("Profiles\\Ann.xml"));
}

TEST(GameProgram, LaunchedLevelIsHostedRecordedAndStopsCleanly)
{
    const ProgramRun run = RunProgram({"-l", "s_dm_first_steps"}, {}, "Game Map and Info loaded successfully!",
                                      std::chrono::milliseconds(1500));
    EXPECT_EQ(run.exitCode, 0);
    ExpectInOrder(run.log, {"Game ready", "GameInfo has been loaded\n", "Game Map and Info loaded successfully!\n",
                            "Main loop ended after"});
    ExpectInOrder(run.log.substr(run.log.find("Main loop ended after")), kShutdownLines);

    // The level's recording: a playback file that begins with its magic word.
    std::string recording;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(GetUserRoot()))
        if (entry.path().filename() == "temp.flimbs" && entry.path().parent_path().filename() == "Playbacks")
            recording = entry.path().string();
    ASSERT_FALSE(recording.empty());
    gzFile file = gzopen(recording.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    uint8_t head[4] = {};
    EXPECT_EQ(gzread(file, head, sizeof head), 4);
    gzclose(file);
    EXPECT_EQ(head[0] | head[1] << 8 | head[2] << 16 | static_cast<uint32_t>(head[3]) << 24, 0xC704E509u);
}

// A player's evening on a real X server: the game starts into the first single-player level
// (from the command line: the main menu's road to single levels comes with the campaign),
// Return on the level's intro starts it, flimbs walk out of the start, F12 takes a picture of the level under the HUD; Escape opens
// the in-game menu, its Exit leads back to the main menu, whose Quit ends the game (after the
// credits, which a key ends) with exit code 0. The screen is 1024 x 768, so the buttons lie
// where this test clicks.
TEST(GameProgram, PlayThroughALevelAndQuitThroughTheMenus)
{
    WALK_ON_DESKTOP(desktop, "1024x768x24", false, "Xvfb", "xdotool");
    const std::string& d = desktop.Display();
    UsePlayerWindowFilling1024x768();
    const auto logHas = [](const std::string& text, int seconds) {
        return WaitForText(LogFilePath(), text, std::chrono::seconds(seconds));
    };
    bool started = false, shot = false, menu = false, mainMenu = false, quitMenu = false, credits = false,
         ended = false;
    const auto flimbBlue = [](int r, int g, int b) { return b > 170 && r > 90 && r < 200 && g > 90 && g < 200 && b > r + 30; };
    platform::image::Image image; // the last picture taken
    double walking = -1.0; // the share of flimbs on the ground in it
    const ProgramRun run = RunProgram(
        {"-l", "s_dm_first_steps"}, {"SDL_VIDEODRIVER=x11", "DISPLAY=" + d}, "Game Map and Info loaded successfully!",
        std::chrono::milliseconds(0), std::string(FLIMBS_GAME_DIR) + "/Bin/FlimbsGame", [&] {
            // The level's intro: Return on its focused Start begins the level; the first flimbs
            // leave the start and walk along the ground.
            started = OnWindow(d, "sleep 2 && xdotool key --window \"$w\" Return");
            // Pictures (F12) until flimbs walk on the ground, within 30 s.
            const auto walkingBy = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (started && walking <= 0.002 && std::chrono::steady_clock::now() < walkingBy) {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                std::optional<platform::image::Image> picture = desktop.Shot();
                if (picture && picture->width == 1024 && picture->height == 768) {
                    image = std::move(*picture);
                    shot = true;
                    walking = Share(image, 20, 480, 1000, 590, flimbBlue);
                }
            }
            menu = OnWindow(d, "xdotool key --window \"$w\" Escape && sleep 1 && "
                               "xdotool mousemove --window \"$w\" 925 56 && sleep 0.4 && xdotool click --window \"$w\" 1");
            mainMenu = menu && logHas("Front end: main_menu", 10);
            quitMenu = mainMenu && OnWindow(d, "sleep 1 && xdotool mousemove --window \"$w\" 545 637 && sleep 0.4 && "
                                                  "xdotool click --window \"$w\" 1") &&
                       logHas("Front end: quit_menu", 10);
            credits = quitMenu && OnWindow(d, "sleep 1 && xdotool mousemove --window \"$w\" 413 346 && sleep 0.4 && "
                                                 "xdotool click --window \"$w\" 1") &&
                      logHas("Front end: Credits, then quit", 10);
            ended = credits && OnWindow(d, "sleep 1 && xdotool key --window \"$w\" Escape") &&
                    logHas(kShutdownLines.back(), 20);
        });
    EXPECT_TRUE(started);
    EXPECT_TRUE(shot) << run.log;
    EXPECT_TRUE(mainMenu) << "Escape and the in-game menu's Exit lead back to the main menu";
    EXPECT_TRUE(credits) << "the main menu's Quit confirmed";
    EXPECT_TRUE(ended) << "the game ended by itself";
    EXPECT_EQ(run.exitCode, 0) << run.errors.substr(run.errors.size() > 3000 ? run.errors.size() - 3000 : 0);
    ExpectInOrder(run.log, {"Game ready", "Game Map and Info loaded successfully!", "Front end: main_menu",
                            "Front end: quit_menu", "Main loop ended after"});

    // The picture: the level's ground and sky in the view, flimbs on the ground, the HUD's
    // frame and its belt of morph buttons at the bottom right.
    ASSERT_EQ(image.width, 1024);
    ASSERT_EQ(image.height, 768);
    KeepPicture(image, "playthrough-screenshot.png");
    const auto brown = [](int r, int g, int b) { return r > g && g > b && r > 60 && r - b > 30; };
    // An empty morph slot is a dark socket.
    const auto socket = [](int r, int g, int b) { return r < 64 && g < 48 && b < 64; };
    EXPECT_GT(Share(image, 20, 590, 1000, 620, brown), 0.4) << "the ground across the view";
    EXPECT_GT(walking, 0.002) << "flimbs on the ground, in the last of " << desktop.Shots() << " pictures in 30 s";
    EXPECT_GT(Share(image, 600, 640, 900, 750, socket), 0.3) << "the belt's morph slots";
    EXPECT_GT(Share(image, 0, 0, 1024, 8, [](int r, int g, int b) { return b > r && r > 30 && g < r + 20; }), 0.5)
        << "the HUD's frame";
    std::filesystem::remove(GetUserPath("Cache\\Settings\\global_config.xml"));
    std::filesystem::remove(GetUserPath("Profiles\\player.xml"));
}

namespace {

// The back buffer's size in the pointer test: a 16:9 picture.
constexpr int kPictureWidth = 1280;
constexpr int kPictureHeight = 720;

// Where the cursor's tip is drawn near (x, y): the top left of the pixels that differ
// strongly between a picture with the cursor there and one with it far away.
std::optional<std::pair<int, int>> CursorTipNear(const platform::image::Image& with,
                                                 const platform::image::Image& without, int x, int y)
{
    int left = INT32_MAX, top = INT32_MAX;
    for (int py = std::max(0, y - 8); py < std::min(with.height, y + 24); ++py)
        for (int px = std::max(0, x - 8); px < std::min(with.width, x + 24); ++px) {
            const uint32_t a = with.argb[size_t(py) * with.width + px];
            const uint32_t b = without.argb[size_t(py) * without.width + px];
            int difference = 0;
            for (int shift : {0, 8, 16})
                difference += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
            if (difference > 200) {
                left = std::min(left, px);
                top = std::min(top, py);
            }
        }
    if (left == INT32_MAX)
        return std::nullopt;
    return std::make_pair(left, top);
}

// The pictures as PNGs beside the game, named by `stem` and their order, to see what a
// failed check saw.
void KeepShots(const std::vector<platform::image::Image>& shots, const std::string& stem)
{
    for (size_t i = 0; i < shots.size(); ++i)
        KeepPicture(shots[i], stem + "-" + std::to_string(i) + ".png");
}

constexpr int kRounds = 4;
bool AllSeen(const bool (&seen)[4]) { return seen[0] && seen[1] && seen[2] && seen[3]; }

// The shell's output of a command on the game's window.
std::string WindowOutput(const std::string& display, const std::string& command)
{
    const std::string out = GetUserRoot() + "/window-output.txt";
    std::filesystem::remove(out);
    OnWindow(display, command + " > " + out);
    return ReadFile(out);
}

} // namespace

// The real pointer on desktops larger than and as large as the picture, in a window and on
// the whole screen: the window takes the picture's size (or the desktop's, the picture
// letterboxed where the aspects differ), the game's cursor is drawn where the X pointer is
// at each corner of the picture, and clicks on the main menu's rows and the options' "Okay"
// open what they name.
TEST(PointerOnDesktop, ClicksLandAndTheCursorSitsOnThePointer)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool"))
        GTEST_SKIP() << "needs Xvfb and xdotool (tools/setup.sh installs them)";
    struct Case {
        const char* screen;
        int desktopWidth;
        int desktopHeight;
        bool fullscreen;
    };
    const Case cases[] = {
        {"1920x1080x24", 1920, 1080, false},
        {"1920x1080x24", 1920, 1080, true},
        {"1280x720x24", 1280, 720, false},
        {"1280x720x24", 1280, 720, true},
        {"1280x1024x24", 1280, 1024, true}, // bars above and below the picture
    };
    const int corners[4][2] = {
        {3, 3}, {kPictureWidth - 4, 3}, {kPictureWidth - 4, kPictureHeight - 4}, {3, kPictureHeight - 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + (c.fullscreen ? " full screen" : " windowed"));
        VirtualDisplay display(c.screen);
        ASSERT_FALSE(display.Name().empty());
        const std::string d = display.Name();
        std::error_code ignored;
        std::filesystem::remove_all(GetUserPath("Cache\\Settings"), ignored);
        std::filesystem::remove_all(GetUserPath("Cache\\Screenshots"), ignored);
        WriteText(GetUserPath("Cache\\Settings\\global_config.xml"),
                  "<flimbs-config><last-profile>pointer</last-profile><res-x>1280</res-x><res-y>720</res-y></flimbs-config>");
        WriteText(GetUserPath("Profiles\\pointer.xml"), std::string("<flimbs-profile><settings><fullscreen>") +
                                                            (c.fullscreen ? "1" : "0") +
                                                            "</fullscreen></settings></flimbs-profile>");
        // Picture pixels to window pixels: in full screen the picture fills the desktop as far
        // as its aspect lets it, centred; in a window one to one.
        const double scale = c.fullscreen ? std::min(double(c.desktopWidth) / kPictureWidth,
                                                     double(c.desktopHeight) / kPictureHeight)
                                          : 1.0;
        const int offsetX = c.fullscreen ? (c.desktopWidth - int(kPictureWidth * scale + 0.5)) / 2 : 0;
        const int offsetY = c.fullscreen ? (c.desktopHeight - int(kPictureHeight * scale + 0.5)) / 2 : 0;
        const auto moveTo = [&](int x, int y) {
            return "xdotool mousemove --window \"$w\" " + std::to_string(offsetX + int(x * scale)) + " " +
                   std::to_string(offsetY + int(y * scale));
        };
        const auto clickAt = [&](int x, int y) {
            return moveTo(x, y) + " && sleep 0.3 && xdotool click --window \"$w\" 1";
        };
        const auto logCount = [](const std::string& text) {
            const std::string log = ReadFile(LogFilePath());
            int n = 0;
            for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
                ++n;
            return n;
        };
        const auto waitForCount = [&](const std::string& text, int count) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (logCount(text) < count && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return logCount(text) >= count;
        };
        std::string geometry;
        std::vector<platform::image::Image> shots;
        bool seen[4] = {};
        std::string tips[4];
        int shotCount = 0;
        bool onMainMenu = false, options = false, backOnMainMenu = false, extras = false;
        const ProgramRun run = RunProgram(
            {}, {"SDL_VIDEODRIVER=x11", "DISPLAY=" + d}, "Front end: IntroMenu", std::chrono::milliseconds(0),
            std::string(FLIMBS_GAME_DIR) + "/Bin/FlimbsGame", [&] {
                const std::string skipIntro = OnGameWindow(d, "xdotool key --window \"$w\" space");
                for (int attempt = 0; attempt < 10 && !onMainMenu; ++attempt)
                    onMainMenu = std::system(skipIntro.c_str()) == 0 && waitForCount("Front end: main_menu", 1);
                if (!onMainMenu)
                    return;
                geometry = WindowOutput(d, "xdotool getwindowgeometry --shell \"$w\"");
                // Rounds of the four corners, as bitmaps (a JPEG's blocks spread the cursor's
                // edges), until each corner's cursor has been seen where the pointer is, at
                // most four: a bubble of the menu's background rising past a corner between
                // two pictures, or a frame late on a crowded machine, spoils a round there.
                for (int round = 0; round < kRounds && !AllSeen(seen); ++round) {
                    std::vector<platform::image::Image> roundShots;
                    for (int i = 0; i < 4; ++i) {
                        OnWindow(d, moveTo(corners[i][0], corners[i][1]) +
                                        " && sleep 0.4 && xdotool key --window \"$w\" shift+F12");
                        if (auto shot = ReadScreenshot(shotCount++, "bmp"))
                            roundShots.push_back(std::move(*shot));
                    }
                    shots.insert(shots.end(), roundShots.begin(), roundShots.end());
                    const bool whole = roundShots.size() == 4 &&
                                       std::all_of(roundShots.begin(), roundShots.end(), [](const auto& shot) {
                                           return shot.width == kPictureWidth && shot.height == kPictureHeight;
                                       });
                    if (!whole)
                        continue;
                    // Each corner's tip against the opposite corner's picture of the round.
                    for (int i = 0; i < 4; ++i) {
                        const auto tip = CursorTipNear(roundShots[size_t(i)], roundShots[size_t((i + 2) % 4)],
                                                       corners[i][0], corners[i][1]);
                        seen[i] = seen[i] || (tip && std::abs(tip->first - corners[i][0]) <= 2 &&
                                              std::abs(tip->second - corners[i][1]) <= 2);
                        tips[i] += tip ? " (" + std::to_string(tip->first) + ", " + std::to_string(tip->second) + ")"
                                       : " none";
                    }
                }
                // The rows have flown in by now.
                options = OnWindow(d, clickAt(672, 536)) && waitForCount("Front end: options_menu", 1);
                backOnMainMenu = options && OnWindow(d, "sleep 1 && " + clickAt(1018, 596)) &&
                                 waitForCount("Front end: main_menu", 2);
                extras = backOnMainMenu && OnWindow(d, "sleep 1.5 && " + clickAt(672, 474)) &&
                         waitForCount("Front end: Extra Menu", 1);
            });
        EXPECT_TRUE(onMainMenu) << run.log;
        const int windowWidth = c.fullscreen ? c.desktopWidth : kPictureWidth;
        const int windowHeight = c.fullscreen ? c.desktopHeight : kPictureHeight;
        EXPECT_NE(geometry.find("WIDTH=" + std::to_string(windowWidth) + "\n"), std::string::npos) << geometry << run.log;
        EXPECT_NE(geometry.find("HEIGHT=" + std::to_string(windowHeight) + "\n"), std::string::npos) << geometry;
        if (c.fullscreen) {
            EXPECT_NE(geometry.find("X=0\n"), std::string::npos) << geometry;
            EXPECT_NE(geometry.find("Y=0\n"), std::string::npos) << geometry;
        }
        EXPECT_TRUE(options) << "the main menu's Options row";
        EXPECT_TRUE(backOnMainMenu) << "the options' Okay";
        EXPECT_TRUE(extras) << "the main menu's Extras row";
        ASSERT_GE(shots.size(), 4u) << run.log;
        for (const auto& shot : shots) {
            ASSERT_EQ(shot.width, kPictureWidth);
            ASSERT_EQ(shot.height, kPictureHeight);
        }
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(seen[i]) << "corner " << i << " at (" << corners[i][0] << ", " << corners[i][1]
                                 << "), the tip seen at" << tips[i];
        if (!AllSeen(seen))
            KeepShots(shots, std::string("pointer-") + c.screen + (c.fullscreen ? "-full" : "-window"));
    }
    std::filesystem::remove(GetUserPath("Cache\\Settings\\global_config.xml"));
    std::filesystem::remove(GetUserPath("Profiles\\pointer.xml"));
}

// The HUD on a real X server, as a new player meets it: "-l s_dm_dig_and_build" holds the
// level in its intro (title, description, objective and Start over the level); Return on
// Start begins it; Escape opens the in-game menu, whose "Show Solution" gives the level up for
// the stored solution's playback, which the console's "fastforward" runs to its win with the
// figures the solution list gives. The screen is 1024 x 768, so the menu's row lies where
// this test clicks.
TEST(HudJourney, IntroStartAndShowSolutionToItsWin)
{
    WALK_ON_DESKTOP(desktop, "1024x768x24", false, "Xvfb", "xdotool");
    const std::string& d = desktop.Display();
    UsePlayerWindowFilling1024x768();
    const std::string solutionLine = "Playback Level\\Solutions\\s_dm_dig_and_build.flimbs: level s_dm_dig_and_build, "
                                     "result win, saved 10 of 6 required, 2689 updates, state hash dadc4f027a039204";
    const auto cream = [](int r, int g, int b) { return r > 220 && g > 200 && b > 170 && r >= b; };
    const auto dark = [](int r, int g, int b) { return r < 90 && g < 90 && b < 90; };
    // Pictures `every` apart until one passes `shows`, at most `tries` of them: the last one.
    // What the test waits for comes later on a crowded machine.
    const auto pictureOnceItShows = [&](int tries, std::chrono::milliseconds every, auto shows) {
        platform::image::Image picture;
        for (int i = 0; i < tries; ++i) {
            std::this_thread::sleep_for(every);
            picture = desktop.Shot().value_or(platform::image::Image{});
            if (picture.width == 1024 && shows(picture))
                break;
        }
        return picture;
    };
    platform::image::Image intro, solution;
    bool started = false, offered = false, won = false;
    const ProgramRun run = RunProgram(
        {"-l", "s_dm_dig_and_build"}, {"SDL_VIDEODRIVER=x11", "DISPLAY=" + d}, "Game Map and Info loaded successfully!",
        std::chrono::milliseconds(0), std::string(FLIMBS_GAME_DIR) + "/Bin/FlimbsGame", [&] {
            // The bubble comes in with the level's first frames.
            intro = pictureOnceItShows(20, std::chrono::seconds(1), [&](const platform::image::Image& picture) {
                return Share(picture, 320, 230, 700, 440, cream) > 0.4;
            });
            started = OnWindow(d, "xdotool key --window \"$w\" Return");
            std::this_thread::sleep_for(std::chrono::seconds(3));
            const size_t loads = ReadFile(LogFilePath()).size();
            offered = started &&
                      OnWindow(d, "xdotool key --window \"$w\" Escape && sleep 1.5 && "
                                  "xdotool mousemove --window \"$w\" 553 56 && sleep 0.4 && xdotool click --window \"$w\" 1");
            // The playback's own load of the level.
            for (int i = 0; i < 100 && offered; ++i) {
                if (ReadFile(LogFilePath()).find("Game Map and Info loaded successfully!", loads) != std::string::npos)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            // The panel slides in once the playback's first frames are drawn.
            if (offered)
                solution = pictureOnceItShows(15, std::chrono::seconds(2), [&](const platform::image::Image& picture) {
                    return Share(picture, 300, 740, 720, 768, dark) > 0.4;
                });
            won = OnWindow(d, "xdotool key --window \"$w\" grave && sleep 0.5 && "
                              "xdotool type --window \"$w\" --delay 60 \"fastforward 999999\" && "
                              "xdotool key --window \"$w\" Return") &&
                  WaitForText(LogFilePath(), solutionLine, std::chrono::seconds(120));
        });
    EXPECT_TRUE(started);
    EXPECT_TRUE(offered);
    EXPECT_TRUE(won) << run.log.substr(run.log.size() > 3000 ? run.log.size() - 3000 : 0);
    ExpectInOrder(run.log, {"Game Map and Info loaded successfully!", "Game Map and Info loaded successfully!",
                            solutionLine, "Main loop ended after"});
    KeepPicture(intro, "hud-journey-intro.png");
    KeepPicture(solution, "hud-journey-solution.png");

    // The intro: the bubble's cream in the middle of the view, over the level; no playback
    // controls. The solution: the playback viewer's dark control panel at the bottom middle.
    ASSERT_EQ(intro.width, 1024);
    ASSERT_EQ(solution.width, 1024);
    EXPECT_GT(Share(intro, 320, 230, 700, 440, cream), 0.4) << "the intro's bubble";
    EXPECT_GT(Share(solution, 300, 740, 720, 768, dark), 0.4) << "the playback controls";
    EXPECT_LT(Share(solution, 320, 230, 700, 440, cream), 0.1) << "no intro over the playback";
}

// "-e" opens a level in the editor: the editor's line names the level and its object
// counts, and SIGTERM ends the program cleanly. A level that does not exist is reported
// and the front end starts instead.
TEST(GameProgram, EditsALevelFromTheCommandLine)
{
    std::filesystem::remove(GetUserPath("Cache\\Settings\\global_config.xml"));
    const std::string fixture = GetUserPath("Level\\m_dm_editme.flevel");
    std::filesystem::create_directories(std::filesystem::path(fixture).parent_path());
    std::filesystem::copy_file(std::string(FLIMBS_GAME_DIR) + "/Level/m_dm_three_hills.flevel", fixture,
                               std::filesystem::copy_options::overwrite_existing);

    const ProgramRun run = RunProgram({"-e", "m_dm_editme"}, {}, "Level editor: editing", std::chrono::milliseconds(500));
    EXPECT_EQ(run.exitCode, 0) << run.log;
    const std::regex line(R"(Level editor: editing \[Level\\m_dm_editme\.flevel\] \((\d+) primitives, (\d+) traps, (\d+) flimbs\))");
    std::smatch counts;
    ASSERT_TRUE(std::regex_search(run.log, counts, line)) << run.log;
    EXPECT_GT(std::stoi(counts[1].str()) + std::stoi(counts[2].str()), 0) << counts[0].str();
    EXPECT_EQ(run.log.find("Front end: IntroMenu"), std::string::npos) << "the editor stands in for the front end";
    ExpectInOrder(run.log.substr(run.log.find("Main loop ended after")), kShutdownLines);
    std::filesystem::remove(fixture);

    const ProgramRun missing = RunProgram({"-e", "missing"}, {}, "Front end: PromptForNewUser", std::chrono::milliseconds(200));
    EXPECT_EQ(missing.exitCode, 0) << missing.log;
    ExpectInOrder(missing.log, {"Error : [Level\\missing.flevel] not found\n", "Front end: IntroMenu\n"});
    EXPECT_EQ(missing.log.find("Level editor: editing"), std::string::npos);

    // A damaged level: the box in front of the start screen says why.
    std::filesystem::copy_file(std::string(FLIMBS_GAME_DIR) + "/Level/m_dm_three_hills.flevel", fixture,
                               std::filesystem::copy_options::overwrite_existing);
    std::string text = GameFileText("Level\\m_dm_editme.flevel");
    ASSERT_NE(text.find("hash=\""), std::string::npos);
    text.replace(text.find("hash=\"") + 6, 4, "0bad");
    std::ofstream(fixture, std::ios::binary) << text;
    const ProgramRun damaged = RunProgram({"-e", "m_dm_editme"}, {}, "Front end: PromptForNewUser", std::chrono::milliseconds(200));
    EXPECT_NE(damaged.log.find("Error: The level editor could not open m_dm_editme.\n\nThe level file is damaged: "
                               "Invalid hash on flimbs level file."),
              std::string::npos)
        << damaged.log;
    std::filesystem::remove(fixture);
    // A level sent from outside the level folders (a double-click on a file someone sent):
    // the game offers to copy it into the player's level folder.
    const std::filesystem::path sent = std::filesystem::temp_directory_path() / "flimbs-sent" / "m_dm_sent.flevel";
    std::filesystem::create_directories(sent.parent_path());
    std::filesystem::copy_file(std::string(FLIMBS_GAME_DIR) + "/Level/m_dm_three_hills.flevel", sent,
                               std::filesystem::copy_options::overwrite_existing);
    const ProgramRun outside = RunProgram({"-e", sent.string()}, {}, "Copy it into", std::chrono::milliseconds(200));
    EXPECT_EQ(outside.exitCode, 0) << outside.log;
    EXPECT_NE(outside.log.find("Open Level: The level " + sent.string() + " lies outside the game's level folders ("),
              std::string::npos)
        << outside.log;
    EXPECT_NE(outside.log.find("Copy it into " + GetUserPath("Level") + " and open it?"), std::string::npos) << outside.log;
    EXPECT_FALSE(std::filesystem::exists(GetUserPath("Level\\m_dm_sent.flevel"))) << "nothing copied unasked";
    // Named bare, without -e or -l: a line in the log and a box in front say why it is not open.
    const ProgramRun bare = RunProgram({sent.string()}, {}, "was not opened", std::chrono::milliseconds(200));
    EXPECT_EQ(bare.exitCode, 0) << bare.log;
    EXPECT_NE(bare.log.find("Command line: [" + sent.string() + "] is neither an option nor an option's value"),
              std::string::npos)
        << bare.log;
    EXPECT_NE(bare.log.find("Flimbs Help: " + sent.string() + " was not opened: name a level with -l"),
              std::string::npos)
        << bare.log;
    std::filesystem::remove_all(sent.parent_path());
}

// The level editor reached from the main menu on a real X server: Extras, "Level Editor"
// (its start menu drawn where it is clicked), "New" opens the editor on the new-level
// template; F4 opens the palette, whose Machines tab holds the Start trap, placed by a click;
// F9 asks the file name, Enter saves under the one it offers; F8 plays it through a local
// host; Escape and the in-game menu's Exit come back to the editor; F12 leaves the saved
// level for the start menu, whose "Back" leads to the main menu, and its Quit ends the game
// with exit code 0. The saved level holds the trap, its hash verifies and levelrun plays it.
// The screen is 1024 x 768, so the buttons lie where this test clicks.
TEST(GameProgram, EditorFromTheMainMenu)
{
    WALK_ON_DESKTOP(desktop, "1024x768x24", false, "Xvfb", "xdotool");
    const std::string& d = desktop.Display();
    UsePlayerWindowFilling1024x768();
    const std::string& layout = desktop.Layout();
    const auto logCount = [](const std::string& text) {
        const std::string log = ReadFile(LogFilePath());
        int count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
            ++count;
        return count;
    };
    // Waits (bounded) until the text is in the log `count` times.
    const auto logHas = [&](const std::string& text, int count, int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (logCount(text) < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return logCount(text) >= count;
    };
    const auto key = [](const char* name) { return std::string("xdotool key --window \"$w\" ") + name; };
    bool mainMenu = false, startMenu = false, editing = false, placedAndSaved = false, played = false,
         backInEditor = false, startMenuAgain = false, mainMenuAgain = false, ended = false;
    const ProgramRun run = RunProgram(
        {}, desktop.Environment(), "Front end: IntroMenu", std::chrono::milliseconds(0),
        std::string(FLIMBS_GAME_DIR) + "/Bin/FlimbsGame", [&] {
            for (int attempt = 0; attempt < 10 && !mainMenu; ++attempt)
                mainMenu = OnWindow(d, key("space")) && logHas("Front end: main_menu", 1, 2);
            startMenu = mainMenu && OnWindow(d, desktop.ClickOn("Extras")) && logHas("Front end: Extra Menu", 1, 30) &&
                        OnWindow(d, desktop.ClickOn("Level Editor")) && logHas("Front end: premap_menu", 1, 30);
            editing = startMenu && OnWindow(d, desktop.ClickOn("new_level")) &&
                      logHas("Level editor: new level from [Level\\new.flevel]", 1, 30);
            // The palette's Machines tab, then its first button, the Start trap. A loaded machine
            // may take the clicks before the palette is up: the save's refusal is closed with
            // its OK and the steps are taken again, slower.
            for (int attempt = 1; editing && attempt <= 3 && !placedAndSaved; ++attempt) {
                const std::string pause = "sleep " + std::to_string(attempt * 1.5).substr(0, 3);
                if (attempt > 1)
                    OnWindow(d, pointer_walk::ClickOn(layout, "OK", std::chrono::seconds(5)));
                // F9 on a new level asks its name in the Save As dialog: Return takes the offered one.
                placedAndSaved = OnWindow(d, pause + " && " + key("F4")) &&
                                 OnWindow(d, desktop.ClickOn("Machines")) &&
                                 OnWindow(d, pause + " && " + desktop.ClickOn("add_trap_21")) &&
                                 OnWindow(d, pause + " && " + key("F9") + " && " + pause + " && " + key("Return")) &&
                                 logHas("Level editor: saved [", 1, 30);
            }
            played = placedAndSaved && OnWindow(d, "sleep 0.5 && " + key("F8")) &&
                     logHas("Game Map and Info loaded successfully!", 1, 20);
            backInEditor = played &&
                           OnWindow(d, "sleep 1.5 && " + key("Escape")) && OnWindow(d, desktop.ClickOn("Exit")) &&
                           logHas("Level editor: back from the test play of", 1, 30);
            startMenuAgain = backInEditor && OnWindow(d, "sleep 1 && " + key("F12")) &&
                             logHas("Front end: premap_menu", 2, 30);
            mainMenuAgain = startMenuAgain && OnWindow(d, desktop.ClickOn("back_button")) &&
                            logHas("Front end: main_menu", 2, 30);
            ended = mainMenuAgain && OnWindow(d, desktop.ClickOn("Quit")) && logHas("Front end: quit_menu", 1, 30) &&
                    OnWindow(d, desktop.ClickOn("quit_game")) &&
                    logHas("Front end: Credits, then quit", 1, 30) && OnWindow(d, "sleep 1 && " + key("Escape")) &&
                    logHas(kShutdownLines.back(), 1, 20);
        });
    EXPECT_TRUE(mainMenu) << run.log;
    EXPECT_TRUE(startMenu) << "Extras and its Level Editor row";
    EXPECT_TRUE(editing) << "the start menu's New";
    EXPECT_TRUE(placedAndSaved) << "F4, Machines, Start and F9";
    EXPECT_TRUE(played) << "F8 plays the level";
    EXPECT_TRUE(backInEditor) << "the in-game menu's Exit returns to the editor";
    EXPECT_TRUE(startMenuAgain) << "F12 leaves the editor";
    EXPECT_TRUE(mainMenuAgain) << "the start menu's Back";
    EXPECT_TRUE(ended) << "Quit, confirmed, ends the game";
    EXPECT_EQ(run.exitCode, 0) << run.log;
    ExpectInOrder(run.log, {"Level editor: new level from [Level\\new.flevel]", "Level editor: saved [",
                            "Game Map and Info loaded successfully!", "Level editor: back from the test play of",
                            "Front end: premap_menu", "Main loop ended after"});
    EXPECT_EQ(run.log.find("Front end: main_menu", run.log.find("Game Map and Info loaded successfully!")),
              run.log.find("Front end: main_menu", run.log.find("Level editor: back from the test play of")))
        << "no main menu between the test play and the editor";

    // The saved level: the Start trap, a hash that verifies, and a run in levelrun.
    std::smatch saved;
    const std::regex savedLine(R"(Level editor: saved \[Level\\([A-Za-z0-9_-]+)\.flevel\])");
    if (std::regex_search(run.log, saved, savedLine)) {
        const std::string name = saved[1].str();
        const std::string gamePath = "Level\\" + name + ".flevel";
        const std::string text = GameFileText(gamePath);
        XmlDocument doc = XmlParseBuffer(text.data(), text.size(), "saved");
        ASSERT_TRUE(doc) << gamePath;
        EXPECT_TRUE(XmlVerifyHash(XmlRoot(doc.get())));
        EXPECT_NE(text.find("<type>Start</type>"), std::string::npos) << text.substr(0, 2000);
        const std::string command = "FLIMBS_HOME='" + GetUserRoot() + "' SDL_VIDEODRIVER=offscreen '" +
                                    std::string(FLIMBS_GAME_DIR) + "/Bin/levelrun' " + name + " --updates 50 2>&1";
        int status = -1;
        const std::string output = CommandOutput(command, &status);
        EXPECT_EQ(status, 0) << output;
        EXPECT_NE(output.find("after 50 updates"), std::string::npos) << output;
        std::filesystem::remove(GetUserPath(gamePath));
    } else {
        ADD_FAILURE() << "no save in the log";
    }
    std::filesystem::remove(GetUserPath("Level\\editor-test-level.flevel"));
}

// The level editor's start menu and the package creator reached from the main menu on a real
// X server: Extras, "Level Editor" lists the levels (the single-player samples among them);
// a search for "first_steps" leaves one row, whose Load opens it in the editor; F12 comes
// back to the start menu and its Back to the main menu; Extras, "Package Creator" opens the
// creator; the game ends with exit code 0. Each control is clicked where the game draws it
// (its layout file). Each step waits for its log line, bounded in time; a click that a
// busy machine lost (its line missing, nothing else changed) is given once more.
TEST(GameProgram, EditorEntryFromTheMainMenu)
{
    WALK_ON_DESKTOP(desktop, "1024x768x24", false, "Xvfb", "xdotool");
    const std::string& d = desktop.Display();
    UsePlayerWindowFilling1024x768();
    const std::string& layout = desktop.Layout();
    // Waits (at most `seconds`) until the text's count has stayed the same for 1.5 s.
    const auto settled = [&](const std::string& text, int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int last = LogCount(text);
        auto stableSince = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < deadline &&
               std::chrono::steady_clock::now() - stableSince < std::chrono::milliseconds(1500)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (const int now = LogCount(text); now != last) {
                last = now;
                stableSince = std::chrono::steady_clock::now();
            }
        }
    };
    const auto step = [&](const std::string& commands, const std::string& text, int count) {
        return ScreenStep(d, commands, text, count);
    };
    constexpr int kFirstRowY = 21; // the list's first row, below its top edge
    bool mainMenu = false, startMenu = false, opened = false, startMenuAgain = false, mainMenuAgain = false,
         creator = false;
    std::string openTrail; // what each try at opening the level found on screen
    const ProgramRun run = RunProgram(
        {}, desktop.Environment(), "Front end: IntroMenu", std::chrono::milliseconds(0),
        std::string(FLIMBS_GAME_DIR) + "/Bin/FlimbsGame", [&] {
            for (int attempt = 0; attempt < 10 && !mainMenu; ++attempt)
                mainMenu = OnWindow(d, Keys("space")) && LogHas("Front end: main_menu", 1, 2);
            startMenu = mainMenu && step(desktop.ClickOn("Extras"), "Front end: Extra Menu", 1) &&
                        step(desktop.ClickOn("Level Editor"), "Front end: premap_menu", 1);
            // The search box: its text ("*") rubbed out and replaced, Return commits it; the one row
            // left is clicked before Load. The search is typed again, its field emptied first, when
            // a slow frame lost the click on the field or a key and the list did not refill or the
            // box does not show the search (within 5 s).
            bool searched = false;
            for (int attempt = 0; attempt < 3 && startMenu && !searched; ++attempt)
                searched = TypeLevelSearch(d, desktop.ClickOn("search"), "first_steps") &&
                           pointer_walk::WaitForCaption(layout, "search", "first_steps", std::chrono::seconds(5));
            // The list refills after the search (a busy game may first finish a preview): the
            // row is clicked once it has settled, and again (with Load) when a slow frame lost
            // the click.
            if (searched)
                settled(" refreshed ", 20);
            for (int attempt = 0; attempt < 3 && searched && !opened; ++attempt) {
                // A later try types the search again: a key taken late may have changed the list.
                if (attempt > 0 && TypeLevelSearch(d, desktop.ClickOn("search"), "first_steps"))
                    settled(" refreshed ", 20);
                const std::string row = pointer_walk::ClickInside(layout, "levels", -1, kFirstRowY, std::chrono::seconds(30));
                const bool rowClicked = OnWindow(d, row);
                opened = rowClicked &&
                         step(desktop.ClickOn("load_level"), "Level editor: opened [s_dm_first_steps.flevel]", 1);
                if (!opened)
                    openTrail += "attempt " + std::to_string(attempt + 1) + ": " +
                                 (row == "false" ? "the list never stood still on screen" :
                                  !rowClicked    ? "the row's click failed"
                                                 : "Load did not open the level") +
                                 "\n" + LayoutLinesNaming(layout, {"search", "levels", "load_level"});
            }
            startMenuAgain = opened && step(Keys("F12"), "Front end: premap_menu", 2);
            mainMenuAgain = startMenuAgain && step(desktop.ClickOn("back_button"), "Front end: main_menu", 2);
            creator = mainMenuAgain && step(desktop.ClickOn("Extras"), "Front end: Extra Menu", 2) &&
                      step(desktop.ClickOn("Package Creator"), "Front end: package_creator", 1);
        });
    EXPECT_TRUE(mainMenu) << run.log;
    EXPECT_TRUE(startMenu) << "Extras and its Level Editor row\n" << run.log;
    EXPECT_TRUE(opened) << "the search and Load\n" << openTrail << run.log;
    EXPECT_TRUE(startMenuAgain) << "F12 leaves the editor";
    EXPECT_TRUE(mainMenuAgain) << "the start menu's Back";
    EXPECT_TRUE(creator) << "Extras and its Package Creator row";
    EXPECT_EQ(run.exitCode, 0) << run.log;
    ExpectInOrder(run.log, {"Level editor: the start menu lists ", "Front end: premap_menu",
                            "Level editor: opened [s_dm_first_steps.flevel]", "Front end: premap_menu",
                            "Front end: main_menu", "Front end: package_creator", "Main loop ended after"});
    ExpectInOrder(run.log.substr(run.log.find("Main loop ended after")), kShutdownLines);
    // The list: every single-player sample of the game folder (the user's examples add to them).
    std::smatch listed;
    ASSERT_TRUE(std::regex_search(run.log, listed, std::regex(R"(Level editor: the start menu lists (\d+) levels)")));
    int samples = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(FLIMBS_GAME_DIR) + "/Level"))
        samples += entry.path().filename().string().rfind("s_", 0) == 0 ? 1 : 0;
    EXPECT_GE(std::stoi(listed[1].str()), samples) << listed[0].str();
    EXPECT_EQ(run.log.find("Error loading level"), std::string::npos);
}

// A checkpoint on a real X server, as a player makes and uses one: "-l s_dm_scenery" (a walk
// past a checkpoint flag to the exit); the console's "statehash 1" logs the world's hash
// after each update; Start; the first flimb to pass the flag saves the level's automatic
// checkpoint; Escape and the menu's Restart load the level again, held in its intro at
// update 0; the menu's "Load Checkpoint" then restores the checkpoint's world, whose hash
// reappears in the log within seconds (the restarted level, held at update 0, cannot reach
// it). The screen is 1024 x 768, so the menu's rows lie where this test clicks.
TEST(HudCheckpointJourney, TheAutomaticCheckpointLoadedFromTheMenuRestoresItsWorld)
{
    WALK_ON_DESKTOP(desktop, "1024x768x24", false, "Xvfb", "xdotool");
    const std::string& d = desktop.Display();
    UsePlayerWindowFilling1024x768();
    std::error_code ignored;
    std::filesystem::remove_all(GetUserPath("Profiles\\player"), ignored); // no checkpoint of an earlier run
    const std::string checkpointSaved = "Saved to Profiles\\player\\Checkpoints\\auto-s_dm_scenery0.flimbs";
    const auto waitInLog = [](const std::string& text, size_t from, int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (ReadFile(LogFilePath()).find(text, from) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    };
    const auto clickAt = [](int x, int y) {
        return "xdotool mousemove --window \"$w\" " + std::to_string(x) + " " + std::to_string(y) +
               " && sleep 0.4 && xdotool click --window \"$w\" 1";
    };
    std::string savedLine;
    bool hashing = false, saved = false, restarted = false, restored = false;
    // The in-game menu's rows are clicked where they are drawn, once they have flown in.
    const std::string& layout = desktop.Layout();
    const auto menuRow = [&](const std::string& caption) {
        return OnWindow(d, "xdotool key --window \"$w\" Escape") &&
               OnWindow(d, pointer_walk::ClickOn(layout, caption, std::chrono::seconds(30)));
    };
    const ProgramRun run = RunProgram(
        {"-l", "s_dm_scenery"}, desktop.Environment(),
        "Game Map and Info loaded successfully!",
        std::chrono::milliseconds(0), std::string(FLIMBS_GAME_DIR) + "/Bin/FlimbsGame", [&] {
            // The console (its key's own character is rubbed out), then Start by the pointer.
            hashing = OnWindow(d, "sleep 1 && xdotool key --window \"$w\" grave && sleep 0.5 && "
                                  "xdotool key --window \"$w\" BackSpace && "
                                  "xdotool type --window \"$w\" --delay 60 \"statehash 1\" && "
                                  "xdotool key --window \"$w\" Return && sleep 0.3 && "
                                  "xdotool key --window \"$w\" grave && sleep 0.5 && " +
                                  clickAt(519, 400));
            saved = hashing && waitInLog(checkpointSaved, 0, 120);
            if (!saved)
                return;
            // The world the checkpoint holds: the last hash logged before it was written.
            const std::string log = ReadFile(LogFilePath());
            const size_t last = log.rfind("STATE HASH ", log.find(checkpointSaved));
            if (last == std::string::npos)
                return;
            savedLine = log.substr(last, log.find('\n', last) - last + 1);
            const size_t beforeRestart = log.size();
            restarted = menuRow("Restart") && waitInLog("Game Map and Info loaded successfully!", beforeRestart, 30);
            if (!restarted)
                return;
            std::this_thread::sleep_for(std::chrono::seconds(2));
            const size_t beforeLoad = ReadFile(LogFilePath()).size();
            restored = menuRow("Load Checkpoint") && waitInLog(savedLine, beforeLoad, 20);
        });
    EXPECT_TRUE(hashing);
    EXPECT_TRUE(saved) << "a flimb passed the checkpoint flag"
                       << run.log.substr(run.log.size() > 3000 ? run.log.size() - 3000 : 0);
    EXPECT_FALSE(savedLine.empty()) << "statehash logs the world's hash";
    EXPECT_TRUE(restarted) << "the menu's Restart";
    EXPECT_TRUE(restored) << "the menu's Load Checkpoint brings back " << savedLine;
    std::filesystem::remove(GetUserPath("Cache\\Settings\\global_config.xml"));
    std::filesystem::remove(GetUserPath("Profiles\\player.xml"));
    std::filesystem::remove_all(GetUserPath("Profiles\\player"), ignored);
}

namespace {

// The movies in Cache\Movies.
std::vector<std::string> RecordedMovies()
{
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(GetUserPath("Cache\\Movies"), error))
        files.push_back(entry.path().string());
    return files;
}

// Frames ffprobe reads from a movie's MJPEG stream (-1: none such).
int MovieFrames(const std::string& path)
{
    const std::string command = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                "stream=codec_name,nb_read_frames -of csv=p=0 '" + path + "' 2>/dev/null";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        pclose(pipe);
    }
    return text.rfind("mjpeg,", 0) == 0 ? std::atoi(text.c_str() + 6) : -1;
}

} // namespace

// The key F8 during a level on a real X server: pressed twice it leaves one movie that
// plays; pressed once, the movie is closed on the way out when the game is ended by SIGTERM.
TEST(MovieRecordingKeys, F8TwiceLeavesOnePlayableMovieAndSigtermClosesAnOpenOne)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("ffprobe"))
        GTEST_SKIP() << "needs Xvfb, xdotool and ffprobe (tools/setup.sh installs them)";
    std::error_code ignored;
    std::filesystem::remove_all(GetUserPath("Cache\\Movies"), ignored);
    VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty());
    const std::string displayName = display.Name();
    const std::vector<std::string> environment = {"SDL_VIDEODRIVER=x11", "DISPLAY=" + displayName};
    const std::string game = std::string(FLIMBS_GAME_DIR) + "/Bin/FlimbsGame";

    bool pressed = false;
    const ProgramRun twice = RunProgram(
        {"-l", "s_dm_first_steps"}, environment, "Game Map and Info loaded successfully!",
        std::chrono::milliseconds(500), game, [&] {
            pressed = OnWindow(displayName, "xdotool key --window \"$w\" F8") &&
                      WaitForText(LogFilePath(), "Movie recording to ", std::chrono::seconds(20));
            std::this_thread::sleep_for(std::chrono::seconds(1));
            pressed = pressed && OnWindow(displayName, "xdotool key --window \"$w\" F8") &&
                      WaitForText(LogFilePath(), " frames written, ", std::chrono::seconds(20));
        });
    EXPECT_TRUE(pressed) << twice.log;
    EXPECT_EQ(twice.exitCode, 0);
    std::vector<std::string> movies = RecordedMovies();
    ASSERT_EQ(movies.size(), 1u) << twice.log;
    EXPECT_GT(MovieFrames(movies[0]), 0) << movies[0];

    std::filesystem::remove_all(GetUserPath("Cache\\Movies"), ignored);
    pressed = false;
    const ProgramRun once = RunProgram(
        {"-l", "s_dm_first_steps"}, environment, "Game Map and Info loaded successfully!",
        std::chrono::milliseconds(1000), game, [&] {
            pressed = OnWindow(displayName, "xdotool key --window \"$w\" F8") &&
                      WaitForText(LogFilePath(), "Movie recording to ", std::chrono::seconds(20));
        });
    EXPECT_TRUE(pressed) << once.log;
    EXPECT_EQ(once.exitCode, 0);
    ExpectInOrder(once.log, {"Movie recording to ", "Main loop ended after", " frames written, "});
    movies = RecordedMovies();
    ASSERT_EQ(movies.size(), 1u) << once.log;
    EXPECT_GT(MovieFrames(movies[0]), 0) << movies[0];
}

// The campaign's way in on a real X server, with a saved profile: the main menu's Pilgrimage
// builds the planet behind the iris; Escape on the planet goes back to the main menu, whose
// Quit ends the game with exit code 0. The screen is 1024 x 768, so the rows lie where this
// test clicks.
TEST(GameProgram, PilgrimageFromTheMainMenuVisitsThePlanet)
{
    WALK_ON_DESKTOP(desktop, "1024x768x24", false, "Xvfb", "xdotool");
    const std::string& d = desktop.Display();
    UsePlayerWindowFilling1024x768();
    const auto logHas = [](const std::string& text, int seconds) {
        return WaitForText(LogFilePath(), text, std::chrono::seconds(seconds));
    };
    const auto clickAt = [](int x, int y) {
        return "xdotool mousemove --window \"$w\" " + std::to_string(x) + " " + std::to_string(y) +
               " && sleep 0.4 && xdotool click --window \"$w\" 1";
    };
    const auto key = [](const char* name) { return std::string("xdotool key --window \"$w\" ") + name; };
    bool mainMenu = false, planet = false, backToMenu = false, ended = false;
    const ProgramRun run = RunProgram(
        {}, {"SDL_VIDEODRIVER=x11", "DISPLAY=" + d}, "Front end: IntroMenu", std::chrono::milliseconds(0),
        std::string(FLIMBS_GAME_DIR) + "/Bin/FlimbsGame", [&] {
            for (int attempt = 0; attempt < 10 && !mainMenu; ++attempt)
                mainMenu = OnWindow(d, key("space")) && logHas("Front end: main_menu", 2);
            planet = mainMenu && OnWindow(d, "sleep 1.5 && " + clickAt(545, 373)) && logHas("Worldmap loaded", 30);
            // Escape once the iris has opened on the planet.
            for (int attempt = 0; planet && attempt < 5 && !backToMenu; ++attempt) {
                const size_t before = ReadFile(LogFilePath()).rfind("Front end: main_menu");
                backToMenu = OnWindow(d, "sleep 2 && " + key("Escape")) && [&] {
                                 for (int i = 0; i < 250; ++i) {
                                     if (ReadFile(LogFilePath()).rfind("Front end: main_menu") != before)
                                         return true;
                                     std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                 }
                                 return false;
                             }();
            }
            ended = backToMenu && OnWindow(d, "sleep 1.5 && " + clickAt(545, 637)) && logHas("Front end: quit_menu", 10) &&
                    OnWindow(d, "sleep 1 && " + clickAt(413, 346)) && logHas("Front end: Credits, then quit", 10) &&
                    OnWindow(d, "sleep 1 && " + key("Escape")) && logHas(kShutdownLines.back(), 20);
        });
    EXPECT_TRUE(mainMenu) << run.log;
    EXPECT_TRUE(planet) << "the main menu's Pilgrimage row";
    EXPECT_TRUE(backToMenu) << "Escape on the planet";
    EXPECT_TRUE(ended) << "Quit, confirmed, ends the game";
    EXPECT_EQ(run.exitCode, 0) << run.log;
    ExpectInOrder(run.log, {"Front end: main_menu", "Visiting Flimbs Planet", "PlanetScene ok", "Worldmap loaded",
                            "Front end: main_menu", "Main loop ended after"});
    std::filesystem::remove(GetUserPath("Cache\\Settings\\global_config.xml"));
    std::filesystem::remove(GetUserPath("Profiles\\player.xml"));
}

namespace {

// Starts the game with the arguments, its error output into the file; its process id.
pid_t StartGame(const std::vector<std::string>& arguments, const std::string& errors)
{
    const std::string program = std::string(FLIMBS_GAME_DIR) + "/Bin/FlimbsGame";
    const pid_t child = fork();
    if (child == 0) {
        if (!freopen(errors.c_str(), "w", stderr))
            _exit(126);
        std::vector<std::string> words = arguments;
        words.insert(words.begin(), program);
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return child;
}

// Its exit status once it has ended, within the limit (killed and nothing after it).
std::optional<int> WaitForExit(pid_t child, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
}

} // namespace

// One running game per player folder: a second start asks the first to come to the front and
// ends with status 0; with -m both run; a first game that was killed blocks nothing.
TEST(GameProgram, OneGamePerPlayerFolder)
{
    std::error_code ignored;
    std::filesystem::remove(LogFilePath(), ignored);
    const std::string errors = GetUserRoot() + "/stderr-";
    const pid_t first = StartGame({}, errors + "first.txt");
    ASSERT_GT(first, 0);
    ASSERT_TRUE(LogHas("Game ready", 1, 60)) << ReadFile(LogFilePath());

    const pid_t second = StartGame({}, errors + "second.txt");
    EXPECT_EQ(WaitForExit(second, std::chrono::seconds(60)), std::optional<int>(0)) << ReadFile(LogFilePath());
    EXPECT_EQ(LogCount("uses the player folder " + GetUserRoot() + ": it was asked to come to the front; this one ends"),
              1)
        << ReadFile(LogFilePath());
    EXPECT_TRUE(LogHas("Raise request: the window is brought to the front", 1, 20)) << ReadFile(LogFilePath());
    EXPECT_EQ(LogCount("Game ready"), 1) << "the second game started nothing";
    EXPECT_EQ(LogCount(kLastShutdownLine), 0) << "nor wrote a shutdown into the first one's log";
    EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the first game goes on";

    const pid_t third = StartGame({"-m"}, errors + "third.txt");
    EXPECT_TRUE(LogHas("Game ready", 2, 60)) << ReadFile(LogFilePath());
    EXPECT_EQ(LogCount("; started anyway (-m): saves may overwrite each other"), 1) << ReadFile(LogFilePath());
    kill(third, SIGTERM);
    EXPECT_EQ(WaitForExit(third, std::chrono::seconds(60)), std::optional<int>(0));

    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    const pid_t fourth = StartGame({}, errors + "fourth.txt");
    EXPECT_TRUE(LogHas("Game ready", 3, 60)) << ReadFile(LogFilePath());
    EXPECT_EQ(LogCount("uses the player folder"), 2) << "the killed game's lock is gone: " << ReadFile(LogFilePath());
    kill(fourth, SIGTERM);
    EXPECT_EQ(WaitForExit(fourth, std::chrono::seconds(60)), std::optional<int>(0));
}
