#pragma once
// Copies of images turned by quarter turns and mirrored. The device filters an image drawn
// turned or mirrored even where each pixel lands on a texel centre; the same image turned in
// memory and drawn upright is read texel for texel. The editor draws its primitives through
// it: the same pixels, far cheaper.
#include "platform/gfx/D3DTypes.h"
#include "platform/gfx/Resources.h"

#include <cstdint>
#include <map>
#include <tuple>

namespace gfx {
class Device;
}

class TurnedImageCache {
public:
    // The 2 x 2 integer matrix of a quarter turn (0-3, clockwise on the screen) after the
    // mirroring of the axes with negative scale; its entries are -1, 0 or 1.
    struct Orientation {
        int xx = 1, xy = 0, yx = 0, yy = 1;
        bool Upright() const { return xx == 1 && xy == 0 && yx == 0 && yy == 1; }
        int Code() const { return (xx + 1) * 27 + (xy + 1) * 9 + (yx + 1) * 3 + (yy + 1); }
    };
    // The orientation of a drawing turned by `rotation` radians with the scale signs; false
    // unless the rotation is a whole number of quarter turns.
    static bool QuarterTurn(float rotation, float scaleX, float scaleY, Orientation& out);

    // Draws the source rectangle of the texture as Draw2D::DrawTexturedQuad would (the pivot
    // in the rectangle's pixels, colour on all corners) from a turned copy, when the drawing
    // is a quarter turn or a mirroring that puts every pixel on a texel centre one to one.
    // False, drawing nothing, for any other drawing: the caller draws it the usual way.
    bool Draw(gfx::Texture* texture, const gfx::RECT& source, float pivotX, float pivotY, float x, float y,
              float scaleX, float scaleY, float rotation, gfx::D3DCOLOR colour);
    void Clear();
    size_t Size() const { return turned_.size(); }

private:
    using Key = std::tuple<const gfx::Texture*, int32_t, int32_t, int32_t, int32_t, int>;
    struct Entry {
        gfx::Ref<gfx::Texture> source; // kept alive, so that its address names it
        gfx::Ref<gfx::Texture> turned; // null: the source could not be read
    };
    gfx::Texture* Turned(gfx::Device& device, gfx::Texture* texture, const gfx::RECT& source,
                         const Orientation& orientation);

    std::map<Key, Entry> turned_;
    const gfx::Device* device_ = nullptr;
};
