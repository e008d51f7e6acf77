/*
 * Cuts an image into nine cells and turns them into the source and destination rectangles of a
 * resizable box. The setters store cells clipped to the image; the layout then derives the border
 * sizes from those cells and passes one piece after another to the tiling code. That code hands
 * each finished quad to a callback, so the same walk serves both the function that returns a list
 * and the one that draws at once. The frame keeps bare image pointers, which must still be valid
 * when it is drawn.
 */
#include "media/NinePieceFrame.h"

#include "media/Draw2D.h"

#include <algorithm>
#include <cmath>

namespace {

// More tiles than this along one side are drawn stretched instead.
constexpr int kMaxTiles = 1024;

// A piece without an image counts as zero wide, so it claims no border space.
int CellWidth(const FramePiece& piece) { return piece.image ? int(piece.cell.right - piece.cell.left) : 0; }
int CellHeight(const FramePiece& piece) { return piece.image ? int(piece.cell.bottom - piece.cell.top) : 0; }

// Multiplies the top byte by factor / 255, with 127 added to round to nearest, and keeps the low
// 24 bits. Alpha 128 with factor 128 gives (16384 + 127) / 255 = 64; factor 255 leaves the alpha
// unchanged.
uint32_t ScaleAlpha(uint32_t colour, uint32_t factor)
{
    const uint32_t alpha = ((colour >> 24) * factor + 127) / 255;
    return (alpha << 24) | (colour & 0xFFFFFFu);
}

// Emits the quads covering dest with one piece: stretched, or tiled at the tile size with the
// last tile on each axis cut short (and its source cut in proportion).
template <class Emit>
void AddPiece(Emit& out, const NinePieceFrame& frame, int index, FrameRect dest, bool tileX, bool tileY)
{
    const FramePiece& piece = frame.pieces[index];
    if (!piece.image || dest.right - dest.left <= 0.0f || dest.bottom - dest.top <= 0.0f)
        return;
    const int cellW = CellWidth(piece), cellH = CellHeight(piece);
    if (cellW <= 0 || cellH <= 0)
        return;
    const float tileW = float(cellW) * frame.scale, tileH = float(cellH) * frame.scale;
    const float width = dest.right - dest.left, height = dest.bottom - dest.top;
    // The negated test also sends a NaN tile size to stretching. Tiles under one pixel are
    // stretched too, which together with kMaxTiles bounds the number of quads.
    if (!(tileW >= 1.0f) || width / tileW > kMaxTiles)
        tileX = false;
    if (!(tileH >= 1.0f) || height / tileH > kMaxTiles)
        tileY = false;
    const float stepX = tileX ? tileW : width, stepY = tileY ? tileH : height;
    for (float y = dest.top; y < dest.bottom; y += stepY) {
        const float y2 = std::min(y + stepY, dest.bottom);
        const int32_t srcH = tileY ? int32_t(std::lround(float(cellH) * (y2 - y) / tileH)) : cellH;
        for (float x = dest.left; x < dest.right; x += stepX) {
            const float x2 = std::min(x + stepX, dest.right);
            // A 10 pixel cell at scale 1 across 25 pixels gives tiles at 0, 10 and 20; the last is
            // 5 wide and takes lround(10 * 5 / 10) = 5 source pixels.
            const int32_t srcW = tileX ? int32_t(std::lround(float(cellW) * (x2 - x) / tileW)) : cellW;
            // A leftover strip worth less than half a source pixel rounds to an empty source and
            // is left out.
            if (srcW <= 0 || srcH <= 0)
                continue;
            FrameQuad quad;
            quad.piece = index;
            quad.source = {piece.cell.left, piece.cell.top, piece.cell.left + srcW, piece.cell.top + srcH};
            quad.dest = {x, y, x2, y2};
            out(quad);
        }
    }
}

} // namespace

