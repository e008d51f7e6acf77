/*
 * Holds an ordered list of child controls and passes input, drawing and updates on to them. Clicks
 * and hit tests walk the children from the topmost down until one takes the event, and drawing
 * runs the other way, so what looks frontmost also answers first. Drawing is clipped to a viewport
 * worked out when the absolute position is updated. A removed child is passed to ForgetPrimitive
 * and loses its parent link before it is disposed of, and its deleteWhenClosed flag has a say in
 * whether it is deleted or left to its owner.
 */
#include "gui/Container.h"

#include "app/Log.h"
#include "gui/WindowList.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Win32-style rectangle intersection of two viewports; false when they do not meet.
bool IntersectViewports(const GuiViewport& a, const GuiViewport& b, GuiViewport* out)
{
    // Signed 64-bit sums keep X + Width from wrapping in 32 bits. Edges that merely touch do not
    // meet: 0 to 100 against 100 to 150 gives left 100 and right 100, hence false.
    const int64_t left = std::max<int64_t>(a.X, b.X);
    const int64_t top = std::max<int64_t>(a.Y, b.Y);
    const int64_t right = std::min<int64_t>(int64_t{a.X} + a.Width, int64_t{b.X} + b.Width);
    const int64_t bottom = std::min<int64_t>(int64_t{a.Y} + a.Height, int64_t{b.Y} + b.Height);
    if (left >= right || top >= bottom)
        return false;
    out->X = static_cast<uint32_t>(left);
    out->Y = static_cast<uint32_t>(top);
    out->Width = static_cast<uint32_t>(right - left);
    out->Height = static_cast<uint32_t>(bottom - top);
    return true;
}

bool RectsMeet(const FloatRect& a, const FloatRect& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// Start and extent of one axis of the clip viewport, clamped to the screen.
void ClipAxis(float low, float high, int screen, uint32_t* start, uint32_t* extent)
{
    *start = low > 0.0f ? static_cast<uint32_t>(low) : 0;
    // The half pixel rounds the far edge: with low 10.4 and high 100.2 the start is cut to 10 and
    // the length of 90.7 to 90. A negative low starts at 0, and the length is measured from there.
    const float length = high - static_cast<float>(*start) + 0.5f;
    *extent = (high > 0.0f && length > 0.0f) ? static_cast<uint32_t>(length) : 0;
    // A start beyond the screen empties the axis, and Draw then skips the whole container. A part
    // reaching over the edge is shortened: 700 + 200 on a screen of 800 keeps 100.
    const uint32_t limit = static_cast<uint32_t>(screen);
    if (*start > limit) {
        *start = 0;
        *extent = 0;
    } else if (uint64_t{*start} + *extent > limit) {
        *extent = limit - *start;
    }
}

} // namespace

Container<Primitive>::~Container()
{
    // The children go with their container, at once.
    while (!children_.empty()) {
        // The child leaves the list and loses its parent link before the delete, so code that runs
        // during its destruction does not find it here.
        Primitive* child = children_.front();
        children_.pop_front();
        ForgetPrimitive(child);
        child->parent = nullptr;
        if (child->deleteWhenClosed) {
            delete child;
        } else {
            // A child that is not deleted gets its flags back, so that its owner can add it to a
            // container again.
            child->visible = 1;
            child->highlight = 1;
            child->active = 1;
        }
    }
    MarkWindowListChanged();
}

bool Container<Primitive>::HasChild(const Primitive* child) const
{
    return std::find(children_.begin(), children_.end(), child) != children_.end();
}

void Container<Primitive>::UnlinkDeletedChild(Primitive* child)
{
    if (HasChild(child)) {
        children_.remove(child);
        ChildrenChanged();
        MarkWindowListChanged();
    }
}

std::vector<Primitive*> Container<Primitive>::ChildrenTopFirst() const
{
    if (FrontOnTop())
        return std::vector<Primitive*>(children_.begin(), children_.end());
    return std::vector<Primitive*>(children_.rbegin(), children_.rend());
}

bool Container<Primitive>::PointInRectF(int x, int y) const
{
    return PointInRect(x, y);
}

