/*
 * Carries out a Direct3D 9 style device entirely in software. The Set calls mostly just store
 * values in state_; each draw call checks its buffers and passes on to Draw, which turns that
 * state into a RasterSetup, fetches and clips vertices, and hands screen-space primitives to the
 * rasterizer, the band recorder or the kept rows. Present then ends the frame: with one band it is
 * copied or lent to the window at once, with more it is submitted to the band threads and shown
 * through ShowPresentedFrame. The device is Operational, NotReset or Lost: draws and clears do
 * nothing unless it is Operational, and only a successful Reset brings it back to that. Since work
 * may still be waiting in the recorder or the kept rows, code that reads pixels or swaps surfaces
 * must flush first.
 */
#include "platform/gfx/Device.h"

#include "platform/gfx/BandChooser.h"

#include "platform/gfx/FrameRecorder.h"
#include "platform/gfx/KeptRows.h"
#include "platform/gfx/Presenter.h"
#include "platform/gfx/Rasterizer.h"
#include "platform/gfx/RefreshPacer.h"
#include "platform/gfx/UsableCores.h"
#include "platform/log_sink.h"
#include "platform/window/MainWindow.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

namespace gfx {
namespace {

// Guards the one process-wide profile. It is written and read only as a whole copy under this
// lock, so no caller holds a reference into it once the lock is gone.
std::mutex g_profileLock;
AdapterProfile& Profile()
{
    // Constructed at the first call, so it does not depend on the order in which static objects of
    // different source files are initialised.
    static AdapterProfile profile;
    return profile;
}

bool IsColourFormat(D3DFORMAT f)
{
    return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5 || f == D3DFMT_A4R4G4B4;
}
// Both target formats take four bytes a pixel, which ShowPresentedFrame relies on when it works
// out the bytes of a row. The 16-bit colour formats can be textures or plain surfaces but not
// targets.
bool IsTargetFormat(D3DFORMAT f) { return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8; }
// Subtracting one flips the lowest set bit and everything below it, so the AND is zero only when a
// single bit was set: 64 & 63 is 0, while 96 & 95 is 64. Zero is ruled out by the first test.
bool IsPow2(uint32_t v) { return v && (v & (v - 1)) == 0; }

// Strips and fans reuse vertices: two triangles take 6 vertices as a list and 4 as a strip or fan.
// An unknown type gives 0, which Draw refuses.
uint32_t VertexCount(D3DPRIMITIVETYPE type, uint32_t primitives)
{
    switch (type) {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return primitives * 2;
    case D3DPT_LINESTRIP: return primitives + 1;
    case D3DPT_TRIANGLELIST: return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitives + 2;
    default: return 0;
    }
}

// A vertex during clipping: homogeneous position plus the attributes to interpolate.
struct ClipVertex {
    // For transformed vertices this is the clip-space position before the division by w. For
    // pretransformed ones it holds the screen position as (x, y, 0, 1), so the same clipper can
    // work in pixels.
    double p[4];
    // The screen fields x, y, z and rhw in here are filled by fetch for pretransformed vertices,
    // but only by toScreen, after clipping, for the others.
    detail::RasterVertex a;
};

// The point at fraction t of the way from x to y, with position and attributes moved by the same
// t. For transformed vertices this happens before the division by w, where attributes are still
// linear along the edge; their screen fields are blended too, but toScreen overwrites them
// afterwards.
ClipVertex Lerp(const ClipVertex& x, const ClipVertex& y, double t)
{
    ClipVertex r;
    for (int i = 0; i < 4; ++i)
        r.p[i] = x.p[i] + (y.p[i] - x.p[i]) * t;
    for (int k = 0; k < 4; ++k)
        r.a.diffuse[k] = x.a.diffuse[k] + (y.a.diffuse[k] - x.a.diffuse[k]) * t;
    for (int k = 0; k < 2; ++k) {
        r.a.u[k] = x.a.u[k] + (y.a.u[k] - x.a.u[k]) * t;
        r.a.v[k] = x.a.v[k] + (y.a.v[k] - x.a.v[k]) * t;
    }
    r.a.x = x.a.x + (y.a.x - x.a.x) * t;
    r.a.y = x.a.y + (y.a.y - x.a.y) * t;
    r.a.z = x.a.z + (y.a.z - x.a.z) * t;
    r.a.rhw = x.a.rhw + (y.a.rhw - x.a.rhw) * t;
    return r;
}

// Clips a convex polygon against dot(plane, p) >= 0 for each plane (Sutherland-Hodgman).
std::vector<ClipVertex> ClipPolygon(std::vector<ClipVertex> poly, const double (*planes)[4], int planeCount)
{
    std::vector<ClipVertex> out;
    // Each plane cuts what the plane before left over, and an empty polygon ends the work early.
    // The order of the corners is kept, so the result can be drawn as a fan.
    for (int pl = 0; pl < planeCount && !poly.empty(); ++pl) {
        const double* n = planes[pl];
        auto dist = [&](const ClipVertex& v) { return n[0] * v.p[0] + n[1] * v.p[1] + n[2] * v.p[2] + n[3] * v.p[3]; };
        out.clear();
        for (size_t i = 0; i < poly.size(); ++i) {
            const ClipVertex& cur = poly[i];
            const ClipVertex& next = poly[(i + 1) % poly.size()];
            const double dc = dist(cur), dn = dist(next);
            if (dc >= 0)
                out.push_back(cur);
            // The edge crosses the plane, so the crossing point joins the polygon. Distances of 3
            // and -1 give t = 3 / 4, three quarters of the way to next. Exactly one of the two is
            // negative here, so the divisor is not zero.
            if ((dc >= 0) != (dn >= 0))
                out.push_back(Lerp(cur, next, dc / (dc - dn)));
        }
        // The cut polygon becomes the input for the next plane, and the old one's storage is
        // reused for output.
        poly.swap(out);
    }
    return poly;
}

constexpr double kGuardBand = 16000.0; // pixels; keeps fixed-point coverage exact

} // namespace

// --- Adapter ------------------------------------------------------------------------------

void SetAdapterProfile(const AdapterProfile& profile)
{
    std::lock_guard<std::mutex> lock(g_profileLock);
    Profile() = profile;
}

void ResetAdapterProfile() { SetAdapterProfile(AdapterProfile{}); }

AdapterProfile GetAdapterProfile()
{
    // The returned copy is made before the lock is released, so a caller sees one whole profile
    // even if another thread sets a new one at that moment.
    std::lock_guard<std::mutex> lock(g_profileLock);
    return Profile();
}

int AutomaticBandCount()
{
    // The lower bound turns a count of zero or less into one band; above four cores the answer
    // stays at four.
    return std::clamp(UsableCores(), 1, 4);
}

Direct3D* Direct3DCreate9(uint32_t sdkVersion)
{
    const AdapterProfile profile = GetAdapterProfile();
    // Refusal is a null pointer, not an error code: either the profile says that no adapter is
    // available, or the caller was built for another SDK version.
    if (!profile.available || sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    return new Direct3D(profile);
}

HRESULT Direct3D::GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps) const
{
    if (!caps || adapter != 0)
        return D3DERR_INVALIDCALL;
    // The reference device has its own scripted result; every other type shares the hardware one.
    // On failure caps is left untouched.
    const HRESULT hr = type == D3DDEVTYPE_REF ? profile_.refCapsResult : profile_.halCapsResult;
    if (FAILED(hr))
        return hr;
    *caps = profile_.caps;
    caps->DeviceType = type;
    return D3D_OK;
}

HRESULT Direct3D::GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* mode) const
{
    if (!mode || adapter != 0)
        return D3DERR_INVALIDCALL;
    if (FAILED(profile_.displayModeResult))
        return profile_.displayModeResult;
    *mode = profile_.displayMode;
    // A profile with a zero width or height stands for whatever the desktop has. SDL is asked only
    // when its video part is running, and the profile's refresh rate stays if SDL reports none.
    // Without an answer the size is 1280 x 720.
    if (mode->Width == 0 || mode->Height == 0) {
        SDL_DisplayMode desktop;
        if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
            mode->Width = uint32_t(desktop.w);
            mode->Height = uint32_t(desktop.h);
            if (desktop.refresh_rate > 0)
                mode->RefreshRate = uint32_t(desktop.refresh_rate);
        } else {
            mode->Width = 1280;
            mode->Height = 720;
        }
    }
    return D3D_OK;
}

