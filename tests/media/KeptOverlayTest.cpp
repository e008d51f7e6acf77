// Draws through a kept overlay, frame after frame over a changing background: the frames
// have the bytes and the device is left in the states of the same draws made as they are,
// on one band and on two; what the draws decide alone is kept, what blends with the frame
// is not.
#include "SurfaceFixture.h"

#include "media/Draw2D.h"
#include "media/KeptOverlay.h"
#include "platform/gfx/Device.h"

#include <cstring>

namespace {

using namespace gfx;

class KeptOverlayTest : public SurfaceFixture {
protected:
    void SetUp() override
    {
        SurfaceFixture::SetUp();
        StartDevice();
        ASSERT_NE(DXManager::GetDevice(), nullptr);
        MakeSprite();
    }
    void TearDown() override
    {
        // The texture belongs to the device, so it is released before the base fixture tears down.
        sprite_.reset();
        SurfaceFixture::TearDown();
    }
    // 16 x 16: a clear border four texels wide, a translucent ring and an opaque middle.
    void MakeSprite()
    {
        // Managed textures survive a device reset, which the reset test relies on when it draws
        // the sprite again afterwards.
        ASSERT_EQ(DXManager::GetDevice()->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, sprite_.out()),
                  D3D_OK);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(sprite_->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // The distance to the nearest edge, from 0 to 7. At (4, 7) it is 4, which gives
                // the half-transparent ring; from 5 on the texel is opaque, which leaves a 6 x 6
                // middle.
                const int ring = std::min(std::min(x, 15 - x), std::min(y, 15 - y));
                const uint32_t alpha = ring < 4 ? 0u : ring == 4 ? 0x80u : 0xFFu;
                // Pitch is in bytes, so it is divided by 4 to step through 32-bit texels. The
                // colour changes along x + y, so a shifted or wrongly filtered copy would show.
                static_cast<uint32_t*>(locked.pBits)[y * (locked.Pitch / 4) + x] =
                    alpha << 24 | (uint32_t(0x3060A0 + 0x050505 * (x + y)) & 0xFFFFFFu);
            }
        sprite_->UnlockRect(0);
    }
    // A background that differs from frame to frame.
    static void Background(int frame)
    {
        // Six bands of 8 rows cover the 48 rows of the target. The sum may run past 24 bits, but
        // the OR keeps the alpha at 255: frame 3, band 5 gives 0x14F34D1, drawn as 0xFF4F34D1.
        for (int band = 0; band < 6; ++band)
            Draw2D::DrawFilledRect(0.0f, float(band * 8), 64.0f, float(band * 8 + 8),
                                   0xFF000000u | uint32_t(0x1F3F5F * (frame + 1) + 0x2A0B11 * band));
    }
    // Set anew in each frame before the overlay draws, so that the kept and the straight frame
    // start from the same blend and filter states.
    static void SetBlending()
    {
        Device* device = DXManager::GetDevice();
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }
    // The frame's bytes and the states the frame's draws left.
    struct Made {
        std::vector<uint32_t> pixels;
        DeviceState states;
    };
    // Makes one whole frame: clear, background, then the draws through the overlay. Kept and
    // straight frames both go through here, so any difference between them comes from the overlay
    // alone.
    static Made Frame(int frame, KeptOverlay& overlay, const std::vector<uint64_t>& key,
                      const std::function<void()>& draw, const RECT& bounds = RECT{0, 0, 64, 48})
    {
        Device* device = DXManager::GetDevice();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        device->BeginScene();
        SetBlending();
        Background(frame);
        overlay.Draw(bounds, key, draw);
        // The states are captured right after the overlay has drawn, before anything else can
        // change them, so they show what a later draw in the same scene would find.
        Made made{{}, device->CaptureState()};
        device->EndScene();
        Surface* back = DXManager::GetBackBuffer();
        for (uint32_t y = 0; y < back->Height(); ++y)
            for (uint32_t x = 0; x < back->Width(); ++x)
                made.pixels.push_back(back->ReadPixel(x, y));
        return made;
    }
    // Compares the raw state arrays byte for byte. The texture is compared by identity and only
    // for stage 0, the one the sprite is drawn with.
    static bool SameStates(const DeviceState& a, const DeviceState& b)
    {
        return std::memcmp(a.renderStates, b.renderStates, sizeof a.renderStates) == 0
               && std::memcmp(a.stageStates, b.stageStates, sizeof a.stageStates) == 0
               && std::memcmp(a.samplerStates, b.samplerStates, sizeof a.samplerStates) == 0
               && std::memcmp(&a.viewport, &b.viewport, sizeof a.viewport) == 0 && a.fvf == b.fvf
               && a.textures[0].get() == b.textures[0].get();
    }

    Ref<Texture> sprite_;
};

