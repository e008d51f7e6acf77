#pragma once
// The layout file named by FLIMBS_LAYOUT_OUT: rewritten (through a temporary and a rename)
// whenever the drawn controls change, so that walks find what is on screen and where. The
// game and the package installer each write it after their frames.
#include <string>

namespace platform {
class MainWindow;
}

class LayoutFile {
public:
    // Reads FLIMBS_LAYOUT_OUT; without it nothing is ever written.
    LayoutFile();
    // After a frame was presented: writes the file when the drawn layout changed.
    void AfterFrame(const platform::MainWindow& window);

private:
    std::string path_;
    std::string written_;
};
