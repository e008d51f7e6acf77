// Draws recorded and made on several bands at once: the pictures equal those drawn at once
// on one band, and whatever reads or changes the pixels a record refers to sees it made.
#include "platform/gfx/BandChooser.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/KeptRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace gfx;

namespace {

struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct WorldVertex {
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kWorldFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

constexpr uint32_t kWidth = 301, kHeight = 97; // rows that do not split evenly
constexpr D3DCOLOR kBackground = 0xFF203040u;

class BandRendering : public ::testing::Test {
protected:
    void SetUp() override
    {
        d3d_ = Ref<Direct3D>(Direct3DCreate9(D3D_SDK_VERSION));
        ASSERT_TRUE(d3d_);
        D3DPRESENT_PARAMETERS pp;
        pp.BackBufferWidth = kWidth;
        pp.BackBufferHeight = kHeight;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.EnableAutoDepthStencil = true;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, device_.out()),
                  D3D_OK);
        ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer_.out()), D3D_OK);
    }

    // A texture of every alpha; `seed` varies the colours.
    Ref<Texture> MakeTexture(uint32_t w, uint32_t h, uint32_t seed, D3DFORMAT format = D3DFMT_A8R8G8B8,
                             uint32_t levels = 1)
    {
        Ref<Texture> texture;
        EXPECT_EQ(device_->CreateTexture(w, h, levels, 0, format, D3DPOOL_MANAGED, texture.out()), D3D_OK);
        for (uint32_t level = 0; level < texture->GetLevelCount(); ++level) {
            Surface* surface = texture->Level(level);
            for (uint32_t y = 0; y < surface->Height(); ++y)
                for (uint32_t x = 0; x < surface->Width(); ++x) {
                    const uint32_t n = y * 31 + x + seed * 7 + level * 13;
                    const uint32_t alpha = n % 4 == 0 ? 0 : n % 4 == 1 ? 255 : (n * 53) & 255;
                    surface->WritePixel(x, y, (alpha << 24) | ((n * 2654435761u) & 0xFFFFFFu));
                }
        }
        return texture;
    }

    static std::vector<ScreenVertex> Quad(float cx, float cy, float w, float h, float angle, D3DCOLOR a, D3DCOLOR b,
                                          float z = 0.0f)
    {
        const float c = std::cos(angle), s = std::sin(angle);
        auto at = [&](float x, float y, float u, float v, D3DCOLOR colour) {
            return ScreenVertex{cx + x * c - y * s, cy + x * s + y * c, z, 1.0f, colour, u, v};
        };
        const ScreenVertex q[4] = {at(-w / 2, -h / 2, 0, 0, a), at(w / 2, -h / 2, 1, 0, a), at(w / 2, h / 2, 1, 1, b),
                                   at(-w / 2, h / 2, 0, 1, b)};
        return {q[0], q[1], q[2], q[0], q[2], q[3]};
    }

    void DrawQuad(const std::vector<ScreenVertex>& quad)
    {
        device_->SetFVF(kScreenFvf);
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad.data(), sizeof(ScreenVertex)), D3D_OK);
    }

    void Blended(bool on)
    {
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, on);
        device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }

    // A frame with every kind of draw, and textures changed, drawn into and released between
    // the draws that use them.
    // keep: the rows outside [keep[0], keep[1]) are kept (Device::BeginKeptRows).
    void DrawScene(const int* keep = nullptr)
    {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kBackground, 1.0f, 0);
        device_->BeginScene();
        if (keep)
            device_->BeginKeptRows(keep[0], keep[1]);
        device_->SetRenderState(D3DRS_LIGHTING, 0);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        Ref<Texture> sprite = MakeTexture(13, 9, 1);
        device_->SetTexture(0, sprite.get());
        Blended(true);
        for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR}) {
            device_->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
            device_->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
            for (int i = 0; i < 6; ++i)
                DrawQuad(Quad(30.0f + 47.0f * i, 20.0f + 11.0f * (i % 3) + (filter == D3DTEXF_LINEAR ? 30.0f : 0.0f),
                              40.0f + i * 3.3f, 25.0f + i, 0.35f * i, 0xE0FFFFFFu, 0x80FF8040u));
        }
        // Texels rewritten after draws that sampled them: those keep the old ones.
        D3DLOCKED_RECT locked;
        ASSERT_EQ(sprite->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (uint32_t y = 0; y < 9; ++y)
            for (uint32_t x = 0; x < 13; ++x)
                static_cast<uint32_t*>(locked.pBits)[y * uint32_t(locked.Pitch) / 4 + x] = 0xC000FF00u + x * 16 + y;
        ASSERT_EQ(sprite->UnlockRect(0), D3D_OK);
        DrawQuad(Quad(150, 48, 280, 20, 0.05f, 0xFFFFFFFFu, 0xFFFFFFFFu));
        sprite->Level(0)->WritePixel(3, 3, 0xFFFF0000u);
        DrawQuad(Quad(150, 70, 200, 30, -0.1f, 0xFFFFFFFFu, 0xFFFFFFFFu));

        // A texture of another format whose only reference goes while its draw is recorded.
        {
            Ref<Texture> brief = MakeTexture(8, 8, 5, D3DFMT_A4R4G4B4);
            device_->SetTexture(0, brief.get());
            DrawQuad(Quad(250, 80, 60, 30, 0.8f, 0xFFFFFFFFu, 0x40FFFFFFu));
            device_->SetTexture(0, nullptr);
        }

        // Drawn into a render-target texture, then sampled from it.
        Ref<Texture> canvas;
        ASSERT_EQ(device_->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                         canvas.out()),
                  D3D_OK);
        Ref<Surface> canvasSurface;
        ASSERT_EQ(canvas->GetSurfaceLevel(0, canvasSurface.out()), D3D_OK);
        ASSERT_EQ(device_->SetRenderTarget(0, canvasSurface.get()), D3D_OK);
        device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000u, 1.0f, 0);
        device_->SetTexture(0, sprite.get());
        DrawQuad(Quad(16, 16, 30, 20, 0.6f, 0xFFFFFFFFu, 0xFF4080FFu));
        ASSERT_EQ(device_->SetRenderTarget(0, backBuffer_.get()), D3D_OK);
        device_->SetTexture(0, canvas.get());
        DrawQuad(Quad(60, 75, 64, 40, -0.4f, 0xFFFFFFFFu, 0xFFFFFFFFu));

        // Depth-tested perspective triangles that cross every band, then stencil.
        device_->SetTexture(0, sprite.get());
        device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        D3DXMATRIX identity, projection;
        D3DXMatrixIdentity(&identity);
        D3DXMatrixPerspectiveFovLH(&projection, 1.0f, float(kWidth) / float(kHeight), 0.5f, 50.0f);
        device_->SetTransform(D3DTS_WORLD, &identity);
        device_->SetTransform(D3DTS_VIEW, &identity);
        device_->SetTransform(D3DTS_PROJECTION, &projection);
        const WorldVertex slope[6] = {{-3, -2, 2, 0xFFFFFFFFu, 0, 0}, {3, -1.5f, 9, 0xFFFF00FFu, 4, 0},
                                      {0, 3, 4, 0x80FFFFFFu, 2, 3}, {-2, 2, 8, 0xFF00FFFFu, 0, 2},
                                      {2.5f, 2.5f, 3, 0xFFFFFF00u, 3, 3}, {0, -3, 5, 0xC0FFFFFFu, 1, 0}};
        device_->SetFVF(kWorldFvf);
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, slope, sizeof(WorldVertex)), D3D_OK);
        device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device_->SetRenderState(D3DRS_STENCILENABLE, 1);
        device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
        device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
        DrawQuad(Quad(150, 48, 120, 90, 0.2f, 0x30FFFFFFu, 0x30FFFFFFu));
        DrawQuad(Quad(170, 48, 120, 90, -0.3f, 0x30FFFFFFu, 0x30FFFFFFu));
        device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_LESS);
        device_->SetRenderState(D3DRS_STENCILREF, 1);
        device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        DrawQuad(Quad(160, 48, 300, 96, 0.0f, 0xFFFF0000u, 0xFF0000FFu));
        device_->SetRenderState(D3DRS_STENCILENABLE, 0);

        // Mip-mapped, lines, points, and a clear of a rectangle between draws.
        Ref<Texture> mipped = MakeTexture(64, 64, 9, D3DFMT_A8R8G8B8, 0);
        device_->SetTexture(0, mipped.get());
        device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
        DrawQuad(Quad(260, 30, 40, 50, 0.3f, 0xFFFFFFFFu, 0xFFFFFFFFu));
        device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        device_->SetTexture(0, nullptr);
        const D3DRECT hole{200, 40, 230, 70};
        device_->Clear(1, &hole, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0);
        std::vector<ScreenVertex> lines;
        for (int i = 0; i < 24; ++i)
            lines.push_back(ScreenVertex{float(3 + i * 12), float(i % 2 ? 2 : 94), 0, 1, 0xFF00FF00u + uint32_t(i), 0, 0});
        device_->SetFVF(kScreenFvf);
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_LINESTRIP, 23, lines.data(), sizeof(ScreenVertex)), D3D_OK);
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_POINTLIST, 24, lines.data(), sizeof(ScreenVertex)), D3D_OK);
        Blended(false);
        if (keep)
            device_->EndKeptRows();
        device_->EndScene();
    }

    // A frame like the game's under its HUD: pictures over the top and bottom rows, a counter
    // there that moves every fourth frame, and a view on the middle rows that moves every
    // frame.
    void DrawPanels(int frame, Texture* art, Texture* counter, bool keep)
    {
        const uint32_t height = backBuffer_->Height();
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
        device_->BeginScene();
        if (keep)
            device_->BeginKeptRows(25, int(height) - 22);
        device_->SetRenderState(D3DRS_LIGHTING, 0);
        device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        Blended(true);
        device_->SetTexture(0, art);
        DrawQuad(Quad(150.0f + float(frame % 7), 50.0f, 250.0f, 44.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu));
        DrawQuad(Quad(150.5f, 12.25f, 290.0f, 22.0f, 0.0f, 0xFFFFFFFFu, 0xC0FFFFFFu));
        DrawQuad(Quad(150.25f, float(height) - 10.5f, 290.0f, 20.0f, 0.02f, 0xFFFFFFFFu, 0xFFFFFFFFu));
        device_->SetTexture(0, counter);
        DrawQuad(Quad(40.0f + float(frame / 4 % 9) * 3.0f, float(height) - 9.0f, 20.0f, 10.0f, 0.0f, 0xFFFFFFFFu,
                      0xFFFFFFFFu));
        // Reaching over the view's top edge.
        DrawQuad(Quad(280.0f, 27.0f, 16.0f, 8.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu));
        Blended(false);
        if (keep)
            device_->EndKeptRows();
        device_->EndScene();
    }

    std::vector<uint32_t> Picture()
    {
        std::vector<uint32_t> pixels;
        for (uint32_t y = 0; y < backBuffer_->Height(); ++y)
            for (uint32_t x = 0; x < backBuffer_->Width(); ++x)
                pixels.push_back(backBuffer_->ReadPixel(x, y));
        return pixels;
    }

    Ref<Direct3D> d3d_;
    Ref<Device> device_;
    Ref<Surface> backBuffer_;
};

} // namespace

