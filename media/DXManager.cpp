/*
 * Owns the Direct3D interface, the device, its back buffer and the shared sprite, and takes them
 * through creation, reset and release. Init creates the device and ends in ResetDevice, the same
 * path that later size and display-mode changes take: registered objects are told to let go, the
 * device is reset from the stored parameters, then everything is fetched again. One recursive lock
 * guards that sequence. Screenshots, viewport clipping and the state of movie recording work on
 * the same shared state.
 */
#include "media/DXManager.h"

#include "app/ConsoleParam.h"
#include "app/GameException.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "platform/gfx/Presenter.h"
#include "platform/gfx/Sprite.h"
#include "platform/image/ImageCodec.h"
#include "platform/window/MainWindow.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <vector>

using namespace gfx;

namespace DXManager {
namespace {

// The one set of state behind the namespace's functions. params is the master copy of the
// presentation parameters: mode and size changes are written here first, then take effect through
// ResetDevice. deviceObjects holds plain pointers it does not own, so an object must unregister
// before it is destroyed.
struct ManagerState {
    bool deviceUsable = false;
    platform::MainWindow* window = nullptr;
    Ref<Direct3D> d3d;
    D3DCAPS9 caps;
    D3DDISPLAYMODE displayMode;
    Ref<Device> device;
    Ref<Surface> backBuffer;
    Ref<Sprite> sprite;
    D3DPRESENT_PARAMETERS params;
    std::vector<IDeviceObject*> deviceObjects;
    bool recording = false;
    double recordingStart = 0.0;
    uint32_t recordedFrames = 0;
    std::unique_ptr<IMovieRecorder> aviWriter;
    std::unique_ptr<IMovieRecorder> soundRecorder;
    std::function<bool()> shiftDown;
    std::function<double()> clock;
};

// Built on the first call, so the setting callbacks can use it whatever order the static objects
// are initialised in.
ManagerState& State()
{
    static ManagerState state;
    return state;
}

// The player's choice of a full screen ("fullscreen", kept in the profile): assigning it
// switches the display; a switch made otherwise (the display-mode key) is written back.
ConsoleParam g_fullscreenSetting("fullscreen", ConsoleParamType::Int, "0", "show the game on the whole screen",
                                  [](ConsoleParam& self) {
                                      // Before Init there is no device and the value is only
                                      // stored; Init acts on it at its end. Passing false for
                                      // force makes a request for the mode already in place return
                                      // at once, so the write-back in SyncFullscreenSetting cannot
                                      // cause another reset.
                                      if (State().device)
                                          SetWindowed(self.GetInt() == 0, false);
                                  });

// How frames reach the window: 0 chosen at start-up (a hardware renderer when there is one,
// else the window's framebuffer), 1 always the framebuffer, 2 always a renderer's texture.
void ApplyPresentPath(const ConsoleParam& setting)
{
    const int value = setting.GetInt();
    if (value < 0 || value > 2) {
        WriteLog("present_path %d is not 0, 1 or 2: the path is chosen at start-up\n", value);
        gfx::SetPresentPath(gfx::PresentPath::Automatic);
        return;
    }
    gfx::SetPresentPath(gfx::PresentPath(value));
}

ConsoleParam g_presentPath("present_path", ConsoleParamType::Int, "0",
                           "frames to the window: 0 automatic, 1 framebuffer, 2 accelerated texture",
                           [](ConsoleParam& self) { ApplyPresentPath(self); });

// Horizontal bands the device draws at once, a core each: 0 one, or as many as this process's
// cores (at most 4) while one band's frames take most of the display's refresh period
// (Device::ChooseBands; always one when headless, where frames are drawn to be compared, not
// shown), else 1..16.
void ApplyRenderBands(const ConsoleParam& setting)
{
    // A value set before the device exists is not lost, because Init calls this again once the
    // device has been created.
    Device* device = State().device.get();
    if (!device)
        return;
    int bands = setting.GetInt();
    if (bands < 0 || bands > 16) {
        WriteLog("render_bands %d is not 0..16: the bands are chosen by the cores\n", bands);
        // An out-of-range value such as 20 is handled as 0 from here on: automatic when there is a
        // window and more than one band is on offer, otherwise one band. The setting itself keeps
        // its 20.
        bands = 0;
    }
    if (bands == 0 && !platform::IsHeadless() && gfx::AutomaticBandCount() > 1) {
        // One band while it keeps up with the display; the frames' cost decides (logged).
        WriteLog("Drawing on 1 band, on %d when frames take most of the refresh period\n", gfx::AutomaticBandCount());
        device->ChooseBands(gfx::AutomaticBandCount());
        return;
    }
    if (bands == 0)
        bands = 1;
    // Only the log line depends on a change; the count is handed to the device either way.
    if (bands != device->BandCount())
        WriteLog("Drawing on %d band%s\n", bands, bands == 1 ? "" : "s");
    device->SetBandCount(bands);
}

ConsoleParam g_renderBands("render_bands", ConsoleParamType::Int, "0",
                           "bands of the screen drawn at once: 0 one, or one a core (at most 4) while frames take most of the "
                           "refresh period, or 1..16",
                           [](ConsoleParam& self) { ApplyRenderBands(self); });

ConsoleParam& FullscreenSetting()
{
    return g_fullscreenSetting;
}

void SyncFullscreenSetting()
{
    ConsoleParam& setting = FullscreenSetting();
    const int fullscreen = State().params.Windowed ? 0 : 1;
    if (setting.GetInt() != fullscreen)
        setting.SetInt(fullscreen);
}

// Recursive because the locked functions call one another: Init calls ResetDevice, which calls
// InvalidateDeviceObjects and RestoreDeviceObjects, and each takes the lock. A plain mutex would
// deadlock on the second step.
std::recursive_mutex& DeviceMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

// Null means the code has no text of its own. QueryCaps then logs just the number for the hardware
// query, and does not throw for the reference query.
const char* CapsFailureText(HRESULT hr)
{
    if (hr == D3DERR_INVALIDCALL)
        return "CAPS: invalid call to the video device\n";
    if (hr == D3DERR_OUTOFVIDEOMEMORY)
        return "CAPS: video device is out of memory\n";
    if (hr == D3DERR_INVALIDDEVICE)
        return "CAPS: the device is invalid\n";
    return nullptr;
}

// Queries the HAL capabilities, falling back to the reference device.
void QueryCaps()
{
    ManagerState& s = State();
    // Cleared first so that no capability from an earlier query survives. A query that fills
    // nothing in leaves 0 intervals and 0 texture sizes, which CheckDeviceCaps refuses.
    s.caps = D3DCAPS9{};
    s.caps.PresentationIntervals = 0;
    s.caps.MaxTextureWidth = s.caps.MaxTextureHeight = 0;
    const HRESULT hr = s.d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &s.caps);
    if (SUCCEEDED(hr))
        return;
    // Stays false even when the reference device answers below; Init is what sets it to true,
    // before it calls here.
    s.deviceUsable = false;
    if (const char* text = CapsFailureText(hr))
        WriteLog("%s", text);
    WriteLog("Could not get HAL device caps %d!\n", hr);
    const HRESULT ref = s.d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_REF, &s.caps);
    if (FAILED(ref))
        if (const char* text = CapsFailureText(ref))
            throw GameException(text);
}

