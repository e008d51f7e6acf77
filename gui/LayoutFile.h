#pragma once
// The layout file named by FLIMBS_LAYOUT_OUT: rewritten (through a temporary and a rename)
// after every frame, headed by the frame's number, so that walks find what is on screen and
// where, and whether it still moves. The game and the package installer each write it after
// their frames.
#include "gui/DrawnLayout.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {
class MainWindow;
}

class LayoutFile {
public:
    // Reads FLIMBS_LAYOUT_OUT; without it nothing is ever written.
    LayoutFile();
    // After a frame was presented: writes the file.
    void AfterFrame(const platform::MainWindow& window);
    // What else a walk points at besides the controls (listed after them); asked only while
    // the file is written.
    void SetExtraPieces(std::function<std::vector<DrawnControl>()> source) { extra_ = std::move(source); }

private:
    std::function<std::vector<DrawnControl>()> extra_;
    std::string path_;
    uint64_t frames_ = 0;
};