HRESULT Direct3D::CreateDevice(uint32_t adapter, D3DDEVTYPE type, void* focusWindow, DWORD behaviourFlags,
                               D3DPRESENT_PARAMETERS* params, Device** device)
{
    if (!params || !device || adapter != 0)
        return D3DERR_INVALIDCALL;
    *device = nullptr;
    const bool software = (behaviourFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0;
    // The profile decides whether creation succeeds, by device type and vertex processing: the
    // reference device with software processing reads createResult[1][1], and any other type with
    // hardware processing reads createResult[0][0].
    const HRESULT hr = profile_.createResult[type == D3DDEVTYPE_REF ? 1 : 0][software ? 1 : 0];
    if (FAILED(hr))
        return hr;
    auto* window = static_cast<platform::MainWindow*>(params->hDeviceWindow ? params->hDeviceWindow : focusWindow);
    // All adjustments go into a copy. The caller's structure receives the size actually chosen
    // only once the device exists, so a failed call leaves it as it was.
    D3DPRESENT_PARAMETERS p = *params;
    // If either dimension is zero, both are taken from the window's client area. With no window,
    // or an empty one, each is raised to 1 so that a surface can still be made.
    if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0) {
        int w = 0, h = 0;
        if (window)
            window->GetClientSize(w, h);
        p.BackBufferWidth = uint32_t(std::max(w, 1));
        p.BackBufferHeight = uint32_t(std::max(h, 1));
    }
    if (!IsTargetFormat(p.BackBufferFormat))
        return D3DERR_INVALIDCALL;
    D3DDISPLAYMODE mode;
    GetAdapterDisplayMode(0, &mode);
    D3DCAPS9 caps = profile_.caps;
    caps.DeviceType = type;
    auto* created = new Device(caps, mode, window, p);
    // The device is reference counted, so a half-made one is given up through Release.
    // CreateSwapChain fails only for a size over its limit.
    if (FAILED(created->CreateSwapChain())) {
        created->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *params = p;
    *device = created;
    return D3D_OK;
}

// --- Device life ----------------------------------------------------------------------------

Device::Device(const D3DCAPS9& caps, const D3DDISPLAYMODE& mode, platform::MainWindow* window,
               const D3DPRESENT_PARAMETERS& params)
    : caps_(caps), mode_(mode), window_(window), params_(params),
      defaultPoolTally_(std::make_shared<std::atomic<int>>(0)), rasterizer_(std::make_unique<detail::Rasterizer>())
{
    // Without a pacer WaitForRefresh returns at once, so presents are not held back for the
    // display.
    if (RefreshPacer::WaitWanted())
        pacer_ = std::make_unique<RefreshPacer>();
    // When the variable is unset the members keep their defaults. A value of 0 turns row keeping
    // off; any other value turns it on, and the word check also has the kept rows verified.
    if (const char* keep = std::getenv("FLIMBS_KEEP_ROWS")) {
        rowKeeping_ = std::string(keep) != "0";
        keptRowsVerifying_ = std::string(keep) == "check"; // kept rows drawn as well and compared
    }
    // The two flags are opposites, so being equal means that the window is in the wrong mode:
    // fullscreen true with Windowed true calls SetFullscreen(false).
    if (window_ && window_->IsFullscreen() == params_.Windowed)
        window_->SetFullscreen(!params_.Windowed);
    // Must follow the switch above. Otherwise the device's own change of mode would look like one
    // made by the user, and the first TestCooperativeLevel would ask for a reset.
    ObserveWindow();
    SetDefaultState();
}

Device::~Device()
{
    // The window's buffer may go before the surface does.
    if (backBuffer_)
        backBuffer_->MoveHome(false);
    // The totals are read while the object still exists, and the rows are dropped first so that
    // nothing is left waiting for a surface about to go.
    if (keptRows_) {
        keptRows_->Drop();
        platform::PlatformLog("Kept rows: %llu frames copied them back, %llu copied back the strips that stayed the "
                              "same, %llu differed from the drawn ones; %llu rows were left as they stood; paused %llu times "
                              "for leaving too few\n",
                              static_cast<unsigned long long>(keptRows_->Reuses()),
                              static_cast<unsigned long long>(keptRows_->PartReuses()),
                              static_cast<unsigned long long>(keptRows_->Mismatches()),
                              static_cast<unsigned long long>(keptRows_->RowsLeft()),
                              static_cast<unsigned long long>(keptRows_->LongPauses()));
    }
    keptRows_.reset();
    // Gives an average share of the screen. Two restores that copied 460800 pixels each on a 1280
    // x 720 buffer make 921600 / (2 x 921600), logged as 50.0%. The first test also keeps the
    // divisor from being zero.
    if (backdropsRestored_ > 0 && backBuffer_)
        platform::PlatformLog("Backdrop pictures: %llu frames copied them again where drawn over, %.1f%% of the "
                              "screen a frame\n",
                              static_cast<unsigned long long>(backdropsRestored_),
                              100.0 * double(backdropPixels_)
                                  / (double(backdropsRestored_) * backBuffer_->Width() * backBuffer_->Height()));
    if (recorder_) {
        // The hook goes before the flush, so finishing the last records cannot call
        // ShowPresentedFrame on a device that is being taken apart. The flush comes before the
        // counters are read, so that they include those records.
        recorder_->SetSubmittedHook(nullptr, nullptr);
        recorder_->Flush();
        std::string spent;
        for (int band = 0; band < recorder_->Bands(); ++band)
            spent += (band ? ", " : "") + std::to_string(int(recorder_->BandMilliseconds(band))) + " ms";
        platform::PlatformLog("Band rendering: %llu records made on %d bands over %llu frames, CPU time by band: %s; "
                              "%llu records left %llu strips of kept rows as they stood\n",
                              static_cast<unsigned long long>(recorder_->FlushCount()), recorder_->Bands(),
                              static_cast<unsigned long long>(presentCount_), spent.c_str(),
                              static_cast<unsigned long long>(recorder_->KeptRecords()),
                              static_cast<unsigned long long>(recorder_->KeptStrips()));
    }
    recorder_.reset(); // makes what is recorded and joins the band threads
}

// A fixed count replaces the automatic choice. Were the chooser kept, NoteFrameForBands could
// change the count again at a later present.
void Device::SetBandCount(int bands)
{
    bandChooser_.reset();
    ApplyBandCount(bands);
}

// Starts measuring from one band; NoteFrameForBands later applies whatever the chooser settles on.
void Device::ChooseBands(int manyBands)
{
    ApplyBandCount(1);
    bandChooser_ = std::make_unique<BandChooser>(std::clamp(manyBands, 1, 16));
    // A negative value means that there is no earlier reading, so the first frame after this only
    // sets the starting point and is not measured.
    lastFrameCpuMs_ = -1;
}

// Feeds the CPU time spent between two presents to the band chooser and applies its decision once
// it has one. Needs bandChooser_ to exist; Present checks that before each call.
void Device::NoteFrameForBands()
{
    timespec now{};
    // This clock adds up the CPU time of all threads in the process, so work done on band threads
    // counts and time spent sleeping until the display refreshes does not.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    const double cpuMs = double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
    const double frameMs = lastFrameCpuMs_ < 0 ? -1 : cpuMs - lastFrameCpuMs_;
    lastFrameCpuMs_ = cpuMs;
    if (frameMs < 0)
        return;
    // The chooser also needs the time one refresh allows. The override wins over the display mode,
    // and a rate of zero counts as 60, which gives 1000 / 60, about 16.7 ms.
    const unsigned hz = RefreshPacer::RefreshOverride() ? RefreshPacer::RefreshOverride() : mode_.RefreshRate;
    if (!bandChooser_->FrameMade(frameMs, 1000.0 / (hz ? hz : 60)))
        return;
    const int bands = bandChooser_->Bands();
    platform::PlatformLog("Drawing on %d band%s: %s\n", bands, bands == 1 ? "" : "s", bandChooser_->Reason().c_str());
    ApplyBandCount(bands);
    // The frame the band threads made last is shown now, not lost with them.
    if (frameTaken_ && presenter_)
        presenter_->Send();
    // Cleared whether or not the frame was sent, so the next Present does not send it a second
    // time.
    frameTaken_ = false;
}

// Switches between drawing directly (one band, no recorder) and recording for band threads. The
// order matters: waiting work is finished with the old arrangement before the back buffer is moved
// and a new recorder is made. A call with the present count changes nothing.
void Device::ApplyBandCount(int bands)
{
    bands = std::clamp(bands, 1, 16);
    if (bands == BandCount())
        return;
    // With band threads each band keeps its own rows, so what the single-threaded keeper holds is
    // of no use after the switch.
    if (keptRows_)
        keptRows_->Drop();
    // Destroying the recorder makes what is still recorded and joins its threads, so nothing else
    // is drawing into the back buffer during the steps below.
    recorder_.reset();
    // The band threads draw a frame while the one before is shown: not in the window's buffer.
    if (bands > 1)
        BringBackBufferHome();
    // Band threads fill the rows of their bands themselves.
    if (backBuffer_)
        backBuffer_->SetRowFillsDeferred(bands <= 1);
    if (bands > 1) {
        recorder_ = std::make_unique<detail::FrameRecorder>(bands);
        recorder_->SetSubmittedHook(&Device::ShowPresentedFrame, this);
        recorder_->SetKeptRowsVerifying(keptRowsVerifying_);
    }
}

int Device::BandCount() const
{
    return recorder_ ? recorder_->Bands() : 1;
}

// Makes all recorded draws at once. Anything that reads pixels, replaces a surface or changes the
// device's condition calls this first; without a recorder there is nothing waiting and it does
// nothing.
void Device::FlushRecordedDraws()
{
    if (recorder_)
        recorder_->Flush();
}

uint64_t Device::BandFlushCount() const
{
    return recorder_ ? recorder_->FlushCount() : 0;
}

// Opens a stretch of drawing in which rows outside top to bottom may be taken over from the frame
// before instead of being drawn again. Call it after the clear and before the draws; when a
// condition fails it simply returns and the frame is drawn in full.
void Device::BeginKeptRows(int top, int bottom)
{
    if (keptRows_)
        keptRows_->Flush();
    // The frame before copied a backdrop picture (RestoreBackdrop was asked): its restore
    // leaves what stayed the same as it stood, where kept rows would record every draw for
    // the few rows that something moving over the picture leaves alone.
    const bool backdropBefore = std::exchange(backdropAsked_, false);
    // Kept rows are only right over a known background. The generation must still be the one noted
    // by Clear or ClearAround, which shows that nothing has touched the back buffer since it was
    // filled with clearedColour_. The backdrop test counts only without a recorder.
    if (!rowKeeping_ || !CanDraw() || !backBuffer_ || renderTarget_.get() != backBuffer_.get()
        || backBuffer_->Generation() != clearedGeneration_ || (backdropBefore && !recorder_))
        return;
    // Rows a ClearAround left to the draws lie within the band: the kept rows were cleared.
    if (clearedAround_.bottom > clearedAround_.top && (clearedAround_.top < top || clearedAround_.bottom > bottom))
        return;
    if (recorder_) {
        // Each band keeps the rows it draws on.
        recorder_->KeepRows(backBuffer_.get(), top, bottom, clearedColour_);
        return;
    }
    if (!keptRows_) {
        keptRows_ = std::make_unique<detail::KeptRows>(*rasterizer_);
        keptRows_->SetVerifying(keptRowsVerifying_);
    }
    keptRows_->Begin(backBuffer_.get(), top, bottom, clearedColour_);
}

// Closes what BeginKeptRows opened, for whichever of the two keepers is in use. When the
// single-threaded one is left open, Present flushes it, so the frame is still complete.
void Device::EndKeptRows()
{
    if (keptRows_)
        keptRows_->End();
    if (recorder_)
        recorder_->EndKeptRows();
}

// Turning this off also discards what both keepers hold, so old rows cannot come back later.
// Turning it on has no effect until the next BeginKeptRows.
void Device::SetRowKeeping(bool on)
{
    rowKeeping_ = on;
    if (!on && keptRows_)
        keptRows_->Drop();
    if (!on && recorder_)
        recorder_->DropKeptRows();
}

void Device::SetKeptRowsVerifying(bool on)
{
    keptRowsVerifying_ = on;
    if (keptRows_)
        keptRows_->SetVerifying(on);
    if (recorder_)
        recorder_->SetKeptRowsVerifying(on);
}

uint64_t Device::KeptRowsReused() const
{
    return keptRows_ ? keptRows_->Reuses() : 0;
}

uint64_t Device::KeptRowsPartlyReused() const
{
    // Adds up both ways of keeping rows. The recorder's share goes when the device returns to one
    // band and the recorder is destroyed, so the sum can fall.
    return (keptRows_ ? keptRows_->PartReuses() : 0) + (recorder_ ? recorder_->KeptRecords() : 0);
}

uint64_t Device::KeptRowsLeft() const
{
    return keptRows_ ? keptRows_->RowsLeft() : 0;
}

uint64_t Device::KeptRowsLongPauses() const
{
    return keptRows_ ? keptRows_->LongPauses() : 0;
}

uint64_t Device::KeptRowsMismatches() const
{
    return (keptRows_ ? keptRows_->Mismatches() : 0) + (recorder_ ? recorder_->KeptMismatches() : 0);
}

// Makes the back buffer and, if asked for, the depth surface from params_, which must be set
// beforehand, and binds both.
HRESULT Device::CreateSwapChain()
{
    // Tested before anything is allocated; this is the only way the call fails.
    if (params_.BackBufferWidth > 16384 || params_.BackBufferHeight > 16384)
        return D3DERR_OUTOFVIDEOMEMORY;
    // This surface is not entered in defaultPoolTally_, since the device itself owns it. Reset
    // looks at its reference count instead to find out whether a caller still holds it.
    backBuffer_ = Ref<Surface>(new Surface(params_.BackBufferWidth, params_.BackBufferHeight, params_.BackBufferFormat,
                                           D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET));
    backBuffer_->SetRowFillsDeferred(!recorder_);
    renderTarget_ = backBuffer_;
    autoDepth_.reset();
    if (params_.EnableAutoDepthStencil)
        autoDepth_ = Ref<Surface>(new Surface(params_.BackBufferWidth, params_.BackBufferHeight, D3DFMT_D24S8,
                                              D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL));
    depthStencil_ = autoDepth_;
    return D3D_OK;
}

void Device::SetDefaultState()
{
    // Starts from a fresh state that replaces the old one as a whole at the end, so textures,
    // vertex stream and indices bound before are released as well.
    DeviceState s;
    DWORD* rs = s.renderStates;
    rs[D3DRS_ZENABLE] = params_.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = 1;
    rs[D3DRS_ALPHATESTENABLE] = 0;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAREF] = 0;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[D3DRS_LIGHTING] = 1;
    rs[D3DRS_MULTISAMPLEANTIALIAS] = 1;
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_CLIPPING] = 1;
    // Only the first stage is active by default. Draw stops at the first stage whose colour
    // operation is disabled, so the settings given to the other stage matter only once it is
    // enabled.
    for (uint32_t st = 0; st < kStageCount; ++st) {
        DWORD* ts = s.stageStates[st];
        ts[D3DTSS_COLOROP] = st == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAOP] = st == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        ts[D3DTSS_TEXCOORDINDEX] = st;
        ts[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        DWORD* ss = s.samplerStates[st];
        ss[D3DSAMP_ADDRESSU] = ss[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_MAGFILTER] = ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    }
    for (auto& m : s.transforms)
        D3DXMatrixIdentity(&m);
    // Covers the whole new back buffer, which is why params_ has to hold the final size before
    // this runs.
    s.viewport = D3DVIEWPORT9{0, 0, params_.BackBufferWidth, params_.BackBufferHeight, 0.0f, 1.0f};
    state_ = s;
}