// Milliseconds from the provider when one is set, else from the steady clock, which does not jump
// when the system time is changed. Its zero point is arbitrary, so only differences between two
// readings mean anything.
double Now()
{
    ManagerState& s = State();
    if (s.clock)
        return s.clock();
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Reads a rectangle of any supported surface as ARGB rows.
std::vector<uint32_t> ReadArgb(Surface* surface, const RECT& r, bool& locked)
{
    // The result is packed, w pixels to a row with no padding. Failure is reported through locked,
    // and the vector is then empty.
    std::vector<uint32_t> pixels;
    D3DLOCKED_RECT lockedRect;
    locked = SUCCEEDED(surface->LockRect(&lockedRect, &r, D3DLOCK_READONLY));
    if (!locked) {
        WriteLog("Could not Lock surface for a screen shot!!\n");
        return pixels;
    }
    const int w = r.right - r.left, h = r.bottom - r.top, bpp = BytesPerPixel(surface->Format());
    pixels.resize(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        // The locked pointer already stands at the rectangle's top left corner, so x and y count
        // from 0. Rows are Pitch bytes apart, which may be more than w x bpp.
        const auto* row = static_cast<const uint8_t*>(lockedRect.pBits) + size_t(y) * lockedRect.Pitch;
        for (int x = 0; x < w; ++x)
            pixels[size_t(y) * w + x] = DecodePixel(surface->Format(), row + size_t(x) * bpp);
    }
    if (FAILED(surface->UnlockRect()))
        WriteLog("Could not unlock surface after taking screen shot!!\n");
    return pixels;
}

} // namespace

