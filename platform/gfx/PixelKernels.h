#pragma once
// Inner loops of the rasteriser: texel fetch, colour combine and blend over one span.
// Every kernel has one exact integer definition; the SSE2 versions give the same bits.
//
// Arithmetic:
// - Mul8(a, b) = round(a * b / 255) for 8-bit a and b.
// - Bilinear: row = (t0 * (256 - fu) + t1 * fu) >> 8, then the same between the rows with
//   fv; fu and fv are the top 8 fraction bits of the 16.16 texel position.
// - Blending: min(255, Mul8(src, srcFactor) + Mul8(dst, dstFactor)) per channel (ADD).

#include "platform/gfx/Resources.h"

#include <cstddef>
#include <cstdint>

namespace gfx::detail {

constexpr int kSpanChunk = 256;

inline uint32_t Mul8(uint32_t a, uint32_t b)
{
    const uint32_t x = a * b + 128;
    return (x + (x >> 8)) >> 8;
}

// std::floor without the library call, exact for every double (from 2^52 on, and for NaN
// and infinities, a double is its own floor).
inline double FloorExact(double v)
{
    if (!(v > -4503599627370496.0 && v < 4503599627370496.0))
        return v;
    const double t = double(int64_t(v));
    return t > v ? t - 1.0 : t;
}

// round(v * 65536) in 16.16 fixed point, bounded to +-1e15 so that it cannot overflow.
__attribute__((always_inline)) inline int64_t ToFixed16(double v)
{
    const double x = v * 65536.0 + 0.5;
    if (x > -1.0e15 && x < 1.0e15) {
        const int64_t i = int64_t(x);
        return i - int64_t(double(i) > x); // floor
    }
    return x >= 1.0e15 ? int64_t(1.0e15) : (x <= -1.0e15 ? -int64_t(1.0e15) : int64_t(FloorExact(x)));
}

struct Sampler {
    TexelView view;
    bool bilinear = false;
    D3DTEXTUREADDRESS addressU = D3DTADDRESS_WRAP;
    D3DTEXTUREADDRESS addressV = D3DTADDRESS_WRAP;
    // For a texture whose spans reuse the rows fetched before (Texture::ReuseSampledRows):
    // its serial and its level 0's generation; serial 0 otherwise.
    uint64_t rowsSerial = 0;
    uint64_t rowsGeneration = 0;
    // Texture::ClearRows and ClearColumns of the view, for draws that leave clear texels
    // unseen (null: not asked).
    const uint8_t* clearRows = nullptr;
    const uint8_t* clearColumns = nullptr;
    // Texture::EvenRows, RunOffsets and Runs of the view (null: not asked).
    const uint8_t* evenRows = nullptr;
    const uint32_t* runOffsets = nullptr;
    const TexelRun* runs = nullptr;
};

// Texel positions in 16.16 fixed point, texel centres at integers (s = u * width - 0.5).
// Affine spans step s and t by constant amounts; perspective spans give arrays.
// FetchAffine returns out, or a pointer straight into the texture for texel-aligned rows.
const uint32_t* FetchAffine(const Sampler& sampler, int64_t s, int64_t t, int64_t ds, int64_t dt, int count,
                            uint32_t* out);
// Whether every texel an affine span (s, t stepped by ds, dt) reads is clear (alpha 0): one
// along a clear texture row, or down a clear column (the texels given weights included).
bool ReadsOnlyClearTexels(const Sampler& sampler, int64_t s, int64_t t, int64_t ds, int64_t dt);
// True, with the colour, when every pixel of a bilinear span along one texture row reads
// texels of that one colour (so every pixel is that colour); a check for magnified spans.
bool EvenBilinearRowAt(const Sampler& sampler, int64_t s, int64_t t, int64_t ds, int count, uint32_t& colour);
inline bool EvenBilinearRow(const Sampler& sampler, int64_t s, int64_t t, int64_t ds, int64_t dt, int count,
                            uint32_t& colour)
{
    // Only spans magnified four times or more can qualify.
    return sampler.bilinear && dt == 0 && count >= 8 && ds < 0x4000 && ds > -0x4000
           && EvenBilinearRowAt(sampler, s, t, ds, count, colour);
}
// True, with the colour, when every pixel of a span along one texture row (dt 0) reads only
// rows whose texels are all alike (Sampler::evenRows): the row's colour, or with bilinear
// filtering the two rows' colours mixed as the filter mixes its rows.
bool EvenTextureRows(const Sampler& sampler, int64_t t, int64_t dt, uint32_t& colour);
void FetchArrays(const Sampler& sampler, const int64_t* s, const int64_t* t, int count, uint32_t* out);

// out[i] = Mul8 per channel of a[i] and b[i] (b may be a constant when bStride is 0).
void ModulateSpan(const uint32_t* a, const uint32_t* b, int bStride, int count, uint32_t* out);

// out[i]: colour channels min(255, max(0, a + b - 128)), alpha Mul8(a, b), for one colour b.
void AddSignedModulateAlphaSpan(const uint32_t* a, uint32_t b, int count, uint32_t* out);

// out[i]: colour channels min(255, 2 Mul8(a, b)), alpha Mul8(a, b), for one colour b.
void Modulate2XModulateAlphaSpan(const uint32_t* a, uint32_t b, int count, uint32_t* out);

struct BlendConfig {
    bool enable = false;
    D3DBLEND src = D3DBLEND_ONE;
    D3DBLEND dst = D3DBLEND_ZERO;
    D3DBLENDOP op = D3DBLENDOP_ADD;
    uint32_t writeMask = 0xFFFFFFFFu; // bits of the target pixel that may change
    bool opaqueTarget = false;        // X8R8G8B8: alpha reads and writes as 255
};

// Blends src into a 32-bit target row. keep (may be null) holds 0xFFFFFFFF for pixels to
// write and 0 for pixels discarded by the alpha, depth or stencil tests.
void BlendSpan(const BlendConfig& config, const uint32_t* src, const uint32_t* keep, int count, uint32_t* target);
// row[i] = (row[i] & keep) | value over count words (clears; without reading the row when
// nothing is kept).
void FillWords(uint32_t* row, int count, uint32_t keep, uint32_t value);

// FillWords over the rectangle's rows of a surface drawn into by the device: the rows of a
// depth-stencil buffer wholly covered are filled when next touched (Surface::FillRowsLater).
void FillRows(Surface& surface, const RECT& rect, uint32_t keep, uint32_t value);

// Copies a row with streaming stores, for a buffer read next by another process (the window's
// buffer the display server takes): its lines are neither read first nor kept in this core's
// caches. FinishStreamedRows makes the rows visible before the buffer is handed on.
void StreamRow(uint8_t* to, const uint8_t* from, size_t bytes);
void FinishStreamedRows();

// Whether BlendSpan blends with the source's alpha (SRCALPHA, INVSRCALPHA, ADD).
bool IsAlphaBlend(const BlendConfig& config);

// The alpha blend (IsAlphaBlend) of texels times one colour (ModulateSpan's product; the
// texels as they are when modulate is false), with pixels whose product's alpha fails the
// test (alphaFunc against alphaRef, when alphaTest) discarded: ModulateSpan, the alpha test
// and BlendSpan in one pass, with their pixels.
void ModulateAlphaBlendSpan(const BlendConfig& config, const uint32_t* texels, bool modulate, uint32_t factor,
                            bool alphaTest, D3DCMPFUNC alphaFunc, uint32_t alphaRef, int count, uint32_t* target);

// BlendSpan of count pixels of one colour, none discarded.
void BlendConstantSpan(const BlendConfig& config, uint32_t colour, int count, uint32_t* target);

} // namespace gfx::detail
