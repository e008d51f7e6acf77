// The solidity queries, pixel colours and checksums of the tile store.
#include "world/TileStore.h"

#include "app/Log.h"
#include "app/SimMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The end points of ProbeSolid may lie billions of pixels apart; with this bound a longer probe
// covers just the first stretch.
constexpr int32_t kProbeStepLimit = 1 << 17;

bool IsWall(int32_t mode) { return mode == TileStore::kEdgeWall; }
bool IsOpen(int32_t mode) { return mode == TileStore::kEdgeOpen; }

// The bytes of a map added as the checksum adds them: 16,384 bytes plus 122,880.
uint32_t TileSum(const uint8_t* map)
{
    // Sixteen-bit lanes of eight-byte words; 128 words at most before a lane could overflow.
    constexpr uint64_t kLanes = 0x00FF00FF00FF00FFull;
    uint32_t sum = 0;
    // A block of 1,024 bytes is 128 words, and a word adds two bytes to a lane: at most 128 x 2 x
    // 255 = 65,280, which still fits sixteen bits.
    for (int block = 0; block < kTilePixels; block += 1024) {
        uint64_t lanes = 0;
        for (int i = 0; i < 1024; i += 8) {
            uint64_t word = 0;
            std::memcpy(&word, map + block + i, 8);
            lanes += (word & kLanes) + ((word >> 8) & kLanes);
        }
        sum += uint32_t(lanes & 0xFFFF) + uint32_t((lanes >> 16) & 0xFFFF) + uint32_t((lanes >> 32) & 0xFFFF) +
               uint32_t(lanes >> 48);
    }
    // Byte i of every group of 16 adds i: 1,024 groups x (0 + 1 + ... + 15).
    return sum + 122880u;
}

// A rectangle query across the landscape's edges, one edge after the other (right, left,
// bottom, top). A wall edge answers `wall` for this call; an open edge clips the rectangle;
// a wrapping edge asks the part on this side first (a call of its own) and wraps the rest
// over (the opposite edge of that axis is then not looked at). `inside` answers the
// rectangle left within the landscape; `add(answer, part)` folds a part's answer in and says
// whether the answer is final.
template <class Answer, class Inside, class Add>
Answer AcrossEdges(const TileStore& store, std::array<int, 4> rect, Answer wall, const Inside& inside,
                   const Add& add)
{
    Answer answer{};
    for (int axis = 0; axis < 2; ++axis) { // rect[axis] is the low end, rect[axis + 2] the high end
        const int size = axis == 0 ? store.Width() : store.Height();
        int& low = rect[axis];
        int& high = rect[axis + 2];
        if (high > size - 1) {
            const int32_t mode = store.edgeModes[axis == 0 ? TileStore::kEdgeRight : TileStore::kEdgeBottom];
            if (IsWall(mode))
                return wall;
            if (IsOpen(mode)) {
                // No continue here: after clipping the high end, the low edge still has to be
                // checked.
                high = size - 1;
            } else {
                // With size 1000, a range of 990 to 1009 asks 990 to 999 in the recursive call and
                // goes on here with 0 to 9. The part keeps its low end, so its own call deals with
                // the low edge if that is crossed too.
                std::array<int, 4> part = rect;
                part[axis + 2] = size - 1;
                if (add(answer, AcrossEdges(store, part, wall, inside, add)))
                    return answer;
                low = 0;
                high -= size;
                continue;
            }
        }
        if (low < 0) {
            const int32_t mode = store.edgeModes[axis == 0 ? TileStore::kEdgeLeft : TileStore::kEdgeTop];
            if (IsWall(mode))
                return wall;
            if (IsOpen(mode)) {
                low = 0;
            } else {
                std::array<int, 4> part = rect;
                part[axis] = 0;
                if (add(answer, AcrossEdges(store, part, wall, inside, add)))
                    return answer;
                low += size;
                high = size - 1;
            }
        }
    }
    // What is left may still reach past an edge after its wrap; WalkMaterial clips it, so the
    // table indices stay in range.
    add(answer, inside(rect[0], rect[1], rect[2], rect[3]));
    return answer;
}

} // namespace

