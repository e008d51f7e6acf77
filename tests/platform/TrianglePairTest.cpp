// Triangles drawn in one call reach the rasteriser two at a time and share spans where a
// quad's halves meet on a row; every picture must equal the one drawn a triangle per call.
#include "platform/gfx/Device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace gfx;

namespace {

// The field order is the vertex layout kPairFvf names: transformed position with rhw, a packed
// colour, then one pair of texel coordinates. The draws pass sizeof(PairVertex), 28 bytes, as the
// stride, so a field added or moved here without changing the format would make the device read
// the wrong bytes.
struct PairVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kPairFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr uint32_t kTargetW = 600, kTargetH = 72; // wider than one span chunk

class TrianglePairs : public ::testing::Test {
protected:
    void SetUp() override
    {
        d3d_ = Ref<Direct3D>(Direct3DCreate9(D3D_SDK_VERSION));
        ASSERT_TRUE(d3d_);
        D3DPRESENT_PARAMETERS pp;
        pp.BackBufferWidth = kTargetW;
        pp.BackBufferHeight = kTargetH;
        pp.BackBufferFormat = D3DFMT_A8R8G8B8;
        ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, device_.out()),
                  D3D_OK);
        // Texels of every alpha, so that runs of clear, opaque and blended pixels all occur.
        ASSERT_EQ(device_->CreateTexture(13, 7, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture_.out()), D3D_OK);
        for (uint32_t y = 0; y < 7; ++y)
            for (uint32_t x = 0; x < 13; ++x) {
                // n numbers the texels from 0 to 90. Texel 5 gets alpha 0, texel 6 gets 255 and
                // texel 7 gets 7 * 37 = 259, which wraps to 3. As 13 is not a multiple of 5, the
                // pattern shifts from row to row.
                const uint32_t n = y * 13 + x;
                const uint32_t alpha = (n % 5 == 0) ? 0 : (n % 5 == 1) ? 255 : (n * 37) & 255;
                texture_->Level(0)->WritePixel(x, y, (alpha << 24) | ((n * 97) & 0xFFFFFFu));
            }
        device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device_->SetRenderState(D3DRS_LIGHTING, 0);
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device_->SetTexture(0, texture_.get());
        device_->SetFVF(kPairFvf);
    }

    // Reads the back buffer by way of a system memory surface of the same size and format, the
    // kind GetRenderTargetData copies into. Pixels come out row by row, so pixel (x, y) is entry y
    // * 600 + x and two pictures can be compared entry by entry.
    std::vector<uint32_t> Picture()
    {
        Ref<Surface> bb, copy;
        device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, bb.out());
        device_->CreateOffscreenPlainSurface(kTargetW, kTargetH, bb->Format(), D3DPOOL_SYSTEMMEM, copy.out(), nullptr);
        EXPECT_EQ(device_->GetRenderTargetData(bb.get(), copy.get()), D3D_OK);
        std::vector<uint32_t> pixels;
        for (uint32_t y = 0; y < kTargetH; ++y)
            for (uint32_t x = 0; x < kTargetW; ++x)
                pixels.push_back(copy->ReadPixel(x, y));
        return pixels;
    }

    // The tests count a pixel as drawn when it differs from this colour, so 0xFF203040 here and in
    // their checks must change together.
    void Clear() { device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040u, 1.0f, 0); }

    Ref<Direct3D> d3d_;
    Ref<Device> device_;
    Ref<Texture> texture_;
};

// A quad turned by angle about (cx, cy), as two triangles of a list (0 1 2, 0 2 3).
std::vector<PairVertex> TurnedQuad(float cx, float cy, float w, float h, float angle, D3DCOLOR a, D3DCOLOR b)
{
    const float c = std::cos(angle), s = std::sin(angle);
    // Turns the corner (x, y), given from the quad's centre, and then moves it to (cx, cy). With
    // angle 0, w = 80 and cx = 100 the left and right edges come out at 60 and 140.
    auto at = [&](float x, float y, float u, float v, D3DCOLOR colour) {
        return PairVertex{cx + x * c - y * s, cy + x * s + y * c, 0.0f, 1.0f, colour, u, v};
    };
    const PairVertex q[4] = {at(-w / 2, -h / 2, 0, 0, a), at(w / 2, -h / 2, 1, 0, a), at(w / 2, h / 2, 1, 1, b),
                             at(-w / 2, h / 2, 0, 1, b)};
    // q[0] and q[2] are in both halves, so the diagonal runs between them. The second half is
    // entries 3 to 5, which the edited cases below rely on. Colour a goes to the upper corners and
    // b to the lower ones, as they lie before turning.
    return {q[0], q[1], q[2], q[0], q[2], q[3]};
}

} // namespace

