/*
 * Paints a pie slice of the coloured image into the grey one's texture and draws only the grey
 * one, so the progress stays in the picture between frames. Draw starts the fade and the count;
 * Update advances them and passes the count to SetPercent, which repaints the slice. A badge that
 * is hidden or not highlighted starts neither.
 */
#include "frontend/planet/Medallion.h"

#include "app/StringUtil.h"
#include "gui/GuiClock.h"
#include "gui/UiScale.h"
#include "gui/WidgetText.h"
#include "media/AnimSurface.h"
#include "media/Draw2D.h"
#include "media/Font.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kMedallionTwoPi = 6.28318530717958647692f;

// One frame of the image scaled to the screen; null (the loader logs why) when it cannot be
// read, and the badge goes without it.
std::unique_ptr<BitmapAnimSurface> LoadMedallionImage(const char* path)
{
    auto image = std::make_unique<BitmapAnimSurface>();
    if (image->Init(path, 0, false) != 0)
        return nullptr;
    ScaleSurfaceToScreen(image.get());
    return image;
}

} // namespace

Medallion::Medallion()
{
    on_ = LoadMedallionImage(kOnImage);
    off_ = LoadMedallionImage(kOffImage);
    if (on_ && on_->bitmap) {
        const float s = on_->bitmap->scaleX;
        SetSize(ToVirtualX(float(on_->frameWidth) * s), ToVirtualY(float(on_->frameHeight) * s));
    }
    fade.Set(kFadeMs, 0.0f);
    fade.value = 0.0f;
}

Medallion::~Medallion() = default;

void Medallion::AnimateTo(int percent)
{
    // Starts from the percentage shown now, so a call in mid-count carries on without a jump.
    count.Set(kCountMs, 0.0f);
    count.fromValue = float(percent_);
    count.toValue = float(percent);
    count.value = float(percent_);
}

void Medallion::SetPercent(int percent)
{
    percent = std::clamp(percent, 0, 100);
    if (percent < percent_) {
        // The pie only ever grows on a surface: a smaller one starts from a fresh grey badge.
        if (auto fresh = LoadMedallionImage(kOffImage)) {
            // Keeps the current opacity when the image is swapped during the fade.
            if (off_ && off_->bitmap && fresh->bitmap)
                fresh->bitmap->alpha = off_->bitmap->alpha;
            off_ = std::move(fresh);
        }
    }
    percent_ = percent;
    // 25 percent gives a quarter turn, about 1.57 radians.
    if (on_ && off_ && on_->bitmap && off_->bitmap)
        Draw2D::PieCopyTexture(on_->bitmap->texture, off_->bitmap->texture, kPieCentreX, kPieCentreY,
                               float(percent_) * kMedallionTwoPi / 100.0f);
}

void Medallion::Update()
{
    const float elapsed = float(GuiFrameElapsed());
    if (fade.running && !fade.AtEnd())
        fade.Advance(-elapsed);
    if (count.running && !count.AtEnd()) {
        count.Advance(-elapsed);
        // Truncates, so 41.9 on the way up still shows 41.
        SetPercent(int(count.value));
    }
}

void Medallion::Draw()
{
    if (!visible || !highlight)
        return;
    fade.Start();
    count.Start();
    if (off_ && off_->bitmap) {
        // The clamp keeps a value past either end from wrapping in the byte.
        off_->bitmap->alpha = uint8_t(std::clamp(std::lround(fade.value), 0L, 255L));
        off_->Draw(rect.left, rect.top);
    }
    const float ui = GetUiScale();
    DrawWidgetText(0, (rect.left + rect.right) * 0.5f, (rect.top + rect.bottom) * 0.5f - 4.0f * ui, ui, 0xFFFFFFFFu,
                   StringPrintf("%d %%", percent_), kTextCentre | kTextVCentre);
}
