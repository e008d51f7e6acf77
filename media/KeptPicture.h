#pragma once
// A picture that replaces every pixel of the frame (an opaque backdrop), drawn once into a
// kept surface of the frame's size (with the pictures drawn over it next, when overlaid)
// and copied to the frame 1:1 on the following frames while nothing that decides its
// pixels changes: the texture (its serial and pixels), the
// rectangles and colours, the device's states, the target and its size. The copy writes
// the bytes the draw writes. A draw whose pixels may depend on what lies under it
// (blending, alpha test, depth or stencil, a narrowed viewport, a rectangle short of an
// edge of the target) is made as it is. The kept surface goes when the device is lost
// (a resize) or shuts down and is made anew by the next draw. Main thread only.
#include "platform/gfx/D3DTypes.h"

#include <cstdint>
#include <memory>

namespace gfx {
class Texture;
}

class KeptPicture {
public:
    KeptPicture();
    ~KeptPicture();
    KeptPicture(const KeptPicture&) = delete;
    KeptPicture& operator=(const KeptPicture&) = delete;

    // The pixels and device states of Draw2D::DrawTexturedRect with these arguments. While
    // overlaid, a picture that is kept waits for the pictures drawn over it (DrawOver) and
    // is made with them at Close.
    gfx::HRESULT DrawTexturedRect(gfx::Texture* texture, const gfx::RECT* sourceRect, float left, float top,
                                  float right, float bottom, const gfx::D3DCOLOR colours[4]);
    void SetOverlaid(bool on) { overlaid_ = on; }
    // A textured rectangle drawn over the waiting picture, before anything else: made into
    // the kept surface with it. False when no picture waits or this one cannot join it
    // (the waiting one is then made first): the caller draws it as it is.
    bool DrawOver(gfx::Texture* texture, const gfx::RECT* sourceRect, float left, float top, float right,
                  float bottom, const gfx::D3DCOLOR colours[4]);
    // Copies the waiting picture, with what was drawn over it, to the frame: drawn anew
    // into the kept surface first when any of it changed. Leaves the device's states.
    gfx::HRESULT Close();

    // Draws made into the kept surface, and draws copied from it.
    uint64_t Redraws() const { return redraws_; }
    uint64_t Copies() const { return copies_; }

private:
    struct Kept;
    struct Over;
    struct Open;
    std::unique_ptr<Kept> kept_;
    std::unique_ptr<Open> open_;
    bool overlaid_ = false;
    uint64_t redraws_ = 0, copies_ = 0;
};
