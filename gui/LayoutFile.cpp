#include "gui/LayoutFile.h"

#include "app/Log.h"
#include "gui/DrawnLayout.h"
#include "platform/window/MainWindow.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

struct WindowPixelMap : LayoutPixelMap {
    explicit WindowPixelMap(const platform::MainWindow& window) : window_(window) {}
    void FrameToClient(int frameX, int frameY, int& clientX, int& clientY) const override
    {
        window_.FrameToClient(frameX, frameY, clientX, clientY);
    }
    const platform::MainWindow& window_;
};

} // namespace

LayoutFile::LayoutFile()
{
    if (const char* path = std::getenv("FLIMBS_LAYOUT_OUT"); path && *path)
        path_ = path;
}

void LayoutFile::AfterFrame(const platform::MainWindow& window)
{
    if (path_.empty())
        return;
    int width = 0, height = 0;
    window.GetClientSize(width, height);
    const WindowPixelMap map(window);
    std::vector<DrawnControl> drawn = CollectDrawnControls();
    if (extra_)
        for (DrawnControl& piece : extra_())
            drawn.push_back(std::move(piece));
    // The frame's number comes first, so a reader knows a frame went by even when nothing
    // moved: a control that stood still over a slow frame is not taken for one at rest.
    std::string text = "frame\t" + std::to_string(++frames_) + "\n" + FormatDrawnLayout(drawn, width, height, &map);
    const std::string temporary = path_ + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            WriteLog("Layout file %s cannot be written\n", temporary.c_str());
            path_.clear();
            return;
        }
    }
    if (std::rename(temporary.c_str(), path_.c_str()) != 0) {
        WriteLog("Layout file %s cannot be replaced\n", path_.c_str());
        std::remove(temporary.c_str());
        path_.clear();
        return;
    }
}
