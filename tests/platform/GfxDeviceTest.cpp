/*
 * Draws small scenes through the gfx device and compares the pixels, depth-stencil words and
 * result codes with exact expectations. The fixture makes a fresh 16 by 16 device for each test;
 * quads go in through DrawPrimitiveUP and come back through a system-memory copy of the back
 * buffer. Many tests draw one scene by two routes, such as over a pending clear and over a
 * finished one, and require equal results. Render states persist from draw to draw, so helpers and
 * loops set what they need and put back what would disturb later draws. The adapter profile lives
 * outside the device and is reset around each fixture test. The window and image codec tests stand
 * alone without the fixture.
 */
#include "platform/gfx/D3DX.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Sprite.h"
#include "platform/image/ImageCodec.h"
#include "platform/window/MainWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace gfx;

namespace {

// Vertices already in screen space. The member order must follow kTVertexFvf: position with rhw,
// then diffuse colour, then one coordinate pair, seven four-byte values without padding, 28 bytes
// in all. An rhw of 1 makes texture coordinates run evenly across the screen.
struct TVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kTVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class GfxDevice : public ::testing::Test {
protected:
    static constexpr uint32_t kSize = 16;

    void SetUp() override
    {
        // A profile left by another test would shape the adapter that Direct3DCreate9 reports, so
        // it is reset before the device is made.
        ResetAdapterProfile();
        d3d_ = Ref<Direct3D>(Direct3DCreate9(D3D_SDK_VERSION));
        ASSERT_TRUE(d3d_);
        D3DPRESENT_PARAMETERS pp;
        pp.BackBufferWidth = kSize;
        pp.BackBufferHeight = kSize;
        pp.BackBufferFormat = D3DFMT_A8R8G8B8;
        ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, device_.out()),
                  D3D_OK);
        // Direct3D starts with culling and lighting on. With both off, and depth testing off too,
        // triangles of either winding are drawn in their own vertex colour and in the order they
        // are submitted.
        device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device_->SetRenderState(D3DRS_LIGHTING, 0);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
    }
    // Runs after a failed assertion too, so a profile set inside a test does not reach the next
    // one.
    void TearDown() override { ResetAdapterProfile(); }

    // Makes a managed texture of a single level. WritePixel takes an ARGB colour whatever the
    // format, so a narrower format stores a reduced value: 0x3A in a four-bit channel reads back
    // as 0x33.
    Ref<Texture> SolidTexture(uint32_t w, uint32_t h, D3DCOLOR colour, D3DFORMAT format = D3DFMT_A8R8G8B8)
    {
        Ref<Texture> t;
        EXPECT_EQ(device_->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, t.out()), D3D_OK);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                t->Level(0)->WritePixel(x, y, colour);
        return t;
    }

    // Screen-aligned quad over pixels [x0, x1) x [y0, y1) with texels mapped 1:1 when the
    // texture has the quad's size.
    void DrawQuad(float x0, float y0, float x1, float y1, D3DCOLOR colour, float z = 0.0f)
    {
        // Pixel centres lie at whole coordinates, so the corners move back by half a pixel.
        // DrawQuad(2, 2, 10, 6) spans 1.5 to 9.5 and 1.5 to 5.5, which takes columns 2 to 9 and
        // rows 2 to 5. Pixel 2 then lies half a pixel inside the edge, which is the centre of the
        // first texel when the texture is eight wide. The order is that of a strip: top left, top
        // right, bottom left, bottom right.
        const TVertex v[4] = {{x0 - 0.5f, y0 - 0.5f, z, 1, colour, 0, 0}, {x1 - 0.5f, y0 - 0.5f, z, 1, colour, 1, 0},
                              {x0 - 0.5f, y1 - 0.5f, z, 1, colour, 0, 1}, {x1 - 0.5f, y1 - 0.5f, z, 1, colour, 1, 1}};
        device_->SetFVF(kTVertexFvf);
        // A failing ASSERT returns from this helper alone; the calling test goes on. It also needs
        // the helper to return void.
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TVertex)), D3D_OK);
    }

    // Reads the back buffer, not whatever render target is set. GetRenderTargetData wants a
    // destination of the same size and format, hence the surface made from the back buffer's own
    // format. Each call copies the whole target, which is affordable at 16 by 16. Both references
    // end with the call, so none is left to block a Reset.
    D3DCOLOR Pixel(int x, int y)
    {
        Ref<Surface> bb, copy;
        device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, bb.out());
        device_->CreateOffscreenPlainSurface(kSize, kSize, bb->Format(), D3DPOOL_SYSTEMMEM, copy.out(), nullptr);
        EXPECT_EQ(device_->GetRenderTargetData(bb.get(), copy.get()), D3D_OK);
        return copy->ReadPixel(uint32_t(x), uint32_t(y));
    }

    // Every pixel's depth-stencil word and colour, row by row.
    std::vector<uint32_t> DepthsAndPixels(Surface& ds)
    {
        // Two entries per pixel: for (x, y) the depth-stencil word is at 2 * (y * 16 + x) and the
        // colour right after it, which helps to place a mismatch reported by index.
        std::vector<uint32_t> out;
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                out.push_back(ds.Row<uint32_t>(y)[x]);
                out.push_back(Pixel(int(x), int(y)));
            }
        return out;
    }

    // A kPatternSize square texture of texel(x, y), managed or made with this usage.
    static constexpr uint32_t kPatternSize = 16;
    // Texel is called once per texel with (x, y) and returns an ARGB colour. A non-zero usage
    // moves the texture to the default pool, because Direct3D does not allow dynamic textures in
    // the managed one.
    template <class Texel>
    Ref<Texture> PatternTexture(DWORD usage, Texel texel)
    {
        Ref<Texture> t;
        EXPECT_EQ(device_->CreateTexture(kPatternSize, kPatternSize, 1, usage, D3DFMT_A8R8G8B8,
                                         usage ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, t.out()),
                  D3D_OK);
        for (uint32_t y = 0; y < kPatternSize; ++y)
            for (uint32_t x = 0; x < kPatternSize; ++x)
                t->Level(0)->WritePixel(x, y, texel(x, y));
        return t;
    }

    // A textured square over the whole target, drawn over a clear of 0x80336699 (depth 0.5).
    struct SquareDraw {
        // The comparison and reference value matter only when alphaTest is set; DrawSquare passes
        // them on in either case.
        bool blend, alphaTest;
        D3DCMPFUNC func;
        DWORD ref;
        // depth turns on the depth test and with it depth writes; bilinear picks linear or point
        // sampling for both filters; turned swaps u and v.
        bool depth, bilinear, turned;
        // Multiplied with the texel in colour and alpha, so kWhite leaves the texel as it is.
        D3DCOLOR diffuse;
        float offset, scale; // texels: where the first pixel reads, and texels per pixel
        D3DTEXTUREADDRESS address;
    };
    struct NamedSquareDraw {
        const char* what;
        SquareDraw draw;
    };
    static constexpr D3DCOLOR kWhite = 0xFFFFFFFFu;
    // Every pixel's depth and colour after the square (DepthsAndPixels).
    std::vector<uint32_t> DrawSquare(Texture* texture, const SquareDraw& c)
    {
        Ref<Surface> ds;
        EXPECT_EQ(device_->GetDepthStencilSurface(ds.out()), D3D_OK);
        // The clear colour has an alpha of 0x80, unlike the opaque fixture background, so a
        // wrongly written alpha shows as well. Clearing both buffers makes each call independent
        // of the draws before it.
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x80336699u, 0.5f, 0);
        device_->SetTexture(0, texture);
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device_->SetSamplerState(0, D3DSAMP_MAGFILTER, c.bilinear ? D3DTEXF_LINEAR : D3DTEXF_POINT);
        device_->SetSamplerState(0, D3DSAMP_MINFILTER, c.bilinear ? D3DTEXF_LINEAR : D3DTEXF_POINT);
        device_->SetSamplerState(0, D3DSAMP_ADDRESSU, c.address);
        device_->SetSamplerState(0, D3DSAMP_ADDRESSV, c.address);
        device_->SetRenderState(D3DRS_ALPHATESTENABLE, c.alphaTest ? 1 : 0);
        device_->SetRenderState(D3DRS_ALPHAFUNC, c.func);
        device_->SetRenderState(D3DRS_ALPHAREF, c.ref);
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, c.blend ? 1 : 0);
        device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device_->SetRenderState(D3DRS_ZENABLE, c.depth ? D3DZB_TRUE : D3DZB_FALSE);
        // With depth on, ALWAYS passes each pixel and writes its 0.25 over the cleared 0.5. The
        // depth words therefore record which pixels got as far as the depth write, even where the
        // colour came out unchanged. With depth off they stay at the clear.
        device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
        device_->SetRenderState(D3DRS_ZWRITEENABLE, 1);
        // Across the 16 pixels the coordinates advance by scale times 16 texels: a scale of 0.5
        // covers 8 of the 16 texels, and 1.7 runs past the texture's end, where the address mode
        // decides what is read.
        const float a0 = (c.offset + 0.5f) / kPatternSize, a1 = a0 + c.scale * float(kSize) / kPatternSize;
        const float x0 = -0.5f, x1 = float(kSize) - 0.5f;
        TVertex v[4] = {{x0, x0, 0.25f, 1, c.diffuse, a0, a0}, {x1, x0, 0.25f, 1, c.diffuse, a1, a0},
                        {x0, x1, 0.25f, 1, c.diffuse, a0, a1}, {x1, x1, 0.25f, 1, c.diffuse, a1, a1}};
        if (c.turned)
            for (TVertex& vertex : v)
                std::swap(vertex.u, vertex.v); // screen rows run down texture columns
        device_->SetFVF(kTVertexFvf);
        EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TVertex)), D3D_OK);
        // The reading comes after the draw through the surface held in ds, so work the device
        // still had pending must show in the result.
        return DepthsAndPixels(*ds);
    }
    // The states DrawSquare set, back to the fixture's.
    void EndSquareDraws()
    {
        // The stage operations, sampler states, blend factors and depth function stay as the last
        // square left them; the next test starts with a new device.
        device_->SetTexture(0, nullptr);
        device_->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    }

    // Opaque blue marks a pixel that nothing has drawn on. Test colours must differ from it, or a
    // missing draw would go unnoticed.
    static constexpr D3DCOLOR kBackground = 0xFF0000FFu;
    // Declared before device_, so the device reference is released first when the fixture is
    // destroyed.
    Ref<Direct3D> d3d_;
    Ref<Device> device_;
};

