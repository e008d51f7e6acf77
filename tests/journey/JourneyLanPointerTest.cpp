// A LAN match as two people play it: two game programs, each on a private X server of its own
// under openbox, every control pressed with the real pointer where the game draws it (found
// in the layout file the game writes). A hosts the level; B comes in (from Find Tournament's
// LAN list, by Direct Connect, by Instant Match or through its console); B picks a group in
// the lobby and A starts the match; each gives a flimb of its own an order with the mouse
// (a press on the flimb opens the belt, a press on a slot gives the morph); B's screen shows
// the level, then the end of the match over it; A's Play Again brings both
// back to the lobby and B leaves with EXIT and Yes, which A's log tells; the state hashes
// both logged agree. Both programs and the X servers run inside a network namespace the test
// makes, so the LAN announcements go to the game's own group and port and never leave it.
#include "app/UserFolders.h"
#include "platform/image/ImageCodec.h"
#include "tests/support/GameDesktop.h"
#include "tests/support/PointerWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace game_desktop;

namespace {

constexpr const char* kWayVariable = "FLIMBS_LAN_WALK_WAY";
constexpr const char* kLevelTitleWord = "twin";

// The shell's words for a file name.
std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// One of the two players: a game program with its own user folder on its own display.
class Player {
public:
    Player(const std::string& who, const std::string& display) : who_(who), display_(display)
    {
        home_ = GetUserRoot() + "/" + who;
        std::filesystem::create_directories(home_ + "/Cache/Settings");
        std::filesystem::create_directories(home_ + "/Profiles");
        WriteText(home_ + "/Cache/Settings/global_config.xml",
                  "<flimbs-config><last-profile>" + who + "</last-profile><res-x>1024</res-x><res-y>768</res-y>"
                  "</flimbs-config>");
        // As the new-user prompt leaves it: the name is also the player's user name.
        WriteText(home_ + "/Profiles/" + who + ".xml",
                  "<flimbs-profile><settings><fullscreen>0</fullscreen></settings><account><username>" + who +
                      "</username></account></flimbs-profile>");
    }
    ~Player() { Stop(); }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    bool Start(const std::vector<std::string>& arguments = {})
    {
        pid_ = fork();
        if (pid_ == 0) {
            setenv("FLIMBS_HOME", home_.c_str(), 1);
            setenv("DISPLAY", display_.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("FLIMBS_LAYOUT_OUT", Layout().c_str(), 1);
            const std::string errors = home_ + "/stderr.txt";
            if (!freopen(errors.c_str(), "w", stderr))
                _exit(126);
            const std::string program = std::string(FLIMBS_GAME_DIR) + "/Bin/FlimbsGame";
            std::vector<std::string> words = {program, "-m"};
            words.insert(words.end(), arguments.begin(), arguments.end());
            std::vector<char*> argv;
            for (std::string& word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        return pid_ > 0;
    }
    void Stop()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 300 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (waitpid(pid_, nullptr, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

    pid_t Pid() const { return pid_; }
    std::string Layout() const { return home_ + "/layout.txt"; }
    std::string Log() const { return ReadFile(home_ + "/Cache/Log/flimbs.log"); }
    int Count(const std::string& text) const
    {
        const std::string log = Log();
        int count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
            ++count;
        return count;
    }
    // Waits (bounded) until the text stands in the log `count` times.
    bool LogHas(const std::string& text, int count = 1, int seconds = 60) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (Count(text) < count) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }
    // Whether a window or control of that name is drawn now (from the layout file).
    bool Shows(const std::string& name) const
    {
        for (const pointer_walk::DrawnControl& control : pointer_walk::ReadLayout(Layout()).controls)
            if (control.window == name || control.name == name)
                return true;
        return false;
    }
    bool WaitShows(const std::string& window, bool shown, int seconds = 60) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (Shows(window) != shown) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }
    // Whether the named control shows exactly that caption within the time.
    bool WaitCaption(const std::string& name, const std::string& caption, int seconds = 60) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        do {
            for (const pointer_walk::DrawnControl& control : pointer_walk::ReadLayout(Layout()).controls)
                if (control.name == name && control.caption == caption)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }
    // The name of the server list's row whose cells hold the text, once one is drawn.
    std::string WaitForRow(const std::string& text, int seconds = 60) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        do {
            const pointer_walk::DrawnLayout layout = pointer_walk::ReadLayout(Layout());
            for (const pointer_walk::DrawnControl& control : layout.controls)
                if (control.name.rfind("DATA_GRID.row", 0) == 0 && control.caption.find(text) != std::string::npos &&
                    pointer_walk::Reachable(layout, control))
                    return control.name;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < deadline);
        return {};
    }
    bool Click(const std::string& control, int seconds = 60)
    {
        return pointer_walk::ClickControl(display_, Layout(), control, std::chrono::seconds(seconds));
    }
    // A text field emptied as a person does it: a click in it, End, and Backspace until the
    // layout shows it empty (a key chord sent to the window may lose its modifier).
    bool ClearField(const std::string& field)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const auto shown = pointer_walk::WaitForControl(Layout(), field, std::chrono::seconds(30));
            if (!shown || !Click(field))
                return false;
            if (shown->caption.empty())
                return true;
            std::string keys = "End";
            for (size_t i = 0; i < shown->caption.size(); ++i)
                keys += " BackSpace";
            if (!OnWindow(display_, "xdotool key --window \"$w\" --delay 80 " + keys))
                return false;
            for (int poll = 0; poll < 50; ++poll) {
                const auto now = pointer_walk::WaitForControl(Layout(), field, std::chrono::seconds(5));
                if (now && now->caption.empty())
                    return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        return false;
    }
    // A flimb of the player's own group ordered with the mouse, as a person does it: a press
    // on the flimb where it is drawn opens the belt around it, and a press on a slot that can
    // be chosen gives the morph, which the log names ("Belt: <morph> for flimb <id>"). The
    // flimbs move: the press goes where the flimb will be, from two readings of the layout
    // and the times they were written.
    bool OrderAFlimb(int seconds = 60)
    {
        const std::string window = WindowId();
        if (window.empty())
            return false;
        const int ordered = Count("Belt: ");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        auto looked = std::chrono::steady_clock::now();
        int zoomedOut = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            const auto first = Sighting("flimb.", true);
            if (!first) {
                // None in sight that could take an order (falling ones cannot): the view
                // zooms out a step (Page Down) now and then, as a person looks for one.
                if (std::chrono::steady_clock::now() - looked > std::chrono::seconds(3) && zoomedOut < 8) {
                    Xdo("key --window " + window + " Next");
                    ++zoomedOut;
                    looked = std::chrono::steady_clock::now();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                continue;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            const auto second = Sighting(first->control.name);
            if (!second || second->control.name != first->control.name || second->at <= first->at)
                continue;
            const double span = std::chrono::duration<double>(second->at - first->at).count();
            const double vx = (second->control.CentreX() - first->control.CentreX()) / span;
            const double vy = (second->control.CentreY() - first->control.CentreY()) / span;
            // The press comes about a frame after it is sent.
            const double ahead =
                std::chrono::duration<double>(std::filesystem::file_time_type::clock::now() - second->at).count() + 0.1;
            const int x = int(second->control.CentreX() + vx * ahead), y = int(second->control.CentreY() + vy * ahead);
            const int opened = Count("Belt opened for flimb");
            if (!Xdo("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
                     " click --window " + window + " 1") ||
                !LogHas("Belt opened for flimb", opened + 1, 3))
                continue;
            // The belt stands where it opened: a slot that can be chosen, pointed at, then pressed.
            std::optional<pointer_walk::DrawnControl> slot;
            for (int poll = 0; poll < 30 && !slot; ++poll) {
                if (const auto seen = Sighting("belt.", true))
                    slot = seen->control;
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            if (!slot)
                continue;
            Xdo("mousemove --window " + window + " " + std::to_string(slot->CentreX()) + " " +
                std::to_string(slot->CentreY()));
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            if (Xdo("click --window " + window + " 1") && LogHas("Belt: ", ordered + 1, 3))
                return true;
        }
        return false;
    }
    struct Seen {
        pointer_walk::DrawnControl control;
        std::filesystem::file_time_type at;
    };
    // The first drawn, reachable piece whose name begins so (and that is enabled, when asked),
    // and when the layout was written.
    std::optional<Seen> Sighting(const std::string& prefix, bool enabled = false) const
    {
        std::error_code error;
        const auto at = std::filesystem::last_write_time(Layout(), error);
        if (error)
            return std::nullopt;
        const pointer_walk::DrawnLayout layout = pointer_walk::ReadLayout(Layout());
        for (const pointer_walk::DrawnControl& control : layout.controls)
            if (control.name.rfind(prefix, 0) == 0 && (control.enabled || !enabled) &&
                pointer_walk::Reachable(layout, control))
                return Seen{control, at};
        return std::nullopt;
    }
    // The game window's id, found once: xdotool straight on it, without a search per step.
    std::string WindowId()
    {
        if (window_.empty()) {
            const std::string found =
                CommandOutput("DISPLAY=" + display_ + " xdotool search --onlyvisible --name '^Flimbs$' 2>/dev/null");
            window_ = found.substr(0, found.find('\n'));
        }
        return window_;
    }
    bool Xdo(const std::string& commands) const
    {
        return std::system(("DISPLAY=" + display_ + " xdotool " + commands + " >/dev/null 2>&1").c_str()) == 0;
    }
    bool Keys(const std::string& names) { return OnWindow(display_, game_desktop::Keys(names)); }
    bool Type(const std::string& text)
    {
        return OnWindow(display_, "xdotool type --window \"$w\" --delay 60 " + Quoted(text));
    }
    // Past the intro to the main menu.
    bool ToMainMenu()
    {
        if (!LogHas("Front end: IntroMenu", 1, 60))
            return false;
        for (int attempt = 0; attempt < 10; ++attempt)
            if (Keys("space") && LogHas("Front end: main_menu", 1, 5))
                return true;
        return false;
    }
    // A console line typed as a person does: the console opens on the grave key, the line
    // is typed key by key and "close" closes it again (one focus of the window for all).
    // When the line opens a screen (a level loading, the lobby taking the keys), "close" may
    // not reach the console: while it still shows, the grave key closes it as a person would.
    bool Console(const std::string& line)
    {
        if (!Keys("grave " + KeyNames(line) + " Return " + KeyNames("close") + " Return"))
            return false;
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (WaitShows("Console", false, 10))
                return true;
            if (!Keys("grave"))
                return false;
        }
        return WaitShows("Console", false, 10);
    }
    static std::string KeyNames(const std::string& text)
    {
        std::string names;
        for (char c : text)
            names += (names.empty() ? "" : " ") + (c == ' ' ? std::string("space") : c == '.' ? std::string("period") : std::string(1, c));
        return names;
    }
    // F12's screenshot, as a PNG in the build folder.
    bool Screenshot(int number, const std::string& png)
    {
        if (!Keys("F12"))
            return false;
        char name[64];
        std::snprintf(name, sizeof name, "/Cache/Screenshots/flimbs_screenshot_%04d.jpg", number);
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::vector<uint8_t> bytes;
            platform::image::Image image;
            if (platform::image::ReadFileBytes(home_ + name, bytes) &&
                platform::image::DecodeImage(bytes.data(), bytes.size(), image)) {
                std::vector<uint8_t> encoded;
                return platform::image::EncodePng(image.argb.data(), image.width, image.height, image.width * 4, false,
                                                  encoded) &&
                       platform::image::WriteFileBytes(std::string(FLIMBS_GAME_DIR) + "/" + png, encoded);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    std::string Tail() const
    {
        const std::string log = Log();
        const std::string errors = ReadFile(home_ + "/stderr.txt");
        const bool running = pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0;
        return who_ + (running ? " runs" : " has ended") + "; its log:\n" + log.substr(log.size() > 3000 ? log.size() - 3000 : 0) +
               "\n" + who_ + "'s errors:\n" + errors.substr(errors.size() > 2000 ? errors.size() - 2000 : 0) + "\n" +
               who_ + "'s layout:\n" + ReadFile(Layout());
    }

private:
    std::string who_, display_, home_, window_;
    pid_t pid_ = -1;
};

// Runs this program's walk inside a new network namespace with its loopback up and a route
// for the LAN group on it; the walk's exit code.
int RunInNetworkNamespace(const std::string& way)
{
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return -1;
    const std::string script = "ip link set lo up && ip link set lo multicast on && "
                               "ip route add 224.0.0.0/4 dev lo src 127.0.0.1 && exec " +
                               Quoted(self) + " --gtest_filter=JourneyLanWalk.InTheNamespace";
    const pid_t child = fork();
    if (child == 0) {
        setenv(kWayVariable, way.c_str(), 1);
        execlp("unshare", "unshare", "-rn", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool NamespacesWork()
{
    int status = 0;
    CommandOutput("unshare -rn sh -c 'ip link set lo up' 2>&1", &status);
    return status == 0;
}

#define SKIP_WITHOUT_DESKTOP_TOOLS()                                                                                    \
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("openbox") || !OnPath("unshare") || !NamespacesWork())       \
    GTEST_SKIP() << "needs Xvfb, xdotool, openbox and network namespaces (tools/setup.sh installs the tools)"

} // namespace

// The menu ways: Find Tournament's LAN list, Direct Connect to A's port, Instant Match.
TEST(Journey, LanMatchJoinedFromTheLanList)
{
    SKIP_WITHOUT_DESKTOP_TOOLS();
    EXPECT_EQ(RunInNetworkNamespace("browser"), 0);
}

TEST(Journey, LanMatchJoinedByDirectConnect)
{
    SKIP_WITHOUT_DESKTOP_TOOLS();
    EXPECT_EQ(RunInNetworkNamespace("direct"), 0);
}

TEST(Journey, LanMatchJoinedByInstantMatch)
{
    SKIP_WITHOUT_DESKTOP_TOOLS();
    EXPECT_EQ(RunInNetworkNamespace("instant"), 0);
}

TEST(Journey, LanMatchJoinedByTheConsole)
{
    SKIP_WITHOUT_DESKTOP_TOOLS();
    EXPECT_EQ(RunInNetworkNamespace("console"), 0);
}

// ---- Inside the namespace -----------------------------------------------------------------

TEST(JourneyLanWalk, InTheNamespace)
{
    const char* wayText = std::getenv(kWayVariable);
    if (!wayText)
        GTEST_SKIP() << "run by the Journey.LanMatch tests";
    const std::string way = wayText;
    VirtualDisplay displayA("1280x1024x24", true), displayB("1280x1024x24", true);
    ASSERT_FALSE(displayA.Name().empty());
    ASSERT_FALSE(displayB.Name().empty());
    Player a("Ann", displayA.Name()), b("Bob", displayB.Name());
    // A hosts: from Tournaments, Host Tournament, the level found by its name and Start level
    // (a networked server, announced on the LAN); for the console way from the command line.
    std::string port;
    if (way == "console") {
        ASSERT_TRUE(a.Start({"-l", "m_dm_twin_valleys"}));
        ASSERT_TRUE(b.Start());
        ASSERT_TRUE(a.WaitShows("pregame_menu", true, 120)) << a.Tail();
        ASSERT_TRUE(a.Console("statehash 100")) << a.Tail();
        // The port A's server took: of A's two sockets, the one its own client does not use
        // (the namespace holds no other program's).
        const std::string sockets = CommandOutput("ss -uanp 2>/dev/null");
        const std::string mine = "pid=" + std::to_string(a.Pid()) + ",";
        std::vector<std::string> ports;
        std::istringstream lines(sockets);
        for (std::string line; std::getline(lines, line);)
            if (line.find(mine) != std::string::npos) {
                std::istringstream words(line);
                std::string state, recv, send, local;
                words >> state >> recv >> send >> local;
                ports.push_back(local.substr(local.rfind(':') + 1));
            }
        const std::string log = a.Log();
        for (const std::string& candidate : ports)
            if (log.find("127.0.0.1:" + candidate + " ") == std::string::npos)
                port = candidate;
        ASSERT_FALSE(port.empty()) << sockets;
    } else {
        ASSERT_TRUE(a.Start());
        ASSERT_TRUE(b.Start());
        ASSERT_TRUE(a.ToMainMenu()) << a.Tail();
        ASSERT_TRUE(a.Console("statehash 100")) << a.Tail();
        ASSERT_TRUE(a.Click("Tournaments")) << a.Tail();
        ASSERT_TRUE(a.Click("Host Tournament")) << a.Tail();
        // The port is read before the search: the search box's tip may then lie over it.
        const auto shown = pointer_walk::WaitForControl(a.Layout(), "serverport", std::chrono::seconds(30));
        ASSERT_TRUE(shown) << a.Tail();
        port = shown->caption;
        // The search box filters the list when its text is committed (Return), as a player
        // sees it: Start level hosts the level selected then.
        ASSERT_TRUE(a.ClearField("search") && a.Type(kLevelTitleWord) && a.Keys("Return")) << a.Tail();
        ASSERT_TRUE(a.WaitCaption("levels", "Twin Valleys", 120)) << a.Tail();
        ASSERT_TRUE(a.Click("Start level")) << a.Tail();
        ASSERT_TRUE(a.WaitShows("pregame_menu", true, 120)) << a.Tail();
    }
    ASSERT_TRUE(b.ToMainMenu()) << b.Tail();
    ASSERT_TRUE(b.Console("statehash 100")) << b.Tail();

    // B comes in.
    if (way != "console") {
        ASSERT_TRUE(b.Click("Tournaments")) << b.Tail();
    }
    if (way == "browser") {
        ASSERT_TRUE(b.Click("Find Tournament")) << b.Tail();
        ASSERT_TRUE(b.Click("LAN")) << b.Tail();
        const std::string row = b.WaitForRow("Twin Valleys");
        ASSERT_FALSE(row.empty()) << a.Tail() << b.Tail();
        ASSERT_TRUE(b.Click(row)) << b.Tail();
        // The chosen server's window offers Play (a LAN server's too, without a place on the
        // globe); the filter panel stays shut.
        ASSERT_TRUE(b.Click("PLAY")) << b.Tail();
    } else if (way == "direct") {
        ASSERT_TRUE(b.Click("Direct Connect")) << b.Tail();
        // A loaded X server may repeat a typed key: each field is typed again until it reads right.
        for (const auto& [field, text] : {std::pair<std::string, std::string>{"ip", "127.0.0.1"}, {"port", port}}) {
            bool typed = false;
            for (int attempt = 0; attempt < 3 && !typed; ++attempt)
                typed = b.ClearField(field) && b.Type(text) && b.WaitCaption(field, text, 10);
            ASSERT_TRUE(typed) << field << "\n" << b.Tail();
        }
        ASSERT_TRUE(b.Screenshot(0, "lan-direct-connect.png"));
        ASSERT_TRUE(b.Click("Connect")) << b.Tail();
    } else if (way == "console") {
        ASSERT_TRUE(b.Console("connectIP 127.0.0.1")) << b.Tail();
        ASSERT_TRUE(b.Console("connectPORT " + port)) << b.Tail();
        ASSERT_TRUE(b.Console("connect")) << b.Tail();
    } else {
        ASSERT_TRUE(b.Click("Instant Match")) << b.Tail();
    }
    ASSERT_TRUE(b.WaitShows("pregame_menu", true, 120)) << b.Tail();
    EXPECT_TRUE(b.WaitShows("FlimbsMenuTemplate", false, 10)) << b.Tail();
    ASSERT_TRUE(b.Click("group_flimb_1")) << b.Tail();
    EXPECT_TRUE(a.LogHas("Bob has joined the game.")) << a.Tail();

    // The match: A starts it; B sees the level under its HUD, the lobby gone.
    ASSERT_TRUE(a.Click("START MATCH")) << a.Tail();
    ASSERT_TRUE(b.WaitShows("pregame_menu", false)) << b.Tail();
    // Each gives a flimb of its own group an order with the mouse.
    EXPECT_TRUE(a.OrderAFlimb()) << a.Tail();
    EXPECT_TRUE(b.OrderAFlimb()) << b.Tail();
    ASSERT_TRUE(b.LogHas("STATE HASH 100")) << b.Tail();
    EXPECT_TRUE(b.Shows("FLIMBS_HUD")) << b.Tail();
    EXPECT_FALSE(b.Shows("FlimbsMenuTemplate")) << b.Tail();
    EXPECT_TRUE(b.Screenshot(way == "direct" ? 1 : 0, "lan-joiner-playing.png"));

    // The end: A's console ends it; both show the end-of-match screen over the level.
    ASSERT_TRUE(a.Console("endmatch")) << a.Tail();
    ASSERT_TRUE(b.WaitShows("MultiplayerEndOfMatchMenu", true)) << b.Tail();
    ASSERT_TRUE(a.WaitShows("MultiplayerEndOfMatchMenu", true)) << a.Tail();
    EXPECT_TRUE(b.Shows("FLIMBS_HUD")) << b.Tail();
    EXPECT_TRUE(b.Screenshot(way == "direct" ? 2 : 1, "lan-end-of-match.png"));

    // A's Play Again: both in the lobby again; B leaves, and A is told.
    ASSERT_TRUE(a.Click("Play Again")) << a.Tail();
    ASSERT_TRUE(a.WaitShows("pregame_menu", true)) << a.Tail();
    ASSERT_TRUE(b.WaitShows("pregame_menu", true)) << b.Tail();
    ASSERT_TRUE(b.Click("EXIT")) << b.Tail();
    ASSERT_TRUE(b.Click("Yes")) << b.Tail();
    EXPECT_TRUE(b.LogHas("Front end: main_menu", 2)) << b.Tail();
    EXPECT_TRUE(a.LogHas("Bob has left the game.")) << a.Tail();

    // The state hashes both logged agree.
    const auto hashes = [](const std::string& log) {
        std::vector<std::string> lines;
        for (size_t at = log.find("STATE HASH "); at != std::string::npos; at = log.find("STATE HASH ", at + 1))
            lines.push_back(log.substr(at, log.find('\n', at) - at));
        return lines;
    };
    const std::vector<std::string> ofA = hashes(a.Log()), ofB = hashes(b.Log());
    ASSERT_FALSE(ofB.empty());
    for (const std::string& line : ofB)
        EXPECT_NE(std::find(ofA.begin(), ofA.end(), line), ofA.end()) << line;
}
