/*
 * Turns pointer, wheel and key input into a number within a range and draws a bar, marks and a
 * gripper for it. All input ends in SetValue, which limits and rounds the value, drops non-changes
 * and calls the listener. TrackLeft and TrackRight bound the path of the gripper's centre; ValueAt
 * maps a pixel on it to a value and Draw maps back, so the gripper lands under the pointer unless
 * the value was rounded. Range changes go through SetRange, which keeps the marks and the value in
 * line.
 */
#include "gui/SliderBar.h"

#include "app/StringUtil.h"
#include "gui/ScreenImage.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"
#include "media/AnimSurface.h"
#include "media/Draw2D.h"
#include "media/ImageCache.h"
#include "platform/input/ScanCodes.h"

#include <algorithm>
#include <cmath>

namespace {


// Measures the whole image, because Draw shows it as a single frame; a null image counts as 0.
float DrawnWidth(const AnimSurface* image) { return image ? float(image->imageWidth) * ScreenImageScale() : 0.0f; }
float DrawnHeight(const AnimSurface* image) { return image ? float(image->imageHeight) * ScreenImageScale() : 0.0f; }

} // namespace

GraphicSliderBar::GraphicSliderBar(const std::string& folder, const std::string& barImage,
                                   const std::string& gripperImage)
    : bar_(ImageCache::GetImage(JoinImagePath(folder, barImage))),
      gripper_(ImageCache::GetImage(JoinImagePath(folder, gripperImage)))
{
    // Held-button events carry the pointer: they drag the gripper.
    leftRepeat = {1, 0, 16};
    PlaceMarks();
}

GraphicSliderBar::~GraphicSliderBar()
{
    ImageCache::ReleaseImage(bar_);
    ImageCache::ReleaseImage(gripper_);
}

// A minimum above the current maximum is cut to it. To move 0..1 to 5..10, set the maximum first
// or use SetRange: minimum first gives 1..1, then 1..10.
void GraphicSliderBar::SetMinimum(float minimum)
{
    SetRange(minimum, maximum_);
}

void GraphicSliderBar::SetMaximum(float maximum)
{
    SetRange(minimum_, maximum);
}

void GraphicSliderBar::SetRange(float minimum, float maximum)
{
    if (!std::isfinite(minimum) || !std::isfinite(maximum))
        return;
    // Keeps minimum_ <= maximum_, which std::clamp requires: a range of 10 to 5 becomes 5 to 5.
    minimum_ = std::min(minimum, maximum);
    maximum_ = maximum;
    PlaceMarks();
    // The old value is fitted to the new range without telling the listener.
    SetValue(value_, false);
}

void GraphicSliderBar::PlaceMarks()
{
    marks_ = {minimum_, (minimum_ + maximum_) / 2.0f, maximum_};
}

bool GraphicSliderBar::SetValue(float value, bool notify)
{
    // NaN would pass through the clamp and differ from every value, itself included, so each call
    // would count as a change.
    if (std::isnan(value))
        return false;
    // Infinities end at a limit here. With whole numbers in a range of 0.5 to 3.7, 3.6 rounds to 4
    // and is brought back to 3; a range of 0.2 to 0.8 holds no whole number, so the value stays
    // fractional.
    value = std::clamp(value, minimum_, maximum_);
    // Whole numbers when the range holds one.
    if (wholeNumbers && std::ceil(minimum_) <= std::floor(maximum_))
        value = std::clamp(std::round(value), std::ceil(minimum_), std::floor(maximum_));
    if (value == value_)
        return false;
    // Stored before the listener runs, so it reads the new value, and setting that same value
    // again from inside it ends at the test above.
    value_ = value;
    if (notify) {
        pressed = 1;
        if (onChange)
            onChange(parent, this);
    }
    return true;
}

std::string GraphicSliderBar::GetText()
{
    // A value of 3 gives "3", and 0.25 without whole numbers gives "0.2500".
    if (wholeNumbers || value_ == std::floor(value_))
        return std::to_string(GetIntValue());
    return StringPrintf("%.4f", value_);
}

int GraphicSliderBar::GetIntValue()
{
    return static_cast<int>(std::lround(value_));
}

float GraphicSliderBar::GripperWidth() const
{
    return DrawnWidth(gripper_);
}

// Half a gripper is kept free at each end so that the gripper stays inside the margins. A bar from
// 100 to 300 with margins of 4 and a gripper of 20 has a track from 114 to 286.
float GraphicSliderBar::TrackLeft() const
{
    return rect.left + margins.left + GripperWidth() / 2.0f;
}

float GraphicSliderBar::TrackRight() const
{
    return std::max(TrackLeft(), rect.right - margins.right - GripperWidth() / 2.0f);
}

