/*
 * Renders a clipped set of draws through a cache held as pixels and device states. Draw computes a
 * key from the caller's key, the target, the starting states and the clip rectangle, then takes
 * one of three paths: copy the kept pixels, make the draws directly, or make them twice on a
 * scratch texture to learn which pixels they decide. A successful trial fills the cache and calls
 * Draw again, so the first frame goes through the same copy as later ones. Losing the device
 * empties the cache.
 */
#include "media/KeptOverlay.h"

#include "media/DXManager.h"
#include "platform/gfx/Device.h"

#include <algorithm>
#include <cstring>

using namespace gfx;

namespace {

// The two differ in every colour bit, so a pixel the draws leave alone reads 000000 in one run and
// FFFFFF in the other.
constexpr D3DCOLOR kOverlayBackgrounds[2] = {0xFF000000u, 0xFFFFFFFFu};
constexpr uint32_t kOverlayColourBits = 0x00FFFFFFu;

// Rounds the size up to whole 64-bit words and zero-fills the tail, so equal values give equal
// words: 16 bytes take 2 words, 20 bytes take 3 with the last 4 bytes zero.
template <typename T>
void AppendKeyWords(std::vector<uint64_t>& key, const T& value)
{
    const size_t at = key.size();
    key.resize(at + (sizeof value + 7) / 8, 0);
    std::memcpy(key.data() + at, &value, sizeof value);
}

// The caller's key with the target and the states the draws start from.
std::vector<uint64_t> OverlayKey(const std::vector<uint64_t>& key, const Surface& target, const DeviceState& states)
{
    std::vector<uint64_t> full = key;
    // The target is known by its address, with its size packed beside it: width in the high 32
    // bits, height in the low.
    full.push_back(uint64_t(reinterpret_cast<uintptr_t>(&target)));
    full.push_back(uint64_t(target.Width()) << 32 | target.Height());
    AppendKeyWords(full, states.renderStates);
    AppendKeyWords(full, states.stageStates);
    AppendKeyWords(full, states.samplerStates);
    AppendKeyWords(full, states.viewport);
    return full;
}

// The field order must match the FVF set in Draw (position with rhw, diffuse, one texture
// coordinate pair), and its size is the stride.
struct OverlayVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};

// The pixels of a locked surface within rect, row after row.
std::vector<uint32_t> SurfacePixels(Surface& surface, const RECT& rect)
{
    std::vector<uint32_t> pixels;
    D3DLOCKED_RECT locked;
    // A failed lock gives an empty vector, which Draw notices by its size and treats as a refusal.
    if (FAILED(surface.LockRect(&locked, &rect, D3DLOCK_READONLY)))
        return pixels;
    const size_t width = size_t(rect.right - rect.left);
    pixels.resize(width * size_t(rect.bottom - rect.top));
    // Rows are copied one at a time because Pitch may exceed width * 4.
    for (int32_t y = 0; y < rect.bottom - rect.top; ++y)
        std::memcpy(pixels.data() + size_t(y) * width, static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch,
                    width * 4);
    surface.UnlockRect();
    return pixels;
}

bool SameViewport(const D3DVIEWPORT9& a, const D3DVIEWPORT9& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// draw() clipped to the viewport clip; the viewport it started with back unless draw() set
// another.
void DrawClipped(Device& device, const D3DVIEWPORT9& clip, const D3DVIEWPORT9& before,
                 const std::function<void()>& draw)
{
    device.SetViewport(&clip);
    draw();
    D3DVIEWPORT9 now;
    device.GetViewport(&now);
    // A viewport set by draw() that equals clip cannot be told from an untouched one, so it is
    // replaced too.
    if (SameViewport(now, clip))
        device.SetViewport(&before);
}

} // namespace

struct KeptOverlay::Kept final : IDeviceObject {
    Kept() { DXManager::RegisterDeviceObject(this); }
    ~Kept() override { DXManager::UnregisterDeviceObject(this); }
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;

    HRESULT OnDeviceLost() override
    {
        // Both textures go together, because Draw takes the presence of scratch to mean that copy
        // exists as well.
        scratch.reset();
        copy.reset();
        Forget();
        return D3D_OK;
    }
    void OnDeviceRestored() override {}
    void Forget()
    {
        valid = false;
        key.clear();
        refusedKey.clear();
        after = DeviceState{};
    }

