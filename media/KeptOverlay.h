#pragma once
// Draws laid over the frame within a rectangle, whose pixels do not depend on what lies under
// them (an opaque panel and what is drawn on it), made once and copied to the frame, texel for
// pixel, on the following frames while the caller's key, the rectangle, the device's states,
// the target and its size stay the same. The draws are clipped to the rectangle either way.
//
// To keep them, the draws are made twice into a surface of the target's size, over black and
// over white: every pixel must come out the same both times (the draws decide it) or as the
// background both times (the draws leave it). Those they decide are kept, with the states the
// draws leave behind; the copy writes exactly them. Draws that blend with what lies under them
// anywhere are made into the frame as they are, until the key changes. Draws that test depth
// or stencil, and targets with an alpha of their own, are always made as they are. The kept
// surfaces go when the device is lost and are made anew. Main thread only.
#include "platform/gfx/D3DTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class KeptOverlay {
public:
    KeptOverlay();
    ~KeptOverlay();
    KeptOverlay(const KeptOverlay&) = delete;
    KeptOverlay& operator=(const KeptOverlay&) = delete;

    // Makes draw()'s pixels within bounds in the current render target, copied when kept with
    // this key.
    void Draw(const gfx::RECT& bounds, const std::vector<uint64_t>& key, const std::function<void()>& draw);
    // Off: every Draw makes the draws as they are (tests compare the two).
    void SetKeeping(bool on) { keeping_ = on; }

    uint64_t Keeps() const { return keeps_; }     // draws made twice and kept
    uint64_t Refusals() const { return refusals_; } // made twice and found to blend
    uint64_t Copies() const { return copies_; }   // frames that copied the kept pixels

private:
    struct Kept;
    std::unique_ptr<Kept> kept_;
    bool keeping_ = true;
    uint64_t keeps_ = 0, refusals_ = 0, copies_ = 0;
};
