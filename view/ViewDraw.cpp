/*
 * Works out where and how an image placed in the world appears on the screen, and draws it.
 * PlaceInView gives the point, scale and turn of the current view; GravitySpriteAngle and
 * HeadDirection give the matching angle and step for a gravity direction. DrawTurnedFrame gets its
 * quad from TurnedFrameQuad, so single draws and batches share the same frame, pivot and clamping
 * rules.
 */
#include "view/ViewDraw.h"

#include "app/FileManager.h"
#include "media/AnimSurface.h"
#include "media/Draw2D.h"
#include "media/ImageCache.h"
#include "world/ViewServices.h"

#include <algorithm>

namespace {

constexpr float kViewDrawPi = 3.14159265358979f;
constexpr float kUprightRotation = 3.0f * kViewDrawPi / 2.0f;

// Frames run left to right and then down the sheet. With a 256 pixel wide image and 64 pixel
// frames, frame 5 starts at 320, which is row 1, left 64.
gfx::RECT FrameSource(const AnimSurface& image, int frame)
{
    // Keeps the division and remainder below from dividing by zero.
    if (image.imageWidth <= 0 || image.frameWidth <= 0)
        return gfx::RECT{0, 0, image.frameWidth, image.frameHeight};
    const int p = frame * image.frameWidth;
    const int row = p / image.imageWidth;
    const int left = p % image.imageWidth;
    return gfx::RECT{left, row * image.frameHeight, left + image.frameWidth, (row + 1) * image.frameHeight};
}

} // namespace

ViewPlacement PlaceInView(float worldX, float worldY)
{
    ViewPlacement place;
    place.x = worldX;
    place.y = worldY;
    WorldToScreen(place.x, place.y);
    place.scale = CurrentViewScale();
    // A view rotation of 3 pi / 2 shows the world upright and gives a turn of 0.
    place.turn = kUprightRotation - GameViewRotation();
    return place;
}

float GravitySpriteAngle(int direction)
{
    // The mask wraps other values into 0-3, so 4 acts as 0 and -1 as 3.
    switch (direction & 3) {
    case 1:
        return kViewDrawPi;
    case 2:
        return kViewDrawPi / 2.0f;
    case 3:
        return 3.0f * kViewDrawPi / 2.0f;
    default:
        return 0.0f;
    }
}

// World y runs down, so direction 0 has the head at -y. Unlike GravitySpriteAngle this does not
// wrap: a direction outside 0-3 gives a zero step.
void HeadDirection(int direction, float& dx, float& dy)
{
    dx = direction == 2 ? 1.0f : direction == 3 ? -1.0f : 0.0f;
    dy = direction == 0 ? -1.0f : direction == 1 ? 1.0f : 0.0f;
}

void DrawTurnedFrame(const AnimSurface* image, int frame, float x, float y, float scaleX, float scaleY,
                    float rotation, gfx::D3DCOLOR colour, float pivotX, float pivotY, const gfx::RECT* part)
{
    Draw2D::TexturedQuad quad;
    if (!TurnedFrameQuad(image, frame, x, y, scaleX, scaleY, rotation, colour, pivotX, pivotY, quad))
        return;
    if (part) {
        // The copy is needed because left and top are overwritten before right and bottom are
        // measured from the same corner. For a frame at 64 to 128, a part from 10 to 100 becomes
        // 74 to 128, cut at the frame's edge so that the next frame does not show.
        const gfx::RECT whole = quad.source;
        quad.source.left = whole.left + part->left;
        quad.source.top = whole.top + part->top;
        quad.source.right = std::min(whole.right, whole.left + part->right);
        quad.source.bottom = std::min(whole.bottom, whole.top + part->bottom);
        if (quad.source.right <= quad.source.left || quad.source.bottom <= quad.source.top)
            return;
    }
    Draw2D::DrawTexturedQuad(image->bitmap->texture, &quad.source, quad.x, quad.y, quad.scaleX, quad.scaleY,
                             quad.centreX, quad.centreY, quad.rotation, quad.colour);
}

bool TurnedFrameQuad(const AnimSurface* image, int frame, float x, float y, float scaleX, float scaleY,
                     float rotation, gfx::D3DCOLOR colour, float pivotX, float pivotY, Draw2D::TexturedQuad& out)
{
    if (!image || !image->bitmap || !image->bitmap->texture)
        return false;
    // At least one frame, so that the clamp's upper bound does not fall below 0.
    const int count = std::max(1, image->frameCount);
    out.source = FrameSource(*image, std::clamp(frame, 0, count - 1));
    out.x = x;
    out.y = y;
    out.scaleX = scaleX;
    out.scaleY = scaleY;
    // Zero is a real pivot at the frame's edge; only a negative value picks the hot spot,
    // separately for each axis.
    out.centreX = pivotX >= 0.0f ? pivotX : static_cast<float>(image->hotspotX);
    out.centreY = pivotY >= 0.0f ? pivotY : static_cast<float>(image->hotspotY);
    out.rotation = rotation;
    out.colour = colour;
    return true;
}

AnimSurface* LoadImageIfPresent(const std::string& path, bool blurred)
{
    if (!fileManager || !fileManager->Exists(path, -1))
        return nullptr;
    return blurred ? ImageCache::GetBlurredImage(path, 0.0f, false) : ImageCache::GetImage(path);
}
