#include "editor/MapEditorGrid.h"

#include "editor/EditorOptions.h"
#include "game/ViewDraw.h"
#include "media/Draw2D.h"

#include <algorithm>

int32_t ClampGridResolution(int32_t value)
{
    return std::clamp(value, EditorOptions::kMinGrid, EditorOptions::kMaxGrid);
}

void MapEditorGrid::CreateVertexBuffer(int32_t width, int32_t height, int32_t resolution)
{
    lines_.clear();
    if (width <= 0 || height <= 0)
        return;
    const int32_t step = ClampGridResolution(resolution);
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    lines_.reserve(static_cast<size_t>(width / step + height / step + 2));
    for (int32_t x = 0; x <= width; x += step)
        lines_.push_back({static_cast<float>(x), 0.0f, static_cast<float>(x), h});
    for (int32_t y = 0; y <= height; y += step)
        lines_.push_back({0.0f, static_cast<float>(y), w, static_cast<float>(y)});
}

void MapEditorGrid::Draw(uint32_t colour) const
{
    for (const Line& line : lines_) {
        const ViewPlacement a = PlaceInView(line.x1, line.y1);
        const ViewPlacement b = PlaceInView(line.x2, line.y2);
        Draw2D::DrawLine(a.x, a.y, b.x, b.y, colour);
    }
}
