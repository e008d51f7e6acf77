/*
 * Turns the layout file that the game writes into pointer actions. ReadLayout parses its
 * tab-separated lines, FindReachable picks a control, and WaitForControl repeats both until that
 * control has settled; the pointer functions all start from that wait. PointAtControl and
 * ClickControl run their command at once through OnWindow, while PointInside, ClickOn and
 * ClickInside return command text, whose coordinates are fixed when the wait ends. Nothing is kept
 * between calls, as each poll reads the file anew.
 */
#include "tests/support/PointerWalk.h"

#include "tests/support/GameDesktop.h"

#include "app/UserFolders.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

namespace pointer_walk {

namespace {

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    // getline yields no field after a closing tab, so the empty one is added here: "a", tab, "b",
    // tab gives "a", "b" and "". Without it a control line with an empty window field would have
    // 11 fields and ReadLayout would drop it.
    if (!line.empty() && line.back() == '\t')
        fields.emplace_back();
    return fields;
}

// Text without a leading number or out of int's range makes stoi throw and counts as 0; text after
// the digits is ignored, so "12px" gives 12.
int Number(const std::string& text)
{
    try {
        return std::stoi(text);
    } catch (...) {
        return 0;
    }
}

// The pointer moved onto the client pixel (the window is the one OnWindow finds).
std::string MoveTo(const DrawnControl& control)
{
    return "xdotool mousemove --window \"$w\" " + std::to_string(control.CentreX()) + " " +
           std::to_string(control.CentreY()) + " && sleep 0.3";
}

} // namespace

std::string FreshLayoutFile()
{
    const std::string path = GetUserRoot() + "/layout.txt";
    // With an error_code, remove does not throw, so a first run with no old file passes. A file
    // left behind would let WaitForControl match controls of the earlier run.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return path;
}

DrawnLayout ReadLayout(const std::string& layoutFile)
{
    DrawnLayout layout;
    std::istringstream in(game_desktop::ReadFile(layoutFile));
    std::string line;
    while (std::getline(in, line)) {
        // A line with too few fields for its kind is skipped, which keeps the indexing below in
        // range; an unknown kind is skipped too.
        const std::vector<std::string> f = Fields(line);
        if (f.size() >= 2 && f[0] == "frame") {
            layout.frame = std::atoll(f[1].c_str());
        } else if (f.size() >= 3 && f[0] == "client") {
            layout.clientWidth = Number(f[1]);
            layout.clientHeight = Number(f[2]);
        } else if (f.size() >= 12 && f[0] == "control") {
            DrawnControl c;
            c.left = Number(f[1]);
            c.top = Number(f[2]);
            c.right = Number(f[3]);
            c.bottom = Number(f[4]);
            c.enabled = f[5] == "1";
            c.uncovered = f[6] == "1";
            c.whole = f[7] == "1";
            c.widgetType = Number(f[8]);
            c.name = f[9];
            c.caption = f[10];
            c.window = f[11];
            layout.controls.push_back(std::move(c));
        }
    }
    return layout;
}

// Right and bottom are exclusive, so in a client 800 wide a control from 700 to 800 passes and one
// from 701 to 801 does not. Until a client line has been read the width and height are 0 and no
// control passes.
bool Reachable(const DrawnLayout& layout, const DrawnControl& c)
{
    return c.uncovered && c.whole && c.left >= 0 && c.top >= 0 && c.right <= layout.clientWidth &&
           c.bottom <= layout.clientHeight && c.right > c.left && c.bottom > c.top;
}

std::optional<DrawnControl> FindReachable(const DrawnLayout& layout, const std::string& nameOrCaption)
{
    for (const DrawnControl& c : layout.controls)
        if ((c.name == nameOrCaption || c.caption == nameOrCaption) && Reachable(layout, c))
            return c;
    return std::nullopt;
}

