/*
 * Runs the game as a child process, gives it a private X display and works its window through
 * shell commands built around xdotool. Results are read back from the game's log file, so most
 * waiting here is polling that text until a line appears or a deadline passes. PointAt, ClickAt
 * and Keys only return command text; it uses the shell variable w, which OnGameWindow sets, so it
 * has to be run through OnWindow. A VirtualDisplay must outlive the programs shown on it, as its
 * destructor ends the server.
 */
#include "tests/support/GameDesktop.h"

#include "app/GzipFile.h"
#include "app/Log.h"
#include "app/UserFolders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <unistd.h>

namespace game_desktop {

// A file that cannot be opened reads as empty text, so callers can start polling before the log
// exists.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool WaitForText(const std::string& path, const std::string& text, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (ReadFile(path).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Returns user plus system time, or nothing once the process is gone. A child that has ended but
// has not been waited for still has its entry, in state Z, and counts as gone.
std::optional<std::chrono::milliseconds> ProcessorTime(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The name in parentheses may itself hold spaces or a closing parenthesis, so fields are
    // counted from the last one.
    const size_t afterName = text.rfind(')');
    if (afterName == std::string::npos || afterName + 2 >= text.size() || text[afterName + 2] == 'Z')
        return std::nullopt;
    std::istringstream fields(text.substr(afterName + 2));
    std::string field;
    long long ticks = 0;
    // After the name: the state is field 3; user and system time are fields 14 and 15.
    for (int index = 3; index <= 15 && fields >> field; ++index)
        if (index >= 14)
            ticks += std::stoll(field);
    // With 100 ticks a second, 250 ticks become 2500 ms.
    return std::chrono::milliseconds(ticks * 1000 / sysconf(_SC_CLK_TCK));
}

// Waits until the process has used the given amount of processor time, not merely until that time
// has passed, so a loaded machine still lets it do its work. For 500 ms it sleeps at least that
// long and gives up after about 10 seconds.
void Linger(pid_t pid, std::chrono::milliseconds linger)
{
    const auto start = std::chrono::steady_clock::now();
    const auto before = ProcessorTime(pid);
    std::this_thread::sleep_for(linger);
    while (before && std::chrono::steady_clock::now() - start < linger * 20) {
        const auto used = ProcessorTime(pid);
        if (!used || *used - *before >= linger)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

const char* const kLastShutdownLine = "[night falls, and once again peace fills the land....]\n";

namespace {
// Set only while RunProgram calls whileRunning; 0 at other times.
pid_t g_runningProgram = 0;
} // namespace

pid_t RunningProgram()
{
    return g_runningProgram;
}

// With waitFor given, the program runs until that text is logged, lingers and is then stopped.
// With it empty, the program is expected to end by itself. A child ended by a signal has no exit
// code of its own to report.
ProgramRun RunProgram(std::vector<std::string> arguments, std::vector<std::string> environment,
                      const std::string& waitFor, std::chrono::milliseconds linger,
                      std::string program, const std::function<void()>& whileRunning)
{
    if (program.empty())
        program = std::string(FLIMBS_GAME_DIR) + "/Bin/FlimbsGame";
    const std::string errorsPath = GetUserRoot() + "/stderr.txt";
    arguments.insert(arguments.begin(), program);
    // The game starts its log afresh; an earlier run's log must not answer for this one.
    std::error_code ignored;
    std::filesystem::remove(LogFilePath(), ignored);
    const pid_t child = fork();
    if (child == 0) {
        // putenv keeps the pointer instead of copying, which is fine here because the strings live
        // until execv replaces the process.
        for (std::string& variable : environment)
            putenv(variable.data());
        if (!freopen(errorsPath.c_str(), "w", stderr))
            _exit(126);
        std::vector<char*> argv;
        for (std::string& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    ProgramRun run;
    if (child < 0)
        return run;
    if (!waitFor.empty()) {
        if (WaitForText(LogFilePath(), waitFor, std::chrono::seconds(30))) {
            g_runningProgram = child;
            if (whileRunning)
                whileRunning();
            g_runningProgram = 0;
            Linger(child, linger);
        }
        // A program that has logged the end of its shutdown is let finish by itself (under the
        // sanitizers its exit takes a while).
        if (ReadFile(LogFilePath()).find(kLastShutdownLine) != std::string::npos) {
            int status = 0;
            // 600 rounds of 50 ms give it about 30 seconds; after that it gets SIGTERM like any
            // other run.
            for (int i = 0; i < 600; ++i) {
                if (waitpid(child, &status, WNOHANG) == child) {
                    ProgramRun ended;
                    ended.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                    ended.log = ReadFile(LogFilePath());
                    ended.errors = ReadFile(errorsPath);
                    return ended;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        kill(child, SIGTERM);
    }
    int status = 0;
    pid_t ended = 0;
    if (waitFor.empty()) {
        // A run expected to end by itself is stopped should it start up instead, or should it
        // hang. The deadline leaves room for a box on screen whose person, on a loaded machine,
        // takes half a minute to find, picture and close it: stopped sooner, the box goes
        // unseen and the shutdown unlogged.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        // waitpid returns 0 while the child runs. SIGTERM is repeated each round once a condition
        // holds, until the child has been reaped.
        while ((ended = waitpid(child, &status, WNOHANG)) == 0) {
            if (std::chrono::steady_clock::now() > deadline ||
                ReadFile(LogFilePath()).find("Game ready") != std::string::npos)
                kill(child, SIGTERM);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    } else {
        ended = waitpid(child, &status, 0);
    }
    if (ended == child && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    // Read after the child has ended, so its last lines are included.
    run.log = ReadFile(LogFilePath());
    run.errors = ReadFile(errorsPath);
    return run;
}

// Each search starts behind the previous match, so other text may lie between the lines, and a
// line listed twice must occur twice. A failed ASSERT leaves only this function; the calling test
// goes on.
void ExpectInOrder(const std::string& log, const std::vector<std::string>& lines)
{
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
        at = found + line.size();
    }
}

// The last entry repeats the text of kLastShutdownLine, so the two have to change together.
const std::vector<std::string> kShutdownLines = {
    "Destroying Window....\n", "Steam Destroy....\n", "xmlCleanupParser....\n", "fileManager....\n",
    "CoUninitialize....\n",    "protobuf....\n",      "[night falls, and once again peace fills the land....]\n"};

namespace {

// Ends a child: SIGTERM, then SIGKILL when it has not gone within the grace time.
void EndChild(pid_t pid, std::chrono::milliseconds grace)
{
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // SIGKILL cannot be caught, so this wait may block; it also reaps the child.
            waitpid(pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace

namespace {

// Display numbers the tests' X servers take, clear of the low ones other servers start at.
constexpr int kFirstDisplay = 300;
// Together these give the numbers 300 to 899.
constexpr int kDisplayCount = 600;

bool DisplayFilesExist(int number)
{
    std::error_code error;
    const std::string n = std::to_string(number);
    return std::filesystem::exists("/tmp/.X" + n + "-lock", error) ||
           std::filesystem::exists("/tmp/.X11-unix/X" + n, error);
}

} // namespace

// Returns a free number and hands the open lock file to the caller through claim; the number stays
// claimed until that descriptor is closed. On failure it returns -1 and leaves claim alone. The
// process id spreads the starting points: 1234 starts at 334. With after given, the search starts
// behind it and wraps, so 899 is followed by 300.
int ClaimDisplayNumber(int& claim, int after)
{
    // One byte of a shared file per number, locked by the open file that claims it.
    const int fd = open("/tmp/.flimbs-displays.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    const int first = after >= 0 ? after + 1 : kFirstDisplay + int(getpid() % kDisplayCount);
    for (int step = 0; step < kDisplayCount; ++step) {
        const int number = kFirstDisplay + (first - kFirstDisplay + step) % kDisplayCount;
        if (DisplayFilesExist(number))
            continue;
        // Zeroed because this kind of lock requires l_pid to be 0.
        struct flock byte = {};
        byte.l_type = F_WRLCK;
        byte.l_whence = SEEK_SET;
        byte.l_start = number;
        byte.l_len = 1;
        // The lock belongs to the open file, not to the process, so two displays claimed within
        // one test process also exclude each other.
        if (fcntl(fd, F_OFD_SETLK, &byte) != 0)
            continue;
        // Looked at again under the lock, since a server may have started between the first look
        // and the claim.
        if (!DisplayFilesExist(number)) {
            claim = fd;
            return number;
        }
        // The file stays open for the next candidate, so this byte has to be released by hand.
        byte.l_type = F_UNLCK;
        fcntl(fd, F_OFD_SETLK, &byte);
    }
    close(fd);
    return -1;
}

// An empty name_ means that no display came up.
VirtualDisplay::VirtualDisplay(const char* screen, bool windowManager)
{
    // A few numbers in turn: one may be taken by a server that left no file behind.
    for (int attempt = 0, number = -1; attempt < 3 && name_.empty(); ++attempt) {
        // Gives back the number that failed before claiming the next one. The exchange leaves -1
        // behind, so the destructor does not close the descriptor a second time.
        if (claim_ >= 0)
            close(std::exchange(claim_, -1));
        number = ClaimDisplayNumber(claim_, number);
        if (number < 0)
            return;
        StartServer(screen, number);
    }
    if (name_.empty() && claim_ >= 0)
        close(std::exchange(claim_, -1));
    if (windowManager && !name_.empty())
        StartWindowManager();
}

// Sets name_ only when the server reports the very number it was asked for; otherwise the server
// is ended and pid_ reset.
void VirtualDisplay::StartServer(const char* screen, int number)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        const int writeEnd = dup(fds[1]); // without close-on-exec: the server's end
        const std::string fd = std::to_string(writeEnd);
        const std::string display = ":" + std::to_string(number);
        // No autorepeat: xdotool starved of processor time between a key's press and release
        // would otherwise give the key twice. The number comes back on the pipe once the
        // server listens.
        execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
               "-ardelay", "30000", static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's copy closed, a server that dies ends the pipe and the read below returns
    // at once instead of waiting out the deadline.
    close(fds[1]);
    // A server that has not reported within the time is ended rather than waited for.
    std::string reported;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        // Recomputed for each byte, so the 30 seconds cover the whole report.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{fds[0], POLLIN, 0};
        char c = 0;
        if (left.count() <= 0 || poll(&ready, 1, int(left.count())) <= 0 || read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        reported.push_back(c);
    }
    close(fds[0]);
    // A report cut short, such as 30 for display 301, does not match and counts as a failure.
    if (reported == std::to_string(number))
        name_ = ":" + reported;
    else if (pid_ > 0)
        EndChild(std::exchange(pid_, -1), std::chrono::seconds(5));
}

// Without openbox the display stays usable, just unmanaged. The deadline is shared by all
// attempts.
void VirtualDisplay::StartWindowManager()
{
    if (!OnPath("openbox"))
        return;
    // Openbox announces itself on the root window once it manages the screen. On a busy
    // machine it has been seen to give up on a display that had just reported itself
    // listening: one that ends before announcing itself is started again, a few times.
    const std::string check = "xprop -display " + name_ + " -root _NET_SUPPORTING_WM_CHECK 2>/dev/null";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int attempt = 0; attempt < 3 && std::chrono::steady_clock::now() < deadline; ++attempt) {
        managerPid_ = fork();
        if (managerPid_ == 0) {
            setenv("DISPLAY", name_.c_str(), 1);
            // Its own empty configuration folders: the machine's settings play no part.
            const std::string home = GetUserRoot() + "/openbox-home";
            std::filesystem::create_directories(home);
            setenv("XDG_CONFIG_HOME", home.c_str(), 1);
            setenv("XDG_CACHE_HOME", home.c_str(), 1);
            if (!freopen("/dev/null", "w", stderr))
                _exit(126);
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (managerPid_ < 0)
            return;
        while (std::chrono::steady_clock::now() < deadline) {
            if (CommandOutput(check).find("window id") != std::string::npos)
                return;
            if (waitpid(managerPid_, nullptr, WNOHANG) == managerPid_) {
                // The child has been reaped and its id may be used again, so it must not be
                // signalled later.
                managerPid_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (managerPid_ > 0)
            break; // still running, never announced itself: ended below
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    if (managerPid_ > 0)
        EndChild(std::exchange(managerPid_, -1), std::chrono::seconds(5));
}

// The window manager goes first because it is a client of the server. The claim is closed last, so
// the number stays locked until the server has gone.
VirtualDisplay::~VirtualDisplay()
{
    if (managerPid_ > 0)
        EndChild(managerPid_, std::chrono::seconds(5));
    if (pid_ > 0)
        EndChild(pid_, std::chrono::seconds(10));
    if (claim_ >= 0)
        close(claim_);
}

// Unset, empty and 0 mean no; any other value means yes, even the word false.
bool ToolsRequired()
{
    const char* required = std::getenv("FLIMBS_REQUIRE_TOOLS");
    return required && *required && std::string(required) != "0";
}

// A missing program fails the test only when tools are required; otherwise the caller just gets
// false.
bool OnPath(const char* program)
{
    const bool found = std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
    if (!found && ToolsRequired())
        ADD_FAILURE() << program << " is not on the PATH, and the test command needs it (tools/setup.sh installs it)";
    return found;
}

// Tries 40 times, a quarter of a second apart, until exactly one visible window matches and takes
// the focus, then runs the given commands with its id in w. If none is found, the command exits
// with an error and the given commands do not run. They stand inside single quotes, so they must
// not contain any.
std::string OnGameWindow(const std::string& display, const std::string& then, const std::string& title)
{
    return "DISPLAY=" + display +
           " sh -c 'for try in $(seq 1 40); do "
           "set -- $(xdotool search --onlyvisible --name \"" + title + "\" 2>/dev/null); "
           "if [ $# -eq 1 ] && xdotool windowfocus --sync \"$1\" 2>/dev/null; then w=$1; break; fi; sleep 0.25; done; "
           "[ -n \"$w\" ] && sleep 1 && " +
           then + "'";
}

// The stream is a temporary, so the file is closed and complete on return. An existing file is
// replaced.
void WriteText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

bool OnWindow(const std::string& display, const std::string& commands, const std::string& title)
{
    return std::system(OnGameWindow(display, commands, title).c_str()) == 0;
}

// A file that cannot be opened and an empty one both give empty text.
std::string GameFileText(const std::string& gamePath)
{
    GzipFile file;
    std::string text;
    if (file.Open("rb", gamePath)) {
        char buffer[4096];
        while (const size_t got = file.Read(buffer, sizeof buffer))
            text.append(buffer, got);
        file.Close();
    }
    return text;
}

// The status is the raw one from pclose, not the exit code: on Linux an exit code of 1 arrives as
// 256. It is -1 when the command could not be started. Error output is not captured.
std::string CommandOutput(const std::string& command, int* status)
{
    std::string output;
    int result = -1;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (const size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, got);
        result = pclose(pipe);
    }
    if (status)
        *status = result;
    return output;
}

// Matches do not overlap: aa occurs twice in aaaa. The text must not be empty, or the search would
// never move on.
int LogCount(const std::string& text)
{
    const std::string log = ReadFile(LogFilePath());
    int count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
        ++count;
    return count;
}

// Counts over the whole log, so waiting for a new occurrence means passing the earlier count plus
// one. The last look comes after the deadline, so even 0 seconds checks once.
bool LogHas(const std::string& text, int count, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (LogCount(text) < count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return LogCount(text) >= count;
}

// One key press may not be enough, so space is sent up to ten times, with a wait of up to the
// given seconds after each.
bool PassIntroToMainMenu(const std::string& display, int seconds)
{
    for (int attempt = 0; attempt < 10; ++attempt)
        if (OnWindow(display, Keys("space")) && LogHas("Front end: main_menu", 1, seconds))
            return true;
    return false;
}

// The coordinates are relative to the window, not the screen.
std::string PointAt(int x, int y)
{
    return "xdotool mousemove --window \"$w\" " + std::to_string(x) + " " + std::to_string(y) + " && sleep 0.4";
}

std::string ClickAt(int x, int y)
{
    return PointAt(x, y) + " && xdotool click --window \"$w\" 1";
}

// Two names such as End Return become two xdotool calls joined by a 0.2 second pause. At least one
// name is needed, as callers put the result next to &&, where empty text is a shell syntax error.
std::string Keys(const std::string& names)
{
    std::string commands, name;
    std::istringstream list(names);
    while (list >> name)
        commands += (commands.empty() ? "" : " && sleep 0.2 && ") + std::string("xdotool key --window \"$w\" ") + name;
    return commands;
}

// The commands are tried at most twice, after 1.5 and then 2.5 seconds.
bool ScreenStep(const std::string& display, const std::string& commands, const std::string& text, int count)
{
    const auto screenLines = [] { return LogCount("Front end: ") + LogCount("Level editor: "); };
    for (int attempt = 1; attempt <= 2; ++attempt) {
        const int before = screenLines();
        if (OnWindow(display, "sleep " + std::to_string(attempt) + ".5 && " + commands) && LogHas(text, count, 15))
            return true;
        // A new screen line means that the commands did have an effect, so repeating them would
        // act on a different screen.
        if (screenLines() != before)
            return false;
    }
    return false;
}

// The field is emptied by twelve BackSpaces from its end, so longer contents would leave a rest.
// The text goes into the shell unquoted and has to be a plain word.
bool TypeLevelSearch(const std::string& display, const std::string& clickField, const std::string& text)
{
    // Taken before typing, so that earlier refreshes do not satisfy the wait.
    const int refreshes = LogCount(" refreshed ");
    return OnWindow(display, "sleep 0.5 && " + clickField + " && sleep 0.4 && " +
                                 Keys("End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace "
                                      "BackSpace BackSpace BackSpace BackSpace BackSpace") +
                                 " && xdotool type --window \"$w\" --delay 60 " + text + " && " + Keys("Return")) &&
           LogHas(" refreshed ", refreshes + 1, 30);
}

// The config names the profile player, so that profile's file is written along with it. Both files
// replace what was there.
void UsePlayerWindowFilling1024x768()
{
    WriteText(GetUserPath("Cache\\Settings\\global_config.xml"),
              "<flimbs-config><last-profile>player</last-profile><window-left>0</window-left><window-top>0</window-top>"
              "<window-right>1024</window-right><window-bottom>768</window-bottom></flimbs-config>");
    WriteText(GetUserPath("Profiles\\player.xml"), "<flimbs-profile><settings/></flimbs-profile>");
}

} // namespace game_desktop
