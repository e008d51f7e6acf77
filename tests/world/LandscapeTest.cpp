// The landscape as a whole: creation and sizes, the tile quads, clearing, alphas, tile copies,
// the state hash, previews, the console and the debugging reports.
#include "../support/LogCapture.h"
#include "../support/WorldFixture.h"

#include "app/ConsoleParam.h"
#include "app/Crc32.h"
#include "app/MemoryFileManager.h"
#include "app/StringUtil.h"
#include "platform/gfx/Resources.h"
#include "world/TileQuads.h"
#include "world/WorldServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace {

// Each test builds a real Landscape, writes terrain through its public calls and reads the result
// back as single pixels, checksums, hashes, reports or log text. The helpers at the top read the
// vertex buffer as raw vertices, so the quads are checked by value. Tests of the store use a local
// Landscape. Those of the console use the one global landscape, because the commands look it up
// themselves, so it must be initialised before a command runs and released before the next test
// initialises it.
const TileVertex* Quads(const Landscape& land)
{
    return land.GetVertexBuffer() ? reinterpret_cast<const TileVertex*>(land.GetVertexBuffer()->Data()) : nullptr;
}

// Compares the six vertices of one tile's quad exactly, without a tolerance, as the corners are
// multiples of 128 and exact in a float. The buffer must exist and the tile must lie in the grid,
// since the pointer is used unchecked.
void ExpectTileQuad(const Landscape& land, int column, int row)
{
    // Tiles are stored row by row, so the offset depends on the current column count: in a grid 3
    // wide, tile (2, 1) is quad 3 * 1 + 2 = 5.
    const TileVertex* v = Quads(land) + (land.TileColumns() * row + column) * kVerticesPerTile;
    const float l = column * 128.0f, t = row * 128.0f, r = l + 128.0f, b = t + 128.0f;
    // The quad is two triangles in a plain list: the top left one, then the bottom right one,
    // which repeats the bottom left and top right corners.
    const float expected[6][4] = {{l, t, 0, 0}, {r, t, 1, 0}, {l, b, 0, 1}, {r, b, 1, 1}, {l, b, 0, 1}, {r, t, 1, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i].x, expected[i][0]) << column << "," << row << " vertex " << i;
        EXPECT_EQ(v[i].y, expected[i][1]);
        EXPECT_EQ(v[i].u, expected[i][2]);
        EXPECT_EQ(v[i].v, expected[i][3]);
        EXPECT_EQ(v[i].z, 0.0f);
        EXPECT_EQ(v[i].colour, 0xFFFFFFFFu);
    }
}

} // namespace

TEST(Landscape, CreateSizesTheGridAndBuildsOneQuadPerTile)
{
    Landscape land;
    EXPECT_FALSE(land.IsCreated());
    ASSERT_EQ(land.Create(300, 200), TileStore::kCreated);
    EXPECT_TRUE(land.IsCreated());
    // Sizes round up to whole tiles: 300 / 128 gives 3 columns and 200 / 128 gives 2 rows, so the
    // last column and row reach past the landscape's edge.
    EXPECT_EQ(land.TileColumns(), 3);
    EXPECT_EQ(land.TileRows(), 2);
    ASSERT_NE(land.GetVertexBuffer(), nullptr);
    // The length is in bytes: 144 for each tile, which is six vertices of 24 bytes.
    EXPECT_EQ(land.GetVertexBuffer()->Length(), 3u * 2u * 144u);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            ExpectTileQuad(land, c, r);

    // The smallest size, a height one pixel past a tile border (129 needs a second row), and the
    // largest size accepted.
    const struct {
        int width, height, columns, rows;
    } sizes[] = {{1, 1, 1, 1}, {128, 129, 1, 2}, {16384, 16384, 128, 128}};
    for (const auto& s : sizes) {
        ASSERT_TRUE(land.SetSize(s.width, s.height));
        EXPECT_EQ(land.TileColumns(), s.columns);
        EXPECT_EQ(land.TileRows(), s.rows);
    }
}

