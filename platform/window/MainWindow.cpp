/*
 * Owns the SDL window and turns SDL's event queue into handler calls and one process-wide quit
 * flag. InitVideo has to succeed before a window can exist, so Create calls it first. Quit
 * requests from signals, other threads and window events meet in an atomic flag, which PumpEvents
 * reads after it has drained the queue. Placements outside full screen go through the work-area
 * fit, and the pump repeats that fit for a while because the window manager's frame can arrive
 * late.
 */
#include "platform/window/MainWindow.h"

#include "platform/log_sink.h"
#include "platform/window/WorkAreaFit.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

std::atomic<bool> g_quitRequested{false};
// Written by the signal handler and carried over into g_quitRequested by ConsumeSignal, outside
// signal context.
volatile std::sig_atomic_t g_signalQuit = 0;
std::atomic<bool> g_reportRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void OnQuitSignal(int)
{
    // A signal handler may interrupt any code, even a held lock, so it sets a flag and leaves
    // logging and SDL calls to the main loop.
    g_signalQuit = 1;
}

void OnReportSignal(int)
{
    g_reportRequested.store(true);
}

// While a blocking box waits for its button the main loop reads no quit request: SIGINT and
// SIGTERM take their default action (the process ends), and the handlers come back after.
class DefaultQuitSignals {
public:
    // Saves whatever actions are in force instead of assuming OnQuitSignal, so the destructor is
    // also right when no handlers were installed.
    DefaultQuitSignals()
    {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &interrupt_);
        sigaction(SIGTERM, &action, &terminate_);
    }
    ~DefaultQuitSignals()
    {
        sigaction(SIGINT, &interrupt_, nullptr);
        sigaction(SIGTERM, &terminate_, nullptr);
    }
    DefaultQuitSignals(const DefaultQuitSignals&) = delete;
    DefaultQuitSignals& operator=(const DefaultQuitSignals&) = delete;

private:
    struct sigaction interrupt_ {};
    struct sigaction terminate_ {};
};

// Folds a pending signal into the shared flag and returns that flag. The request itself is not
// used up: it stays set, and later pumps keep returning Quit, until ClearQuitRequest.
bool ConsumeSignal()
{
    if (g_signalQuit) {
        g_signalQuit = 0;
        g_quitRequested.store(true);
    }
    return g_quitRequested.load();
}

} // namespace

bool InitVideo()
{
    static std::once_flag once;
    static bool ok = false;
    // The outcome of the first call is final: after a failure ok stays false and later calls do
    // not try again.
    std::call_once(once, [] {
        // Hints are set before the subsystem starts, because SDL reads this one during
        // initialisation. Without it SDL would put its own handlers on SIGINT and SIGTERM.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // The frames are drawn in software: the window's own surface takes them. A renderer
        // behind it would make SDL create the window anew, at a stale place and size.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            PlatformLog("SDL video initialisation failed: %s\n", SDL_GetError());
            return;
        }
        ok = true;
    });
    return ok;
}

bool IsHeadless()
{
    const auto drawsNothing = [](const char* driver) {
        return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    };
    // Once video runs, the driver actually in use decides, whatever was asked for; a missing
    // driver name counts as headless.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        const char* driver = SDL_GetCurrentVideoDriver();
        return driver == nullptr || drawsNothing(driver);
    }
    // Before the video system starts (a failure at start-up): the driver asked for, else
    // whether there is a display to show on.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (asked && *asked)
        return drawsNothing(asked);
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return !set("DISPLAY") && !set("WAYLAND_DISPLAY");
}

void ShowSystemCursor(bool show)
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void RequestQuit()
{
    // The flag alone settles the quit, so nothing is lost if SDL's queue is full or PumpEvents
    // swallows the event after a refused close. The event is an extra that would wake a loop
    // waiting in SDL.
    g_quitRequested.store(true);
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
}

bool QuitRequested()
{
    return ConsumeSignal();
}

void ClearQuitRequest()
{
    // Both flags have to go: a signal flag left standing would set the atomic again at the next
    // ConsumeSignal.
    g_signalQuit = 0;
    g_quitRequested.store(false);
}

