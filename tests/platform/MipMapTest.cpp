/*
 * Renders a finely checkered floor into a 64 by 64 back buffer and reads the pixels back to check
 * mip-mapping, and checks the footprint arithmetic directly against a scalar version. The fixture
 * builds a device and a PNG once per test; Load turns the PNG into a texture with the wanted
 * number of levels, and Draw or DrawBehindPosts returns the picture row by row. The blue clear
 * colour marks pixels that no geometry covered. Device state carries over between draws, and
 * DrawBehindPosts relies on the camera, texture stages and vertex format that an earlier Draw left
 * behind.
 */
#include "platform/gfx/D3DX.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/MipSampling.h"
#include "platform/image/ImageCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace gfx;

namespace {

// The field order has to match D3DFVF_XYZ | D3DFVF_TEX1: three position floats, then one pair of
// texture coordinates. Its size is also the stride given to DrawPrimitiveUP.
struct FloorVertex {
    float x, y, z;
    float u, v;
};

// A checkerboard of single black and white texels on a floor that recedes towards the
// horizon: far away many texels fall into one pixel.
class MipMapping : public ::testing::Test {
protected:
    static constexpr uint32_t kSize = 64;
    static constexpr uint32_t kChecker = 64;

    void SetUp() override
    {
        ResetAdapterProfile();
        d3d_ = Ref<Direct3D>(Direct3DCreate9(D3D_SDK_VERSION));
        D3DPRESENT_PARAMETERS pp;
        pp.BackBufferWidth = kSize;
        pp.BackBufferHeight = kSize;
        pp.BackBufferFormat = D3DFMT_A8R8G8B8;
        ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, device_.out()),
                  D3D_OK);
        // Texel (0, 0) is black and (1, 0) white, so any two by two block holds two of each. The
        // first smaller level is therefore an even grey already, and every level below it stays
        // so.
        std::vector<uint32_t> argb(kChecker * kChecker);
        for (uint32_t y = 0; y < kChecker; ++y)
            for (uint32_t x = 0; x < kChecker; ++x)
                argb[y * kChecker + x] = ((x + y) & 1) ? 0xFFFFFFFFu : 0xFF000000u;
        ASSERT_TRUE(platform::image::EncodePng(argb.data(), kChecker, kChecker, kChecker, true, png_));
    }

    Ref<Texture> Load(uint32_t levels)
    {
        // The image keeps its size, so the first filter is NONE; the second, LINEAR, is the one
        // that builds the smaller levels. A failed load is reported, but the caller still gets the
        // reference as it stands.
        Ref<Texture> t;
        EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(device_.get(), png_.data(), uint32_t(png_.size()), kChecker,
                                                      kChecker, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                      D3DX_FILTER_NONE, D3DX_FILTER_LINEAR, 0, nullptr, nullptr,
                                                      t.out()),
                  D3D_OK);
        return t;
    }

    std::vector<uint32_t> Draw(Texture* texture, DWORD minFilter, DWORD mipFilter)
    {
        Device& d = *device_;
        // Blue cannot come from the texture, whose texels and their blends are black, white or
        // grey, so a pixel of this colour is background.
        d.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FFu, 1.0f, 0);
        d.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        d.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d.SetRenderState(D3DRS_LIGHTING, 0);
        // Selecting the texture argument alone, with lighting off, makes each pixel the sampled
        // colour itself, so the pictures can be compared with texel values.
        d.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        d.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        d.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        d.SetSamplerState(0, D3DSAMP_MINFILTER, minFilter);
        d.SetSamplerState(0, D3DSAMP_MAGFILTER, minFilter);
        d.SetSamplerState(0, D3DSAMP_MIPFILTER, mipFilter);
        d.SetTexture(0, texture);
        D3DXMATRIX identity, view, projection;
        D3DXMatrixIdentity(&identity);
        // The eye is one unit above the floor and looks slightly down, 0.8 over a distance of 10.
        // That puts the floor's far edge near row 28, a little above the middle of the picture.
        const D3DXVECTOR3 eye(0, 1, 0), at(0, 0.2f, 10), up(0, 1, 0);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&projection, 1.0f, 1.0f, 0.1f, 200.0f);
        d.SetTransform(D3DTS_WORLD, &identity);
        d.SetTransform(D3DTS_VIEW, &view);
        d.SetTransform(D3DTS_PROJECTION, &projection);
        d.SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
        // The texture repeats about once per world unit, which is 64 texels. At z = 100 the view
        // is about 109 units wide over 64 pixels, so neighbouring pixels there lie some 109 texels
        // apart.
        const FloorVertex quad[4] = {
            {-100, 0, 0.5f, 0, 0}, {100, 0, 0.5f, 200, 0}, {-100, 0, 100, 0, 100}, {100, 0, 100, 200, 100}};
        d.BeginScene();
        d.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(FloorVertex));
        d.EndScene();
        d.SetTexture(0, nullptr);
        Ref<Surface> back;
        d.GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.out());
        std::vector<uint32_t> pixels;
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x)
                pixels.push_back(back->ReadPixel(x, y));
        return pixels;
    }

    // The floor drawn behind two nearer posts (one in the middle, one at the left edge) with
    // the depth test on: rows of the floor are hidden at their start, in their middle or not
    // at all. An alpha test that passes everything only changes the order of the steps.
    std::vector<uint32_t> DrawBehindPosts(Texture* texture, DWORD mipFilter, DWORD zFunc, bool alphaTest,
                                          bool posts = true)
    {
        Device& d = *device_;
        d.SetRenderState(D3DRS_ALPHATESTENABLE, alphaTest ? 1 : 0);
        d.SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
        d.SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        d.SetRenderState(D3DRS_ZWRITEENABLE, 1);
        d.SetRenderState(D3DRS_ZFUNC, zFunc);
        d.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FFu, 1.0f, 0);
        d.BeginScene();
        d.SetTexture(0, texture);
        d.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        d.SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        d.SetSamplerState(0, D3DSAMP_MIPFILTER, mipFilter);
        // Half a texel in is the centre of texel (0, 0), where linear filtering gives the
        // neighbours no weight. All corners share the coordinate, so the footprint is zero and no
        // smaller level is called for.
        const float c = 0.5f / kChecker; // the posts show one black texel
        const FloorVertex postQuads[2][4] = {
            {{-0.2f, -1, 2, c, c}, {0.2f, -1, 2, c, c}, {-0.2f, 3, 2, c, c}, {0.2f, 3, 2, c, c}},
            {{-9, -1, 4, c, c}, {-1.2f, -1, 4, c, c}, {-9, 3, 4, c, c}, {-1.2f, 3, 4, c, c}}};
        for (const auto& post : postQuads)
            if (posts)
                d.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, post, sizeof(FloorVertex));
        const FloorVertex floor[4] = {
            {-100, 0, 0.5f, 0, 0}, {100, 0, 0.5f, 200, 0}, {-100, 0, 100, 0, 100}, {100, 0, 100, 200, 100}};
        d.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, floor, sizeof(FloorVertex));
        d.EndScene();
        d.SetTexture(0, nullptr);
        // Draw does not set the alpha test, so it must not be left on; the depth test may be,
        // since Draw switches that off itself.
        d.SetRenderState(D3DRS_ALPHATESTENABLE, 0);
        Ref<Surface> back;
        d.GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.out());
        std::vector<uint32_t> pixels;
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x)
                pixels.push_back(back->ReadPixel(x, y));
        return pixels;
    }

    // Rows of the floor just below the horizon, centre columns.
    static std::vector<uint32_t> FarBand(const std::vector<uint32_t>& pixels, uint32_t* firstRow)
    {
        // Walks down the centre column to the first pixel that is not background. If nothing was
        // drawn, top ends at kSize and the band is empty; otherwise it holds up to 3 rows of 16
        // columns.
        uint32_t top = 0;
        while (top < kSize && pixels[top * kSize + kSize / 2] == 0xFF0000FFu)
            ++top;
        *firstRow = top;
        std::vector<uint32_t> band;
        for (uint32_t y = top; y < top + 3 && y < kSize; ++y)
            for (uint32_t x = 24; x < 40; ++x)
                band.push_back(pixels[y * kSize + x]);
        return band;
    }

    // Members are destroyed in reverse order, so the device reference goes before the Direct3D one
    // it was created from.
    Ref<Direct3D> d3d_;
    Ref<Device> device_;
    std::vector<uint8_t> png_;
};