TEST(Landscape, CreateTwiceKeepsTheTilesAndRebuildsTheQuads)
{
    Landscape land;
    ASSERT_EQ(land.Create(256, 128), TileStore::kCreated);
    // The pixel lies in tile (1, 0). Going from 2 to 4 columns must not move it, so a tile's place
    // in the store cannot depend on the current width.
    land.PlotPixel(3, 0xFF123456u, 200, 100);
    ASSERT_EQ(land.Create(512, 256), TileStore::kCreated);
    EXPECT_EQ(land.HitTestPoint(200, 100), 3);
    EXPECT_EQ(land.GetPixelColour(200, 100), 0xFF123456u);
    ASSERT_NE(land.GetVertexBuffer(), nullptr);
    EXPECT_EQ(land.GetVertexBuffer()->Length(), 4u * 2u * 144u);
    // Tile (3, 1) exists only in the larger grid, so it proves that the quads were built again
    // with the new column count.
    ExpectTileQuad(land, 3, 1);
}

TEST(Landscape, CreateRefusesWhileSuppressedAndSizesOutOfRange)
{
    Landscape land;
    ASSERT_EQ(land.Create(256, 256), TileStore::kCreated);
    land.PlotPixel(1, 0xFF000000u, 10, 10);
    // Suppression is reported with its own result, apart from a refused size, and leaves the old
    // size in place.
    land.suppressed = 1;
    EXPECT_EQ(land.Create(512, 512), TileStore::kCreateSuppressed);
    EXPECT_EQ(land.Width(), 256);
    land.suppressed = 0;

    // Zero, negative, one past the limit of 16384, and a size so large that multiplying it out
    // could overflow. Either dimension alone is enough for a refusal.
    for (const auto& size : {std::pair{0, 10}, {10, 0}, {-5, 100}, {16385, 10}, {10, 1 << 30}}) {
        LogCapture log;
        EXPECT_EQ(land.Create(size.first, size.second), TileStore::kCreateRefused);
        EXPECT_FALSE(land.SetSize(size.first, size.second));
        EXPECT_TRUE(log.Contains(StringPrintf("Landscape size %d x %d refused", size.first, size.second)))
            << log.Text();
        // A refusal must happen before anything is changed: size, grid and the pixel plotted
        // earlier all survive both calls.
        EXPECT_EQ(land.Width(), 256);
        EXPECT_EQ(land.Height(), 256);
        EXPECT_EQ(land.TileColumns(), 2);
        EXPECT_EQ(land.HitTestPoint(10, 10), 1);
    }
}

TEST(Landscape, ClearFreesEveryTile)
{
    Landscape land;
    ASSERT_EQ(land.Create(256, 256), TileStore::kCreated);
    land.SetPixel(1, true, 0xFF000000u, 0, 0, 255, 255);
    land.undoRecording = 1;
    land.PlotPixel(2, 0xFF000000u, 5, 5); // no undo from a fill
    // Any non-null pointer will do here, as the test only checks that Clear resets it.
    land.focusFlimb = reinterpret_cast<Flimb*>(&land);
    land.Clear();
    EXPECT_EQ(land.focusFlimb, nullptr);
    EXPECT_EQ(land.GetVertexBuffer(), nullptr);
    EXPECT_EQ(land.TileColumns(), 0);
    EXPECT_EQ(land.TileRows(), 0);
    // One tile in each diagonal corner of the 2 x 2 grid; both had memory, since the fill covered
    // all 256 x 256 pixels.
    for (int slot : {TileSlot(0, 0), TileSlot(1, 1)}) {
        EXPECT_EQ(land.MaterialMap(slot), nullptr);
        EXPECT_EQ(land.FrontColours(slot), nullptr);
    }
    EXPECT_EQ(land.Checksum(), 0);
    // Reading a pixel after Clear is allowed and finds no material, although there is no tile left
    // to read.
    EXPECT_EQ(land.HitTestPoint(5, 5), 0);
}

TEST(Landscape, SixteenBitMaterialColours)
{
    EXPECT_EQ(kMaterialColours16.colour[0], 0x0000);
    // One alpha bit, then five bits each of red, green and blue: 0x88, 0x6B and 0x0B shifted right
    // by 3 give 17, 13 and 1, so 0x8000 + (17 << 10) + (13 << 5) + 1 = 0xC5A1.
    EXPECT_EQ(kMaterialColours16.colour[1], 0xC5A1);  // 0xFF886B0B
    EXPECT_EQ(kMaterialColours16.colour[9], 0x091F);  // 0x001144FF: no alpha bit
    EXPECT_EQ(kMaterialColours16.colour[17], 0xFE31); // 0xFFFF8888
}

