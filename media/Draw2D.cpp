/*
 * Draws 2D shapes and textured quads in screen pixels: corners are scaled, rotated and placed on
 * the CPU, then passed from memory with DrawPrimitiveUP. Before a draw, one shared routine sets
 * the blend, depth, texture and vertex-format state, reading four file-wide settings that the
 * scope objects change and put back. A scope therefore acts only on draws issued while it lives.
 * Two routines draw nothing: one copies a pie-shaped part of a texture on the CPU, the other
 * computes the bounds of a rotated rectangle.
 */
#include "media/Draw2D.h"

#include "media/DXManager.h"
#include "platform/gfx/Device.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

using namespace gfx;

namespace Draw2D {
namespace {

constexpr float kPi = 3.14159265358979f;

// The field order must match kTexFvf: position with rhw, diffuse colour, one texture coordinate
// pair. The struct's size is also the stride given to the draw calls.
struct TexVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kTexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct ColourVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
};
constexpr DWORD kColourFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

bool g_doubleColour = false; // set by TintScope
bool g_opaque = false;       // set by OpaqueScope
DWORD g_signedAdd = 0;        // set by SignedAddScope
DWORD g_depthFunc = 0;        // set by DepthTestScope (0: no depth test)

// Prepares texture stage 0 and the render states for one draw and returns the device, or null when
// there is none. A null texture selects the ColourVertex format, so the vertices that follow must
// match that choice.
Device* SetStates(Texture* texture, DWORD address)
{
    Device* device = DXManager::GetDevice();
    if (!device)
        return nullptr;
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, g_opaque ? 0 : 1);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ZENABLE, g_depthFunc ? 1 : 0);
    // The compare function has no effect while the test is off, so 0 is not passed on. Vertices
    // built in this file have z 0, and that is the depth being compared.
    if (g_depthFunc)
        device->SetRenderState(D3DRS_ZFUNC, g_depthFunc);
    // Negative scales and swapped edges reverse the winding of a quad; with culling on, such
    // mirrored quads could vanish.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTexture(0, texture);
    // Signed add wins over doubling when both scopes are active, and neither applies without a
    // texture. A diffuse channel of 128 is roughly neutral in both modes: doubling gives 2 * 128 /
    // 255, about 1.004 times the texel, and signed add gives texel + 0.502 - 0.5.
    device->SetTextureStageState(0, D3DTSS_COLOROP,
                                 texture && g_signedAdd      ? D3DTOP_ADDSIGNED
                                 : texture && g_doubleColour ? D3DTOP_MODULATE2X
                                                             : D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // Alpha is a plain product in every tint mode, so the scopes change colour but not
    // transparency.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, address);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, address);
    device->SetFVF(texture ? kTexFvf : kColourFvf);
    return device;
}

// Gives the size of level 0. It refuses a null texture and a zero size, which lets BuildQuad
// divide by the results.
bool TextureSize(Texture* texture, float& w, float& h)
{
    D3DSURFACE_DESC desc;
    if (!texture || FAILED(texture->GetLevelDesc(0, &desc)) || desc.Width == 0 || desc.Height == 0)
        return false;
    w = float(desc.Width);
    h = float(desc.Height);
    return true;
}

