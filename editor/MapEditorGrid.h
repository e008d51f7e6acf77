#pragma once
// The editor's grid: a line list over the level, one vertical line every `resolution`
// pixels from 0 to the width and one horizontal line likewise from 0 to the height.
#include "platform/gfx/D3DTypes.h"
#include "platform/gfx/Resources.h"

#include <cstdint>
#include <vector>

namespace gfx {
class Device;
}

class MapEditorGrid {
public:
    struct Line {
        float x1, y1, x2, y2;
    };
    // Rebuilds the lines for the level size and spacing (kept within 1..256).
    void CreateVertexBuffer(int32_t width, int32_t height, int32_t resolution);
    void Release()
    {
        lines_.clear();
        pattern_.reset();
        patternRow_.clear();
    }
    const std::vector<Line>& Lines() const { return lines_; }
    // Draws the lines through the current view, only their parts inside the screen
    // rectangle `clip` (pixels). The pixels lit are those of the whole line.
    void Draw(uint32_t colour, const gfx::RECT& clip);

private:
    // Vertical runs in the columns, all over rows low..high.
    void DrawColumns(const std::vector<int>& columns, int low, int high, uint32_t colour, const gfx::RECT& clip);

    std::vector<Line> lines_;
    // The row of texels the last columns were drawn from, kept while they stay.
    gfx::Ref<gfx::Texture> pattern_;
    std::vector<uint32_t> patternRow_;
    const gfx::Device* patternDevice_ = nullptr;
};

// Draws the line (x1, y1)-(x2, y2) (screen pixels) as Draw2D::DrawLine does, only its part
// inside the screen rectangle `clip`: the pixels lit inside are those of the whole line.
void DrawClippedLine(float x1, float y1, float x2, float y2, uint32_t colour, const gfx::RECT& clip);
