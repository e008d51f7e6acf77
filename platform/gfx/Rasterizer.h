#pragma once
// Triangle, line and point rasterisation of screen-space vertices into a 32-bit render
// target, with the fixed-function pixel pipeline: texture stages, alpha test, stencil and
// depth tests, blending. Internal to the device.
//
// Coverage is decided in 24.8 fixed point with the top-left rule at integer pixel centres;
// attributes are planes evaluated in double and stepped in fixed point, so the same input
// gives the same pixels on every x86-64 machine.

#include "platform/gfx/MipSampling.h"
#include "platform/gfx/PixelKernels.h"
#include "platform/gfx/SampledRows.h"

namespace gfx::detail {

struct RasterVertex {
    double x = 0, y = 0;   // render-target pixels
    double z = 0;          // depth 0..1
    double rhw = 1;        // 1 / w
    double diffuse[4] = {255, 255, 255, 255}; // a, r, g, b in 0..255
    double u[2] = {0, 0};
    double v[2] = {0, 0};
};

struct StageSetup {
    D3DTEXTUREOP colorOp = D3DTOP_DISABLE;
    DWORD colorArg1 = D3DTA_TEXTURE, colorArg2 = D3DTA_CURRENT;
    D3DTEXTUREOP alphaOp = D3DTOP_DISABLE;
    DWORD alphaArg1 = D3DTA_TEXTURE, alphaArg2 = D3DTA_CURRENT;
    int texcoordIndex = 0;
    bool hasTexture = false;
    Sampler magSampler; // magnification filter
    Sampler minSampler; // minification filter
    MipChain mips;      // levels when the mip filter is on (count > 1)
};

struct RasterSetup {
    uint64_t frame = 0; // the device's frame number: kept sampled rows age by it
    Surface* target = nullptr;
    Surface* depthStencil = nullptr; // null: no depth or stencil buffer
    RECT clip{};                     // viewport within the target
    D3DCULL cull = D3DCULL_NONE;
    bool flatShading = false;
    bool zEnable = false, zWrite = false;
    D3DCMPFUNC zFunc = D3DCMP_LESSEQUAL;
    bool stencilEnable = false;
    D3DCMPFUNC stencilFunc = D3DCMP_ALWAYS;
    uint32_t stencilRef = 0, stencilMask = 0xFF, stencilWriteMask = 0xFF;
    D3DSTENCILOP stencilFail = D3DSTENCILOP_KEEP, stencilZFail = D3DSTENCILOP_KEEP, stencilPass = D3DSTENCILOP_KEEP;
    bool alphaTest = false;
    D3DCMPFUNC alphaFunc = D3DCMP_ALWAYS;
    uint32_t alphaRef = 0;
    D3DCOLOR textureFactor = 0xFFFFFFFFu;
    int stageCount = 0; // stages before the first disabled colour operation
    StageSetup stages[2];
    BlendConfig blend;
};

class Rasterizer {
public:
    void Begin(const RasterSetup& setup);
    void Triangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c);
    // Two triangles drawn row by row: on each row the first one's pixels go before the
    // second one's, so every pixel sees the same writes in the same order as drawing them
    // one after the other. Where the two meet on a row (a quad's halves) they share one
    // combined span.
    void TrianglePair(const RasterVertex* first[3], const RasterVertex* second[3]);
    void Line(const RasterVertex& a, const RasterVertex& b);
    void Point(const RasterVertex& a);

private:
    static constexpr int kSmallRectangleSide = 8; // SmallRectangle's most rows and columns
    static constexpr int kPrefetchWidth = 64;       // RectanglePair prefetches narrower rectangles' rows
    static constexpr int kPrefetchRows = 8;         // this many rows ahead
    struct Plane {
        double origin = 0, dx = 0, dy = 0, x0 = 0, y0 = 0;
        double At(double x, double y) const { return origin + (x - x0) * dx + (y - y0) * dy; }
    };
    // A texel plane whose double evaluation (Plane::At, then ToFixed16) is exact at every
    // pixel: the same 16.16 values from integers, at + perX x + perY y.
    struct Fixed16Plane {
        int64_t at = 0, perX = 0, perY = 0;
        int64_t At(int x, int y) const { return at + perX * x + perY * y; }
    };
    struct TriangleSetup {
        bool perspective = false;
        bool exactTexels = false; // stage 0's s and t as sExact and tExact
        Fixed16Plane sExact, tExact;
        bool flatColour = false;
        uint32_t flat = 0;
        Plane rhw, z, colour[4];
        Plane s[2], t[2]; // texel space (affine) or u, v times rhw (perspective)
        int64_t sStep[2] = {0, 0}, tStep[2] = {0, 0}; // affine: s and t per pixel, 16.16
        bool bilinear[2] = {false, false};
        const Sampler* sampler[2] = {nullptr, nullptr};
    };
    enum class CombineKind {
        Generic,
        Modulate,
        ModulateColourOnly,
        ModulateAlphaOnly,
        TextureOnly,
        DiffuseOnly,
        AddSignedModulateAlpha, // colour: texture + diffuse - 128; alpha: texture x diffuse
        Modulate2XModulateAlpha, // colour: texture x diffuse x 2; alpha: texture x diffuse
    };