void Device::ObserveWindow()
{
    if (!window_)
        return;
    observedFullscreen_ = window_->IsFullscreen();
    window_->GetClientSize(observedWidth_, observedHeight_);
}

// Reports each change only once, because the new state becomes the known one straight away.
// Callers must therefore act on true; they set NotReset, which lasts until a Reset succeeds.
bool Device::WindowChanged()
{
    if (!window_)
        return false;
    int w = 0, h = 0;
    window_->GetClientSize(w, h);
    if (window_->IsFullscreen() == observedFullscreen_ && w == observedWidth_ && h == observedHeight_)
        return false;
    ObserveWindow();
    return true;
}

HRESULT Device::TestCooperativeLevel()
{
    // WindowChanged stands first so that a change is taken note of in any condition. A device
    // already Lost is not moved to NotReset by a mere resize.
    if (WindowChanged() && condition_ == Condition::Operational)
        condition_ = Condition::NotReset;
    switch (condition_) {
    case Condition::Lost: return D3DERR_DEVICELOST;
    case Condition::NotReset: return D3DERR_DEVICENOTRESET;
    default: return D3D_OK;
    }
}

void Device::SimulateDeviceLost(bool resettableNow)
{
    // Draws recorded while the device still worked are made before the condition changes.
    FlushRecordedDraws();
    condition_ = resettableNow ? Condition::NotReset : Condition::Lost;
}

// Moves only a Lost device on to where Reset is allowed; an Operational one is left alone.
void Device::DeviceResettable()
{
    if (condition_ == Condition::Lost)
        condition_ = Condition::NotReset;
}

bool Device::CanDraw()
{
    return condition_ == Condition::Operational;
}

// Rebuilds the swap chain with new parameters and puts all state back to its defaults. A Lost
// device must first become resettable, and the caller must have released every default-pool
// resource as well as the back buffer and depth surface.
HRESULT Device::Reset(D3DPRESENT_PARAMETERS* params)
{
    if (!params)
        return D3DERR_INVALIDCALL;
    if (condition_ == Condition::Lost)
        return D3DERR_DEVICELOST;
    // Waiting draws and kept rows refer to the surfaces about to be replaced, so they are settled
    // or dropped before anything is checked or freed.
    FlushRecordedDraws();
    if (keptRows_)
        keptRows_->Drop();
    if (recorder_)
        recorder_->DropKeptRows();
    // Everything in the default pool must be gone, the swap chain included.
    const bool backBufferHeld = backBuffer_ && backBuffer_->RefCount() > (renderTarget_.get() == backBuffer_.get() ? 2u : 1u);
    // The device itself holds one reference, and a second while the surface is also the bound one.
    // With it bound, a count of 2 is normal and 3 means that a caller still holds it. The back
    // buffer above follows the same rule.
    const bool depthHeld = autoDepth_ && autoDepth_->RefCount() > (depthStencil_.get() == autoDepth_.get() ? 2u : 1u);
    // A refusal here leaves the device NotReset even if it worked before, so the caller has to
    // release what it holds and call Reset again.
    if (defaultPoolTally_->load() > 0 || backBufferHeld || depthHeld) {
        condition_ = Condition::NotReset;
        return D3DERR_INVALIDCALL;
    }
    D3DPRESENT_PARAMETERS p = *params;
    if (!p.hDeviceWindow)
        p.hDeviceWindow = params_.hDeviceWindow;
    if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0) {
        int w = 0, h = 0;
        if (window_)
            window_->GetClientSize(w, h);
        p.BackBufferWidth = uint32_t(std::max(w, 1));
        p.BackBufferHeight = uint32_t(std::max(h, 1));
    }
    if (!IsTargetFormat(p.BackBufferFormat))
        return D3DERR_INVALIDCALL;
    // Set before CreateSwapChain and SetDefaultState, which both read their sizes from it.
    params_ = p;
    *params = p;
    // The old surfaces are let go before the new ones are made, so the two sets do not take up
    // memory together.
    renderTarget_.reset();
    depthStencil_.reset();
    backBuffer_.reset();
    autoDepth_.reset();
    if (FAILED(CreateSwapChain())) {
        condition_ = Condition::NotReset;
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    if (window_ && window_->IsFullscreen() == params_.Windowed)
        window_->SetFullscreen(!params_.Windowed);
    // As in the constructor, taken after the mode switch so that the device's own change is not
    // reported as the user's.
    ObserveWindow();
    SetDefaultState();
    condition_ = Condition::Operational;
    // A scene left open when the device was lost would otherwise make the next BeginScene and
    // Present fail.
    inScene_ = false;
    return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS9* caps) const
{
    if (!caps)
        return D3DERR_INVALIDCALL;
    *caps = caps_;
    return D3D_OK;
}

HRESULT Device::GetDisplayMode(uint32_t, D3DDISPLAYMODE* mode) const
{
    if (!mode)
        return D3DERR_INVALIDCALL;
    *mode = mode_;
    return D3D_OK;
}

// Ends the frame. With a recorder it is handed to the band threads and the one before is sent to
// the window, so the picture shown is one present behind; without one it is shown directly. The
// rectangles and window override are ignored.
HRESULT Device::Present(const RECT*, const RECT*, void*, const void*)
{
    if (keptRows_)
        keptRows_->Flush(); // a frame presented without EndKeptRows has its rows drawn
    if (WindowChanged() && condition_ == Condition::Operational)
        condition_ = Condition::NotReset;
    // DEVICELOST is the answer for both Lost and NotReset; TestCooperativeLevel tells the two
    // apart. A scene still open is a caller's error. Recorded draws are made in either case, so
    // they do not pile up.
    if (condition_ != Condition::Operational || inScene_) {
        FlushRecordedDraws();
        return condition_ != Condition::Operational ? D3DERR_DEVICELOST : D3DERR_INVALIDCALL;
    }
    // Numbers the frames from 1. Draw passes the count on in its setup, and TakeFrame uses it to
    // tell whether the frame just before was shown.
    ++presentCount_;
    if (recorder_) {
        // The frame before is made and taken by the presenter first; it is sent to the
        // display while the band threads make this one.
        recorder_->Submit();
        if (frameTaken_ && presenter_)
            presenter_->Send();
        frameTaken_ = false;
        WaitForRefresh(); // the band threads make the frame meanwhile
        if (bandChooser_)
            NoteFrameForBands();
        return D3D_OK;
    }
    Blit();
    // The chooser learns whether this present had to wait and answers true when its choice
    // changes. If lending ends, the back buffer is brought home at once; if it begins, TakeFrame
    // moves the buffer at a later present.
    if (loanChooser_.PresentMade(WaitForRefresh())) {
        platform::PlatformLog(loanChooser_.Lends()
                                  ? "Frames drawn in the window's buffer: presents wait for the display\n"
                                  : "Frames drawn in a buffer of their own: presents follow one another\n");
        if (!loanChooser_.Lends())
            BringBackBufferHome();
    }
    if (bandChooser_)
        NoteFrameForBands();
    return D3D_OK;
}

// False means that no wait took place, whatever the reason; Present passes the result on to
// loanChooser_.
bool Device::WaitForRefresh()
{
    // Frames drawn headless are made to be compared, not shown: nothing to wait for.
    if (!pacer_ || params_.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE || !window_ || !window_->Handle() ||
        platform::IsHeadless())
        return false;
    return pacer_->Wait(mode_.RefreshRate);
}

// Called by the recorder with the device as its untyped argument. True means that the copy has
// been described in copy and is left to the recorder; false means there is nothing for it to copy,
// because the presenter either took the whole frame here or took none. frameTaken_ tells Present
// whether there is a frame to send.
bool Device::ShowPresentedFrame(void* device, bool overlap, detail::FrameCopy& copy)
{
    auto& self = *static_cast<Device*>(device);
    self.frameTaken_ = false;
    if (self.condition_ != Condition::Operational || !self.backBuffer_)
        return false;
    Presenter* presenter = self.ReadyPresenter();
    if (!presenter)
        return false;
    const Surface& frame = *self.backBuffer_;
    if (overlap && presenter->TakeTarget(frame, copy.to, copy.toPitch)) {
        // Copied row by row while the next frame is drawn (FrameRecorder::Submit).
        copy.from = frame.MadeBits();
        // The pitch is the step from one row to the next, while rowBytes is only what has to be
        // copied: 1280 pixels of four bytes make 5120 bytes.
        copy.fromPitch = frame.Pitch();
        copy.rowBytes = int(frame.Width()) * 4;
        copy.rows = int(frame.Height());
        self.frameTaken_ = true;
        return true;
    }
    self.frameTaken_ = presenter->Take(frame);
    return false;
}

void Device::Blit()
{
    // A true result also guarantees that presenter_ exists, since only ReadyPresenter's success
    // leads to it.
    if (TakeFrame())
        presenter_->Send();
}

