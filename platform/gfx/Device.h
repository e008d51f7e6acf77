#pragma once
// The graphics device: a software rasteriser with the calls of a Direct3D 9 device.
//
// Direct3D (the adapter) reports capabilities and the display mode and creates the one
// Device on the main window. The device owns the back buffer (32-bit, the display
// format) and an automatic D24S8 depth-stencil buffer, keeps the fixed-function state
// (render, texture-stage and sampler states, transforms, viewport) and draws with it:
//
//   device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
//   device->BeginScene();
//   device->SetTexture(0, texture);
//   device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
//   device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, sizeof(Vertex));
//   device->EndScene();
//   device->Present(nullptr, nullptr, nullptr, nullptr);
//
// Vertices: XYZRHW vertices are render-target pixels (pixel centres on integers) and are
// only clipped to the viewport; XYZ vertices go through world, view and projection, are
// clipped against the near and far planes and mapped by the viewport, and are textured
// perspective-correct. Lighting is not computed: vertex colours are used as given (the
// game draws with D3DRS_LIGHTING off). With D3DSAMP_MIPFILTER POINT or LINEAR and a
// texture of several levels, each pixel samples the level of its footprint (MipSampling.h).
//
// A stage whose texture is not set reads the texture argument as opaque white.
// Texture-stage arithmetic: MODULATE round(a * b / 255), ADD saturating, ADDSIGNED
// a + b - 128 clamped, SUBTRACT a - b clamped; blending as in PixelKernels.h.
//
// Threads: the Create* calls read only what is fixed when the device is made (caps,
// the reset tally) and may be made from any thread while the device lives; every other
// call belongs to the one thread that draws at a time (the caller keeps them apart).
//
// Bands: with SetBandCount(N > 1) the device records the draws and clears of a frame and
// makes them later on N horizontal bands of the target at once, on threads of its own
// (FrameRecorder.h); the pictures are the same for every N. The record is made before
// anything can see or change what it refers to: Present, a render-target or depth-stencil
// switch, a reset, and any access to the pixels of a surface it draws into or samples
// (Surface.h). With N = 1 (the default) every call draws at once. With bands, Present hands
// the frame to the band threads and returns while they make it; it reaches the window when
// the next frame is presented (or something waits for it sooner), as a GPU queues frames.
//
// Lost devices: a change of the window's full-screen state or client size (or the test
// hook SimulateDeviceLost) loses the device. TestCooperativeLevel then answers
// D3DERR_DEVICELOST while the loss lasts and D3DERR_DEVICENOTRESET once Reset may be
// called; drawing does nothing and Present fails meanwhile. Reset fails while resources of
// D3DPOOL_DEFAULT or the back buffer are still held by the caller.

#include "platform/gfx/D3DMath.h"
#include "platform/gfx/LoanChooser.h"
#include "platform/gfx/Resources.h"

#include <memory>
#include <vector>

namespace platform {
class MainWindow;
}

namespace gfx {

namespace detail {
class FrameRecorder;
class KeptRows;
struct FrameCopy;
class Rasterizer;
}
class Presenter;

constexpr uint32_t D3D_SDK_VERSION = 32;
constexpr uint32_t D3DADAPTER_DEFAULT = 0;

// What the adapter reports and how it fails. The default describes this software device;
// tests replace it with SetAdapterProfile to exercise the start-up checks and fallbacks.
struct AdapterProfile {
    bool available = true;                 // false: Direct3DCreate9 returns null
    D3DCAPS9 caps;                         // reported for both device types
    HRESULT halCapsResult = D3D_OK;        // GetDeviceCaps with D3DDEVTYPE_HAL
    HRESULT refCapsResult = D3D_OK;        // GetDeviceCaps with D3DDEVTYPE_REF
    HRESULT displayModeResult = D3D_OK;
    D3DDISPLAYMODE displayMode{0, 0, 60, D3DFMT_X8R8G8B8}; // 0 x 0: the desktop's size
    // CreateDevice results by [device type is REF][software vertex processing].
    HRESULT createResult[2][2] = {{D3D_OK, D3D_OK}, {D3D_OK, D3D_OK}};
};
void SetAdapterProfile(const AdapterProfile& profile);
void ResetAdapterProfile();
AdapterProfile GetAdapterProfile();

class Device;

class Direct3D : public Resource {
public:
    HRESULT GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps) const;
    HRESULT GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* mode) const;
    // focusWindow and params->hDeviceWindow are platform::MainWindow pointers (may be null
    // for a device without a window).
    HRESULT CreateDevice(uint32_t adapter, D3DDEVTYPE type, void* focusWindow, DWORD behaviourFlags,
                         D3DPRESENT_PARAMETERS* params, Device** device);

