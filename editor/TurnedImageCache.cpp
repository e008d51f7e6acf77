#include "editor/TurnedImageCache.h"

#include "media/DXManager.h"
#include "media/Draw2D.h"
#include "platform/gfx/Device.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kQuarterTurnRadians = 1.5707963267948966;
// How far from a whole quarter turn a rotation may lie (radians): whole degrees in floats
// miss it by far less; a corner a thousand pixels out moves by a thousandth of a pixel.
constexpr double kQuarterTurnTolerance = 1.0e-6;

// A position in the device's snapped units (1/256 pixel), as the rasteriser snaps it.
int64_t SnappedSubpixel(float value)
{
    return static_cast<int64_t>(std::floor(static_cast<double>(value) * 256.0 + 0.5));
}

// The snapped edges lie half a pixel before pixel centres and `pixels` apart: each pixel
// centre then lands on a texel centre.
bool EdgesOnTexelCentres(float low, float high, int32_t pixels)
{
    const int64_t a = SnappedSubpixel(low), b = SnappedSubpixel(high);
    return ((a % 256) + 256) % 256 == 128 && b - a == int64_t(pixels) * 256;
}

} // namespace

bool TurnedImageCache::QuarterTurn(float rotation, float scaleX, float scaleY, Orientation& out)
{
    if (!std::isfinite(rotation) || scaleX == 0.0f || scaleY == 0.0f)
        return false;
    const double turns = static_cast<double>(rotation) / kQuarterTurnRadians;
    const double whole = std::nearbyint(turns);
    if (std::fabs(static_cast<double>(rotation) - whole * kQuarterTurnRadians) > kQuarterTurnTolerance || std::fabs(whole) > 1.0e6)
        return false;
    const int k = ((static_cast<int>(whole) % 4) + 4) % 4;
    static constexpr int kCos[4] = {1, 0, -1, 0};
    static constexpr int kSin[4] = {0, 1, 0, -1};
    const int gx = scaleX < 0.0f ? -1 : 1, gy = scaleY < 0.0f ? -1 : 1;
    // Draw2D turns (lx, ly) to (lx cos - ly sin, lx sin + ly cos).
    out.xx = kCos[k] * gx;
    out.xy = -kSin[k] * gy;
    out.yx = kSin[k] * gx;
    out.yy = kCos[k] * gy;
    return true;
}

void TurnedImageCache::Clear()
{
    turned_.clear();
    device_ = nullptr;
}

gfx::Texture* TurnedImageCache::Turned(gfx::Device& device, gfx::Texture* texture, const gfx::RECT& source,
                                       const Orientation& o)
{
    const Key key{texture, source.left, source.top, source.right, source.bottom, o.Code()};
    if (auto found = turned_.find(key); found != turned_.end())
        return found->second.turned.get();
    Entry& entry = turned_[key];
    entry.source = gfx::Ref<gfx::Texture>::Share(texture);

    gfx::D3DSURFACE_DESC desc{};
    if (gfx::FAILED(texture->GetLevelDesc(0, &desc)) ||
        desc.Format != gfx::D3DFMT_A8R8G8B8 || source.left < 0 || source.top < 0 || source.right <= source.left ||
        source.bottom <= source.top || source.right > int32_t(desc.Width) || source.bottom > int32_t(desc.Height)) {
            return nullptr;
    }
    const int32_t w = source.right - source.left, h = source.bottom - source.top;
    // Corners of the rectangle turned; the copy's texel (i', j') holds the texel whose
    // centre turns onto it. In doubled units everything stays whole.
    const int32_t minX = std::min({0, o.xx * w, o.xy * h, o.xx * w + o.xy * h});
    const int32_t minY = std::min({0, o.yx * w, o.yy * h, o.yx * w + o.yy * h});
    const int32_t turnedW = o.xx != 0 ? w : h, turnedH = o.xx != 0 ? h : w;

    gfx::Ref<gfx::Texture> made;
    if (gfx::FAILED(device.CreateTexture(uint32_t(turnedW), uint32_t(turnedH), 1, 0, gfx::D3DFMT_A8R8G8B8,
                                         gfx::D3DPOOL_MANAGED, made.out())))
        return nullptr;
    gfx::D3DLOCKED_RECT from{}, to{};
    if (gfx::FAILED(texture->LockRect(0, &from, nullptr, gfx::D3DLOCK_READONLY)) || !from.pBits)
        return nullptr;
    if (gfx::FAILED(made->LockRect(0, &to, nullptr, 0)) || !to.pBits) {
        texture->UnlockRect(0);
        return nullptr;
    }
    for (int32_t j = 0; j < h; ++j) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(from.pBits) + size_t(source.top + j) * from.Pitch) +
            source.left;
        for (int32_t i = 0; i < w; ++i) {
            const int32_t dx = o.xx * (2 * i + 1) + o.xy * (2 * j + 1) - 2 * minX;
            const int32_t dy = o.yx * (2 * i + 1) + o.yy * (2 * j + 1) - 2 * minY;
            auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(to.pBits) + size_t((dy - 1) / 2) * to.Pitch);
            out[(dx - 1) / 2] = row[i];
        }
    }
    made->UnlockRect(0);
    texture->UnlockRect(0);
    entry.turned = std::move(made);
    return entry.turned.get();
}

