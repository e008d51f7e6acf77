// The landscape's debugging reports: the symmetry check and the block dump.
#include "world/Landscape.h"

#include "app/Log.h"
#include "app/StringUtil.h"
#include "world/SimulationState.h"

namespace {

// Compares the terrain with its own mirror images and writes out the materials of one tile, in
// both cases without changing the landscape. SymmetryReport collects its findings as text lines,
// and CheckSymmetry only passes those lines to the chat. DumpBlock works on its own and writes to
// the log.
constexpr uint32_t kReportColour = 0xFF0AFF0Au;

} // namespace

std::vector<std::string> Landscape::SymmetryReport() const
{
    // A border of three pixels is ignored: 2 < coordinate < size - 3.
    const int w = Width(), h = Height();
    std::vector<std::string> lines;
    auto inside = [&](int x, int y) { return x > 2 && x < w - 3 && y > 2 && y < h - 3; };
    // Runs down each column from the left and stops at the first pair that differs, so a symmetry
    // adds at most one line. The mirror callback returns false for one half of the points, which
    // keeps each pair from being compared twice.
    auto firstMismatch = [&](auto&& mirror, auto&& report) {
        for (int x = 3; x < w - 3; ++x) {
            for (int y = 3; y < h - 3; ++y) {
                int mx = 0, my = 0;
                if (!mirror(x, y, mx, my) || !inside(mx, my))
                    continue;
                const int a = HitTestPoint(x, y), b = HitTestPoint(mx, my);
                if (a != b) {
                    lines.push_back(report(x, y, a, mx, my, b));
                    return;
                }
            }
        }
    };
    if (w == h) {
        // Points with x == y mirror onto themselves and are skipped. The diagonal checks need a
        // square landscape, since swapping the axes could otherwise leave the map.
        firstMismatch([](int x, int y, int& mx, int& my) { mx = y; my = x; return x > y; },
                      [](int x, int y, int, int, int, int) { return StringPrintf("Y=-X error (%d,%d)", x, y); });
        firstMismatch(
            [w](int x, int y, int& mx, int& my) {
                // With w = 10, (3,4) mirrors to (5,6). Points where x + y is 9 mirror onto
                // themselves and are left out.
                mx = w - 1 - y;
                my = w - 1 - x;
                return x + y < w - 1;
            },
            [](int x, int y, int, int, int, int) { return StringPrintf("Y=X error (%d,%d)", x, y); });
    }
    firstMismatch(
        [w](int x, int y, int& mx, int& my) {
            // With w = 10, column 3 pairs with 6. With w = 11, the middle column 5 is its own
            // mirror and is skipped.
            mx = w - x - 1;
            my = y;
            return x < w / 2;
        },
        [](int x, int y, int a, int mx, int my, int b) {
            return StringPrintf("Horizontal error (%d,%d)=%d (%d,%d)=%d", x, y, a, mx, my, b);
        });
    firstMismatch(
        [h](int x, int y, int& mx, int& my) {
            mx = x;
            my = h - y - 1;
            return y < h / 2;
        },
        [](int x, int y, int a, int mx, int my, int b) {
            return StringPrintf("Vertical error (%d,%d)=%d (%d,%d)=%d", x, y, a, mx, my, b);
        });
    // Added whatever was found, so a symmetric landscape reports this line alone.
    lines.push_back("Check complete");
    return lines;
}

void Landscape::CheckSymmetry() const
{
    for (const std::string& line : SymmetryReport())
        PostChatLine(line, kReportColour);
}

void Landscape::DumpBlock(int n) const
{
    const int k = Width() / kTileSize;
    // k is the divisor below, so zero has to be caught first.
    if (k <= 0) {
        WriteLog("dumpblock: the landscape is narrower than one tile\n");
        return;
    }
    if (n < 0) {
        WriteLog("dumpblock: no block %d\n", n);
        return;
    }
    // Blocks are numbered down the columns: with k = 4, block 6 is column 1, row 2.
    const int column = n / k, row = n % k;
    // The limits are tested before TileSlot is called, and a block outside them is reported like
    // one without terrain.
    const uint8_t* map = column < kMaxTilesPerAxis && row < kMaxTilesPerAxis ? MaterialMap(TileSlot(column, row))
                                                                              : nullptr;
    if (!map) {
        WriteLog("dumpblock: block %d (%d,%d) has no terrain\n", n, column, row);
        return;
    }
    for (int x = 0; x < kTileSize; ++x)
        for (int y = 0; y < kTileSize; ++y)
            WriteLog("Block (%d,%d) : [%d,%d] = %d\n", column, row, x, y, map[MaterialIndex(x, y)]);
}
