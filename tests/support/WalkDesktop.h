// The steps every walk begins with and repeats: the start (the programs it needs, a private
// X server, a fresh layout file, no screenshots of an earlier run), the press of the game's
// screenshot key and the look at the picture it writes.
#pragma once

#include "tests/support/GameDesktop.h"
#include "tests/support/PointerWalk.h"

#include "platform/image/ImageCodec.h"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace game_desktop {

// The profile "walker" the game starts with, its window `width` x `height` and not full
// screen; `more` goes into the profile after its settings.
void UseWalker(int width, int height, const std::string& more = {});

// Whether every program is on the PATH (see OnPath), asked in turn until one is missing.
bool AllOnPath(std::initializer_list<const char*> programs);
// The programs' names as a list in prose: "Xvfb, xdotool and openbox".
std::string NamesInProse(std::initializer_list<const char*> programs);

// Skips the walk (a return from the test's body) unless every program is on the PATH.
#define SKIP_WALK_WITHOUT(...)                                                                                       \
    if (!game_desktop::AllOnPath({__VA_ARGS__}))                                                                    \
    GTEST_SKIP() << "needs " << game_desktop::NamesInProse({__VA_ARGS__}) << " (tools/setup.sh installs them)"

// A walk's start: skipped unless every program is on the PATH, then the WalkDesktop `name` of
// the screen's size (under openbox with `windowManager`), asserted ready.
#define WALK_ON_DESKTOP(name, screen, windowManager, ...)                                                            \
    SKIP_WALK_WITHOUT(__VA_ARGS__);                                                                                 \
    game_desktop::WalkDesktop name(screen, windowManager);                                                          \
    ASSERT_TRUE(name.Ready())

// A walk's desktop: an X server of the screen's size (under openbox with `windowManager`),
// the layout file the game writes for the walk (an earlier run's removed) and an empty
// screenshot folder. The game's configuration and the profiles "walker" and "player" a walk
// starts with are removed with it.
class WalkDesktop {
public:
    explicit WalkDesktop(const char* screen, bool windowManager = false);
    ~WalkDesktop();
    WalkDesktop(const WalkDesktop&) = delete;
    WalkDesktop& operator=(const WalkDesktop&) = delete;

    // The server runs, and the window manager when one was asked for.
    bool Ready() const;
    const std::string& Display() const { return display_.Name(); }
    const std::string& Layout() const { return layout_; }
    // The game on this desktop, writing the layout file: its extra environment.
    std::vector<std::string> Environment() const;

    // The commands (for OnWindow) that click the control where it is drawn, once it shows
    // (pointer_walk::ClickOn on the layout file).
    std::string ClickOn(const std::string& nameOrCaption) const
    {
        return pointer_walk::ClickOn(layout_, nameOrCaption);
    }
    // F12 on the game's window, then the screenshot it writes (the walk's next one), waited
    // for up to `limit`; nothing when the key or the picture did not come.
    std::optional<platform::image::Image> Shot(std::chrono::milliseconds limit = std::chrono::seconds(5));
    // How many screenshots the walk has taken.
    int Shots() const { return shots_; }

private:
    VirtualDisplay display_;
    bool windowManager_ = false;
    std::string layout_;
    int shots_ = 0;
};

// The screenshot of that number in the user folder (F12 writes a JPEG, Shift+F12 a bitmap),
// waiting up to `limit` for the game to write it.
std::optional<platform::image::Image> ReadScreenshot(int number, const char* extension = "jpg",
                                                     std::chrono::milliseconds limit = std::chrono::seconds(5));
// The X screen (`size`: "1024x768") as a picture through ffmpeg's X11 grabber, kept at `file`
// below the game folder; empty without ffmpeg (see OnPath).
platform::image::Image GrabScreen(const std::string& display, const std::string& file,
                                  const std::string& size = "1024x768");
// The picture as a PNG in the game folder, at `file` below it ("screens/x.png"; the folder
// made); false when it could not be written.
bool KeepPicture(const platform::image::Image& image, const std::string& file);

} // namespace game_desktop