Primitive* Container<Primitive>::ButtonChildPass(int x, int y, int phase, bool right)
{
    if (Disabled())
        return (containerFlags & kContainerModal) ? this : nullptr;
    Primitive* taker = nullptr;
    const bool inside = PointInRectF(x, y);
    ForEachChildTopFirst([&](Primitive* child) {
        if (!child->visible || !child->enabled)
            return false;
        // A clipped child cannot be clicked outside the container, while an unclipped one such as
        // a drop-down list can.
        if (child->clipToParent && !inside)
            return false;
        const PrimitiveInDispatch busy(child);
        taker = right ? child->OnRightButton(x, y, phase) : child->OnLeftButton(x, y, phase);
        return taker != nullptr;
    });
    if (taker)
        return taker;
    // Tested before the rectangle, so a modal container takes clicks anywhere. A transparent one
    // that is not modal lets a click on its own area through.
    if (containerFlags & kContainerModal)
        return this;
    if (inside)
        return (containerFlags & kContainerTransparent) ? nullptr : this;
    return nullptr;
}

Primitive* Container<Primitive>::OnLeftButton(int x, int y, int phase)
{
    return ButtonChildPass(x, y, phase, false);
}

Primitive* Container<Primitive>::OnRightButton(int x, int y, int phase)
{
    return ButtonChildPass(x, y, phase, true);
}

Primitive* Container<Primitive>::OnWheel(int delta)
{
    if (!Disabled()) {
        Primitive* taker = nullptr;
        // No pointer position comes with the wheel, so the visible, enabled children are asked in
        // turn until one takes the step.
        ForEachChildTopFirst([&](Primitive* child) {
            const PrimitiveInDispatch busy(child);
            if (child->visible && child->enabled)
                taker = child->OnWheel(delta);
            return taker != nullptr;
        });
        if (taker)
            return taker;
    }
    return (containerFlags & kContainerModal) ? this : nullptr;
}

Primitive* Container<Primitive>::HitTest(int x, int y)
{
    if (Disabled())
        return (containerFlags & kContainerModal) ? this : nullptr;
    // Asked on every frame for the pointer: the list is walked in place, and from a copy
    // (from the top again) should a child's test change it.
    const auto walk = [&](auto begin, auto end, bool inPlace) -> std::optional<Primitive*> {
        // The walk has three outcomes: a control that was hit, a null pointer when none was, and
        // nullopt when a child's test altered the list and the iterators may no longer be valid.
        const uint64_t changes = childChanges_;
        for (auto it = begin; it != end; ++it) {
            Primitive* child = *it;
            if (!child->visible || !child->enabled)
                continue;
            if (Primitive* hit = child->HitTest(x, y))
                return hit;
            if (inPlace && childChanges_ != changes)
                return std::nullopt;
        }
        return nullptr;
    };
    std::optional<Primitive*> hit =
        FrontOnTop() ? walk(children_.begin(), children_.end(), true) : walk(children_.rbegin(), children_.rend(), true);
    // The copy is walked without looking for changes, so there is at most one restart.
    if (!hit) {
        const std::vector<Primitive*> snapshot = ChildrenTopFirst();
        hit = walk(snapshot.begin(), snapshot.end(), false);
    }
    if (hit && *hit)
        return *hit;
    if (containerFlags & kContainerModal)
        return this;
    if (PointInRectF(x, y))
        return (containerFlags & kContainerTransparent) ? nullptr : this;
    return nullptr;
}

int Container<Primitive>::OnKey(int value, int code, bool shift, IInputDevice& device)
{
    if (Disabled())
        return 0;
    int taken = 0;
    ForEachChildSafely([&](Primitive* child) {
        if (child->visible && child->enabled)
            taken = child->OnKey(value, code, shift, device);
        return taken != 0;
    });
    return taken;
}

