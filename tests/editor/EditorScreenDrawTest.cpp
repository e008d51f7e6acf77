// The editor screen's drawing: the order of its passes, and on a device what it draws where.
#include "EditorScreenFixture.h"
#include "editor/LevelEditorHUD.h"

#include "media/AnimSurface.h"
#include "media/Draw2D.h"
#include "media/ImageCache.h"
#include "editor/EditorKeys.h"
#include "platform/gfx/Device.h"
#include "platform/image/ImageCodec.h"
#include "platform/window/MainWindow.h"
#include "tests/support/RecordingTrap.h"
#include "traps_flow/SkyTrap.h"
#include "world/LockedBitmap.h"
#include "world/Flimb.h"
#include "levelmodel/MapFlimb.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

class EditorScreenDraw : public EditorScreenFixture {
protected:
    MapTrap* Recording(int32_t kind, int x, int y, bool front = false)
    {
        auto trap = std::make_unique<RecordingTrap>(kind, journal);
        trap->zorder = front ? 1 : 0;
        auto made = std::make_unique<MapTrap>(std::move(trap));
        made->SetPosition(x, y);
        return static_cast<MapTrap*>(editor.AddObject(std::move(made)));
    }
    // The draw calls of one frame, each "<name> <call>".
    std::vector<std::string> FrameCalls(const std::vector<std::pair<const MapObject*, std::string>>& names)
    {
        journal.clear();
        screen().Draw(editor);
        std::vector<std::string> calls;
        for (const std::string& line : journal) {
            const std::string id = line.substr(0, line.find(' '));
            for (const auto& [object, name] : names)
                if (std::to_string(TrapOf(object)->id) == id)
                    calls.push_back(name + line.substr(line.find(' ')));
        }
        return calls;
    }
    static const Trap* TrapOf(const MapObject* object) { return static_cast<const MapTrap*>(object)->GetTrap(); }

    std::vector<std::string> journal;
};

TEST_F(EditorScreenDraw, SkyAndFrontLayersComeAgainOverThePrimitives)
{
    MapTrap* sky = Recording(SkyTrap::kKind, 100, 100);
    MapTrap* second = Recording(SkyTrap::kKind, 200, 100);
    MapTrap* behind = Recording(21, 300, 300, true);
    MapTrap* plain = Recording(22, 400, 300);
    const std::vector<std::pair<const MapObject*, std::string>> names = {
        {sky, "sky"}, {second, "second"}, {behind, "behind"}, {plain, "plain"}};
    const std::vector<std::string> frame = {
        "sky draw",                                                    // the sky
        "behind draw-back", "behind draw", "plain draw-back",          // front layers
        "sky draw",                                                    // after the primitives: the sky again,
        "behind draw-back", "behind draw", "plain draw-back",          // the front layers again
        "plain draw",                                                  // and the main pass
    };
    EXPECT_EQ(FrameCalls(names), frame);
    // The first sky in trap order stays the sky while it exists.
    editor.SetObjectOrder(second, 0);
    EXPECT_EQ(FrameCalls(names), frame);
    editor.DeleteObject(sky);
    const std::vector<std::string> calls = FrameCalls({{second, "second"}});
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "second draw"), 2);
    // Without the show switches neither the sky nor the traps are drawn.
    screen().options.showSky = false;
    screen().options.showTraps = false;
    EXPECT_TRUE(FrameCalls({{second, "second"}, {behind, "behind"}, {plain, "plain"}}).empty());
}

// A window of the editor: a filled square.
class SquareWindow : public Primitive {
public:
    void Draw() override { Draw2D::DrawFilledRect(10.0f, 10.0f, 50.0f, 50.0f, 0xFFFF00FFu); }
};