TEST(Landscape, FrontAlphaOfExistingTiles)
{
    Landscape land;
    ASSERT_EQ(land.Create(256, 256), TileStore::kCreated);
    land.PlotPixel(1, 0xFF000000u, 5, 5);
    // The alpha reaches just the tiles that exist at the time of the call. The tile made by the
    // next plot starts at 255.
    land.SetFrontAlpha(96);
    land.PlotPixel(1, 0xFF000000u, 200, 5);
    EXPECT_EQ(land.TileAlpha(TileSlot(0, 0)), 96);
    EXPECT_EQ(land.TileAlpha(TileSlot(1, 0)), 255);
    EXPECT_EQ(land.Checksum(), 2 * (122880 + 1)); // materials never change
    // Creating again with the same size keeps the tiles but puts their alpha back to 255.
    land.Create(256, 256);
    EXPECT_EQ(land.TileAlpha(TileSlot(0, 0)), 255);
}

TEST(Landscape, InitGlobalNamesThePanelAndSetsTheEdges)
{
    // The global landscape must not be left over from another test, so whoever initialises it also
    // has to release it.
    ASSERT_FALSE(LandscapeExists());
    InitLandscape();
    ASSERT_TRUE(LandscapeExists());
    Landscape* land = GameLandscape();
    ASSERT_NE(land, nullptr);
    EXPECT_EQ(land->name, "LandScape");
    EXPECT_EQ(land->containerFlags, uint32_t(kContainerTransparent));
    EXPECT_EQ(land->edgeModes, (std::array<int32_t, 4>{2, 2, 0, 1}));
    ReleaseLandscape();
    EXPECT_EQ(GameLandscape(), nullptr);
    ReleaseLandscape(); // safe twice
}

TEST(Landscape, CopyTilesMovesBlocksAsThroughATemporary)
{
    Landscape land;
    ASSERT_EQ(land.Create(640, 256), TileStore::kCreated);
    for (int column = 0; column < 3; ++column)
        land.PlotPixel(uint8_t(column + 1), 0xFF000000u | uint32_t(column), column * 128 + 5, 5);
    // The source corners are inclusive, so 0 to 383 is tiles 0 to 2, and they land on tiles 1 to
    // 3. Copying in place from left to right would spread tile 0 over all of them.
    land.CopyTiles(0, 0, 383, 127, 128, 0); // three tiles one to the right: overlapping
    EXPECT_EQ(ReadAscii(land, 5, 5, 1, 1), AsciiMap{"1"}); // the source keeps its tile
    for (int column = 1; column < 4; ++column) {
        // Tile n started with material n + 1 and now holds that of tile n - 1, which is n. The
        // colours held the bare column number, hence column - 1 below.
        EXPECT_EQ(land.HitTestPoint(column * 128 + 5, 5), column) << column;
        EXPECT_EQ(land.GetPixelColour(column * 128 + 5, 5), 0xFF000000u | uint32_t(column - 1));
    }
    // The opposite overlap: here a copy running from right to left would overwrite tiles before
    // they were read. Passing both ways rules out any one fixed order done in place.
    land.CopyTiles(128, 0, 511, 127, 0, 0); // and back to the left
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(land.HitTestPoint(column * 128 + 5, 5), column + 1) << column;
    // A tile to a tile that had nothing; destinations outside the grid are skipped.
    land.CopyTiles(0, 0, 127, 127, 0, 128);
    EXPECT_EQ(land.HitTestPoint(5, 133), 1);
    const int before = land.Checksum();
    // Shifting the whole 5 x 2 grid by four columns leaves only its first column inside, which
    // lands on column 4.
    land.CopyTiles(0, 0, 639, 255, 512, 0);
    // The next calls use extreme coordinates, where computing a tile count or a destination must
    // neither overflow nor write outside the grid.
    land.CopyTiles(0, 0, 127, 127, 1 << 30, -(1 << 30));
    land.CopyTiles(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, 0);
    land.CopyTiles(-1000, -1000, -1, -1, 0, 0);
    EXPECT_EQ(land.HitTestPoint(517, 5), 1); // tile 0 landed on tile 4; its block's rest fell off
    EXPECT_GE(land.Checksum(), before);
}