void Container<Primitive>::Draw()
{
    // Kept so that whoever draws next has its own clip again. The early returns come before the
    // device viewport is altered, so they have nothing to restore.
    GuiViewport kept;
    GetDeviceViewport(&kept);
    if (clip_.Width == 0 || clip_.Height == 0)
        return;
    GuiViewport inner;
    if (!IntersectViewports(kept, clip_, &inner))
        return;
    inner.MinZ = clip_.MinZ;
    inner.MaxZ = clip_.MaxZ;
    SetDeviceViewport(&inner);
    Primitive* modal = GetModalWindow();
    const bool modalActive = IsModalActive();
    const auto drawChild = [&](Primitive* child) {
        if (!child->visible || !child->highlight || !child->active)
            return;
        if (modalActive && child == modal)
            return;
        if (child->clipToParent) {
            if (RectsMeet(child->rect, rect))
                child->Draw();
        } else {
            // An unclipped child gets the full screen as its viewport; the container's own is put
            // back for the next sibling.
            const GuiViewport full = FullScreenViewport();
            SetDeviceViewport(&full);
            child->Draw();
            SetDeviceViewport(&inner);
        }
    };
    // The reverse of the input order: the child that takes a click first is drawn last.
    if (FrontOnTop())
        std::for_each(children_.rbegin(), children_.rend(), drawChild);
    else
        std::for_each(children_.begin(), children_.end(), drawChild);
    // Runs after the children, so it lies on top of them, still within the container's clip.
    DrawOverlay();
    SetDeviceViewport(&kept);
}

void Container<Primitive>::Update()
{
    ForEachChildSafely([&](Primitive* child) {
        if (child->active) {
            const PrimitiveInDispatch busy(child);
            if (child->visible)
                child->Update();
        } else {
            // An inactive child is removed here, on the next update, and not at the moment its
            // flag is cleared.
            DropChild(child, child->deleteWhenClosed != 0);
        }
        return false;
    });
    // A modal container claims the modal place on an update that finds it empty; it does not push
    // out a window that holds it.
    if ((containerFlags & kContainerModal) && !GetModalWindow())
        SetModalWindow(this, (containerFlags & kContainerModalBlocks) != 0);
}

void Container<Primitive>::DropChild(Primitive* child, bool deleteIt)
{
    children_.remove(child);
    ChildrenChanged();
    MarkWindowListChanged();
    ForgetPrimitive(child);
    if (deleteIt) {
        child->parent = nullptr;
        DisposePrimitive(child);
        return;
    }
    child->parent = nullptr;
    child->visible = 1;
    child->highlight = 1;
    child->active = 1;
}

int Container<Primitive>::GetPrimitiveKind() { return 2; }

void Container<Primitive>::UpdateAbsolutePosition()
{
    // The container's own rectangle comes first, because the clip is computed from it.
    Primitive::UpdateAbsolutePosition();
    ComputeClipViewport();
    for (Primitive* child : children_)
        child->UpdateAbsolutePosition();
}

void Container<Primitive>::ComputeClipViewport()
{
    ClipAxis(rect.left, rect.right, GetScreenWidth(), &clip_.X, &clip_.Width);
    ClipAxis(rect.top, rect.bottom, GetScreenHeight(), &clip_.Y, &clip_.Height);
    clip_.MinZ = 0.0f;
    clip_.MaxZ = 1.0f;
}

void Container<Primitive>::AddChild(Primitive* child, bool atEnd)
{
    if (!child || child == this)
        return;
    child->parent = this;
    NumberTabStop(child);
    child->UpdateAbsolutePosition();
    InsertChild(child, atEnd);
    child->UpdateAbsolutePosition();
}

void Container<Primitive>::AddChildNear(Primitive* child, Primitive* reference, bool after)
{
    if (!child || child == this)
        return;
    child->parent = this;
    NumberTabStop(child);
    // Without a reference, the child goes to the end of the list when after is set and to the
    // front otherwise.
    if (!reference) {
        InsertChild(child, after);
        return;
    }
    // Taken out first, so a child already in the list is moved and not listed twice. With children
    // A and B, reference A and after set, the result is A, child, B. An unknown reference leaves
    // the child out of the list and without a parent.
    children_.remove(child);
    ChildrenChanged();
    auto place = std::find(children_.begin(), children_.end(), reference);
    if (place == children_.end()) {
        WriteLog("WANRING: index prim not found\n");
        child->parent = nullptr;
        MarkWindowListChanged();
        return;
    }
    if (after)
        ++place;
    children_.insert(place, child);
    ChildrenChanged();
    child->UpdateAbsolutePosition();
    MarkWindowListChanged();
}

