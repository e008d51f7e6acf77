/*
 * Shows one frame of a cached image and steps through frames over time. Changes of image, scale or
 * frame size end in FitToImage, which resizes the widget, while Draw picks the frame's source
 * rectangle and one of three routes: into another image's kept picture, through its own kept
 * picture, or straight to the frame. An image that draws onto a base relies on that base having
 * been drawn earlier. The animated kind only moves the frame number in Update and leaves drawing
 * to its base class.
 */
#include "gui/ScreenImage.h"

#include "gui/GuiClock.h"
#include "gui/UiScale.h"
#include "media/AnimSurface.h"
#include "media/Draw2D.h"
#include "media/ImageCache.h"
#include "media/KeptPicture.h"

#include <algorithm>
#include <optional>

std::string JoinImagePath(const std::string& folder, const std::string& file)
{
    if (folder.empty())
        return file;
    const char last = folder.back();
    return (last == '\\' || last == '/') ? folder + file : folder + "\\" + file;
}

// Partial frames at the right and bottom edges do not count: a 256 x 128 image with 60 x 60 frames
// has 4 * 2 = 8. A frame larger than the image counts as one.
int ImageFrameCount(const AnimSurface* image, int frameWidth, int frameHeight)
{
    if (!image || frameWidth <= 0 || frameHeight <= 0)
        return image ? 1 : 0;
    const int columns = std::max(1, image->imageWidth / frameWidth);
    const int rows = std::max(1, image->imageHeight / frameHeight);
    return columns * rows;
}

namespace {

// The frame's source rectangle; false when there is nothing to draw.
bool FrameSource(const AnimSurface* image, int frameWidth, int frameHeight, int frame, gfx::RECT& source)
{
    if (!image || !image->bitmap || !image->bitmap->texture || frameWidth <= 0 || frameHeight <= 0)
        return false;
    const int columns = std::max(1, image->imageWidth / frameWidth);
    // Clamping keeps the source inside the grid. With 4 columns of 64 x 64 frames, frame 5 starts
    // at x = 64, y = 64.
    frame = std::clamp(frame, 0, ImageFrameCount(image, frameWidth, frameHeight) - 1);
    const int x = (frame % columns) * frameWidth;
    const int y = (frame / columns) * frameHeight;
    source = gfx::RECT{x, y, x + frameWidth, y + frameHeight};
    return true;
}

} // namespace

void DrawImageFrame(const AnimSurface* image, int frameWidth, int frameHeight, int frame, const FloatRect& dest,
                    uint32_t colour)
{
    gfx::RECT source;
    if (!FrameSource(image, frameWidth, frameHeight, frame, source))
        return;
    const gfx::D3DCOLOR colours[4] = {colour, colour, colour, colour};
    Draw2D::DrawTexturedRect(image->bitmap->texture, &source, dest.left, dest.top, dest.right, dest.bottom, colours);
}

void DrawImageFrame(const AnimSurface* image, int frameWidth, int frameHeight, int frame, const FloatRect& dest,
                    uint32_t colour, KeptPicture& kept)
{
    gfx::RECT source;
    if (!FrameSource(image, frameWidth, frameHeight, frame, source))
        return;
    const gfx::D3DCOLOR colours[4] = {colour, colour, colour, colour};
    kept.DrawTexturedRect(image->bitmap->texture, &source, dest.left, dest.top, dest.right, dest.bottom, colours);
}

ScreenImage::ScreenImage() = default;

ScreenImage::ScreenImage(const std::string& path)
{
    SetImage(path);
}

ScreenImage::ScreenImage(const std::string& folder, const std::string& file)
{
    SetImage(JoinImagePath(folder, file));
}

ScreenImage::~ScreenImage()
{
    ImageCache::ReleaseImage(image_);
}

// Takes the new image before giving back the old one, so setting the same path again never leaves
// it without a holder. The frame size and number are reset but the scale stays, so SetFrameSize
// has to follow this call.
void ScreenImage::SetImage(const std::string& path)
{
    AnimSurface* next = ImageCache::GetImage(path);
    ImageCache::ReleaseImage(image_);
    image_ = next;
    path_ = path;
    frame_ = 0;
    frameWidth_ = image_ ? std::max(1, image_->imageWidth) : 0;
    frameHeight_ = image_ ? std::max(1, image_->imageHeight) : 0;
    FitToImage();
}

// The UI scale is read only here; a later change of it needs another call.
void ScreenImage::SetScale(float scaleX, float scaleY)
{
    scaleX_ = scaleX * GetUiScale();
    scaleY_ = scaleY * GetUiScale();
    FitToImage();
}

// The size is clamped before FrameCount uses it, and the current frame after, because larger
// frames mean fewer of them.
void ScreenImage::SetFrameSize(int width, int height)
{
    if (!image_)
        return;
    frameWidth_ = std::clamp(width, 1, std::max(1, image_->imageWidth));
    frameHeight_ = std::clamp(height, 1, std::max(1, image_->imageHeight));
    frame_ = std::clamp(frame_, 0, FrameCount() - 1);
    FitToImage();
}