// Failures up to the creation of the sprite are thrown as GameException, while a failed first
// reset comes back as the HRESULT, so a caller has to deal with both. The lock is held throughout.
HRESULT Init(platform::MainWindow* window, int width, int height)
{
    const auto deviceLock = LockDevice();
    ManagerState& s = State();
    screenWidth = width;
    screenHeight = height;
    s.window = window;
    s.deviceUsable = true;
    if (window)
        window->SetFrameSize(width, height);

    ApplyPresentPath(g_presentPath);
    s.d3d = Ref<Direct3D>(Direct3DCreate9(D3D_SDK_VERSION));
    if (!s.d3d)
        throw GameException("Could not get D3d9 interface!\n");
    // CheckDeviceCaps reads what QueryCaps stored, so the two must stay in this order.
    QueryCaps();
    CheckDeviceCaps();
    if (FAILED(s.d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &s.displayMode)))
        throw GameException("Couldn't get current display mode\n");

    s.params = D3DPRESENT_PARAMETERS{};
    s.params.BackBufferWidth = uint32_t(width);
    s.params.BackBufferHeight = uint32_t(height);
    s.params.BackBufferFormat = s.displayMode.Format;
    s.params.BackBufferCount = 1;
    s.params.MultiSampleType = D3DMULTISAMPLE_NONE;
    s.params.SwapEffect = D3DSWAPEFFECT_FLIP;
    s.params.hDeviceWindow = window;
    // The device always starts in a window; a full screen is switched to at the end of Init,
    // through SetWindowed.
    s.params.Windowed = true;
    s.params.EnableAutoDepthStencil = true;
    s.params.AutoDepthStencilFormat = D3DFMT_D24S8;
    s.params.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    s.params.FullScreen_RefreshRateInHz = 0;
    // Waits for the display's refresh at each present. CheckDeviceCaps has already insisted on
    // this interval.
    s.params.PresentationInterval = D3DPRESENT_INTERVAL_ONE;

    // Tried from top to bottom until one succeeds, the hardware device types before the reference
    // ones.
    struct Attempt {
        D3DDEVTYPE type;
        DWORD flags;
        const char* log;
    } attempts[] = {
        {D3DDEVTYPE_HAL, 0x46, "d3d is hard and hal\n"},
        {D3DDEVTYPE_HAL, 0x26, "d3d is soft and hal\n"},
        {D3DDEVTYPE_REF, 0x46, "d3d is hard and ref\n"},
        {D3DDEVTYPE_REF, 0x26, "d3d is soft and ref\n"},
    };
    HRESULT hr = E_FAIL;
    for (const Attempt& attempt : attempts) {
        // Each attempt gets a fresh copy, so values the call writes back reach neither the next
        // attempt nor the stored parameters.
        D3DPRESENT_PARAMETERS params = s.params;
        hr = s.d3d->CreateDevice(D3DADAPTER_DEFAULT, attempt.type, window, attempt.flags, &params, s.device.out());
        if (FAILED(hr))
            continue;
        WriteLog("%s", attempt.log);
        // A reference device that can be created only proves that no hardware one could. It is
        // released again before the throw, so nothing is left behind that looks usable.
        if (attempt.type == D3DDEVTYPE_REF) {
            s.device.reset();
            throw GameException("FLIMBS requires a 3d video card, go buy one!");
        }
        break;
    }
    // Here hr is the code of the last attempt, since the loop leaves early only on success.
    if (FAILED(hr)) {
        if (hr == D3DERR_NOTAVAILABLE)
            throw GameException("the video device is not available\n");
        if (hr == D3DERR_INVALIDCALL)
            throw GameException("invalid call to the video device\n");
        if (hr == D3DERR_OUTOFVIDEOMEMORY)
            throw GameException("video device is out of memory\n");
        throw GameException("3d3 device error\n");
    }

    if (FAILED(s.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, s.backBuffer.out())))
        throw GameException("Could not get back buffer for D3d Device!\n");
    if (FAILED(D3DXCreateSprite(s.device.get(), s.sprite.out())))
        throw GameException("Could not create DX sprite!\n");
    ApplyRenderBands(g_renderBands);
    QueryCaps();
    // Drops the back buffer and sprite just fetched and gets them again. Running the full path
    // once also sets the render states and tells objects that registered before Init that the
    // device is there.
    const HRESULT reset = ResetDevice();
    // A full screen asked for before the device existed (the parameter file) takes effect now.
    if (SUCCEEDED(reset) && FullscreenSetting().GetInt() != 0)
        SetWindowed(false, false);
    return reset;
}

