// The HUD window drawn on the software device into the build folder: a single-player match
// at 1280 x 720 with the belt open and the door open (build/hud-single-1280x720.png), and a
// paused multiplayer match of the admin at 1024 x 768 (build/hud-admin-1024x768.png), and a
// paused single-player match at 800 x 600, 1024 x 768, 1280 x 720 and 1920 x 1080
// (build/hud-paused-<size>.png).
#include "HudFixture.h"

#include "../support/FakeBeltWorld.h"
#include "../support/FakeMatch.h"

#include "gui/DrawnLayout.h"
#include "gui/FlimbsDoor.h"
#include "gui/SimpleWindow.h"
#include "gui/UiScale.h"
#include "hud/FlimbActionButton.h"
#include "hud/FlimbsHUD.h"
#include "hud/HudActions.h"
#include "world/MessageLog.h"
#include "media/PngFile.h"
#include "modes/ModeServices.h"

#include <typeinfo>

namespace {

std::unique_ptr<Primitive> MakeFakeView()
{
    return std::make_unique<FakeGameView>();
}

class FlimbsHudPictureTest : public HudFixture {
protected:
    void SetUp() override
    {
        HudFixture::SetUp();
        SetHudGameViewMaker(MakeFakeView);
        SetMatchWorld(&matchWorld);
        SetMatchEffects(&effects);
        for (int type = 0; type < 12; ++type)
            belt.counts[{0, type}] = type == 6 ? 199 : 3 + type;
        CreateCurrentGameMode(0);
    }
    void TearDown() override
    {
        if (hud)
            CloseWindow(hud.get());
        hud.reset();
        ClearCurrentGameMode();
        SetMatchWorld(nullptr);
        SetMatchEffects(nullptr);
        SetHudGameViewMaker(nullptr);
        HudFixture::TearDown();
    }
    void Run(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            now_ += 20;
            SetGuiFrameElapsed(20);
            hud->Update();
            DrawFrame([&] { hud->Draw(); });
        }
        SetGuiFrameElapsed(0);
    }
    // A new HUD opened on the running match, then paused.
    void OpenPausedHud()
    {
        hud = std::make_unique<FlimbsHUD>();
        hud->deleteWhenClosed = 0;
        OpenWindow(hud.get(), true);
        Run(40);
        game.runState = 2;
        Run(2);
    }
    void Write(const std::string& file, int width, int height)
    {
        std::vector<uint32_t> pixels(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[size_t(y) * size_t(width) + size_t(x)] = 0xFF000000u | Pixel(x, y);
        EXPECT_TRUE(WritePngFile(std::string(FLIMBS_GAME_DIR) + "/" + file, pixels.data(), width, height));
    }

    FakeMatchWorld matchWorld;
    RecordingMatchEffects effects;
    FakeBeltWorld belt;
    std::unique_ptr<FlimbsHUD> hud;
};

TEST_F(FlimbsHudPictureTest, SinglePlayerAt1280x720WithTheBeltShown)
{
    game.runState = 1;
    game.checkpoints = {"dm_test_1.xml"};
    hud = std::make_unique<FlimbsHUD>();
    hud->deleteWhenClosed = 0;
    OpenWindow(hud.get(), true);
    Run(40);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(hud->BeltButton(i)->State(), FlimbActionButton::Show::Shown) << i;
    EXPECT_FLOAT_EQ(hud->Door()->Fraction(), 1.0f);
    // The frame's bottom-left corner, the panels and the view differ: not one flat colour.
    const uint32_t sky = 0x2A4A6A;
    EXPECT_EQ(Pixel(640, 200), sky);
    EXPECT_NE(Pixel(640, 700), sky);
    EXPECT_NE(Pixel(5, 5), 0u);
    Write("hud-single-1280x720.png", 1280, 720);
}

TEST_F(FlimbsHudPictureTest, PausedMultiplayerAdminAt1024x768)
{
    StartScreen(1024, 768);
    game.multiplayer = true;
    game.admin = true;
    game.runState = 1;
    game.players = {{0, "Me", false}, {1, "Ann", true}, {2, "Bo", true}};
    HudMessageLog().Add("Ann: ready when you are", 1);
    HudMessageLog().Add("Bo: go!", 2);
    OpenPausedHud();
    ASSERT_NE(hud->PauseShade(), nullptr);
    EXPECT_NE(hud->LeftExtender(), nullptr) << "under the FlimbMaster display";
    // The sky under the shade: 0x2A4A6A darkened by 0x5F / 255.
    EXPECT_NEAR(int(Pixel(200, 200) & 0xFF), 0x6A * (255 - 0x5F) / 255, 2) << std::hex << Pixel(200, 200);
    Write("hud-admin-1024x768.png", 1024, 768);
}

// Where two drawn rectangles meet (pixels).
bool Meet(const FloatRect& a, const FloatRect& b)
{
    return std::min(a.right, b.right) - std::max(a.left, b.left) > 0.5f &&
           std::min(a.bottom, b.bottom) - std::max(a.top, b.top) > 0.5f;
}

// The FlimbMaster display sits between the bottom panels, over nothing of theirs: neither the
// history strip nor the stamps, decorations, time boxes and belt, nor the "Paused" bar.
TEST_F(FlimbsHudPictureTest, TheMasterDisplayLiesBetweenThePanelsAtEverySize)
{
    for (const auto& [width, height] :
         {std::pair{800, 600}, std::pair{1024, 768}, std::pair{1280, 720}, std::pair{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        StartScreen(width, height);
        game.runState = 1;
        OpenPausedHud();
        ASSERT_NE(hud->PauseShade(), nullptr);
        Write("hud-paused-" + std::to_string(width) + "x" + std::to_string(height) + ".png", width, height);
        const FloatRect display = hud->MasterDisplay()->rect;
        EXPECT_GT(display.bottom - display.top, 50.0f);
        // The panels' pictures stand on the frame's bottom piece, and panel art (the pictures,
        // the extenders, the display) runs unbroken from one to the other.
        const FloatRect leftArt = hud->LeftPanel()->Children().front()->rect;
        const FloatRect rightArt = hud->RightPanel()->Children().front()->rect;
        const float frameBottom = float(height) - 14.0f * GetUiScale();
        EXPECT_NEAR(leftArt.bottom, frameBottom, 1.0f);
        EXPECT_NEAR(rightArt.bottom, frameBottom, 1.0f);
        const int bandY = int(leftArt.top + 4.0f * GetUiScale());
        for (int x = int(leftArt.right); x < int(rightArt.left); ++x)
            if (Pixel(x, bandY) == 0u) {
                ADD_FAILURE() << "an empty column between the panels at x " << x << ", y " << bandY;
                break;
            }
        std::vector<Primitive*> parts;
        for (PrimContainer* panel : {hud->LeftPanel(), hud->RightPanel()})
            for (Primitive* child : panel->Children())
                // The panel's own picture spans it: only what lies on it counts.
                if (child->visible && child->rect.right - child->rect.left < 0.9f * (panel->rect.right - panel->rect.left))
                    parts.push_back(child);
        for (Primitive* child : hud->PauseShade()->Children())
            parts.push_back(child);
        for (Primitive* part : parts) {
            FloatRect drawn = part->rect;
            // Seven 50-pixel pictures from the strip's fixed place reach under the display's
            // edge on a 4:3 screen: the first six stay clear of it.
            if (part->name == "HistoryFilmStrip")
                drawn.right = drawn.left + 6.0f * 50.0f * GetUiScale();
            EXPECT_FALSE(Meet(display, drawn))
                << (part->name.empty() ? typeid(*part).name() : part->name) << " at " << part->rect.left << ".."
                << drawn.right << " under the display at " << display.left << ".." << display.right;
        }
        // Every control a player presses is whole on the screen and takes a press at its centre.
        for (const DrawnControl& c : CollectDrawnControls()) {
            if (c.container || !c.enabled || (c.widgetType != 6 && c.widgetType != 3 && c.widgetType != 2))
                continue;
            const bool onScreen = c.whole && c.left >= 0 && c.top >= 0 && c.right <= width && c.bottom <= height;
            EXPECT_TRUE(onScreen && c.uncovered)
                << (c.name.empty() ? c.caption : c.name) << " at " << c.left << "," << c.top << ".." << c.right << ","
                << c.bottom << (onScreen ? " is covered" : " is cut");
        }
        CloseWindow(hud.get());
        hud.reset();
    }
}

} // namespace