TEST_F(BandRendering, EveryBandCountGivesThePictureOfOne)
{
    ASSERT_EQ(device_->BandCount(), 1);
    DrawScene();
    const std::vector<uint32_t> reference = Picture();
    size_t drawn = 0;
    for (uint32_t pixel : reference)
        drawn += pixel != kBackground ? 1 : 0;
    EXPECT_GT(drawn, reference.size() / 2);
    for (int bands : {2, 3, 4, 7}) {
        SCOPED_TRACE(bands);
        device_->SetBandCount(bands);
        ASSERT_EQ(device_->BandCount(), bands);
        const uint64_t flushes = device_->BandFlushCount();
        DrawScene();
        const std::vector<uint32_t> picture = Picture();
        EXPECT_GT(device_->BandFlushCount(), flushes); // the draws were recorded
        size_t differing = 0;
        for (size_t i = 0; i < picture.size(); ++i)
            differing += picture[i] != reference[i] ? 1 : 0;
        EXPECT_EQ(differing, 0u);
    }
}

TEST_F(BandRendering, AccessToThePixelsMakesTheRecordFirst)
{
    device_->SetBandCount(3);
    device_->SetRenderState(D3DRS_LIGHTING, 0);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    const D3DCOLOR red = 0xFFFF0000u;
    auto drawRed = [&] {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
        DrawQuad(Quad(150, 48, 400, 200, 0.0f, red, red));
    };
    drawRed();
    EXPECT_EQ(backBuffer_->ReadPixel(150, 90), red);

    drawRed();
    D3DLOCKED_RECT locked;
    ASSERT_EQ(backBuffer_->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<const uint32_t*>(locked.pBits)[5] | 0xFF000000u, red);
    ASSERT_EQ(backBuffer_->UnlockRect(), D3D_OK);

    drawRed();
    Ref<Surface> copy;
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, copy.out()),
              D3D_OK);
    ASSERT_EQ(device_->GetRenderTargetData(backBuffer_.get(), copy.get()), D3D_OK);
    EXPECT_EQ(copy->ReadPixel(0, kHeight - 1), red);

    // Pixels written directly after a recorded draw land on top of it.
    drawRed();
    backBuffer_->WritePixel(10, 90, 0xFF00FF00u);
    EXPECT_EQ(backBuffer_->ReadPixel(10, 90), 0xFF00FF00u);

    // Present and destruction make what is left; a device lost keeps the record's pixels.
    drawRed();
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(device_->BandFlushCount(), 5u);
    drawRed();
    device_->SimulateDeviceLost();
    EXPECT_EQ(backBuffer_->ReadPixel(300, 0), red);
    drawRed(); // nothing is recorded while the device is lost
    EXPECT_EQ(device_->BandFlushCount(), 6u);
}