void Container<Primitive>::InsertChild(Primitive* child, bool atEnd)
{
    if (!child)
        return;
    children_.remove(child);
    if (atEnd)
        children_.push_back(child);
    else
        children_.push_front(child);
    ChildrenChanged();
    MarkWindowListChanged();
}

bool Container<Primitive>::RemoveChild(Primitive* child, bool destroy)
{
    if (!child || !HasChild(child))
        return false;
    children_.remove(child);
    ChildrenChanged();
    ForgetPrimitive(child);
    // Disposal needs both the caller's wish and the child's own flag. Otherwise the child is
    // detached with its other flags as they are, unlike in DropChild.
    if (destroy && child->deleteWhenClosed) {
        child->parent = nullptr;
        DisposePrimitive(child);
    } else
        child->parent = nullptr;
    MarkWindowListChanged();
    return true;
}

void Container<Primitive>::ClearChildren(bool keep)
{
    if (keep) {
        // The children stay listed here; Update drops those that are inactive by then.
        for (Primitive* child : children_)
            child->Deactivate();
    } else {
        // The front is read afresh on each turn, so disposing of a child may change the list
        // without upsetting the loop.
        while (!children_.empty()) {
            Primitive* child = children_.front();
            children_.pop_front();
            ChildrenChanged();
            ForgetPrimitive(child);
            if (child->deleteWhenClosed) {
                child->parent = nullptr;
                DisposePrimitive(child);
            } else {
                child->parent = nullptr;
                child->visible = 1;
                child->highlight = 1;
                child->active = 1;
            }
        }
    }
    MarkWindowListChanged();
}

Primitive* Container<Primitive>::FindChild(const std::string& childName)
{
    for (Primitive* child : children_) {
        // An inactive child hides its whole subtree from the search. The rest is searched depth
        // first, a child's own name before its descendants.
        if (!child->active)
            continue;
        if (child->name == childName)
            return child;
        if (child->GetPrimitiveKind() == 2)
            if (auto* container = dynamic_cast<Container<Primitive>*>(child))
                if (Primitive* found = container->FindChild(childName))
                    return found;
    }
    return nullptr;
}

std::string Container<Primitive>::GetChildText(const std::string& childName)
{
    Primitive* child = FindChild(childName);
    return child ? child->GetText() : std::string();
}

bool Container<Primitive>::ReadChildText(const std::string& childName, bool onlyIfPressed, std::string& out)
{
    Primitive* child = FindChild(childName);
    if (!child || (onlyIfPressed && !child->GetPressed()))
        return false;
    std::string text = child->GetText();
    // False also stands for an unchanged text, so true means that out was given something new.
    if (text == out)
        return false;
    out = std::move(text);
    return true;
}

bool Container<Primitive>::ReadChildFloat(const std::string& childName, float minimum, float maximum,
                                          bool onlyIfPressed, float& out)
{
    Primitive* child = FindChild(childName);
    if (!child || (onlyIfPressed && !child->GetPressed()))
        return false;
    float value = child->GetFloatValue();
    if (value == out)
        return false;
    // A minimum of -1 switches off both limits. With limits 0 and 10, a value of 12 is stored as
    // 10.
    if (minimum != -1.0f) {
        if (value < minimum)
            value = minimum;
        else if (value > maximum)
            value = maximum;
    }
    out = value;
    return true;
}

std::vector<Primitive*> Container<Primitive>::CopyChildList() const
{
    return std::vector<Primitive*>(children_.begin(), children_.end());
}

Primitive* Container<Primitive>::NextTabStop(int current)
{
    Primitive* next = nullptr;
    Primitive* lowest = nullptr;
    // One pass finds the lowest number above current, and the lowest of all for wrapping round:
    // with stops 1, 3 and 5, current 3 leads to 5 and current 5 to 1. Among equal numbers the
    // first in the list wins, and without tab stops the result is null.
    for (Primitive* child : children_) {
        if (!child->tabStop)
            continue;
        if (!lowest || child->tabNumber < lowest->tabNumber)
            lowest = child;
        if (child->tabNumber > current && (!next || child->tabNumber < next->tabNumber))
            next = child;
    }
    return next ? next : lowest;
}