private:
    friend Direct3D* Direct3DCreate9(uint32_t);
    explicit Direct3D(const AdapterProfile& profile) : profile_(profile) {}
    AdapterProfile profile_;
};

// The adapter interface, or null when no adapter is available.
Direct3D* Direct3DCreate9(uint32_t sdkVersion);

// The band count (Device::SetBandCount) that suits the machine: the cores this process may
// run on within its processor quota (UsableCores), at most 4.
int AutomaticBandCount();

// The state a state block saves: everything set through the Set* calls except the render
// target and depth-stencil surface.
struct DeviceState {
    DWORD renderStates[D3DRS_COUNT] = {};
    DWORD stageStates[2][D3DTSS_COUNT] = {};
    DWORD samplerStates[2][D3DSAMP_COUNT] = {};
    D3DXMATRIX transforms[D3DTS_COUNT];
    D3DVIEWPORT9 viewport;
    DWORD fvf = 0;
    Ref<Texture> textures[2];
    Ref<VertexBuffer> stream;
    uint32_t streamOffset = 0, streamStride = 0;
    Ref<IndexBuffer> indices;
};

class RefreshPacer;
class BandChooser;

class Device : public Resource {
public:
    static constexpr uint32_t kStageCount = 2;

    // --- Device life ---------------------------------------------------------------
    HRESULT TestCooperativeLevel();
    HRESULT Reset(D3DPRESENT_PARAMETERS* params);
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, void* overrideWindow, const void* dirtyRegion);
    HRESULT GetDeviceCaps(D3DCAPS9* caps) const;
    HRESULT GetDisplayMode(uint32_t swapChain, D3DDISPLAYMODE* mode) const;
    const D3DPRESENT_PARAMETERS& PresentParameters() const { return params_; }

    // Test hooks: lose the device (resettable at once or only after DeviceResettable).
    void SimulateDeviceLost(bool resettableNow = true);
    void DeviceResettable();
    uint64_t PresentCount() const { return presentCount_; }

    // --- Bands -----------------------------------------------------------------------------
    // Draws on `bands` horizontal bands at once (1 = at once on the calling thread; at most
    // 16). What is recorded is made first.
    void SetBandCount(int bands);
    int BandCount() const;
    // Lets the frames choose between one band and `manyBands` (BandChooser.h), starting on one;
    // each change is logged. SetBandCount ends the choosing.
    void ChooseBands(int manyBands);
    // Makes the recorded draws now.
    void FlushRecordedDraws();
    // How many times recorded draws were made (a test and benchmark hook).
    uint64_t BandFlushCount() const;

    // --- Kept rows --------------------------------------------------------------------------
    // The back buffer's rows outside [top, bottom) kept from frame to frame (KeptRows.h):
    // from BeginKeptRows to EndKeptRows, draws there that are the same as on the frame whose
    // rows were kept are not made again; the pictures are the same. Begin right after a
    // Clear of the whole back buffer, or a ClearAround whose rectangle lies within the band's
    // rows (otherwise nothing is kept this frame); Present ends it.
    // With bands, each band leaves the rows it draws on as they stand where their draws
    // stayed the same (FrameRecorder). On by default; FLIMBS_KEEP_ROWS=0 in
    // the environment or SetRowKeeping(false) turns it off. On one band, a frame after one
    // that copied a backdrop picture keeps none (RestoreBackdrop does better there).
    void BeginKeptRows(int top, int bottom);
    void EndKeptRows();
    void SetRowKeeping(bool on);
    // Test hooks: kept rows also drawn and compared; frames that copied kept rows back, and
    // frames that copied back (or, with bands, left) the strips of rows that stayed the same
    // and drew the others, and frames whose drawn rows differed from the kept ones.
    void SetKeptRowsVerifying(bool on);
    uint64_t KeptRowsReused() const;
    uint64_t KeptRowsPartlyReused() const;
    uint64_t KeptRowsMismatches() const;
    // Kept rows left as they stood, not copied back: nothing had written them since.
    uint64_t KeptRowsLeft() const;
    // Stretches of frames that left too few kept rows as they were, each pausing keeping.
    uint64_t KeptRowsLongPauses() const;

    // --- Backdrop ---------------------------------------------------------------------------
    // A picture that replaces the whole render target, copied texel for pixel from a texture
    // of the target's size (KeptPicture). After such a copy, NoteBackdrop says the target now
    // holds that picture (its texture and a version of its pixels); on a later frame,
    // RestoreBackdrop with the same picture and version copies it only where the target's
    // columns were written since (cells of them, Surface::WrittenCells), writing the bytes
    // the copy writes, and drops the rows' pending clears, which the copy would cover: the
    // pixels are the copy's. It does nothing and returns false where the target may hold
    // anything else (another picture or version, pixels written other than by draws, kept
    // rows or bands at work) or the device's states are not those of the copy (the texture
    // as it is, point-sampled, over the whole viewport, nothing blended, tested or masked).
    // A frame after one that copied a backdrop to the back buffer keeps no rows (one band).
    void NoteBackdrop(Texture* picture, uint64_t version);
    bool RestoreBackdrop(Texture* picture, uint64_t version);
    // Backdrops restored, and pixels they copied (test and benchmark hooks); checking: each
    // restored target is compared with the whole copy, rows that differ counted.
    uint64_t BackdropsRestored() const { return backdropsRestored_; }
    uint64_t BackdropPixelsRestored() const { return backdropPixels_; }
    void SetBackdropVerifying(bool on) { backdropVerifying_ = on; }
    uint64_t BackdropMismatches() const { return backdropMismatches_; }

    // --- Surfaces and resources ------------------------------------------------------
    HRESULT GetBackBuffer(uint32_t swapChain, uint32_t index, D3DBACKBUFFER_TYPE type, Surface** surface);
    HRESULT GetRenderTarget(DWORD index, Surface** surface);
    HRESULT SetRenderTarget(DWORD index, Surface* surface); // 32-bit colour surfaces only
    HRESULT GetDepthStencilSurface(Surface** surface);
    HRESULT SetDepthStencilSurface(Surface* surface);       // null: no depth or stencil
    HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, Texture** texture, void* sharedHandle = nullptr);
    HRESULT CreateVertexBuffer(uint32_t length, DWORD usage, DWORD fvf, D3DPOOL pool, VertexBuffer** buffer,
                               void* sharedHandle = nullptr);
    HRESULT CreateIndexBuffer(uint32_t length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IndexBuffer** buffer,
                              void* sharedHandle = nullptr);
    HRESULT CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DPOOL pool,
                                        Surface** surface, void* sharedHandle = nullptr);
    HRESULT CreateRenderTarget(uint32_t width, uint32_t height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                               DWORD quality, bool lockable, Surface** surface, void* sharedHandle = nullptr);
    HRESULT CreateQuery(D3DQUERYTYPE type, Query** query);
    // Copies a render target into a system-memory surface of the same size and format.
    HRESULT GetRenderTargetData(Surface* renderTarget, Surface* destination);
    // Fills a rectangle of a 32-bit surface with a colour.
    HRESULT ColorFill(Surface* surface, const RECT* rect, D3DCOLOR colour);

    // --- Frame --------------------------------------------------------------------------
    HRESULT BeginScene();
    HRESULT EndScene();
    // Clears the viewport (or the given rectangles within it).
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil);
    // Clears the render target's colour in the viewport but for `covered`, whose every pixel
    // the caller's next draws make opaque. With the whole back buffer in the viewport it counts
    // as a whole clear for kept rows outside a band holding covered's rows.
    HRESULT ClearAround(const RECT& covered, D3DCOLOR colour);

    // --- State ----------------------------------------------------------------------------
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) const;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) const;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DXMATRIX* matrix);
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DXMATRIX* matrix) const;
    HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DXMATRIX* matrix);
    HRESULT SetViewport(const D3DVIEWPORT9* viewport);
    HRESULT GetViewport(D3DVIEWPORT9* viewport) const;
    HRESULT SetTexture(DWORD stage, Texture* texture);
    HRESULT GetTexture(DWORD stage, Texture** texture) const; // one reference handed out
    HRESULT SetFVF(DWORD fvf);
    HRESULT GetFVF(DWORD* fvf) const;
    HRESULT SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offsetBytes, uint32_t stride);
    HRESULT SetIndices(IndexBuffer* indices);

    DeviceState CaptureState() const { return state_; }
    void ApplyState(const DeviceState& state) { state_ = state; }

    // --- Drawing ----------------------------------------------------------------------------
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount);
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices,
                                 uint32_t startIndex, uint32_t primitiveCount);
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primitiveCount, const void* vertices, uint32_t stride);
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t minIndex, uint32_t numVertices,
                                   uint32_t primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                   const void* vertices, uint32_t stride);