TEST_F(BandRendering, ADeviceGoingWithARecordMakesItFirst)
{
    device_->SetBandCount(4);
    device_->SetRenderState(D3DRS_LIGHTING, 0);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Ref<Texture> texture = MakeTexture(16, 16, 3);
    device_->SetTexture(0, texture.get());
    DrawQuad(Quad(150, 48, 400, 200, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu));
    device_->SetTexture(0, nullptr);
    texture.reset();
    const D3DCOLOR drawn = backBuffer_->ReadPixel(150, 48);
    DrawQuad(Quad(150, 48, 400, 200, 0.0f, 0xFF0000FFu, 0xFF0000FFu));
    device_.reset(); // the back buffer outlives the device
    EXPECT_EQ(backBuffer_->ReadPixel(150, 48), 0xFF0000FFu);
    EXPECT_NE(drawn, kBackground);
}

TEST_F(BandRendering, ATextureTwoDevicesDrawWithIsLeftToTheLaterOne)
{
    Ref<Device> second;
    D3DPRESENT_PARAMETERS pp;
    pp.BackBufferWidth = kWidth;
    pp.BackBufferHeight = kHeight;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, second.out()),
              D3D_OK);
    device_->SetBandCount(2);
    second->SetBandCount(3);
    Ref<Texture> texture = MakeTexture(16, 16, 3);
    for (Device* device : {device_.get(), second.get()}) {
        device->SetRenderState(D3DRS_LIGHTING, 0);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetTexture(0, texture.get());
        device->SetFVF(kScreenFvf);
        const std::vector<ScreenVertex> quad = Quad(150, 48, 400, 200, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad.data(), sizeof(ScreenVertex)), D3D_OK);
    }
    EXPECT_EQ(device_->BandFlushCount(), 1u); // made when the second device took the texture
    EXPECT_NE(backBuffer_->ReadPixel(150, 48), kBackground);
    second.reset(); // makes its record and forgets the texture
    texture->Level(0)->WritePixel(0, 0, 0xFF00FF00u);
    EXPECT_EQ(texture->Level(0)->ReadPixel(0, 0), 0xFF00FF00u);
}