void SetFrameCell(NinePieceFrame& frame, int index, AnimSurface* image, const gfx::RECT* cell)
{
    if (index < 0 || index >= kFramePieceCount)
        return;
    FramePiece& piece = frame.pieces[index];
    piece.image = image;
    piece.cell = {};
    if (!image)
        return;
    const gfx::RECT whole = image->sourceRect;
    const gfx::RECT wanted = cell ? *cell : whole;
    // std::clamp needs its upper bound not to be below its lower one, so a negative image size
    // becomes 0.
    const int32_t imageW = std::max(0, image->imageWidth), imageH = std::max(0, image->imageHeight);
    piece.cell.left = std::clamp<int32_t>(wanted.left, 0, imageW);
    piece.cell.top = std::clamp<int32_t>(wanted.top, 0, imageH);
    // Clamping upwards from left and top rules out a negative size. In an image 64 wide, 50..80
    // becomes 50..64 and 70..80 becomes 64..64, an empty cell that AddPiece skips.
    piece.cell.right = std::clamp<int32_t>(wanted.right, piece.cell.left, imageW);
    piece.cell.bottom = std::clamp<int32_t>(wanted.bottom, piece.cell.top, imageH);
}

void SetFrameFromImage(NinePieceFrame& frame, AnimSurface* image, int left, int top, int right, int bottom)
{
    if (!image) {
        for (int i = 0; i < kFramePieceCount; ++i)
            SetFrameCell(frame, i, nullptr, nullptr);
        return;
    }
    const gfx::RECT area = image->sourceRect;
    const int32_t w = std::max(0, area.right - area.left), h = std::max(0, area.bottom - area.top);
    int32_t l = std::clamp<int32_t>(left, 0, w), r = std::clamp<int32_t>(right, 0, w);
    int32_t t = std::clamp<int32_t>(top, 0, h), b = std::clamp<int32_t>(bottom, 0, h);
    // Overlapping borders split the side in two and leave the middle empty: 20 + 20 on 31 pixels
    // becomes 15 and 16.
    if (l + r > w)
        l = w / 2, r = w - l;
    if (t + b > h)
        t = h / 2, b = h - t;
    const int32_t xs[4] = {area.left, area.left + l, area.right - r, area.right};
    const int32_t ys[4] = {area.top, area.top + t, area.bottom - b, area.bottom};
    // Column and row of each piece in the 3 x 3 grid.
    static constexpr int kColumn[kFramePieceCount] = {0, 1, 2, 0, 2, 0, 1, 2, 1};
    // This table and kColumn follow the order of FramePieceIndex and must change with it; entry 4,
    // kFrameRight, is column 2 of row 1.
    static constexpr int kRow[kFramePieceCount] = {0, 0, 0, 1, 1, 2, 2, 2, 1};
    for (int i = 0; i < kFramePieceCount; ++i) {
        const gfx::RECT cell{xs[kColumn[i]], ys[kRow[i]], xs[kColumn[i] + 1], ys[kRow[i] + 1]};
        SetFrameCell(frame, i, image, &cell);
    }
}

void SetFrameFromImage(NinePieceFrame& frame, AnimSurface* image)
{
    if (!image) {
        SetFrameFromImage(frame, nullptr, 0, 0, 0, 0);
        return;
    }
    const gfx::RECT area = image->sourceRect;
    const int w = int(area.right - area.left), h = int(area.bottom - area.top);
    // The remainder of the division goes to the middle: a width of 32 is cut into 10, 12 and 10.
    SetFrameFromImage(frame, image, w / 3, h / 3, w / 3, h / 3);
}