    struct Edge {
        int64_t A = 0, B = 0, C = 0;
        int64_t q = 0, r = 0, d = 1, stepQ = 0, stepR = 0; // floor(K / d) stepped per row
    };
    // A set-up triangle and the rows it covers; RowSpan walks them top to bottom.
    struct TriangleWalk {
        TriangleSetup ts;
        Edge edges[3]; // the sloped ones; horizontal edges narrow the rows, vertical ones the columns
        int edgeCount = 0;
        int yStart = 0, yEnd = -1, xLow = 0, xHigh = -1;
        // The covered columns of the next row (yStart first): left > right when none.
        void RowSpan(int64_t& left, int64_t& right);
    };
    // A span piece: count pixels from x0 on one row, attributes from ts.
    struct SpanPiece {
        const TriangleSetup* ts = nullptr;
        int x0 = 0, count = 0;
    };

    // False when the triangle is culled or covers no pixel of the clip rectangle.
    bool SetUpTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, TriangleWalk& walk) const;
    // Attribute planes of a triangle wound as SetUpTriangle leaves it (snapped positions X, Y).
    void SetUpAttributes(const RasterVertex* v[3], const RasterVertex* provoking, const int64_t X[3],
                         const int64_t Y[3], TriangleSetup& ts) const;
    // Two triangles that halve an axis-aligned rectangle, drawn row by row over the
    // rectangle and split at their diagonal, each pixel with its own half's attributes: the
    // pixels and spans of TrianglePair, walking one edge instead of six. False when they do
    // not form one; nothing is drawn then.
    bool RectanglePair(const RasterVertex* first[3], const RasterVertex* second[3]);
    // RectanglePair's pixels for a small rectangle whose halves take AffineTexturedSpan
    // without depth tests (a particle's): every pixel's texel as its row would fetch it, then
    // all of them combined, tested and blended in one pass. split holds each row's first
    // column of the right half. False when it does not apply; nothing is drawn then.
    bool SmallRectangle(const TriangleSetup* ts, int leftHalf, int xl, int xr, int yStart, int yEnd,
                        const int64_t* split);
    // AffineTexturedSpan's combine, alpha test and blend of count fetched texels into target,
    // without depth or stencil tests.
    void ShadeTexels(const TriangleSetup& ts, const uint32_t* texels, int count, uint32_t* target);
    void PrepareTexturing(TriangleSetup& ts, const RasterVertex* v[3], double x0, double y0, double e1x, double e1y,
                          double e2x, double e2y, double det) const;
    void Span(const TriangleSetup& ts, int y, int x0, int count);
    // Adjacent pieces (left to right, count in all at most kSpanChunk) of one row through one
    // combine and blend; their triangles agree on everything but the attribute planes.
    void Span(const SpanPiece* pieces, int pieceCount, int y);
    // The common textured case of Span (affine, flat colour, one stage combined without a
    // per-pixel loop; at most two pieces): pieces whose texel positions continue one another
    // fetch as one span, others one by one. False when it does not apply; nothing is drawn
    // then.
    bool AffineTexturedSpan(const SpanPiece* pieces, int pieceCount, int y);
    // Whether two triangles' pixels may share spans (see Span above).
    bool CanShareSpans(const TriangleSetup& a, const TriangleSetup& b) const;
    // Combines with a kernel of their own (not a modulation), and that kernel over texels
    // times one colour.
    bool OwnCombine() const
    {
        return combine_ == CombineKind::AddSignedModulateAlpha || combine_ == CombineKind::Modulate2XModulateAlpha;
    }
    void CombineOwn(const uint32_t* texels, uint32_t colour, int count, uint32_t* out) const;
    // The combined colours of the span (colour_, or a fetched or interpolated array).
    const uint32_t* Combine(const TriangleSetup& ts, int count);
    bool DepthStencil(const TriangleSetup& ts, int y, int x0, int count);
    // Texels of stage st over the span from the mip chain (level per pixel).
    void FetchMipSpan(const TriangleSetup& ts, int st, double fx, double fy, int count);
    // Whether the sampler's texture keeps no sampled rows now (asked once a draw).
    bool RowsIdle(const Sampler& sampler);

    RasterSetup setup_;
    // RectanglePair's halves, kept between calls (SetUpAttributes sets every field a span
    // reads) so that each pair does not clear them anew.
    TriangleSetup pairSetup_[2];
    CombineKind combine_ = CombineKind::Generic;
    bool affineTextured_ = false; // AffineTexturedSpan may apply to this draw's spans
    bool skipsClearTexels_ = false; // a span reading only clear texels changes nothing
    bool alphaBlend_ = false;     // the draw blends with the source's alpha (IsAlphaBlend)
    bool overwrites_ = false;     // a span without depth tests writes each of its pixels, reading none
    bool needDiffuse_ = true;
    bool needTexture_[2] = {false, false};

    alignas(16) uint32_t diffuse_[kSpanChunk];
    alignas(16) uint32_t texels_[2][kSpanChunk];
    SampledRows sampledRows_; // rows fetched in earlier spans, for the same spans again
    // The texture of this draw whose sampled rows were asked about, and whether it keeps
    // none now (SampledRows::Idle): its spans then look none up.
    uint64_t rowsAskedSerial_ = 0;
    bool rowsIdle_ = false;
    const uint32_t* tex_[2] = {texels_[0], texels_[1]}; // fetched texels (maybe in the texture itself)
    alignas(16) uint32_t colour_[kSpanChunk];
    alignas(16) uint32_t keep_[kSpanChunk];
    int64_t s_[kSpanChunk];
    int64_t t_[kSpanChunk];
};

} // namespace gfx::detail