TEST_F(MipMapping, FarCheckerboardTurnsGreyWithPointAndLinear)
{
    const Ref<Texture> chain = Load(7);
    // Halving 64 down to 1 gives 64, 32, 16, 8, 4, 2 and 1: seven levels.
    ASSERT_EQ(chain->GetLevelCount(), 7u);
    EXPECT_EQ(chain->Level(1)->ReadPixel(0, 0), 0xFF808080u); // box filter of two black, two white

    const std::vector<uint32_t> none = Draw(chain.get(), D3DTEXF_POINT, D3DTEXF_NONE);
    uint32_t horizon = 0;
    const std::vector<uint32_t> aliased = FarBand(none, &horizon);
    // These bounds also stop the test when no floor was drawn, since the horizon would then be
    // kSize and the band empty.
    ASSERT_GT(horizon, 4u);
    ASSERT_LT(horizon, kSize / 2);
    bool extremes = false;
    // Looking at the low byte is enough, because the three colour channels of a black, white or
    // grey pixel are equal.
    for (uint32_t p : aliased)
        extremes |= (p & 0xFF) < 0x20 || (p & 0xFF) > 0xE0;
    EXPECT_TRUE(extremes) << "without mip-mapping the far checks alias to black and white";

    for (const DWORD mip : {DWORD(D3DTEXF_POINT), DWORD(D3DTEXF_LINEAR)})
        for (const DWORD filter : {DWORD(D3DTEXF_POINT), DWORD(D3DTEXF_LINEAR)}) {
            uint32_t row = 0;
            const std::vector<uint32_t> band = FarBand(Draw(chain.get(), filter, mip), &row);
            EXPECT_EQ(row, horizon);
            for (uint32_t p : band) {
                EXPECT_NEAR(int(p & 0xFF), 0x80, 8) << "mip " << mip << " filter " << filter;
                EXPECT_EQ(p >> 24, 0xFFu);
            }
            // Pixels stay the same from one draw to the next.
            EXPECT_EQ(Draw(chain.get(), filter, mip), Draw(chain.get(), filter, mip));
        }
}