// Hands the finished back buffer to the presenter and, when lending is on, moves the next frame's
// drawing into the window's own buffer. Returns whether there is a frame to send.
bool Device::TakeFrame()
{
    // Rows the same as in the frame shown before need no copy into a window that shows it.
    const uint8_t* sameRows = keptRows_ && lastTaken_ + 1 == presentCount_ ? keptRows_->RowsLeftAsShown() : nullptr;
    bool taken = false;
    if (ReadyPresenter()) {
        backBuffer_->MakeRowFills(); // rows cleared and not drawn since
        // The row marks hold for this one Take and are removed straight after it, so a later frame
        // cannot skip rows on the strength of old marks.
        presenter_->SetSameRows(sameRows);
        taken = presenter_->Take(*backBuffer_);
        presenter_->SetSameRows(nullptr);
        if (presenter_->LoanLost()) {
            // The window made its buffer anew under the frame (a resize): the frame is gone,
            // and whatever was kept of it. Everything is drawn again after a reset.
            backBuffer_->MoveHome(false);
            if (keptRows_)
                keptRows_->Drop();
            condition_ = Condition::NotReset;
            lastTaken_ = 0;
            return false;
        }
        // While presents wait for the display, the frame is drawn where the window shows it
        // from: no copy.
        if (taken && !recorder_ && loanChooser_.Lends() && !backBuffer_->LivesElsewhere())
            backBuffer_->MoveInto(presenter_->Lend(*backBuffer_));
    }
    if (keptRows_)
        keptRows_->FrameShown();
    // Remembers which present last reached the window. If 41 was taken, present 42 may skip like
    // rows because 41 + 1 is 42; if 42 is then not taken, present 43 has no such match and copies
    // everything.
    lastTaken_ = taken ? presentCount_ : 0;
    return taken;
}

// Ends the loan of the window's buffer. The surface moves out first and the presenter is told
// after, so the surface never points into memory that has already been given back.
void Device::BringBackBufferHome()
{
    if (!backBuffer_ || !backBuffer_->LivesElsewhere())
        return;
    backBuffer_->MoveHome(true);
    if (presenter_)
        presenter_->EndLoan();
}

// Returns the presenter for the present path in force, making it when needed, or null when there
// is no visible window to show frames in or the program runs headless.
Presenter* Device::ReadyPresenter()
{
    if (!window_ || !window_->Handle() || platform::IsHeadless() || !window_->IsVisible())
        return nullptr;
    // A new generation of the present path means the presenter must be made anew. The back buffer
    // comes home before that, because it may be living in memory lent by the old presenter.
    if (!presenter_ || presenterGeneration_ != PresentPathGeneration()) {
        presenterGeneration_ = PresentPathGeneration();
        BringBackBufferHome();
        presenter_.reset(); // a renderer and the window surface never live side by side
        std::string reason;
        presenter_ = MakePresenter(window_->Handle(), RequestedPresentPath(), reason);
        platform::PlatformLog("Present path: %s (%s)\n", presenter_->Name(), reason.c_str());
        // A frame taken by the old presenter cannot be sent by the new one.
        frameTaken_ = false;
    }
    return presenter_.get();
}

// --- Surfaces and resources ---------------------------------------------------------------

HRESULT Device::GetBackBuffer(uint32_t swapChain, uint32_t index, D3DBACKBUFFER_TYPE, Surface** surface)
{
    if (!surface || swapChain != 0 || index != 0 || !backBuffer_)
        return D3DERR_INVALIDCALL;
    // The reference belongs to the caller, who must release it before Reset, or Reset finds the
    // back buffer still held and refuses.
    backBuffer_->AddRef();
    *surface = backBuffer_.get();
    return D3D_OK;
}

HRESULT Device::GetRenderTarget(DWORD index, Surface** surface)
{
    if (!surface || index != 0 || !renderTarget_)
        return D3DERR_INVALIDCALL;
    renderTarget_->AddRef();
    *surface = renderTarget_.get();
    return D3D_OK;
}

HRESULT Device::SetRenderTarget(DWORD index, Surface* surface)
{
    if (index != 0 || !surface || !IsTargetFormat(surface->Format()) || !(surface->Usage() & D3DUSAGE_RENDERTARGET))
        return D3DERR_INVALIDCALL;
    // Draws recorded so far belong to the old target and are made before it is exchanged.
    FlushRecordedDraws();
    renderTarget_ = Ref<Surface>::Share(surface);
    // Binding a target always resets the viewport to the whole of it, so a caller wanting a
    // smaller one must set it afterwards.
    state_.viewport = D3DVIEWPORT9{0, 0, surface->Width(), surface->Height(), 0.0f, 1.0f};
    return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(Surface** surface)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = depthStencil_.get();
    // Having no depth surface is an answer of its own: the pointer is already null and the result
    // is NOTAVAILABLE, not INVALIDCALL.
    if (!depthStencil_)
        return D3DERR_NOTAVAILABLE;
    depthStencil_->AddRef();
    return D3D_OK;
}

// Null is allowed and unbinds the surface. Draw then runs without depth or stencil tests, and
// Clear refuses the depth and stencil flags.
HRESULT Device::SetDepthStencilSurface(Surface* surface)
{
    if (surface && surface->Format() != D3DFMT_D24S8)
        return D3DERR_INVALIDCALL;
    FlushRecordedDraws();
    depthStencil_ = Ref<Surface>::Share(surface);
    return D3D_OK;
}

HRESULT Device::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, Texture** texture, void*)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (width == 0 || height == 0 || !IsColourFormat(format))
        return D3DERR_INVALIDCALL;
    if (width > caps_.MaxTextureWidth || height > caps_.MaxTextureHeight)
        return D3DERR_INVALIDCALL;
    // Sizes must be powers of two only when the caps demand it and do not grant the conditional
    // exception. In that case 256 x 100 is refused and 256 x 128 accepted.
    if ((caps_.TextureCaps & D3DPTEXTURECAPS_POW2) && !(caps_.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL)
        && (!IsPow2(width) || !IsPow2(height)))
        return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_RENDERTARGET) && (pool != D3DPOOL_DEFAULT || !IsTargetFormat(format)))
        return D3DERR_INVALIDCALL;
    auto* t = new Texture(width, height, levels, format, pool, usage);
    // Each texture of this device gets a number of its own. The backdrop note compares this and
    // not the address, which a later texture could have again.
    t->SetSerial(++textureSerials_);
    // Default-pool resources are counted so that Reset can refuse while one is alive. The count is
    // held by shared_ptr, so a resource that outlives the device can still reach it.
    if (pool == D3DPOOL_DEFAULT)
        t->TrackIn(defaultPoolTally_);
    *texture = t;
    return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(uint32_t length, DWORD usage, DWORD fvf, D3DPOOL pool, VertexBuffer** buffer, void*)
{
    if (!buffer || length == 0)
        return D3DERR_INVALIDCALL;
    auto* b = new VertexBuffer(length, usage, fvf, pool);
    if (pool == D3DPOOL_DEFAULT)
        b->TrackIn(defaultPoolTally_);
    *buffer = b;
    return D3D_OK;
}

HRESULT Device::CreateIndexBuffer(uint32_t length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IndexBuffer** buffer,
                                  void*)
{
    if (!buffer || length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    auto* b = new IndexBuffer(length, usage, format, pool);
    if (pool == D3DPOOL_DEFAULT)
        b->TrackIn(defaultPoolTally_);
    *buffer = b;
    return D3D_OK;
}

HRESULT Device::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DPOOL pool,
                                            Surface** surface, void*)
{
    // Plain surfaces may also be 24-bit R8G8B8, which neither textures nor targets accept. The
    // managed pool is not available for them.
    if (!surface || width == 0 || height == 0 || (!IsColourFormat(format) && format != D3DFMT_R8G8B8)
        || pool == D3DPOOL_MANAGED)
        return D3DERR_INVALIDCALL;
    auto* s = new Surface(width, height, format, pool, 0);
    if (pool == D3DPOOL_DEFAULT)
        s->TrackIn(defaultPoolTally_);
    *surface = s;
    return D3D_OK;
}

