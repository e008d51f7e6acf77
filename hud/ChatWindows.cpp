/*
 * Shows the message log in two ways: a small box of recent lines that fades by game time, and a
 * scrolling history inside a closable bubble. Both read the log entries directly and share the
 * icon lookup, line colours and text cleaning, so a line looks alike in each. Update measures and
 * sizes, Draw paints; the history also measures its rows while drawing, and the next Update uses
 * that width. Layout sizes are in virtual units (1000 across the screen), while drawing works in
 * pixels, hence the conversions.
 */
#include "hud/ChatWindows.h"

#include "app/StringUtil.h"
#include "world/MessageLog.h"
#include "gui/Animators.h"
#include "gui/FlimbsScrollBar.h"
#include "gui/GraphicButtons.h"
#include "gui/LayoutEngine.h"
#include "gui/ScreenImage.h"
#include "gui/UiScale.h"
#include "gui/WidgetText.h"
#include "hud/ChatText.h"
#include "hud/HudGame.h"
#include "media/Draw2D.h"
#include "media/ImageCache.h"
#include "world/Groups.h"
#include "world/WorldClock.h"

#include <algorithm>

namespace {

constexpr const char* kChatFolder = "Graphics\\HUD\\InGame\\Chat";
constexpr const char* kChat2Folder = "Graphics\\HUD\\InGame\\Chat2";
constexpr int kNoticeSpeaker = -2;
constexpr int kFont = 0;

uint32_t Now()
{
    return CurrentGameTime();
}

} // namespace

// ---- Icons and colours

ChatIcons::ChatIcons()
{
    for (size_t g = 0; g < groups_.size(); ++g)
        groups_[g] = ImageCache::GetImageFromParts(kChatFolder, std::string("chat_icon_") + kGroupNames[g] + ".png");
    speaker_ = ImageCache::GetImageFromParts(kChatFolder, "speaker.png");
    notice_ = ImageCache::GetImageFromParts(kChatFolder, "error.png");
}

ChatIcons::~ChatIcons()
{
    // The class cannot be copied, so each image obtained in the constructor is released exactly
    // once.
    for (AnimSurface* icon : groups_)
        ImageCache::ReleaseImage(icon);
    ImageCache::ReleaseImage(speaker_);
    ImageCache::ReleaseImage(notice_);
}

const AnimSurface* ChatIcons::For(int speaker) const
{
    // The notice number is handled before the speaker lookup, since it stands for no speaker.
    if (speaker == kNoticeSpeaker)
        return notice_;
    const ChatSpeaker who = CurrentHudGame().Speaker(speaker);
    if (!who.isPlayer)
        return speaker_;
    if (who.avatar)
        return who.avatar;
    // An out-of-range group takes the nearest valid icon, so group 9 uses entry 7 instead of
    // reading past the array.
    return groups_[size_t(std::clamp(who.group, 0, 7))];
}

float ChatIcons::WidthAt(const AnimSurface* icon, float height)
{
    // A missing picture takes no room, and a zero image height must not reach the division below.
    // Otherwise the proportions are kept: a 32 by 16 image at height 18 is 36 wide.
    if (!icon || icon->imageHeight <= 0)
        return 0.0f;
    return float(icon->imageWidth) * height / float(icon->imageHeight);
}

void ChatIcons::Draw(const AnimSurface* icon, float x, float centreY, float height, uint8_t alpha)
{
    if (!icon)
        return;
    const float width = WidthAt(icon, height);
    DrawImageFrame(icon, icon->imageWidth, icon->imageHeight, 0,
                   FloatRect{x, centreY - height / 2.0f, x + width, centreY + height / 2.0f},
                   WithAlpha(0xFFFFFFFF, alpha));
}

uint32_t ChatLineColour(int speaker)
{
    const ChatSpeaker who = CurrentHudGame().Speaker(speaker);
    return who.isPlayer ? kGroupColours[size_t(std::clamp(who.group, 0, 7))] : 0xFFFFFFFF;
}

// ---- ChatWindow

ChatWindow::ChatWindow(MessageLog* log) : DecoratedPrimContainer(kChatFolder, true), log_(log)
{
    SetName("CHAT_WINDOW");
    const float m = 8.0f * GetUiScale();
    margins = FloatRect{m, m, m, m};
    auto sizer = std::make_unique<AnimateSize>(this);
    // sizer_ is a plain pointer kept for Update; ownership leaves the unique_ptr when it is
    // released to AddChild.
    sizer_ = sizer.get();
    AddChild(sizer.release());
}

ChatWindow::~ChatWindow() = default;