TEST(Landscape, StateHashFollowsMaterialsAndColoursOnly)
{
    auto make = [] {
        auto land = std::make_unique<Landscape>();
        land->Create(300, 200);
        // The fill includes its end coordinates and crosses x = 128, so the hash covers two tiles.
        land->SetPixel(1, true, 0xFF102030u, 10, 10, 140, 20);
        return land;
    };
    auto a = make(), b = make();
    const uint64_t base = a->StateHash();
    // Two stores built separately agree, so the hash depends on contents and not on addresses or
    // on memory left unset.
    EXPECT_EQ(base, b->StateHash());

    // The colour equals that of the fill, so only the material map differs. The next case does the
    // reverse and keeps material 1.
    b->PlotPixel(3, 0xFF102030u, 12, 12); // material only
    EXPECT_NE(b->StateHash(), base);
    b = make();
    b->PlotPixel(1, 0xFF102031u, 12, 12); // colour only
    EXPECT_NE(b->StateHash(), base);
    b = make();
    BashMaskPtr mask = AllocateBashMask(1, 1);
    mask->Row(0)[0] = 0xFF102030u;
    b->Bash(BashRect{12, 12, 13, 13}, mask.get(), 1, true, kAllMaterials, BashOptions{}, MaskReader{}, 0xFF808080u,
            nullptr, false, false, nullptr, false, true); // the same front pixel, a new back pixel
    EXPECT_EQ(b->GetPixelColour(12, 12), 0xFF102030u);
    EXPECT_NE(b->StateHash(), base);
    b = make();
    // Edge modes are part of the state too, although no pixel changes.
    b->edgeModes[TileStore::kEdgeLeft] = TileStore::kEdgeWrap;
    EXPECT_NE(b->StateHash(), base);

    // Undo copies and drawing alphas are not terrain.
    b = make();
    b->undoRecording = 1;
    // A removing bash where there is no material: (200, 100) is empty but lies in tile (1, 0),
    // which the fill created. The terrain stays the same, so a different hash could come only from
    // the undo data.
    b->Bash(BashRect{200, 100, 201, 101}, mask.get(), 0, true, kAllMaterials, BashOptions{}, MaskReader{},
            0xFF808080u, nullptr, false, false, nullptr, false, false);
    b->SetFrontAlpha(96);
    EXPECT_EQ(b->StateHash(), base);
}