TEST_F(TrianglePairs, DrawingInPairsGivesThePicturesOfOneTriangleAtATime)
{
    struct Case {
        const char* name;
        std::vector<PairVertex> list;
        bool strip = false;
        DWORD filter = D3DTEXF_LINEAR;
        bool alphaTest = false;
    };
    std::vector<PairVertex> overlapping = TurnedQuad(60, 36, 90, 50, 0.3f, 0xC0FFFFFFu, 0xC0FFFFFFu);
    for (int k = 3; k < 6; ++k) { // the second half: the first moved a little, over it
        overlapping[size_t(k)] = overlapping[size_t(k - 3)];
        overlapping[size_t(k)].x += 7.0f;
        overlapping[size_t(k)].y += 3.0f;
    }
    // The second half's corners on the diagonal lie where the first half's do but differ
    // in their last bytes (colour, texel): each half keeps its own.
    std::vector<PairVertex> unlikeCorners = TurnedQuad(100, 36, 80, 40, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu);
    // Entry 3 is the second half's copy of q[0] and entry 4 its copy of q[2]. The first half keeps
    // white and v = 1 at the same places, so a pair that took one half's values for both would
    // show up as differing pixels.
    unlikeCorners[3].colour = 0x80FF4020u;
    unlikeCorners[4].v = 0.5f;
    // Three quads of 6 vertices and the 3 appended at the end make 21, which is 7 triangles: three
    // pairs and one left over.
    std::vector<PairVertex> several = TurnedQuad(40, 30, 50, 30, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu);
    for (const std::vector<PairVertex>& more : {TurnedQuad(70, 40, 60, 40, 0.0f, 0x80FFFFFFu, 0x80FFFFFFu),
                                                TurnedQuad(300, 20, 200, 30, 1.2f, 0xFF80FF80u, 0xFF80FF80u)})
        several.insert(several.end(), more.begin(), more.end());
    several.push_back(several[0]); // an odd triangle at the end goes alone
    several.push_back(several[1]);
    several.push_back(several[2]);
    const std::vector<PairVertex> strip = {{10.5f, 10.25f, 0, 1, 0xFFFFFFFFu, 0, 0},
                                           {590.0f, 12.0f, 0, 1, 0xFFFFFFFFu, 1, 0},
                                           {11.0f, 60.5f, 0, 1, 0x80FFFFFFu, 0, 1},
                                           {589.5f, 61.0f, 0, 1, 0x80FFFFFFu, 1, 1}};
    // Texels one to one in sprite order (a b c, c b d): rows read in place from the texture.
    auto corner = [](float x, float y, float u, float v) { return PairVertex{x, y, 0, 1, 0xFFFFFFFFu, u, v}; };
    // The rectangle is 32.5 - 19.5 = 13 pixels wide and 7 high, as many as the texture has texels.
    // The half pixel offset puts whole-number pixel positions on texel centres: pixel 20 gets u =
    // 0.5 / 13, the middle of texel 0.
    const PairVertex a = corner(19.5f, 9.5f, 0, 0), b = corner(32.5f, 9.5f, 1, 0), c = corner(19.5f, 16.5f, 0, 1),
                     d = corner(32.5f, 16.5f, 1, 1);
    const Case cases[] = {
        {"one to one, sprite order", {a, b, c, c, b, d}},
        {"one to one, point sampled", {a, b, c, c, b, d}, false, D3DTEXF_POINT},
        {"upscaled, blended", TurnedQuad(100, 36, 63.1f, 27.9f, 0.0f, 0xC4FFFFFFu, 0xC4FFFFFFu)},
        {"turned", TurnedQuad(100, 36, 80, 40, 0.7f, 0xFFFFFFFFu, 0xFFFFFFFFu)},
        {"shaded corners", TurnedQuad(100, 36, 80, 40, 0.2f, 0xFFFF0000u, 0x4000FF00u)},
        {"point sampled", TurnedQuad(100, 36, 80, 40, 0.1f, 0xFFFFFFFFu, 0xFFFFFFFFu), false, D3DTEXF_POINT},
        {"alpha tested", TurnedQuad(100, 36, 80, 40, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu), false, D3DTEXF_LINEAR, true},
        {"wider than a span chunk", TurnedQuad(300, 36, 560, 50, 0.02f, 0xE0FFFFFFu, 0xE0FFFFFFu)},
        {"past the target's edges", TurnedQuad(20, 10, 120, 70, 0.5f, 0xFFFFFFFFu, 0xFFFFFFFFu)},
        {"second half over the first", overlapping},
        {"halves unlike on their diagonal", unlikeCorners},
        {"several quads and an odd one", several},
        {"strip", strip, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device_->SetSamplerState(0, D3DSAMP_MAGFILTER, c.filter);
        device_->SetSamplerState(0, D3DSAMP_MINFILTER, c.filter);
        device_->SetRenderState(D3DRS_ALPHATESTENABLE, c.alphaTest);
        device_->SetRenderState(D3DRS_ALPHAREF, 0x60);
        device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        const uint32_t triangles = c.strip ? uint32_t(c.list.size() - 2) : uint32_t(c.list.size() / 3);
        const D3DPRIMITIVETYPE type = c.strip ? D3DPT_TRIANGLESTRIP : D3DPT_TRIANGLELIST;

        Clear();
        ASSERT_EQ(device_->DrawPrimitiveUP(type, triangles, c.list.data(), sizeof(PairVertex)), D3D_OK);
        const std::vector<uint32_t> together = Picture();

        Clear();
        for (uint32_t t = 0; t < triangles; ++t) {
            PairVertex one[3];
            for (uint32_t k = 0; k < 3; ++k)
                one[k] = c.strip ? c.list[t + k] : c.list[t * 3 + k];
            // In a strip every second triangle is wound the other way, which the strip type allows
            // for. Sent as a list, the turn must be undone by hand: triangle 1 is vertices 1 2 3
            // and goes out as 2 1 3. Without the swap it would face the other way than in the
            // strip and could be culled in this picture alone.
            if (c.strip && (t & 1))
                std::swap(one[0], one[1]);
            ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, one, sizeof(PairVertex)), D3D_OK);
        }
        const std::vector<uint32_t> alone = Picture();

        size_t differing = 0, drawn = 0;
        for (size_t i = 0; i < alone.size(); ++i) {
            differing += together[i] != alone[i] ? 1 : 0;
            drawn += alone[i] != 0xFF203040u ? 1 : 0;
        }
        EXPECT_EQ(differing, 0u);
        // Two empty pictures would also be equal, so enough must have been drawn. The one to one
        // cases leave little room above 60: of their 13 * 7 = 91 pixels, 19 get texels of alpha 0
        // and keep the background, which leaves at most 72.
        EXPECT_GT(drawn, 60u);
    }
}