void CheckDeviceCaps()
{
    const D3DCAPS9& caps = State().caps;
    if (!(caps.PresentationIntervals & D3DPRESENT_INTERVAL_ONE))
        throw GameException("Device Caps Missing: D3DPRESENT_INTERVAL_ONE");
    if (caps.MaxTextureWidth < 2048)
        throw GameException("Video card cannot load 2048x2048 textures");
}

// The lock lasts as long as the returned object, so the caller must keep it in a named variable; a
// discarded result unlocks at once.
std::unique_lock<std::recursive_mutex> LockDevice() { return std::unique_lock(DeviceMutex()); }

// Does not check for duplicates: an object registered twice is told twice and needs two calls to
// UnregisterDeviceObject. Nor is it called back here; its first notice comes with the next reset
// or shutdown.
void RegisterDeviceObject(IDeviceObject* object)
{
    const auto deviceLock = LockDevice();
    State().deviceObjects.push_back(object);
}

void UnregisterDeviceObject(IDeviceObject* object)
{
    const auto deviceLock = LockDevice();
    auto& list = State().deviceObjects;
    auto found = std::find(list.begin(), list.end(), object);
    // An object that is not in the list is ignored, so unregistering twice does no harm.
    if (found != list.end())
        list.erase(found);
}

HRESULT InvalidateDeviceObjects()
{
    const auto deviceLock = LockDevice();
    ManagerState& s = State();
    // Direct3D 9 refuses a Reset while resources of the default pool are still referenced, so the
    // back buffer and sprite go along with whatever the objects hold.
    s.backBuffer.reset();
    s.sprite.reset();
    // A copy: an object may unregister itself while being told.
    const std::vector<IDeviceObject*> objects = s.deviceObjects;
    // Stops at the first failure, leaving later objects untold. The copy still lists objects
    // removed during the loop, so a callback may unregister itself but must not destroy another
    // object that is still to be called.
    for (IDeviceObject* object : objects) {
        const HRESULT hr = object->OnDeviceLost();
        if (hr < 0)
            return hr;
    }
    return D3D_OK;
}