bool TileStore::MayHoldTerrain(int x0, int y0, int x1, int y1) const
{
    // Outside the landscape a wall or wrapped terrain may answer, so emptiness cannot be promised;
    // the test also keeps the slots below in range.
    if (x0 < 0 || y0 < 0 || x1 >= width_ || y1 >= height_ || x1 < x0 || y1 < y0)
        return true;
    // Looks at the presence of a map, not at its bytes, so a tile whose pixels were cleared to 0
    // still counts as possible terrain.
    for (int column = x0 >> kTileShift; column <= (x1 >> kTileShift); ++column)
        for (int row = y0 >> kTileShift; row <= (y1 >> kTileShift); ++row)
            if (tiles_[TileSlot(column, row)].material)
                return true;
    return false;
}

uint8_t TileStore::HitTestPoint(int x, int y) const
{
    // x is settled before y, so a point beyond an open side edge reads 0 even when it also lies
    // beyond a wall at the top or bottom.
    const int w = width_, h = height_;
    if (x < 0) {
        if (IsWall(edgeModes[kEdgeLeft]))
            return 2;
        if (IsOpen(edgeModes[kEdgeLeft]))
            return 0;
        // With width 1000, -1 becomes 999; -1500 becomes -500 and is caught by the bounds check
        // after the y axis.
        x += w;
    } else if (x > w - 1) {
        if (IsWall(edgeModes[kEdgeRight]))
            return 2;
        if (IsOpen(edgeModes[kEdgeRight]))
            return 0;
        x -= w;
    }
    if (y < 0) {
        if (IsWall(edgeModes[kEdgeTop]))
            return 2;
        if (IsOpen(edgeModes[kEdgeTop]))
            return 0;
        y += h;
    } else if (y > h - 1) {
        if (IsWall(edgeModes[kEdgeBottom]))
            return 2;
        if (IsOpen(edgeModes[kEdgeBottom]))
            return 0;
        y -= h;
    }
    // One wrap per axis: a point that is still outside reads as empty.
    if (x < 0 || y < 0 || x >= w || y >= h)
        return 0;
    return MaterialAt(x, y);
}

template <class Visit>
bool TileStore::WalkMaterial(int x0, int y0, int x1, int y1, Visit visit) const
{
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width_ - 1);
    y1 = std::min(y1, height_ - 1);
    if (x0 > x1 || y0 > y1)
        return false;
    for (int tx = x0 >> kTileShift; tx <= x1 >> kTileShift; ++tx) {
        const int xs = std::max(x0, tx << kTileShift), xe = std::min(x1, (tx << kTileShift) + kTileMask);
        for (int ty = y0 >> kTileShift; ty <= y1 >> kTileShift; ++ty) {
            const uint8_t* map = tiles_[TileSlot(tx, ty)].material.get();
            if (!map)
                continue;
            // ys and ye are rows within the tile, whereas xs and xe stay world columns. For y0 =
            // 100 and y1 = 300 the three tiles give 100 to 127, 0 to 127 and 0 to 44.
            const int ys = std::max(y0, ty << kTileShift) & kTileMask;
            const int ye = std::min(y1, (ty << kTileShift) + kTileMask) & kTileMask;
            for (int x = xs; x <= xe; ++x) {
                const uint8_t* column = map + (x & kTileMask) * kTileSize;
                for (int y = ys; y <= ye; ++y)
                    if (visit(column[y]))
                        return true;
            }
        }
    }
    return false;
}

bool TileStore::HitTestRect(bool findEmpty, bool findAny, int x0, int y0, int x1, int y1) const
{
    // findEmpty wins when both flags are set.
    const auto found = [findEmpty, findAny](uint8_t m) {
        return findEmpty ? m == 0 : findAny ? m != 0 : (m != 0 && m != 7 && m != 17);
    };
    return AcrossEdges(
        *this, {x0, y0, x1, y1}, true,
        [&](int left, int top, int right, int bottom) { return WalkMaterial(left, top, right, bottom, found); },
        [](bool& answer, bool part) {
            answer = answer || part;
            return answer;
        });
}