TEST_F(KeptOverlayTest, FramesHaveTheBytesOfTheDrawsMadeAsTheyAre)
{
    Texture* sprite = sprite_.get();
    const auto spriteAt = [sprite](float x, float y, float scale) {
        Draw2D::DrawTexturedQuad(sprite, nullptr, x, y, scale, scale, 8.0f, 8.0f, 0.0f, 0xFFFFFFFFu);
    };
    // The flag kept states whether the draws alone decide their pixels. If the background shows
    // through anywhere, the pixels would be wrong over the next frame and must not be kept.
    struct Case {
        const char* what;
        std::function<void()> draw;
        bool kept;
        RECT bounds{0, 0, 64, 48};
    };
    const Case cases[] = {
        {"an opaque panel with a translucent sprite and a turned one on it",
         [&] {
             Draw2D::DrawFilledRect(10.3f, 4.6f, 50.2f, 30.7f, 0xFF202020u);
             spriteAt(20.4f, 15.2f, 1.7f);
             Draw2D::DrawTexturedQuad(sprite, nullptr, 38.0f, 18.0f, 1.3f, 1.3f, 8.0f, 8.0f, 0.4f, 0xC0FFFFFFu);
         },
         true},
        {"a sprite's clear border reaching past the panel", [&] {
             Draw2D::DrawFilledRect(10.0f, 10.0f, 30.0f, 30.0f, 0xFF000000u);
             spriteAt(25.0f, 20.0f, 1.0f); // only its clear border lies outside
         },
         true},
        {"a sprite's translucent ring past the panel", [&] {
             Draw2D::DrawFilledRect(10.0f, 10.0f, 30.0f, 30.0f, 0xFF000000u);
             // The sprite spans 29 - 8 = 21 to 37 and its visible part 25 to 33, past the panel's
             // edge at 30, so the ring blends with the background. At x = 25 in the case before,
             // the visible part ends at 29 and stays on the panel.
             spriteAt(29.0f, 20.0f, 1.0f);
         },
         false},
        {"a translucent panel", [] { Draw2D::DrawFilledRect(5.0f, 5.0f, 40.0f, 20.0f, 0x80FF0000u); }, false},
        {"nothing", [] {}, true},
        {"a panel and a sprite cut by the bounds", [&] {
             Draw2D::DrawFilledRect(4.0f, 4.0f, 60.0f, 40.0f, 0xFF303030u);
             // At twice the size the sprite covers x from 14 to 46 and y from 4 to 36, so the
             // bounds cut it on the right, top and bottom. The bounds lie wholly on the opaque
             // panel, so the result can still be kept.
             spriteAt(30.0f, 20.0f, 2.0f);
         },
         true, RECT{12, 6, 35, 25}},
    };
    for (const int bands : {1, 2}) {
        DXManager::GetDevice()->SetBandCount(bands);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (bands == 1 ? ", one band" : ", two bands"));
            // New overlays for each case start with no kept pixels and with counters at zero. The
            // straight one has keeping turned off and gives the reference picture.
            KeptOverlay overlay, straight;
            straight.SetKeeping(false);
            for (int frame = 0; frame < 4; ++frame) {
                // The key changes once: the draws are made twice again.
                const std::vector<uint64_t> key{frame < 2 ? 1u : 2u};
                const Made kept = Frame(frame, overlay, key, c.draw, c.bounds);
                const Made drawn = Frame(frame, straight, key, c.draw, c.bounds);
                // Comparing inside EXPECT_TRUE keeps a failure from printing thousands of pixels.
                EXPECT_TRUE(kept.pixels == drawn.pixels) << "frame " << frame;
                EXPECT_TRUE(SameStates(kept.states, drawn.states)) << "frame " << frame;
            }
            // Four frames use two keys. A case that can be kept is kept once per key and copied in
            // all four frames; one that cannot is refused once per key, so the refusal holds for
            // the second frame with the same key.
            EXPECT_EQ(overlay.Keeps(), c.kept ? 2u : 0u);
            EXPECT_EQ(overlay.Copies(), c.kept ? 4u : 0u);
            EXPECT_EQ(overlay.Refusals(), c.kept ? 0u : 2u);
        }
    }
    DXManager::GetDevice()->SetBandCount(1);
}

// The kept pixels go with the device (a reset, a resize) and are made anew after it.
TEST_F(KeptOverlayTest, ADeviceResetMakesTheDrawsAnew)
{
    const auto draw = [this] {
        Draw2D::DrawFilledRect(10.0f, 10.0f, 40.0f, 30.0f, 0xFF101010u);
        Draw2D::DrawTexturedQuad(sprite_.get(), nullptr, 25.0f, 20.0f, 2.0f, 2.0f, 8.0f, 8.0f, 0.0f, 0xFFFFFFFFu);
    };
    KeptOverlay overlay, straight;
    straight.SetKeeping(false);
    // The key is 7 before and after the reset, so a second keep can only be caused by the reset.
    // Both frames are copied from kept pixels, which gives two copies.
    Frame(0, overlay, {7}, draw);
    ASSERT_EQ(DXManager::ResetDevice(), D3D_OK);
    const Made kept = Frame(1, overlay, {7}, draw);
    const Made drawn = Frame(1, straight, {7}, draw);
    EXPECT_TRUE(kept.pixels == drawn.pixels);
    EXPECT_EQ(overlay.Keeps(), 2u);
    EXPECT_EQ(overlay.Copies(), 2u);
}

} // namespace
