#pragma once
// A picture that replaces every pixel of the frame (an opaque backdrop), drawn once into a
// kept surface of the frame's size and copied to the frame 1:1 on the following frames
// while nothing that decides its pixels changes: the texture (its serial and pixels), the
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

    // The pixels and device states of Draw2D::DrawTexturedRect with these arguments.
    gfx::HRESULT DrawTexturedRect(gfx::Texture* texture, const gfx::RECT* sourceRect, float left, float top,
                                  float right, float bottom, const gfx::D3DCOLOR colours[4]);

    // Draws made into the kept surface, and draws copied from it.
    uint64_t Redraws() const { return redraws_; }
    uint64_t Copies() const { return copies_; }

private:
    struct Kept;
    std::unique_ptr<Kept> kept_;
    uint64_t redraws_ = 0, copies_ = 0;
};