namespace {

// Emits the frame's quads in drawing order.
template <class Emit>
void EmitFrameQuads(const NinePieceFrame& frame, const FrameRect& rect, Emit&& quads)
{
    // An unusable scale becomes 0 and ends the layout here. AddPiece reads frame.scale itself, so
    // it must run only after this test.
    const float scale = std::isfinite(frame.scale) && frame.scale > 0.0f ? frame.scale : 0.0f;
    if (scale == 0.0f || !std::isfinite(rect.left) || !std::isfinite(rect.top) || !std::isfinite(rect.right)
        || !std::isfinite(rect.bottom))
        return;
    const auto w = [&](int i) { return float(CellWidth(frame.pieces[i])) * scale; };
    const auto h = [&](int i) { return float(CellHeight(frame.pieces[i])) * scale; };
    const float width = std::max(0.0f, rect.right - rect.left), height = std::max(0.0f, rect.bottom - rect.top);
    // Each border is as thick as the largest of its three pieces, so none of them reaches into the
    // fill.
    float left = std::max({w(kFrameTopLeft), w(kFrameLeft), w(kFrameBottomLeft)});
    float right = std::max({w(kFrameTopRight), w(kFrameRight), w(kFrameBottomRight)});
    float top = std::max({h(kFrameTopLeft), h(kFrameTop), h(kFrameTopRight)});
    float bottom = std::max({h(kFrameBottomLeft), h(kFrameBottom), h(kFrameBottomRight)});
    // A box smaller than its borders shrinks them in proportion.
    const float fx = left + right > width ? width / (left + right) : 1.0f;
    const float fy = top + bottom > height ? height / (top + bottom) : 1.0f;
    left *= fx, right *= fx, top *= fy, bottom *= fy;
    const float x0 = rect.left, x1 = rect.left + left, x2 = rect.left + width - right, x3 = rect.left + width;
    const float y0 = rect.top, y1 = rect.top + top, y2 = rect.top + height - bottom, y3 = rect.top + height;
    const bool tile = frame.tileEdges;
    // The fill comes first so that the borders lie over it. Edges tile only along their length,
    // and each is as thick as its own cell makes it, set against the outer side of the box.
    AddPiece(quads, frame, kFrameFill, {x1, y1, x2, y2}, tile, tile);
    AddPiece(quads, frame, kFrameTop, {x1, y0, x2, y0 + h(kFrameTop) * fy}, tile, false);
    AddPiece(quads, frame, kFrameBottom, {x1, y3 - h(kFrameBottom) * fy, x2, y3}, tile, false);
    AddPiece(quads, frame, kFrameLeft, {x0, y1, x0 + w(kFrameLeft) * fx, y2}, false, tile);
    AddPiece(quads, frame, kFrameRight, {x3 - w(kFrameRight) * fx, y1, x3, y2}, false, tile);
    AddPiece(quads, frame, kFrameTopLeft, {x0, y0, x0 + w(kFrameTopLeft) * fx, y0 + h(kFrameTopLeft) * fy}, false,
             false);
    AddPiece(quads, frame, kFrameTopRight, {x3 - w(kFrameTopRight) * fx, y0, x3, y0 + h(kFrameTopRight) * fy},
             false, false);
    AddPiece(quads, frame, kFrameBottomLeft,
             {x0, y3 - h(kFrameBottomLeft) * fy, x0 + w(kFrameBottomLeft) * fx, y3}, false, false);
    AddPiece(quads, frame, kFrameBottomRight,
             {x3 - w(kFrameBottomRight) * fx, y3 - h(kFrameBottomRight) * fy, x3, y3}, false, false);
}

} // namespace

std::vector<FrameQuad> LayoutNinePieceFrame(const NinePieceFrame& frame, const FrameRect& rect)
{
    std::vector<FrameQuad> quads;
    EmitFrameQuads(frame, rect, [&](const FrameQuad& quad) { quads.push_back(quad); });
    return quads;
}

void DrawNinePieceFrame(const NinePieceFrame& frame, const FrameRect& rect, uint32_t colour, uint8_t opacity)
{
    // The fill's alpha is scaled twice: with colour alpha 255 and both opacity and fillAlpha at
    // 128, the edges get 128 and the fill 64.
    const uint32_t edgeColour = ScaleAlpha(colour, opacity);
    const uint32_t fillColour = ScaleAlpha(edgeColour, frame.fillAlpha);
    EmitFrameQuads(frame, rect, [&](const FrameQuad& quad) {
        // Not null here, since AddPiece emits quads only for pieces with an image. A quad without
        // a texture is skipped, although LayoutNinePieceFrame still lists it.
        AnimSurface* image = frame.pieces[quad.piece].image;
        if (!image->bitmap || !image->bitmap->texture)
            return;
        const uint32_t c = quad.piece == kFrameFill ? fillColour : edgeColour;
        const gfx::D3DCOLOR colours[4] = {c, c, c, c};
        Draw2D::DrawTexturedRect(image->bitmap->texture, &quad.source, quad.dest.left, quad.dest.top,
                                 quad.dest.right, quad.dest.bottom, colours);
    });
}

void DrawImageFrame(AnimSurface* image, const FrameRect& rect, uint8_t fillAlpha, uint8_t alpha, uint32_t colour)
{
    if (!image)
        return;
    NinePieceFrame frame;
    SetFrameFromImage(frame, image);
    frame.fillAlpha = fillAlpha;
    // Full alpha replaces the colour's own top byte, so the alpha parameter alone sets the
    // opacity.
    DrawNinePieceFrame(frame, rect, 0xFF000000u | (colour & 0xFFFFFFu), alpha);
}