HRESULT Device::CreateRenderTarget(uint32_t width, uint32_t height, D3DFORMAT format, D3DMULTISAMPLE_TYPE, DWORD,
                                   bool, Surface** surface, void*)
{
    if (!surface || width == 0 || height == 0 || !IsTargetFormat(format))
        return D3DERR_INVALIDCALL;
    auto* s = new Surface(width, height, format, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
    s->TrackIn(defaultPoolTally_);
    *surface = s;
    return D3D_OK;
}

HRESULT Device::CreateQuery(D3DQUERYTYPE type, Query** query)
{
    if (type != D3DQUERYTYPE_EVENT)
        return D3DERR_NOTAVAILABLE;
    // A null query only asks whether the type is supported; for event queries the answer is yes,
    // and nothing is created.
    if (!query)
        return D3D_OK; // support check
    *query = new Query();
    return D3D_OK;
}

HRESULT Device::GetRenderTargetData(Surface* renderTarget, Surface* destination)
{
    // Rows are copied as raw bytes, so size and format must match exactly. The destination has to
    // be in system memory.
    if (!renderTarget || !destination || renderTarget->Width() != destination->Width()
        || renderTarget->Height() != destination->Height() || renderTarget->Format() != destination->Format()
        || destination->Pool() != D3DPOOL_SYSTEMMEM)
        return D3DERR_INVALIDCALL;
    if (condition_ != Condition::Operational)
        return D3DERR_DEVICELOST;
    // Without this, draws still waiting in the recorder would be missing from the copied picture.
    FlushRecordedDraws();
    const size_t rowBytes = size_t(renderTarget->Width()) * BytesPerPixel(renderTarget->Format());
    for (uint32_t y = 0; y < renderTarget->Height(); ++y)
        std::memcpy(destination->Row<uint8_t>(y), renderTarget->Row<uint8_t>(y), rowBytes);
    destination->MarkModified();
    return D3D_OK;
}

HRESULT Device::ColorFill(Surface* surface, const RECT* rect, D3DCOLOR colour)
{
    if (!surface || !IsTargetFormat(surface->Format()))
        return D3DERR_INVALIDCALL;
    RECT full{0, 0, int32_t(surface->Width()), int32_t(surface->Height())}, r = full;
    // The rectangle is cut to the surface. One lying wholly outside is not an error; there is just
    // nothing to fill.
    if (rect && !IntersectRect(&r, rect, &full))
        return D3D_OK;
    // A format without alpha stores its unused byte as 255, as blended draws do through
    // opaqueTarget: 0x00102030 is written as 0xFF102030.
    const uint32_t value = surface->Format() == D3DFMT_X8R8G8B8 ? (colour | 0xFF000000u) : colour;
    // Whole rows of the back buffer are filled when next drawn (Surface::FillRowsLater).
    surface->SettleDraws(true);
    detail::FillRows(*surface, r, 0, value);
    surface->MarkModified();
    return D3D_OK;
}

// --- Backdrop ---------------------------------------------------------------------------------

bool Device::CopiesAsItIs(Texture* picture) const
{
    const Surface* target = renderTarget_.get();
    const Surface* level = picture ? picture->Level(0) : nullptr;
    if (!target || !level || level->Width() != target->Width() || level->Height() != target->Height()
        || level->Format() != D3DFMT_A8R8G8B8 || state_.textures[0].get() != picture)
        return false;
    const DWORD* rs = state_.renderStates;
    const DWORD* stage = state_.stageStates[0];
    const DWORD* sampler = state_.samplerStates[0];
    const D3DVIEWPORT9& v = state_.viewport;
    // Any of these settings could make a written pixel differ from its texel: blending, the tests,
    // masked channels, wireframe, a second stage, filtering between texels or a smaller viewport.
    // With all of them ruled out, copying the texels gives the same result as drawing them.
    return rs[D3DRS_ALPHABLENDENABLE] == 0 && rs[D3DRS_ALPHATESTENABLE] == 0 && rs[D3DRS_ZENABLE] == D3DZB_FALSE
           && rs[D3DRS_STENCILENABLE] == 0 && rs[D3DRS_COLORWRITEENABLE] == 0xF && rs[D3DRS_FILLMODE] == D3DFILL_SOLID
           && stage[D3DTSS_COLOROP] == D3DTOP_SELECTARG1 && stage[D3DTSS_COLORARG1] == D3DTA_TEXTURE
           && stage[D3DTSS_ALPHAOP] == D3DTOP_SELECTARG1 && stage[D3DTSS_ALPHAARG1] == D3DTA_TEXTURE
           && stage[D3DTSS_TEXTURETRANSFORMFLAGS] == D3DTTFF_DISABLE
           && state_.stageStates[1][D3DTSS_COLOROP] == D3DTOP_DISABLE && sampler[D3DSAMP_MINFILTER] == D3DTEXF_POINT
           && sampler[D3DSAMP_MAGFILTER] == D3DTEXF_POINT && v.X == 0 && v.Y == 0 && v.Width == target->Width()
           && v.Height == target->Height();
}

bool Device::NotesBackdrop(const Surface* target) const
{
    // The record of written cells is complete only when draws go straight into the surface. A
    // recorder or active kept rows put draws off, so cells could still look unwritten when the
    // question is asked.
    return target && target->FillsRowsLater() && !target->IsLocked() && !recorder_
           && !(keptRows_ && keptRows_->Active());
}

// To be called right after the picture has been drawn over the whole target. Cells marked from
// then on are the ones drawn over, and RestoreBackdrop mends just those. The caller's version
// number stands for the picture's content.
void Device::NoteBackdrop(Texture* picture, uint64_t version)
{
    backdrop_ = {};
    Surface* target = renderTarget_.get();
    if (!picture || !NotesBackdrop(target))
        return;
    target->MarkCellsUnwritten();
    backdrop_ = {target, picture->Serial(), version, target->WholeWrites()};
}

// Puts the picture back by copying only the cells written since it was noted. On false nothing has
// been copied and the note is gone, so the caller must draw the picture in full and call
// NoteBackdrop again.
bool Device::RestoreBackdrop(Texture* picture, uint64_t version)
{
    const Backdrop noted = std::exchange(backdrop_, {});
    Surface* target = renderTarget_.get();
    // Remembered even when the restore is refused; BeginKeptRows reads it in the next frame to
    // decide whether keeping rows is worthwhile.
    backdropAsked_ = backdropAsked_ || target == backBuffer_.get();
    if (!picture || !NotesBackdrop(target) || noted.target != target || noted.serial != picture->Serial()
        || noted.version != version || noted.wholeWrites != target->WholeWrites() || !CanDraw()
        || !CopiesAsItIs(picture))
        return false;
    const TexelView view = picture->View();
    detail::BlendConfig plain; // as the copy's draw writes: nothing blended, every channel
    plain.opaqueTarget = target->Format() == D3DFMT_X8R8G8B8;
    // A cell covers 1 << shift pixels of a row, one bit of the row's 64-bit word for each cell.
    const int shift = target->CellShift();
    const int width = int(target->Width());
    uint64_t pixels = 0;
    for (uint32_t y = 0; y < target->Height(); ++y) {
        uint64_t cells = target->WrittenCells(y);
        // Made as a write of every pixel would leave it: the other cells hold the picture.
        uint32_t* row = target->OverwrittenRasterRow<uint32_t>(y);
        const uint32_t* source = view.texels + size_t(y) * size_t(view.pitch);
        while (cells) {
            // Takes the written cells run by run, so that neighbours are copied in one go. For
            // cells = 0b1100110, first is 1 and run is 2; with a shift of 4 that is pixels 16 to
            // 48. The next round finds first 5 and run 2, pixels 80 to 112.
            const int first = std::countr_zero(cells);
            const int run = std::countr_one(cells >> first);
            // Removes the run just found. A run that reaches bit 63 is handled apart, because
            // shifting a 64-bit value by 64 is undefined.
            cells = run + first >= 64 ? 0 : cells & (~uint64_t(0) << (first + run));
            // The last cell may stick out past the right edge, so the end is cut to the width, and
            // a run lying entirely beyond it is skipped.
            const int from = first << shift, to = std::min(width, (first + run) << shift);
            if (from >= to)
                continue;
            detail::BlendSpan(plain, source + from, nullptr, to - from, row + from);
            pixels += uint64_t(to - from);
        }
        // Builds the row as a full copy would leave it and compares. A difference means that a
        // pixel was changed without its cell being marked.
        if (backdropVerifying_) {
            std::vector<uint32_t> whole(row, row + width);
            detail::BlendSpan(plain, source, nullptr, width, whole.data());
            backdropMismatches_ += std::equal(whole.begin(), whole.end(), row) ? 0 : 1;
        }
    }
    target->MarkModified();
    target->MarkCellsUnwritten();
    // The picture is whole again, so it is noted afresh for the next frame, with the write count
    // as it stands after the copying above.
    backdrop_ = {target, noted.serial, version, target->WholeWrites()};
    ++backdropsRestored_;
    backdropPixels_ += pixels;
    return true;
}

// --- Frame ------------------------------------------------------------------------------------

HRESULT Device::BeginScene()
{
    // Scenes do not nest. Draws do not ask for an open one, but Present refuses while one is open.
    if (inScene_)
        return D3DERR_INVALIDCALL;
    inScene_ = true;
    return D3D_OK;
}

HRESULT Device::EndScene()
{
    if (!inScene_)
        return D3DERR_INVALIDCALL;
    inScene_ = false;
    return D3D_OK;
}

// Clears everything except the covered rectangle, for callers about to draw over that part
// completely. The pixels inside keep their old content until then.
HRESULT Device::ClearAround(const RECT& covered, D3DCOLOR colour)
{
    if (!CanDraw() || !renderTarget_)
        return D3D_OK;
    const int32_t width = int32_t(renderTarget_->Width()), height = int32_t(renderTarget_->Height());
    const RECT full{0, 0, width, height};
    RECT inner;
    if (!IntersectRect(&inner, &covered, &full))
        return Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
    // Rows above, rows below, then the pieces left and right of the rectangle, without overlap. On
    // 800 x 600 with 100, 50, 700, 550 covered, they are rows 0 to 50, rows 550 to 600, and
    // columns 0 to 100 and 700 to 800 of the rows between.
    const D3DRECT around[4] = {{0, 0, width, inner.top},
                               {0, inner.bottom, width, height},
                               {0, inner.top, inner.left, inner.bottom},
                               {inner.right, inner.top, width, inner.bottom}};
    DWORD count = 0;
    D3DRECT areas[4];
    for (const D3DRECT& area : around)
        if (area.x2 > area.x1 && area.y2 > area.y1)
            areas[count++] = area;
    // With nothing left around the rectangle Clear must not be called at all, since a count of
    // zero tells it to clear the whole viewport.
    if (count > 0) {
        const HRESULT result = Clear(count, areas, D3DCLEAR_TARGET, colour, 1.0f, 0);
        if (FAILED(result))
            return result;
    }
    const D3DVIEWPORT9& vp = state_.viewport;
    // Clear cuts its areas to the viewport, so only with a full one is everything outside the
    // rectangle known to hold the colour. BeginKeptRows builds on this note.
    const bool wholeViewport = vp.X == 0 && vp.Y == 0 && int32_t(vp.Width) == width && int32_t(vp.Height) == height;
    if (wholeViewport && renderTarget_.get() == backBuffer_.get()) {
        clearedGeneration_ = backBuffer_->Generation();
        clearedColour_ = colour;
        clearedAround_ = inner;
    }
    return D3D_OK;
}

// Fills the given rectangles, or the viewport when there are none, in the colour target, the depth
// surface or both. Everything is cut to the viewport first. A device that is not Operational
// reports success without doing anything.
HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil)
{
    if (!CanDraw())
        return D3D_OK;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthStencil_)
        return D3DERR_INVALIDCALL;
    const D3DVIEWPORT9& vp = state_.viewport;
    RECT viewport{int32_t(vp.X), int32_t(vp.Y), int32_t(vp.X + vp.Width), int32_t(vp.Y + vp.Height)};
    std::vector<RECT> areas;
    if (count == 0 || !rects)
        areas.push_back(viewport);
    else
        for (DWORD i = 0; i < count; ++i)
            areas.push_back(RECT{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2});
    // Depth is stored as a 24-bit whole number, rounded to the nearest: 1.0 becomes 16777215 and
    // 0.5 becomes 8388608. Values outside 0 to 1 are clamped beforehand.
    const uint32_t depthValue = uint32_t(std::clamp(double(z), 0.0, 1.0) * 16777215.0 + 0.5);
    for (RECT area : areas) {
        if (!IntersectRect(&area, &area, &viewport))
            continue;
        if (flags & D3DCLEAR_TARGET) {
            RECT r;
            RECT full{0, 0, int32_t(renderTarget_->Width()), int32_t(renderTarget_->Height())};
            if (IntersectRect(&r, &area, &full)) {
                if (recorder_) {
                    const bool opaque = renderTarget_->Format() == D3DFMT_X8R8G8B8;
                    recorder_->Fill(renderTarget_.get(), r, 0, opaque ? (colour | 0xFF000000u) : colour);
                    renderTarget_->MarkModified();
                    // Only a fill of the entire back buffer is noted as a known background for
                    // BeginKeptRows. An empty clearedAround_ means that no part was left out.
                    if (renderTarget_.get() == backBuffer_.get() && r.left == 0 && r.top == 0 && r.right == full.right
                        && r.bottom == full.bottom) {
                        clearedGeneration_ = backBuffer_->Generation();
                        clearedColour_ = colour;
                        clearedAround_ = RECT{};
                    }
                } else {
                    ColorFill(renderTarget_.get(), &r, colour);
                    if (renderTarget_.get() == backBuffer_.get() && r.left == 0 && r.top == 0 && r.right == full.right
                        && r.bottom == full.bottom) {
                        clearedGeneration_ = backBuffer_->Generation();
                        clearedColour_ = colour;
                        clearedAround_ = RECT{};
                    }
                }
            }
        }
        if (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) {
            RECT r;
            RECT full{0, 0, int32_t(depthStencil_->Width()), int32_t(depthStencil_->Height())};
            if (!IntersectRect(&r, &area, &full))
                continue;
            // Depth takes the low 24 bits and stencil the high 8. The mask names the bits that
            // stay: clearing depth alone keeps 0xFF000000, so z = 1 writes 0x00FFFFFF and the
            // stencil values survive.
            const uint32_t keepMask = ((flags & D3DCLEAR_ZBUFFER) ? 0u : 0x00FFFFFFu)
                                      | ((flags & D3DCLEAR_STENCIL) ? 0u : 0xFF000000u);
            const uint32_t value = (depthValue | ((stencil & 255u) << 24)) & ~keepMask;
            if (recorder_) {
                recorder_->Fill(depthStencil_.get(), r, keepMask, value);
                continue;
            }
            depthStencil_->SettleDraws(true);
            detail::FillRows(*depthStencil_, r, keepMask, value);
        }
    }
    return D3D_OK;
}