namespace {

// The corners of an upright rectangle with texel coordinates from (u0, v0) to (u1, v1).
struct UprightRect {
    float x0, y0, x1, y1;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    D3DCOLOR top = 0xFFFFFFFFu, bottom = 0xFFFFFFFFu;
    float bend = 0; // added to the bottom right corner's u: the halves map texels differently
    D3DCOLOR bottomRight = 0; // when not 0: that corner's colour, the halves shade differently
};

// How the two halves are listed: both diagonals, both windings, and halves that do not
// halve the rectangle (they overlap).
enum class Halving { Quad0123, Sprite, Reversed, SameHalfTwice, NeighbourHalves };

// The result is two triangles of a list. Quad0123 and Reversed split from top left to bottom
// right, Sprite along the other diagonal. Reversed winds both halves the other way, SameHalfTwice
// only its second. SameHalfTwice leaves the lower left of the rectangle empty, while the
// NeighbourHalves share the top edge and overlap below it.
std::vector<PairVertex> Halves(const UprightRect& r, Halving halving)
{
    const PairVertex tl{r.x0, r.y0, 0, 1, r.top, r.u0, r.v0}, tr{r.x1, r.y0, 0, 1, r.top, r.u1, r.v0},
        br{r.x1, r.y1, 0, 1, r.bottomRight ? r.bottomRight : r.bottom, r.u1 + r.bend, r.v1}, bl{r.x0, r.y1, 0, 1, r.bottom, r.u0, r.v1};
    switch (halving) {
    case Halving::Quad0123: return {tl, tr, br, tl, br, bl};
    case Halving::Sprite: return {tl, tr, bl, bl, tr, br};
    case Halving::Reversed: return {tl, bl, br, tl, br, tr};
    case Halving::SameHalfTwice: return {tl, tr, br, br, tr, tl};
    case Halving::NeighbourHalves: return {tl, tr, br, tl, tr, bl};
    }
    return {};
}

} // namespace