// Corners of a transformed source rectangle in the order top-left, top-right,
// bottom-right, bottom-left, with their texture coordinates.
bool BuildQuad(Texture* texture, const RECT* sourceRect, float x, float y, float scaleX, float scaleY, float centreX,
               float centreY, float rotation, const D3DCOLOR colours[4], TexVertex out[4])
{
    float tw, th;
    if (!TextureSize(texture, tw, th))
        return false;
    // Without a source rectangle the whole texture is used.
    RECT source = sourceRect ? *sourceRect : RECT{0, 0, int32_t(tw), int32_t(th)};
    const float w = float(source.right - source.left);
    const float h = float(source.bottom - source.top);
    const float local[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const float uv[4][2] = {{float(source.left), float(source.top)},
                            {float(source.right), float(source.top)},
                            {float(source.right), float(source.bottom)},
                            {float(source.left), float(source.bottom)}};
    const float c = std::cos(rotation), s = std::sin(rotation);
    for (int i = 0; i < 4; ++i) {
        // The centre is given in unscaled source pixels and lands on (x, y); scaling comes before
        // rotation. For a 64 x 32 source with centre (32, 16), scale 2, no rotation and position
        // (100, 100), the top-left corner has lx -64 and ly -32 and ends at (35.5, 67.5). Rotation
        // is in radians and, with y growing downwards, positive values turn clockwise.
        const float lx = (local[i][0] - centreX) * scaleX;
        const float ly = (local[i][1] - centreY) * scaleY;
        // Pixel centres lie on integers: quad edges half a pixel before them.
        out[i] = {x + lx * c - ly * s - 0.5f, y + lx * s + ly * c - 0.5f, 0.0f, 1.0f, colours[i],
                  uv[i][0] / tw, uv[i][1] / th};
    }
    return true;
}

HRESULT DrawStrip(Texture* texture, TexVertex quad[4])
{
    Device* device = SetStates(texture, D3DTADDRESS_CLAMP);
    if (!device)
        return E_FAIL;
    // A strip needs its corners in zigzag order, so the last two of the perimeter order are
    // swapped; otherwise the two triangles would overlap and leave a gap.
    const TexVertex strip[4] = {quad[0], quad[1], quad[3], quad[2]};
    return device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(TexVertex));
}

// The count is in primitives, not vertices: 2 for a four-vertex strip, 4 for a five-point line
// strip.
HRESULT DrawColoured(D3DPRIMITIVETYPE type, uint32_t count, std::span<const ColourVertex> vertices)
{
    Device* device = SetStates(nullptr, D3DTADDRESS_CLAMP);
    if (!device)
        return E_FAIL;
    // With no texture bound, the colour and alpha come from the vertex alone instead of being
    // multiplied by a texture argument.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    HRESULT hr = device->DrawPrimitiveUP(type, count, vertices.data(), sizeof(ColourVertex));
    // Puts back the MODULATE that SetStates chose, for later draws that do not set the stage
    // themselves. The draw's result is already kept in hr.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    return hr;
}

// Makes a vertex already in screen space (rhw 1). It adds no half-pixel shift; filled shapes apply
// that themselves, lines do not.
ColourVertex At(float x, float y, D3DCOLOR colour) { return {x, y, 0.0f, 1.0f, colour}; }

} // namespace

// Saves the earlier value instead of assuming false, so scopes can be nested; they must end in
// reverse order of creation.
OpaqueScope::OpaqueScope() : previous_(g_opaque)
{
    g_opaque = true;
}

OpaqueScope::~OpaqueScope()
{
    g_opaque = previous_;
}

TintScope::TintScope() : previous_(g_doubleColour)
{
    g_doubleColour = true;
}

TintScope::~TintScope()
{
    g_doubleColour = previous_;
}

// While this scope is active, a TintScope inside it has no visible effect, because SetStates
// checks signed add first.
SignedAddScope::SignedAddScope() : previous_(g_signedAdd)
{
    g_signedAdd = 1;
}

SignedAddScope::~SignedAddScope()
{
    g_signedAdd = previous_;
}

// Takes a D3DCMP value for the depth test. Passing 0 turns the test off, even inside an outer
// scope that turned it on.
DepthTestScope::DepthTestScope(uint32_t compare) : previous_(g_depthFunc)
{
    g_depthFunc = compare;
}

DepthTestScope::~DepthTestScope()
{
    g_depthFunc = previous_;
}

// The four colours belong to the corners clockwise from top-left. An unusable texture is reported
// as D3DERR_INVALIDCALL before the device is looked at.
HRESULT DrawTexturedQuad(Texture* texture, const RECT* sourceRect, float x, float y, float scaleX, float scaleY,
                         float centreX, float centreY, float rotation, const D3DCOLOR colours[4])
{
    TexVertex quad[4];
    if (!BuildQuad(texture, sourceRect, x, y, scaleX, scaleY, centreX, centreY, rotation, colours, quad))
        return D3DERR_INVALIDCALL;
    Device* device = SetStates(texture, D3DTADDRESS_CLAMP);
    if (!device)
        return E_FAIL;
    // Splits the quad along the diagonal from top-left to bottom-right, which decides how
    // differing corner colours blend across it.
    const TexVertex triangles[6] = {quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]};
    return device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, triangles, sizeof(TexVertex));
}