// The counterpart of InvalidateDeviceObjects. Errors, including exceptions from the objects, are
// logged and turned into -1, which counts as a failed HRESULT, so they do not escape to the caller
// of ResetDevice.
HRESULT RestoreDeviceObjects()
{
    const auto deviceLock = LockDevice();
    ManagerState& s = State();
    // The floating-point control word of the original platform needs no setting here:
    // SSE arithmetic already rounds to nearest with exceptions masked.
    if (FAILED(s.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, s.backBuffer.out()))) {
        WriteLog("DXManager::RestoreDeviceObjects() : %s", "Could not get back buffer for D3d Device!\n");
        return -1;
    }
    if (FAILED(D3DXCreateSprite(s.device.get(), s.sprite.out()))) {
        WriteLog("DXManager::RestoreDeviceObjects() : %s", "Could not create DX sprite!\n");
        return -1;
    }
    try {
        const std::vector<IDeviceObject*> objects = s.deviceObjects;
        for (IDeviceObject* object : objects)
            object->OnDeviceRestored();
    } catch (const GameException& e) {
        WriteLog("%s\n", e.what());
        return -1;
    } catch (const std::exception& e) {
        WriteLog("DXManager::RestoreDeviceObjects() : %s", e.what());
        return -1;
    }
    // A reset returns the render states to their defaults, under which lighting and back-face
    // culling are on. They are set after the callbacks, so these values win over what an object
    // chose for the same states.
    Device& d = *s.device;
    d.SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    d.SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, 0);
    d.SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFFu);
    d.SetRenderState(D3DRS_LIGHTING, 0);
    d.SetRenderState(D3DRS_DITHERENABLE, 0);
    d.SetRenderState(D3DRS_SPECULARENABLE, 0);
    d.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d.SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    d.SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    return D3D_OK;
}

// Runs the three steps in a fixed order: objects let go, the device is reset, objects are
// restored. An error ends the sequence at that step. When the reset itself fails, the objects stay
// without their resources until a later call gets through.
HRESULT ResetDevice()
{
    const auto deviceLock = LockDevice();
    ManagerState& s = State();
    if (!s.device)
        return E_FAIL;
    HRESULT hr = InvalidateDeviceObjects();
    if (hr < 0)
        return hr;
    // Works on a copy, so values written back by Reset do not change the master parameters used
    // for the next one.
    D3DPRESENT_PARAMETERS params = s.params;
    hr = s.device->Reset(&params);
    if (FAILED(hr)) {
        WriteLog("Failed to reset!\n");
        return hr;
    }
    hr = RestoreDeviceObjects();
    if (hr < 0)
        WriteLog("RestoreDeviceObjects Failed!\n");
    return hr;
}

HRESULT SetScreenSize(int width, int height)
{
    ManagerState& s = State();
    if (width <= 0 || height <= 0 || !s.device)
        return E_FAIL;
    // The new size is stored before the reset so that objects restored during it already see it.
    // It also stays in force when the reset fails.
    screenWidth = width;
    screenHeight = height;
    s.params.BackBufferWidth = uint32_t(width);
    s.params.BackBufferHeight = uint32_t(height);
    if (s.window)
        s.window->SetFrameSize(width, height);
    // The window takes the new size (in full screen, for when it becomes a window again).
    if (s.window && s.window->IsCreated()) {
        const platform::WindowRect at = s.window->GetPlacement();
        // Keeps the top left corner: a window at (100, 50) given 800 x 600 is placed at (100, 50,
        // 900, 650).
        s.window->SetPlacement({at.left, at.top, at.left + width, at.top + height});
    }
    return ResetDevice();
}

// Does nothing when the mode asked for is already set, unless force is true, in which case the
// device is reset anyway. The mode must be in params before ResetDevice, which reads it from
// there.
void SetWindowed(bool windowed, bool force)
{
    ManagerState& s = State();
    if (windowed) {
        if (!s.params.Windowed) {
            WriteLog("Set Windowed Mode\n");
            s.params.Windowed = true;
            s.params.FullScreen_RefreshRateInHz = 0;
        } else if (!force) {
            return;
        }
    } else {
        if (s.params.Windowed) {
            WriteLog("Set FullScreen Mode\n");
            s.params.Windowed = false;
            s.params.SwapEffect = D3DSWAPEFFECT_FLIP;
            s.params.FullScreen_RefreshRateInHz = 0;
        } else if (!force) {
            return;
        }
    }
    s.params.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    ResetDevice();
    if (s.window) {
        // The device's reset switched the window's mode; show it in its new frame (a window
        // not shown yet, during start-up, takes the mode when it is shown).
        s.window->SetFullscreen(!s.params.Windowed);
        if (s.params.Windowed) {
            // Back in a window: the client area is the back buffer's size again.
            const platform::WindowRect at = s.window->GetPlacement();
            s.window->SetPlacement({at.left, at.top, at.left + screenWidth, at.top + screenHeight});
        }
        if (s.window->IsVisible()) {
            s.window->Show();
            if (s.params.Windowed)
                s.window->Raise();
        }
    }
    // Brings the stored setting in line after a switch that did not come from it. The early
    // returns above skip this, as they change nothing.
    SyncFullscreenSetting();
}