float GraphicSliderBar::ValueAt(int x) const
{
    const float width = TrackRight() - TrackLeft();
    // A bar too narrow for its gripper has no track, and the share below would divide by zero.
    if (width <= 0.0f)
        return minimum_;
    const float share = std::clamp((float(x) - TrackLeft()) / width, 0.0f, 1.0f);
    return minimum_ + share * (maximum_ - minimum_);
}

Primitive* GraphicSliderBar::OnLeftButton(int x, int y, int phase)
{
    if (!enabled || !visible)
        return nullptr;
    if (phase == kPhaseDown) {
        if (!PointInRect(x, y))
            return nullptr;
        dragging_ = true;
        SetValue(ValueAt(x), true);
        return this;
    }
    if (phase == kPhaseHeld) {
        // No rectangle test here: a drag goes on outside the bar, and ValueAt holds it at the
        // ends.
        if (dragging_)
            SetValue(ValueAt(x), true);
        return this;
    }
    const bool wasDragging = dragging_;
    dragging_ = false;
    return wasDragging || PointInRect(x, y) ? this : nullptr;
}

Primitive* GraphicSliderBar::OnWheel(int delta)
{
    // The router gives 1 for up and 0 for down; raw deltas keep their sign. The wheel is the
    // slider's only under the pointer or with the keyboard focus: the router offers it to
    // every control of a window.
    if (!enabled || !visible)
        return nullptr;
    int x = 0, y = 0;
    GetPointerPosition(&x, &y);
    if (!PointInRect(x, y) && GetKeyboardFocus() != this)
        return nullptr;
    // The wheel is taken even when the value is already at its limit.
    SetValue(value_ + (delta > 0 ? step : -step), true);
    return this;
}

int GraphicSliderBar::OnKey(int value, int code, bool, IInputDevice&)
{
    if (GetKeyboardFocus() != this || !enabled || !visible)
        return 0;
    // A tenth of the range, but no less than a step: 0..100 with step 1 pages by 10, 0..5 by 1.
    const float page = std::max(step, (maximum_ - minimum_) / 10.0f);
    float target;
    switch (code) {
    case kKeyLeft:
    case kKeyDown:
        target = value_ - step;
        break;
    case kKeyRight:
    case kKeyUp:
        target = value_ + step;
        break;
    case kKeyPageDown:
        target = value_ - page;
        break;
    case kKeyPageUp:
        target = value_ + page;
        break;
    case kKeyHome:
        target = minimum_;
        break;
    case kKeyEnd:
        target = maximum_;
        break;
    default:
        return 0;
    }
    // A zero value moves nothing, yet the key still counts as taken.
    if (value != 0)
        SetValue(target, true);
    return 1;
}

bool GraphicSliderBar::GetSize(float* width, float* height)
{
    const float tallest = std::max(DrawnHeight(bar_), DrawnHeight(gripper_));
    if (width)
        *width = ToVirtualX(rect.right - rect.left);
    // The height is never reported below what the taller image and the margins need.
    if (height)
        *height = ToVirtualY(std::max(rect.bottom - rect.top, tallest + margins.top + margins.bottom));
    return true;
}

void GraphicSliderBar::Draw()
{
    if (!visible || !highlight)
        return;
    // A disabled slider draws its images at half alpha, while the marks keep the full one.
    const uint32_t colour = WithAlpha(0xFFFFFFFF, enabled ? alpha : uint8_t(alpha / 2));
    const float middle = (rect.top + rect.bottom) / 2.0f;
    if (bar_) {
        const float half = DrawnHeight(bar_) / 2.0f;
        DrawImageFrame(bar_, bar_->imageWidth, bar_->imageHeight, 0,
                       {rect.left + margins.left, middle - half, rect.right - margins.right, middle + half}, colour);
    }
    const float range = maximum_ - minimum_;
    const float width = TrackRight() - TrackLeft();
    // An empty range would divide by zero, so everything then sits at the left end.
    auto xOf = [&](float v) { return range > 0.0f ? TrackLeft() + (v - minimum_) / range * width : TrackLeft(); };
    // A bar 12 pixels high gives 6, so the marks run from its lower edge to 6 pixels below it.
    const float tick = std::max(2.0f, DrawnHeight(bar_) / 2.0f);
    for (float mark : marks_)
        Draw2D::DrawLine(xOf(mark), middle + tick, xOf(mark), middle + 2.0f * tick, WithAlpha(markColour, alpha));
    // Drawn last so that it covers the bar and the marks.
    if (gripper_) {
        const float x = xOf(value_);
        const float halfW = DrawnWidth(gripper_) / 2.0f;
        const float halfH = DrawnHeight(gripper_) / 2.0f;
        DrawImageFrame(gripper_, gripper_->imageWidth, gripper_->imageHeight, 0,
                       {x - halfW, middle - halfH, x + halfW, middle + halfH}, colour);
    }
}
