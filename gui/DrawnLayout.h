#pragma once
// What the open windows draw, as a person sees it: each drawn control with its visible
// rectangle (back buffer pixels), its name, caption and state, and whether a press at its
// centre reaches it. Read by the layout file the game writes for walks, and by the audit.

#include <string>
#include <vector>

class Primitive;

struct DrawnControl {
    Primitive* primitive = nullptr; // valid until the tree changes
    std::string window;             // the name of its top-level window
    std::string name;
    std::string caption;
    int widgetType = 0;
    bool container = false;
    // The visible part, clipped by the containers that clip it and by the back buffer.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool whole = true;      // nothing of its own rectangle was clipped away
    bool enabled = true;
    bool uncovered = false; // a press at the visible centre reaches it (or its own child)
};

// The primitive a press at (x, y) reaches by the rules the press routing follows (the modal
// window alone, else the usable windows in list order; within a container its visible
// enabled children in list order, clipped ones only inside it; pictures and labels let a
// press through), without the hover effects a hit test has.
Primitive* PressTargetAt(int x, int y);

// Every drawn primitive that is a control (a widget, or one with a name or a caption), in
// drawing order, with its visible rectangle non-empty. A tooltip counts only while it shows,
// with the text it shows as its caption ("tooltip" when it has no name). A grid's wholly drawn
// rows follow the grid, each named "<grid>.row<position>" with its cells' texts joined by " | "
// as caption.
std::vector<DrawnControl> CollectDrawnControls();

// Maps a back buffer pixel to a window client pixel (the identity when frames fill the window).
struct LayoutPixelMap {
    virtual ~LayoutPixelMap() = default;
    virtual void FrameToClient(int frameX, int frameY, int& clientX, int& clientY) const = 0;
};

// The layout file's text: a header line with the client size, then one tab-separated line
// a control: "control left top right bottom enabled uncovered whole type name caption window"
// (client pixels; tabs and line breaks inside texts become spaces).
std::string FormatDrawnLayout(const std::vector<DrawnControl>& controls, int clientWidth, int clientHeight,
                              const LayoutPixelMap* map);