void ToggleWindowed(bool apply)
{
    // The requested mode always differs from the current one, so this switches whatever the value
    // of force.
    if (apply)
        SetWindowed(!State().params.Windowed, true);
}

// Narrows the device's viewport to the part of a rectangle that lies on the screen and inside the
// current viewport. False means there is nothing to draw or the viewport was not set. Given a
// device, savedViewport is filled in before any test, and the caller sets it back after drawing to
// undo the clipping.
bool ClipRectToScreen(int left, int top, int right, int bottom, D3DVIEWPORT9& savedViewport)
{
    ManagerState& s = State();
    if (!s.device)
        return false;
    s.device->GetViewport(&savedViewport);
    // Clamping comes before the sizes are worked out, so the part off the screen is cut away
    // rather than shifted: left -50 and right 100 give left 0 and width 100.
    left = std::max(left, 0);
    top = std::max(top, 0);
    // An inverted rectangle (right before left) holds nothing.
    int width = right < 0 ? 0 : std::max(right - left, 0);
    int height = bottom < 0 ? 0 : std::max(bottom - top, 0);
    // Cuts at the far edge: on a screen 1024 wide, left 1000 and right 1100 keep 24 pixels. A left
    // edge at 1024 or beyond gives 0, which also avoids a negative width.
    width = left >= screenWidth ? 0 : std::min(width, screenWidth - left);
    height = top >= screenHeight ? 0 : std::min(height, screenHeight - top);
    if (width == 0 || height == 0)
        return false;
    const RECT wanted{left, top, left + width, top + height};
    const RECT current{int32_t(savedViewport.X), int32_t(savedViewport.Y),
                       int32_t(savedViewport.X + savedViewport.Width), int32_t(savedViewport.Y + savedViewport.Height)};
    RECT clipped;
    // Intersecting with the viewport in force lets clips nest: an inner one can shrink the area
    // but not widen it.
    if (!IntersectRect(&clipped, &wanted, &current))
        return false;
    const D3DVIEWPORT9 viewport{uint32_t(clipped.left), uint32_t(clipped.top), uint32_t(clipped.right - clipped.left),
                                uint32_t(clipped.bottom - clipped.top), 0.0f, 1.0f};
    return SUCCEEDED(s.device->SetViewport(&viewport));
}

namespace {

// Keeps apart the cases that SurfaceToFile reports differently: kNothing means no encoding was
// tried, kFailed that the encoder gave up.
enum class Encoded { kNothing, kFailed, kDone };

Encoded EncodeSurfaceBytes(int format, const RECT* rect, Surface* surface, int jpegQuality, std::vector<uint8_t>& bytes)
{
    if (format != kFormatBmp && format != kFormatPng && format != kFormatJpeg) {
        WriteLog("SurfaceToFile: Unsupported file format\n");
        return Encoded::kNothing;
    }
    D3DSURFACE_DESC desc;
    if (!surface || FAILED(surface->GetDesc(&desc))) {
        WriteLog("DXManager::SurfaceToFile(): Could not get surface descriptor\n");
        return Encoded::kNothing;
    }
    RECT r{0, 0, int32_t(desc.Width), int32_t(desc.Height)};
    if (rect) {
        // A rectangle reaching over the edge is cut to the surface: 900 to 1100 on a width of 1024
        // becomes 900 to 1024. One that lies wholly outside ends with a size of 0 or less and is
        // turned away below.
        r.left = std::max(rect->left, 0);
        r.top = std::max(rect->top, 0);
        r.right = std::min(rect->right, int32_t(desc.Width));
        r.bottom = std::min(rect->bottom, int32_t(desc.Height));
    }
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0)
        return Encoded::kNothing;
    // JPEG is limited to these four surface formats; BMP and PNG take whatever ReadArgb can
    // decode. The refusal is not logged.
    if (format == kFormatJpeg && desc.Format != D3DFMT_R8G8B8 && desc.Format != D3DFMT_A8R8G8B8
        && desc.Format != D3DFMT_X8R8G8B8 && desc.Format != D3DFMT_R5G6B5)
        return Encoded::kNothing;

