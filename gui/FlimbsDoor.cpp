/*
 * Slides two door leaves apart from a single opening fraction, which drawing, the leaf frame and
 * hit testing all derive from. SetOpening and Open only prepare a motion through Aim; the fraction
 * itself moves in Advance, which Update feeds with the frame's elapsed time. Leaf sizes are
 * pixels, measured from the images in the constructor and replaced by SetSize.
 */
#include "gui/FlimbsDoor.h"

#include "gui/GuiClock.h"
#include "gui/UiScale.h"
#include "media/AnimSurface.h"

#include <algorithm>
#include <cmath>

namespace {

// Needs frames of at least 1, which the constructor ensures. The division drops a remainder: 1405
// pixels in 14 frames gives columns of 100.
void CutIntoFrames(SkinImage& image, int frames)
{
    if (!image)
        return;
    const AnimSurface* surface = image.get();
    image.SetFrameSize(std::max(1, surface->imageWidth / frames), std::max(1, surface->imageHeight));
}

} // namespace

FlimbsDoor::FlimbsDoor(const std::string& folder, const std::string& leftFile, const std::string& rightFile,
                       int frames)
    : left_(folder, leftFile), right_(folder, rightFile)
{
    frames = std::max(1, frames);
    CutIntoFrames(left_, frames);
    CutIntoFrames(right_, frames);
    const float scale = ScreenImageScale();
    leafWidth_ = std::max(left_.DrawnWidth(scale), right_.DrawnWidth(scale));
    leafHeight_ = std::max(left_.DrawnHeight(scale), right_.DrawnHeight(scale));
    // The base version, because this class's own SetSize would overwrite the leaf sizes just
    // measured.
    Primitive::SetSize(ToVirtualX(2.0f * leafWidth_), ToVirtualY(leafHeight_));
}

// Starts the curve at the present fraction. The door counts as animating even while a delay is
// still pending, since Advance returns early otherwise and would never count the delay down.
void FlimbsDoor::Aim(float target, float rate)
{
    motion_.SetValues(fraction_, target, rate);
    motion_.Set(0.0f, float(kMotionMs));
    motion_.Start();
    animating_ = true;
}

void FlimbsDoor::SetOpening(float opening, uint32_t delayMs)
{
    // Tested before the clamp, because NaN compares false with both limits and would pass through
    // it. Infinity also ends up as shut, not as fully open.
    if (!std::isfinite(opening))
        opening = 0.0f;
    delay_ = delayMs;
    Aim(std::clamp(opening, 0.0f, 100.0f) / 100.0f, 0.0f);
}

void FlimbsDoor::Open(float opening)
{
    if (!std::isfinite(opening))
        opening = 0.0f;
    // Read before the delay is cleared and Aim overwrites the motion. While a delay is pending the
    // leaves are still at rest, so the rate is 0.
    const float rate = animating_ && delay_ == 0 ? motion_.Rate(motion_.time) : 0.0f;
    delay_ = 0;
    Aim(std::clamp(opening, 0.0f, 100.0f) / 100.0f, rate);
}

void FlimbsDoor::Advance(uint32_t milliseconds)
{
    if (!animating_)
        return;
    // With 30 ms of delay left, a 50 ms frame passes 20 ms on to the motion; a 30 ms frame uses up
    // the delay and the leaves first move in the next frame.
    if (delay_ > 0) {
        const uint32_t used = std::min(delay_, milliseconds);
        delay_ -= used;
        milliseconds -= used;
        if (milliseconds == 0)
            return;
    }
    // A motion re-aimed at speed can swing past its target, so the fraction is held within 0 to 1.
    fraction_ = std::clamp(motion_.Advance(float(milliseconds)), 0.0f, 1.0f);
    if (motion_.AtEnd())
        animating_ = false;
}

void FlimbsDoor::Update() { Advance(GuiFrameElapsed()); }

// Rounds to the nearest frame: with 14 frames, fraction 0.5 gives 6.5 and so frame 7. The left
// leaf's count serves both leaves.
int FlimbsDoor::LeafFrame() const
{
    const int frames = std::max(1, left_.FrameCount());
    return std::clamp(int(std::lround(fraction_ * float(frames - 1))), 0, frames - 1);
}

void FlimbsDoor::Draw()
{
    const float shift = fraction_ * leafWidth_;
    const uint32_t colour = 0x00FFFFFFu | (uint32_t(alpha) << 24);
    const int frame = LeafFrame();
    left_.DrawStretched(rect.left - shift, rect.top, rect.left - shift + leafWidth_, rect.top + leafHeight_, colour,
                        frame);
    const float rightLeft = rect.left + leafWidth_ + shift;
    right_.DrawStretched(rightLeft, rect.top, rightLeft + leafWidth_, rect.top + leafHeight_, colour, frame);
}

// Repeats Draw's leaf positions, so the two must change together. With leaves 200 pixels wide at
// fraction 0.25, the left one spans -50 to 150 and the right one 250 to 450 from the rectangle's
// left edge. Fully open, neither lies inside the rectangle and nothing is hit.
Primitive* FlimbsDoor::HitTest(int x, int y)
{
    if (!PointInRect(x, y))
        return nullptr;
    const float px = float(x);
    const float shift = fraction_ * leafWidth_;
    const float leftStart = rect.left - shift;
    const float rightStart = rect.left + leafWidth_ + shift;
    const bool onLeaf = (px >= leftStart && px < leftStart + leafWidth_) ||
                        (px >= rightStart && px < rightStart + leafWidth_);
    return onLeaf && float(y) < rect.top + leafHeight_ ? this : nullptr;
}

void FlimbsDoor::SetSize(float width, float height)
{
    Primitive::SetSize(width, height);
    // Read back from the rectangle, which is in pixels, while the arguments are in virtual units.
    leafWidth_ = (rect.right - rect.left) * 0.5f;
    leafHeight_ = rect.bottom - rect.top;
}

bool FlimbsDoor::GetSize(float* width, float* height)
{
    if (width)
        *width = ToVirtualX(2.0f * leafWidth_);
    if (height)
        *height = ToVirtualY(leafHeight_);
    return true;
}

QuitFlimbsDoor::QuitFlimbsDoor() : FlimbsDoor(kFolder, "quit-door-left.png", "quit-door-right.png", kFrames) {}
