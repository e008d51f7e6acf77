// The thumbnail grid: keys and selection, activation, the cache names and the pictures it
// makes (shrunk copies, the empty marker for small images, a fallback for broken ones), at
// most one new picture a frame.
#include "AssetToolsFixture.h"

#include "editor/ThumbnailViewer.h"
#include "gui/UiScale.h"
#include "media/ImageCache.h"
#include "media/ViewMath.h"
#include "platform/input/ScanCodes.h"
#include "tests/support/LogCapture.h"

#include <cmath>

namespace {

using ThumbnailViewerTest = AssetToolsFixture;

// A viewer laid out with exactly six columns and `count` cells.
std::unique_ptr<ThumbnailViewer> SixColumnViewer(int count)
{
    // The extra half cell of width gives the column count slack, so rounding at another UI scale
    // can't turn six columns into five or seven. The expected indexes in the key test rest on
    // exactly six.
    auto viewer = std::make_unique<ThumbnailViewer>(false);
    viewer->SetSize(6.5f * viewer->cellSize + 2.0f * DesignUnitsX(10.0f), DesignUnitsY(3.5f * 128.0f));
    for (int i = 0; i < count; ++i)
        viewer->AddThumb("Graphics\\cell" + std::to_string(i) + ".png");
    // Layout comes after the last AddThumb, so the column count and the cell positions cover all
    // the cells when a test reads them.
    viewer->Layout();
    return viewer;
}

TEST_F(ThumbnailViewerTest, KeysMoveTheSelectionWithinTheCells)
{
    // A vertical step is one row of six and a page is four rows: Page Down from 0 gives 24, Page
    // Up from 29 gives 5. Steps past an end stop at that end: Up from 3 would be -3 and gives 0,
    // Page Down from 27 would be 51 and gives 29.
    const struct {
        int cells;
        int from;
        int key;
        int expected;
    } cases[] = {
        {7, 0, kKeyEnd, 6},       {30, 0, kKeyPageDown, 24}, {30, 29, kKeyPageUp, 5}, {30, 10, kKeyHome, 0},
        {30, 0, kKeyDown, 6},     {30, 3, kKeyUp, 0},         {7, 6, kKeyRight, 6},    {7, 0, kKeyLeft, 0},
        {30, 27, kKeyPageDown, 29},
    };
    for (const auto& c : cases) {
        auto viewer = SixColumnViewer(c.cells);
        ASSERT_EQ(viewer->Columns(), 6);
        viewer->SelectIndex(c.from);
        // The key counts as handled even when the selection can't move, as with Right on the last
        // of seven cells.
        EXPECT_EQ(viewer->OnKey(0x80, c.key, false, kbManager), 1);
        EXPECT_EQ(viewer->GetSelectedIndex(), c.expected) << c.cells << " cells from " << c.from << " key " << c.key;
        // Summing the flags over the cells shows that the old cell loses its mark when the new one
        // gets it, which the selected index alone would not show.
        int selected = 0;
        for (ThumbControl* cell : viewer->Thumbs())
            selected += cell->selected;
        EXPECT_EQ(selected, 1);
        const ThumbControl* cell = viewer->GetSelectedThumb();
        EXPECT_EQ(cell->visible, 1) << "the selected cell is scrolled into view";
    }
}

TEST_F(ThumbnailViewerTest, NamesAndActivation)
{
    // With no cells, an unknown name and an index past the end must both leave the selection empty
    // instead of pointing at a missing cell.
    ThumbnailViewer empty(false);
    EXPECT_EQ(empty.IndexOf("abc"), -1);
    empty.SelectByName("abc");
    empty.SelectIndex(3);
    EXPECT_EQ(empty.GetSelectedThumb(), nullptr);

    auto viewer = SixColumnViewer(8);
    EXPECT_EQ(viewer->IndexOf("cell7"), 7);
    EXPECT_EQ(viewer->IndexOf("cell1"), 1) << "the first cell containing the name";
    viewer->SelectByName("cell5");
    EXPECT_EQ(viewer->GetSelectedIndex(), 5);
    EXPECT_EQ(viewer->OnKey(0x80, kKeyEnter, false, kbManager), 1) << "Enter without a handler does nothing";

    std::vector<Primitive*> senders;
    // The handler reports its sender: Enter passes the viewer itself, while a cell's own
    // onActivate passes that cell.
    viewer->SetActivateHandler([&](int, Primitive* sender) { senders.push_back(sender); });
    ThumbControl* late = viewer->AddThumb("Graphics\\late.png");
    viewer->OnKey(0x80, kKeyEnter, false, kbManager);
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], viewer.get());
    ASSERT_TRUE(late->onActivate) << "cells added later get the handler";
    late->onActivate(0, late);
    EXPECT_EQ(senders.back(), late);
}