int32_t TileStore::CountSolidPixels(int x0, int y0, int x1, int y1) const
{
    const int64_t count = AcrossEdges(
        *this, {x0, y0, x1, y1}, int64_t(1),
        [this](int left, int top, int right, int bottom) {
            int64_t solid = 0;
            WalkMaterial(left, top, right, bottom, [&solid](uint8_t m) {
                solid += m != 0 ? 1 : 0;
                return false;
            });
            return solid;
        },
        [](int64_t& answer, int64_t part) {
            answer += part;
            return false;
        });
    // Wrapped parts may cover the same pixels repeatedly, so the total can exceed a landscape's
    // own maximum of 268,435,456; adding in 64 bits and capping here avoids an int32 overflow.
    return static_cast<int32_t>(std::min<int64_t>(count, std::numeric_limits<int32_t>::max()));
}

int32_t TileStore::ProbeSolid(int x0, int y0, int x1, int y1) const
{
    // Subtracted in 64 bits, since the difference of two int values may not fit in one.
    const float dx = static_cast<float>(int64_t(x1) - x0);
    const float dy = static_cast<float>(int64_t(y1) - y0);
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length >= 1.0f))
        return 0;
    const int32_t steps = std::min(RoundToInt(length), kProbeStepLimit);
    const float sx = dx / length, sy = dy / length;
    float fx = static_cast<float>(x0), fy = static_cast<float>(y0);
    // The start counts as already seen, so its pixel is not tested. From (0, 0) to (2, 2) the
    // three steps of about 0.707 round to 1, 1 and 2: the repeat is skipped and two pixels are
    // tested.
    int lastX = x0, lastY = y0;
    int32_t hits = 0;
    for (int32_t i = 0; i < steps; ++i) {
        fx += sx;
        fy += sy;
        const int px = RoundToInt(fx), py = RoundToInt(fy);
        if (px == lastX && py == lastY)
            continue;
        lastX = px;
        lastY = py;
        if (HitTestPoint(px, py) != 0)
            ++hits;
    }
    return hits;
}

uint32_t TileStore::GetPixelColour(int x, int y) const
{
    // With width 1000, x may be 3 to 997. FrontAt has no range check of its own, so this test must
    // come first.
    if (!(x > 2 && x < width_ - 2 && y >= 0 && y < height_))
        return 0;
    return FrontAt(x, y);
}

int32_t TileStore::TestPixelColour(int x, int y) const
{
    // Tells apart what GetPixelColour merges into 0: a point out of range and one without colour.
    if (!(x > 2 && x < width_ - 2 && y >= 0 && y < height_))
        return -1;
    return FrontAt(x, y) != 0 ? 1 : 0;
}

int32_t TileStore::ComputeChecksum(const PixelRect* rect) const
{
    int left = 0, top = 0, right = width_ - 1, bottom = height_ - 1;
    if (rect) {
        left = std::max(rect->left, 0);
        top = std::max(rect->top, 0);
        right = std::min(rect->right, width_ - 1);
        bottom = std::min(rect->bottom, height_ - 1);
    }
    uint32_t sum = 0;
    // A rectangle clipped away ends here, and so does a store without a size, where right and
    // bottom are -1.
    if (left > right || top > bottom)
        return 0;
    for (int tx = left >> kTileShift; tx <= right >> kTileShift; ++tx) {
        for (int ty = top >> kTileShift; ty <= bottom >> kTileShift; ++ty) {
            const uint8_t* map = tiles_[TileSlot(tx, ty)].material.get();
            // A missing map adds nothing, whereas a map of zeros adds 122,880. The sum wraps
            // modulo 2^32 and does not depend on the order of the tiles.
            if (map)
                sum += TileSum(map);
        }
    }
    return static_cast<int32_t>(sum);
}

int32_t TileStore::Checksum(const PixelRect* rect) const
{
    const int32_t sum = ComputeChecksum(rect);
    WriteLog("CheckSum %d\n", sum);
    return sum;
}

void TileStore::LogBlockChecksums() const
{
    int index = 0;
    ForTouchedSlots([&](int slot) {
        if (!tiles_[slot].material)
            return;
        const int column = slot / kMaxTilesPerAxis, row = slot % kMaxTilesPerAxis;
        WriteLog("Block %d (%d,%d) ", index++, column, row);
        const PixelRect tile{column << kTileShift, row << kTileShift, (column << kTileShift) + kTileMask,
                             (row << kTileShift) + kTileMask};
        // Completes the entry begun above, which has no line end. A tile beyond a landscape that
        // has since shrunk is listed too, with checksum 0, because its rectangle is clipped away.
        Checksum(&tile);
    });
}