// Presented frames are made while the next one is recorded: textures rewritten or released
// after a present, while the frame that samples them may still be in the making, leave that
// frame's pixels as they would be drawn at once. The frames pile up (no clear) so that each
// one's pixels count in the last picture.
TEST_F(BandRendering, AFrameInTheMakingKeepsTheTexelsItWasDrawnWith)
{
    device_->SetRenderState(D3DRS_LIGHTING, 0);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Blended(true);
    auto drawFrames = [&](int bands) {
        device_->SetBandCount(bands);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
        Ref<Texture> kept = MakeTexture(16, 16, 1);
        std::vector<D3DCOLOR> midway;
        for (int frame = 0; frame < 6; ++frame) {
            Ref<Texture> brief = MakeTexture(8, 8, uint32_t(frame) + 10, frame % 2 ? D3DFMT_A4R4G4B4 : D3DFMT_A8R8G8B8);
            device_->BeginScene();
            device_->SetTexture(0, kept.get());
            DrawQuad(Quad(150, 48, 260, 80, 0.1f * frame, 0x90FFFFFFu, 0x60FFFFFFu));
            device_->SetTexture(0, brief.get());
            DrawQuad(Quad(60.0f + 30 * frame, 40, 70, 60, -0.2f * frame, 0xA0FFFFFFu, 0xA0FFFFFFu));
            device_->SetTexture(0, nullptr);
            device_->EndScene();
            EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            brief.reset(); // its only reference goes while the frame may be in the making
            kept->Level(0)->WritePixel(uint32_t(frame), 5, 0x80FF0000u + uint32_t(frame));
            if (frame == 3)
                midway.push_back(backBuffer_->ReadPixel(150, 48));
        }
        std::vector<D3DCOLOR> picture = Picture();
        picture.insert(picture.end(), midway.begin(), midway.end());
        return picture;
    };
    const std::vector<D3DCOLOR> reference = drawFrames(1);
    for (int bands : {2, 3}) {
        SCOPED_TRACE(bands);
        const std::vector<D3DCOLOR> picture = drawFrames(bands);
        ASSERT_EQ(picture.size(), reference.size());
        size_t differing = 0;
        for (size_t i = 0; i < picture.size(); ++i)
            differing += picture[i] != reference[i] ? 1 : 0;
        EXPECT_EQ(differing, 0u);
    }
}