float ChatWindow::MeasureLine(int speaker, const std::string& text) const
{
    const float s = GetUiScale();
    const float icon = ChatIcons::WidthAt(icons_.For(speaker), 18.0f * s);
    // This sum must match the layout in Draw: icon, a gap of 10 scaled pixels, then the cleaned
    // text. If one changes without the other, the box no longer fits its lines.
    return ToVirtualX(icon + 10.0f * ScreenImageScale()) + ToVirtualX(WidgetTextWidth(kFont, ChatDisplayText(text), s));
}

void ChatWindow::Update()
{
    DecoratedPrimContainer::Update();
    if (!log_)
        return;
    const uint32_t now = Now();
    int shown = 0;
    float widest = 0.0f;
    auto& entries = log_->Entries();
    // Walks from the newest line back and stops at the first retired or expired one, so older
    // entries are not visited. Draw uses the same condition and therefore shows the same lines.
    for (auto it = entries.rbegin(); it != entries.rend() && !it->retired && ChatLineVisible(it->time, now); ++it) {
        ++shown;
        // The entry's age field serves here as a cache for the measured width in virtual units.
        // Zero means not measured yet, so the text is normally measured once and not on each
        // update.
        if (it->age == 0.0f)
            it->age = MeasureLine(it->sender, it->text);
        widest = std::max(widest, it->age);
    }
    shown_ = shown;
    widest_ = widest;
    float width = 0.0f, height = 0.0f;
    GetSize(&width, &height);
    // The animation is started only when the wanted size changes; starting it on each update would
    // keep restarting it. asked_ begins at -1, so the first update always differs.
    if (width != asked_.x || height != asked_.y) {
        asked_ = {width, height};
        sizer_->Start(width, height, kChatFadeTime);
    }
}

bool ChatWindow::GetSize(float* width, float* height)
{
    const float lineHeight = ToVirtualY(WidgetLineHeight(kFont, GetUiScale()));
    if (width)
        *width = (margins.left + margins.right + 1.0f) / float(GetScreenWidth()) * 1000.0f + widest_;
    if (height)
        *height = float(shown_) * lineHeight + (margins.top + margins.bottom) / float(GetScreenHeight()) * 1000.0f;
    return true;
}

uint8_t ChatWindow::WindowAlpha() const
{
    if (!log_ || log_->Entries().empty())
        return 0;
    if (log_->Entries().back().retired)
        return 0;
    // With two or more lines the frame keeps its own alpha. With one line or none it follows the
    // newest line, so frame and text fade out together, reaching 0 when that line expires.
    return shown_ < 2 ? ChatLineAlpha(log_->Entries().back().time, Now()) : alpha;
}

void ChatWindow::Draw()
{
    if (!log_ || log_->Entries().empty() || !visible || !highlight)
        return;
    const uint32_t now = Now();
    const uint8_t own = alpha;
    // The base class draws with the alpha member, so it is replaced for that call and then
    // restored. Without the restore, the faded value would become the window's own alpha.
    alpha = WindowAlpha();
    DecoratedPrimContainer::Draw();
    alpha = own;
    const float s = GetUiScale();
    const float lineHeight = WidgetLineHeight(kFont, s);
    const float iconHeight = 18.0f * s;
    // Lines are stacked upwards from the bottom margin, newest lowest, each with its own fade.
    float bottom = rect.bottom - margins.bottom;
    const auto& entries = log_->Entries();
    for (auto it = entries.rbegin(); it != entries.rend() && !it->retired && ChatLineVisible(it->time, now); ++it) {
        const uint8_t lineAlpha = ChatLineAlpha(it->time, now);
        const float top = bottom - lineHeight;
        if (top < rect.top) // the box is still growing
            break;
        const AnimSurface* icon = icons_.For(it->sender);
        const float x = rect.left + margins.left;
        ChatIcons::Draw(icon, x, top + lineHeight / 2.0f, iconHeight, lineAlpha);
        const float textX = x + ChatIcons::WidthAt(icon, iconHeight) + 10.0f * ScreenImageScale();
        DrawWidgetText(kFont, textX, top, s, WithAlpha(ChatLineColour(it->sender), lineAlpha),
                       ChatDisplayText(it->text), 0);
        bottom = top;
    }
}

// ---- ChatHistoryView

ChatHistoryView::ChatHistoryView(MessageLog* log)
    : log_(log), rowHeight_(WidgetLineHeight(kFont, 0.75f * GetUiScale())),
      widest_(ToVirtualX(200.0f * ScreenImageScale()))
{
    SetName("CHAT_HISTORY");
    // ChatVisibleRows returns no rows for a height that is not positive, so a failed measurement
    // falls back to one pixel.
    if (rowHeight_ <= 0.0f)
        rowHeight_ = 1.0f;
    float w = 0.0f, h = 0.0f;
    GetSize(&w, &h);
    SetSize(w, h);
}