// The editor on a device at 1280 x 720.
class EditorScreenPicture : public EditorScreenFixture {
protected:
    void SetUp() override
    {
        gfx::ResetAdapterProfile();
        ASSERT_TRUE(window_.Create("Flimbs", {0, 0, 64, 48}));
        screenW_ = DXManager::screenWidth;
        screenH_ = DXManager::screenHeight;
        DXManager::Init(&window_, 1280, 720);
        EditorScreenFixture::SetUp();
        // The pictures are of the level alone: the HUD's frame and panels would cover it.
        if (LevelEditorHUD* hud = FindLevelEditorHUD(editor))
            editor.RemoveChild(hud, true);
    }
    void TearDown() override
    {
        EditorScreenFixture::TearDown();
        ImageCache::Clear();
        DXManager::Shutdown();
        DXManager::screenWidth = screenW_;
        DXManager::screenHeight = screenH_;
        gfx::ResetAdapterProfile();
    }
    static void Frame()
    {
        gfx::Device* device = DXManager::GetDevice();
        device->Clear(0, nullptr, gfx::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        device->BeginScene();
        DrawOpenWindows();
        device->EndScene();
    }
    static uint32_t Pixel(int x, int y)
    {
        return DXManager::GetBackBuffer()->ReadPixel(uint32_t(x), uint32_t(y)) & 0xFFFFFFu;
    }
    // The texel of the primitive's image under its position: the image's centre.
    static uint32_t TexelAtCentre(const MapPrimitive& prim)
    {
        const AnimSurface* image = prim.Image();
        const LockedBitmap locked(image->bitmap);
        return locked.Image().Row(image->frameHeight / 2)[image->frameWidth / 2];
    }

    // A PNG of the size held in memory, its pixels from solid(x, y) (opaque or clear).
    void AddShape(const std::string& name, int width, int height, const std::function<bool(int, int)>& solid)
    {
        std::vector<uint32_t> argb(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                argb[size_t(y * width + x)] = solid(x, y) ? 0xFF806040u : 0x00806040u;
        std::vector<uint8_t> png;
        ASSERT_TRUE(platform::image::EncodePng(argb.data(), width, height, width * 4, true, png));
        AddFile(name, png);
    }

    platform::MainWindow window_;
    int screenW_ = 0, screenH_ = 0;
};

TEST_F(EditorScreenPicture, TheLevelStaysInTheViewAreaUnderTheEditorsWindows)
{
    const gfx::RECT area{300, 200, 900, 500};
    screen().SetViewArea(editor, area);
    screen().options.enableGrid = true;
    screen().options.showAxis = true;
    screen().RebuildGrid(editor);
    // Terrain across the area's left edge.
    const auto [x, y] = [&] {
        Landscape::CurrentViewScope current(GameLandscape(), editor.view);
        FloatRect r{300.0f, 350.0f, 300.0f, 350.0f};
        Landscape::ScreenRectToWorld(r);
        return std::make_pair(int(r.left), int(r.top));
    }();
    MapPrimitive* prim = Prim(x, y);
    ASSERT_NE(prim->Image(), nullptr);
    auto* square = new SquareWindow;
    square->rect = FloatRect{10.0f, 10.0f, 50.0f, 50.0f};
    editor.AddChild(square);
    Frame();
    size_t inside = 0, outside = 0;
    for (int py = 0; py < 720; ++py)
        for (int px = 0; px < 1280; ++px) {
            const bool in = px >= area.left && px < area.right && py >= area.top && py < area.bottom;
            const bool square = px >= 10 && px < 50 && py >= 10 && py < 50;
            if (square)
                continue;
            (in ? inside : outside) += Pixel(px, py) != 0;
        }
    EXPECT_EQ(outside, 0u);
    EXPECT_GT(inside, 1000u);
    EXPECT_EQ(Pixel(30, 30), 0xFF00FFu);
    EXPECT_NE(Pixel(302, 350), 0u); // the terrain's part inside
}

TEST_F(EditorScreenPicture, FlimbsReachingIntoTheViewAreaAreDrawnAndOnlyThose)
{
    const gfx::RECT area{300, 200, 900, 500};
    screen().SetViewArea(editor, area);
    const char* const kSprite = "Graphics\\Terrain\\flimb-square.png";
    AddShape(kSprite, 40, 40, [](int, int) { return true; });
    AnimSurface* sprite = ImageCache::GetImage(kSprite);
    ASSERT_NE(sprite, nullptr);
    sprite->SetHotspot(20, 20);
    const auto world = [&](float sx, float sy) {
        Landscape::CurrentViewScope current(GameLandscape(), editor.view);
        FloatRect r{sx, sy, sx, sy};
        Landscape::ScreenRectToWorld(r);
        return std::make_pair(int(r.left), int(r.top));
    };
    const auto place = [&](float sx, float sy) {
        auto flimb = std::make_unique<Flimb>();
        flimb->Init();
        flimb->animation = sprite;
        flimb->flags = 0; // drawn untinted
        auto placed = std::make_unique<MapFlimb>(std::move(flimb));
        const auto [x, y] = world(sx, sy);
        placed->SetPosition(x, y);
        editor.AddObject(std::move(placed));
    };
    Frame();
    const size_t before = screen().objectsDrawnLastFrame;
    place(296.0f, 350.0f); // its hot spot just left of the area, its right part inside
    place(150.0f, 350.0f); // wholly left of the area
    place(600.0f, 120.0f); // wholly above
    Frame();
    EXPECT_EQ(screen().objectsDrawnLastFrame, before + 1);
    EXPECT_NE(Pixel(301, 350), 0u) << "the part inside the area is drawn";
    EXPECT_EQ(Pixel(299, 350), 0u) << "nothing outside the area";
    ImageCache::ReleaseImage(sprite);
}

TEST_F(EditorScreenPicture, PrimitivesAreCentredAndTheirTintsAddToTheImage)
{
    // Made from a name, as the editor places one: the shared image's hot spot is its corner.
    MapPrimitive* prim = Prim(640, 360);
    ASSERT_NE(prim->Image(), nullptr);
    const auto [sx, sy] = ScreenOf(640, 360);
    const uint32_t texel = TexelAtCentre(*prim);
    ASSERT_EQ(texel >> 24, 0xFFu);
    const auto channel = [](uint32_t c, int shift) { return int((c >> shift) & 0xFF); };
    const struct {
        uint32_t tint;
        int dr, dg, db;
    } tints[] = {{0x808080, 0, 0, 0}, {0x907060, 16, -16, -32}, {0xFF0000, 127, -128, -128}};
    for (const auto& t : tints) {
        prim->tint = t.tint;
        Frame();
        const uint32_t p = Pixel(sx, sy);
        EXPECT_EQ(channel(p, 16), std::clamp(channel(texel, 16) + t.dr, 0, 255)) << std::hex << t.tint;
        EXPECT_EQ(channel(p, 8), std::clamp(channel(texel, 8) + t.dg, 0, 255)) << std::hex << t.tint;
        EXPECT_EQ(channel(p, 0), std::clamp(channel(texel, 0) + t.db, 0, 255)) << std::hex << t.tint;
    }
    // Half alpha over black: half the image.
    prim->tint = 0x808080;
    prim->alpha = 128;
    Frame();
    EXPECT_NEAR(channel(Pixel(sx, sy), 16), channel(texel, 16) / 2, 1);
}

TEST_F(EditorScreenPicture, DroppedTerrainRestsOnOpaquePixels)
{
    // 10 x 10, its bottom-left quarter clear; a fully opaque 20 x 10 slab.
    const char* const kNotched = "Graphics\\Terrain\\drop-notched.png";
    const char* const kSlab = "Graphics\\Terrain\\drop-slab.png";
    AddShape(kNotched, 10, 10, [](int x, int y) { return x >= 5 || y < 5; });
    AddShape(kSlab, 20, 10, [](int, int) { return true; });
    const struct {
        float rotation, scaleX;
        int slabX, slabY;
        int key; // L with modifiers
        bool shift, ctrl;
        std::pair<int, int> rests;
    } cases[] = {
        {0, 1, 90, 150, editorkeys::kL, false, false, {100, 145}},   // under the clear quarter
        {0, 1, 110, 150, editorkeys::kL, false, false, {100, 140}},  // under the opaque half
        {90, 1, 110, 150, editorkeys::kL, false, false, {100, 140}}, // the clear quarter turned to the top left
        {270, 1, 110, 150, editorkeys::kL, false, false, {100, 145}}, // ... to the bottom right
        {0, -1, 110, 150, editorkeys::kL, false, false, {100, 145}}, // mirrored
        {0, 1, 100, 50, editorkeys::kL, true, false, {100, 60}},     // up
        {0, 1, 150, 97, editorkeys::kL, false, true, {135, 100}},    // right
        {0, 1, 60, 107, editorkeys::kL, true, true, {70, 100}},      // left, beside the clear quarter only
    };
    for (const auto& c : cases) {
        editor.ClearObjects();
        auto* slab = Prim(0, 0, kSlab);
        slab->SetPosition(c.slabX, c.slabY);
        auto* notched = Prim(0, 0, kNotched);
        ASSERT_NE(notched->Image(), nullptr);
        notched->SetPosition(100, 100);
        notched->rotation = c.rotation;
        notched->scaleX = c.scaleX;
        editor.selection = {notched};
        editor.UpdateSelectionBounds();
        Hold(SDL_SCANCODE_LSHIFT, c.shift);
        Hold(SDL_SCANCODE_LCTRL, c.ctrl);
        Press(c.key);
        Hold(SDL_SCANCODE_LSHIFT, false);
        Hold(SDL_SCANCODE_LCTRL, false);
        EXPECT_EQ(Pos(notched), c.rests) << c.rotation << " " << c.slabX << "," << c.slabY;
        // One undo step back.
        Hold(SDL_SCANCODE_LCTRL, true);
        Press(editorkeys::kZ);
        Hold(SDL_SCANCODE_LCTRL, false);
        EXPECT_EQ(Pos(editor.Primitives().back().get()), std::make_pair(100, 100));
    }
    // Nothing within 512 pixels: it stays.
    editor.ClearObjects();
    auto* far = Prim(0, 0, kSlab);
    far->SetPosition(100, 700);
    auto* notched = Prim(0, 0, kNotched);
    notched->SetPosition(100, 100);
    editor.selection = {notched};
    Press(editorkeys::kL);
    EXPECT_EQ(Pos(notched), std::make_pair(100, 100));
}

} // namespace

// Pieces placed one after another, of a small and of a large image, with the view on the
// level's middle and past its corner: each lands whole inside the part of the level in view,
// on a spot of its own (no two overlap), the first in the middle of the view.
TEST_F(EditorScreenPicture, PlacedPiecesEachLandOnASpotOfTheirOwnInsideTheView)
{
    struct Case {
        const char* what;
        int lookX, lookY;
        const char* image;
        int count;
    };
    const Case cases[] = {
        {"the middle, small pieces", 1000, 500, "Graphics\\Terrain\\ground.png", 12},
        {"the middle, girders", 1000, 500, "Graphics\\Primitives\\Girders\\girder_01.png", 8},
        {"past the corner", 0, 0, "Graphics\\Terrain\\ground.png", 5},
        {"past the far corner", kLevelWidth, kLevelHeight, "Graphics\\Primitives\\Girders\\girder_01.png", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor.ClearObjects();
        screen().SetDefaultOptions(); // as a level opened: the first piece to the view's centre
        editor.view->PanTo(c.lookX, c.lookY, -1, false);
        for (int i = 0; i < 80; ++i) {
            EditorTestNow() += 10;
            editor.view->Update();
        }
        const gfx::RECT shown = screen().VisibleWorldRect(editor);
        const gfx::RECT inView{std::max(shown.left, 0), std::max(shown.top, 0), std::min(shown.right, kLevelWidth),
                               std::min(shown.bottom, kLevelHeight)};
        std::vector<gfx::RECT> placed;
        for (int i = 0; i < c.count; ++i) {
            // The picker opened again for each piece: each still finds a spot of its own.
            if (i % 2 == 0)
                screen().ResetPlacement(editor);
            MapObject* prim = screen().PlacePrimitive(editor, c.image);
            ASSERT_NE(prim, nullptr);
            const gfx::RECT b = prim->GetBounds();
            ASSERT_GT(b.right - b.left, 8) << "the image loaded";
            EXPECT_TRUE(b.left >= inView.left && b.top >= inView.top && b.right <= inView.right &&
                        b.bottom <= inView.bottom)
                << "piece " << i << " at " << b.left << "," << b.top << " " << b.right << "," << b.bottom
                << " inside " << inView.left << "," << inView.top << " " << inView.right << "," << inView.bottom;
            for (size_t j = 0; j < placed.size(); ++j) {
                const gfx::RECT& o = placed[j];
                EXPECT_FALSE(b.left < o.right && o.left < b.right && b.top < o.bottom && o.top < b.bottom)
                    << "piece " << i << " lies over piece " << j;
            }
            placed.push_back(b);
        }
        if (c.lookX == 1000) {
            EXPECT_EQ((placed[0].left + placed[0].right) / 2, (shown.left + shown.right) / 2);
            EXPECT_EQ((placed[0].top + placed[0].bottom) / 2, (shown.top + shown.bottom) / 2);
        }
    }
}