TEST_F(ThumbnailViewerTest, CacheNamesKeyThePathTheSizesAndTheSourceTime)
{
    WriteGamePng("Graphics\\Pics\\a.png", 10, 10);
    ThumbnailViewer viewer(false);
    // Both controls share the path and the pixel count and differ only in size, so the size alone
    // must change the cache name.
    ThumbControl small(&viewer, "Graphics\\Pics\\a.png", DesignUnitsX(64.0f), 64.0f, false);
    ThumbControl large(&viewer, "Graphics\\Pics\\a.png", DesignUnitsX(64.0f) * 1.5f, 64.0f, false);
    const std::string name = small.CacheName();
    EXPECT_NE(name, large.CacheName()) << "two UI scales, two cache files";
    ASSERT_EQ(name.rfind("Cache\\Thumbnails\\", 0), 0u) << name;
    // The 32 hex digits spell sixteen bytes, and the last four characters are the extension with
    // its dot.
    EXPECT_EQ(name.size(), std::string("Cache\\Thumbnails\\").size() + 32 + 4) << "two hex digits a byte: " << name;

    const auto host = GamePath("Graphics\\Pics\\a.png");
    // The time is moved on by five seconds instead of being set to now, because a file written a
    // moment ago could keep the same stamp on a file system with coarse times.
    std::filesystem::last_write_time(host, std::filesystem::last_write_time(host) + std::chrono::seconds(5));
    EXPECT_NE(small.CacheName(), name) << "a touched source gets a new thumbnail";
}

TEST_F(ThumbnailViewerTest, PicturesAreShrunkMarkedOrReplaced)
{
    // Scaled to fit 64 pixels, 300 x 150 becomes 64 x 32. The second picture, 32 x 20, already
    // fits and needs no shrunk copy.
    WriteGamePng("Graphics\\Pics\\big.png", 300, 150);
    WriteGamePng("Graphics\\Pics\\small.PNG", 32, 20);
    WriteGameFile("Graphics\\Pics\\broken.png", "not a picture");
    ThumbnailViewer viewer(false);
    ThumbControl* big = viewer.AddThumb("Graphics\\Pics\\big.png");
    ThumbControl* small = viewer.AddThumb("Graphics\\Pics\\small.PNG");
    ThumbControl* broken = viewer.AddThumb("Graphics\\Pics\\broken.png");

    // LoadPicture returns true when it had to make a new cache file, and false when the picture is
    // already loaded or the cache file already exists.
    EXPECT_TRUE(big->LoadPicture());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(platform::image::ReadFileBytes(GetUserPath(big->CacheName()), bytes));
    platform::image::Image shrunk;
    ASSERT_TRUE(platform::image::DecodeImage(bytes.data(), bytes.size(), shrunk));
    EXPECT_EQ(shrunk.width, 64);
    EXPECT_EQ(shrunk.height, 32);
    EXPECT_EQ(shrunk.argb[size_t(shrunk.width) * 16 + 30], 0xFF3366CCu) << "an even colour stays itself";
    EXPECT_FALSE(big->UsesSourceItself());
    EXPECT_FALSE(big->LoadPicture()) << "loaded once";
    AnimSurface* cached = ImageCache::GetImage(big->CacheName());
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->imageWidth, 64) << "the image cache reads the thumbnail";
    // GetImage handed out a reference, which has to be given back here.
    ImageCache::ReleaseImage(cached);

    EXPECT_TRUE(small->LoadPicture());
    EXPECT_TRUE(small->UsesSourceItself());
    EXPECT_EQ(std::filesystem::file_size(GetUserPath(small->CacheName())), 0u) << "the empty marker";
    // A second control with the same path, size and pixels gets the same cache name, so it finds
    // the empty file the first one left and goes straight to the source.
    ThumbControl again(&viewer, "Graphics\\Pics\\small.PNG", small->size, small->pixels, false);
    EXPECT_FALSE(again.LoadPicture()) << "the marker is reused";
    EXPECT_TRUE(again.UsesSourceItself());

    LogCapture log;
    broken->LoadPicture();
    // A broken source still ends as loaded, so the viewer does not try the same file again on each
    // frame.
    EXPECT_TRUE(broken->PictureLoaded());
    EXPECT_NE(log.Text().find("does not decode"), std::string::npos) << log.Text();
}

TEST_F(ThumbnailViewerTest, AtMostOneNewPictureAFrame)
{
    auto viewer = std::make_unique<ThumbnailViewer>(false);
    // The area is large enough for all three cells to be in view, so no cell is left without its
    // picture for being scrolled out.
    viewer->SetSize(900.0f, 900.0f);
    for (int i = 0; i < 3; ++i) {
        WriteGamePng("Graphics\\Frame\\p" + std::to_string(i) + ".png", 200, 200);
        viewer->AddThumb("Graphics\\Frame\\p" + std::to_string(i) + ".png");
    }
    viewer->Layout();
    viewer->UpdateAbsolutePosition();
    // After frame n exactly n pictures are there, which checks both sides: no frame makes two, and
    // no frame is wasted while a cell still waits.
    for (int frame = 1; frame <= 3; ++frame) {
        viewer->Draw();
        int loaded = 0;
        for (ThumbControl* cell : viewer->Thumbs())
            loaded += cell->PictureLoaded();
        EXPECT_EQ(loaded, frame);
    }
}

TEST(ViewMath, TanFRoundsTheDoubleResult)
{
    // The comparison is exact on purpose: a tangent worked out in float can differ in the last bit
    // from the double result rounded to float. At 1.5, close to a quarter turn, the curve is steep
    // and such errors grow.
    for (float x : {0.0f, 0.5f, -1.2f, 1.5f})
        EXPECT_EQ(TanF(x), static_cast<float>(std::tan(static_cast<double>(x))));
}

} // namespace