// Draws many quads of one texture in a single call, so the active scopes apply to the whole batch.
// All vertices are built before anything is drawn: a failure leaves nothing half drawn.
HRESULT DrawTexturedQuads(Texture* texture, const TexturedQuad* quads, size_t count)
{
    if (count == 0)
        return D3D_OK;
    // Separate quads cannot share a strip, so each takes six list vertices: 3 quads make 18
    // vertices and 6 triangles.
    std::vector<TexVertex> triangles(count * 6);
    for (size_t i = 0; i < count; ++i) {
        const TexturedQuad& q = quads[i];
        const D3DCOLOR colours[4] = {q.colour, q.colour, q.colour, q.colour};
        TexVertex quad[4];
        if (!BuildQuad(texture, &q.source, q.x, q.y, q.scaleX, q.scaleY, q.centreX, q.centreY, q.rotation, colours,
                       quad))
            return D3DERR_INVALIDCALL;
        TexVertex* out = triangles.data() + i * 6;
        out[0] = quad[0];
        out[1] = quad[1];
        out[2] = quad[2];
        out[3] = quad[0];
        out[4] = quad[2];
        out[5] = quad[3];
    }
    Device* device = SetStates(texture, D3DTADDRESS_CLAMP);
    if (!device)
        return E_FAIL;
    return device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, uint32_t(count * 2), triangles.data(), sizeof(TexVertex));
}

HRESULT DrawTexturedQuad(Texture* texture, const RECT* sourceRect, float x, float y, float scaleX, float scaleY,
                         float centreX, float centreY, float rotation, D3DCOLOR colour)
{
    const D3DCOLOR colours[4] = {colour, colour, colour, colour};
    return DrawTexturedQuad(texture, sourceRect, x, y, scaleX, scaleY, centreX, centreY, rotation, colours);
}

// Gives the same corners as the single-colour DrawTexturedQuad but sends four strip vertices
// instead of six, split along the other diagonal.
HRESULT DrawTexturedQuadSimple(Texture* texture, const RECT* sourceRect, float x, float y, float scaleX,
                               float scaleY, float centreX, float centreY, float rotation, D3DCOLOR colour)
{
    const D3DCOLOR colours[4] = {colour, colour, colour, colour};
    TexVertex quad[4];
    if (!BuildQuad(texture, sourceRect, x, y, scaleX, scaleY, centreX, centreY, rotation, colours, quad))
        return D3DERR_INVALIDCALL;
    return DrawStrip(texture, quad);
}

HRESULT DrawTexturedRect(Texture* texture, const RECT* sourceRect, float left, float top, float right, float bottom,
                         const D3DCOLOR colours[4])
{
    float tw, th;
    if (!TextureSize(texture, tw, th))
        return D3DERR_INVALIDCALL;
    RECT source = sourceRect ? *sourceRect : RECT{0, 0, int32_t(tw), int32_t(th)};
    const float sw = float(source.right - source.left), sh = float(source.bottom - source.top);
    // The source size is the divisor of the scales below, so an empty source is refused.
    if (sw == 0.0f || sh == 0.0f)
        return D3DERR_INVALIDCALL;
    // Stretches the source to the target: a 64 x 32 source into 128 x 128 pixels gives scales 2
    // and 4. A right edge left of the left edge gives a negative scale and mirrors the image.
    return DrawTexturedQuad(texture, &source, left, top, (right - left) / sw, (bottom - top) / sh, 0.0f, 0.0f, 0.0f,
                            colours);
}

// Lets callers submit their own vertices under the same states and active scopes. With a texture
// the vertices must follow the kTexFvf layout; the result is null without a device.
Device* SetTexturedStates(Texture* texture)
{
    return SetStates(texture, D3DTADDRESS_CLAMP);
}

HRESULT DrawFilledRect(float left, float top, float right, float bottom, D3DCOLOR colour)
{
    // Moves the edges half a pixel before the pixel centres, so right and bottom are exclusive: 10
    // to 12 becomes 9.5 to 11.5 and covers columns 10 and 11.
    left -= 0.5f, top -= 0.5f, right -= 0.5f, bottom -= 0.5f;
    const ColourVertex strip[] = {At(left, top, colour), At(right, top, colour), At(left, bottom, colour),
                                  At(right, bottom, colour)};
    return DrawColoured(D3DPT_TRIANGLESTRIP, 2, strip);
}