void InstallQuitSignalHandlers()
{
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void InstallReportSignalHandler()
{
    struct sigaction action {};
    action.sa_handler = OnReportSignal;
    sigemptyset(&action.sa_mask);
    // A report must not disturb the running program, so system calls that can be restarted resume
    // instead of failing with EINTR. The quit handlers leave this flag off.
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &action, nullptr);
}

bool LoopReportRequested()
{
    // Reading and clearing in one step keeps a signal that arrives in between. Several signals
    // before one read give a single report.
    return g_reportRequested.exchange(false);
}

MainWindow::~MainWindow()
{
    Destroy();
}

bool MainWindow::Create(const std::string& title, const WindowRect& placement)
{
    // A second call succeeds without touching the window; its title and placement are ignored.
    if (window_)
        return true;
    if (!InitVideo())
        return false;
    // Each side falls back on its own: a placement 0 wide and 600 high gives 1024 x 600.
    const int width = placement.Width() > 0 ? placement.Width() : 1024;
    const int height = placement.Height() > 0 ? placement.Height() : 768;
    window_ = SDL_CreateWindow(title.c_str(), placement.left, placement.top, width, height,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!window_) {
        PlatformLog("Could not create the main window: %s\n", SDL_GetError());
        return false;
    }
    // PumpEvents compares window events with this id to tell this window's from those of others.
    id_ = SDL_GetWindowID(window_);
    return true;
}

void MainWindow::Destroy()
{
    // Can be called repeatedly, and the destructor relies on that after an explicit Destroy.
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        id_ = 0;
        foreground_ = false;
    }
}

void MainWindow::Show()
{
    if (!window_)
        return;
    SDL_ShowWindow(window_);
    // The offscreen driver never reports focus; a shown window counts as the foreground.
    if (IsHeadless())
        foreground_ = true;
    // The window manager's frame is known once the window is shown.
    KeepInWorkArea();
}

void MainWindow::Hide()
{
    if (!window_)
        return;
    SDL_HideWindow(window_);
    if (IsHeadless())
        foreground_ = false;
}

bool MainWindow::SetIcon(const uint32_t* argb, int width, int height)
{
    if (!window_ || !argb || width <= 0 || height <= 0)
        return false;
    // The surface borrows the caller's pixels with a row pitch of width * 4 bytes.
    // SDL_SetWindowIcon makes its own copy, so the surface can be freed right after and the caller
    // keeps ownership of the pixels.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height, 32, width * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    if (!icon)
        return false;
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
    return true;
}

void MainWindow::Minimize()
{
    if (window_)
        SDL_MinimizeWindow(window_);
}

void MainWindow::Restore()
{
    if (window_)
        SDL_RestoreWindow(window_);
}

bool MainWindow::IsMinimized() const
{
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
}

void MainWindow::Raise()
{
    if (!window_)
        return;
    SDL_RaiseWindow(window_);
    if (IsHeadless() && IsVisible())
        foreground_ = true;
}

bool MainWindow::IsVisible() const
{
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0;
}

bool MainWindow::IsForeground() const
{
    if (!window_)
        return false;
    if (IsHeadless())
        return foreground_;
    // Either source is enough: SDL's flag can show a gained focus before PumpEvents has delivered
    // the event, while a lost focus counts only after foreground_ has been cleared.
    return foreground_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

WindowRect MainWindow::GetPlacement() const
{
    WindowRect rect;
    if (!window_)
        return rect;
    if (fullscreen_ && windowedPlacement_.Width() > 0)
        return windowedPlacement_;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &w, &h);
    // Right and bottom are exclusive: x 100 with width 1024 gives right 1124, so Width() returns
    // 1024 again.
    rect = {x, y, x + w, y + h};
    return rect;
}

void MainWindow::SetPlacement(const WindowRect& rect)
{
    if (!window_ || rect.Width() <= 0 || rect.Height() <= 0)
        return;
    if (fullscreen_) {
        // Where the window goes when it leaves full screen; the screen keeps it now.
        windowedPlacement_ = rect;
        return;
    }
    SDL_SetWindowSize(window_, rect.Width(), rect.Height());
    SDL_SetWindowPosition(window_, rect.left, rect.top);
    KeepInWorkArea();
}

