// Walks with the real pointer: finds a control where the game draws it (from the layout file
// the game writes when FLIMBS_LAYOUT_OUT names it) and moves the X pointer there with xdotool.
// A control counts only when it is drawn, wholly inside the window's client area and a press
// at its centre reaches it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace pointer_walk {

struct DrawnControl {
    int left = 0; // client pixels; right and bottom exclusive
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool enabled = false;
    bool uncovered = false;
    bool whole = false; // not clipped by a container or the back buffer
    int widgetType = 0;
    std::string name;
    std::string caption;
    std::string window;
    int CentreX() const { return (left + right) / 2; }
    int CentreY() const { return (top + bottom) / 2; }
};

struct DrawnLayout {
    long long frame = -1; // the frame after which the game wrote it; -1 when not said
    int clientWidth = 0;
    int clientHeight = 0;
    std::vector<DrawnControl> controls;
};

// "layout.txt" in the test's home folder, an earlier run's removed: the game's
// FLIMBS_LAYOUT_OUT for a walk.
std::string FreshLayoutFile();
// The layout file's content; empty when it cannot be read.
DrawnLayout ReadLayout(const std::string& layoutFile);
// True when the control is visible, wholly inside the client area and uncovered at its centre.
bool Reachable(const DrawnLayout& layout, const DrawnControl& control);
// The first reachable control whose name or caption is `nameOrCaption`.
std::optional<DrawnControl> FindReachable(const DrawnLayout& layout, const std::string& nameOrCaption);

// Polls the layout file until a reachable, enabled control with the name or caption shows
// and has stood still for a moment (rows fly in); nothing once the limit has passed.
std::optional<DrawnControl> WaitForControl(const std::string& layoutFile, const std::string& nameOrCaption,
                                           std::chrono::seconds limit);
// Polls the layout file until a control named `name` is drawn with the caption `caption`
// (typed text shows as an edit box's caption); false once the limit has passed.
bool WaitForCaption(const std::string& layoutFile, const std::string& name, const std::string& caption,
                    std::chrono::seconds limit);
// Moves the real pointer onto the control's centre (in the game's window on `display`, or
// the window whose title matches `windowTitle`).
bool PointAtControl(const std::string& display, const std::string& layoutFile, const std::string& nameOrCaption,
                    std::chrono::seconds limit, const std::string& windowTitle = "^Flimbs$");
// Moves the pointer there, presses and releases the left button.
bool ClickControl(const std::string& display, const std::string& layoutFile, const std::string& nameOrCaption,
                  std::chrono::seconds limit, const std::string& windowTitle = "^Flimbs$");

// Commands for game_desktop::OnWindow (which leaves the window in $w), made once the control
// is found as WaitForControl finds it; "false" (a command that fails) when it never showed.
// The pointer moved to a point of the control, `dx`/`dy` client pixels from its top left
// (negative: its centre on that axis), and left there:
std::string PointInside(const std::string& layoutFile, const std::string& nameOrCaption, int dx, int dy,
                        std::chrono::seconds limit);
// ... moved to the control's centre and clicked there with the button (1 left, 3 right):
std::string ClickOn(const std::string& layoutFile, const std::string& nameOrCaption,
                    std::chrono::seconds limit = std::chrono::seconds(30), int button = 1);
// ... moved to that point of the control and clicked there.
std::string ClickInside(const std::string& layoutFile, const std::string& nameOrCaption, int dx, int dy,
                        std::chrono::seconds limit = std::chrono::seconds(30));

} // namespace pointer_walk
