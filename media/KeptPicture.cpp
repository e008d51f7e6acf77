#include "media/KeptPicture.h"

#include "media/DXManager.h"
#include "media/Draw2D.h"
#include "platform/gfx/Device.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using namespace gfx;

namespace {

// Everything the kept pixels were made from.
struct Key {
    Texture* texture = nullptr;
    uint64_t serial = 0, generation = 0;
    RECT source{};
    float rect[4] = {};
    D3DCOLOR colours[4] = {};
    Surface* target = nullptr;
    uint32_t width = 0, height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    DWORD renderStates[D3DRS_COUNT] = {};
    DWORD stageStates[2][D3DTSS_COUNT] = {};
    DWORD samplerStates[2][D3DSAMP_COUNT] = {};
    D3DVIEWPORT9 viewport{};

    bool operator==(const Key& o) const
    {
        return texture == o.texture && serial == o.serial && generation == o.generation
               && std::memcmp(&source, &o.source, sizeof source) == 0 && std::memcmp(rect, o.rect, sizeof rect) == 0
               && std::memcmp(colours, o.colours, sizeof colours) == 0 && target == o.target && width == o.width
               && height == o.height && format == o.format
               && std::memcmp(renderStates, o.renderStates, sizeof renderStates) == 0
               && std::memcmp(stageStates, o.stageStates, sizeof stageStates) == 0
               && std::memcmp(samplerStates, o.samplerStates, sizeof samplerStates) == 0
               && std::memcmp(&viewport, &o.viewport, sizeof viewport) == 0;
    }
};

// Whether the draw writes the target's colours plainly: no depth or stencil test, every
// channel, one texture stage, over the whole target's viewport.
bool WritesPlainly(const Key& k)
{
    const DWORD* rs = k.renderStates;
    const D3DVIEWPORT9& v = k.viewport;
    return rs[D3DRS_ZENABLE] == D3DZB_FALSE && rs[D3DRS_STENCILENABLE] == 0 && rs[D3DRS_COLORWRITEENABLE] == 0xF
           && rs[D3DRS_FILLMODE] == D3DFILL_SOLID && k.stageStates[1][D3DTSS_COLOROP] == D3DTOP_DISABLE && v.X == 0
           && v.Y == 0 && v.Width == k.width && v.Height == k.height;
}

// Whether the draw writes every pixel of the target with values that do not depend on it.
bool ReplacesWholeTarget(const Key& k)
{
    const DWORD* rs = k.renderStates;
    return (k.format == D3DFMT_A8R8G8B8 || k.format == D3DFMT_X8R8G8B8) && rs[D3DRS_ALPHABLENDENABLE] == 0
           && rs[D3DRS_ALPHATESTENABLE] == 0 && WritesPlainly(k) && k.rect[0] <= 0.0f && k.rect[1] <= 0.0f
           && k.rect[2] >= float(k.width) && k.rect[3] >= float(k.height);
}

struct CopyVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};

// Whether a picture drawn over the kept one gives the same colours in the kept surface as
// in the target: nothing but the source decides what it writes, or it blends by the
// source's alpha alone (the kept surface keeps an alpha of its own where an opaque target
// keeps 255; the copy writes the target's alpha either way).
bool DrawsAlikeOver(const Key& k, const Key& base)
{
    const DWORD* rs = k.renderStates;
    const bool blendAlike = rs[D3DRS_ALPHABLENDENABLE] == 0
                            || (rs[D3DRS_SRCBLEND] == D3DBLEND_SRCALPHA && rs[D3DRS_DESTBLEND] == D3DBLEND_INVSRCALPHA
                                && rs[D3DRS_BLENDOP] == D3DBLENDOP_ADD);
    return k.texture && k.target == base.target && k.width == base.width && k.height == base.height
           && k.format == base.format && blendAlike && WritesPlainly(k);
}

// The key of a textured rectangle drawn now with the device's states.
bool MakeKey(Device& device, Texture* texture, const RECT* sourceRect, float left, float top, float right,
             float bottom, const D3DCOLOR colours[4], Key& key, DeviceState& states)
{
    Ref<Surface> target;
    D3DSURFACE_DESC textureDesc;
    if (!texture || FAILED(texture->GetLevelDesc(0, &textureDesc)) || FAILED(device.GetRenderTarget(0, target.out())))
        return false;
    states = device.CaptureState();
    key.texture = texture;
    key.serial = texture->Serial();
    key.generation = texture->Level(0)->Generation();
    key.source = sourceRect ? *sourceRect : RECT{0, 0, int32_t(textureDesc.Width), int32_t(textureDesc.Height)};
    const float rect[4] = {left, top, right, bottom};
    std::memcpy(key.rect, rect, sizeof rect);
    std::memcpy(key.colours, colours, sizeof key.colours);
    key.target = target.get();
    key.width = target->Width();
    key.height = target->Height();
    key.format = target->Format();
    std::memcpy(key.renderStates, states.renderStates, sizeof key.renderStates);
    std::memcpy(key.stageStates, states.stageStates, sizeof key.stageStates);
    std::memcpy(key.samplerStates, states.samplerStates, sizeof key.samplerStates);
    key.viewport = states.viewport;
    return true;
}

HRESULT DrawKeyed(const Key& key)
{
    return Draw2D::DrawTexturedRect(key.texture, &key.source, key.rect[0], key.rect[1], key.rect[2], key.rect[3],
                                    key.colours);
}

} // namespace

// A picture drawn over the kept one: its key and the device's states for it.
struct KeptPicture::Over {
    Key key;
    DeviceState states;
};

// The kept picture of the frame being drawn, waiting for what is drawn over it.
struct KeptPicture::Open {
    Key key;
    DeviceState states;
    std::vector<Over> overs;
};