TEST_F(GfxDevice, TextureStageOperationsGiveExactPixels)
{
    // The expected values follow from the stage formulas. Modulate multiplies over 255: 0x80 *
    // 0x40 / 255 gives 0x20. Add signed subtracts 128 from the sum and clamps: 0xA0 + 0x40 - 0x80
    // = 0x60, while 0xA0 + 0xFF - 0x80 passes 255 and stops at 0xFF. In the last case the alphas
    // multiply to 64, so red is 255 * 64 / 255 = 0x40 and the blue background keeps 191 = 0xBF.
    struct Case {
        const char* name;
        D3DCOLOR texel, diffuse;
        D3DTEXTUREOP colorOp, alphaOp;
        bool blend;
        D3DCOLOR expected;
    } cases[] = {
        // round(255*128/255) red over blue with 127/255 of it left.
        {"blended", 0x80FF0000u, 0xFFFFFFFFu, D3DTOP_MODULATE, D3DTOP_MODULATE, true, 0xFF80007Fu},
        {"modulated", 0xFF808080u, 0xFF40C0FFu, D3DTOP_MODULATE, D3DTOP_SELECTARG1, false, 0xFF206080u},
        {"add signed", 0xFFA0A0A0u, 0xFF40C0FFu, D3DTOP_ADDSIGNED, D3DTOP_SELECTARG1, false, 0xFF60E0FFu},
        // (0x60, 0xE0, 0xFF) at alpha 128 over blue.
        {"add signed, modulated alpha", 0x80A0A0A0u, 0xFF40C0FFu, D3DTOP_ADDSIGNED, D3DTOP_MODULATE, true, 0xFF3070FFu},
        {"modulate 2x", 0xFF808080u, 0xFF40C0FFu, D3DTOP_MODULATE2X, D3DTOP_MODULATE, false, 0xFF40C0FFu},
        // (0x50, 0xF0, 0xFF: the blue doubled past 255) at alpha 128 over blue.
        {"modulate 2x, blended", 0x80A0A0A0u, 0xFF40C0FFu, D3DTOP_MODULATE2X, D3DTOP_MODULATE, true, 0xFF2878FFu},
        {"select texture", 0xFF123456u, 0xFF000000u, D3DTOP_SELECTARG1, D3DTOP_SELECTARG1, false, 0xFF123456u},
        {"modulated blend", 0x80FF8000u, 0x80FFFFFFu, D3DTOP_MODULATE, D3DTOP_MODULATE, true, 0xFF4020BFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Blended cases mix with what is already there, so each one has to start from the plain
        // background.
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
        Ref<Texture> tex = SolidTexture(4, 4, c.texel);
        device_->SetTexture(0, tex.get());
        // Colour and alpha have separate operations: a case can multiply the colours and still
        // take its alpha straight from the texture.
        device_->SetTextureStageState(0, D3DTSS_COLOROP, c.colorOp);
        device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, c.blend);
        device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        DrawQuad(2, 2, 10, 6, c.diffuse);
        // Alpha is masked off because blending is applied to the target's alpha as well, and this
        // test is about the colour channels.
        EXPECT_EQ(Pixel(2, 2) & 0x00FFFFFFu, c.expected & 0x00FFFFFFu);
        EXPECT_EQ(Pixel(9, 5) & 0x00FFFFFFu, c.expected & 0x00FFFFFFu);
        // Columns 2 to 9 and rows 2 to 5 are covered, so the two checks above take opposite
        // corners and these three take the first pixels past the right, bottom and left edges.
        EXPECT_EQ(Pixel(10, 5), kBackground);
        EXPECT_EQ(Pixel(2, 6), kBackground);
        EXPECT_EQ(Pixel(1, 2), kBackground);
    }
}

// The texture's left half has an alpha of 0x10 and its right half 0xF0. With GREATER and a
// reference of 0x80 the left four pixels are discarded and the right four are written.
TEST_F(GfxDevice, AlphaTestDiscardsPixelsAndBlendingKeepsTargetAlpha)
{
    Ref<Texture> tex = SolidTexture(8, 1, 0x10FF0000u);
    for (uint32_t x = 4; x < 8; ++x)
        tex->Level(0)->WritePixel(x, 0, 0xF000FF00u);
    device_->SetTexture(0, tex.get());
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    device_->SetRenderState(D3DRS_ALPHAREF, 0x80);
    device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    DrawQuad(0, 0, 8, 1, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(3, 0), kBackground);
    // Blending is off here, so the texel's alpha of 0xF0 arrives in the target as it is, next to
    // the green.
    EXPECT_EQ(Pixel(4, 0), 0xF000FF00u);
    EXPECT_EQ(Pixel(7, 0), 0xF000FF00u);
}

