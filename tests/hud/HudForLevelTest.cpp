// A level loaded for play through the session opens the in-game HUD over its view; a playback
// session leaves the HUD to the playback viewer, and the session's end closes it.
#include "HudFixture.h"

#include "../support/FindActive.h"
#include "../support/LevelFixture.h"
#include "../support/TestWorld.h"

#include "view/ViewCover.h"
#include "game/WorldUpdate.h"
#include "gui/TextButtons.h"
#include "hud/FlimbsHUD.h"
#include "hud/HudGame.h"
#include "hud/HudWindow.h"
#include "media/DXManager.h"
#include "platform/gfx/Device.h"
#include "session/ClientCommandState.h"
#include "session/GameSessions.h"
#include "session/NetCommand.h"
#include "session/SessionGame.h"
#include "traps/Trap.h"
#include "traps_flow/SkyTrap.h"
#include "gui/FlimbsToolTip.h"
#include "gui/WindowList.h"
#include "world/TrapRegistry.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The game's own view for the HUD while it lives; the stand-in again after.
struct GameViewInstalled {
    GameViewInstalled() { InstallHudGameView(); }
    ~GameViewInstalled() { SetHudGameViewMaker(nullptr); }
    GameViewInstalled(const GameViewInstalled&) = delete;
    GameViewInstalled& operator=(const GameViewInstalled&) = delete;
};

class HudForLevelTest : public HudFixture {
protected:
    void SetUp() override
    {
        HudFixture::SetUp();
        previous_ = fileManager;
        files_ = InstallLevelFiles(&memory_);
        AddShippedLevel(*memory_, "s_dm_first_steps");
        ResetCommandState();
    }
    void TearDown() override
    {
        CloseAllWindows();
        SessionGame().ResetLevel();
        ResetCommandState();
        ReleaseLevelFiles();
        fileManager = previous_;
        HudFixture::TearDown();
    }
    int LoadLevel()
    {
        SessionLevelInfo info;
        EXPECT_TRUE(SessionGame().ResolveLevel("s_dm_first_steps", info));
        return ExecuteCommand(MakeGameData("s_dm_first_steps", info.crc, 0).data());
    }
    // One frame of the open windows, keeping the rows outside [top, bottom) when asked, and
    // the back buffer's pixels after it (read only: a write would end the keeping).
    static void DrawWindowsFrame(bool keep, int top, int bottom, std::vector<uint8_t>& pixels)
    {
        gfx::Device* device = DXManager::GetDevice();
        const gfx::Surface* back = DXManager::GetBackBuffer();
        const size_t rowBytes = size_t(back->Width()) * 4;
        DrawFrame([&] {
            if (keep)
                device->BeginKeptRows(top, bottom);
            DrawOpenWindows();
            if (keep)
                device->EndKeptRows();
        });
        pixels.resize(rowBytes * back->Height());
        for (uint32_t y = 0; y < back->Height(); ++y)
            std::memcpy(pixels.data() + y * rowBytes, back->Row<uint8_t>(y), rowBytes);
    }
    TestWorld world_;
    FileManager* previous_ = nullptr;
    std::unique_ptr<FileManager> files_;
    MemoryFileManager* memory_ = nullptr;
};

TEST_F(HudForLevelTest, ALoadedLevelOpensTheHudWithItsViewAndTheSessionsEndClosesIt)
{
    ASSERT_EQ(LoadLevel(), 0);
    FlimbsHUD* hud = FindFlimbsHUD();
    ASSERT_NE(hud, nullptr);
    EXPECT_NE(hud->GameView(), nullptr);
    EXPECT_NE(FindOpenWindow("MOUSEPORT"), nullptr) << "the game view is found where the world looks";

    // A second load (a restart) replaces it: one HUD stays open.
    ASSERT_EQ(LoadLevel(), 0);
    FlimbsHUD* again = FindFlimbsHUD();
    ASSERT_NE(again, nullptr);
    int open = 0;
    for (Primitive* window : OpenWindows())
        open += window->active && window->name == FlimbsHUD::kName ? 1 : 0;
    EXPECT_EQ(open, 1);

    // The session's end takes it away.
    auto* session = new FlimbsGameBase();
    OpenWindow(session, true);
    session->Close();
    EXPECT_EQ(FindFlimbsHUD(), nullptr);
}

