/*
 * Lays out, draws and drags a titled window built from four children: client, title plate, close
 * button and position animator. LayoutParts places the first three, and GetSize reads the size
 * back from client and title, so the two must stay each other's inverse. A drag runs through
 * OnLeftButton: a press on the title stores the grab point, held phases give the animator a new
 * target, and release ends it. HitTest records whether the pointer is over the title, and
 * GetCursorName answers from that record.
 */
#include "gui/FlimbsWindow3.h"

#include "gui/Animators.h"
#include "gui/GraphicButtons.h"
#include "gui/UiScale.h"
#include "media/AnimSurface.h"
#include "platform/input/ScanCodes.h"

#include <algorithm>

namespace {

// Gap between the close button and the title's right end, in pixels before the UI scale.
constexpr float kCloseButtonGap = 6.0f;

FrameRect Window3PixelRect(const FloatRect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

} // namespace

// ---- FlimbsWindow3Client

FlimbsWindow3Client::FlimbsWindow3Client()
    : border_(kFolder, {{kFrameTop, "top.png"},
                        {kFrameTopRight, "top-right.png"},
                        {kFrameTopLeft, "top-left.png"},
                        {kFrameLeft, "left.png"},
                        {kFrameRight, "right.png"},
                        {kFrameBottom, "bottom.png"},
                        {kFrameBottomRight, "bottom-right.png"},
                        {kFrameBottomLeft, "bottom-left.png"},
                        {kFrameFill, "fill.png"}}),
      upperLeft_(kFolder, "left2.png"), upperRight_(kFolder, "right2.png")
{
}

void FlimbsWindow3Client::Draw()
{
    border_.Draw(Window3PixelRect(rect), alpha);
    // The taller side pieces start under the top corners, cut short on a low client.
    const float scale = ScreenImageScale();
    const float top = rect.top + border_.TopHeight();
    // The max stops the limit from rising above the start of the side pieces. With a rect from 100
    // to 130 and borders of 20, top is 120 and the raw limit 110, so the limit becomes 120 and the
    // pieces get no height instead of a negative one.
    const float limit = std::max(top, rect.bottom - border_.BottomHeight());
    // White leaves the image colours unchanged, and the window's alpha goes in the top byte: alpha
    // 128 gives 0x80FFFFFF.
    const uint32_t colour = 0x00FFFFFFu | (uint32_t(alpha) << 24);
    if (upperLeft_) {
        const float bottom = std::min(top + upperLeft_.DrawnHeight(scale), limit);
        upperLeft_.DrawStretched(rect.left, top, rect.left + upperLeft_.DrawnWidth(scale), bottom, colour);
    }
    if (upperRight_) {
        const float bottom = std::min(top + upperRight_.DrawnHeight(scale), limit);
        upperRight_.DrawStretched(rect.right - upperRight_.DrawnWidth(scale), top, rect.right, bottom, colour);
    }
    PrimContainer::Draw();
}

bool FlimbsWindow3Client::GetSize(float* width, float* height)
{
    float w = 0.0f, h = 0.0f;
    PrimContainer::GetSize(&w, &h);
    // The own size acts as a minimum on each axis separately, so children can enlarge the result
    // but not reduce it.
    const FloatPoint own = GetSizeVirtual();
    if (width)
        *width = std::max(w, own.x);
    if (height)
        *height = std::max(h, own.y);
    return true;
}

// ---- FlimbsWindow3

FlimbsWindow3::FlimbsWindow3() : borderThickness_(GetUiScale())
{
    containerFlags = kContainerWindow;
    client_ = new FlimbsWindow3Client;
    title_ = new FlimbsWindow3Title;
    closeButton_ = new GraphicButton(kCloseFolder, kCloseFile, 2);
    closeButton_->name = "close_button";
    closeButton_->secondId = -1;
    // Clicking the button only hides the window. The object and its children survive and can be
    // shown again.
    closeButton_->onClick = [this](Primitive*, Button*) { Hide(); };
    animator_ = new AnimatePosition(this);
    // Drawn and offered input in this order: the client, the title, the button over it.
    AddChild(client_);
    AddChild(title_);
    AddChild(closeButton_);
    AddChild(animator_);
    // Gives the parts a valid title height and a client of zero size until the first SetSize. The
    // close button lies left of the window until then.
    LayoutParts(0.0f, 0.0f);
}

void FlimbsWindow3::Hide()
{
    SetVisible(0);
    highlight = 0;
}

void FlimbsWindow3::LayoutParts(float width, float height)
{
    const float titleHeight = ToVirtualY(title_->ImageHeight());
    const float border = ToVirtualX(borderThickness_);
    title_->SetPosition(0.0f, 0.0f);
    title_->SetSize(width, titleHeight);
    client_->SetPosition(border, titleHeight);
    // A window of 400 x 200 with a border of 2 and a title of 30 gets a client of 396 x 170 at (2,
    // 30). The max keeps a window smaller than its trim from giving the client a negative size.
    client_->SetSize(std::max(0.0f, width - 2.0f * border), std::max(0.0f, height - titleHeight));

    float closeWidth = 0.0f, closeHeight = 0.0f;
    // Without an image the button gets zero size, but it is still placed.
    if (const AnimSurface* image = closeButton_->image) {
        const float scale = ScreenImageScale();
        closeWidth = ToVirtualX(float(image->frameWidth) * scale);
        closeHeight = ToVirtualY(float(image->frameHeight) * scale);
    }
    closeButton_->SetSize(closeWidth, closeHeight);
    // Centres the button on the title's height: a title of 30 and a button of 20 give y = 5. A
    // button taller than the title starts at 0 rather than above the window.
    closeButton_->SetPosition(width - closeWidth - ToVirtualX(kCloseButtonGap * GetUiScale()),
                              std::max(0.0f, (titleHeight - closeHeight) * 0.5f));
}

void FlimbsWindow3::SetSize(float width, float height)
{
    // A kept side keeps the size around the client as it is now: a client sized by its
    // layout since the window's last size must not shrink back to that size.
    float nowWidth = 0.0f, nowHeight = 0.0f;
    // Must be measured before LayoutParts, which resizes the client that GetSize reads. The
    // qualified call bypasses an override in a subclass.
    FlimbsWindow3::GetSize(&nowWidth, &nowHeight);
    LayoutParts(width > kKeepCoordinate ? width : nowWidth, height > kKeepCoordinate ? height : nowHeight);
    // Receives the caller's values, keep markers included, not the sizes substituted for the
    // layout.
    PrimContainer::SetSize(width, height);
}

bool FlimbsWindow3::GetSize(float* width, float* height)
{
    // Only client and title count, so the close button and the animator don't affect the window's
    // size. A client of 396 x 170 with a border of 2 and a title of 30 gives back 400 x 200.
    const FloatPoint client = client_->GetSizeVirtual();
    const FloatPoint title = title_->GetSizeVirtual();
    if (width)
        *width = client.x + 2.0f * ToVirtualX(borderThickness_);
    if (height)
        *height = client.y + title.y;
    return true;
}

void FlimbsWindow3::AdjustSize(int flags, float dx, float dy)
{
    // The client goes first because the window's own size is computed from it.
    client_->AdjustSize(flags, 0.0f, 0.0f);
    Primitive::AdjustSize(flags, dx, dy);
}

uint8_t FlimbsWindow3::SetFlag(uint8_t value, int recursive)
{
    const uint8_t stored = Primitive::SetFlag(value, recursive);
    if (recursive) {
        for (Primitive* child : Children())
            child->SetFlag(value, recursive);
    } else {
        client_->SetFlag(value, 0);
    }
    return stored;
}

void FlimbsWindow3::SetTitle(const char* title) { title_->SetTitle(title); }

Primitive* FlimbsWindow3::OnLeftButton(int x, int y, int phase)
{
    // A drag keeps the pointer to the window: nothing under it is pressed or released.
    if (dragging_) {
        if (phase == kPhaseUp) {
            dragging_ = 0;
            return this;
        }
        if (phase == kPhaseHeld) {
            Drag(x, y);
            return this;
        }
        // Any other phase, such as a new press, drops the old drag and is then handled like an
        // ordinary event.
        dragging_ = 0;
    }
    Primitive* taker = PrimContainer::OnLeftButton(x, y, phase);
    // Children are offered the press first, and a drag starts only if the window itself took it. A
    // press taken by the close button, which lies over the title, therefore never moves the
    // window.
    if (taker == this && phase == kPhaseDown && draggable && title_->visible && title_->PointInRect(x, y)) {
        // The grab point is kept relative to the window and cut to whole units, so it stays valid
        // while the window moves.
        const FloatPoint grab = ScreenToLocal(FloatPoint{float(x), float(y)});
        grabX_ = int32_t(grab.x);
        grabY_ = int32_t(grab.y);
        dragging_ = 1;
    }
    return taker;
}

void FlimbsWindow3::Drag(int x, int y)
{
    const FloatPoint local = ScreenToLocal(FloatPoint{float(x), float(y)});
    const FloatPoint position = GetPositionVirtual();
    // The target is the present position plus the pointer's distance from the grab point. Grabbed
    // at x = 40 with the pointer now at local x = 55, the window heads 15 pixels to the right,
    // converted to virtual units. Both values are read afresh each time, so the lag of the
    // animation does not add up.
    AnimatePositionTo(animator_, kDragAnimationMs, position.x + ToVirtualX(local.x - float(grabX_)),
                      position.y + ToVirtualY(local.y - float(grabY_)));
}

Primitive* FlimbsWindow3::HitTest(int x, int y)
{
    // Cleared on each test, since the early return for the close button must not leave the title's
    // cursor behind.
    overTitle_ = false;
    if (!Disabled() && closeButton_->visible && closeButton_->enabled)
        if (Primitive* hit = closeButton_->HitTest(x, y))
            return hit;
    Primitive* hit = PrimContainer::HitTest(x, y);
    if (hit == title_) {
        overTitle_ = true;
        // Answers the window in place of the title plate, so that the title acts as part of the
        // window.
        return this;
    }
    return hit;
}

std::string FlimbsWindow3::GetCursorName() { return overTitle_ && draggable ? "hand" : "regular"; }

// ---- FlimbsWindow3a, FlimbsWindow3b

int FlimbsWindow3a::OnKey(int value, int code, bool shift, IInputDevice& device)
{
    // Only the press is taken here; the release, with value 0, goes on to the base class.
    if (code == kKeyEscape && value != 0) {
        if (onEscape)
            onEscape();
        else
            Deactivate();
        return 1;
    }
    return FlimbsWindow3::OnKey(value, code, shift, device);
}

int FlimbsWindow3b::OnKey(int value, int code, bool shift, IInputDevice& device)
{
    if (code == kKeyEscape && value != 0) {
        if (onEscape)
            onEscape();
        else
            Hide();
        return 1;
    }
    return FlimbsWindow3::OnKey(value, code, shift, device);
}

bool FlimbsWindow3b::RemoveChild(Primitive*, bool)
{
    // Both arguments are ignored, even a request to destroy the child. The false result tells the
    // caller that nothing was removed.
    Hide();
    return false;
}
