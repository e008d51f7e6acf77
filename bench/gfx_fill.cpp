// Fill rate of the software device on one core: full-screen blended quads and sprites.
#include "platform/gfx/Device.h"
#include "platform/gfx/Sprite.h"

#include <benchmark/benchmark.h>

using namespace gfx;

namespace {

constexpr uint32_t kWidth = 1280, kHeight = 720;

// Field order and sizes must match the FVF that Scene sets: four floats of pre-transformed
// position, a 32-bit colour, one pair of texture coordinates. sizeof(Vertex) is the stride of
// every draw, so a new field needs a new FVF flag too.
struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};

// Each benchmark builds its own Scene, so states it changes do not reach the next one. d3d is
// declared before device so that the device reference is dropped first.
struct Scene {
    Ref<Direct3D> d3d;
    Ref<Device> device;

    Scene()
    {
        d3d = Ref<Direct3D>(Direct3DCreate9(D3D_SDK_VERSION));
        D3DPRESENT_PARAMETERS pp;
        pp.BackBufferWidth = kWidth;
        pp.BackBufferHeight = kHeight;
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, device.out());
        // With depth testing and culling off, quads all at z 0 paint over one another in draw
        // order, whatever their winding.
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    }

    // Fills a texture from a fixed seed, so every run samples the same texels.
    Ref<Texture> PatternTexture(uint32_t w, uint32_t h)
    {
        Ref<Texture> t;
        device->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, t.out());
        uint32_t seed = 12345;
        for (uint32_t y = 0; y < h; ++y) {
            uint32_t* row = t->Level(0)->Row<uint32_t>(y);
            for (uint32_t x = 0; x < w; ++x) {
                seed = seed * 1103515245u + 12345u;
                // The shift drops the generator's low bits, which repeat after short periods, and
                // clears the top byte, so alpha is exactly 0x40 everywhere. At about a quarter
                // opacity, each blended pixel mixes source and destination.
                row[x] = (seed >> 8) | 0x40000000u;
            }
        }
        t->Level(0)->MarkModified();
        return t;
    }

    // Direct3D 9 puts pixel centres on whole coordinates, hence the half-pixel shift: pixel 0 of a
    // 1280-wide quad samples u = 0.5 / 1280, the centre of texel 0 in a texture of that width.
    void Quad(float w, float h)
    {
        const Vertex v[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFFu, 0, 0}, {w - 0.5f, -0.5f, 0, 1, 0xFFFFFFFFu, 1, 0},
                             {-0.5f, h - 0.5f, 0, 1, 0xFFFFFFFFu, 0, 1}, {w - 0.5f, h - 0.5f, 0, 1, 0xFFFFFFFFu, 1, 1}};
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
    }
};

// Call it after the timing loop, when the iteration count is final. kIsRate divides the total by
// the elapsed time; a full screen is 921,600 pixels, so 0.9216 Mpix an iteration. The pixel count
// comes from the caller's geometry, not from the device.
void Report(benchmark::State& state, double pixelsPerIteration)
{
    state.counters["Mpix/s"] = benchmark::Counter(pixelsPerIteration * double(state.iterations()) / 1.0e6,
                                                  benchmark::Counter::kIsRate);
}

void BM_BlendedQuadOneToOne(benchmark::State& state)
{
    // Declared before the texture, so the texture reference goes before the scene's device at the
    // end of the function.
    Scene scene;
    Ref<Texture> texture = scene.PatternTexture(kWidth, kHeight);
    scene.device->SetTexture(0, texture.get());
    for (auto _ : state)
        scene.Quad(float(kWidth), float(kHeight));
    Report(state, double(kWidth) * kHeight);
}
BENCHMARK(BM_BlendedQuadOneToOne)->Unit(benchmark::kMillisecond);

void BM_BlendedQuadBilinearScaled(benchmark::State& state)
{
    Scene scene;
    // Stretched 2.5 times across and 2.4 times down, so most pixels fall between texels and need
    // real filtering.
    Ref<Texture> texture = scene.PatternTexture(512, 300);
    scene.device->SetTexture(0, texture.get());
    for (auto _ : state)
        scene.Quad(float(kWidth), float(kHeight));
    Report(state, double(kWidth) * kHeight);
}
BENCHMARK(BM_BlendedQuadBilinearScaled)->Unit(benchmark::kMillisecond);