// Two texels stretched over four pixels. Pixel 1 samples at 1.5 / 4 * 2 - 0.5 = 0.25 of the way
// from the black texel to the white one, a weight of 64 in 256; pixel 2 samples at 0.75, a weight
// of 192.
TEST_F(GfxDevice, BilinearFilterInterpolatesBetweenTexelCentres)
{
    Ref<Texture> tex = SolidTexture(2, 1, 0xFF000000u);
    tex->Level(0)->WritePixel(1, 0, 0xFFFFFFFFu);
    device_->SetTexture(0, tex.get());
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    // Pixels 0 and 3 sample a quarter texel outside the two centres. Clamping keeps them pure
    // black and pure white; wrapping would mix in the texel from the other end.
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    DrawQuad(0, 0, 4, 1, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(Pixel(1, 0), 0xFF3F3F3Fu); // 255 * 64 >> 8
    EXPECT_EQ(Pixel(2, 0), 0xFFBFBFBFu); // 255 * 192 >> 8
    EXPECT_EQ(Pixel(3, 0), 0xFFFFFFFFu);
}

// Texture transforms of three coordinates, projected: (u, v, 1, 0) through the matrix, the
// first two divided by the third. A translation in the third row scrolls a wrapping texture;
// a third coordinate of 2 halves the coordinates. Bilinear wrapping scrolls to the same
// texels on the inlined path as on the general one.
TEST_F(GfxDevice, ProjectedTextureTransformsScrollAndDivide)
{
    // One colour per column, so the colour of a pixel tells which texel column was read.
    const D3DCOLOR columns[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    Ref<Texture> tex = SolidTexture(4, 4, 0);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            tex->Level(0)->WritePixel(x, y, columns[x]);
    device_->SetTexture(0, tex.get());
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    // The third input coordinate is 1, so this entry is added to u. With the identity elsewhere
    // the third output stays 1 and the division changes nothing.
    m.m[2][0] = 0.25f; // one texel
    device_->SetTransform(D3DTS_TEXTURE0, &m);
    // Four texels over 16 pixels give each column four pixels. Pixel 9 has u = 9.5 / 16 = 0.594,
    // and 0.25 more makes 0.844, column 3; pixel 13 reaches 1.094, which wraps to 0.094, column 0.
    DrawQuad(0, 0, 16, 4, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(1, 1), columns[1]);
    EXPECT_EQ(Pixel(9, 1), columns[3]);
    EXPECT_EQ(Pixel(13, 1), columns[0]) << "wrapped";
    // Starting again from the identity removes the scroll, so the next draw shows the division
    // alone.
    D3DXMatrixIdentity(&m);
    // Pixel 13 now reads 0.844 / 2 = 0.422, column 1, where it would read column 3 without the
    // division.
    m.m[2][2] = 2.0f;
    device_->SetTransform(D3DTS_TEXTURE0, &m);
    DrawQuad(0, 0, 16, 4, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(1, 1), columns[0]);
    EXPECT_EQ(Pixel(13, 1), columns[1]) << "halved";
    // A scroll of 1.25 is a scroll of 0.25, whether the bilinear sample wraps or not.
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    D3DXMatrixIdentity(&m);
    m.m[2][0] = 0.25f;
    device_->SetTransform(D3DTS_TEXTURE0, &m);
    DrawQuad(0, 0, 16, 4, 0xFFFFFFFFu);
    std::vector<D3DCOLOR> scrolled;
    // Row 1 is enough, since the texture's rows are alike.
    for (int x = 0; x < 16; ++x)
        scrolled.push_back(Pixel(x, 1));
    // One whole texture width further than before. Wrapping must bring it back to the same texels
    // with the same filter weights, so the pixels are compared exactly.
    m.m[2][0] = 1.25f;
    device_->SetTransform(D3DTS_TEXTURE0, &m);
    DrawQuad(0, 0, 16, 4, 0xFFFFFFFFu);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(Pixel(x, 1), scrolled[size_t(x)]) << x;
    device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
}

TEST_F(GfxDevice, ViewportClipsDrawingAndClear)
{
    // X 4, Y 3, width 5, height 6: the viewport takes columns 4 to 8 and rows 3 to 8, so (8, 8) is
    // the last pixel inside and (9, 8) and (8, 9) are just outside.
    const D3DVIEWPORT9 vp{4, 3, 5, 6, 0.0f, 1.0f};
    ASSERT_EQ(device_->SetViewport(&vp), D3D_OK);
    device_->SetTexture(0, nullptr);
    DrawQuad(0, 0, kSize, kSize, 0xFF00FF00u);
    EXPECT_EQ(Pixel(4, 3), 0xFF00FF00u);
    EXPECT_EQ(Pixel(8, 8), 0xFF00FF00u);
    EXPECT_EQ(Pixel(3, 3), kBackground);
    EXPECT_EQ(Pixel(9, 8), kBackground);
    EXPECT_EQ(Pixel(8, 9), kBackground);
    // A clear without rectangles covers the viewport, not the whole target, so pixel (0, 0) keeps
    // the background.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
    EXPECT_EQ(Pixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(Pixel(0, 0), kBackground);
    // 10 + 10 = 20 goes past the 16 pixels of the target, and such a viewport is refused.
    const D3DVIEWPORT9 tooLarge{10, 10, 10, 10, 0.0f, 1.0f};
    EXPECT_EQ(device_->SetViewport(&tooLarge), D3DERR_INVALIDCALL);
}

// Clearing depth or stencil alone keeps the other part of each word, and only inside the
// rectangle (widths with and without a whole number of four-word groups).
TEST_F(GfxDevice, DepthOrStencilClearKeepsTheOtherPart)
{
    Ref<Surface> ds;
    ASSERT_EQ(device_->GetDepthStencilSurface(ds.out()), D3D_OK);
    struct Case {
        DWORD flags;
        D3DRECT rect;
        // The word expected inside the rectangle. Stencil is the top byte and depth the low 24
        // bits, where 0.5 becomes 0x800000. The starting word 0xA5123456 is stencil 0xA5 over
        // depth 0x123456, so a depth-only clear leaves 0xA5800000 and a stencil-only clear to 7
        // leaves 0x07123456.
        uint32_t inside;
    };
    // The rectangles are 7, 16, 11 and 1 words wide and start at columns 0, 1, 3 and 5, which
    // gives whole groups, groups with a remainder and less than one group.
    const Case cases[] = {
        {D3DCLEAR_ZBUFFER, {1, 2, 8, 5}, 0xA5000000u | 0x800000u},
        {D3DCLEAR_STENCIL, {0, 0, 16, 3}, 0x07000000u | 0x123456u},
        {D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, {3, 1, 14, 16}, 0x07000000u | 0x800000u},
        {D3DCLEAR_ZBUFFER, {5, 9, 6, 10}, 0xA5000000u | 0x800000u},
    };
    for (const Case& c : cases) {
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x)
                ds->Row<uint32_t>(y)[x] = 0xA5123456u;
        // Depth 0.5 and stencil 7 are passed in each case; the flags alone decide which of them is
        // used.
        ASSERT_EQ(device_->Clear(1, &c.rect, c.flags, 0, 0.5f, 7), D3D_OK);
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                // The right and bottom sides of the rectangle are exclusive.
                const bool in = int(x) >= c.rect.x1 && int(x) < c.rect.x2 && int(y) >= c.rect.y1 && int(y) < c.rect.y2;
                ASSERT_EQ(ds->Row<uint32_t>(y)[x], in ? c.inside : 0xA5123456u) << c.flags << " " << x << "," << y;
            }
    }
}

// Whole-row clears of depth and stencil one after the other, some rows depth-tested or given
// stencil values between them and narrower clears over some: each word ends as the clears and
// draws in their order make it, whether a row was touched in between or not.
TEST_F(GfxDevice, SuccessiveDepthAndStencilClearsOfWholeRowsAddUp)
{
    Ref<Surface> ds;
    ASSERT_EQ(device_->GetDepthStencilSurface(ds.out()), D3D_OK);
    // Known words that no later step produces, so a word that one of the clears missed would show.
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
            ds->Row<uint32_t>(y)[x] = 0xA5123456u;
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0), D3D_OK);
    // Rows 0-3: a quad behind the cleared depth is hidden, one in front drawn.
    device_->SetTexture(0, nullptr);
    // LESS against the cleared 0.5 hides the quad at 0.75 and lets the one at 0.25 through. This
    // also makes rows 0 to 3 meet the depth clear while the rows below have not been drawn on yet.
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    DrawQuad(0, 0, 16, 2, 0xFFFF0000u, 0.75f);
    DrawQuad(0, 2, 16, 4, 0xFF00FF00u, 0.25f);
    // Depth testing must be off again before the stencil quad, or that quad's depth would take
    // part as well.
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // The depth argument is ignored without the depth flag: the depths of the earlier clear and of
    // the drawn quad have to survive this.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 9), D3D_OK);
    // Stencil 5 on the left half of rows 8 and 9, colours untouched.
    device_->SetRenderState(D3DRS_STENCILENABLE, 1);
    device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device_->SetRenderState(D3DRS_STENCILREF, 5);
    device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    // With colour writes off the quad changes stencil alone; Pixel(3, 9) checks this below.
    device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    DrawQuad(0, 8, 8, 10, 0xFFFFFFFFu);
    device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    device_->SetRenderState(D3DRS_STENCILENABLE, 0);
    // Columns 4 to 7 of rows 6 and 7. A clear of part of a row has to land on top of the whole-row
    // stencil clear made earlier.
    const D3DRECT narrow{4, 6, 8, 8};
    ASSERT_EQ(device_->Clear(1, &narrow, D3DCLEAR_STENCIL, 0, 1.0f, 7), D3D_OK);
    // Replaces the depths everywhere, including those written by the quad in rows 2 and 3, but
    // must keep the stencils 9, 5 and 7.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.75f, 0), D3D_OK);
    const D3DRECT lower{0, 12, 16, 16};
    // Rows 12 to 15 get both parts at once, which makes the whole word 0x03000000.
    ASSERT_EQ(device_->Clear(1, &lower, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 0.0f, 3), D3D_OK);
    EXPECT_EQ(Pixel(5, 1), kBackground) << "behind the cleared depth";
    EXPECT_EQ(Pixel(5, 3), 0xFF00FF00u) << "in front of it";
    EXPECT_EQ(Pixel(3, 9), kBackground) << "stencil only";
    // 0.75 * 0xFFFFFF = 12582911.25, which becomes 0xBFFFFF.
    const uint32_t threeQuarters = 0xBFFFFFu;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            // Stencil 9 comes from the whole clear. The two exceptions lie in different rows, 8 to
            // 9 and 6 to 7, so the order of these checks does not matter.
            uint32_t stencil = 9;
            if (y >= 8 && y < 10 && x < 8)
                stencil = 5;
            if (y >= 6 && y < 8 && x >= 4 && x < 8)
                stencil = 7;
            const uint32_t expected = y >= 12 ? 0x03000000u : (stencil << 24) | threeQuarters;
            ASSERT_EQ(ds->Row<uint32_t>(y)[x], expected) << x << "," << y;
        }
}

// Colour fills cover their rectangle exactly, whatever its width.
TEST_F(GfxDevice, ColorFillCoversItsRectangle)
{
    Ref<Surface> bb;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, bb.out()), D3D_OK);
    // The widths are 16, 7, 1 and 13, starting at even and odd columns. The last rectangle reaches
    // the bottom row of the target.
    const RECT rects[] = {{0, 0, 16, 2}, {1, 3, 8, 6}, {5, 7, 6, 9}, {2, 10, 15, 16}};
    for (const RECT& r : rects) {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
        ASSERT_EQ(device_->ColorFill(bb.get(), &r, 0xFF123456u), D3D_OK);
        for (int y = 0; y < int(kSize); ++y)
            for (int x = 0; x < int(kSize); ++x) {
                const bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                ASSERT_EQ(Pixel(x, y), in ? 0xFF123456u : kBackground) << x << "," << y;
            }
    }
}