float ChatHistoryView::ScrollOffset() const
{
    // The bar counts whole rows: position 3 with rows of 15 pixels gives an offset of 45. A
    // negative position counts as 0.
    return bar_ ? float(std::max(0, bar_->GetScrollPosition())) * rowHeight_ : 0.0f;
}

void ChatHistoryView::SetRowLimit(int rows)
{
    // At least one row remains, and the limit cannot exceed kVisibleRows.
    rowLimit_ = std::clamp(rows, 1, int(kVisibleRows));
    float w = 0.0f, h = 0.0f;
    GetSize(&w, &h);
    SetSize(w, h);
    if (bar_) {
        // Uses the log length seen by the last Update; a line added since then is picked up by the
        // next one.
        bar_->SetScrollRange(int(lastLength_), rowLimit_);
        bar_->ScrollToEnd(false);
        UpdateAbsolutePosition();
    }
}

std::unique_ptr<Primitive> ChatHistoryView::EnsureScrollBar()
{
    const size_t lines = log_ ? log_->Entries().size() : 0;
    // The spare pixel absorbs rounding. With a limit of 10 and rows of 15 pixels, 10 lines need
    // 150 and get no bar, while 11 need 165, more than 151, and get one.
    if (float(rowLimit_) * rowHeight_ + 1.0f < float(lines) * rowHeight_)
        return std::make_unique<FlimbsScrollBar>();
    return nullptr;
}

void ChatHistoryView::Update()
{
    PrimContainer::Update();
    // The size depends on widest_ from the last draw and on the log length, so it is set again on
    // each update.
    float w = 0.0f, h = 0.0f;
    GetSize(&w, &h);
    SetSize(w, h);
    const size_t length = log_ ? log_->Entries().size() : 0;
    const bool changed = length != lastLength_;
    lastLength_ = length;
    // The bar is created once, when the log first outgrows the row limit, and then kept. It starts
    // at the end with lastDistance_ at 0, so new lines are followed from the beginning.
    if (length > size_t(rowLimit_) && !bar_) {
        if (std::unique_ptr<Primitive> made = EnsureScrollBar()) {
            bar_ = static_cast<FlimbsScrollBar*>(made.get());
            AddChild(made.release());
            bar_->SetScrollRange(int(length), rowLimit_);
            bar_->ScrollToEnd(false);
            lastDistance_ = 0;
            UpdateAbsolutePosition();
            return;
        }
    }
    if (!bar_)
        return;
    if (changed) {
        bar_->SetScrollRange(int(length), rowLimit_);
        UpdateAbsolutePosition();
        // New lines are followed only while the bar was at the end at the last update.
        if (lastDistance_ == 0 && bar_->DistanceFromEnd() != 0)
            bar_->ScrollToEnd(false);
    }
    // Recorded after any scrolling above, so the next update can tell whether the reader had moved
    // away from the end before more lines arrived.
    lastDistance_ = bar_->DistanceFromEnd();
}

bool ChatHistoryView::GetSize(float* width, float* height)
{
    const int lines = log_ ? int(std::min<size_t>(log_->Entries().size(), 1000)) : 0;
    // The scroll bar stands beside the rows, not over their ends.
    const float bar = bar_ ? ToVirtualY(17.0f * GetUiScale()) : 0.0f;
    if (width)
        *width = ToVirtualX(3.0f * GetUiScale()) + widest_ + bar;
    // ChatHistoryRows keeps at least 3 rows and at most 10, then the row limit applies: 2 lines
    // give 3 rows, 25 lines give 10, or 6 under a limit of 6.
    if (height)
        *height = ToVirtualY(rowHeight_ * float(std::min(ChatHistoryRows(lines), rowLimit_)));
    return true;
}

void ChatHistoryView::UpdateAbsolutePosition()
{
    PrimContainer::UpdateAbsolutePosition();
    if (!bar_)
        return;
    // Must be the same width that GetSize reserves, so that the bar fills exactly the strip beside
    // the rows.
    const float barWidth = ToVirtualY(17.0f * GetUiScale());
    const FloatPoint size = GetSizeVirtual();
    const FloatRect m = GetMarginsVirtual();
    bar_->SetPosition(size.x - barWidth, m.top);
    bar_->SetSize(barWidth, std::max(0.0f, size.y - m.top - m.bottom));
}