// A picture a little smaller than the screen swaying by up to 3 degrees, turned anew each
// frame (a logo): bilinear texels whose texture row changes along each span.
void BM_BlendedQuadBilinearTurned(benchmark::State& state)
{
    Scene scene;
    Ref<Texture> texture = scene.PatternTexture(1024, 512);
    scene.device->SetTexture(0, texture.get());
    const float w = 1000.0f, h = 500.0f, cx = float(kWidth) / 2, cy = float(kHeight) / 2;
    int frame = 0;
    for (auto _ : state) {
        // A small angle's sine and cosine to second order: turns from -3 to 3 degrees.
        const float angle = 0.0523599f * (float(frame++ % 61) - 30.0f) / 30.0f;
        // At the full 3 degrees the sine is too large by about 0.00002, which moves a corner 500
        // pixels out by about a hundredth of a pixel.
        const float sine = angle, cosine = 1.0f - angle * angle / 2;
        auto corner = [&](float x, float y, float u, float v) {
            return Vertex{cx + x * cosine - y * sine, cy + x * sine + y * cosine, 0, 1, 0xFFFFFFFFu, u, v};
        };
        const Vertex v[4] = {corner(-w / 2, -h / 2, 0, 0), corner(w / 2, -h / 2, 1, 0), corner(-w / 2, h / 2, 0, 1),
                             corner(w / 2, h / 2, 1, 1)};
        scene.device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
    }
    // Turning keeps the area, and even at 3 degrees the corners stay within about 513 by 276
    // pixels of the centre, so nothing is clipped and w * h holds for every frame.
    Report(state, double(w) * h);
}
BENCHMARK(BM_BlendedQuadBilinearTurned)->Unit(benchmark::kMillisecond);

// A screen of quads side by side, each a cell of one texture, the texture moved a little
// every frame: texels per pixel 1 / magnification, as a sky (magnified, wrapping, opaque) or
// background tiles (near 1:1, clamped, blended) are drawn.
void DrawCells(Scene& scene, float cell, float texelsPerCell, float scroll, uint32_t textureSide)
{
    // The share of the texture that one cell spans: 128 texels of 1024 give 0.125. Neighbouring
    // cells meet at the same coordinate, so the picture runs on across their border.
    const float du = texelsPerCell / float(textureSide);
    for (float y = 0; y < float(kHeight); y += cell)
        for (float x = 0; x < float(kWidth); x += cell) {
            const float u0 = scroll + x / cell * du, v0 = scroll * 0.5f + y / cell * du;
            const Vertex v[4] = {{x - 0.5f, y - 0.5f, 0, 1, 0xFFFFFFFFu, u0, v0},
                                 {x + cell - 0.5f, y - 0.5f, 0, 1, 0xFFFFFFFFu, u0 + du, v0},
                                 {x - 0.5f, y + cell - 0.5f, 0, 1, 0xFFFFFFFFu, u0, v0 + du},
                                 {x + cell - 0.5f, y + cell - 0.5f, 0, 1, 0xFFFFFFFFu, u0 + du, v0 + du}};
            scene.device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
        }
}

void BM_MovingMagnifiedWrapCells(benchmark::State& state)
{
    Scene scene;
    Ref<Texture> texture = scene.PatternTexture(1024, 1024);
    scene.device->SetTexture(0, texture.get());
    scene.device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    scene.device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    scene.device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    float scroll = 0;
    for (auto _ : state) {
        // Seven columns by four rows, 28 quads; the last ones overhang the screen, so the report
        // counts screen pixels only. A step of 0.0003 is about 0.3 texel, or half a pixel, a
        // frame.
        DrawCells(scene, 209.0f, 128.0f, scroll, 1024);
        scroll += 0.0003f;
    }
    Report(state, double(kWidth) * kHeight);
}
BENCHMARK(BM_MovingMagnifiedWrapCells)->Unit(benchmark::kMillisecond);

void BM_MovingNearOneToOneTiles(benchmark::State& state)
{
    Scene scene;
    Ref<Texture> texture = scene.PatternTexture(256, 256);
    scene.device->SetTexture(0, texture.get());
    float scroll = 0;
    for (auto _ : state) {
        // 255 texels over 229 pixels is about 1.11 texels a pixel, slightly shrunk, so the
        // minifying filter applies here rather than the magnifying one.
        DrawCells(scene, 229.0f, 255.0f, scroll, 256);
        scroll += 0.0001f;
    }
    Report(state, double(kWidth) * kHeight);
}
BENCHMARK(BM_MovingNearOneToOneTiles)->Unit(benchmark::kMillisecond);

void BM_BlendedSprites(benchmark::State& state)
{
    Scene scene;
    Ref<Texture> texture = scene.PatternTexture(32, 32);
    Ref<Sprite> sprite;
    D3DXCreateSprite(scene.device.get(), sprite.out());
    constexpr int kSprites = 2000;
    for (auto _ : state) {
        sprite->Begin(D3DXSPRITE_ALPHABLEND);
        // Reseeded each frame, so every iteration draws the same 2000 positions.
        uint32_t seed = 7;
        for (int i = 0; i < kSprites; ++i) {
            seed = seed * 1103515245u + 12345u;
            // The remainders keep x within 0 to 1247 and y within 0 to 687, so each 32-pixel
            // sprite lies wholly on screen and the reported 2,048,000 pixels, about 2.2 screens,
            // need no allowance for clipping.
            const D3DXVECTOR3 position(float((seed >> 4) % (kWidth - 32)), float((seed >> 16) % (kHeight - 32)), 0);
            sprite->Draw(texture.get(), nullptr, nullptr, &position, 0xFFFFFFFFu);
        }
        // Kept inside the timed loop so that drawing a sprite batch puts off until End is measured
        // too.
        sprite->End();
    }
    Report(state, 32.0 * 32.0 * kSprites);
}
BENCHMARK(BM_BlendedSprites)->Unit(benchmark::kMillisecond);

} // namespace
