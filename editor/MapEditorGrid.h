#pragma once
// The editor's grid: a line list over the level, one vertical line every `resolution`
// pixels from 0 to the width and one horizontal line likewise from 0 to the height.
#include "platform/gfx/D3DTypes.h"

#include <cstdint>
#include <vector>

class MapEditorGrid {
public:
    struct Line {
        float x1, y1, x2, y2;
    };
    // Rebuilds the lines for the level size and spacing (kept within 1..256).
    void CreateVertexBuffer(int32_t width, int32_t height, int32_t resolution);
    void Release() { lines_.clear(); }
    const std::vector<Line>& Lines() const { return lines_; }
    // Draws the lines through the current view, only their parts inside the screen
    // rectangle `clip` (pixels). The pixels lit are those of the whole line.
    void Draw(uint32_t colour, const gfx::RECT& clip) const;

private:
    std::vector<Line> lines_;
};

// Draws the line (x1, y1)-(x2, y2) (screen pixels) as Draw2D::DrawLine does, only its part
// inside the screen rectangle `clip`: the pixels lit inside are those of the whole line.
void DrawClippedLine(float x1, float y1, float x2, float y2, uint32_t colour, const gfx::RECT& clip);