// A texture that keeps its filtered rows draws, frame after frame, after its texels change,
// while one of its quads moves every frame (its rows stop being kept a while) and after a
// frame that does not draw it, the pictures of one that does not: on one band and on three.
TEST_F(BandRendering, ATextureReusingItsRowsDrawsAsOneThatDoesNot)
{
    Ref<Texture> reusing = MakeTexture(37, 23, 4), plain = MakeTexture(37, 23, 4);
    reusing->ReuseSampledRows(true);
    plain->ReuseSampledRows(false);
    const auto frame = [&](Texture* texture, int shift) {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
        device_->BeginScene();
        device_->SetRenderState(D3DRS_LIGHTING, 0);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device_->SetTexture(0, texture);
        Blended(true);
        for (DWORD filter : {D3DTEXF_LINEAR, D3DTEXF_POINT}) {
            device_->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
            device_->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
            const float down = filter == D3DTEXF_LINEAR ? 0.0f : 48.0f;
            // Scaled by four and two, and by a half: both halves of each quad step alike, so
            // each row is one span.
            DrawQuad(Quad(80.0f + float(shift), 25.0f + down, 148.0f, 46.0f, 0.0f, 0xC0FFFFFFu, 0xC0FFFFFFu));
            DrawQuad(Quad(230.0f, 24.0f + down, 18.5f, 11.5f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu));
            DrawQuad(Quad(200.0f, 30.0f + down, 90.0f, 40.0f, 0.3f, 0xFFFFFFFFu, 0xFFFFFFFFu));
        }
        Blended(false);
        device_->EndScene();
        std::vector<uint32_t> picture = Picture();
        EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK); // a new frame: rows age
        return picture;
    };
    const auto change = [&](Texture* texture, uint32_t seed) {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (uint32_t y = 2; y < 20; ++y)
            for (uint32_t x = 5; x < 30; ++x)
                static_cast<uint32_t*>(locked.pBits)[y * uint32_t(locked.Pitch) / 4 + x] = 0xB0000000u + seed * 977u
                                                                                           + x * 4099u + y * 31u;
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    };
    // The same changes to each texture in turn, the plain one's pictures first: drawing only
    // the other one after them keeps its rows through the changes.
    const auto rounds = [&](Texture* texture, int bands, std::vector<std::vector<uint32_t>>& pictures) {
        for (int round = 0; round < 10; ++round) {
            if (round == 2 || round == 4)
                change(texture, uint32_t(round + bands));
            if (round == 3)
                texture->Level(0)->WritePixel(9, 9, 0xFF00FF00u);
            if (round == 8)
                frame(nullptr, 0); // a frame without it: its rows are dropped
            // Rows not kept before; from round 5 on, every frame somewhere new.
            const int shift = round == 5 ? 3 : (round > 5 ? round * 2 : 0);
            pictures.push_back(frame(texture, shift));
            pictures.push_back(frame(texture, round > 5 ? shift + 1 : shift)); // the reusing one's kept rows
        }
    };
    for (int bands : {1, 3}) {
        SCOPED_TRACE(bands);
        device_->SetBandCount(bands);
        std::vector<std::vector<uint32_t>> expected, drawn;
        rounds(plain.get(), bands, expected);
        rounds(reusing.get(), bands, drawn);
        ASSERT_EQ(drawn.size(), expected.size());
        for (size_t i = 0; i < drawn.size(); ++i)
            EXPECT_TRUE(drawn[i] == expected[i]) << "frame " << i;
    }
}