TEST_F(MipMapping, NoneOrOneLevelSamplesLevelZeroAsBefore)
{
    const Ref<Texture> chain = Load(7);
    const Ref<Texture> single = Load(1);
    for (const DWORD filter : {DWORD(D3DTEXF_POINT), DWORD(D3DTEXF_LINEAR)}) {
        // One level with mip filtering off is the reference. The full chain must match it when the
        // filter is NONE, and the single level must match it even when a mip filter is asked for,
        // as there is no other level to blend with.
        const std::vector<uint32_t> before = Draw(single.get(), filter, D3DTEXF_NONE);
        EXPECT_EQ(Draw(chain.get(), filter, D3DTEXF_NONE), before);
        EXPECT_EQ(Draw(single.get(), filter, D3DTEXF_LINEAR), before);
        EXPECT_EQ(Draw(single.get(), filter, D3DTEXF_POINT), before);
    }
}

TEST_F(MipMapping, DepthTestedBeforeShadingGivesTheSamePixels)
{
    const Ref<Texture> chain = Load(7);
    Draw(chain.get(), D3DTEXF_LINEAR, D3DTEXF_LINEAR); // sets the camera, stages and vertex format
    for (const DWORD mip : {DWORD(D3DTEXF_NONE), DWORD(D3DTEXF_LINEAR)})
        for (const DWORD zFunc : {DWORD(D3DCMP_LESS), DWORD(D3DCMP_LESSEQUAL), DWORD(D3DCMP_GREATEREQUAL)}) {
            // With GREATEREQUAL the whole scene fails against the cleared depth of 1.0, so that
            // case compares two pictures where every pixel was rejected.
            const std::vector<uint32_t> early = DrawBehindPosts(chain.get(), mip, zFunc, false);
            EXPECT_EQ(early, DrawBehindPosts(chain.get(), mip, zFunc, true)) << "mip " << mip << " z " << zFunc;
            if (zFunc != D3DCMP_LESS)
                continue;
            // Some row of the floor is hidden at its start and in its middle and seen between.
            const std::vector<uint32_t> open = DrawBehindPosts(chain.get(), mip, zFunc, false, false);
            // This checks the scene rather than the renderer: without rows that are partly hidden,
            // equal pictures would say little about skipping pixels inside a span.
            int mixedRows = 0;
            for (uint32_t y = 0; y < kSize; ++y) {
                auto seen = [&](uint32_t x) {
                    const uint32_t i = y * kSize + x;
                    return early[i] == open[i] && open[i] != 0xFF0000FFu;
                };
                // Column 1 falls on the left post, 24 in the gap, 32 on the middle post, which
                // spans roughly columns 26 to 38, and 56 on the open floor to its right.
                mixedRows += !seen(1) && seen(24) && !seen(kSize / 2) && seen(kSize - 8);
            }
            EXPECT_GT(mixedRows, 0) << "mip " << mip;
        }
}