// A clear of whole rows is made when a row is next drawn, or dropped where a draw replaces
// the whole row: every draw leaves what it leaves over a clear made at once, and with band
// threads switched on in between, over one made before they start.
TEST_F(GfxDevice, DrawsOverAClearLeaveWhatTheyLeaveOverAClearMadeAtOnce)
{
    Ref<Surface> bb;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, bb.out()), D3D_OK);
    // The alpha varies from texel to texel so that the alpha test has both outcomes: texel (0, 0)
    // has 0 and is rejected by the reference 0x80, texel (4, 0) has 148 and passes.
    const Ref<Texture> texture = PatternTexture(0, [](uint32_t x, uint32_t y) {
        return D3DCOLOR(((x * 37 + y * 11) & 255) << 24 | (x * 16) << 16 | (y * 16) << 8 | 0x5Au);
    });
    // Rows 0-1 replaced whole, 2-3 in part, 4-5 blended, 6-7 alpha tested, 8-9 only their
    // red written, 10-15 not drawn.
    const auto draws = [&] {
        device_->SetTexture(0, texture.get());
        // Taking the texture alone leaves the texel's own alpha for the blend and the alpha test.
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        DrawQuad(0, 0, kSize, 2, kWhite);
        // Columns 3 to 8 only: the rest of rows 2 and 3 must still show the clear, so its fill
        // cannot be dropped here.
        DrawQuad(3, 2, 9, 4, kWhite);
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // Blending reads the target, so the clear colour has to be in place before these rows are
        // mixed.
        DrawQuad(0, 4, kSize, 6, kWhite);
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        device_->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
        device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        device_->SetRenderState(D3DRS_ALPHAREF, 0x80);
        DrawQuad(0, 6, kSize, 8, kWhite);
        device_->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
        device_->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED);
        // Green, blue and alpha of rows 8 and 9 come from the clear, although the quad spans the
        // full width.
        DrawQuad(0, 8, kSize, 10, kWhite);
        // The lambda runs three times and has to begin with the same states each time, so the
        // mask, like the blend and the alpha test above, is put back.
        device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
        device_->SetTexture(0, nullptr);
    };
    const auto pixels = [&] {
        std::vector<D3DCOLOR> out;
        for (int y = 0; y < int(kSize); ++y)
            for (int x = 0; x < int(kSize); ++x)
                out.push_back(Pixel(x, y));
        return out;
    };
    const auto scribble = [&] { DrawQuad(0, 0, kSize, kSize, 0xFF13579Bu); }; // what a clear must hide
    scribble();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0);
    (void)bb->Bits(); // the clear made now
    draws();
    const std::vector<D3DCOLOR> expected = pixels();
    // Guards the reference itself: if rows 0 and 1 still showed the clear colour, the comparisons
    // below would not test a replaced row. The last pixel, in a row never drawn, must show the
    // clear.
    for (int y = 0; y < 2; ++y)
        ASSERT_NE(expected[size_t(y) * kSize], 0xFF204060u) << "row " << y << " is drawn over";
    ASSERT_EQ(expected.back(), 0xFF204060u);

    // The same scene, now without the Bits call, so the draws meet the clear while it is still
    // pending. Any trace of the scribble would mean that a fill was dropped wrongly.
    scribble();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0);
    draws();
    EXPECT_EQ(pixels(), expected);

    scribble();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0);
    // Switched on between the clear and the draws, so a clear recorded with one band has to hold
    // for drawing with two.
    device_->SetBandCount(2);
    draws();
    // Back to one band before the pixels are read and compared with the single-band result.
    device_->SetBandCount(1);
    EXPECT_EQ(pixels(), expected);
}

// The same on a target wider than one span: a rectangle across it replaces its rows in
// pieces, and only one that writes every pixel of them without reading any drops the fill.
TEST_F(GfxDevice, RectanglesAcrossAWideTargetLeaveWhatTheyLeaveOverAClearMadeAtOnce)
{
    constexpr uint32_t kWide = 600, kTall = 8;
    Ref<Texture> target;
    ASSERT_EQ(device_->CreateTexture(kWide, kTall, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                     target.out()),
              D3D_OK);
    Ref<Surface> surface, backBuffer;
    ASSERT_EQ(target->GetSurfaceLevel(0, surface.out()), D3D_OK);
    surface->SetRowFillsDeferred(true); // as the back buffer has them
    // Keeps the fixture's target so that it can be set again at the end. Setting a render target
    // also resets the viewport to that target's full size, so the quads are not cut at 16 columns.
    ASSERT_EQ(device_->GetRenderTarget(0, backBuffer.out()), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, surface.get()), D3D_OK);
    const Ref<Texture> texture = PatternTexture(0, [](uint32_t x, uint32_t y) {
        return D3DCOLOR(((x * 37 + y * 11) & 255) << 24 | (x * 16) << 16 | (y * 16) << 8 | 0x5Au);
    });
    const float wide = float(kWide);
    // Rows 0-1 replaced whole, 2-3 blended whole, 4-5 replaced but for the first pixel, 6-7
    // only their red written.
    const auto draws = [&] {
        device_->SetTexture(0, texture.get());
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        DrawQuad(0, 0, wide, 2, kWhite);
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        DrawQuad(0, 2, wide, 4, kWhite);
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        // Starts at column 1, so the first pixel of rows 4 and 5 is not written. If this draw
        // dropped the fill, the scribble would show through there.
        DrawQuad(1, 4, wide, 6, kWhite);
        device_->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED);
        DrawQuad(0, 6, wide, 8, kWhite);
        device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
        device_->SetTexture(0, nullptr);
    };
    // Reads the wide surface directly, because Pixel looks at the 16 by 16 back buffer.
    const auto pixels = [&] {
        std::vector<D3DCOLOR> out;
        for (uint32_t y = 0; y < kTall; ++y)
            for (uint32_t x = 0; x < kWide; ++x)
                out.push_back(surface->ReadPixel(x, y));
        return out;
    };
    const auto scribble = [&] { DrawQuad(0, 0, wide, float(kTall), 0xFF13579Bu); };
    scribble();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0);
    (void)surface->Bits(); // the clear made now
    draws();
    const std::vector<D3DCOLOR> expected = pixels();
    // Index 4 * 600 is column 0 of row 4. Checking it in the reference makes sure that the quad
    // really leaves a gap.
    ASSERT_EQ(expected[4 * kWide], 0xFF204060u) << "the first pixel of row 4 keeps the clear";

    scribble();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0);
    draws();
    EXPECT_EQ(pixels(), expected);
    device_->SetRenderTarget(0, backBuffer.get());
}

// Pixel centres lie at whole coordinates: a top or left edge takes the pixels it passes
// through, a bottom or right edge does not; either winding.
TEST_F(GfxDevice, HorizontalAndVerticalEdgesFollowTheFillRule)
{
    struct Case {
        const char* name;
        float v[3][2];
        // The outermost rows and columns that may be drawn, both ends included; -1 stands for a
        // triangle that takes no pixel.
        int firstRow, lastRow, firstColumn, lastColumn;
    };
    // In the first case the top edge at y = 2 takes row 2, the left edge at x = 1 takes column 1,
    // and the tips at 12 and 10 are left out, giving 11 and 9. In the second, 2.3 to 10.4 has the
    // centres 3 to 10. A triangle between 4.2 and 4.8 has no centre at all. Each row isolates one
    // kind of edge, so a change of rule points to its case.
    const Case cases[] = {
        {"top edge through centres", {{1, 2}, {12, 2}, {1, 10}}, 2, 9, 1, 11},
        {"top edge between centres", {{1, 2.3f}, {12, 2.3f}, {1, 10.4f}}, 3, 10, 1, 11},
        {"bottom edge through centres", {{1, 2}, {12, 10}, {1, 10}}, 3, 9, 1, 10},
        {"bottom edge between centres", {{1, 2.5f}, {12, 9.5f}, {1, 9.5f}}, 3, 9, 1, 11},
        {"right edge through centres", {{12, 2}, {12, 10}, {1, 10}}, 3, 9, 3, 11},
        {"left and right edges between centres", {{1.5f, 2}, {1.5f, 9}, {11.5f, 2}}, 2, 8, 2, 11},
        {"thinner than a row", {{1, 4.2f}, {12, 4.2f}, {6, 4.8f}}, -1, -1, -1, -1},
        {"thinner than a column", {{4.2f, 1}, {4.2f, 12}, {4.8f, 6}}, -1, -1, -1, -1},
    };
    device_->SetFVF(kTVertexFvf);
    for (const Case& c : cases)
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (reversed ? ", reversed" : ""));
            device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
            TVertex v[3];
            for (int i = 0; i < 3; ++i) {
                // Keeps the first vertex and swaps the other two: 1 becomes 2 and 2 becomes 1.
                // This turns the winding round while the outline stays the same.
                const int k = reversed && i > 0 ? 3 - i : i;
                v[i] = TVertex{c.v[k][0], c.v[k][1], 0, 1, 0xFF00FF00u, 0, 0};
            }
            ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(TVertex)), D3D_OK);
            int first = -1, last = -1, left = -1, right = -1;
            for (int y = 0; y < int(kSize); ++y)
                for (int x = 0; x < int(kSize); ++x)
                    if (Pixel(x, y) != kBackground) {
                        // Rows are visited from top to bottom, so the first hit fixes the first
                        // row and each later one moves the last row. Columns need a minimum and a
                        // maximum, as the slanted edge changes them from row to row.
                        first = first < 0 ? y : first;
                        last = y;
                        left = left < 0 ? x : std::min(left, x);
                        right = std::max(right, x);
                    }
            EXPECT_EQ(first, c.firstRow);
            EXPECT_EQ(last, c.lastRow);
            EXPECT_EQ(left, c.firstColumn);
            EXPECT_EQ(right, c.lastColumn);
        }
}