// A pick-up lying in the level names itself when the pointer rests on it (how many are left
// when several); the landscape beside it says nothing.
TEST_F(HudForLevelTest, APickUpInTheLevelNamesItselfUnderThePointer)
{
    const GameViewInstalled gameView; // the game's own view, which knows the level's traps
    ASSERT_EQ(LoadLevel(), 0);
    FlimbsHUD* hud = FindFlimbsHUD();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->GameView(), nullptr);
    ASSERT_NE(hud->ToolTips(), nullptr);
    const FloatRect view = hud->GameView()->VisibleRect();
    // Clear of the level's intro in the middle of the view.
    const float sx = view.left + (view.right - view.left) * 0.15f, sy = view.top + (view.bottom - view.top) * 0.2f;
    std::unique_ptr<Trap> made = Trap::Create(1); // a Teleport: a kind that can be a pick-up
    ASSERT_NE(made, nullptr);
    Trap* pickUp = made.get();
    pickUp->pickup_mode = 1;
    pickUp->pickup_left = 3;
    RegisterTrap(std::move(made));
    const auto restOn = [](int x, int y) {
        for (int frame = 0; frame < 12; ++frame) {
            now_ += 100;
            SetGuiFrameElapsed(100);
            UpdateGuiInput(x, y);
            UpdateOpenWindows();
        }
        SetGuiFrameElapsed(0);
    };
    // Placed there (found by where world points are drawn, once the view has settled).
    restOn(int(sx), int(sy));
    const FloatPoint origin = hud->GameView()->WorldToScreen(0.0f, 0.0f);
    const FloatPoint step = hud->GameView()->WorldToScreen(100.0f, 100.0f);
    ASSERT_NE(step.x, origin.x);
    pickUp->x = (sx - origin.x) * 100.0f / (step.x - origin.x);
    pickUp->y = (sy - origin.y) * 100.0f / (step.y - origin.y);
    const FloatPoint at = hud->GameView()->WorldToScreen(pickUp->x, pickUp->y);
    restOn(int(std::lround(at.x)), int(std::lround(at.y)));
    ASSERT_EQ(GetHoverPrimitive(), hud->GameViewPanel()) << "the view under the pointer";
    EXPECT_TRUE(hud->ToolTips()->IsShowing());
    EXPECT_EQ(hud->ToolTips()->ShownText(), "Teleport pick-up (3 left)");
    pickUp->pickup_mode = 0; // an ordinary teleport says nothing
    restOn(int(std::lround(at.x)), int(std::lround(at.y)) + 1);
    EXPECT_FALSE(hud->ToolTips()->IsShowing());
}

// The rows above and below the view (the HUD's bars and panels) kept from frame to frame:
// over the level's first 600 updates every frame drawn keeping them is the frame drawn
// without, byte for byte; a HUD change between frames (a button pressed) shows in the next.
TEST_F(HudForLevelTest, FramesKeepingTheRowsAroundTheViewAreTheFramesDrawnWithout)
{
    ASSERT_EQ(LoadLevel(), 0);
    FlimbsHUD* hud = FindFlimbsHUD();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->GameView(), nullptr);
    const Primitive* view = hud->GameView()->Panel();
    ASSERT_NE(view, nullptr);
    const int top = int(view->rect.top), bottom = int(view->rect.bottom);
    ASSERT_GT(top, 0);
    ASSERT_LT(bottom, 720);
    gfx::Device* device = DXManager::GetDevice();
    auto frame = [&](bool keep, std::vector<uint8_t>& pixels) { DrawWindowsFrame(keep, top, bottom, pixels); };
    auto* menu = FindActiveUnder<IconButton>(hud); // the top bar's menu button
    ASSERT_NE(menu, nullptr);
    const uint64_t reusedBefore = device->KeptRowsReused();
    std::vector<uint8_t> kept, drawn;
    int differing = 0, changedByThePress = 0;
    for (int update = 0; update < 600; ++update) {
        now_ += 16;
        SetGuiFrameElapsed(16);
        UpdateWorld();
        UpdateOpenWindows();
        const bool pressed = update == 300 || update == 301;
        if (pressed)
            menu->state = update == 300 ? kButtonPressed : kButtonNormal; // drawn pressed for one frame
        const std::vector<uint8_t> before = kept;
        frame(true, kept);
        frame(false, drawn);
        differing += kept != drawn ? 1 : 0;
        changedByThePress += pressed && kept != before ? 1 : 0;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(changedByThePress, 2) << "the press shows in the next frame, and its end too";
    EXPECT_GT(device->KeptRowsReused() - reusedBefore, 200u) << "the rows were kept on many frames";
}