// Four, two and one pixel at a time give what one pixel at a time gives, bit for bit, at
// every span length and alignment.
TEST_F(MipMapping, FootprintLanesMatchOnePixelAtATime)
{
    using gfx::detail::RowPlane;
    const RowPlane S{0.3, 2.5, 0.0137, -0.002, 0.011}, T{-0.7, 2.5, -0.0041, 0.009, -0.33}, Q{1.1, 2.5, 0.0123, 0.004, 0.2};
    const RowPlane farQ{0.02, 2.5, -0.00031, 0.0001, 0.001};
    for (const RowPlane& q : {Q, farQ})
        for (int count = 1; count <= 11; ++count) {
            double u[16], v[16], rho2[16];
            const double fx = 17.0 + count;
            gfx::detail::PerspectiveFootprints(S, T, q, 512.0, 256.0, fx, count, u, v, rho2);
            for (int i = 0; i < count; ++i) {
                // S, T and Q are linear across the screen, so dividing by Q at each pixel gives
                // the perspective-correct coordinates.
                const double px = fx + i, inv = 1.0 / (q.origin + (px - q.x0) * q.dx + q.row);
                const double uu = (S.origin + (px - S.x0) * S.dx + S.row) * inv;
                const double vv = (T.origin + (px - T.x0) * T.dx + T.row) * inv;
                // The quotient rule gives the change of u = S / Q per pixel as (S.dx - u * Q.dx) /
                // Q; multiplying by 512 or 256 turns it into texels.
                const double sx = (S.dx - uu * q.dx) * inv * 512.0, tx = (T.dx - vv * q.dx) * inv * 256.0;
                const double sy = (S.dy - uu * q.dy) * inv * 512.0, ty = (T.dy - vv * q.dy) * inv * 256.0;
                EXPECT_EQ(u[i], uu) << count << " " << i;
                EXPECT_EQ(v[i], vv) << count << " " << i;
                // The larger squared step, across or down, is the result. EXPECT_EQ on doubles
                // wants identical bits, so regrouping the arithmetic on either side can fail here
                // even where the algebra agrees.
                EXPECT_EQ(rho2[i], std::max(sx * sx + tx * tx, sy * sy + ty * ty)) << count << " " << i;
            }
        }
}

} // namespace