// --- State ----------------------------------------------------------------------------------------

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    // The check protects the state array. The value itself is not examined here; Draw interprets
    // it when it builds the setup for a primitive.
    if (state >= D3DRS_COUNT)
        return D3DERR_INVALIDCALL;
    state_.renderStates[state] = value;
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const
{
    if (state >= D3DRS_COUNT || !value)
        return D3DERR_INVALIDCALL;
    *value = state_.renderStates[state];
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (stage >= kStageCount || type >= D3DTSS_COUNT)
        return D3DERR_INVALIDCALL;
    state_.stageStates[stage][type] = value;
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) const
{
    if (stage >= kStageCount || type >= D3DTSS_COUNT || !value)
        return D3DERR_INVALIDCALL;
    *value = state_.stageStates[stage][type];
    return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    if (sampler >= kStageCount || type >= D3DSAMP_COUNT)
        return D3DERR_INVALIDCALL;
    state_.samplerStates[sampler][type] = value;
    return D3D_OK;
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) const
{
    if (sampler >= kStageCount || type >= D3DSAMP_COUNT || !value)
        return D3DERR_INVALIDCALL;
    *value = state_.samplerStates[sampler][type];
    return D3D_OK;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DXMATRIX* matrix)
{
    if (state >= D3DTS_COUNT || !matrix)
        return D3DERR_INVALIDCALL;
    state_.transforms[state] = *matrix;
    return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DXMATRIX* matrix) const
{
    if (state >= D3DTS_COUNT || !matrix)
        return D3DERR_INVALIDCALL;
    *matrix = state_.transforms[state];
    return D3D_OK;
}

HRESULT Device::MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DXMATRIX* matrix)
{
    if (state >= D3DTS_COUNT || !matrix)
        return D3DERR_INVALIDCALL;
    // Vertices are row vectors multiplied from the left, so putting the new matrix in front makes
    // it act before the transform already there.
    state_.transforms[state] = *matrix * state_.transforms[state];
    return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* viewport)
{
    if (!viewport || !renderTarget_ || viewport->X + viewport->Width > renderTarget_->Width()
        || viewport->Y + viewport->Height > renderTarget_->Height())
        return D3DERR_INVALIDCALL;
    state_.viewport = *viewport;
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* viewport) const
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    *viewport = state_.viewport;
    return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, Texture* texture)
{
    if (stage >= kStageCount)
        return D3DERR_INVALIDCALL;
    state_.textures[stage] = Ref<Texture>::Share(texture);
    return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, Texture** texture) const
{
    if (stage >= kStageCount || !texture)
        return D3DERR_INVALIDCALL;
    *texture = state_.textures[stage].get();
    // The caller receives a reference of its own and has to release it; an empty stage gives null
    // and still succeeds.
    if (*texture)
        (*texture)->AddRef();
    return D3D_OK;
}

HRESULT Device::SetFVF(DWORD fvf)
{
    // Any layout is accepted here. One that FvfVertexSize gives no size for is refused later, by
    // Draw.
    state_.fvf = fvf;
    return D3D_OK;
}

HRESULT Device::GetFVF(DWORD* fvf) const
{
    if (!fvf)
        return D3DERR_INVALIDCALL;
    *fvf = state_.fvf;
    return D3D_OK;
}

HRESULT Device::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offsetBytes, uint32_t stride)
{
    if (stream != 0)
        return D3DERR_INVALIDCALL;
    state_.stream = Ref<VertexBuffer>::Share(buffer);
    state_.streamOffset = offsetBytes;
    state_.streamStride = stride;
    return D3D_OK;
}

HRESULT Device::SetIndices(IndexBuffer* indices)
{
    state_.indices = Ref<IndexBuffer>::Share(indices);
    return D3D_OK;
}

// --- Drawing ---------------------------------------------------------------------------------------

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount)
{
    if (!state_.stream || state_.streamStride == 0)
        return D3DERR_INVALIDCALL;
    const uint32_t count = VertexCount(type, primitiveCount);
    // The byte just past the last vertex used, worked out in 64 bits. Starting at vertex 4, two
    // listed triangles with a stride of 36 end at (4 + 6) x 36 = 360, which the buffer must be
    // long enough to hold.
    const uint64_t end = state_.streamOffset + (uint64_t(startVertex) + count) * state_.streamStride;
    if (end > state_.stream->Length())
        return D3DERR_INVALIDCALL;
    return Draw(type, primitiveCount,
                state_.stream->Data() + state_.streamOffset + size_t(startVertex) * state_.streamStride, count,
                state_.streamStride, nullptr, false, 0, 0);
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, uint32_t, uint32_t, uint32_t startIndex,
                                     uint32_t primitiveCount)
{
    if (!state_.stream || state_.streamStride == 0 || !state_.indices)
        return D3DERR_INVALIDCALL;
    const bool index32 = state_.indices->Format() == D3DFMT_INDEX32;
    const uint32_t indexSize = index32 ? 4 : 2;
    const uint32_t count = VertexCount(type, primitiveCount);
    if ((uint64_t(startIndex) + count) * indexSize > state_.indices->Length())
        return D3DERR_INVALIDCALL;
    // Counts the whole vertices between the stream offset and the end of the buffer; a buffer of
    // 3600 bytes with a stride of 36 has 100. The min gives 0 for an offset past the end, where
    // the unsigned subtraction would wrap. Indices are checked against this number one by one as
    // they are fetched.
    const uint32_t available = (state_.stream->Length() - std::min(state_.stream->Length(), state_.streamOffset))
                               / state_.streamStride;
    return Draw(type, primitiveCount, state_.stream->Data() + state_.streamOffset, available, state_.streamStride,
                state_.indices->Data() + size_t(startIndex) * indexSize, index32, count, baseVertex);
}

