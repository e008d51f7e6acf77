#include "media/KeptPicture.h"

#include "media/DXManager.h"
#include "media/Draw2D.h"
#include "platform/gfx/Device.h"

#include <cstring>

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

// Whether the draw writes every pixel of the target with values that do not depend on it.
bool ReplacesWholeTarget(const Key& k)
{
    const DWORD* rs = k.renderStates;
    const D3DVIEWPORT9& v = k.viewport;
    return (k.format == D3DFMT_A8R8G8B8 || k.format == D3DFMT_X8R8G8B8) && rs[D3DRS_ALPHABLENDENABLE] == 0
           && rs[D3DRS_ALPHATESTENABLE] == 0 && rs[D3DRS_ZENABLE] == D3DZB_FALSE && rs[D3DRS_STENCILENABLE] == 0
           && rs[D3DRS_COLORWRITEENABLE] == 0xF && rs[D3DRS_FILLMODE] == D3DFILL_SOLID
           && k.stageStates[1][D3DTSS_COLOROP] == D3DTOP_DISABLE && v.X == 0 && v.Y == 0 && v.Width == k.width
           && v.Height == k.height && k.rect[0] <= 0.0f && k.rect[1] <= 0.0f && k.rect[2] >= float(k.width)
           && k.rect[3] >= float(k.height);
}

struct CopyVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};

} // namespace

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

    // Draws the kept pixels over the whole target, texel for pixel.
    HRESULT Copy(Device& device) const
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
    Key key;
};

KeptPicture::KeptPicture() = default;
KeptPicture::~KeptPicture() = default;

HRESULT KeptPicture::DrawTexturedRect(Texture* texture, const RECT* sourceRect, float left, float top, float right,
                                      float bottom, const D3DCOLOR colours[4])
{
    const auto drawn = [&] { return Draw2D::DrawTexturedRect(texture, sourceRect, left, top, right, bottom, colours); };
    Device* device = Draw2D::SetTexturedStates(texture);
    Ref<Surface> target;
    D3DSURFACE_DESC textureDesc;
    if (!device || !texture || FAILED(texture->GetLevelDesc(0, &textureDesc))
        || FAILED(device->GetRenderTarget(0, target.out())))
        return drawn();
    const DeviceState states = device->CaptureState();
    Key key;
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
    if (!ReplacesWholeTarget(key))
        return drawn();

    if (!kept_)
        kept_ = std::make_unique<Kept>();
    Kept& kept = *kept_;
    if (kept.surface && (kept.key.width != key.width || kept.key.height != key.height))
        kept.OnDeviceLost();
    if (!kept.surface) {
        if (FAILED(device->CreateTexture(key.width, key.height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                         D3DPOOL_DEFAULT, kept.surface.out())))
            return drawn();
        kept.surface->ReuseSampledRows(false); // copied texel for pixel: read in place
    }
    if (!kept.valid || !(kept.key == key)) {
        kept.valid = false;
        Ref<Surface> level;
        if (FAILED(kept.surface->GetSurfaceLevel(0, level.out())) || FAILED(device->SetRenderTarget(0, level.get())))
            return drawn();
        const HRESULT made = drawn();
        device->SetRenderTarget(0, target.get());
        device->ApplyState(states);
        if (FAILED(made))
            return made;
        kept.key = key;
        kept.valid = true;
        ++redraws_;
    }
    const HRESULT copied = kept.Copy(*device);
    device->ApplyState(states); // as the draw leaves them
    if (FAILED(copied))
        return drawn();
    ++copies_;
    return copied;
}