bool MainWindow::KeepInWorkArea()
{
    // Restarts the countdown even when the window fits now, since a frame added later may push it
    // out of the work area.
    fitChecksLeft_ = kFitChecks;
    return FitInWorkAreaNow();
}

bool MainWindow::FitInWorkAreaNow()
{
    // Nobody sees a headless window: it keeps the size it was given.
    if (!window_ || fullscreen_ || IsHeadless())
        return false;
    // SDL reports a failure as a negative index, which becomes the first display.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0)
        return false;
    FrameExtents frame;
    // A frame that cannot be read counts as having no thickness; the repeated checks from
    // PumpEvents can correct the fit once it is known.
    if (SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0)
        frame = {};
    ClientBox client;
    SDL_GetWindowPosition(window_, &client.x, &client.y);
    SDL_GetWindowSize(window_, &client.width, &client.height);
    const ClientBox fitted = FitInWorkArea(client, {usable.x, usable.y, usable.w, usable.h}, frame);
    // Leaving here when nothing changes keeps the repeated checks from sending the window manager
    // needless moves.
    if (fitted == client)
        return false;
    if (fitted.width != client.width || fitted.height != client.height) {
        PlatformLog("Window %dx%d does not fit the work area %dx%d at (%d, %d) with its frame; shrunk to %dx%d\n",
                    client.width, client.height, usable.w, usable.h, usable.x, usable.y, fitted.width,
                    fitted.height);
        SDL_SetWindowSize(window_, fitted.width, fitted.height);
    }
    SDL_SetWindowPosition(window_, fitted.x, fitted.y);
    return true;
}

void MainWindow::GetClientSize(int& width, int& height) const
{
    width = height = 0;
    if (window_)
        SDL_GetWindowSize(window_, &width, &height);
}

bool MainWindow::SetFullscreen(bool fullscreen)
{
    if (!window_)
        return false;
    if (fullscreen && !fullscreen_) {
        // Has to be read before the resizing below, or the display's bounds would be saved as the
        // placement to return to.
        windowedPlacement_ = GetPlacement();
        // A borderless window over the whole display first: without a window manager nobody
        // grants the full-screen request below, and the window would keep its own size.
        SDL_Rect display{};
        const int index = SDL_GetWindowDisplayIndex(window_);
        if (SDL_GetDisplayBounds(index >= 0 ? index : 0, &display) == 0 && display.w > 0 && display.h > 0) {
            SDL_SetWindowBordered(window_, SDL_FALSE);
            SDL_SetWindowSize(window_, display.w, display.h);
            SDL_SetWindowPosition(window_, display.x, display.y);
        }
    }
    if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        PlatformLog("Could not switch the window mode: %s\n", SDL_GetError());
        // Undoes the borderless stretch made above. If the window already was in full screen,
        // nothing was changed, so its saved placement stays.
        if (fullscreen && !fullscreen_)
            RestoreWindowedPlacement();
        return false;
    }
    // Taken before fullscreen_ is overwritten. The flag must already be false when the placement
    // is restored, because the work-area fit does nothing while it is set.
    const bool leaving = !fullscreen && fullscreen_;
    fullscreen_ = fullscreen;
    if (leaving)
        RestoreWindowedPlacement();
    return true;
}

// Serves both the way out of full screen and a failed way in. It expects a live window, which
// SetFullscreen has checked.
void MainWindow::RestoreWindowedPlacement()
{
    SDL_SetWindowBordered(window_, SDL_TRUE);
    if (windowedPlacement_.Width() > 0 && windowedPlacement_.Height() > 0) {
        SDL_SetWindowSize(window_, windowedPlacement_.Width(), windowedPlacement_.Height());
        SDL_SetWindowPosition(window_, windowedPlacement_.left, windowedPlacement_.top);
    }
    // Emptied after use, so an old placement cannot be taken for the current one.
    windowedPlacement_ = {};
    KeepInWorkArea();
}

void MainWindow::SetFrameSize(int width, int height)
{
    const int oldWidth = frameWidth_, oldHeight = frameHeight_;
    // Both sides drop to 0 together: 800 x 0 is stored as 0 x 0, for which pointer positions map
    // unchanged.
    frameWidth_ = width > 0 && height > 0 ? width : 0;
    frameHeight_ = width > 0 && height > 0 ? height : 0;
    // Runs after the new size is stored, so a handler that calls CurrentFrameFit already sees it.
    // Setting the same size again calls nothing.
    if ((frameWidth_ != oldWidth || frameHeight_ != oldHeight) && handlers_.onFramePlacementChanged)
        handlers_.onFramePlacementChanged();
}

