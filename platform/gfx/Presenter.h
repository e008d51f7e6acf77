#pragma once
// How a finished back buffer reaches the window.
//
// - Framebuffer: the window's own SDL surface (X11 shared memory), the frame copied into it
//   once. Chosen whenever the accelerated path would run on a software OpenGL.
// - Texture: an accelerated SDL renderer; the frame is uploaded into a streaming texture
//   once and the renderer scales it into the window. Chosen when a hardware renderer exists.
//
// The choice is made when the first frame is shown and again after SetPresentPath; it is
// logged once each time ("Present path: ..."). Either path keeps the frame's aspect in the
// window with black bars (platform/window/FrameFit.h).

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace gfx {

class Surface;

enum class PresentPath {
    Automatic,   // a hardware renderer when one exists, else the framebuffer
    Framebuffer, // forced: the window surface
    Texture,     // forced: an accelerated renderer's texture (SDL may fall back to its own software renderer)
};

// The path asked for (process-wide); the device takes it up at its next present.
void SetPresentPath(PresentPath path);
PresentPath RequestedPresentPath();
// Counts the calls of SetPresentPath, so that a presenter knows when to be chosen anew.
unsigned PresentPathGeneration();

// The name of the OpenGL renderer a window of this display would get, and whether it is
// hardware. No render device node, or a software rasteriser's name, counts as software.
struct RendererProbe {
    bool hardware = false;
    std::string name; // e.g. "llvmpipe (LLVM 15.0.6, 256 bits)"; empty when nothing answered
};
RendererProbe ProbeOpenGlRenderer();

class Presenter {
public:
    virtual ~Presenter() = default;
    // Shows the frame (32-bit, X8R8G8B8 or A8R8G8B8) in the window; false when the window
    // cannot take it now (the frame is simply not shown). The pixels are taken as made: the
    // device shows only frames it has finished.
    bool Show(const Surface& frame) { return Take(frame) && Send(); }
    // Show in two steps: Take copies the frame into the window's own buffer (the frame may
    // change once it returns); Send hands that buffer to the display and waits for it.
    virtual bool Take(const Surface& frame) = 0;
    virtual bool Send() = 0;
    // Where Take would copy the frame when that is a plain copy of its rows (same size and
    // pixel layout): the caller copies the rows itself, then calls Send. False otherwise.
    virtual bool TakeTarget(const Surface& /*frame*/, uint8_t*& /*pixels*/, int& /*pitch*/) { return false; }
    virtual const char* Name() const = 0;

    // The window's own buffer, lent for the frame to live in from now on (Surface::MoveInto),
    // so that Take copies nothing while it lives there: its pixels when it has the frame's
    // size, pitch and layout; null when the path has no such buffer. A loan ends when Take is
    // given another frame, or when the window makes its buffer anew (a resize): Take then
    // fails and LoanLost says so; the frame that lived there is gone and must not be read.
    virtual uint8_t* Lend(const Surface& /*frame*/) { return nullptr; }
    bool LoanLost() const { return loanLost_; }
    // Ends the loan: the frame moved out (Surface::MoveHome) while the buffer still stood.
    virtual void EndLoan() {}

    // Rows of the frame that Take is about to be given that are the same as in the frame it
    // was given before (one byte a row, nonzero the same; null when none are known). A
    // presenter whose buffer still holds that frame may leave them.
    void SetSameRows(const uint8_t* rows) { sameRows_ = rows; }

protected:
    const uint8_t* SameRows() const { return sameRows_; }
    void SetLoanLost(bool lost) { loanLost_ = lost; }

private:
    const uint8_t* sameRows_ = nullptr;
    bool loanLost_ = false;
};

// The presenter for a window: the requested path, the automatic choice resolved with
// ProbeOpenGlRenderer. Never null; a texture path that cannot be made falls back to the
// framebuffer. reason receives the log line's explanation.
std::unique_ptr<Presenter> MakePresenter(SDL_Window* window, PresentPath path, std::string& reason);

} // namespace gfx