bool TurnedImageCache::Draw(gfx::Texture* texture, const gfx::RECT& source, float pivotX, float pivotY, float x,
                            float y, float scaleX, float scaleY, float rotation, gfx::D3DCOLOR colour)
{
    Orientation o;
    if (!texture || !QuarterTurn(rotation, scaleX, scaleY, o) || o.Upright())
        return false;
    gfx::Device* device = DXManager::GetDevice();
    if (!device)
        return false;
    if (device_ != device) {
        turned_.clear();
        device_ = device;
    }
    const int32_t w = source.right - source.left, h = source.bottom - source.top;
    if (w <= 0 || h <= 0)
        return false;
    // The pivot and scale of the upright copy.
    const int32_t minX = std::min({0, o.xx * w, o.xy * h, o.xx * w + o.xy * h});
    const int32_t minY = std::min({0, o.yx * w, o.yy * h, o.yx * w + o.yy * h});
    const float pivotTurnedX = static_cast<float>(o.xx) * pivotX + static_cast<float>(o.xy) * pivotY - float(minX);
    const float pivotTurnedY = static_cast<float>(o.yx) * pivotX + static_cast<float>(o.yy) * pivotY - float(minY);
    const int32_t turnedW = o.xx != 0 ? w : h, turnedH = o.xx != 0 ? h : w;
    const float ax = std::fabs(o.xx != 0 ? scaleX : scaleY), ay = std::fabs(o.yy != 0 ? scaleY : scaleX);
    // Where Draw2D puts the upright copy's edges (pixel centres on integers).
    const float left = x + (0.0f - pivotTurnedX) * ax - 0.5f, right = x + (float(turnedW) - pivotTurnedX) * ax - 0.5f;
    const float top = y + (0.0f - pivotTurnedY) * ay - 0.5f, bottom = y + (float(turnedH) - pivotTurnedY) * ay - 0.5f;
    if (!EdgesOnTexelCentres(left, right, turnedW) || !EdgesOnTexelCentres(top, bottom, turnedH))
        return false;
    // Only the first level is read, as the device reads it without a mip filter.
    gfx::DWORD mipFilter = gfx::D3DTEXF_NONE;
    if (texture->GetLevelCount() > 1 &&
        (gfx::FAILED(device->GetSamplerState(0, gfx::D3DSAMP_MIPFILTER, &mipFilter)) || mipFilter != gfx::D3DTEXF_NONE))
        return false;
    gfx::Texture* turned = Turned(*device, texture, source, o);
    if (!turned)
        return false;
    Draw2D::DrawTexturedQuad(turned, nullptr, x, y, ax, ay, pivotTurnedX, pivotTurnedY, 0.0f, colour);
    return true;
}