    bool locked = false;
    const std::vector<uint32_t> pixels = ReadArgb(surface, r, locked);
    if (!locked)
        return Encoded::kNothing;
    // Cleared only once pixels are in hand, so a kNothing result leaves the caller's buffer as it
    // was.
    bytes.clear();
    bool encoded = false;
    switch (format) {
    case kFormatBmp:
        // Every format is written as 32-bit rows, matching the header.
        encoded = platform::image::EncodeBmp(pixels.data(), width, height, width * 4, bytes);
        break;
    case kFormatPng: {
        // The PNG gets an alpha channel only when the surface format has one; for X8R8G8B8 the
        // fourth byte carries no meaning.
        const bool alpha = desc.Format == D3DFMT_A8R8G8B8 || desc.Format == D3DFMT_A4R4G4B4;
        encoded = platform::image::EncodePng(pixels.data(), width, height, width * 4, alpha, bytes);
        break;
    }
    default:
        encoded = platform::image::EncodeJpeg(pixels.data(), width, height, width * 4, jpegQuality, bytes);
        break;
    }
    return encoded ? Encoded::kDone : Encoded::kFailed;
}

} // namespace

bool EncodeSurface(int format, const RECT* rect, Surface* surface, int jpegQuality, std::vector<uint8_t>& bytes)
{
    return EncodeSurfaceBytes(format, rect, surface, jpegQuality, bytes) == Encoded::kDone;
}

bool SurfaceToFile(int format, const RECT* rect, Surface* surface, const std::string& fileName, int jpegQuality)
{
    std::vector<uint8_t> bytes;
    const Encoded result = EncodeSurfaceBytes(format, rect, surface, jpegQuality, bytes);
    if (result == Encoded::kNothing)
        return false;
    const bool encoded = result == Encoded::kDone;
    // The write is tried only after a successful encode. The number in the log tells the two
    // apart: 1 for the encoder, 2 for the file.
    if (!encoded || !platform::image::WriteFileBytes(GetUserPath(fileName), bytes)) {
        WriteLog("[%d] Attempt to save %s failed.\n", encoded ? 2 : 1, fileName.c_str());
        return false;
    }
    return true;
}

// Saves the back buffer as JPEG, or as BMP while shift is held. Without a shift provider it is
// always JPEG.
void TakeScreenshot(bool enabled)
{
    ManagerState& s = State();
    if (!enabled || !s.device)
        return;
    const bool bmp = s.shiftDown && s.shiftDown();
    const int format = bmp ? kFormatBmp : kFormatJpeg;
    const char* extension = bmp ? "bmp" : "jpg";
    std::string name;
    // The first free number; with every number taken nothing is overwritten.
    for (int number = 0; number <= 9999 && name.empty(); ++number) {
        // Each extension is numbered on its own: an existing 0000.jpg does not stop the next BMP
        // from being 0000.
        std::string candidate = StringPrintf("Cache\\Screenshots\\flimbs_screenshot_%04d.%s", number, extension);
        std::error_code error;
        if (!std::filesystem::exists(GetUserPath(candidate), error))
            name = std::move(candidate);
    }
    if (name.empty()) {
        WriteLog("TakeScreenshot: no free screenshot number\n");
        return;
    }
    std::error_code error;
    // A failure here is not examined; it shows up when SurfaceToFile cannot write the file.
    std::filesystem::create_directories(GetUserPath("Cache\\Screenshots"), error);

    Ref<Surface> backBuffer;
    D3DSURFACE_DESC desc;
    if (FAILED(s.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.out()))
        || FAILED(backBuffer->GetDesc(&desc))) {
        WriteLog("DXManager::SurfaceToFile(): Could not get surface descriptor\n");
        return;
    }
    Ref<Surface> copy;
    // GetRenderTargetData copies only into a system-memory surface of the same size and format,
    // which is why the copy takes all three values from the back buffer's description.
    if (FAILED(s.device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                     copy.out()))
        || FAILED(s.device->GetRenderTargetData(backBuffer.get(), copy.get()))) {
        WriteLog("TakeScreenshot: could not copy the back buffer\n");
        return;
    }
    // The null rectangle takes the whole surface. The quality of 75 matters to JPEG only.
    SurfaceToFile(format, nullptr, copy.get(), name, 75);
}

