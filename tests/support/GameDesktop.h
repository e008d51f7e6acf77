// Runs the game's programs as a desktop session would: a private X server, the programs'
// processes, their logs, and xdotool on their windows.
#pragma once

#include "platform/image/ImageCodec.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace game_desktop {

std::string ReadFile(const std::string& path);
void WriteText(const std::string& path, const std::string& text);

// The text of a file in the game's folders (gzip or plain); empty when it cannot be read.
std::string GameFileText(const std::string& gamePath);
// What the shell command prints; its exit status (as pclose gives it) in `status`.
std::string CommandOutput(const std::string& command, int* status = nullptr);

// Polls the file until it holds the text; false once the limit has passed.
bool WaitForText(const std::string& path, const std::string& text, std::chrono::seconds limit);

// The processor time the process has used so far; nothing once it has ended.
std::optional<std::chrono::milliseconds> ProcessorTime(pid_t pid);

// Lets the program run `linger`, and on a busy machine on until it has had that much more
// processor time (at most twenty times as long), so that what it does in that time does
// not depend on the machine's load.
void Linger(pid_t pid, std::chrono::milliseconds linger);

extern const char* const kLastShutdownLine;
extern const std::vector<std::string> kShutdownLines;

struct ProgramRun {
    int exitCode = -1;
    std::string log;
    std::string errors;
};

// Runs the program with the arguments and extra environment; sends SIGTERM once `waitFor`
// shows in the log (and `linger` more has passed), or waits for it to end by itself.
// `whileRunning` runs once the text is in the log, before the linger.
ProgramRun RunProgram(std::vector<std::string> arguments, std::vector<std::string> environment,
                      const std::string& waitFor, std::chrono::milliseconds linger, std::string program = {},
                      const std::function<void()>& whileRunning = {});

// The process of the RunProgram call under way (for its whileRunning), or 0.
pid_t RunningProgram();

// Each line in order, each found after the previous one.
void ExpectInOrder(const std::string& log, const std::vector<std::string>& lines);

// An X server of our own for one test, on a display number claimed for it (see
// ClaimDisplayNumber), ready once it reports on -displayfd; stopped with the object.
// With a window manager, openbox runs on it (title bars, frames, a work area) once the
// server is up; the constructor returns when openbox manages the screen.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const char* screen = "1280x1024x24", bool windowManager = false);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    const std::string& Name() const { return name_; }
    // False when a window manager was asked for and did not start.
    bool HasWindowManager() const { return managerPid_ > 0; }

private:
    void StartServer(const char* screen, int number);
    void StartWindowManager();

    pid_t pid_ = -1;
    pid_t managerPid_ = -1;
    int claim_ = -1;
    std::string name_;
};

// Claims a display number no X server of this machine uses, whatever network namespace it
// runs in (servers there share the socket folder but not the listening names): one without
// a lock or socket file, held by a lock on its byte of a shared file until `claim` is
// closed (the kernel lets go however the test ends). The search starts after `after`
// when it is not negative; -1 when every number is taken.
int ClaimDisplayNumber(int& claim, int after = -1);

// Whether the program is on the PATH. A walk skips without it; under the test command
// (FLIMBS_REQUIRE_TOOLS set, as tools/test.sh sets it) a missing program is a failure of the
// test that asked, naming the program.
bool OnPath(const char* program);
// True when the test command asks that a missing tool fail the walk rather than skip it.
bool ToolsRequired();

// A shell command on the display that waits until the game's window is the only visible one
// titled "Flimbs" (the splash screen shares the title and may still be closing at "Game
// ready"), focuses it, leaves its id in $w and then runs `then`.
// `title` is the pattern of the window's title (another of the game's programs gives its own).
std::string OnGameWindow(const std::string& display, const std::string& then, const std::string& title = "^Flimbs$");

// Runs a shell command on the game's window (see OnGameWindow); true when it succeeded.
bool OnWindow(const std::string& display, const std::string& commands, const std::string& title = "^Flimbs$");

// How many times the text stands in the game's log now.
int LogCount(const std::string& text);
// Waits (at most `seconds`) until the text stands in the log `count` times.
bool LogHas(const std::string& text, int count, int seconds);
// Presses Space on the game's window until the main menu is logged (the intro skipped), at
// most ten times, waiting `seconds` after each press.
bool PassIntroToMainMenu(const std::string& display, int seconds);

// xdotool commands on the window OnWindow leaves in $w: the pointer moved there (with a
// pause for the frame that sees it), a left click there, and each of the space-separated
// key names pressed in turn with a pause between them.
std::string PointAt(int x, int y);
std::string ClickAt(int x, int y);
std::string Keys(const std::string& names);

// A step between screens: runs the commands on the game's window until the text stands in
// the log `count` times; twice at most, the second only while no screen ("Front end: ",
// "Level editor: ") has logged since the first, so that a click is given again only when
// it was lost.
bool ScreenStep(const std::string& display, const std::string& commands, const std::string& text, int count);

// A level list's search typed as a person does: the click command (given the field), the
// field emptied, the text and Return; true once the list refilled (" refreshed " in the log
// within 30 s). A caller types it again when a slow frame lost the click or a key.
bool TypeLevelSearch(const std::string& display, const std::string& clickField, const std::string& text);

// The share of pixels in a rectangle of the picture that pass a test.
template <class Test>
double Share(const platform::image::Image& image, int left, int top, int right, int bottom, Test test)
{
    int hits = 0, all = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x, ++all) {
            const uint32_t p = image.argb[size_t(y) * image.width + x];
            hits += test(int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)) ? 1 : 0;
        }
    return all ? double(hits) / all : 0.0;
}

// The profile "player" with the game's window filling a 1024 x 768 screen.
void UsePlayerWindowFilling1024x768();

} // namespace game_desktop