int ScreenImage::FrameCount() const
{
    return ImageFrameCount(image_, frameWidth_, frameHeight_);
}

// The count is 0 without an image, so the inner max keeps the upper bound from falling to -1.
void ScreenImage::SetFrame(int frame)
{
    frame_ = std::clamp(frame, 0, std::max(0, FrameCount() - 1));
}

void ScreenImage::FitToImage()
{
    float width = 0.0f;
    float height = 0.0f;
    GetSize(&width, &height);
    SetSize(width, height);
}

bool ScreenImage::GetSize(float* width, float* height)
{
    if (width)
        *width = ToVirtualX(float(frameWidth_) * scaleX_);
    if (height)
        *height = ToVirtualY(float(frameHeight_) * scaleY_);
    return image_ != nullptr;
}

void ScreenImage::DrawOnto(ScreenImage* base)
{
    keptBase_ = base;
    if (base)
        base->overlaid_ = true;
}

void ScreenImage::CloseKept()
{
    if (kept_)
        kept_->Close();
}

void ScreenImage::Draw()
{
    if (!image_ || !image_->bitmap || !visible || !highlight)
        return;
    // The two alphas multiply: 128 and 128 give 128 * 128 / 255 = 64.
    const uint32_t shown = WithAlpha(colour, uint8_t(((colour >> 24) * alpha) / 255));
    std::optional<Draw2D::OpaqueScope> replace;
    // Even an opaque image has to blend while it is faded. The scope lasts until Draw returns and
    // so covers each route below.
    if (opaque && (shown >> 24) == 0xFF)
        replace.emplace();
    if (rotation_ == 0.0f) {
        gfx::RECT source;
        // Null until the base's first kept draw; then, or when DrawOver declines, this image is
        // drawn the ordinary way.
        KeptPicture* onto = keptBase_ ? keptBase_->kept_.get() : nullptr;
        if (onto && FrameSource(image_, frameWidth_, frameHeight_, frame_, source)) {
            const gfx::D3DCOLOR colours[4] = {shown, shown, shown, shown};
            if (onto->DrawOver(image_->bitmap->texture, &source, rect.left, rect.top, rect.right, rect.bottom, colours))
                return;
        }
        if (replace && keeping_) {
            if (!kept_)
                kept_ = std::make_unique<KeptPicture>();
            kept_->SetOverlaid(overlaid_);
            DrawImageFrame(image_, frameWidth_, frameHeight_, frame_, rect, shown, *kept_);
        } else {
            DrawImageFrame(image_, frameWidth_, frameHeight_, frame_, rect, shown);
        }
        return;
    }
    // A turned image goes straight to the frame, where a later copy of the base's picture would
    // cover it.
    if (keptBase_)
        keptBase_->CloseKept(); // the kept picture under it first
    const int columns = std::max(1, image_->imageWidth / std::max(1, frameWidth_));
    const int x = (frame_ % columns) * frameWidth_;
    const int y = (frame_ / columns) * frameHeight_;
    const gfx::RECT source{x, y, x + frameWidth_, y + frameHeight_};
    // The pivot lands at the scaled origin: left 100, origin 32 and scale 2 give 164.
    Draw2D::DrawTexturedQuad(image_->bitmap->texture, &source, rect.left + originX_ * scaleX_,
                             rect.top + originY_ * scaleY_, scaleX_, scaleY_, originX_, originY_, rotation_, shown);
}

// A frame time of 0 would keep the loop in Update from ending, hence the minimum of 1.
AnimScreenImage::AnimScreenImage(const std::string& path, int frameWidth, int frameHeight, uint32_t frameTime,
                                 bool loop)
    : ScreenImage(path), frameTime_(std::max<uint32_t>(1, frameTime)), loop_(loop)
{
    SetFrameSize(frameWidth, frameHeight);
}

void AnimScreenImage::Restart()
{
    SetFrame(0);
    clock_ = 0;
    playing_ = true;
}

void AnimScreenImage::Update()
{
    if (!playing_ || FrameCount() <= 1)
        return;
    clock_ += GuiFrameElapsed();
    int frame = Frame();
    const int count = FrameCount();
    // Catches up after a slow frame and keeps the remainder: 100 ms at 40 ms per frame advances
    // two frames and leaves 20. Without looping, the last frame stays up for its full time before
    // playing ends.
    while (clock_ >= frameTime_) {
        clock_ -= frameTime_;
        if (frame + 1 < count) {
            ++frame;
        } else if (loop_) {
            frame = 0;
        } else {
            playing_ = false;
            clock_ = 0;
            break;
        }
    }
    SetFrame(frame);
}
