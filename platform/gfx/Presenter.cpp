#include "platform/gfx/Presenter.h"

#include "platform/gfx/AreaScale.h"
#include "platform/gfx/PixelKernels.h"
#include "platform/gfx/Resources.h"
#include "platform/window/FrameFit.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>

namespace gfx {
namespace {

std::atomic<int> g_requestedPath{int(PresentPath::Automatic)};
std::atomic<unsigned> g_pathGeneration{0};

uint32_t SdlFormatOf(const Surface& frame)
{
    return frame.Format() == D3DFMT_A8R8G8B8 ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888;
}

// The window surface: SDL's own framebuffer of the window (X11 shared memory where the
// server offers it), into which the frame is copied once.
class FramebufferPresenter final : public Presenter {
public:
    explicit FramebufferPresenter(SDL_Window* window) : window_(window) {}

    bool Take(const Surface& frame) override
    {
        SetLoanLost(false);
        if (lent_.pixels) {
            if (frame.MadeBits() == lent_.pixels) {
                // The frame lives in the buffer lent: there while the window still has it.
                // A buffer made anew (same address or not) has no mark of the loan.
                SDL_Surface* screen = SDL_GetWindowSurface(window_);
                const bool stands = screen == lent_.surface && screen->pixels == lent_.pixels &&
                                    screen->userdata == &lent_ && screen->w == int(frame.Width()) &&
                                    screen->h == int(frame.Height());
                if (stands) {
                    held_ = Held{lent_.pixels, screen->pitch, frame.Width(), frame.Height()};
                    return true;
                }
                lent_ = Loan{};
                held_ = Held{};
                SetLoanLost(true);
                return false;
            }
            EndLoan(); // the frame that lived there is gone: another one is taken
        }
        // Same size and pixel layout: a copy of the rows (SDL's blit converts pixel by pixel
        // between a frame with alpha and a window without).
        uint8_t* pixels = nullptr;
        int pitch = 0;
        if (TakeTarget(frame, pixels, pitch)) {
            const size_t rowBytes = size_t(frame.Width()) * 4;
            const uint8_t* from = frame.MadeBits();
            // Rows the same as in the frame taken before are there already while the buffer
            // is the one that took it whole.
            const Held now{pixels, pitch, frame.Width(), frame.Height()};
            const uint8_t* same = held_ == now ? SameRows() : nullptr;
            for (uint32_t y = 0; y < frame.Height(); ++y)
                if (!same || !same[y])
                    detail::StreamRow(pixels + size_t(y) * size_t(pitch), from + size_t(y) * size_t(frame.Pitch()),
                                     rowBytes);
            detail::FinishStreamedRows();
            held_ = now;
            return true;
        }
        held_ = Held{};
        SDL_Surface* screen = SDL_GetWindowSurface(window_);
        if (!screen)
            return false;
        // A view of the back buffer's pixels: nothing is copied here.
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint8_t*>(frame.MadeBits()), int(frame.Width()), int(frame.Height()), 32, frame.Pitch(),
            SdlFormatOf(frame));
        if (!source)
            return false;
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        const platform::FrameFit fit = platform::FitFrame(source->w, source->h, screen->w, screen->h);
        SDL_Rect target{fit.left, fit.top, fit.width, fit.height};
        if (!fit.IsIdentity()) {
            // The bars beside the picture black; the picture covers the rest.
            const int below = fit.top + fit.height, right = fit.left + fit.width;
            const SDL_Rect bars[] = {{0, 0, screen->w, fit.top},
                                     {0, below, screen->w, screen->h - below},
                                     {0, fit.top, fit.left, fit.height},
                                     {right, fit.top, screen->w - right, fit.height}};
            for (const SDL_Rect& bar : bars)
                if (bar.w > 0 && bar.h > 0)
                    SDL_FillRect(screen, &bar, SDL_MapRGB(screen->format, 0, 0, 0));
        }
        if (fit.width == source->w && fit.height == source->h) {
            SDL_BlitSurface(source, nullptr, screen, &target);
        } else if ((fit.width < source->w || fit.height < source->h) && SameLayout(frame, screen) &&
                   SDL_LockSurface(screen) == 0) {
            // Shown smaller (a window the desktop made smaller than the frame): by area.
            uint8_t* pixels = static_cast<uint8_t*>(screen->pixels) + size_t(fit.top) * size_t(screen->pitch) +
                              size_t(fit.left) * 4;
            detail::ScaleByArea(frame.MadeBits(), source->w, source->h, int(frame.Pitch()), pixels, fit.width, fit.height,
                        screen->pitch);
            SDL_UnlockSurface(screen);
        } else {
            SDL_BlitScaled(source, nullptr, screen, &target);
        }
        SDL_FreeSurface(source);
        return true;
    }
    bool Send() override { return SDL_UpdateWindowSurface(window_) == 0; }
    bool TakeTarget(const Surface& frame, uint8_t*& pixels, int& pitch) override
    {
        SDL_Surface* screen = SDL_GetWindowSurface(window_);
        if (!screen || SDL_MUSTLOCK(screen) || screen->w != int(frame.Width()) || screen->h != int(frame.Height()))
            return false;
        if (!SameLayout(frame, screen))
            return false;
        pixels = static_cast<uint8_t*>(screen->pixels);
        pitch = screen->pitch;
        return pixels != nullptr;
    }
    const char* Name() const override { return "framebuffer"; }

