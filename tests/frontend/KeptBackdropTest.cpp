// The main menu's star field drawn through its kept picture, with the still pictures over
// it: every frame has the bytes of the same frame drawn straight, over still frames, ticks
// of its breathing, new pixels, another tint, changed pictures over it, another picture and
// resizes, with the game's kept rows around it.
#include "FrontEndFixture.h"

#include "app/Random.h"
#include "frontend/menus/MainMenu.h"
#include "gui/ScreenImage.h"
#include "media/AnimSurface.h"
#include "media/KeptPicture.h"
#include "media/Surface.h"

#include <cstring>
#include <functional>
#include <list>

namespace {


// The back buffer's bytes, row by row.
std::vector<uint8_t> FrameBytes()
{
    gfx::Surface* back = DXManager::GetBackBuffer();
    gfx::D3DLOCKED_RECT locked;
    EXPECT_EQ(back->LockRect(&locked, nullptr, gfx::D3DLOCK_READONLY), gfx::D3D_OK);
    const size_t rowBytes = size_t(back->Width()) * 4;
    std::vector<uint8_t> bytes(rowBytes * back->Height());
    for (uint32_t y = 0; y < back->Height(); ++y)
        std::memcpy(bytes.data() + y * rowBytes, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch,
                    rowBytes);
    back->UnlockRect();
    return bytes;
}

// A frame as the game's main loop draws it: filters, blending and its kept rows.
void DrawGameFrame()
{
    gfx::Device* device = DXManager::GetDevice();
    device->Clear(0, nullptr, gfx::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    device->BeginScene();
    device->SetSamplerState(0, gfx::D3DSAMP_MINFILTER, gfx::D3DTEXF_LINEAR);
    device->SetSamplerState(0, gfx::D3DSAMP_MAGFILTER, gfx::D3DTEXF_LINEAR);
    device->SetRenderState(gfx::D3DRS_ALPHABLENDENABLE, 1);
    device->BeginKeptRows(0, 0);
    DrawOpenWindows();
    device->EndKeptRows();
    device->EndScene();
}

// The star field of the open menu backdrop.
ScreenImage* Stars()
{
    auto* backdrop = dynamic_cast<PrimContainer*>(FindOpenWindow(FlimbsMenuTemplate::kName));
    auto* stars = backdrop ? dynamic_cast<ScreenImage*>(backdrop->Children().front()) : nullptr;
    EXPECT_TRUE(stars && stars->ImagePath().find("main_menu_stars.jpg") != std::string::npos);
    return stars;
}

class KeptBackdropTest : public FrontEndFixture {
protected:
    // The main menu of a known player, its fly-in over and its bubbles rising: its star field.
    static ScreenImage* MainMenuStars()
    {
        MakeProfile("Ann", true);
        SetVariable("username", "Ann");
        DrawRandom().Seed(7);
        ShowMainMenu(false);
        Steps(120, 25);
        return Stars();
    }
};

// A picture of the open menu backdrop by its file name.
ScreenImage* Picture(const char* file)
{
    auto* backdrop = dynamic_cast<PrimContainer*>(FindOpenWindow(FlimbsMenuTemplate::kName));
    for (Primitive* child : backdrop ? backdrop->Children() : std::list<Primitive*>{})
        if (auto* image = dynamic_cast<ScreenImage*>(child); image && image->ImagePath().find(file) != std::string::npos)
            return image;
    ADD_FAILURE() << "no " << file;
    return nullptr;
}

// Changes a row of texels of the image in place (one across the screen, the menu covers some).
void FlipTexel(const AnimSurface* image)
{
    ASSERT_TRUE(image && image->bitmap && image->bitmap->texture);
    gfx::D3DLOCKED_RECT locked;
    ASSERT_EQ(image->bitmap->texture->LockRect(0, &locked, nullptr, 0), gfx::D3D_OK);
    uint32_t* row = static_cast<uint32_t*>(locked.pBits) + size_t(locked.Pitch / 4) * size_t(image->imageHeight / 3);
    for (int x = 0; x < image->imageWidth; ++x)
        row[x] ^= 0x00404040u;
    image->bitmap->texture->UnlockRect(0);
}

TEST_F(KeptBackdropTest, FramesThroughTheKeptStarFieldHaveTheBytesOfFramesDrawnStraight)
{
    ScreenImage* stars = MainMenuStars();
    ASSERT_NE(stars, nullptr);
    gfx::Device* device = DXManager::GetDevice();
    device->SetKeptRowsVerifying(true);
    // A new screen size as the options apply it: the menus are made anew on it.
    const auto resize = [&](int width, int height) {
        ASSERT_EQ(DXManager::SetScreenSize(width, height), 0);
        SetScreenSize(width, height);
        CloseAllWindows();
        ShowMainMenu(false);
        Step(0);
        stars = Stars();
        device = DXManager::GetDevice();
        device->SetKeptRowsVerifying(true);
    };

    struct Case {
        const char* what;
        std::function<void()> change;
        bool redrawn; // the kept picture is drawn anew
    };
    const Case cases[] = {
        {"the first frame", [] {}, true},
        // The breathing ticks every 50 ms: the frames between ticks leave it still.
        {"a still frame", [] { Step(0); }, false},
        {"bubbles rise between ticks", [] { Step(16); }, false},
        {"a tick of the breathing", [] { Step(50); }, true},
        {"the next frame", [] { Step(8); }, false},
        {"a row of the picture changed in place", [&] { FlipTexel(stars->Image()); }, true},
        {"and changed back", [&] { FlipTexel(stars->Image()); }, true},
        {"another tint", [&] { stars->colour = 0xFFC0D0E0u; }, true},
        {"the tint kept", [] { Step(8); }, false},
        {"the tint back", [&] { stars->colour = 0xFFFFFFFFu; }, true},
        // The still pictures over the stars are kept with them.
        {"a picture over them tinted", [] { Picture("main_menu_flimbs.png")->colour = 0xC0FF8080u; }, true},
        {"and kept", [] { Step(0); }, false},
        {"one hidden", [] { Picture("main_menu_start_left.png")->visible = 0; }, true},
        {"and kept hidden", [] { Step(0); }, false},
        {"one turned, drawn as it is", [] { Picture("main_menu_electricity.png")->SetRotation(0.02f); }, true},
        {"and kept without it", [] { Step(0); }, false},
        {"all as they were", [] {
             Picture("main_menu_flimbs.png")->colour = 0xFFFFFFFFu;
             Picture("main_menu_start_left.png")->visible = 1;
             Picture("main_menu_electricity.png")->SetRotation(0.0f);
         }, true},
        {"a device reset (a resize's)", [] { ASSERT_EQ(DXManager::ResetDevice(), 0); }, true},
        {"after it", [] { Step(8); }, false},
        {"a resize", [&] { resize(1024, 768); }, true},
        {"still at the new size", [] { Step(8); }, false},
        {"another picture", [&] { stars->SetImage("Graphics\\Menu\\Planet\\planet-stars.jpg"); Step(0); }, true},
        {"still with it", [] { Step(8); }, false},
        {"back to the first size", [&] { resize(1280, 720); }, true},
        {"still there", [] { Step(8); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        ASSERT_NE(stars, nullptr);
        const uint64_t redraws = stars->Kept() ? stars->Kept()->Redraws() : 0;
        const uint64_t copies = stars->Kept() ? stars->Kept()->Copies() : 0;
        DrawGameFrame();
        const std::vector<uint8_t> kept = FrameBytes();
        ASSERT_NE(stars->Kept(), nullptr);
        EXPECT_EQ(stars->Kept()->Redraws() - redraws, c.redrawn ? 1u : 0u);
        EXPECT_EQ(stars->Kept()->Copies() - copies, 1u) << "the frame's star field is the kept one";
        stars->SetKeeping(false);
        DrawGameFrame();
        stars->SetKeeping(true);
        EXPECT_EQ(stars->Kept()->Copies() - copies, 1u);
        const std::vector<uint8_t> drawn = FrameBytes();
        ASSERT_EQ(kept.size(), size_t(DXManager::screenWidth) * DXManager::screenHeight * 4);
        EXPECT_TRUE(kept == drawn) << "the frame's bytes differ from a straight draw";
    }
    EXPECT_EQ(device->KeptRowsMismatches(), 0u);
    device->SetKeptRowsVerifying(false);
}

// Frame after frame through the kept star field, the bubbles rising over it: the picture is
// copied again only where the frame before drew over it, and every frame has the bytes of a
// straight draw. A write of the screen's pixels other than by drawing and a breathing tick
// each make the next frame copy the whole picture. Frames after one with the picture keep no
// rows; frames after one without it do again.
TEST_F(KeptBackdropTest, ConsecutiveFramesCopyTheStarFieldOnlyWhereTheFrameBeforeDrewOverIt)
{
    ScreenImage* stars = MainMenuStars();
    ASSERT_NE(stars, nullptr);
    gfx::Device* device = DXManager::GetDevice();
    device->SetKeptRowsVerifying(true);
    device->SetBackdropVerifying(true);
    const uint64_t screen = uint64_t(DXManager::screenWidth) * DXManager::screenHeight;
    // The frames after a tick of the breathing (between ticks, 50 ms apart, it is still).
    const auto frames = [&](int count) {
        uint64_t restored = 0;
        for (int i = 0; i < count; ++i) {
            Step(8);
            const uint64_t before = device->BackdropPixelsRestored();
            DrawGameFrame();
            restored += device->BackdropPixelsRestored() - before;
        }
        return restored;
    };
    Step(50);
    DrawGameFrame(); // drawn anew (its rows kept, as the frames before had no picture)
    frames(1);       // copied whole, keeping no rows
    uint64_t restores = device->BackdropsRestored();
    uint64_t restored = frames(5);
    EXPECT_EQ(device->BackdropsRestored() - restores, 5u);
    EXPECT_GT(restored, 0u);
    EXPECT_LT(restored, 5 * screen * 3 / 4) << "cells the frames did not draw over are left as they were";
    // The last frame has a straight draw's bytes.
    const std::vector<uint8_t> kept = FrameBytes();
    stars->SetKeeping(false);
    DrawGameFrame();
    stars->SetKeeping(true);
    EXPECT_TRUE(kept == FrameBytes()) << "the frame's bytes differ from a straight draw";

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a pixel written through a lock", [] {
             gfx::Surface* back = DXManager::GetBackBuffer();
             gfx::D3DLOCKED_RECT locked;
             ASSERT_EQ(back->LockRect(&locked, nullptr, 0), gfx::D3D_OK);
             static_cast<uint32_t*>(locked.pBits)[7] ^= 0x00FFFFFFu;
             back->UnlockRect();
         }},
        {"a tick of the breathing", [] { Step(50); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frames(2);
        c.change();
        restores = device->BackdropsRestored();
        DrawGameFrame();
        EXPECT_EQ(device->BackdropsRestored(), restores) << "the whole picture copied";
        const std::vector<uint8_t> after = FrameBytes();
        stars->SetKeeping(false);
        DrawGameFrame();
        stars->SetKeeping(true);
        EXPECT_TRUE(after == FrameBytes()) << "the frame's bytes differ from a straight draw";
    }
    // No rows kept after frames with the picture; after frames without it, rows are kept.
    const auto keptRows = [&] { return device->KeptRowsReused() + device->KeptRowsPartlyReused(); };
    const uint64_t keptBefore = keptRows();
    frames(4);
    EXPECT_EQ(keptRows(), keptBefore);
    stars->visible = 0;
    for (int i = 0; i < 4; ++i) {
        Step(0);
        DrawGameFrame();
    }
    EXPECT_GT(keptRows(), keptBefore);
    EXPECT_EQ(device->BackdropMismatches(), 0u);
    EXPECT_EQ(device->KeptRowsMismatches(), 0u);
    device->SetBackdropVerifying(false);
    device->SetKeptRowsVerifying(false);
}

TEST_F(KeptBackdropTest, PicturesThatDoNotReplaceTheWholeScreenAreDrawnStraight)
{
    struct Case {
        const char* what;
        std::function<void(ScreenImage&)> change;
    };
    const Case cases[] = {
        {"see-through", [](ScreenImage& stars) { stars.colour = 0xFEFFFFFFu; }},
        {"blended", [](ScreenImage& stars) { stars.opaque = 0; }},
        {"short of the screen's edges", [](ScreenImage& stars) { stars.SetScale(0.5f, 0.5f); }},
        {"turned", [](ScreenImage& stars) { stars.SetRotation(0.01f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrimContainer* backdrop = FlimbsMenuTemplate::Build();
        OpenWindow(backdrop, true);
        auto* stars = dynamic_cast<ScreenImage*>(backdrop->Children().front());
        ASSERT_NE(stars, nullptr);
        c.change(*stars);
        Step(0);
        DrawGameFrame();
        EXPECT_TRUE(!stars->Kept() || stars->Kept()->Copies() == 0);
        CloseAllWindows();
    }
}

} // namespace