HRESULT DrawRectOutline(float left, float top, float right, float bottom, D3DCOLOR colour)
{
    // Right and bottom are exclusive, so the lines move onto the last pixels inside: 10 to 20
    // draws columns 10 and 19. Lines run through pixel centres and need no half-pixel shift.
    right -= 1.0f, bottom -= 1.0f;
    const ColourVertex outline[] = {At(left, top, colour), At(right, top, colour), At(right, bottom, colour),
                                    At(left, bottom, colour), At(left, top, colour)};
    return DrawColoured(D3DPT_LINESTRIP, 4, outline);
}

HRESULT DrawLine(float x1, float y1, float x2, float y2, D3DCOLOR colour)
{
    const ColourVertex line[] = {At(x1, y1, colour), At(x2, y2, colour)};
    return DrawColoured(D3DPT_LINELIST, 1, line);
}

HRESULT DrawArrow(float x1, float y1, float x2, float y2, D3DCOLOR colour)
{
    // Direction from the tip (x2, y2) back to the start; the two head strokes leave the tip 30
    // degrees to either side of it, 15 pixels long. From (0, 0) to (100, 0) they end near (87,
    // 7.5) and (87, -7.5). With equal end points atan2 gives 0 and the head opens to the right.
    const float back = std::atan2(y1 - y2, x1 - x2);
    const float spread = 30.0f * kPi / 180.0f;
    std::vector<ColourVertex> lines = {At(x1, y1, colour), At(x2, y2, colour)};
    for (float side : {-spread, spread}) {
        lines.push_back(At(x2, y2, colour));
        lines.push_back(At(x2 + 15.0f * std::cos(back + side), y2 + 15.0f * std::sin(back + side), colour));
    }
    return DrawColoured(D3DPT_LINELIST, 3, lines);
}

HRESULT DrawCircle(float radius, float x, float y, D3DCOLOR colour)
{
    std::vector<ColourVertex> points;
    // 50 steps of 7.2 degrees make 360, and the 51st point repeats the first to close the circle.
    // The line count passed below depends on this number.
    for (int i = 0; i <= 50; ++i) {
        const float a = float(i) * 7.2f * kPi / 180.0f;
        points.push_back(At(x + radius * std::cos(a), y + radius * std::sin(a), colour));
    }
    return DrawColoured(D3DPT_LINESTRIP, 50, points);
}

HRESULT DrawFilledCircle(float radius, float x, float y, D3DCOLOR colour)
{
    // The fan starts at the centre, followed by 51 rim points for 50 triangles. The half-pixel
    // shift matches the other filled shapes.
    std::vector<ColourVertex> fan = {At(x - 0.5f, y - 0.5f, colour)};
    for (int i = 0; i <= 50; ++i) {
        const float a = float(i) * 7.2f * kPi / 180.0f;
        fan.push_back(At(x - 0.5f + radius * std::cos(a), y - 0.5f + radius * std::sin(a), colour));
    }
    return DrawColoured(D3DPT_TRIANGLEFAN, 50, fan);
}

HRESULT DrawTexturedRing(Texture* texture, float innerRadius, float outerRadius, D3DCOLOR colour, float startAngle,
                         float x, float y)
{
    // An empty ring counts as success. The negated comparisons also catch NaN radii.
    if (!(innerRadius < outerRadius) || !(outerRadius > 0.0f))
        return D3D_OK;
    constexpr int kSegments = 100;
    std::vector<TexVertex> strip;
    strip.reserve(2 * (kSegments + 1));
    for (int i = 0; i <= kSegments; ++i) {
        const float a = startAngle + float(i) * 3.6f * kPi / 180.0f;
        // The texture runs once around the ring: u goes from 0 to 1 with the angle, v is 0 on the
        // inner edge and 1 on the outer.
        const float c = std::cos(a), s = std::sin(a), u = float(i) / kSegments;
        strip.push_back({x + innerRadius * c, y + innerRadius * s, 0.0f, 1.0f, colour, u, 0.0f});
        strip.push_back({x + outerRadius * c, y + outerRadius * s, 0.0f, 1.0f, colour, u, 1.0f});
    }
    // Wrapping lets filtering at u = 1 continue into the texture's first column, where the ring
    // closes on itself.
    Device* device = SetStates(texture, D3DTADDRESS_WRAP);
    if (!device)
        return E_FAIL;
    return device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2 * kSegments, strip.data(), sizeof(TexVertex));
}