    uint8_t* Lend(const Surface& frame) override
    {
        uint8_t* pixels = nullptr;
        int pitch = 0;
        if (lent_.pixels || !TakeTarget(frame, pixels, pitch) || pitch != frame.Pitch())
            return nullptr;
        SDL_Surface* screen = SDL_GetWindowSurface(window_);
        screen->userdata = &lent_;
        lent_ = Loan{screen, pixels};
        return pixels;
    }
    void EndLoan() override
    {
        // Only a buffer that still stands carries the mark (called before any look at the
        // window's surface that could make it anew).
        if (lent_.surface)
            lent_.surface->userdata = nullptr;
        lent_ = Loan{};
    }

private:
    // The window's pixels laid out as the frame's: 32 bits, the same channels (a window with
    // alpha takes the frame's alpha only when the frame has one).
    static bool SameLayout(const Surface& frame, const SDL_Surface* screen)
    {
        const SDL_PixelFormat* format = screen->format;
        uint32_t rmask = 0, gmask = 0, bmask = 0, amask = 0;
        int bpp = 0;
        SDL_PixelFormatEnumToMasks(SdlFormatOf(frame), &bpp, &rmask, &gmask, &bmask, &amask);
        return format->BytesPerPixel == 4 && format->Rmask == rmask && format->Gmask == gmask &&
               format->Bmask == bmask && (format->Amask == 0 || format->Amask == amask);
    }

    // The buffer that took the last frame whole (none after a frame taken otherwise).
    struct Held {
        const uint8_t* pixels = nullptr;
        int pitch = 0;
        uint32_t width = 0, height = 0;
        bool operator==(const Held&) const = default;
    };
    // The window's buffer lent to a frame, marked through its userdata.
    struct Loan {
        SDL_Surface* surface = nullptr;
        uint8_t* pixels = nullptr;
    };
    SDL_Window* window_;
    Held held_;
    Loan lent_;
};

// An accelerated renderer: the frame is uploaded once into a streaming texture of its size
// and drawn scaled into the window.
class TexturePresenter final : public Presenter {
public:
    ~TexturePresenter() override
    {
        // A window destroyed first took its renderer and textures with it.
        SDL_Window* window = SDL_GetWindowFromID(windowId_);
        if (!window || SDL_GetRenderer(window) != renderer_)
            return;
        if (texture_)
            SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
    }

    bool Open(SDL_Window* window)
    {
        window_ = window;
        windowId_ = SDL_GetWindowID(window);
        renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        return renderer_ != nullptr;
    }

