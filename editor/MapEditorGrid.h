#pragma once
// The editor's grid: a line list over the level, one vertical line every `resolution`
// pixels from 0 to the width and one horizontal line likewise from 0 to the height.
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
    // Draws the lines through the current view.
    void Draw(uint32_t colour) const;

private:
    std::vector<Line> lines_;
};
