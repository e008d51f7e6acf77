#pragma once
// Keeps a window, frame included, inside the desktop's work area (the desktop less the
// panels a window manager reserves).

namespace platform {

struct ClientBox {
    int x = 0; // the client area's top-left on the desktop
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ClientBox&) const = default;
};

// The thickness of the window manager's frame around the client area (0 without one).
struct FrameExtents {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The client box moved, and shrunk with its aspect kept where it must, so that it and its
// frame lie wholly inside the work area. A work area without size leaves the box unchanged.
ClientBox FitInWorkArea(const ClientBox& client, const ClientBox& workArea, const FrameExtents& frame);

} // namespace platform
