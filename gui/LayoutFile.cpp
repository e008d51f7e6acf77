#include "gui/LayoutFile.h"

#include "app/Log.h"
#include "gui/DrawnLayout.h"
#include "platform/window/MainWindow.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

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
    std::string text = FormatDrawnLayout(CollectDrawnControls(), width, height, &map);
    if (text == written_)
        return;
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
    written_ = std::move(text);
}