void SetShiftStateProvider(std::function<bool()> isShiftDown) { State().shiftDown = std::move(isShiftDown); }

// Drops both recorders whether recording goes on or off, so SetMovieRecorders has to be called
// after this one. Switching off keeps the start time and the frame count readable until the next
// start.
void SetMovieRecording(bool on)
{
    ManagerState& s = State();
    s.aviWriter.reset();
    s.soundRecorder.reset();
    s.recording = on;
    if (on) {
        s.recordingStart = Now();
        s.recordedFrames = 0;
    }
}

bool IsMovieRecording() { return State().recording; }
double MovieStartTime() { return State().recordingStart; }
// Handed out by reference for the caller to count in; here the number is only reset when a
// recording starts.
uint32_t& RecordedFrames() { return State().recordedFrames; }

void SetMovieRecorders(std::unique_ptr<IMovieRecorder> aviWriter, std::unique_ptr<IMovieRecorder> soundRecorder)
{
    State().aviWriter = std::move(aviWriter);
    State().soundRecorder = std::move(soundRecorder);
}

// The recorder stays owned here. The pointer is good until the recorders are replaced, recording
// is switched on or off, or ReleaseAll runs.
IMovieRecorder* MovieAviWriter() { return State().aviWriter.get(); }
IMovieRecorder* MovieSoundRecorder() { return State().soundRecorder.get(); }

// The provider must return milliseconds. An empty function brings back the steady clock.
void SetClockProvider(std::function<double()> nowMs) { State().clock = std::move(nowMs); }

HRESULT Present()
{
    Device* device = State().device.get();
    if (!device)
        return E_FAIL;
    // Four nulls present the whole back buffer to the device's own window.
    return device->Present(nullptr, nullptr, nullptr, nullptr);
}

// Lets go in reverse order of creation, the sprite and back buffer before the device they came
// from, and the device before the interface. Registered objects are not told; Shutdown does that
// first.
void ReleaseAll()
{
    const auto deviceLock = LockDevice();
    ManagerState& s = State();
    s.sprite.reset();
    s.backBuffer.reset();
    s.device.reset();
    s.d3d.reset();
    s.aviWriter.reset();
    s.soundRecorder.reset();
}

void Shutdown()
{
    const auto deviceLock = LockDevice();
    // Objects still registered release what they hold while the device exists; none keeps a
    // pointer to it past this point.
    const std::vector<IDeviceObject*> objects = State().deviceObjects;
    for (IDeviceObject* object : objects)
        object->OnDeviceShutdown();
    ReleaseAll();
    State().deviceObjects.clear();
    State().deviceObjects.shrink_to_fit();
    State().window = nullptr; // its owner may destroy it now
}

bool IsDeviceUsable() { return State().deviceUsable; }
bool IsWindowed() { return State().params.Windowed; }
Device* GetDevice()
{
    // The lock covers only the reading of the pointer. A caller that must keep other threads from
    // resetting the device while it works holds LockDevice itself.
    const auto deviceLock = LockDevice();
    return State().device.get();
}
// The sprite and back buffer are replaced at each reset, so callers should ask again rather than
// keep these pointers.
Sprite* GetSprite() { return State().sprite.get(); }
Surface* GetBackBuffer() { return State().backBuffer.get(); }
const D3DCAPS9& GetCaps() { return State().caps; }
const D3DPRESENT_PARAMETERS& GetPresentParameters() { return State().params; }
platform::MainWindow* GetWindow() { return State().window; }

} // namespace DXManager