FrameFit MainWindow::CurrentFrameFit() const
{
    // Worked out anew on each call from the present client size, so there is no stored fit to go
    // stale after a resize.
    int clientWidth = 0, clientHeight = 0;
    GetClientSize(clientWidth, clientHeight);
    return FitFrame(frameWidth_, frameHeight_, clientWidth, clientHeight);
}

void MainWindow::ClientToFrame(int clientX, int clientY, int& frameX, int& frameY) const
{
    CurrentFrameFit().ClientToFrame(clientX, clientY, frameX, frameY);
}

void MainWindow::FrameToClient(int frameX, int frameY, int& clientX, int& clientY) const
{
    CurrentFrameFit().FrameToClient(frameX, frameY, clientX, clientY);
}

PumpResult MainWindow::PumpEvents()
{
    // The window manager frames a window (again) a moment after it is shown or leaves full
    // screen: the fit is checked for a while after each placement.
    if (fitChecksLeft_ > 0) {
        --fitChecksLeft_;
        FitInWorkAreaNow();
    }
    SDL_Event event;
    // A refused close: the quit that follows the last window's close event is its echo.
    bool closeRefused = false;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            // After a refused close, one SDL_QUIT met later in the same pump is dropped and the
            // flag is cleared; a second one counts as a real request.
            if (closeRefused)
                closeRefused = false;
            else
                g_quitRequested.store(true);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID != id_)
                break;
            switch (event.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                foreground_ = true;
                if (handlers_.onFocusChanged)
                    handlers_.onFocusChanged(true);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                foreground_ = false;
                if (handlers_.onFocusChanged)
                    handlers_.onFocusChanged(false);
                break;
            case SDL_WINDOWEVENT_ENTER:
                pointerInside_ = true;
                break;
            case SDL_WINDOWEVENT_LEAVE:
                pointerInside_ = false;
                break;
            // SDL sends this for resizes made by the program as well as by the user, so
            // SetPlacement and full-screen switches reach the handlers too.
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                if (handlers_.onResized)
                    handlers_.onResized(event.window.data1, event.window.data2);
                if (handlers_.onFramePlacementChanged)
                    handlers_.onFramePlacementChanged();
                break;
            case SDL_WINDOWEVENT_MOVED:
                if (handlers_.onFramePlacementChanged)
                    handlers_.onFramePlacementChanged();
                break;
            case SDL_WINDOWEVENT_CLOSE:
                // Without a handler a close quits at once. A handler that returns true agrees to
                // the quit.
                if (closeRequest_ && !closeRequest_())
                    closeRefused = true;
                else
                    g_quitRequested.store(true);
                break;
            default:
                break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
            // Events go on raw and whatever window they belong to. Mouse positions are still in
            // client pixels, so the receiver needs ClientToFrame to get frame positions.
            if (handlers_.onInputEvent)
                handlers_.onInputEvent(event);
            break;
        default:
            break;
        }
    }
    // Checked after the queue is empty, so events that came in along with a quit are still
    // delivered, and a signal is noticed even when no event was waiting.
    return ConsumeSignal() ? PumpResult::Quit : PumpResult::Idle;
}

void ShowSystemMessageBox(const std::string& caption, const std::string& text, const MainWindow* owner)
{
    PlatformLog("%s: %s\n", caption.c_str(), text.c_str());
    if (IsHeadless()) {
        std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
        return;
    }
    PlatformLog("Message box on screen: %s: %s\n", caption.c_str(), text.c_str());
    // Lives to the end of the function, so the saved signal actions return only after the box is
    // closed or has failed.
    const DefaultQuitSignals endOnQuitSignal;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), text.c_str(),
                                 owner ? owner->Handle() : nullptr) != 0) {
        // The text is already in the log by now; stderr gets it too, so that it still reaches
        // someone without the box.
        PlatformLog("The message box could not be shown: %s\n", SDL_GetError());
        std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    }
}

} // namespace platform