// The depth test without stencil (its own loop) leaves the depth buffer and pixels the
// general depth-stencil test leaves, over spans of every length up to nine, flat and sloped.
TEST_F(GfxDevice, DepthOnlyTestMatchesTheDepthStencilTest)
{
    Ref<Surface> ds;
    ASSERT_EQ(device_->GetDepthStencilSurface(ds.out()), D3D_OK);
    device_->SetTexture(0, nullptr);
    device_->SetFVF(kTVertexFvf);
    struct Case {
        D3DCMPFUNC func;
        bool write;
        // Depths at the left and right edges of each quad. Equal values give a flat span,
        // different ones a slope; the slope from 1.0 to -0.2 leaves the valid depth range within
        // the span.
        float zLeft, zRight;
    };
    const Case cases[] = {{D3DCMP_LESSEQUAL, true, 0.5f, 0.5f}, {D3DCMP_LESS, true, 0.5f, 0.5f},
                          {D3DCMP_LESSEQUAL, true, 0.0f, 1.0f}, {D3DCMP_LESS, false, 1.0f, -0.2f},
                          {D3DCMP_LESSEQUAL, false, 0.1f, 0.9f}, {D3DCMP_ALWAYS, true, 0.0f, 1.0f},
                          {D3DCMP_ALWAYS, false, 0.3f, 0.6f}};
    // Draws the same quads with the stencil test on or off. The stencil function always passes and
    // the stencil operations keep their Direct3D default, KEEP, so both runs must end alike and
    // differ only in the loop they take.
    auto draw = [&](const Case& c, bool stencil) -> std::vector<uint32_t> {
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x)
                ds->Row<uint32_t>(y)[x] = 0x5A000000u | (((x * 7 + y * 3) % 5) * 0x400000u);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
        device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        device_->SetRenderState(D3DRS_ZFUNC, c.func);
        device_->SetRenderState(D3DRS_ZWRITEENABLE, c.write ? 1 : 0);
        device_->SetRenderState(D3DRS_STENCILENABLE, stencil ? 1 : 0);
        device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
        // Each width gets its own row and a start column of w % 4, so spans of 1 to 9 pixels begin
        // at varying offsets: width 6 covers columns 2 to 7 of row 6, width 9 columns 1 to 9 of
        // row 9.
        for (int w = 1; w <= 9; ++w) {
            const float x0 = float(w % 4), x1 = x0 + float(w), y0 = float(w), y1 = y0 + 1.0f;
            const TVertex v[4] = {{x0 - 0.5f, y0 - 0.5f, c.zLeft, 1, 0xFFFF0000u, 0, 0},
                                  {x1 - 0.5f, y0 - 0.5f, c.zRight, 1, 0xFFFF0000u, 1, 0},
                                  {x0 - 0.5f, y1 - 0.5f, c.zLeft, 1, 0xFFFF0000u, 0, 1},
                                  {x1 - 0.5f, y1 - 0.5f, c.zRight, 1, 0xFFFF0000u, 1, 1}};
            EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TVertex)), D3D_OK);
        }
        return DepthsAndPixels(*ds);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.func << " " << c.write << " " << c.zLeft << ".." << c.zRight);
        const std::vector<uint32_t> general = draw(c, true), depthOnly = draw(c, false);
        EXPECT_EQ(depthOnly, general);
        // Two empty results would be equal as well, so at least one red pixel has to be there.
        EXPECT_NE(std::count(general.begin(), general.end(), 0xFFFF0000u), 0);
    }
    device_->SetRenderState(D3DRS_STENCILENABLE, 0);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
}

TEST_F(GfxDevice, DepthTestsOnRowsLeftAsClearedMatchTestsOnFilledRows)
{
    // Rows cleared and not yet touched are tested against the clear's depth without being
    // filled; the pixels and depths must be those of rows filled first.
    Ref<Surface> ds;
    ASSERT_EQ(device_->GetDepthStencilSurface(ds.out()), D3D_OK);
    Ref<Texture> texture = SolidTexture(kSize, kSize, 0xFF00FF00u);
    // Columns 0, 3, 6 and so on have an alpha of 0, below the reference of 15, so an alpha-tested
    // span is full of gaps.
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; x += 3)
            texture->Level(0)->WritePixel(x, y, 0x0000FF00u); // discarded by the alpha test
    struct Case {
        D3DCMPFUNC func;
        float clear, zLeft, zRight;
        bool alphaTest;
    };
    // The first two cases put the quad exactly at the clear depth, where LESS fails and LESSEQUAL
    // passes. With clear 0.53125 and a slope from 0 to 1, pixel 8 lies at 8.5 / 16 = 0.53125,
    // exactly on the boundary, so the outcome changes within the span. The slope from 1.2 to -0.3
    // leaves the depth range at both ends.
    const Case cases[] = {
        {D3DCMP_LESS, 0.5f, 0.5f, 0.5f, false},      {D3DCMP_LESSEQUAL, 0.5f, 0.5f, 0.5f, false},
        {D3DCMP_LESS, 0.5f, 0.25f, 0.25f, true},     {D3DCMP_LESS, 0.5f, 0.75f, 0.75f, false},
        {D3DCMP_LESS, 0.53125f, 0.0f, 1.0f, false},  {D3DCMP_LESSEQUAL, 0.6f, 1.2f, -0.3f, true},
        {D3DCMP_ALWAYS, 0.5f, 0.9f, 0.9f, true},     {D3DCMP_LESS, 1.0f, 0.999f, 0.999f, false},
    };
    auto draw = [&](const Case& c, bool fillFirst) -> std::vector<uint32_t> {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
        // Both flags together set the whole word, so the depth rows depend on nothing that an
        // earlier case left behind.
        device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, c.clear, 0x3C);
        if (fillFirst)
            (void)ds->Row<uint32_t>(0); // makes every row's fill
        device_->SetTexture(0, texture.get());
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device_->SetRenderState(D3DRS_ALPHATESTENABLE, c.alphaTest ? 1 : 0);
        device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        device_->SetRenderState(D3DRS_ALPHAREF, 15);
        device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        device_->SetRenderState(D3DRS_ZFUNC, c.func);
        // The draw tests depth without writing it, so the words must still hold the clear depth
        // and stencil 0x3C afterwards in either run.
        device_->SetRenderState(D3DRS_ZWRITEENABLE, 0);
        // The quad takes rows 2 to 12. Rows 0, 1 and 13 to 15 stay undrawn and are compared too.
        const float x0 = 0.0f, x1 = float(kSize), y0 = 2.0f, y1 = float(kSize) - 3.0f;
        const TVertex v[4] = {{x0 - 0.5f, y0 - 0.5f, c.zLeft, 1, 0xFFFFFFFFu, 0, 0},
                              {x1 - 0.5f, y0 - 0.5f, c.zRight, 1, 0xFFFFFFFFu, 1, 0},
                              {x0 - 0.5f, y1 - 0.5f, c.zLeft, 1, 0xFFFFFFFFu, 0, 1},
                              {x1 - 0.5f, y1 - 0.5f, c.zRight, 1, 0xFFFFFFFFu, 1, 1}};
        device_->SetFVF(kTVertexFvf);
        EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TVertex)), D3D_OK);
        return DepthsAndPixels(*ds);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.func << " clear " << c.clear << " z " << c.zLeft << ".." << c.zRight
                                        << (c.alphaTest ? " alpha-tested" : ""));
        const std::vector<uint32_t> filled = draw(c, true), leftAsCleared = draw(c, false);
        EXPECT_EQ(leftAsCleared, filled);
    }
    device_->SetTexture(0, nullptr);
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
}