// The rows kept around a band of the frame: wherever the band lies, the scene of every kind of
// draw (textures changed, released and drawn into, depth and stencil, a clear, lines and
// points between the draws) gives the picture drawn without keeping, frame after frame.
// Bands chosen by the frames' cost start on one, so the rows are kept while frames are cheap;
// a band count set ends the choosing.
TEST_F(BandRendering, ChosenBandsStartOnOneAndKeepTheRows)
{
    Ref<Texture> art = MakeTexture(13, 9, 3);
    Ref<Texture> counter = MakeTexture(6, 5, 4);
    DrawPanels(0, art.get(), counter.get(), false);
    const std::vector<uint32_t> reference = Picture();
    device_->ChooseBands(4);
    EXPECT_EQ(device_->BandCount(), 1);
    for (int frame = 0; frame < 3; ++frame) {
        DrawPanels(0, art.get(), counter.get(), true);
        ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        EXPECT_EQ(Picture(), reference);
    }
    EXPECT_EQ(device_->BandCount(), 1);
    EXPECT_EQ(device_->KeptRowsReused(), 2u); // all but the first frame
    device_->SetBandCount(2);
    for (int frame = 0; frame < 2 * gfx::BandChooser::kWindow; ++frame)
        ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(device_->BandCount(), 2); // no longer chosen
    DrawPanels(0, art.get(), counter.get(), false);
    EXPECT_EQ(Picture(), reference);
}

TEST_F(BandRendering, KeptRowsGiveThePictureDrawnWithoutThem)
{
    DrawScene();
    const std::vector<uint32_t> reference = Picture();
    const int bands[][2] = {{30, 60}, {0, 40}, {60, int(kHeight)}, {48, 49}, {-10, 500}, {0, 0}};
    for (const auto& band : bands) {
        SCOPED_TRACE(band[0]);
        for (int frame = 0; frame < 3; ++frame) {
            DrawScene(band);
            EXPECT_EQ(Picture(), reference);
        }
    }
    EXPECT_EQ(device_->KeptRowsMismatches(), 0u);
}

// A counter moving in the bottom panel on every frame: only the strip of rows it reaches is
// drawn, the other kept rows are copied back, and the pictures are those drawn without
// keeping (checked also by drawing the copied strips and comparing).
TEST_F(BandRendering, KeptRowsDrawOnlyTheStripsThatChanged)
{
    Ref<Texture> art = MakeTexture(13, 9, 3);
    Ref<Texture> counter = MakeTexture(6, 5, 4);
    int differing = 0;
    for (bool verifying : {false, true}) {
        device_->SetKeptRowsVerifying(verifying);
        for (int frame = 0; frame < 12; ++frame) {
            DrawPanels(4 * frame, art.get(), counter.get(), true);
            const std::vector<uint32_t> kept = Picture();
            DrawPanels(4 * frame, art.get(), counter.get(), false);
            differing += Picture() != kept ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(device_->KeptRowsReused(), 0u);
    EXPECT_EQ(device_->KeptRowsPartlyReused(), 23u); // all but the first frame
    EXPECT_EQ(device_->KeptRowsMismatches(), 0u);
}

// Frames like the game's under its HUD, drawn keeping the rows and again without: the same
// pictures, the kept rows copied back on the frames where nothing there changed, and a
// resize forgetting them.
TEST_F(BandRendering, KeptRowsAreCopiedBackWhileTheirDrawsStayTheSame)
{
    Ref<Texture> art = MakeTexture(13, 9, 3);
    Ref<Texture> counter = MakeTexture(6, 5, 4);
    device_->SetKeptRowsVerifying(true);
    int differing = 0;
    auto frames = [&](int count) {
        for (int frame = 0; frame < count; ++frame) {
            if (frame % 5 == 3)
                art->Level(0)->WritePixel(uint32_t(frame) % 13, 4, 0xFF000000u + uint32_t(frame) * 0x10203u);
            DrawPanels(frame, art.get(), counter.get(), true);
            const std::vector<uint32_t> kept = Picture();
            DrawPanels(frame, art.get(), counter.get(), false);
            differing += Picture() != kept ? 1 : 0;
        }
    };
    frames(40);
    // Frames 0, 4, 8 ... move the counter and 3, 8, 13 ... rewrite the panels' texels: 16 of
    // 40 change the kept rows, the rest copy them back.
    EXPECT_EQ(device_->KeptRowsReused(), 24u);

    // Rows changing on every frame pause keeping (after three frames in a row, for one frame,
    // then two, four, eight); still frames afterwards copy them back again.
    const uint64_t beforeMoving = device_->KeptRowsReused();
    auto still = [&](int frame, int count) {
        for (int i = 0; i < count; ++i) {
            DrawPanels(frame, art.get(), counter.get(), true);
            const std::vector<uint32_t> kept = Picture();
            DrawPanels(frame, art.get(), counter.get(), false);
            differing += Picture() != kept ? 1 : 0;
        }
    };
    for (int position = 1; position <= 8; ++position)
        still(position * 4, 1); // the counter moves on every frame
    EXPECT_EQ(device_->KeptRowsReused(), beforeMoving);
    still(36, 14);
    EXPECT_GE(device_->KeptRowsReused(), beforeMoving + 4);
    EXPECT_LE(device_->KeptRowsReused(), beforeMoving + 13);
    frames(40); // and the 40 frames again: their first draws the rows
    const uint64_t beforeResize = device_->KeptRowsReused();

    // A resize (the back buffer made anew at another size) forgets them.
    backBuffer_.reset();
    D3DPRESENT_PARAMETERS pp = device_->PresentParameters();
    pp.BackBufferWidth = kWidth + 20;
    pp.BackBufferHeight = kHeight + 31;
    ASSERT_EQ(device_->Reset(&pp), D3D_OK);
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer_.out()), D3D_OK);
    frames(2);
    EXPECT_EQ(device_->KeptRowsReused(), beforeResize + 1); // the first frame after the resize draws them
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(device_->KeptRowsMismatches(), 0u);

    // Turned off, nothing is kept.
    device_->SetRowKeeping(false);
    frames(3);
    EXPECT_EQ(device_->KeptRowsReused(), beforeResize + 1);
    EXPECT_EQ(differing, 0);
}