    bool Take(const Surface& frame) override
    {
        const int w = int(frame.Width()), h = int(frame.Height());
        const uint32_t format = SdlFormatOf(frame);
        if (!texture_ || w != textureWidth_ || h != textureHeight_ || format != textureFormat_) {
            if (texture_)
                SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, w, h);
            if (!texture_)
                return false;
            textureWidth_ = w, textureHeight_ = h, textureFormat_ = format;
        }
        return SDL_UpdateTexture(texture_, nullptr, frame.MadeBits(), frame.Pitch()) == 0;
    }
    bool Send() override
    {
        if (!texture_)
            return false;
        int outputWidth = 0, outputHeight = 0;
        if (SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight) != 0)
            SDL_GetWindowSize(window_, &outputWidth, &outputHeight);
        const platform::FrameFit fit = platform::FitFrame(textureWidth_, textureHeight_, outputWidth, outputHeight);
        const SDL_Rect target{fit.left, fit.top, fit.width, fit.height};
        // Shown smaller, pixels picked would drop whole rows and columns (thin strokes of text).
        const bool smaller = fit.width < textureWidth_ || fit.height < textureHeight_;
        SDL_SetTextureScaleMode(texture_, smaller ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, &target);
        SDL_RenderPresent(renderer_);
        return true;
    }
    const char* Name() const override { return "texture"; }

private:
    SDL_Window* window_ = nullptr;
    uint32_t windowId_ = 0;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0, textureHeight_ = 0;
    uint32_t textureFormat_ = 0;
};

bool HasRenderDeviceNode()
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
        if (entry.path().filename().string().rfind("renderD", 0) == 0)
            return true;
    return false;
}

bool IsSoftwareRendererName(const std::string& name)
{
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SVGA3D"})
        if (name.find(software) != std::string::npos)
            return true;
    return false;
}

} // namespace

void SetPresentPath(PresentPath path)
{
    g_requestedPath.store(int(path));
    g_pathGeneration.fetch_add(1);
}

PresentPath RequestedPresentPath()
{
    return PresentPath(g_requestedPath.load());
}

unsigned PresentPathGeneration()
{
    return g_pathGeneration.load();
}

RendererProbe ProbeOpenGlRenderer()
{
    RendererProbe probe;
    // Without a render device node no OpenGL here is hardware; the probe (a hidden window
    // with a context) is then not worth its start-up time.
    if (!HasRenderDeviceNode() || !SDL_WasInit(SDL_INIT_VIDEO))
        return probe;
    SDL_Window* window = SDL_CreateWindow("probe", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (!window)
        return probe;
    if (SDL_GLContext context = SDL_GL_CreateContext(window)) {
        using GetString = const unsigned char* (*)(unsigned);
        constexpr unsigned kGlRenderer = 0x1F01;
        if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")))
            if (const unsigned char* name = get(kGlRenderer))
                probe.name = reinterpret_cast<const char*>(name);
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(window);
    probe.hardware = !probe.name.empty() && !IsSoftwareRendererName(probe.name);
    return probe;
}

std::unique_ptr<Presenter> MakePresenter(SDL_Window* window, PresentPath path, std::string& reason)
{
    bool texture = path == PresentPath::Texture;
    if (path == PresentPath::Automatic) {
        const RendererProbe probe = ProbeOpenGlRenderer();
        texture = probe.hardware;
        reason = probe.hardware ? "hardware renderer " + probe.name
                 : probe.name.empty() ? std::string("no hardware renderer")
                                      : "software renderer " + probe.name;
    } else {
        reason = "forced";
    }
    if (texture) {
        auto presenter = std::make_unique<TexturePresenter>();
        if (presenter->Open(window))
            return presenter;
        reason += std::string(", no accelerated renderer: ") + SDL_GetError();
    }
    return std::make_unique<FramebufferPresenter>(window);
}

} // namespace gfx