struct KeptPicture::Kept final : IDeviceObject {
    Kept() { DXManager::RegisterDeviceObject(this); }
    ~Kept() override { DXManager::UnregisterDeviceObject(this); }
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;

    HRESULT OnDeviceLost() override
    {
        surface.reset();
        valid = false;
        return D3D_OK;
    }
    void OnDeviceRestored() override {}

    // Draws the kept pixels over the whole target, texel for pixel: only where the target's
    // pixels may differ from them when it holds them from an earlier copy (Device::
    // RestoreBackdrop), noted as holding them after a copy.
    HRESULT Copy(Device& device) const
    {
        SetCopyStates(device);
        if (device.RestoreBackdrop(surface.get(), version))
            return D3D_OK;
        const HRESULT drawn = DrawCopy(device);
        if (SUCCEEDED(drawn))
            device.NoteBackdrop(surface.get(), version);
        return drawn;
    }
    void SetCopyStates(Device& device) const
    {
        device.SetTexture(0, surface.get());
        device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device.SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device.SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        device.SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    }
    HRESULT DrawCopy(Device& device) const
    {
        const float right = float(key.width) - 0.5f, bottom = float(key.height) - 0.5f;
        const CopyVertex tl{-0.5f, -0.5f, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
        const CopyVertex tr{right, -0.5f, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f};
        const CopyVertex br{right, bottom, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0f};
        const CopyVertex bl{-0.5f, bottom, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f};
        const CopyVertex triangles[6] = {tl, tr, br, tl, br, bl};
        return device.DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, triangles, sizeof(CopyVertex));
    }

    Ref<Texture> surface;
    bool valid = false;
    uint64_t version = 0; // counts the pictures made into the surface
    Key key;
    std::vector<Key> overs;
};

KeptPicture::KeptPicture() = default;
KeptPicture::~KeptPicture() = default;

HRESULT KeptPicture::DrawTexturedRect(Texture* texture, const RECT* sourceRect, float left, float top, float right,
                                      float bottom, const D3DCOLOR colours[4])
{
    if (open_)
        Close(); // a frame whose pictures over it never came
    const auto drawn = [&] { return Draw2D::DrawTexturedRect(texture, sourceRect, left, top, right, bottom, colours); };
    Device* device = Draw2D::SetTexturedStates(texture);
    auto open = std::make_unique<Open>();
    if (!device || !MakeKey(*device, texture, sourceRect, left, top, right, bottom, colours, open->key, open->states)
        || !ReplacesWholeTarget(open->key))
        return drawn();
    open_ = std::move(open);
    if (overlaid_)
        return D3D_OK; // made with what is drawn over it, at Close
    return Close();
}

bool KeptPicture::DrawOver(Texture* texture, const RECT* sourceRect, float left, float top, float right, float bottom,
                           const D3DCOLOR colours[4])
{
    if (!open_)
        return false;
    Device* device = Draw2D::SetTexturedStates(texture);
    Over over;
    if (!device || !MakeKey(*device, texture, sourceRect, left, top, right, bottom, colours, over.key, over.states)
        || !DrawsAlikeOver(over.key, open_->key)) {
        Close(); // the kept picture first, then this one as it is
        return false;
    }
    open_->overs.push_back(std::move(over));
    return true;
}

HRESULT KeptPicture::Close()
{
    if (!open_)
        return D3D_OK;
    const std::unique_ptr<Open> open = std::move(open_);
    Device* device = DXManager::GetDevice();
    if (!device)
        return D3DERR_INVALIDCALL;
    const DeviceState now = device->CaptureState();
    const auto drawnStraight = [&] {
        device->ApplyState(open->states);
        HRESULT result = DrawKeyed(open->key);
        for (const Over& over : open->overs) {
            device->ApplyState(over.states);
            const HRESULT made = DrawKeyed(over.key);
            result = FAILED(result) ? result : made;
        }
        device->ApplyState(now);
        return result;
    };
    Ref<Surface> target = Ref<Surface>::Share(open->key.target);
    const Key& key = open->key;
    if (!kept_)
        kept_ = std::make_unique<Kept>();
    Kept& kept = *kept_;
    if (kept.surface && (kept.key.width != key.width || kept.key.height != key.height))
        kept.OnDeviceLost();
    if (!kept.surface) {
        if (FAILED(device->CreateTexture(key.width, key.height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                         D3DPOOL_DEFAULT, kept.surface.out())))
            return drawnStraight();
        kept.surface->ReuseSampledRows(false); // copied texel for pixel: read in place
    }
    const bool oversSame = kept.overs.size() == open->overs.size()
                           && std::equal(open->overs.begin(), open->overs.end(), kept.overs.begin(),
                                         [](const Over& over, const Key& k) { return over.key == k; });
    if (!kept.valid || !(kept.key == key) || !oversSame) {
        kept.valid = false;
        Ref<Surface> level;
        if (FAILED(kept.surface->GetSurfaceLevel(0, level.out())) || FAILED(device->SetRenderTarget(0, level.get())))
            return drawnStraight();
        const HRESULT made = drawnStraight();
        device->SetRenderTarget(0, target.get());
        device->ApplyState(now);
        if (FAILED(made))
            return made;
        kept.key = key;
        kept.overs.clear();
        for (const Over& over : open->overs)
            kept.overs.push_back(over.key);
        kept.valid = true;
        ++kept.version;
        ++redraws_;
    }
    device->ApplyState(open->states);
    const HRESULT copied = kept.Copy(*device);
    device->ApplyState(now);
    if (FAILED(copied))
        return drawnStraight();
    ++copies_;
    return copied;
}