TEST_F(TrianglePairs, UprightRectanglesDrawnInPairsGiveThePicturesOfOneTriangleAtATime)
{
    struct Blend {
        const char* name;
        bool enable;
        D3DBLEND source, dest;
        bool alphaTest;
    };
    const Blend blends[] = {
        {"alpha blended", true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false},
        {"alpha blended and tested", true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true},
        {"added", true, D3DBLEND_SRCALPHA, D3DBLEND_ONE, false},
        {"opaque", false, D3DBLEND_ONE, D3DBLEND_ZERO, false},
    };
    // Hand-picked rectangles, then many small ones as particles are (a few pixels a row, at
    // every fraction of a pixel), drawn in one call so later ones blend over earlier ones.
    std::vector<UprightRect> rects = {
        {10, 10, 23, 17},                                       // whole pixels
        {19.5f, 9.5f, 32.5f, 16.5f},                            // texel centres one to one
        {40.25f, 3.75f, 103.6f, 31.1f, 0.1f, 0.2f, 0.9f, 0.7f}, // fractional edges, texel offsets
        {120.5f, 8.5f, 121.5f, 60.5f},                          // one column
        {130.125f, 40.5f, 170.875f, 40.9f},                     // a sliver between pixel centres
        {-6.3f, -4.2f, 18.7f, 12.4f, -0.5f, 0.25f, 1.5f, 2.0f}, // past the top left, texels wrapped
        {580.4f, 60.6f, 611.2f, 80.3f},                         // past the bottom right
        {20, 40, 590, 70, 0, 0, 3, 1, 0xFFFFFFFFu, 0x80FF8040u}, // wider than a span chunk, shaded
        {200.3f, 20.6f, 240.9f, 50.2f, 0, 0, 1, 1, 0xFF00FFFFu, 0x2080FF00u}, // shaded rows
        {250.5f, 5.5f, 300.5f, 45.5f, 0, 0, 1, 1, 0xFFFFFFFFu, 0xFFFFFFFFu, 0.8f, 0xFF000000u}, // uneven halves
        {310.2f, 5.7f, 330.9f, 66.1f, 0.2f, 0, 0.6f, 1, 0xC0FFFFFFu, 0xC0FFFFFFu, -0.3f, 0}, // bent texels
    };
    uint32_t seed = 12345;
    auto next = [&seed](float lo, float hi) {
        // A fixed seed and unsigned arithmetic that wraps at 32 bits give the same rectangles on
        // every run. The upper 24 bits are kept: they fit a float exactly, and dividing by 2^24
        // gives a fraction from 0 up to, but not including, 1.
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < 150; ++i) {
        // The calls run in the order written, here and inside the braces below, so each value has
        // a fixed place in the sequence; as plain function arguments their order would be open.
        // Positions reach 4 pixels past the edges of the 600 x 72 target, and a width near 0.2 can
        // miss every pixel centre.
        const float x = next(-4, 604), y = next(-4, 76), w = next(0.2f, 7), h = next(0.2f, 7);
        const float u = next(-0.3f, 0.6f), v = next(-0.3f, 0.6f);
        const D3DCOLOR colour = (uint32_t(next(0, 255)) << 24) | 0x00FFC080u;
        rects.push_back({x, y, x + w, y + h, u, v, u + next(0.1f, 1), v + next(0.1f, 1), colour, colour});
    }
    // Reversed winds both halves the other way and SameHalfTwice one of them. Culling could remove
    // these from both pictures alike and leave nothing to compare.
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    const Halving halvings[] = {Halving::Quad0123, Halving::Sprite, Halving::Reversed, Halving::SameHalfTwice,
                                Halving::NeighbourHalves};
    for (const Blend& blend : blends)
        for (const bool textured : {true, false})
            for (const DWORD filter : {DWORD(D3DTEXF_LINEAR), DWORD(D3DTEXF_POINT)})
                for (const Halving halving : halvings) {
                    // Without a texture there is nothing to filter, so the point pass would repeat
                    // the linear one. That leaves 4 blends * 3 surfaces * 5 halvings = 60
                    // combinations.
                    if (!textured && filter == D3DTEXF_POINT)
                        continue;
                    SCOPED_TRACE(::testing::Message() << blend.name << (textured ? ", textured" : ", flat colour")
                                                      << ", filter " << filter << ", halving " << int(halving));
                    device_->SetTexture(0, textured ? texture_.get() : nullptr);
                    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
                    device_->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
                    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, blend.enable);
                    device_->SetRenderState(D3DRS_SRCBLEND, blend.source);
                    device_->SetRenderState(D3DRS_DESTBLEND, blend.dest);
                    device_->SetRenderState(D3DRS_ALPHATESTENABLE, blend.alphaTest);
                    device_->SetRenderState(D3DRS_ALPHAREF, 0x60);
                    device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
                    std::vector<PairVertex> list;
                    // 11 picked and 150 random rectangles give 161 * 2 = 322 triangles for the one
                    // call, with the halves of a rectangle next to each other so that they can
                    // meet as a pair.
                    for (const UprightRect& r : rects) {
                        const std::vector<PairVertex> halves = Halves(r, halving);
                        list.insert(list.end(), halves.begin(), halves.end());
                    }

                    Clear();
                    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, uint32_t(list.size() / 3), list.data(),
                                                       sizeof(PairVertex)),
                              D3D_OK);
                    const std::vector<uint32_t> together = Picture();

                    Clear();
                    for (size_t t = 0; t < list.size(); t += 3)
                        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, &list[t], sizeof(PairVertex)),
                                  D3D_OK);
                    const std::vector<uint32_t> alone = Picture();

                    size_t differing = 0, drawn = 0;
                    for (size_t i = 0; i < alone.size(); ++i) {
                        differing += together[i] != alone[i] ? 1 : 0;
                        drawn += alone[i] != 0xFF203040u ? 1 : 0;
                    }
                    EXPECT_EQ(differing, 0u);
                    // The rectangle from (20, 40) to (590, 70) alone has an area of 17100 pixels,
                    // or 8550 when only half of it is covered, before clear texels and the alpha
                    // test take their share.
                    EXPECT_GT(drawn, 5000u);
                }
}