// Frames on which something moves over most of the kept rows (every third one changes them
// all, the others a third of them: less than half left as they were over a stretch) pause
// keeping for a long while, where the frames draw as without it; frames that leave most of
// them as they were never do. Every picture is the one drawn without keeping.
TEST_F(BandRendering, KeepingThatLeavesTooFewRowsPausesForALongWhile)
{
    Ref<Texture> art = MakeTexture(13, 9, 3);
    Ref<Texture> counter = MakeTexture(6, 5, 4);
    int differing = 0;
    const auto frames = [&](int first, int count, bool changeEveryThird) {
        for (int frame = first; frame < first + count; ++frame) {
            if (changeEveryThird && frame % 3 == 0)
                art->Level(0)->WritePixel(uint32_t(frame) % 13, 4, 0xFF000000u + uint32_t(frame) * 0x10203u);
            DrawPanels(4 * frame, art.get(), counter.get(), true);
            const std::vector<uint32_t> kept = Picture();
            DrawPanels(4 * frame, art.get(), counter.get(), false);
            differing += Picture() != kept ? 1 : 0;
        }
    };
    // The counter alone moving: two thirds of the rows stay, stretch after stretch.
    frames(0, 2 * detail::KeptRows::kStretch, false);
    EXPECT_EQ(device_->KeptRowsLongPauses(), 0u);
    const uint64_t partly = device_->KeptRowsPartlyReused();
    EXPECT_GE(partly, uint64_t(2 * detail::KeptRows::kStretch - 1));

    frames(100, detail::KeptRows::kStretch + 2, true);
    EXPECT_EQ(device_->KeptRowsLongPauses(), 1u);
    const uint64_t beforePause = device_->KeptRowsPartlyReused();
    frames(200, detail::KeptRows::kLongPause - 10, false); // paused: nothing kept
    EXPECT_EQ(device_->KeptRowsPartlyReused(), beforePause);
    frames(400, 20, false); // kept again
    EXPECT_GT(device_->KeptRowsPartlyReused(), beforePause);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(device_->KeptRowsMismatches(), 0u);
}