TEST_F(GfxDevice, SpansOverClearTexelsLeaveWhatTheDrawWouldLeave)
{
    // Spans reading only clear texels (along a clear row, or down a clear column when the
    // picture is turned) are passed over; a dynamic texture with the same texels is drawn
    // texel by texel, and both must leave the same pixels and depths.
    auto texel = [](uint32_t x, uint32_t y) -> D3DCOLOR {
        // Clear texels fill rows 0 to 3 and 8 to 10 and columns 10 to 12. The rows serve the
        // upright draws and the columns the turned ones, where a screen row runs down a texture
        // column.
        const bool clear = y < 4 || (y >= 8 && y < 11) || (x >= 10 && x < 13);
        // Rows from 12 on are half transparent and the rest opaque, so the blend cases have partly
        // covered pixels too.
        const uint32_t alpha = clear ? 0u : (y >= 12 ? 0x80u : 0xFFu);
        // Clear texels still carry a colour. If one were blended with the wrong weight or filtered
        // without its alpha, the pixels would differ.
        return (alpha << 24) | ((x * 37u + y * 11u) & 0xFFu) << 16 | ((x * 5u) & 0xFFu) << 8 | ((y * 29u) & 0xFFu);
    };
    Ref<Texture> scanned = PatternTexture(0, texel), plain = PatternTexture(D3DUSAGE_DYNAMIC, texel);
    // Each test passes over an alpha of 0 in its own way: GREATER 0, GREATEREQUAL 1, NOTEQUAL 0,
    // or a blend with source weight 0. LESS 9 is the opposite case, where clear texels are the
    // ones kept and must be drawn. Entry 1 is used again after the loop, so its place in the list
    // matters.
    const NamedSquareDraw cases[] = {
        {"alpha test, 1:1 between texels",
         {true, true, D3DCMP_GREATER, 0, true, true, false, kWhite, 0.3f, 1.0f, D3DTADDRESS_CLAMP}},
        {"alpha test, on texels",
         {true, true, D3DCMP_GREATER, 15, true, true, false, kWhite, 0.0f, 1.0f, D3DTADDRESS_CLAMP}},
        {"alpha test >= 1, magnified",
         {true, true, D3DCMP_GREATEREQUAL, 1, false, true, false, kWhite, 0.25f, 0.4f, D3DTADDRESS_WRAP}},
        {"alpha test != 0, nearest",
         {true, true, D3DCMP_NOTEQUAL, 0, true, false, false, kWhite, 0.6f, 0.7f, D3DTADDRESS_WRAP}},
        {"alpha test that keeps clear texels",
         {true, true, D3DCMP_LESS, 9, true, true, false, kWhite, 0.3f, 1.0f, D3DTADDRESS_CLAMP}},
        {"blend", {true, false, D3DCMP_ALWAYS, 0, false, true, false, kWhite, 0.45f, 0.8f, D3DTADDRESS_WRAP}},
        {"blend with depth", {true, false, D3DCMP_ALWAYS, 0, true, true, false, kWhite, 0.45f, 0.8f, D3DTADDRESS_WRAP}},
        {"turned, alpha test",
         {true, true, D3DCMP_GREATER, 0, true, true, true, kWhite, 0.3f, 1.0f, D3DTADDRESS_CLAMP}},
        {"turned, blend, wrapping",
         {true, false, D3DCMP_ALWAYS, 0, false, true, true, kWhite, 0.7f, 0.6f, D3DTADDRESS_WRAP}},
    };
    for (const NamedSquareDraw& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint32_t> passedOver = DrawSquare(scanned.get(), c.draw);
        const std::vector<uint32_t> drawn = DrawSquare(plain.get(), c.draw);
        EXPECT_EQ(passedOver, drawn);
        // Some pixels must still hold the clear colour, or the case would have no uncovered part
        // to compare.
        EXPECT_NE(std::count(drawn.begin(), drawn.end(), 0x80336699u), 0) << "some pixels are left";
    }
    // A clear row drawn into is found again: the draw shows it.
    for (uint32_t x = 0; x < kPatternSize; ++x)
        for (Texture* t : {scanned.get(), plain.get()})
            t->Level(0)->WritePixel(x, 1, 0xFF00FF00u);
    EXPECT_EQ(DrawSquare(scanned.get(), cases[1].draw), DrawSquare(plain.get(), cases[1].draw));
    EndSquareDraws();
}

TEST_F(GfxDevice, SpansAlongEvenTextureRowsLeaveWhatTheDrawWouldLeave)
{
    // Rows whose texels are all alike are drawn as one colour per span; a dynamic texture with
    // the same texels is sampled texel by texel, and both must leave the same pixels.
    auto texel = [](uint32_t x, uint32_t y) -> D3DCOLOR {
        // Row 7 has an alpha of 0x90, below the reference 0xA0, so the alpha-test case rejects an
        // even row as well as accepting others. Each even row has its own colour, such as 0x4D5B77
        // for row 7, so filtering between two of them still gives one colour along the span.
        if (y < 3 || (y >= 6 && y < 9) || y == 15) // even rows, 15 and 0 meeting when wrapping
            return (y == 7 ? 0x90000000u : 0xFF000000u) | (y * 0x0B0D11u & 0xFFFFFFu);
        // The other rows change from texel to texel and cannot be drawn as a single colour.
        return 0xFF000000u | ((x * 37u + y * 11u) & 0xFFu) << 16 | ((x * 5u) & 0xFFu) << 8 | ((y * 29u) & 0xFFu);
    };
    Ref<Texture> scanned = PatternTexture(0, texel), plain = PatternTexture(D3DUSAGE_DYNAMIC, texel);
    // The reference 0xA0 counts only in the alpha-test case, since DrawSquare leaves the test off
    // elsewhere. In the turned case the spans cross the even rows instead of following them, so
    // they must not be taken for one colour.
    const NamedSquareDraw cases[] = {
        {"replace, magnified, wrapping",
         {false, false, D3DCMP_GREATER, 0xA0, false, true, false, kWhite, 0.3f, 0.61f, D3DTADDRESS_WRAP}},
        {"replace, on texel rows",
         {false, false, D3DCMP_GREATER, 0xA0, false, true, false, kWhite, 0.0f, 1.0f, D3DTADDRESS_CLAMP}},
        {"replace, nearest, shrunk",
         {false, false, D3DCMP_GREATER, 0xA0, false, false, false, kWhite, 0.6f, 1.7f, D3DTADDRESS_MIRROR}},
        {"blend, modulated",
         {true, false, D3DCMP_GREATER, 0xA0, false, true, false, 0xC080FF40u, 0.45f, 0.8f, D3DTADDRESS_WRAP}},
        {"alpha test", {true, true, D3DCMP_GREATER, 0xA0, false, true, false, kWhite, 0.2f, 0.5f, D3DTADDRESS_CLAMP}},
        {"blend with depth",
         {true, false, D3DCMP_GREATER, 0xA0, true, true, false, kWhite, 0.45f, 0.8f, D3DTADDRESS_WRAP}},
        {"turned", {false, false, D3DCMP_GREATER, 0xA0, false, true, true, kWhite, 0.3f, 0.61f, D3DTADDRESS_WRAP}},
    };
    for (const NamedSquareDraw& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint32_t> drawn = DrawSquare(plain.get(), c.draw);
        EXPECT_EQ(DrawSquare(scanned.get(), c.draw), drawn);
        EXPECT_EQ(DrawSquare(scanned.get(), c.draw), drawn) << "with the even rows found";
    }
    // An even row drawn into is found again: the draw shows the change.
    for (Texture* t : {scanned.get(), plain.get()})
        t->Level(0)->WritePixel(5, 1, 0xFF00FF00u);
    // Compared twice, as in the loop above, so that the draw after the row has been looked at
    // again is covered too.
    for (int twice = 0; twice < 2; ++twice)
        EXPECT_EQ(DrawSquare(scanned.get(), cases[0].draw), DrawSquare(plain.get(), cases[0].draw));
    EndSquareDraws();
}

TEST_F(GfxDevice, DepthAndStencilTests)
{
    device_->SetTexture(0, nullptr);
    // The far depth 1.0 and stencil 0 are the starting point for both halves of the test.
    device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    DrawQuad(0, 0, 8, 8, 0xFFFF0000u, 0.5f);
    DrawQuad(0, 0, 8, 4, 0xFF00FF00u, 0.7f); // behind: hidden
    DrawQuad(0, 4, 8, 8, 0xFFFFFF00u, 0.3f); // in front: drawn
    EXPECT_EQ(Pixel(1, 1), 0xFFFF0000u);
    EXPECT_EQ(Pixel(1, 5), 0xFFFFFF00u);
    // Takes depth out of the second half, so that the stencil alone decides there.
    device_->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);

    // Mark the left half in the stencil without touching the colours, then draw where it is set.
    device_->SetRenderState(D3DRS_STENCILENABLE, 1);
    device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device_->SetRenderState(D3DRS_STENCILREF, 1);
    device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    // Writes stencil 1 into columns 8 to 11 of rows 8 to 15, the left half of the square drawn
    // next. The colour check below proves that the mark itself stays invisible.
    DrawQuad(8, 8, 12, 16, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(9, 9), kBackground);
    device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    // Only pixels whose stencil equals the reference 1 pass now, and KEEP leaves the mark as it
    // is. Columns 12 to 15 still have stencil 0 and reject the second quad.
    device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    DrawQuad(8, 8, 16, 16, 0xFF00FFFFu);
    EXPECT_EQ(Pixel(8, 8), 0xFF00FFFFu);
    EXPECT_EQ(Pixel(11, 15), 0xFF00FFFFu);
    EXPECT_EQ(Pixel(12, 8), kBackground);
    EXPECT_EQ(Pixel(15, 15), kBackground);
}