private:
    friend class Direct3D;
    Device(const D3DCAPS9& caps, const D3DDISPLAYMODE& mode, platform::MainWindow* window,
           const D3DPRESENT_PARAMETERS& params);
    ~Device() override;

    enum class Condition { Operational, Lost, NotReset };

    HRESULT CreateSwapChain();
    void SetDefaultState();
    void ObserveWindow();
    bool WindowChanged();
    bool CanDraw();
    HRESULT Draw(D3DPRIMITIVETYPE type, uint32_t primitiveCount, const uint8_t* vertices, uint32_t vertexCount,
                 uint32_t stride, const void* indices, bool index32, uint32_t indexCount, int32_t baseVertex);
    void Blit();
    // Blit in two steps (Presenter::Take and Send); false when nothing was taken.
    bool TakeFrame();
    // Moves the back buffer out of the window's buffer, where it lives when shown without a copy.
    void BringBackBufferHome();
    // The band threads' hook: a presented frame has been made (FrameRecorder::MadeHook).
    static bool ShowPresentedFrame(void* device, bool overlap, detail::FrameCopy& copy);
    // The presenter, chosen anew when asked; null when nothing can be shown.
    Presenter* ReadyPresenter();
    // Holds a present shown in a window to the display's refresh (presentation interval one);
    // true when it waited at least half a refresh period.
    bool WaitForRefresh();
    void ApplyBandCount(int bands);
    // The frame just presented: its CPU time to the band chooser, which may change the bands.
    void NoteFrameForBands();

    D3DCAPS9 caps_;
    D3DDISPLAYMODE mode_;
    platform::MainWindow* window_;
    D3DPRESENT_PARAMETERS params_;
    Condition condition_ = Condition::Operational;
    bool observedFullscreen_ = false;
    int observedWidth_ = 0, observedHeight_ = 0;
    bool inScene_ = false;
    uint64_t presentCount_ = 0;
    uint64_t lastTaken_ = 0; // the present whose frame the presenter took, 0 none
    std::shared_ptr<std::atomic<int>> defaultPoolTally_;
    uint64_t textureSerials_ = 0; // the last serial given to a texture

    Ref<Surface> backBuffer_;
    Ref<Surface> autoDepth_;
    Ref<Surface> renderTarget_;
    Ref<Surface> depthStencil_;
    DeviceState state_;
    std::unique_ptr<detail::Rasterizer> rasterizer_;
    std::unique_ptr<detail::FrameRecorder> recorder_; // null with one band
    std::unique_ptr<detail::KeptRows> keptRows_;      // made on the first BeginKeptRows
    bool rowKeeping_ = true;
    bool keptRowsVerifying_ = false;
    uint64_t clearedGeneration_ = ~uint64_t(0); // the back buffer's generation after a whole clear
    D3DCOLOR clearedColour_ = 0;
    RECT clearedAround_{};                       // what that clear left to the draws (ClearAround)
    std::unique_ptr<Presenter> presenter_;
    unsigned presenterGeneration_ = 0;
    bool frameTaken_ = false; // a made frame taken by the presenter, not yet sent
    std::unique_ptr<RefreshPacer> pacer_; // null when the environment turns the wait off
    LoanChooser loanChooser_;             // where a frame on one band is drawn
    std::unique_ptr<BandChooser> bandChooser_; // null unless ChooseBands
    double lastFrameCpuMs_ = -1;               // the process's CPU time at the last present
    // The picture the render target holds outside its written cells (NoteBackdrop).
    struct Backdrop {
        Surface* target = nullptr;
        uint64_t serial = 0, version = 0, wholeWrites = 0;
    };
    Backdrop backdrop_;
    // Whether the next draw would copy the picture to the target as it is (RestoreBackdrop).
    bool CopiesAsItIs(Texture* picture) const;
    // Whether a copy into the target is made at once and every later write of it notes its
    // cells: deferred fills, no lock, no bands, no kept rows recording the draws.
    bool NotesBackdrop(const Surface* target) const;
    uint64_t backdropsRestored_ = 0, backdropPixels_ = 0, backdropMismatches_ = 0;
    bool backdropVerifying_ = false;
    bool backdropAsked_ = false; // a backdrop copied to the back buffer since BeginKeptRows
};

} // namespace gfx