// The terrain's hash is kept between calls: every kind of write must make it computed anew.
// A store that hashed before the write must agree with one that hashes only after it.
TEST(Landscape, StateHashIsComputedAnewAfterEveryWrite)
{
    auto make = [] {
        auto land = std::make_unique<Landscape>();
        land->Create(300, 200);
        // This band and the one below leave room between them for the gravity cases to move the
        // upper one down.
        land->SetPixel(1, true, 0xFF102030u, 10, 10, 140, 20); // loose material
        land->SetPixel(2, true, 0xFF405060u, 10, 150, 290, 160);
        return land;
    };
    BashMaskPtr dot = AllocateBashMask(3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            dot->Row(y)[x] = 0xFF332211u;
    const BashMask* mask = dot.get();
    struct Case {
        const char* name;
        std::function<void(Landscape&)> write;
    };
    // Each write must really change the state, or the first check below fails. Resizing from 300
    // to 320 keeps the grid at 3 x 2 tiles, so a hash that took in only the tile counts would miss
    // it.
    const Case cases[] = {
        {"plotted pixel", [](Landscape& l) { l.PlotPixel(3, 0xFF000001u, 50, 50); }},
        {"colour only", [](Landscape& l) { l.SetPixel(1, true, 0xFF102031u, 12, 12, 12, 12); }},
        {"added by a bash",
         [mask](Landscape& l) {
             // The rectangle excludes its right and bottom edge, so 60 to 63 matches the 3 x 3
             // mask. It lies clear of both bands, while the two bashes below hit the second and
             // the first band.
             l.Bash(BashRect{60, 60, 63, 63}, mask, 1, true, kAllMaterials, BashOptions{}, MaskReader{}, 0xFF808080u,
                    nullptr, false, false, nullptr, false, false);
         }},
        {"removed by a bash",
         [mask](Landscape& l) {
             l.Bash(BashRect{20, 150, 23, 153}, mask, 0, true, kAllMaterials, BashOptions{}, MaskReader{},
                    0xFF808080u, nullptr, false, false, nullptr, false, false);
         }},
        {"shadow bash", [mask](Landscape& l) {
             l.Bash(BashRect{30, 12, 33, 15}, mask, 1, true, kAllMaterials, BashOptions{}, MaskReader{}, 0xFF808080u,
                    nullptr, false, false, nullptr, false, true);
         }},
        {"gravity, one step", [](Landscape& l) { l.ApplyGravity(0, true, false, 0, 0, 299, 100); }},
        {"gravity, at once", [](Landscape& l) { l.ApplyGravity(0, false, false, 0, 0, 299, 140); }},
        {"copied tiles", [](Landscape& l) { l.CopyTiles(0, 0, 127, 127, 128, 0); }},
        {"cleared", [](Landscape& l) { l.Clear(); }},
        {"resized", [](Landscape& l) { l.SetSize(320, 200); }},
        {"edge mode", [](Landscape& l) { l.edgeModes[TileStore::kEdgeRight] = TileStore::kEdgeWrap; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto hashedBefore = make(), hashedAfter = make();
        // This call is what fills the kept hash; without it both stores would hash for the first
        // time after the write and a stale value could not show.
        const uint64_t before = hashedBefore->StateHash();
        c.write(*hashedBefore);
        c.write(*hashedAfter);
        EXPECT_NE(hashedBefore->StateHash(), before);
        // A hash that merely differs is not enough: one that refreshed only some of the changed
        // tiles would pass the check above and fail here.
        EXPECT_EQ(hashedBefore->StateHash(), hashedAfter->StateHash());
    }
}

TEST(Landscape, CopyToSurfaceDrawsTheFrontTilesItCovers)
{
    Landscape land;
    ASSERT_EQ(land.Create(300, 300), TileStore::kCreated);
    land.PlotPixel(1, 0xFF0000FFu, 5, 5);
    land.PlotPixel(1, 0xFF00FF00u, 130, 140);
    land.PlotPixel(1, 0xFFFF0000u, 290, 5); // outside the target
    // 200 x 150 cuts through the second tile column and row, so tiles are drawn partly and the
    // pixel at x = 290 has nowhere to go.
    auto* target = new gfx::Surface(200, 150, gfx::D3DFMT_A8R8G8B8, gfx::D3DPOOL_MANAGED, 0);
    land.CopyToSurface(target);
    EXPECT_EQ(target->ReadPixel(5, 5), 0xFF0000FFu);
    EXPECT_EQ(target->ReadPixel(130, 140), 0xFF00FF00u);
    // The neighbour of a plotted pixel lies in a drawn tile but has no terrain, and reads as fully
    // transparent.
    EXPECT_EQ(target->ReadPixel(6, 5), 0u);
    target->Release();
    land.CopyToSurface(nullptr);
}

TEST(Landscape, FileCrcIsReadAndTheHandleClosed)
{
    MemoryFileManager files;
    files.AddFile("Level\\a.flevel", "hello", 5);
    const int handle = files.Open("Level\\a.flevel");
    ASSERT_GE(handle, 0);
    EXPECT_EQ(GetFileCrcAndClose(files, handle), Crc32("hello", 5));
    // The helper has already closed the handle, so a second Close fails. Callers must not close it
    // themselves.
    EXPECT_FALSE(files.Close(handle));
}

TEST(Landscape, SymmetryReportFindsTheFirstMismatchOfEachTest)
{
    auto land = MakeAsciiLandscape({"."}, {}, 16, 16);
    ASSERT_TRUE(land);
    EXPECT_EQ(land->SymmetryReport(), std::vector<std::string>{"Check complete"});
    // In a 16 x 16 landscape the mirror of x = 5 is 15 - 5 = 10 and that of y = 7 is 15 - 7 = 8,
    // which gives the partner points in the report.
    land->PlotPixel(1, 0xFF000000u, 5, 7);
    const std::vector<std::string> expected = {
        "Y=-X error (7,5)", "Y=X error (5,7)", "Horizontal error (5,7)=1 (10,7)=0",
        "Vertical error (5,7)=1 (5,8)=0", "Check complete"};
    EXPECT_EQ(land->SymmetryReport(), expected);
    LogCapture log; // the chat lines reach the log until the HUD's chat exists
    land->CheckSymmetry();
    EXPECT_TRUE(log.Contains("Vertical error (5,7)=1 (5,8)=0\nCheck complete\n")) << log.Text();
    // A wide landscape skips the diagonal tests.
    auto wide = MakeAsciiLandscape({"."}, {}, 20, 10);
    // The mirrors here are 19 - 4 = 15 and 9 - 4 = 5. The diagonal tests swap x and y, which needs
    // equal sides.
    wide->PlotPixel(1, 0xFF000000u, 4, 4);
    EXPECT_EQ(wide->SymmetryReport(), (std::vector<std::string>{"Horizontal error (4,4)=1 (15,4)=0",
                                                                 "Vertical error (4,4)=1 (4,5)=0", "Check complete"}));
}

namespace {

// Looks up a console variable and fails the test if it is absent, but still returns a usable
// object, so the caller can go on without a null check. ASSERT_NE cannot be used, as it needs a
// function returning void.
ConsoleParam& Param(const char* name)
{
    ConsoleParam* param = ConsoleParam::Find(name);
    EXPECT_NE(param, nullptr) << name;
    static ConsoleParam missing("__missing_landscape_param", ConsoleParamType::Int, "0", "");
    return param ? *param : missing;
}

// Gives each test the global landscape at 2 x 2 tiles. The pointer is borrowed and must not be
// used once ReleaseLandscape has run.
class LandscapeConsole : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitLandscape();
        land = GameLandscape();
        land->Create(256, 256);
    }
    void TearDown() override { ReleaseLandscape(); }
    Landscape* land = nullptr;
};

} // namespace

TEST(LandscapeConsoleNames, EveryVariableIsRegisteredOnce)
{
    std::set<std::string> names;
    // Names are compared in lower case, so two that differ only in case count as a duplicate. The
    // table below still checks the exact spelling.
    for (ConsoleParam* param : ConsoleParam::All())
        EXPECT_TRUE(names.insert(ToLowerAscii(param->Name())).second) << param->Name() << " is registered twice";
    const struct {
        const char* name;
        ConsoleParamType type;
        const char* help;
    } expected[] = {
        {"gen", ConsoleParamType::Int, "autogenerate landscape"},
        {"startprotection", ConsoleParamType::Int, "protections to start"},
        {"houseprotection", ConsoleParamType::Int, "protection for end"},
        {"brush", ConsoleParamType::Int, "turns on/off brush"},
        {"god", ConsoleParamType::Int, "god mode"},
        {"demigod", ConsoleParamType::Int, "editor god mode"},
        {"battlesave", ConsoleParamType::Int, ""},
        {"checksymmetry", ConsoleParamType::Command, ""},
        {"checksumlevel", ConsoleParamType::Command, ""},
        {"checksumblock", ConsoleParamType::Command, ""},
        {"landStart", ConsoleParamType::Command, "command description"},
        {"landStop", ConsoleParamType::Command, "command description"},
        {"dumpblock", ConsoleParamType::Int, ""},
        {"loadquick", ConsoleParamType::Int, ""},
    };
    for (const auto& e : expected) {
        ConsoleParam& param = Param(e.name);
        EXPECT_EQ(param.Name(), e.name);
        EXPECT_EQ(param.Type(), e.type) << e.name;
        EXPECT_EQ(param.HelpText(), e.help) << e.name;
        if (e.type != ConsoleParamType::Command) {
            EXPECT_EQ(param.DefaultText(), "0") << e.name;
        }
    }
}

TEST_F(LandscapeConsole, GodModesSwitchOnOnlyAtOne)
{
    for (const char* name : {"god", "demigod"}) {
        ConsoleParam& mode = Param(name);
        LogCapture log;
        mode.SetInt(1);
        EXPECT_EQ(mode.GetInt(), 1);
        // Setting 5 while the mode is on stores 0, not 5. The exact log comparison also proves
        // that each change writes just one line.
        mode.SetInt(5);
        EXPECT_EQ(mode.GetInt(), 0);
        EXPECT_EQ(log.Text(), StringPrintf("%s mode ON\n%s mode OFF\n", name, name));
    }
    ConsoleParam& brush = Param("brush");
    LogCapture log;
    brush.SetFromString("1");
    EXPECT_EQ(log.Text(), "Brush ON\n");
    // The brush toggles instead: a value set while it is on turns it off, and the same value set
    // while it is off is kept as given.
    brush.SetInt(7);
    EXPECT_EQ(brush.GetInt(), 0); // it was on: switched off
    brush.SetInt(7);
    EXPECT_EQ(brush.GetInt(), 7);
    // Console variables outlive the test, so the 7 would otherwise carry over into later ones.
    brush.ResetToDefault();
}

TEST_F(LandscapeConsole, ChecksumCommandsLogTheLevelAndItsBlocks)
{
    land->PlotPixel(1, 0xFF000000u, 200, 5);
    LogCapture log;
    Param("checksumlevel").Execute("");
    Param("checksumblock").Execute("");
    // The block number is 0 although dumpblock counts tile (1, 0) as 2, so the two commands'
    // numbers cannot be exchanged.
    EXPECT_EQ(log.Text(), "Level CheckSum 122881\nBlock 0 (1,0) CheckSum 122881\n");
}

TEST_F(LandscapeConsole, DumpBlockLogsOneTileOrWhyNot)
{
    // Blocks are numbered down the columns: n / 2 is the column and n % 2 the row. Within its tile
    // the pixel is at (3, 130 - 128) = (3, 2).
    land->PlotPixel(7, 0xFF000000u, 3, 130); // tile (0, 1): n = 1 with k = 2
    {
        LogCapture log;
        Param("dumpblock").SetInt(1);
        // One line for each of the 128 x 128 pixels, empty ones included.
        EXPECT_EQ(std::count(log.Text().begin(), log.Text().end(), '\n'), 16384);
        EXPECT_TRUE(log.Contains("Block (0,1) : [0,0] = 0\n"));
        EXPECT_TRUE(log.Contains("Block (0,1) : [3,2] = 7\n"));
    }
    // The last case has a tile column, since sizes round up, but 100 / 128 is 0 whole tiles, which
    // could not serve as a divisor for the block number.
    const struct {
        int width, n;
        const char* line;
    } refused[] = {{256, 2, "dumpblock: block 2 (1,0) has no terrain\n"},
                   {256, -1, "dumpblock: no block -1\n"},
                   {256, 1 << 30, "has no terrain\n"},
                   {100, 0, "dumpblock: the landscape is narrower than one tile\n"}};
    for (const auto& r : refused) {
        land->Create(r.width, 256);
        // Capturing starts after Create, so the log holds just what the command wrote.
        LogCapture log;
        Param("dumpblock").SetInt(r.n);
        EXPECT_TRUE(log.Contains(r.line)) << log.Text();
    }
}

TEST_F(LandscapeConsole, BattleSaveAsksTheSessionForTheRecording)
{
    LogCapture log;
    Param("battlesave").SetInt(1);
    EXPECT_TRUE(log.Contains("Cannot save the playback Level\\Battles\\fm_-m.flimbs: no game session\n"))
        << log.Text();
    // A number without a battle name is turned down with its own message, apart from the one about
    // the session.
    Param("battlesave").SetInt(3);
    EXPECT_TRUE(log.Contains("battlesave: no battle name 3\n"));
}

TEST_F(LandscapeConsole, LandTimerStartsAndStops)
{
    Param("landStart").Execute("");
    EXPECT_EQ(land->landTimer.duration, 30);
    Param("landStop").Execute("");
    EXPECT_EQ(land->landTimer.start, 0u);
    // The commands stay registered without a landscape and must cope with its absence. TearDown
    // releases a second time, which does no harm.
    ReleaseLandscape();
    LogCapture log;
    Param("checksumlevel").Execute("");
    EXPECT_EQ(log.Text(), "There is no landscape\n");
}
