/*
 * Picks the tip for the primitive under the pointer, times how long the pointer has rested there,
 * then sizes, places and draws the box. Update makes these decisions and leaves them in showing_
 * and shown_, and Draw only acts on them. GetSize measures shown_, so that text has to be set
 * before PlaceAtPointer runs.
 */
#include "gui/ToolTip.h"

#include "app/LanguageTexts.h"
#include "gui/Container.h"
#include "gui/GuiClock.h"
#include "gui/GuiDevice.h"
#include "gui/UiScale.h"
#include "gui/WidgetText.h"
#include "gui/WindowList.h"
#include "media/Draw2D.h"

#include <algorithm>

ToolTip::ToolTip(uint32_t delayMs, const std::string& text)
    : delay(delayMs), textScale(GetUiScale()), padding(4.0f * GetUiScale()), pointerOffsetX(12.0f * GetUiScale()),
      pointerOffsetY(20.0f * GetUiScale()), text_(text)
{
    absolutelyPlaced = 1;
    clipToParent = 0;
    excludeFromBounds = 1;
    tabStop = 0;
}

ToolTip::~ToolTip()
{
    // Draw passes this pointer to DrawAfterOpenWindows, so it is withdrawn before the object goes
    // away.
    ForgetDrawAfterOpenWindows(this);
}

void ToolTip::SetTip(const Primitive* control, const std::string& tip)
{
    if (control)
        tips_[control] = tip;
}

void ToolTip::RemoveTip(const Primitive* control)
{
    tips_.erase(control);
    // With resting_ cleared, the next Update takes a control still under the pointer as newly
    // entered and the delay starts again.
    if (resting_ == control) {
        resting_ = nullptr;
        showing_ = false;
    }
}

std::string ToolTip::TipFor(const Primitive* primitive) const
{
    if (!parent || !primitive || primitive == this || !parent->IsSelfOrAncestorOf(primitive))
        return {};
    // An empty stored tip does not end the climb, so such a control shows its ancestor's tip. For
    // the container itself the loop does not run and its own text is the answer.
    for (const Primitive* at = primitive; at && at != parent; at = at->parent) {
        const auto found = tips_.find(at);
        if (found != tips_.end() && !found->second.empty())
            return found->second;
    }
    return text_;
}

void ToolTip::Update()
{
    const Primitive* under = GetHoverPrimitive();
    // Any change of primitive restarts the delay, even between two children that inherit the same
    // ancestor's tip.
    if (under != resting_) {
        resting_ = under;
        restingSince_ = GuiNow();
        showing_ = false;
    }
    const std::string tip = TipFor(under);
    if (tip.empty()) {
        showing_ = false;
        return;
    }
    if (!showing_ && GuiNow() - restingSince_ >= delay) {
        showing_ = true;
        shown_ = tip;
        // Drawn last among the container's children.
        if (auto* container = dynamic_cast<Container<Primitive>*>(parent))
            container->InsertChild(this, true);
    }
    if (showing_) {
        // Copied again on each update, so a tip changed while it is showing appears without a new
        // delay and is measured at its new size.
        shown_ = tip;
        PlaceAtPointer();
    }
}

void ToolTip::PlaceAtPointer()
{
    float width = 0.0f;
    float height = 0.0f;
    GetSize(&width, &height);
    int x = 0;
    int y = 0;
    GetPointerPosition(&x, &y);
    float left = float(x) + pointerOffsetX;
    float top = float(y) + pointerOffsetY;
    const float w = ToPixelsX(width);
    const float h = ToPixelsY(height);
    const float screenW = float(GetScreenWidth());
    const float screenH = float(GetScreenHeight());
    if (left + w > screenW)
        left = std::max(0.0f, screenW - w);
    // On a 768-pixel-high screen with the pointer at 700, an offset of 20 and a height of 60, the
    // bottom would be 780, so the top becomes 700 - 60 - 2 = 638.
    if (top + h > screenH || (aboveThePointer && float(y) - h - 2.0f >= 0.0f))
        top = std::max(0.0f, float(y) - h - 2.0f); // above the pointer
    SetPosition(ToVirtualX(left), ToVirtualY(top));
    SetSize(width, height);
}

bool ToolTip::GetSize(float* width, float* height)
{
    const std::string shown = ConvertCaptionText(fontId, shown_);
    float w = WidgetTextWidth(fontId, shown, textScale);
    float lines = float(1 + std::count(shown.begin(), shown.end(), '\n'));
    // Text within the limit keeps one line per newline-separated part; only wider text needs the
    // font's wrapped count.
    if (widthLimit > 0.0f && w > widthLimit) {
        w = widthLimit;
        lines = float(WidgetWrappedLineCount(fontId, shown, textScale, widthLimit));
    }
    const float extra = 2.0f * (padding + BorderSize());
    if (width)
        *width = ToVirtualX(w + extra);
    if (height)
        *height = ToVirtualY(WidgetLineHeight(fontId, textScale) * lines + extra);
    return true;
}

void ToolTip::DrawTipText()
{
    const float inset = padding + BorderSize();
    // The colour's own alpha is scaled by the widget's: 128 with a widget alpha of 128 gives 128 *
    // 128 / 255 = 64.
    DrawWidgetText(fontId, rect.left + inset, rect.top + inset, textScale,
                   WithAlpha(textColour, uint8_t(((textColour >> 24) * alpha) / 255)),
                   ConvertCaptionText(fontId, shown_), 0, widthLimit);
}

void ToolTip::Draw()
{
    if (showing_ && !DrawAfterOpenWindows(this))
        DrawShown();
}

void ToolTip::DrawShown()
{
    DrawTipText();
}

SimpleToolTip::SimpleToolTip(uint32_t delayMs, uint32_t background, uint32_t border, uint32_t text)
    : ToolTip(delayMs), backgroundColour(background), borderColour(border)
{
    textColour = text;
}

// The fill's alpha is scaled by the widget's alpha, but the outline's is replaced by it, so the
// alpha byte of borderColour has no effect. The text goes last, on top of the fill.
void SimpleToolTip::DrawShown()
{
    Draw2D::DrawFilledRect(rect.left, rect.top, rect.right, rect.bottom,
                           WithAlpha(backgroundColour, uint8_t(((backgroundColour >> 24) * alpha) / 255)));
    Draw2D::DrawRectOutline(rect.left, rect.top, rect.right, rect.bottom, WithAlpha(borderColour, alpha));
    DrawTipText();
}
