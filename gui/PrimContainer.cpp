/*
 * Adds scrolling, cursor names and closing to a container of primitives. Each layout pass ends in
 * ApplyScrollBarRule, which creates, updates or removes the scroll bar held in delegate_ according
 * to the content height. The bar is kept apart from the children, so clicks, hit tests and drawing
 * pass to it explicitly. Moving it calls back into SetScrollOffset, which shifts the content and
 * can lead to another layout pass.
 */
#include "gui/PrimContainer.h"

#include "app/Log.h"
#include "gui/ScrollBar.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"

namespace {
// One switch for all containers: while it is off, Close skips the close handlers and deactivates
// directly.
bool g_closeHandlersEnabled = true;
// How far a wheel notch or a scroll bar arrow moves a container's content (pixels).
constexpr int kPixelsPerNotch = 40;
} // namespace

void SetCloseHandlersEnabled(bool enabled) { g_closeHandlersEnabled = enabled; }
bool CloseHandlersEnabled() { return g_closeHandlersEnabled; }

PrimContainer::~PrimContainer()
{
    // The bar's callback holds a pointer to this container, so the bar goes first.
    delegate_.reset();
    ClearChildren(false);
}

Primitive* PrimContainer::OnLeftButton(int x, int y, int phase)
{
    if (delegate_ && phase != kPhaseHeld)
        if (Primitive* taker = delegate_->OnLeftButton(x, y, phase))
            return taker;
    return Container<Primitive>::OnLeftButton(x, y, phase);
}

Primitive* PrimContainer::OnWheel(int delta)
{
    // Children get the notch first, so a scrolling box inside this one moves before it does.
    if (Primitive* taker = Container<Primitive>::OnWheel(delta); taker || !delegate_)
        return taker;
    int x = 0, y = 0;
    GetPointerPosition(&x, &y);
    if (!visible || !enabled || Disabled() || !PointInRect(x, y))
        return nullptr;
    auto* scroll = dynamic_cast<IScrollDelegate*>(delegate_.get());
    // Only zero or nonzero delta counts: from position 100, a nonzero delta goes to 60 and zero to
    // 140. The cast needs no check because ApplyScrollBarRule accepts only bars with the scroll
    // interface.
    scroll->SetScrollPosition(scroll->GetScrollPosition() + (delta ? -kPixelsPerNotch : kPixelsPerNotch), true);
    return this;
}

Primitive* PrimContainer::HitTest(int x, int y)
{
    Primitive* hit = delegate_ ? delegate_->HitTest(x, y) : nullptr;
    if (!hit)
        hit = Container<Primitive>::HitTest(x, y);
    // Only a direct child lends its second text as cursor name; a hit deeper down clears it.
    if (hit && hit->parent == this && !hit->secondText.empty())
        cursorName_ = hit->secondText;
    else
        cursorName_.clear();
    return hit;
}

bool PrimContainer::OnPointerLeft(Primitive* nowUnder)
{
    cursorName_.clear();
    // The notice climbs through the parents and stops at the first container that still holds the
    // primitive now under the pointer.
    if (IsSelfOrAncestorOf(nowUnder))
        return false;
    if (parent)
        parent->OnPointerLeft(nowUnder);
    return true;
}

void PrimContainer::UpdateAbsolutePosition()
{
    Container<Primitive>::UpdateAbsolutePosition();
    ApplyScrollBarRule();
}

// Measures from the container's origin to the furthest right and bottom edges, then adds those
// margins. Children ending at 120 and 200 with a right margin of 10 give a width of 210; an empty
// container gives just the margins.
bool PrimContainer::GetSize(float* width, float* height)
{
    float w = 0.0f;
    float h = 0.0f;
    for (Primitive* child : Children()) {
        if (child->excludeFromBounds)
            continue;
        const FloatRect box = child->GetRelativeRectVirtual();
        w = std::max(w, box.right);
        h = std::max(h, box.bottom);
    }
    const FloatRect margin = GetMarginsVirtual();
    if (width)
        *width = w + margin.right;
    if (height)
        *height = h + margin.bottom;
    return true;
}

uint8_t PrimContainer::SetFlag(uint8_t value, int recursive)
{
    if (recursive)
        for (Primitive* child : Children())
            child->SetFlag(value, recursive);
    return Primitive::SetFlag(value, recursive);
}