TEST_F(GfxDevice, TexturedTriangleUnderPerspectiveProjection)
{
    // A floor quad seen at a grazing angle: left texel red, right texel green.
    Ref<Texture> tex = SolidTexture(2, 1, 0xFFFF0000u);
    tex->Level(0)->WritePixel(1, 0, 0xFF00FF00u);
    device_->SetTexture(0, tex.get());
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    D3DXMATRIX view, projection, world;
    // The eye is three units back along x and one up, looking at the origin. The floor runs from x
    // = -2, close to the eye, to x = 2, and u grows with x, so the red texel is the near half.
    const D3DXVECTOR3 eye(-3.0f, 1.0f, 0.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 1.2f, 1.0f, 0.1f, 100.0f);
    // Only the projection helper needs this matrix; the device keeps its default world transform,
    // which is the identity too.
    D3DXMatrixIdentity(&world);
    device_->SetTransform(D3DTS_VIEW, &view);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    // Must match the FVF set below: an untransformed position and one coordinate pair.
    struct V {
        float x, y, z;
        float u, v;
    } quad[4] = {{-2, 0, -1, 0, 0}, {2, 0, -1, 1, 0}, {-2, 0, 1, 0, 1}, {2, 0, 1, 1, 1}};
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(V)), D3D_OK);

    D3DVIEWPORT9 vp;
    device_->GetViewport(&vp);
    D3DXVECTOR3 nearEdge, farEdge, middle;
    const D3DXVECTOR3 a(-2, 0, 0), b(2, 0, 0), m(0, 0, 0);
    D3DXVec3Project(&nearEdge, &a, &vp, &projection, &view, &world);
    D3DXVec3Project(&farEdge, &b, &vp, &projection, &view, &world);
    D3DXVec3Project(&middle, &m, &vp, &projection, &view, &world);
    // The texture boundary follows the world midpoint, far from the screen midpoint.
    const float screenMiddle = (nearEdge.y + farEdge.y) / 2.0f;
    // The world midpoint lands at about row 8, while the midpoint between the projected edges is
    // about 10.2. The gap has to exceed the one-pixel offsets used below, or the checks could not
    // tell perspective from even interpolation.
    ASSERT_GT(std::fabs(screenMiddle - middle.y), 1.5f);
    const int x = int(std::lround(middle.x));
    // One row below the boundary is still the near, red texel. Interpolating evenly on the screen
    // would move the boundary down to about 10.2 and make this pixel green.
    EXPECT_EQ(Pixel(x, int(std::lround(middle.y)) + 1), 0xFFFF0000u); // nearer: lower on screen
    EXPECT_EQ(Pixel(x, int(std::lround(middle.y)) - 1), 0xFF00FF00u);
    // The near edge projects to about 13.8, so this reads row 15, below the floor.
    EXPECT_EQ(Pixel(x, int(std::floor(nearEdge.y)) + 2), kBackground);
}

TEST_F(GfxDevice, LostDeviceResetsOnceDefaultPoolResourcesAreReleased)
{
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
    // A lost device goes through two stages: DEVICELOST while it cannot be recovered, when Present
    // fails too, and DEVICENOTRESET once a Reset may be tried.
    device_->SimulateDeviceLost(false);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    device_->DeviceResettable();
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

    // Two references stand in the way of the Reset: a texture in the default pool and the back
    // buffer. They are released one at a time to show that each blocks it alone.
    Ref<Texture> target;
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, target.out()),
              D3D_OK);
    Ref<Surface> backBuffer;
    device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.out());
    // A copy of the current parameters, so the Reset asks for the same device again.
    D3DPRESENT_PARAMETERS pp = device_->PresentParameters();
    EXPECT_EQ(device_->Reset(&pp), D3DERR_INVALIDCALL);
    target.reset();
    EXPECT_EQ(device_->Reset(&pp), D3DERR_INVALIDCALL);
    backBuffer.reset();
    EXPECT_EQ(device_->Reset(&pp), D3D_OK);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST(GfxDeviceWindow, WindowModeOrSizeChangeLosesTheDevice)
{
    // This test has no fixture, so it has to clear the adapter profile itself.
    ResetAdapterProfile();
    platform::MainWindow window;
    ASSERT_TRUE(window.Create("Flimbs", {0, 0, 320, 200}));
    Ref<Direct3D> d3d(Direct3DCreate9(D3D_SDK_VERSION));
    D3DPRESENT_PARAMETERS pp;
    // The back buffer matches the 320 by 200 window at the start, so the first Present has no
    // change of size to meet.
    pp.BackBufferWidth = 320;
    pp.BackBufferHeight = 200;
    pp.hDeviceWindow = &window;
    Ref<Device> device;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, &window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, device.out()),
              D3D_OK);
    window.Show();
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // The window changes size outside the device. No Present is needed in between: the cooperative
    // level reports it at once, and a Reset puts it right.
    window.SetPlacement({0, 0, 400, 300});
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->Reset(&pp), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    // Here the change goes through the device: Reset itself switches the window to full screen, so
    // this does not count as a loss. Leaving full screen through the window below does.
    pp.Windowed = false;
    EXPECT_EQ(device->Reset(&pp), D3D_OK);
    EXPECT_TRUE(window.IsFullscreen());
    window.SetFullscreen(false);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
}

TEST_F(GfxDevice, SpriteDrawsTexelsOneToOneAndRestoresState)
{
    Ref<Texture> tex = SolidTexture(4, 2, 0xFF00FF00u);
    // The last texel is white with an alpha of 0. Drawn at (5, 7) the picture covers columns 5 to
    // 8 and rows 7 and 8, so this texel falls on pixel (8, 8), which must keep the background.
    tex->Level(0)->WritePixel(3, 1, 0x00FFFFFFu);
    Ref<Sprite> sprite;
    ASSERT_EQ(D3DXCreateSprite(device_.get(), sprite.out()), D3D_OK);
    ASSERT_EQ(sprite->Begin(D3DXSPRITE_ALPHABLEND), D3D_OK);
    const D3DXVECTOR3 position(5, 7, 0);
    sprite->Draw(tex.get(), nullptr, nullptr, &position, 0xFFFFFFFFu);
    ASSERT_EQ(sprite->End(), D3D_OK);
    EXPECT_EQ(Pixel(5, 7), 0xFF00FF00u);
    EXPECT_EQ(Pixel(7, 8), 0xFF00FF00u);
    EXPECT_EQ(Pixel(8, 8), kBackground); // transparent texel
    EXPECT_EQ(Pixel(4, 7), kBackground);
    EXPECT_EQ(Pixel(9, 7), kBackground);
    // Starts at 1 so that the expected 0 must come from the device. Begin was asked for alpha
    // blending, and End has to put back the state that was off before.
    DWORD blend = 1;
    device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    EXPECT_EQ(blend, 0u);
}