// Draws from the caller's own memory. No length comes with it, so the caller must provide as many
// vertices as the type and primitive count call for.
HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primitiveCount, const void* vertices, uint32_t stride)
{
    if (!vertices || stride == 0)
        return D3DERR_INVALIDCALL;
    return Draw(type, primitiveCount, static_cast<const uint8_t*>(vertices), VertexCount(type, primitiveCount), stride,
                nullptr, false, 0, 0);
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t minIndex, uint32_t numVertices,
                                       uint32_t primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                       const void* vertices, uint32_t stride)
{
    if (!vertices || !indices || stride == 0 || (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    // The vertex pointer stands for index 0, not for minIndex, so the usable range is everything
    // below minIndex + numVertices.
    return Draw(type, primitiveCount, static_cast<const uint8_t*>(vertices), minIndex + numVertices, stride, indices,
                indexFormat == D3DFMT_INDEX32, VertexCount(type, primitiveCount), 0);
}

// The common end of the four draw calls. It gathers the state into one setup, chooses who receives
// the primitives, then takes each primitive from vertex bytes to screen coordinates. An index out
// of range stops the draw with an error after the primitives before it have been passed on.
HRESULT Device::Draw(D3DPRIMITIVETYPE type, uint32_t primitiveCount, const uint8_t* vertices, uint32_t vertexCount,
                     uint32_t stride, const void* indices, bool index32, uint32_t indexCount, int32_t baseVertex)
{
    const DWORD fvf = state_.fvf;
    const uint32_t vertexSize = FvfVertexSize(fvf);
    // The stride may be larger than the layout needs, and the extra bytes are skipped, but it may
    // not be smaller.
    if (vertexSize == 0 || stride < vertexSize || VertexCount(type, primitiveCount) == 0)
        return D3DERR_INVALIDCALL;
    if (!CanDraw() || primitiveCount == 0)
        return D3D_OK;
    Surface* target = renderTarget_.get();
    if (!target || target->IsLocked())
        return D3DERR_INVALIDCALL;

    // Pipeline state for this draw.
    const DWORD* rs = state_.renderStates;
    detail::RasterSetup setup;
    setup.frame = presentCount_;
    setup.target = target;
    Surface* depth = depthStencil_.get();
    // A depth surface smaller than the target cannot serve every pixel, so it is left out: the
    // draw goes on with depth and stencil tests off.
    if (depth && (depth->Width() < target->Width() || depth->Height() < target->Height()))
        depth = nullptr;
    setup.depthStencil = depth;
    const D3DVIEWPORT9& vp = state_.viewport;
    RECT vpRect{int32_t(vp.X), int32_t(vp.Y), int32_t(vp.X + vp.Width), int32_t(vp.Y + vp.Height)};
    RECT targetRect{0, 0, int32_t(target->Width()), int32_t(target->Height())};
    if (!IntersectRect(&setup.clip, &vpRect, &targetRect))
        return D3D_OK;
    setup.cull = D3DCULL(rs[D3DRS_CULLMODE]);
    setup.flatShading = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
    setup.zEnable = rs[D3DRS_ZENABLE] != D3DZB_FALSE && depth;
    setup.zWrite = rs[D3DRS_ZWRITEENABLE] != 0;
    setup.zFunc = D3DCMPFUNC(rs[D3DRS_ZFUNC]);
    setup.stencilEnable = rs[D3DRS_STENCILENABLE] != 0 && depth;
    setup.stencilFunc = D3DCMPFUNC(rs[D3DRS_STENCILFUNC]);
    setup.stencilRef = rs[D3DRS_STENCILREF];
    setup.stencilMask = rs[D3DRS_STENCILMASK];
    setup.stencilWriteMask = rs[D3DRS_STENCILWRITEMASK];
    setup.stencilFail = D3DSTENCILOP(rs[D3DRS_STENCILFAIL]);
    setup.stencilZFail = D3DSTENCILOP(rs[D3DRS_STENCILZFAIL]);
    setup.stencilPass = D3DSTENCILOP(rs[D3DRS_STENCILPASS]);
    // A test that always passes is treated as no test, which spares the comparison for each pixel.
    setup.alphaTest = rs[D3DRS_ALPHATESTENABLE] != 0 && rs[D3DRS_ALPHAFUNC] != D3DCMP_ALWAYS;
    setup.alphaFunc = D3DCMPFUNC(rs[D3DRS_ALPHAFUNC]);
    setup.alphaRef = rs[D3DRS_ALPHAREF] & 255;
    setup.textureFactor = rs[D3DRS_TEXTUREFACTOR];
    for (uint32_t st = 0; st < kStageCount; ++st) {
        const DWORD* ts = state_.stageStates[st];
        // A disabled stage ends the chain, so stages after it are ignored even if they are
        // enabled. With the first one disabled, stageCount is left as it was.
        if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE)
            break;
        detail::StageSetup& stage = setup.stages[st];
        stage.colorOp = D3DTEXTUREOP(ts[D3DTSS_COLOROP]);
        stage.colorArg1 = ts[D3DTSS_COLORARG1];
        stage.colorArg2 = ts[D3DTSS_COLORARG2];
        stage.alphaOp = D3DTEXTUREOP(ts[D3DTSS_ALPHAOP]);
        stage.alphaArg1 = ts[D3DTSS_ALPHAARG1];
        stage.alphaArg2 = ts[D3DTSS_ALPHAARG2];
        stage.texcoordIndex = int(st);
        if (Texture* tex = state_.textures[st].get()) {
            stage.hasTexture = true;
            const DWORD* ss = state_.samplerStates[st];
            // Both samplers look at the same texture and addressing; only the filter differs. The
            // generation is looked up just for textures that have a serial for row reuse, and is 0
            // for the rest.
            for (detail::Sampler* s : {&stage.magSampler, &stage.minSampler}) {
                s->view = tex->View();
                s->rowsSerial = tex->ReusedRowsSerial();
                s->rowsGeneration = s->rowsSerial != 0 ? tex->Level(0)->Generation() : 0;
                s->addressU = D3DTEXTUREADDRESS(ss[D3DSAMP_ADDRESSU]);
                s->addressV = D3DTEXTUREADDRESS(ss[D3DSAMP_ADDRESSV]);
            }
            stage.magSampler.bilinear = ss[D3DSAMP_MAGFILTER] == D3DTEXF_LINEAR;
            stage.minSampler.bilinear = ss[D3DSAMP_MINFILTER] == D3DTEXF_LINEAR;
            detail::PrepareMipChain(*tex, ss[D3DSAMP_MIPFILTER], &stage.mips);
        }
        setup.stageCount = int(st) + 1;
    }
    setup.blend.enable = rs[D3DRS_ALPHABLENDENABLE] != 0;
    setup.blend.src = D3DBLEND(rs[D3DRS_SRCBLEND]);
    setup.blend.dst = D3DBLEND(rs[D3DRS_DESTBLEND]);
    setup.blend.op = D3DBLENDOP(rs[D3DRS_BLENDOP]);
    const DWORD cw = rs[D3DRS_COLORWRITEENABLE];
    // Turns the four channel flags into a mask over an ARGB pixel: red, green and blue without
    // alpha give 0x00FFFFFF.
    setup.blend.writeMask = ((cw & D3DCOLORWRITEENABLE_RED) ? 0x00FF0000u : 0u)
                            | ((cw & D3DCOLORWRITEENABLE_GREEN) ? 0x0000FF00u : 0u)
                            | ((cw & D3DCOLORWRITEENABLE_BLUE) ? 0x000000FFu : 0u)
                            | ((cw & D3DCOLORWRITEENABLE_ALPHA) ? 0xFF000000u : 0u);
    setup.blend.opaqueTarget = target->Format() == D3DFMT_X8R8G8B8;
    // The lines of a single texture's pixels that let spans be drawn cheaply are looked up
    // (its pixels are scanned once, and again after a change; not for render targets and
    // dynamic textures, which change from frame to frame): clear lines, which a blended or
    // alpha-tested draw may pass over without drawing, and rows and runs of like texels,
    // whose spans are one colour (the sky's plain rows, a layer's even bands).
    if (setup.stageCount == 1)
        if (Texture* tex = state_.textures[0].get();
            tex && !(tex->Usage() & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC))) {
            // Clear texels can be passed over only if they would leave the target as it is, which
            // needs an alpha test or blending. Without either they are written like any other
            // texel, so the tables are not handed over.
            const bool passesOverClear = setup.alphaTest || setup.blend.enable;
            const uint8_t* even = tex->EvenRows();
            for (detail::Sampler* s : {&setup.stages[0].magSampler, &setup.stages[0].minSampler}) {
                if (passesOverClear) {
                    s->clearRows = tex->ClearRows();
                    s->clearColumns = tex->ClearColumns();
                }
                if (even) {
                    s->evenRows = even;
                    s->runOffsets = tex->RunOffsets();
                    s->runs = tex->Runs();
                }
            }
        }
    detail::FrameRecorder* recorder = recorder_.get();
    detail::KeptRows* kept = nullptr; // the draw reaches kept rows: recorded there
    bool drawNow = true;              // and made at once on the other rows
    if (keptRows_ && keptRows_->Active()) {
        // What the kept rows' record samples or draws into waits for it.
        if (target != keptRows_->Target() && target->Pending() == keptRows_.get())
            keptRows_->Flush();
        // Draws that use depth or stencil are not recorded for the kept rows. What is recorded so
        // far is made first, and then the question whether the draw reaches them is asked anew.
        if (keptRows_->Reaches(setup) && (setup.zEnable || setup.stencilEnable))
            keptRows_->Flush();
        if (keptRows_->Reaches(setup))
            kept = keptRows_.get();
    }
    Texture* const textures[kStageCount] = {state_.textures[0].get(), state_.textures[1].get()};
    if (recorder) {
        recorder->Begin(setup, textures);
    } else if (kept) {
        // The keeper gets the full setup, while the rasterizer gets one cut down to the rows
        // inside the band. If no rows are left there, drawNow is false and the draw is only
        // recorded.
        kept->Setup(setup, textures);
        const detail::RasterSetup inside = kept->InsideBand(setup);
        drawNow = inside.clip.top < inside.clip.bottom;
        if (drawNow)
            rasterizer_->Begin(inside);
    } else {
        rasterizer_->Begin(setup);
    }
    // The single way out for triangles. A recorder takes them alone; otherwise the same triangle
    // may go both to the rasterizer, for the band, and to the keeper, for the rows around it.
    auto drawTriangle = [&](const detail::RasterVertex& a, const detail::RasterVertex& b,
                            const detail::RasterVertex& c) {
        if (recorder) {
            recorder->Triangle(a, b, c);
            return;
        }
        if (drawNow)
            rasterizer_->Triangle(a, b, c);
        if (kept)
            kept->Triangle(a, b, c);
    };

    // Vertex layout.
    const bool pretransformed = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
    // Fields follow one another in the fixed FVF order. For XYZ, normal, diffuse and one texture
    // set, the position takes bytes 0 to 12, the normal runs to 24, diffuse is at 24 and the
    // texture coordinates start at 28. Specular is stepped over and not read.
    uint32_t offset = pretransformed ? 16 : 12;
    if (fvf & D3DFVF_NORMAL)
        offset += 12;
    const int diffuseOffset = (fvf & D3DFVF_DIFFUSE) ? int(offset) : -1;
    if (fvf & D3DFVF_DIFFUSE)
        offset += 4;
    if (fvf & D3DFVF_SPECULAR)
        offset += 4;
    const uint32_t texSets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    const uint32_t texOffset = offset;

    // Multiplied once for each draw, with the world matrix first, because fetch multiplies row
    // vectors from the left.
    D3DXMATRIX wvp = state_.transforms[D3DTS_WORLD] * state_.transforms[D3DTS_VIEW] * state_.transforms[D3DTS_PROJECTION];
    auto fetch = [&](uint32_t index, ClipVertex& out) -> bool {
        // Every vertex read passes through here, so this test keeps a bad index from reading
        // beyond the vertex data.
        if (index >= vertexCount)
            return false;
        const uint8_t* v = vertices + size_t(index) * stride;
        float pos[4];
        // Copied with memcpy, since the offset and stride given by a caller need not leave the
        // floats aligned.
        std::memcpy(pos, v, pretransformed ? 16 : 12);
        detail::RasterVertex& a = out.a;
        if (diffuseOffset >= 0) {
            uint32_t c;
            std::memcpy(&c, v + diffuseOffset, 4);
            a.diffuse[0] = c >> 24;
            a.diffuse[1] = (c >> 16) & 255;
            a.diffuse[2] = (c >> 8) & 255;
            a.diffuse[3] = c & 255;
        }
        for (uint32_t st = 0; st < uint32_t(setup.stageCount); ++st) { // stages past them are not drawn
            // The low 16 bits choose which set of coordinates the stage reads. A set that the
            // vertex does not have gives (0, 0).
            const uint32_t set = state_.stageStates[st][D3DTSS_TEXCOORDINDEX] & 0xFFFF;
            float uv[2] = {0, 0};
            if (set < texSets)
                std::memcpy(uv, v + texOffset + set * 8, 8);
            double u = uv[0], w = uv[1];
            const DWORD transform = state_.stageStates[st][D3DTSS_TEXTURETRANSFORMFLAGS];
            const DWORD kept = transform & 0xFF;
            if (kept >= D3DTTFF_COUNT2 && kept <= D3DTTFF_COUNT4) {
                // A pair of coordinates enters the matrix as (u, v, 1, 0).
                const D3DXMATRIX& m = state_.transforms[D3DTS_TEXTURE0 + st];
                const double tu = u * m.m[0][0] + w * m.m[1][0] + m.m[2][0];
                const double tv = u * m.m[0][1] + w * m.m[1][1] + m.m[2][1];
                u = tu;
                w = tv;
                // The division happens at the vertices: exact for the affine transforms in
                // use, whose last coordinate is the same at every vertex.
                if (transform & D3DTTFF_PROJECTED) {
                    // The divisor is the last coordinate kept, so a count of 3 divides by column 2
                    // of the result. A zero divisor leaves u and v undivided.
                    const double q = uv[0] * m.m[0][kept - 1] + uv[1] * m.m[1][kept - 1] + m.m[2][kept - 1];
                    if (q != 0.0) {
                        u /= q;
                        w /= q;
                    }
                }
            }
            a.u[st] = u;
            a.v[st] = w;
        }
        if (pretransformed) {
            a.x = pos[0];
            a.y = pos[1];
            a.z = pos[2];
            a.rhw = pos[3];
            // With w set to 1, the screen planes below act as plain pixel limits on x and y.
            out.p[0] = pos[0];
            out.p[1] = pos[1];
            out.p[2] = 0;
            out.p[3] = 1;
        } else {
            for (int j = 0; j < 4; ++j)
                out.p[j] = double(pos[0]) * wvp.m[0][j] + double(pos[1]) * wvp.m[1][j] + double(pos[2]) * wvp.m[2][j]
                           + wvp.m[3][j];
        }
        return true;
    };
    bool haveLast = false;
    uint64_t lastW = 0, lastZ = 0;
    double lastRhw = 0.0, lastScreenZ = 0.0;
    // Divides by w and maps to the viewport; pretransformed vertices are already there. Run it
    // only after the inside test or clipping, since those keep out points behind the viewer, whose
    // w is negative.
    auto toScreen = [&](ClipVertex& c) {
        if (pretransformed)
            return;
        const double w = c.p[3];
        // Vertices of a flat picture facing the camera share w and z: their quotients once.
        const uint64_t wBits = std::bit_cast<uint64_t>(w), zBits = std::bit_cast<uint64_t>(c.p[2]);
        if (!haveLast || wBits != lastW || zBits != lastZ) {
            haveLast = true;
            lastW = wBits;
            lastZ = zBits;
            lastRhw = 1.0 / w;
            lastScreenZ = vp.MinZ + c.p[2] / w * (vp.MaxZ - vp.MinZ);
        }
        c.a.rhw = lastRhw;
        // Maps -1 to 1 onto the viewport, with y turned over because rows count downwards. In an
        // 800 x 600 viewport at the origin, x / w = 0.5 and y / w = 0.5 land at 600 and 150.
        c.a.x = vp.X + (1.0 + c.p[0] / w) * vp.Width / 2.0;
        c.a.y = vp.Y + (1.0 - c.p[1] / w) * vp.Height / 2.0;
        c.a.z = lastScreenZ;
    };
    // The guard band as a multiple of w: for an 800 pixel wide viewport 16000 / 400 = 40, so x may
    // reach 40 times w either way. The max keeps a tiny viewport from dividing by less than one.
    const double guardX = kGuardBand / std::max(1.0, double(vp.Width) / 2.0);
    const double guardY = kGuardBand / std::max(1.0, double(vp.Height) / 2.0);
    // Near and far come first, and line relies on that by using only the first two. The sides are
    // cut at the guard band and not at the viewport edge; setup.clip removes the pixels in
    // between, so few triangles need cutting.
    const double clipPlanes[6][4] = {{0, 0, 1, 0}, {0, 0, -1, 1}, {1, 0, 0, guardX}, {-1, 0, 0, guardX},
                                     {0, 1, 0, guardY}, {0, -1, 0, guardY}};
    const double screenPlanes[4][4] = {{1, 0, 0, kGuardBand}, {-1, 0, 0, kGuardBand}, {0, 1, 0, kGuardBand},
                                       {0, -1, 0, kGuardBand}};
    auto inside = [&](const ClipVertex& c) {
        if (pretransformed)
            return std::fabs(c.p[0]) <= kGuardBand && std::fabs(c.p[1]) <= kGuardBand;
        const double w = c.p[3];
        return c.p[2] >= 0 && c.p[2] <= w && std::fabs(c.p[0]) <= guardX * w && std::fabs(c.p[1]) <= guardY * w;
    };
    // Takes copies because toScreen changes its vertex. Triangles wholly inside skip the clipper
    // and its allocations; the rest are cut and drawn as a fan.
    auto triangle = [&](ClipVertex a, ClipVertex b, ClipVertex c) {
        if (inside(a) && inside(b) && inside(c)) {
            toScreen(a);
            toScreen(b);
            toScreen(c);
            drawTriangle(a.a, b.a, c.a);
            return;
        }
        std::vector<ClipVertex> poly = pretransformed ? ClipPolygon({a, b, c}, screenPlanes, 4)
                                                      : ClipPolygon({a, b, c}, clipPlanes, 6);
        if (poly.size() < 3)
            return;
        for (ClipVertex& v : poly) {
            // After cutting, the position is taken from p, where the clipper worked; toScreen does
            // nothing for these vertices.
            if (pretransformed) {
                v.a.x = v.p[0];
                v.a.y = v.p[1];
            }
            toScreen(v);
        }
        // The cut polygon is convex, so triangles from its first corner cover it exactly. Five
        // corners give 0-1-2, 0-2-3 and 0-3-4, all with the winding of the original, so culling
        // still decides as before.
        for (size_t i = 1; i + 1 < poly.size(); ++i)
            drawTriangle(poly[0].a, poly[i].a, poly[i + 1].a);
    };
    auto line = [&](ClipVertex a, ClipVertex b) {
        if (!pretransformed) {
            // Near and far planes only; points beyond the guard band are dropped with the line.
            for (int pl = 0; pl < 2; ++pl) {
                // The near and far planes have no x or y part, so two terms give the distance. For
                // da = -1 and db = 3 the crossing lies at -1 / -4 = 0.25 of the way from a to b,
                // and a moves there.
                const double* n = clipPlanes[pl];
                const double da = n[2] * a.p[2] + n[3] * a.p[3], db = n[2] * b.p[2] + n[3] * b.p[3];
                if (da < 0 && db < 0)
                    return;
                if (da < 0)
                    a = Lerp(a, b, da / (da - db));
                else if (db < 0)
                    b = Lerp(a, b, da / (da - db));
            }
        }
        toScreen(a);
        toScreen(b);
        if (std::fabs(a.a.x) > kGuardBand || std::fabs(a.a.y) > kGuardBand || std::fabs(b.a.x) > kGuardBand
            || std::fabs(b.a.y) > kGuardBand)
            return;
        if (recorder) {
            recorder->Line(a.a, b.a);
            return;
        }
        if (drawNow)
            rasterizer_->Line(a.a, b.a);
        if (kept)
            kept->Line(a.a, b.a);
    };

    // Gives the vertex number for position i of the draw, which is i itself without an index
    // buffer. The result is signed and 64 bits wide because baseVertex may be negative: index 2
    // with base -5 gives -3, which vertexAt refuses, as it does the -1 for a position past the
    // end.
    auto indexAt = [&](uint32_t i) -> int64_t {
        if (!indices)
            return i;
        if (i >= indexCount)
            return -1;
        uint32_t value;
        if (index32)
            std::memcpy(&value, static_cast<const uint8_t*>(indices) + size_t(i) * 4, 4);
        else {
            uint16_t v16;
            std::memcpy(&v16, static_cast<const uint8_t*>(indices) + size_t(i) * 2, 2);
            value = v16;
        }
        return int64_t(value) + baseVertex;
    };
    auto vertexAt = [&](uint32_t i, ClipVertex& out) {
        const int64_t index = indexAt(i);
        return index >= 0 && index <= int64_t(UINT32_MAX) && fetch(uint32_t(index), out);
    };

    // Whether vertices i and j of the draw are alike (the same index or the same bytes).
    auto sameVertex = [&](int64_t i, int64_t j) {
        // Both numbers must already be known to be in range, as this reads the vertex data without
        // checking. The words are compared as bits, and only the part the layout uses, so
        // differing bytes in the rest of the stride do not count.
        if (i == j)
            return true;
        const uint8_t* a = vertices + size_t(i) * stride;
        const uint8_t* b = vertices + size_t(j) * stride;
        for (uint32_t k = 0; k < vertexSize; k += 4) { // FVF sizes are whole words
            uint32_t x, y;
            std::memcpy(&x, a + k, 4);
            std::memcpy(&y, b + k, 4);
            if (x != y)
                return false;
        }
        return true;
    };
    // Triangle p of a list or strip, in drawing order. A list's triangle after `previous`
    // (triangle p - 1, as fetched) copies the vertices it repeats of that one's first and
    // last: a quad's halves share their diagonal.
    auto assemble = [&](uint32_t p, ClipVertex (&t)[3], const ClipVertex* previous = nullptr) {
        if (type == D3DPT_TRIANGLELIST) {
            if (!previous)
                return vertexAt(p * 3, t[0]) && vertexAt(p * 3 + 1, t[1]) && vertexAt(p * 3 + 2, t[2]);
            // For a quad indexed 0, 1, 2 and 0, 2, 3, the second triangle finds its 0 in
            // previous[0] and its 2 in previous[2], and only vertex 3 is fetched. This needs
            // previous as it was fetched, before toScreen has changed it.
            const int64_t shared[2] = {indexAt((p - 1) * 3), indexAt((p - 1) * 3 + 2)};
            for (uint32_t k = 0; k < 3; ++k) {
                const int64_t index = indexAt(p * 3 + k);
                if (index >= 0 && index < int64_t(vertexCount)) {
                    if (sameVertex(index, shared[0])) {
                        t[k] = previous[0];
                        continue;
                    }
                    if (sameVertex(index, shared[1])) {
                        t[k] = previous[2];
                        continue;
                    }
                }
                if (!vertexAt(p * 3 + k, t[k]))
                    return false;
            }
            return true;
        }
        // Every other triangle of a strip runs the opposite way, so its first two vertices change
        // places. Triangle 0 is 0, 1, 2 and triangle 1 is 2, 1, 3, which gives all of them the
        // same winding for culling.
        const bool odd = (p & 1) != 0;
        return vertexAt(p, t[odd ? 1 : 0]) && vertexAt(p + 1, t[odd ? 0 : 1]) && vertexAt(p + 2, t[2]);
    };
    // Two unclipped triangles go to the rasteriser together (a quad's halves share spans).
    auto trianglePair = [&](ClipVertex (&t)[3], ClipVertex (&u)[3]) {
        // All six vertices are tested before the first is converted. The caller counts on that:
        // when this declines, it draws t alone through triangle, which must get clip-space
        // positions.
        for (const ClipVertex* c : {&t[0], &t[1], &t[2], &u[0], &u[1], &u[2]})
            if (!inside(*c))
                return false;
        for (ClipVertex* c : {&t[0], &t[1], &t[2], &u[0], &u[1], &u[2]})
            toScreen(*c);
        // These point into t and u, which the next primitives overwrite, so whoever receives them
        // has to use or copy the vertices during the call.
        const detail::RasterVertex* first[3] = {&t[0].a, &t[1].a, &t[2].a};
        const detail::RasterVertex* second[3] = {&u[0].a, &u[1].a, &u[2].a};
        if (recorder) {
            recorder->TrianglePair(first, second);
            return true;
        }
        if (drawNow)
            rasterizer_->TrianglePair(first, second);
        if (kept)
            kept->TrianglePair(first, second);
        return true;
    };

    // Every vertex fetched writes all that the draw reads of it (the same layout throughout).
    ClipVertex v0, v1, v2, t[3], u[3];
    for (uint32_t p = 0; p < primitiveCount; ++p) {
        bool ok = true;
        switch (type) {
        case D3DPT_TRIANGLELIST:
        case D3DPT_TRIANGLESTRIP: {
            // Tries to take the next triangle along with this one. If the next cannot be
            // assembled, this one is still drawn alone, and the error comes up when the loop
            // reaches the bad one.
            ok = assemble(p, t);
            if (!ok)
                break;
            // trianglePair leaves both untouched when it declines.
            if (p + 1 < primitiveCount && assemble(p + 1, u, t) && trianglePair(t, u)) {
                // The second triangle of the pair is done too, so it is stepped over in addition
                // to the loop's own step.
                ++p;
                break;
            }
            triangle(t[0], t[1], t[2]);
            break;
        }
        case D3DPT_TRIANGLEFAN:
            // Every triangle of a fan starts from vertex 0: triangle 2 uses vertices 0, 3 and 4.
            ok = vertexAt(0, v0) && vertexAt(p + 1, v1) && vertexAt(p + 2, v2);
            if (ok)
                triangle(v0, v1, v2);
            break;
        case D3DPT_LINELIST:
            ok = vertexAt(p * 2, v0) && vertexAt(p * 2 + 1, v1);
            if (ok)
                line(v0, v1);
            break;
        case D3DPT_LINESTRIP:
            ok = vertexAt(p, v0) && vertexAt(p + 1, v1);
            if (ok)
                line(v0, v1);
            break;
        case D3DPT_POINTLIST:
            ok = vertexAt(p, v0);
            // A point cannot be cut, so one outside the depth range or the guard band is dropped
            // without an error.
            if (ok && inside(v0)) {
                toScreen(v0);
                if (recorder)
                    recorder->Point(v0.a);
                else if (drawNow)
                    rasterizer_->Point(v0.a);
                if (kept)
                    kept->Point(v0.a);
            }
            break;
        }
        if (!ok)
            return D3DERR_INVALIDCALL;
    }
    // Reached also when a recorder holds the primitives, so the surface counts as changed from the
    // moment of the draw call and not from when its pixels are made.
    target->MarkModified();
    return D3D_OK;
}

} // namespace gfx