bool PrimContainer::GetPressed()
{
    for (Primitive* child : Children())
        if (child->GetPressed())
            return true;
    return pressed != 0;
}

void PrimContainer::ClearPressed()
{
    for (Primitive* child : Children())
        child->ClearPressed();
    pressed = 0;
}

FloatPoint PrimContainer::ScreenToLocal(FloatPoint point)
{
    // With the top at 50 and the content scrolled by 40, screen y 70 is local y 60; LocalToScreen
    // reverses this.
    return FloatPoint{point.x - rect.left + scrollX, point.y - rect.top + scrollY};
}

FloatPoint PrimContainer::LocalToScreen(FloatPoint point)
{
    return FloatPoint{rect.left + point.x - scrollX, rect.top + point.y - scrollY};
}

PrimContainer* PrimContainer::AsContainer() { return this; }

void PrimContainer::Close()
{
    // A handler that returns true has dealt with the request, and the container stays active
    // unless the handler itself changed that.
    if (closeHandler && g_closeHandlersEnabled && closeHandler(this))
        return;
    Deactivate();
}

std::unique_ptr<Primitive> PrimContainer::CreateScrollBar() { return std::make_unique<SimpleScrollBar>(); }

void PrimContainer::DrawOverlay()
{
    if (delegate_ && delegate_->visible)
        delegate_->Draw();
}

void PrimContainer::NumberTabStop(Primitive* child)
{
    // Zero means not yet numbered, so a number given beforehand is kept.
    if (tabNumbering && child->tabStop && child->tabNumber == 0)
        child->tabNumber = ++nextTabNumber;
}

void PrimContainer::ApplyScrollBarRule()
{
    // The edges are inclusive: top 0 and bottom 99 make a height of 100. Content of 100 then needs
    // no bar, while 101 does.
    const float height = rect.bottom - rect.top + 1.0f;
    if ((containerFlags & kContainerAutoScroll) && height < contentHeight_) {
        if (!delegate_) {
            std::unique_ptr<Primitive> bar = CreateScrollBar();
            if (!bar)
                return;
            if (!dynamic_cast<IScrollDelegate*>(bar.get())) {
                WriteLog("scroll bar of \"%s\" has no scroll interface\n", name.c_str());
                return;
            }
            delegate_ = std::move(bar);
            delegate_->parent = this;
            // The content is counted in pixels: an arrow moves it as far as a wheel notch.
            dynamic_cast<IScrollDelegate*>(delegate_.get())->SetScrollStep(kPixelsPerNotch);
            dynamic_cast<IScrollDelegate*>(delegate_.get())->SetScrollCallback([this](int position) {
                SetScrollOffset(static_cast<float>(position), kKeepCoordinate);
            });
        }
        auto* scroll = dynamic_cast<IScrollDelegate*>(delegate_.get());
        scroll->SetScrollRange(static_cast<int>(contentHeight_), static_cast<int>(height));
        // Passes false to leave the callback out; notifying here would start another layout from
        // within this one.
        scroll->SetScrollPosition(static_cast<int>(scrollY), false);
        PlaceDelegate();
        return;
    }
    // Reached when the content fits again or auto-scroll is off. Going to 0 with notification
    // brings the content back to the top, where no bar could move it any more.
    if (delegate_) {
        // Out of the member first: the position change re-lays the container out.
        std::unique_ptr<Primitive> bar = std::move(delegate_);
        dynamic_cast<IScrollDelegate*>(bar.get())->SetScrollPosition(0, true);
    }
}

void PrimContainer::PlaceDelegate()
{
    float barWidth = delegate_->rect.right - delegate_->rect.left;
    if (barWidth <= 0.0f)
        barWidth = 16.0f * GetUiScale();
    delegate_->absolutelyPlaced = 1;
    delegate_->hAlign = kAlignLeft;
    delegate_->vAlign = kAlignTop;
    // The bar is placed absolutely, so these are screen coordinates. A bar without a width gets 16
    // scaled pixels: with the right edge at 300 and scale 1 it starts at 284.
    delegate_->relX = rect.right - barWidth;
    delegate_->relY = rect.top;
    delegate_->rect = FloatRect{delegate_->relX, delegate_->relY, rect.right, rect.bottom};
    delegate_->UpdateAbsolutePosition();
}