// Frames kept one after another: rows that nothing wrote since the frame before are left as
// they stood, cleared or not; a pointer drawn after the kept rows (over them or the view), a
// pixel written through the surface and a counter that moves make theirs drawn or copied
// back. Every picture is the one drawn without keeping.
TEST_F(BandRendering, KeptRowsNothingWroteAreLeftAsTheyStood)
{
    Ref<Texture> art = MakeTexture(13, 9, 3);
    Ref<Texture> counter = MakeTexture(6, 5, 4);
    Ref<Texture> pointer = MakeTexture(5, 7, 6);
    const auto frame = [&](int n, bool keep) {
        DrawPanels(n / 3 * 4, art.get(), counter.get(), keep);
        device_->BeginScene();
        device_->SetTexture(0, pointer.get());
        Blended(true);
        // Over the top panel, the view, then the bottom panel.
        const float y = n % 9 < 3 ? 6.0f : n % 9 < 6 ? 50.0f : float(kHeight) - 6.0f;
        DrawQuad(Quad(20.0f + float(n) * 9.0f, y, 5.0f, 7.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu));
        Blended(false);
        device_->EndScene();
        if (n % 7 == 5)
            backBuffer_->WritePixel(uint32_t(n), 3, 0xFF00FF00u);
    };
    constexpr int kFrames = 27;
    std::vector<std::vector<uint32_t>> drawn;
    device_->SetRowKeeping(false);
    for (int n = 0; n < kFrames; ++n) {
        frame(n, false);
        drawn.push_back(Picture());
    }
    device_->SetRowKeeping(true);
    for (int n = 0; n < kFrames; ++n) {
        frame(n, true);
        ASSERT_EQ(Picture(), drawn[size_t(n)]) << "frame " << n;
    }
    EXPECT_GT(device_->KeptRowsLeft(), 0u);
    EXPECT_EQ(device_->KeptRowsMismatches(), 0u);
}

// The same frames on two to four bands: each band leaves the kept rows it draws on as they
// stood where their draws stayed the same (a depth-tested draw clipped to the view's rows
// included), and draws them where a counter moved, a texel changed, a pointer was drawn
// after the kept rows or a pixel was written through the surface. Every picture is the one
// drawn on one band without keeping.
TEST_F(BandRendering, KeptRowsOnBandsGiveThePicturesOfOneBand)
{
    Ref<Texture> art; // made anew for each run of the frames, which rewrite its texels
    Ref<Texture> counter = MakeTexture(6, 5, 4);
    Ref<Texture> pointer = MakeTexture(5, 7, 6);
    const auto frame = [&](int n) {
        if (n == 0)
            art = MakeTexture(13, 9, 3);
        if (n % 11 == 7)
            art->Level(0)->WritePixel(uint32_t(n) % 13, 4, 0xFF000000u + uint32_t(n) * 0x10203u);
        DrawPanels(n / 3 * 4, art.get(), counter.get(), true);
        // Depth-tested, over every row but clipped to the view's.
        device_->BeginScene();
        const D3DVIEWPORT9 whole{0, 0, kWidth, kHeight, 0.0f, 1.0f}, view{0, 25, kWidth, kHeight - 47, 0.0f, 1.0f};
        device_->SetViewport(&view);
        device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        device_->SetTexture(0, counter.get());
        DrawQuad(Quad(100.0f + float(n), 48.0f, 30.0f, 200.0f, 0.1f, 0xFFFFFFFFu, 0xFF8080FFu, 0.5f));
        device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device_->SetViewport(&whole);
        device_->EndScene();
        if (n % 4 == 1) {
            device_->BeginScene();
            device_->SetTexture(0, pointer.get());
            Blended(true);
            const float y = n % 8 < 4 ? 6.0f : float(kHeight) - 6.0f;
            DrawQuad(Quad(20.0f + float(n) * 9.0f, y, 5.0f, 7.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu));
            Blended(false);
            device_->EndScene();
        }
        if (n % 9 == 5)
            backBuffer_->WritePixel(uint32_t(n), 3, 0xFF00FF00u);
        ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    };
    constexpr int kFrames = 30;
    std::vector<std::vector<uint32_t>> drawn;
    device_->SetRowKeeping(false);
    for (int n = 0; n < kFrames; ++n) {
        frame(n);
        drawn.push_back(Picture());
    }
    device_->SetRowKeeping(true);
    for (int bands : {2, 3, 4}) {
        for (bool verifying : {false, true}) {
            SCOPED_TRACE(testing::Message() << bands << " bands" << (verifying ? ", verifying" : ""));
            device_->SetBandCount(bands);
            device_->SetKeptRowsVerifying(verifying);
            const uint64_t leftBefore = device_->KeptRowsPartlyReused();
            for (int n = 0; n < kFrames; ++n) {
                frame(n);
                // Read only now and then: a read between frames writes nothing.
                if (n % 5 == 4 || n == kFrames - 1)
                    ASSERT_EQ(Picture(), drawn[size_t(n)]) << "frame " << n;
            }
            EXPECT_GE(device_->KeptRowsPartlyReused() - leftBefore, 10u) << "strips were left on many frames";
            EXPECT_EQ(device_->KeptRowsMismatches(), 0u);
            device_->SetBandCount(1);
        }
    }
}