// The same frames on two bands: each band leaves the rows around the view it draws on as
// they stood while their draws stay the same (the left rows also drawn and compared), and a
// frame now and then drawn without keeping is the same.
TEST_F(HudForLevelTest, FramesKeepingTheRowsOnBandsAreTheFramesDrawnWithout)
{
    ASSERT_EQ(LoadLevel(), 0);
    FlimbsHUD* hud = FindFlimbsHUD();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->GameView(), nullptr);
    const Primitive* view = hud->GameView()->Panel();
    const int top = int(view->rect.top), bottom = int(view->rect.bottom);
    gfx::Device* device = DXManager::GetDevice();
    auto frame = [&](bool keep, std::vector<uint8_t>& pixels) { DrawWindowsFrame(keep, top, bottom, pixels); };
    device->SetBandCount(2);
    device->SetKeptRowsVerifying(true);
    const uint64_t leftBefore = device->KeptRowsPartlyReused();
    std::vector<uint8_t> kept, drawn;
    int differing = 0;
    for (int update = 0; update < 120; ++update) {
        now_ += 16;
        SetGuiFrameElapsed(16);
        UpdateWorld();
        UpdateOpenWindows();
        frame(true, kept);
        if (update % 20 == 19) {
            frame(false, drawn);
            differing += kept != drawn ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(device->KeptRowsMismatches(), 0u);
    EXPECT_GT(device->KeptRowsPartlyReused() - leftBefore, 60u) << "the rows were left on many frames";
    device->SetKeptRowsVerifying(false);
    device->SetBandCount(1);
}

// As the game clears its frames: the colour only around what the view's sky covers, rows
// around the view kept. The same bytes as frames drawn after a whole clear, over a back
// buffer left in a colour no picture has.
TEST_F(HudForLevelTest, FramesClearedAroundTheViewsSkyAreTheFramesClearedWhole)
{
    const GameViewInstalled gameView; // the game's own view, which draws the landscape and its sky
    ASSERT_EQ(LoadLevel(), 0);
    FlimbsHUD* hud = FindFlimbsHUD();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->GameView(), nullptr);
    const Primitive* view = hud->GameView()->Panel();
    const int top = int(view->rect.top), bottom = int(std::ceil(view->rect.bottom));
    gfx::Device* device = DXManager::GetDevice();
    gfx::Surface* back = DXManager::GetBackBuffer();
    const size_t rowBytes = size_t(back->Width()) * 4;
    const auto read = [&](std::vector<uint8_t>& pixels) {
        pixels.resize(rowBytes * back->Height());
        for (uint32_t y = 0; y < back->Height(); ++y)
            std::memcpy(pixels.data() + y * rowBytes, back->Row<uint8_t>(y), rowBytes);
    };
    const uint64_t reusedBefore = device->KeptRowsReused();
    std::vector<uint8_t> asTheGame, whole;
    int differing = 0, skyCovered = 0;
    for (int update = 0; update < 300; ++update) {
        now_ += 16;
        SetGuiFrameElapsed(16);
        UpdateWorld();
        UpdateOpenWindows();
        int left = 0, skyTop = 0, right = 0, skyBottom = 0;
        skyCovered += GameViewOpaqueRect(left, skyTop, right, skyBottom) ? 1 : 0;
        // The sky moves on as it is drawn: both frames start from where it stands.
        const std::vector<Trap*> skies = GetTrapsOfKind(SkyTrap::kKind);
        ASSERT_FALSE(skies.empty());
        auto* sky = dynamic_cast<SkyTrap*>(skies.front());
        ASSERT_NE(sky, nullptr);
        const float u = sky->scrollU, v = sky->scrollV, angle = sky->angle;
        device->Clear(0, nullptr, gfx::D3DCLEAR_TARGET, 0xFFFF00FFu, 1.0f, 0);
        ClearFrame(*device, 0xFF000000u, false);
        device->BeginScene();
        device->BeginKeptRows(top, bottom);
        DrawOpenWindows();
        device->EndKeptRows();
        device->EndScene();
        read(asTheGame);
        sky->scrollU = u;
        sky->scrollV = v;
        sky->angle = angle;
        DrawFrame([] { DrawOpenWindows(); });
        read(whole);
        differing += asTheGame != whole ? 1 : 0;
    }
    EXPECT_EQ(skyCovered, 300) << "the sky covers the view on every frame";
    EXPECT_EQ(differing, 0);
    EXPECT_GT(device->KeptRowsReused() - reusedBefore, 100u) << "the rows were kept on many frames";
}

TEST_F(HudForLevelTest, APlaybackSessionLeavesTheHudToThePlaybackViewer)
{
    CommandState().sessionKind = kPlaybackPlaying;
    ASSERT_EQ(LoadLevel(), 0);
    EXPECT_EQ(FindFlimbsHUD(), nullptr);
}

} // namespace