void ChatHistoryView::Draw()
{
    if (!visible || !highlight)
        return;
    PrimContainer::Draw();
    if (!log_)
        return;
    const float s = GetUiScale();
    // The width is measured afresh on each draw from this minimum, so the view can narrow again
    // once long rows have scrolled out. The member is replaced only after the loop.
    float widest = ToVirtualX(100.0f * s);
    const auto& entries = log_->Entries();
    const float scroll = ScrollOffset();
    const float viewHeight = rect.bottom - rect.top;
    const ChatRowRange rows = ChatVisibleRows(int(entries.size()), rowHeight_, scroll, viewHeight);
    const float iconHeight = 18.0f * 0.75f * s;
    for (int i = rows.first; i < rows.last; ++i) {
        const MessageLog::Entry& entry = entries[size_t(i)];
        const float top = rect.top + float(i) * rowHeight_ - scroll;
        const AnimSurface* icon = icons_.For(entry.sender);
        const float iconX = rect.left + 20.0f * s;
        ChatIcons::Draw(icon, iconX, top + rowHeight_ / 2.0f, iconHeight, alpha);
        const float textX = iconX + ChatIcons::WidthAt(icon, iconHeight) + 5.0f * s;
        const std::string text = ChatDisplayText(entry.text);
        DrawWidgetText(kFont, textX, top, 0.75f * s, WithAlpha(ChatLineColour(entry.sender), alpha), text, 0);
        // Rows at least half visible widen the view.
        if (top + rowHeight_ / 2.0f <= rect.bottom)
            widest = std::max(widest, ToVirtualX(textX - rect.left + WidgetTextWidth(kFont, text, 0.75f * s)));
    }
    widest_ = std::min(widest, 1000.0f);
}

// ---- ChatWindow2

ChatWindow2::ChatWindow2(MessageLog* log) : DecoratedPrimContainer(kChat2Folder, true)
{
    SetName("CHAT_POPUP");
    containerFlags |= kContainerWindow; // the bubble its close button closes
    const float s = GetUiScale();
    margins = FloatRect{4.0f * s, 4.0f * s, 4.0f * s, 5.0f * s};
    tail_ = ImageCache::GetImageFromParts(kChat2Folder, "tail.png");
    LayoutEngine layout(this);
    const FloatRect m = GetMarginsVirtual();
    layout.SetMargins(m.left, m.top, m.right, m.bottom);
    layout.SetDirection(FlowDirection::Columns);
    auto history = std::make_unique<ChatHistoryView>(log);
    history_ = history.get();
    history_->SetPosition(m.left, m.top);
    AddChild(history.release());
    GraphicButton* close = layout.AddImageButton("chat_close", kChat2Folder, "chat_close.png", 1);
    close_ = close;
    if (close) {
        // The handler finds its bubble by walking up the parents and only hides it, so the bubble
        // and its history stay alive and can be shown again.
        close->onClick = [](Primitive*, Button* button) {
            for (Primitive* walk = button->parent; walk; walk = walk->parent)
                if (auto* bubble = dynamic_cast<ChatWindow2*>(walk)) {
                    bubble->visible = 0;
                    return;
                }
        };
        close->hAlign = kAlignRight;
    }
    layout.Finish();
    // Gives the bubble its size and places the close button before the first regular update.
    Update();
}

ChatWindow2::~ChatWindow2()
{
    ImageCache::ReleaseImage(tail_);
}

void ChatWindow2::Update()
{
    DecoratedPrimContainer::Update();
    const FloatRect m = GetMarginsVirtual();
    // Placed after the base update, because the history may just have changed its width and the
    // button sits at its right edge.
    if (close_)
        close_->SetPosition(history_->GetSizeVirtual().x + m.left, m.top);
    float w = 0.0f, h = 0.0f;
    // Only the height is taken from the plain container; the width is added up by hand below from
    // the history, the button and the margins.
    PrimContainer::GetSize(&w, &h);
    const float closeWidth = close_ ? close_->GetSizeVirtual().x : 0.0f;
    SetSize(history_->GetSizeVirtual().x + closeWidth + m.left + m.right, h);
}

void ChatWindow2::Draw()
{
    if (!visible || !highlight)
        return;
    DecoratedPrimContainer::Draw();
    if (tail_) {
        const float s = ScreenImageScale();
        const float x = rect.left + margins.left;
        DrawImageFrame(tail_, tail_->imageWidth, tail_->imageHeight, 0,
                       FloatRect{x, rect.bottom - 1.0f, x + float(tail_->imageWidth) * s,
                                 rect.bottom - 1.0f + float(tail_->imageHeight) * s},
                       WithAlpha(0xFFFFFFFF, alpha));
    }
}