TEST_F(GfxDevice, DrawsReachingPastTheirBuffersAreRefused)
{
    const TVertex quad[4] = {{0, 0, 0, 1, 0xFFFFFFFFu, 0, 0}, {4, 0, 0, 1, 0xFFFFFFFFu, 1, 0},
                             {0, 4, 0, 1, 0xFFFFFFFFu, 0, 1}, {4, 4, 0, 1, 0xFFFFFFFFu, 1, 1}};
    Ref<VertexBuffer> vertices;
    ASSERT_EQ(device_->CreateVertexBuffer(sizeof(quad), 0, kTVertexFvf, D3DPOOL_MANAGED, vertices.out(), nullptr), D3D_OK);
    void* data = nullptr;
    ASSERT_EQ(vertices->Lock(0, 0, &data, 0), D3D_OK);
    // Copied as bytes through the lock, and unlocked again before any draw uses the buffer.
    std::copy_n(reinterpret_cast<const uint8_t*>(quad), sizeof(quad), static_cast<uint8_t*>(data));
    vertices->Unlock();
    // An index buffer holding bytes of one format.
    const auto indexBuffer = [&](const void* bytes, uint32_t size, D3DFORMAT format) {
        // An empty reference is returned if creating or locking fails; the callers assert on it
        // before use.
        Ref<IndexBuffer> buffer;
        void* at = nullptr;
        if (device_->CreateIndexBuffer(size, 0, format, D3DPOOL_MANAGED, buffer.out(), nullptr) != D3D_OK
            || buffer->Lock(0, 0, &at, 0) != D3D_OK)
            return Ref<IndexBuffer>();
        std::copy_n(static_cast<const uint8_t*>(bytes), size, static_cast<uint8_t*>(at));
        buffer->Unlock();
        return buffer;
    };
    // Two triangles that share the edge from vertex 1 to vertex 2. Six indices over four vertices
    // let the plain and the indexed limits be told apart.
    const uint16_t corners[6] = {0, 1, 2, 2, 1, 3};
    const Ref<IndexBuffer> indices = indexBuffer(corners, sizeof(corners), D3DFMT_INDEX16);
    ASSERT_TRUE(indices);
    device_->SetFVF(kTVertexFvf);
    device_->SetStreamSource(0, vertices.get(), 0, sizeof(TVertex));
    device_->SetIndices(indices.get());

    // First vertex or index and primitive count; starts near 2^32 must not wrap into range.
    const struct {
        // A triangle list needs three entries per primitive. From 2, one triangle wants vertices 2
        // to 4 of 0 to 3 and is refused, yet indices 2 to 4 of 0 to 5 are there. For the last case
        // 0xFFFFFFFE + 6 is 4 in 32 bits, which would look in range if the sum wrapped.
        uint32_t start, primitives;
        HRESULT plain, indexed;
    } cases[] = {
        {0, 2, D3DERR_INVALIDCALL, D3D_OK}, // six vertices of four; six indices
        {1, 1, D3D_OK, D3D_OK},
        {2, 1, D3DERR_INVALIDCALL, D3D_OK},
        {4, 1, D3DERR_INVALIDCALL, D3DERR_INVALIDCALL},
        {0xFFFFFFFFu, 1, D3DERR_INVALIDCALL, D3DERR_INVALIDCALL},
        {0xFFFFFFFEu, 2, D3DERR_INVALIDCALL, D3DERR_INVALIDCALL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, c.start, c.primitives), c.plain);
        EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, c.start, c.primitives), c.indexed);
    }
    // A strip counts its vertices differently, one per primitive plus two, so the wrap at the
    // start is checked for it separately.
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0xFFFFFFFFu, 1), D3DERR_INVALIDCALL);
    // A 32-bit index plus the base vertex past 2^32 must not wrap onto the first vertices.
    const uint32_t farCorners[3] = {0xFFFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFDu};
    const Ref<IndexBuffer> far = indexBuffer(farCorners, sizeof(farCorners), D3DFMT_INDEX32);
    ASSERT_TRUE(far);
    device_->SetIndices(far.get());
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 0, 1), D3DERR_INVALIDCALL);
    // The buffers are unbound before their references go out of scope.
    device_->SetStreamSource(0, nullptr, 0, 0);
    device_->SetIndices(nullptr);
}

TEST_F(GfxDevice, SixteenBitTexturesLockAndSample)
{
    Ref<Texture> tex;
    ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, tex.out()), D3D_OK);
    D3DSURFACE_DESC desc;
    tex->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(tex->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Rows are stepped by Pitch in bytes, which may be more than two 16-bit texels; the cast to 16
    // bits comes after that.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = 0xF800; // red
    // A level that is already locked refuses a second lock. The first lock stays in force until
    // the UnlockRect that follows.
    EXPECT_EQ(tex->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    tex->UnlockRect(0);
    device_->SetTexture(0, tex.get());
    DrawQuad(0, 0, 2, 2, 0xFFFFFFFFu);
    // The five red bits are all set and widen to 0xFF, not to 0xF8.
    EXPECT_EQ(Pixel(1, 1), 0xFFFF0000u);

    // Each channel keeps four bits and reads back with that digit doubled: 0x8F gives 0x88, 0x3A
    // gives 0x33, 0x5C gives 0x55 and 0xFF stays.
    Ref<Texture> argb4 = SolidTexture(1, 1, 0x8F3A5CFFu, D3DFMT_A4R4G4B4);
    EXPECT_EQ(argb4->Level(0)->ReadPixel(0, 0), 0x883355FFu);
}

TEST_F(GfxDevice, TextureFromFileRoundsToPowersOfTwoAndAppliesTheColourKey)
{
    // An adapter that takes only power-of-two texture sizes. The fixture's device was made under
    // the default profile, so a second Direct3D object and device are created after the profile is
    // set.
    AdapterProfile profile;
    profile.caps.TextureCaps = D3DPTEXTURECAPS_POW2;
    SetAdapterProfile(profile);
    Ref<Direct3D> d3d(Direct3DCreate9(D3D_SDK_VERSION));
    D3DPRESENT_PARAMETERS pp;
    pp.BackBufferWidth = pp.BackBufferHeight = 8;
    Ref<Device> device;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, device.out()),
              D3D_OK);

    // Three by two pixels, row by row. The key colour, opaque magenta, stands at (0, 0) and (1,
    // 1); the pixel at (2, 0) is half transparent and must come through with its alpha.
    const uint32_t pixels[6] = {0xFFFF00FFu, 0xFF102030u, 0x80405060u, 0xFF000000u, 0xFFFF00FFu, 0xFFFFFFFFu};
    std::vector<uint8_t> png;
    // The 12 is the row pitch in bytes, three pixels of four bytes.
    ASSERT_TRUE(platform::image::EncodePng(pixels, 3, 2, 12, true, png));
    Ref<Texture> tex;
    D3DXIMAGE_INFO info;
    // The width 3 is raised to 4 and the height 2 is already a power of two, while info still
    // reports the file's own 3 by 2. Three levels are asked for and fit: 4 by 2, 2 by 1 and 1 by
    // 1. Without a filter the picture is not stretched, so its pixels keep their places.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device.get(), png.data(), uint32_t(png.size()), D3DX_DEFAULT_NONPOW2,
                                                  D3DX_DEFAULT_NONPOW2, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                  D3DX_FILTER_NONE, D3DX_DEFAULT, 0xFFFF00FFu, &info, nullptr,
                                                  tex.out()),
              D3D_OK);
    EXPECT_EQ(info.Width, 3u);
    EXPECT_EQ(info.Height, 2u);
    D3DSURFACE_DESC desc;
    tex->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(desc.Height, 2u);
    EXPECT_EQ(tex->GetLevelCount(), 3u);
    EXPECT_EQ(tex->Level(0)->ReadPixel(0, 0), 0u); // keyed out
    EXPECT_EQ(tex->Level(0)->ReadPixel(2, 0), 0x80405060u);
    EXPECT_EQ(tex->Level(0)->ReadPixel(2, 1), 0xFFFFFFFFu);

    // Begins like a PNG signature and then breaks off, so the loader has to report invalid data
    // instead of a texture.
    const uint8_t junk[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(device.get(), junk, sizeof junk, 0, 0, 1, 0, D3DFMT_A8R8G8B8,
                                                  D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                  tex.out()),
              D3DXERR_INVALIDDATA);
}

TEST(ImageCodec, RoundTripsAndRejectsBrokenFiles)
{
    // The alphas include 0x80 and 0. The third pixel has a colour under an alpha of 0, which the
    // PNG round trip must keep.
    const uint32_t pixels[6] = {0xFF112233u, 0x80445566u, 0x00778899u, 0xFFFFFFFFu, 0xFF000000u, 0xFF808080u};
    platform::image::Image image;
    std::vector<uint8_t> png, bmp, jpeg;
    ASSERT_TRUE(platform::image::EncodePng(pixels, 3, 2, 12, true, png));
    ASSERT_TRUE(platform::image::DecodeImage(png.data(), png.size(), image));
    EXPECT_EQ(image.argb, std::vector<uint32_t>(pixels, pixels + 6));
    ASSERT_TRUE(platform::image::EncodeBmp(pixels, 3, 2, 12, bmp));
    // A 14-byte file header, a 40-byte info header and six pixels of four bytes: 54 + 24 = 78,
    // with no row padding.
    EXPECT_EQ(bmp.size(), 54u + 3 * 2 * 4);
    ASSERT_TRUE(platform::image::DecodeImage(bmp.data(), bmp.size(), image));
    EXPECT_EQ(image.width, 3);
    // The second pixel of the second row. If the rows came back upside down, this would be
    // 0x80445566.
    EXPECT_EQ(image.argb[4], 0xFF000000u);
    std::vector<uint32_t> grey(64 * 64, 0xFF808080u);
    ASSERT_TRUE(platform::image::EncodeJpeg(grey.data(), 64, 64, 256, 90, jpeg));
    ASSERT_TRUE(platform::image::DecodeImage(jpeg.data(), jpeg.size(), image));
    EXPECT_EQ(image.width, 64);
    // JPEG is lossy, so the flat grey of 0x80 is allowed to be off by 2. The mask takes the blue
    // channel.
    EXPECT_NEAR(int(image.argb[100] & 255), 128, 2);

    std::string error;
    for (std::vector<uint8_t>* file : {&png, &bmp, &jpeg}) {
        // Half of each file keeps the format's opening bytes but not the whole picture; of the
        // 78-byte BMP 39 bytes remain, less than its headers. Decoding must fail and give a
        // message.
        std::vector<uint8_t> cut(file->begin(), file->begin() + long(file->size() / 2));
        EXPECT_FALSE(platform::image::DecodeImage(cut.data(), cut.size(), image, &error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
