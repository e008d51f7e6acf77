#pragma once
// The game's one main window on SDL2, its event pump and the process-wide quit request.
//
// Headless runs use SDL's "offscreen" video driver; every call below works there too.
// SDL headers stay out of this header: the input layer receives raw SDL events through
// the hand-off callback and includes SDL itself.

#include "platform/window/FrameFit.h"

#include <cstdint>
#include <functional>
#include <string>

union SDL_Event;
struct SDL_Window;

namespace platform {

// Outer placement of a window in desktop pixels (left/top inclusive, right/bottom exclusive).
struct WindowRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const WindowRect&) const = default;
};

enum class PumpResult { Idle, Quit };

class MainWindow {
public:
    struct Handlers {
        std::function<void(bool foreground)> onFocusChanged;
        std::function<void(int width, int height)> onResized;
        // The frame's place on the screen changed: the window moved or was resized, or the
        // frame took a new size.
        std::function<void()> onFramePlacementChanged;
        // Keyboard, mouse, text and controller events go here, in arrival order.
        std::function<void(const SDL_Event&)> onInputEvent;
    };

    MainWindow() = default;
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Creates the window hidden at the given placement. Returns false (and logs) on failure.
    bool Create(const std::string& title, const WindowRect& placement);
    void Destroy();
    bool IsCreated() const { return window_ != nullptr; }

    void Show();
    void Hide();
    // The window's icon from 32-bit ARGB pixels (rows of `width`); false when refused.
    bool SetIcon(const uint32_t* argb, int width, int height);
    void Raise();
    // Iconifies the window, and brings an iconified window back.
    void Minimize();
    void Restore();
    bool IsMinimized() const;
    bool IsVisible() const;
    // True while the window has input focus (the Windows "foreground window").
    bool IsForeground() const;
    // False from the moment the pointer leaves the client area (onto the title bar, another
    // window) until it comes back; true before the first leave.
    bool PointerInside() const { return pointerInside_; }

    // In full screen these are the placement the window takes again when it leaves it.
    WindowRect GetPlacement() const;
    void SetPlacement(const WindowRect& rect);
    // Client area size in pixels.
    void GetClientSize(int& width, int& height) const;
    // Outside full screen: moves the window, and shrinks it (aspect kept, logged) where it
    // must, so that it and its frame lie inside the desktop's work area. Placements, showing
    // the window and leaving full screen call it. True when the window changed.
    bool KeepInWorkArea();

    // Switches between a window and full screen (the desktop's mode): the window covers its
    // display, with or without a window manager, and returns to its placement afterwards.
    bool SetFullscreen(bool fullscreen);
    bool IsFullscreen() const { return fullscreen_; }

    // The size of the frames drawn into the window (the graphics device's back buffer);
    // 0 x 0 until a device says it, which maps pointer positions unchanged.
    void SetFrameSize(int width, int height);
    int FrameWidth() const { return frameWidth_; }
    int FrameHeight() const { return frameHeight_; }
    // Where a frame lands in the client area as it is now (see FrameFit).
    FrameFit CurrentFrameFit() const;
    // Client pixels to frame pixels and back, through the current fit.
    void ClientToFrame(int clientX, int clientY, int& frameX, int& frameY) const;
    void FrameToClient(int frameX, int frameY, int& clientX, int& clientY) const;

    void SetHandlers(Handlers handlers) { handlers_ = std::move(handlers); }
    // Asked when the user closes the window (its close box, the desktop's close key): false
    // keeps the program running (the handler asks the user first and quits later itself).
    void SetCloseRequestHandler(std::function<bool()> handler) { closeRequest_ = std::move(handler); }

    // Dispatches every waiting event. Returns Quit once a quit was requested.
    PumpResult PumpEvents();

    SDL_Window* Handle() const { return window_; }
    unsigned Id() const { return id_; }

private:
    void RestoreWindowedPlacement();
    bool FitInWorkAreaNow();

    SDL_Window* window_ = nullptr;
    unsigned id_ = 0;
    bool fullscreen_ = false;
    WindowRect windowedPlacement_;
    bool foreground_ = false;
    bool pointerInside_ = true;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    // Event pumps left in which the fit to the work area is checked again.
    static constexpr int kFitChecks = 60;
    int fitChecksLeft_ = 0;
    Handlers handlers_;
    std::function<bool()> closeRequest_;
};

// Starts SDL's video and event subsystems once per process (idempotent, thread-safe).
bool InitVideo();
// True when windows cannot be seen by anyone: the offscreen or dummy driver, or, before the
// video system starts, that driver asked for or no display to show on.
bool IsHeadless();

// Shows or hides the system's mouse pointer over our windows (the game draws its own).
void ShowSystemCursor(bool show);

// Asks the main loop to end. Safe from any thread; the next pump returns Quit.
void RequestQuit();
bool QuitRequested();
// Clears a pending request (tests and restarts).
void ClearQuitRequest();
// SIGINT and SIGTERM post the quit request.
void InstallQuitSignalHandlers();
// SIGUSR1 asks the main loop to log what it has drawn so far and what that cost, so that a
// stretch of steady running can be measured from outside (start-up left out).
void InstallReportSignalHandler();
// True once after each such request.
bool LoopReportRequested();

// Shows a message box with a caption and a text. Without a display the text goes to
// stderr and the log instead. `owner` may be null.
void ShowSystemMessageBox(const std::string& caption, const std::string& text,
                          const MainWindow* owner = nullptr);

} // namespace platform