std::optional<DrawnControl> WaitForControl(const std::string& layoutFile, const std::string& nameOrCaption,
                                           std::chrono::seconds limit)
{
    // A control that flies in or slides is taken once it has stood still a while, and over
    // three frames when the file counts them (a busy game may draw a frame a second).
    constexpr auto kSettled = std::chrono::milliseconds(400);
    constexpr long long kSettledFrames = 3;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::optional<DrawnControl> last;
    auto since = std::chrono::steady_clock::now();
    long long sinceFrame = -1;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        const DrawnLayout layout = ReadLayout(layoutFile);
        auto found = FindReachable(layout, nameOrCaption);
        // A disabled control counts as not found, so the settling time starts only once it is
        // enabled.
        if (found && !found->enabled)
            found.reset();
        // The first sighting has no predecessor and so counts as a change; each later move or
        // resize restarts both clocks. A control first seen at frame 10 that stays put is still
        // refused after 400 ms if the file is at frame 11, and taken at frame 13. Without a frame
        // number, time alone decides.
        const bool same = found && last && found->left == last->left && found->top == last->top &&
                          found->right == last->right && found->bottom == last->bottom;
        if (!same) {
            since = now;
            sinceFrame = layout.frame;
        } else if (now - since >= kSettled && (layout.frame < 0 || layout.frame - sinceFrame >= kSettledFrames)) {
            return found;
        }
        last = found;
        // Tested after the settling check, so a control that settles on the last poll is still
        // returned. A zero limit reads the file once and finds nothing, as there is no earlier
        // position to compare.
        if (now >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool WaitForCaption(const std::string& layoutFile, const std::string& name, const std::string& caption,
                    std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Neither Reachable nor the settling time applies here: a covered, disabled or moving
        // control counts as soon as one reading shows both name and caption.
        for (const DrawnControl& control : ReadLayout(layoutFile).controls)
            if (control.name == name && control.caption == caption)
                return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

bool PointAtControl(const std::string& display, const std::string& layoutFile, const std::string& nameOrCaption,
                    std::chrono::seconds limit, const std::string& windowTitle)
{
    const auto control = WaitForControl(layoutFile, nameOrCaption, limit);
    return control && game_desktop::OnWindow(display, MoveTo(*control), windowTitle);
}

bool ClickControl(const std::string& display, const std::string& layoutFile, const std::string& nameOrCaption,
                  std::chrono::seconds limit, const std::string& windowTitle)
{
    const auto control = WaitForControl(layoutFile, nameOrCaption, limit);
    // The button stays down for 0.15 s between press and release. The && chain sends no press when
    // the move has failed.
    return control && game_desktop::OnWindow(display,
                                             MoveTo(*control) +
                                                 " && xdotool mousedown 1 && sleep 0.15 && xdotool mouseup 1",
                                             windowTitle);
}

std::string PointInside(const std::string& layoutFile, const std::string& nameOrCaption, int dx, int dy,
                        std::chrono::seconds limit)
{
    const auto control = WaitForControl(layoutFile, nameOrCaption, limit);
    if (!control)
        return "false";
    // For a control from 100 to 140, dx 10 gives 110, dx 60 is held at 139, the last pixel inside,
    // and a negative dx gives the centre, 120.
    const int x = dx < 0 ? control->CentreX() : std::min(control->left + dx, control->right - 1);
    const int y = dy < 0 ? control->CentreY() : std::min(control->top + dy, control->bottom - 1);
    return "xdotool mousemove --window \"$w\" " + std::to_string(x) + " " + std::to_string(y) + " && sleep 0.4";
}

std::string ClickOn(const std::string& layoutFile, const std::string& nameOrCaption, std::chrono::seconds limit,
                    int button)
{
    const std::string point = PointInside(layoutFile, nameOrCaption, -1, -1, limit);
    return point == "false" ? point : point + " && xdotool click --window \"$w\" " + std::to_string(button);
}

std::string ClickInside(const std::string& layoutFile, const std::string& nameOrCaption, int dx, int dy,
                        std::chrono::seconds limit)
{
    const std::string point = PointInside(layoutFile, nameOrCaption, dx, dy, limit);
    return point == "false" ? point : point + " && xdotool click --window \"$w\" 1";
}

} // namespace pointer_walk