    Ref<Texture> scratch; // the target's format: the draws are made here
    Ref<Texture> copy;    // the kept pixels, alpha 255, the others clear
    uint32_t width = 0, height = 0;
    bool valid = false;
    // key describes the kept pixels and counts only while valid is set; refusedKey is the last key
    // whose trial was turned down.
    std::vector<uint64_t> key, refusedKey;
    RECT box{};         // the kept pixels' bounds
    DeviceState after;  // the states the draws leave
};

// Defined here, where Kept is complete, as the unique_ptr needs for deleting it.
KeptOverlay::KeptOverlay() = default;
KeptOverlay::~KeptOverlay() = default;

// draw() runs no times for a copy, once when made directly, twice when kept and three times when
// refused, so it must give the same result on each call and have no other effect the caller counts
// on.
void KeptOverlay::Draw(const RECT& bounds, const std::vector<uint64_t>& key, const std::function<void()>& draw)
{
    Device* device = DXManager::GetDevice();
    Ref<Surface> target;
    if (!device || FAILED(device->GetRenderTarget(0, target.out())) || !target) {
        draw();
        return;
    }
    const DeviceState states = device->CaptureState();
    const D3DVIEWPORT9& vp = states.viewport;
    RECT clip{std::max(bounds.left, int32_t(vp.X)), std::max(bounds.top, int32_t(vp.Y)),
              std::min(bounds.right, int32_t(vp.X + vp.Width)), std::min(bounds.bottom, int32_t(vp.Y + vp.Height))};
    // Rectangles that do not meet would give a negative width, which turns huge as unsigned. With
    // bounds 500..600 and a viewport 0..400, right becomes 400 and is raised to 500, width 0.
    clip.right = std::max(clip.right, clip.left);
    clip.bottom = std::max(clip.bottom, clip.top);
    const D3DVIEWPORT9 clipView{uint32_t(clip.left), uint32_t(clip.top), uint32_t(clip.right - clip.left),
                                uint32_t(clip.bottom - clip.top), vp.MinZ, vp.MaxZ};
    const auto drawn = [&] { DrawClipped(*device, clipView, vp, draw); };
    // The trial clears colour only, so with depth or stencil on the second run could meet what the
    // first one wrote.
    if (!keeping_ || target->Format() != D3DFMT_X8R8G8B8 || states.renderStates[D3DRS_ZENABLE] != D3DZB_FALSE
        || states.renderStates[D3DRS_STENCILENABLE] != 0 || clip.right == clip.left || clip.bottom == clip.top) {
        drawn();
        return;
    }
    if (!kept_)
        kept_ = std::make_unique<Kept>();
    Kept& kept = *kept_;
    // Bound textures are not in this key, so the caller's key must change with whatever else
    // alters the picture.
    std::vector<uint64_t> full = OverlayKey(key, *target, states);
    AppendKeyWords(full, clip);
    if (kept.valid && kept.key == full) {
        // The kept pixels, point for point, where the draws decided them.
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        // Kept pixels have alpha 255 and pass the test against 0; the others have alpha 0 and
        // fail, leaving the frame as it is.
        device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
        device->SetRenderState(D3DRS_ALPHAREF, 0);
        device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
        device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
        device->SetTexture(0, kept.copy.get());
        device->SetTexture(1, nullptr);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        const D3DVIEWPORT9 whole{0, 0, kept.width, kept.height, 0.0f, 1.0f};
        device->SetViewport(&whole);
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        const RECT& b = kept.box;
        const float w = float(kept.width), h = float(kept.height);
        // Pixel centres lie on whole coordinates, hence the half-pixel shift. At width 800, x =
        // 100 gives position 99.5 and u = 0.125, so pixel 100 samples the centre of texel 100.
        const auto at = [&](int32_t x, int32_t y) {
            return OverlayVertex{float(x) - 0.5f, float(y) - 0.5f, 0.0f, 1.0f, 0xFFFFFFFFu, float(x) / w, float(y) / h};
        };
        const OverlayVertex triangles[6] = {at(b.left, b.top),     at(b.right, b.top), at(b.right, b.bottom),
                                         at(b.left, b.top),     at(b.right, b.bottom), at(b.left, b.bottom)};
        // The box is empty when the draws decided no pixel; their states are still applied below.
        if (b.right > b.left && b.bottom > b.top)
            device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, triangles, sizeof(OverlayVertex));
        device->ApplyState(kept.after);
        ++copies_;
        return;
    }
    // Spares draws already found to blend two trial runs on every frame.
    if (kept.refusedKey == full) {
        drawn();
        return;
    }

    // The draws made over each background.
    kept.valid = false;
    const uint32_t width = target->Width(), height = target->Height();
    if (kept.scratch && (kept.width != width || kept.height != height)) {
        kept.scratch.reset();
        kept.copy.reset();
    }
    if (!kept.scratch) {
        kept.width = width;
        kept.height = height;
        // A new copy texture has no earlier pixels, so the clearing loop further down must find an
        // empty box.
        kept.box = RECT{};
        if (FAILED(device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                         kept.scratch.out()))
            || FAILED(device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, kept.copy.out()))) {
            kept.scratch.reset();
            kept.copy.reset();
            drawn();
            return;
        }
        kept.scratch->ReuseSampledRows(false);
        kept.copy->ReuseSampledRows(false);
    }
    Ref<Surface> scratch;
    if (FAILED(kept.scratch->GetSurfaceLevel(0, scratch.out()))) {
        drawn();
        return;
    }
    std::vector<uint32_t> made[2];
    DeviceState after;
    const D3DRECT area{clip.left, clip.top, clip.right, clip.bottom};
    for (int run = 0; run < 2; ++run) {
        device->SetRenderTarget(0, scratch.get());
        device->Clear(1, &area, D3DCLEAR_TARGET, kOverlayBackgrounds[run], 1.0f, 0);
        // The first run leaves its own states behind; both must start from the same ones to be
        // comparable.
        device->ApplyState(states);
        DrawClipped(*device, clipView, vp, draw);
        after = device->CaptureState();
        made[run] = SurfacePixels(*scratch, clip);
    }
    // The nested Draw below builds its key from the current target and states, so without this it
    // would not match the one just stored.
    device->SetRenderTarget(0, target.get());
    device->ApplyState(states);

    // Each pixel decided by the draws (the same over both) or left by them (both backgrounds).
    const int32_t clipWidth = clip.right - clip.left, clipHeight = clip.bottom - clip.top;
    const size_t count = size_t(clipWidth) * size_t(clipHeight);
    bool blends = made[0].size() != count || made[1].size() != count;
    // Starts inside out, so the first decided pixel sets all four edges; it stays so if there is
    // none, and is then stored as empty.
    RECT box{clip.right, clip.bottom, clip.left, clip.top};
    std::vector<uint32_t> copy(blends ? 0 : count, 0);
    for (size_t i = 0; i < count && !blends; ++i) {
        const uint32_t over0 = made[0][i] & kOverlayColourBits, over1 = made[1][i] & kOverlayColourBits;
        // Half-transparent white gives about 808080 over black and FFFFFF over white: neither
        // equal nor both backgrounds, so the whole set is refused.
        if (over0 == over1) {
            copy[i] = over0 | 0xFF000000u;
            // With a clip 100 wide, i = 250 is column 50 of row 2. Right and bottom are exclusive,
            // hence the + 1 below.
            const int32_t x = clip.left + int32_t(i % size_t(clipWidth)), y = clip.top + int32_t(i / size_t(clipWidth));
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
        } else if (over0 != (kOverlayBackgrounds[0] & kOverlayColourBits)
                   || over1 != (kOverlayBackgrounds[1] & kOverlayColourBits)) {
            blends = true;
        }
    }
    D3DLOCKED_RECT locked;
    if (blends || FAILED(kept.copy->LockRect(0, &locked, nullptr, 0))) {
        kept.refusedKey = std::move(full);
        ++refusals_;
        drawn();
        return;
    }
    // The pixels kept before cleared, the new ones written.
    for (int32_t y = kept.box.top; y < kept.box.bottom; ++y)
        std::memset(static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch + size_t(kept.box.left) * 4, 0,
                    size_t(kept.box.right - kept.box.left) * 4);
    // The whole level is locked, so offsets are in target coordinates. Undecided pixels are
    // written too, as zeros.
    for (int32_t y = 0; y < clipHeight; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t(clip.top + y) * locked.Pitch + size_t(clip.left) * 4,
                    copy.data() + size_t(y) * size_t(clipWidth), size_t(clipWidth) * 4);
    kept.copy->UnlockRect(0);
    kept.key = std::move(full);
    kept.box = box.right > box.left ? box : RECT{};
    kept.after = after;
    // Set only once pixels, key, box and states all belong together.
    kept.valid = true;
    ++keeps_;
    Draw(bounds, key, draw); // copied
}