// Copies the pixels whose clockwise angle from straight up is below angle (radians) and leaves the
// rest of the target as it was. Pixels move as 32-bit words without conversion, so both textures
// need the same 32-bit layout and must be lockable.
bool PieCopyTexture(Texture* source, Texture* target, float centreX, float centreY, float angle)
{
    D3DSURFACE_DESC sd, td;
    if (!source || !target || FAILED(source->GetLevelDesc(0, &sd)) || FAILED(target->GetLevelDesc(0, &td)))
        return false;
    D3DLOCKED_RECT from, to;
    if (FAILED(source->LockRect(0, &from, nullptr, D3DLOCK_READONLY)))
        return false;
    if (FAILED(target->LockRect(0, &to, nullptr, 0))) {
        // The source is already locked here and must be released before giving up.
        source->UnlockRect(0);
        return false;
    }
    const uint32_t w = std::min(sd.Width, td.Width), h = std::min(sd.Height, td.Height);
    const float full = 2.0f * kPi;
    for (uint32_t py = 0; py < h; ++py) {
        // Pitch is in bytes and may be larger than the row's pixels, so rows are stepped through a
        // byte pointer.
        const auto* in = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(from.pBits) + py * from.Pitch);
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(to.pBits) + py * to.Pitch);
        for (uint32_t px = 0; px < w; ++px) {
            // Clockwise from straight up, in 0 .. 2 pi.
            float a = std::atan2(float(px) + 0.5f - centreX, centreY - float(py) - 0.5f);
            // atan2 is negative for the left half: a pixel straight left of the centre gives
            // -pi/2, which becomes 3/2 pi.
            if (a < 0.0f)
                a += full;
            // A full turn is tested separately because a tiny negative angle plus 2 pi can round
            // to 2 pi itself and fail the comparison. An angle of 0 or less copies nothing.
            if (angle >= full || a < angle)
                out[px] = in[px];
        }
    }
    target->UnlockRect(0);
    source->UnlockRect(0);
    return true;
}

// Computes the whole-pixel rectangle around a scaled and rotated width x height area. The angle is
// in degrees, unlike the radians of the quad functions.
void TransformedBounds(float scaleX, float scaleY, float angleDegrees, RECT* out, bool centred, int width,
                       int height, int x, int y)
{
    if (!out)
        return;
    const float a = angleDegrees * kPi / 180.0f, c = std::cos(a), s = std::sin(a);
    const float w = float(width) * scaleX, h = float(height) * scaleY;
    // Centred, the area turns about its middle, which lies at (x, y); otherwise it turns about its
    // top-left corner.
    const float ox = centred ? w / 2.0f : 0.0f, oy = centred ? h / 2.0f : 0.0f;
    const float corners[4][2] = {{-ox, -oy}, {w - ox, -oy}, {w - ox, h - oy}, {-ox, h - oy}};
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (const auto& p : corners) {
        const float tx = p[0] * c - p[1] * s, ty = p[0] * s + p[1] * c;
        minX = std::min(minX, tx), maxX = std::max(maxX, tx);
        minY = std::min(minY, ty), maxY = std::max(maxY, ty);
    }
    // The small tolerance keeps rounding noise from adding a pixel. A 10 x 20 area turned 90
    // degrees about its corner has a minY slightly below 0, which floor alone would make -1; here
    // the result at (0, 0) is left -20, top 0, right 0, bottom 10.
    out->left = x + int32_t(std::floor(minX + 1e-4f));
    out->top = y + int32_t(std::floor(minY + 1e-4f));
    out->right = x + int32_t(std::ceil(maxX - 1e-4f));
    out->bottom = y + int32_t(std::ceil(maxY - 1e-4f));
}

} // namespace Draw2D