TEST_F(TrianglePairs, CulledHalvesOfAnUprightRectangleStayUndrawn)
{
    // One half wound each way: with culling, only the half facing the viewer is drawn.
    const UprightRect r{30.5f, 10.25f, 90.75f, 50.5f};
    // The first triangles of the two lists are tl tr br and tl bl br. Together they fill the
    // rectangle like a quad's halves, but the first is wound clockwise on the screen and the
    // second counterclockwise, so D3DCULL_CW drops the first and D3DCULL_CCW the second.
    const std::vector<PairVertex> one = Halves(r, Halving::Quad0123), other = Halves(r, Halving::Reversed);
    const std::vector<PairVertex> mixed = {one[0], one[1], one[2], other[0], other[1], other[2]};
    for (const DWORD cull : {DWORD(D3DCULL_NONE), DWORD(D3DCULL_CW), DWORD(D3DCULL_CCW)}) {
        SCOPED_TRACE(::testing::Message() << "cull " << cull);
        device_->SetRenderState(D3DRS_CULLMODE, cull);
        Clear();
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, mixed.data(), sizeof(PairVertex)), D3D_OK);
        const std::vector<uint32_t> together = Picture();
        Clear();
        for (size_t t = 0; t < mixed.size(); t += 3)
            ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, &mixed[t], sizeof(PairVertex)), D3D_OK);
        const std::vector<uint32_t> alone = Picture();
        EXPECT_EQ(together, alone);
        // Something must be drawn under each cull mode, because two blank pictures would be equal
        // as well.
        EXPECT_NE(std::count(alone.begin(), alone.end(), 0xFF203040u), std::ptrdiff_t(alone.size()));
    }
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}
