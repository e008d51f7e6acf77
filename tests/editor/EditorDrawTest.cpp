// The editor's cheaper ways to the same pixels: lines cut to the screen and filled straight
// runs, and images turned in memory instead of filtered turned.
#include "../gui/DeviceFixture.h"

#include "editor/MapEditorGrid.h"
#include "editor/TurnedImageCache.h"
#include "view/ViewDraw.h"
#include "media/AnimSurface.h"
#include "media/Draw2D.h"
#include "media/ImageCache.h"

#include <functional>
#include <vector>

namespace {

constexpr int kScreenW = 160, kScreenH = 120;

class EditorDrawTest : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        StartScreen(kScreenW, kScreenH);
    }
    // Every pixel of a frame drawn on black.
    static std::vector<uint32_t> Frame(const std::function<void()>& draw)
    {
        DrawFrame(draw);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < kScreenH; ++y)
            for (int x = 0; x < kScreenW; ++x)
                pixels.push_back(Pixel(x, y));
        return pixels;
    }
    static size_t Lit(const std::vector<uint32_t>& pixels)
    {
        size_t lit = 0;
        for (uint32_t p : pixels)
            lit += p != 0;
        return lit;
    }
};

TEST_F(EditorDrawTest, ClippedLinesLightThePixelsOfTheWholeLine)
{
    // The device clips to the viewport as the editor clips to its view area.
    const gfx::RECT clip{20, 10, 140, 110};
    GuiViewport area = FullScreenViewport();
    area.X = 20, area.Y = 10, area.Width = 120, area.Height = 100;
    const struct {
        float x1, y1, x2, y2;
    } lines[] = {
        {50.3f, 20.2f, 50.3f, 100.7f},  // vertical inside
        {60.5f, 0.0f, 60.5f, 200.0f},   // on a half pixel, through both edges
        {70.0f, 300.0f, 70.0f, -50.0f}, // upwards
        {-100.0f, 30.5f, 400.0f, 30.5f},
        {139.5f, 40.0f, 19.5f, 40.0f}, // leftwards, ends on half pixels
        {5.0f, 5.0f, 5.0f, 100.0f},    // left of the area
        {-50.0f, 60.2f, 300.0f, 60.9f}, // slightly slanted
        {30.0f, -40.0f, 90.0f, 180.0f}, // steep
        {0.0f, 0.0f, 160.0f, 120.0f},
        {80.0f, 80.0f, 80.0f, 80.0f}, // no length
    };
    for (const auto& l : lines) {
        const auto whole = Frame([&] {
            SetDeviceViewport(&area);
            Draw2D::DrawLine(l.x1, l.y1, l.x2, l.y2, 0xFFFFFFFFu);
        });
        const auto cut = Frame([&] {
            SetDeviceViewport(&area);
            DrawClippedLine(l.x1, l.y1, l.x2, l.y2, 0xFFFFFFFFu, clip);
        });
        EXPECT_EQ(cut, whole) << l.x1 << "," << l.y1 << " " << l.x2 << "," << l.y2;
    }
    // A blended grid, crossings blended twice, as its lines one by one.
    MapEditorGrid grid;
    grid.CreateVertexBuffer(300, 200, 7);
    const GuiViewport screen = FullScreenViewport();
    const gfx::RECT all{0, 0, kScreenW, kScreenH};
    const auto lineByLine = Frame([&] {
        SetDeviceViewport(&screen);
        for (const auto& line : grid.Lines())
            Draw2D::DrawLine(line.x1, line.y1, line.x2, line.y2, 0x60C0C0C0u);
    });
    const auto drawn = Frame([&] {
        SetDeviceViewport(&screen);
        grid.Draw(0x60C0C0C0u, all);
    });
    EXPECT_EQ(drawn, lineByLine);
    EXPECT_GT(Lit(drawn), 0u);
    // Beyond the device's guard band a whole line is dropped; its part on the screen is not.
    const auto far = Frame([&] { DrawClippedLine(-40000.0f, 50.0f, 40000.0f, 50.0f, 0xFFFFFFFFu, all); });
    EXPECT_EQ(Lit(far), size_t(kScreenW));
    const auto farSlanted = Frame([&] { DrawClippedLine(-40000.0f, 0.0f, 40000.0f, 119.0f, 0xFFFFFFFFu, all); });
    EXPECT_GT(Lit(farSlanted), 0u);
}

TEST_F(EditorDrawTest, TurnedCopiesDrawThePixelsOfTheTurnedImage)
{
    // 5 x 3, every texel its own colour, one half transparent.
    AddImage("Graphics\\Terrain\\odd.png", 5, 3, [](int x, int y) {
        return (x == 4 && y == 0 ? 0x80000000u : 0xFF000000u) | uint32_t(40 * x + 1) << 16 | uint32_t(70 * y + 5) << 8 |
               uint32_t(x * y * 9);
    });
    AnimSurface* image = ImageCache::GetImage("Graphics\\Terrain\\odd.png");
    ASSERT_NE(image, nullptr);
    image->SetHotspot(1, 2);
    const gfx::RECT whole{0, 0, 5, 3};
    constexpr float kQuarter = 1.5707964f;
    TurnedImageCache cache;
    const struct {
        int quarters;
        float sx, sy;
    } turns[] = {{1, 1, 1},  {2, 1, 1},   {3, 1, 1},  {0, -1, 1}, {0, 1, -1},
                 {1, -1, 1}, {3, -1, 1}, {-1, 1, 1}, {0, -1, -1}};
    for (const auto& t : turns) {
        const float rotation = float(t.quarters) * kQuarter;
        const auto filtered = Frame([&] { DrawTurnedFrame(image, 0, 40.0f, 30.0f, t.sx, t.sy, rotation, 0xFFFFFFFFu); });
        bool used = false;
        const auto turned = Frame([&] {
            used = cache.Draw(image->bitmap->texture, whole, 1.0f, 2.0f, 40.0f, 30.0f, t.sx, t.sy, rotation, 0xFFFFFFFFu);
        });
        EXPECT_TRUE(used) << t.quarters << " " << t.sx << " " << t.sy;
        EXPECT_EQ(turned, filtered) << t.quarters << " " << t.sx << " " << t.sy;
        EXPECT_EQ(Lit(turned), 15u);
    }
    // A turn back is three on, both mirrors a half turn: one copy each of seven orientations.
    EXPECT_EQ(cache.Size(), 7u);
    // Upright, between pixels, scaled or turned by other angles: the usual drawing.
    const auto refused = [&](float x, float sx, float rotation) {
        return !cache.Draw(image->bitmap->texture, whole, 1.0f, 2.0f, x, 30.0f, sx, 1.0f, rotation, 0xFFFFFFFFu);
    };
    EXPECT_TRUE(refused(40.0f, 1.0f, 0.0f));
    EXPECT_TRUE(refused(40.5f, 1.0f, kQuarter));
    EXPECT_TRUE(refused(40.0f, 2.0f, kQuarter));
    EXPECT_TRUE(refused(40.0f, 1.0f, kQuarter / 2.0f));
    cache.Clear();
    EXPECT_EQ(cache.Size(), 0u);
    ImageCache::ReleaseImage(image);
}

} // namespace
