/*
 * Keeps a scrolling window of rows over a list of items, with one selected row that the mouse,
 * wheel, arrow keys and type-ahead move through SetSelection. That method clamps the index, calls
 * the owner's callback and scrolls by way of EnsureVisible. The state they share is topIndex and
 * visibleRows: ComputeVisibleRows derives the row count from the rectangle and the font, and hit
 * testing, scrolling and drawing read both. UpdateAbsolutePosition has to run once the rectangle
 * is known, because the rows must be counted before it can tell whether a scroll bar is needed.
 * The bar reports back through a callback that writes topIndex.
 */
#include "gui/ListBox.h"

#include "gui/GuiClock.h"
#include "gui/GuiSounds.h"
#include "gui/ScrollBar.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"
#include "media/Draw2D.h"
#include "media/Font.h"
#include "media/FontManager.h"
#include "media/KeyTables.h"
#include "platform/input/ScanCodes.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

namespace {

// A negative id, which is the default of fontId, stands for font 0.
Font* ListFont(int fontId) { return FontManager::GetFont(fontId < 0 ? 0 : fontId); }

bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    // The size test makes a text shorter than the prefix fail. An empty prefix would match any
    // text, so SelectByPrefix turns it away beforehand.
    return text.size() >= prefix.size() && strncasecmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

bool IsTypeAheadChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

} // namespace

ListBox::ListBox()
{
    // The scale is read once and these sizes are stored in pixels; nothing in this class rescales
    // them later.
    const float scale = GetUiScale();
    textScale = scale;
    textInsetLeft = 10.0f * scale;
    rowInsetAbove = 2.3f * scale;
    textInsetRight = 5.0f * scale;
    rowInsetBelow = 2.3f * scale;
    margins = FloatRect{0.0f, 4.0f * scale, 0.0f, 2.3f * scale};
    keyRepeat.delay = 300;
}

// Defined here because destroying the unique_ptr needs the complete ScrollBar type, which the
// header only forward-declares.
ListBox::~ListBox() { scrollBar_.reset(); }

void ListBox::PlayListSound() const
{
    if (soundOn)
        PlayGuiSound(kSoundListMove, 1.0f);
}

FloatRect ListBox::TextArea() const
{
    return FloatRect{rect.left + margins.left, rect.top + margins.top, rect.right - margins.right,
                     rect.bottom - margins.bottom};
}

// The result is at least 1, so the divisions by it in ComputeVisibleRows and RowAt cannot divide
// by zero, even without a font. With a line height of 16 and a UI scale of 1 a row is 16 + 2.3 +
// 2.3 = 20.6 pixels high.
float ListBox::RowHeight() const
{
    const Font* font = ListFont(fontId);
    const float height = (font ? font->LineHeight(textScale) : 0.0f) + rowInsetAbove + rowInsetBelow;
    return std::max(height, 1.0f);
}

// Counts whole rows only: an area 100 pixels high with rows of 30 shows 3, and the last 10 pixels
// stay empty. With 10 items and 4 visible rows, topIndex is pulled back to 6 at most.
void ListBox::ComputeVisibleRows()
{
    const FloatRect area = TextArea();
    const float height = area.bottom - area.top;
    visibleRows = height > 0.0f ? static_cast<int>(height / RowHeight()) : 0;
    // No blank rows at the foot while rows above are scrolled out: a selection made while the
    // list had no height scrolled it as if one row showed.
    if (visibleRows > 0 && topIndex > std::max(GetCount() - visibleRows, 0)) {
        topIndex = std::max(GetCount() - visibleRows, 0);
        if (scrollBar_)
            scrollBar_->SetScrollPosition(topIndex, false);
    }
}

int ListBox::RowAt(int x, int y, bool* outside) const
{
    const FloatRect area = TextArea();
    const float px = static_cast<float>(x);
    const float py = static_cast<float>(y);
    const bool out = px < area.left || px > area.right || py < area.top || py > area.bottom;
    if (outside)
        *outside = out;
    if (out)
        return -1;
    // The offset is divided by the row height, so in an area 100 high with rows of 30 an offset of
    // 65 is the third visible row. An offset of 95 falls in the strip below the last whole row and
    // gives -1, although the point is not outside.
    const int row = topIndex + static_cast<int>((py - area.top) / RowHeight());
    return row >= 0 && row < GetCount() && row < topIndex + std::max(visibleRows, 1) ? row : -1;
}

int ListBox::AddItem(const std::string& text, uint32_t data)
{
    auto item = std::make_unique<ListItem>();
    item->text = text;
    item->data = data;
    items.push_back(std::move(item));
    return GetCount() - 1;
}

int ListBox::RemoveItem(int index)
{
    if (index < 0 || index >= GetCount())
        return GetCount();
    items.erase(items.begin() + index);
    if (hoverIndex >= GetCount())
        hoverIndex = -1;
    // If the removal leaves the selected index past the end, the last row is selected: with 5
    // items and row 4 selected, one removal selects row 3. A selected index that is still in range
    // stays as it is and the owner is not notified.
    if (items.empty()) {
        // Nothing is left to select.
        if (selected != -1)
            SetSelection(-1, true);
    } else if (selected >= GetCount() && selected > 0) {
        SetSelection(GetCount() - 1, true);
    }
    return GetCount();
}

void ListBox::Clear()
{
    // The items must go before SetSelection(-1), which would clamp -1 to row 0 in a list that
    // still has rows.
    items.clear();
    hoverIndex = -1;
    topIndex = 0;
    SetSelection(-1, true);
}

// The search begins one past start and does not wrap, so a start of -1 covers the whole list.
int ListBox::FindPrefix(int start, const std::string& prefix) const
{
    for (int index = std::max(start + 1, 0); index < GetCount(); ++index)
        if (StartsWithNoCase(items[static_cast<size_t>(index)]->text, prefix))
            return index;
    return -1;
}

int ListBox::FindText(int start, const std::string& text, bool useSecondText) const
{
    for (int index = std::max(start + 1, 0); index < GetCount(); ++index) {
        const ListItem& item = *items[static_cast<size_t>(index)];
        if (strcasecmp((useSecondText ? item.secondText : item.text).c_str(), text.c_str()) == 0)
            return index;
    }
    return -1;
}

void ListBox::Sort(const ItemLess& less)
{
    // The sort is stable, so items that compare equal keep their present order.
    std::stable_sort(items.begin(), items.end(), [&less](const auto& a, const auto& b) {
        if (less)
            return less(*a, *b);
        return strcasecmp(a->text.c_str(), b->text.c_str()) < 0;
    });
}

std::string ListBox::GetItemText(int index) const
{
    if (index < 0 || index >= GetCount())
        return {};
    return items[static_cast<size_t>(index)]->text;
}

ListItem* ListBox::GetItem(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return items[static_cast<size_t>(index)].get();
}

std::string ListBox::GetText() { return GetItemText(selected); }

// Scrolls by the least amount that shows the row. With 5 visible rows and topIndex 0, index 7
// gives topIndex 3, which shows rows 3 to 7. The index is clamped first, so callers may pass one
// beyond the end.
void ListBox::EnsureVisible(int index)
{
    index = std::clamp(index, 0, std::max(GetCount() - 1, 0));
    if (index < topIndex)
        topIndex = index;
    else if (index >= topIndex + visibleRows)
        topIndex = index - visibleRows + 1;
    if (topIndex < 0)
        topIndex = 0;
    if (scrollBar_)
        scrollBar_->SetScrollPosition(topIndex, false);
}

void ListBox::SetSelection(int index, bool notify)
{
    // The order of the two clamps matters. In an empty list any index ends as GetCount() - 1,
    // which is -1, while in a filled list -1 becomes row 0, so a filled list cannot be deselected
    // through here.
    if (index < 0)
        index = 0;
    if (index >= GetCount())
        index = GetCount() - 1;
    // Choosing the same row again does not notify unless alwaysNotify is set, but it still scrolls
    // the row back into view.
    if (index == selected && !alwaysNotify) {
        EnsureVisible(selected);
        return;
    }
    // The new row is stored before the callback runs, so the callback reads the new selection. The
    // scroll comes afterwards and uses selected again, in case the callback changed it.
    selected = index;
    pressed = 1;
    if (notify && onSelectionChanged)
        onSelectionChanged(parent);
    EnsureVisible(selected);
}

bool ListBox::SelectByPrefix(const std::string& prefix)
{
    if (prefix.empty())
        return false;
    // Looks below the selection first and then from the top, so repeated searches cycle through
    // the matches. The selected row itself is found again when it is the only match.
    int hit = FindPrefix(selected, prefix);
    if (hit < 0)
        hit = FindPrefix(-1, prefix);
    if (hit < 0)
        return false;
    SetSelection(hit, true);
    // Scrolls further so that a hit found below the window has rows shown under it. With 10
    // visible rows and topIndex 0, a hit at row 20 first gives topIndex 11; asking for row 24 then
    // gives 15, which puts the hit near the middle.
    EnsureVisible(selected + (visibleRows - 2) / 2);
    PlayListSound();
    return true;
}

// Returns 1 when the key was used and 0 when it was not. Nothing happens while no row is selected.
int ListBox::OnKey(int value, int code, bool, IInputDevice&)
{
    if (GetKeyboardFocus() != this || !visible || selected < 0 || value == 0)
        return 0;
    int target = 0;
    bool move = true;
    switch (code) {
    // Targets may run past either end, since SetSelection clamps them.
    case kKeyUp: target = selected - 1; break;
    case kKeyDown: target = selected + 1; break;
    case kKeyPageUp: target = selected - visibleRows; break;
    case kKeyPageDown: target = selected + visibleRows; break;
    default: move = false; break;
    }
    if (move) {
        PlayListSound();
        SetSelection(target, true);
        return 1;
    }
    const char c = KeyToChar(code, false);
    if (!IsTypeAheadChar(c))
        return 0;
    const uint32_t now = GuiNow();
    // The unsigned subtraction stays right when the clock wraps round to zero.
    if (now - lastTypeTime > kTypeAheadMs)
        typeAhead.clear();
    typeAhead.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    // Drops characters from the front until the rest matches an item. If "xb" matches nothing, "b"
    // is tried alone. Typing "a" twice makes "aa", and when no item begins so, it falls back to
    // "a" and moves to the next item with that letter.
    while (!typeAhead.empty() && !SelectByPrefix(typeAhead))
        typeAhead.erase(0, 1);
    lastTypeTime = now;
    return 1;
}

Primitive* ListBox::OnWheel(int up)
{
    if (GetKeyboardFocus() != this)
        return nullptr;
    PlayGuiSound(kSoundListMove, 1.0f);
    SetSelection(up ? selected - 1 : selected + 1, true);
    return this;
}

Primitive* ListBox::OnLeftButton(int x, int y, int phase)
{
    bool outside = false;
    const int row = RowAt(x, y, &outside);
    if (!outside) {
        // Selection happens on the press, so a release or hold inside the text area is claimed
        // without changing anything.
        if (phase == kPhaseUp || phase == kPhaseHeld)
            return this;
        TakeFocus();
        const uint32_t now = GuiNow();
        // The callback runs before the selection is updated for this press, so it sees the row
        // that the first press selected.
        if (now - lastClickTime < kDoubleClickMs && onDoubleClick)
            onDoubleClick(parent);
        // A click below the last row selects nothing.
        if (row >= 0 && (row != selected || alwaysNotify)) {
            PlayListSound();
            SetSelection(row, true);
        }
        lastClickTime = now;
        return this;
    }
    // A press on the bar counts as outside the text area because LayOutScrollBar sets the right
    // margin to the bar's width.
    if (scrollBar_ && phase != kPhaseHeld)
        if (Primitive* taker = scrollBar_->OnLeftButton(x, y, phase))
            return taker;
    return PointInRect(x, y) && phase == kPhaseDown ? this : nullptr;
}

Primitive* ListBox::HitTest(int x, int y)
{
    if (scrollBar_)
        if (Primitive* hit = scrollBar_->HitTest(x, y))
            return hit;
    // The hit test also records the hovered row, which GetCursorName and Draw read later.
    hoverIndex = RowAt(x, y, nullptr);
    return PointInRect(x, y) ? this : nullptr;
}

std::string ListBox::GetCursorName()
{
    return hoverIndex >= 0 && hoverIndex < GetCount() && hoverIndex != selected ? "pointer-focus" : "regular";
}

void ListBox::OnFocusLost(Primitive*) { focus = 0; }
void ListBox::OnFocusGained() { focus = 1; }

void ListBox::SetStyleFlags(uint32_t flags)
{
    styleFlags = flags;
    if (!(flags & kListScrollBar))
        DropScrollBar();
}

void ListBox::AttachScrollBar(std::unique_ptr<ScrollBar> bar)
{
    scrollBar_ = std::move(bar);
    if (!scrollBar_)
        return;
    scrollBar_->parent = this;
    scrollBar_->owner = this;
    // The lambda may hold a plain this because the list owns the bar. The bar's position is taken
    // as topIndex and then clamped, so that a position past the last full window leaves no blank
    // rows.
    scrollBar_->changeCallback = [this] {
        topIndex = scrollBar_->position;
        ComputeVisibleRows();
        topIndex = std::clamp(topIndex, 0, std::max(GetCount() - visibleRows, 0));
    };
}

void ListBox::DropScrollBar()
{
    if (!scrollBar_)
        return;
    scrollBar_.reset();
    // Gives the bar's width back to the rows.
    margins.right = 0.0f;
}

void ListBox::LayOutScrollBar()
{
    // The bar narrows the rows but does not change their height, so visibleRows stays valid
    // whether or not the bar is there.
    if (GetCount() <= visibleRows) {
        DropScrollBar();
        return;
    }
    // The call is virtual: a derived list such as SimpleListBox creates its bar there. A plain
    // ListBox makes none and returns just below.
    if (!scrollBar_)
        SetStyleFlags(styleFlags);
    if (!scrollBar_)
        return;
    float barWidth = 0.0f;
    scrollBar_->GetSize(&barWidth, nullptr);
    const float widthPixels = ToPixelsX(barWidth);
    scrollBar_->absolutelyPlaced = 1;
    scrollBar_->relX = rect.right - widthPixels;
    scrollBar_->relY = rect.top;
    scrollBar_->rect = FloatRect{scrollBar_->relX, rect.top, rect.right, rect.bottom};
    scrollBar_->UpdateAbsolutePosition();
    scrollBar_->SetScrollRange(GetCount(), visibleRows);
    scrollBar_->SetScrollPosition(topIndex, false);
    margins.right = widthPixels;
}

void ListBox::UpdateAbsolutePosition()
{
    Primitive::UpdateAbsolutePosition();
    // The order matters: the base call sets the rectangle, the row count comes from it,
    // EnsureVisible needs the count, and the bar needs both the count and the final topIndex.
    ComputeVisibleRows();
    if (selected >= 0)
        EnsureVisible(selected);
    if (styleFlags & kListScrollBar)
        LayOutScrollBar();
    // A selection made before the layout does not show up as a press in GetPressed.
    acknowledged = selected;
}

std::string ListBox::FitText(const std::string& text) const
{
    Font* font = ListFont(fontId);
    if (!font)
        return text;
    const FloatRect area = TextArea();
    // With an area 200 pixels wide and insets of 10 and 5, the text may take 185.
    const float width = area.right - area.left - textInsetLeft - textInsetRight;
    std::string cut = text;
    while (!cut.empty() && font->TextWidth(cut, textScale) > width) {
        cut.pop_back();
        // Never leave half a UTF-8 sequence.
        while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80)
            cut.pop_back();
        if (!cut.empty() && static_cast<unsigned char>(cut.back()) >= 0xC0)
            cut.pop_back();
    }
    // Line breaks would wrap the row.
    std::replace(cut.begin(), cut.end(), '\n', ' ');
    return cut;
}

void ListBox::DrawSelectionHighlight()
{
    const FloatRect area = TextArea();
    const float rowHeight = RowHeight();
    const float top = area.top + static_cast<float>(selected - topIndex) * rowHeight;
    Draw2D::DrawFilledRect(area.left, top, area.right, top + rowHeight, selectionColour_);
}

void ListBox::Draw()
{
    // Counted again for each frame because items may have come or gone since the last layout.
    ComputeVisibleRows();
    const FloatRect area = TextArea();
    const float rowHeight = RowHeight();
    if (styleFlags & kListRowLines)
        Draw2D::DrawLine(area.left, area.top, area.right, area.top, lineColour);
    // Reached only when no row fits, since ComputeVisibleRows otherwise keeps topIndex below the
    // item count.
    if (topIndex >= GetCount() && GetCount() > 0) {
        topIndex = GetCount() - 1;
        if (scrollBar_)
            scrollBar_->SetScrollPosition(topIndex, false);
    }
    // Drawn before the texts so that the highlight lies beneath them.
    if (!(styleFlags & kListNoHighlight) && selected >= topIndex && selected < topIndex + visibleRows &&
        selected < GetCount())
        DrawSelectionHighlight();
    Font* font = ListFont(fontId);
    for (int row = 0; font && row < visibleRows; ++row) {
        const int index = topIndex + row;
        if (index < 0 || index >= GetCount())
            break;
        const float top = area.top + static_cast<float>(row) * rowHeight;
        uint32_t flags = 0;
        if (index == hoverIndex && index != selected)
            flags |= kTextHighlight;
        // The alpha of textColour is replaced by the list's own: white with an alpha of 128
        // becomes 0x80FFFFFF.
        const uint32_t colour = (textColour & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha) << 24);
        font->DrawTextLines(area.left + textInsetLeft, top + rowInsetAbove, textScale, textScale, colour,
                            FitText(items[static_cast<size_t>(index)]->text), flags);
        if (styleFlags & kListRowLines)
            Draw2D::DrawLine(area.left, top + rowHeight, area.right, top + rowHeight, lineColour);
    }
    if (scrollBar_ && scrollBar_->visible)
        scrollBar_->Draw();
}

// Gives the size at which every item shows in full without scrolling, at least 150 scaled pixels
// wide. It is measured in pixels and returned in virtual units; either pointer may be null.
bool ListBox::GetSize(float* width, float* height)
{
    Font* font = ListFont(fontId);
    float widest = 0.0f;
    for (const auto& item : items)
        if (font)
            widest = std::max(widest, font->TextWidth(item->text, textScale));
    const float w = std::max(150.0f * GetUiScale(),
                             widest + textInsetLeft + textInsetRight + margins.left + margins.right);
    const float h = static_cast<float>(GetCount()) * RowHeight() + margins.top + margins.bottom;
    if (width)
        *width = ToVirtualX(w);
    if (height)
        *height = ToVirtualY(h);
    return true;
}

// Compares rows instead of keeping a flag, so moving away and back to the acknowledged row reads
// as not pressed. Asking does not reset it; ClearPressed does.
bool ListBox::GetPressed() { return selected != acknowledged; }

void ListBox::ClearPressed()
{
    acknowledged = selected;
    pressed = 0;
}

// The value is a row index, or in itemDataMode it is looked up in the items' value field, where
// the first match wins and no match leaves the selection alone. The owner is not notified.
void ListBox::SetIntValue(int value)
{
    if (!itemDataMode) {
        SetSelection(value, false);
        return;
    }
    for (int index = 0; index < GetCount(); ++index)
        if (items[static_cast<size_t>(index)]->value == value) {
            SetSelection(index, false);
            return;
        }
}

SimpleListBox::SimpleListBox() { selectionColour_ = highlightColour; }

SimpleListBox::~SimpleListBox() = default;

void SimpleListBox::UpdateAbsolutePosition()
{
    ListBox::UpdateAbsolutePosition();
    background = rect;
}

void SimpleListBox::SetStyleFlags(uint32_t flags)
{
    // The bar must exist before the base call stores the flags, and an existing one is kept so
    // that its state survives.
    if ((flags & kListScrollBar) && !GetScrollBar())
        AttachScrollBar(std::make_unique<SimpleScrollBar>());
    ListBox::SetStyleFlags(flags);
}

void SimpleListBox::Draw()
{
    Draw2D::DrawFilledRect(background.left, background.top, background.right, background.bottom, backgroundColour);
    // Copied for each frame, so a change of highlightColour shows at the next draw.
    selectionColour_ = highlightColour;
    ListBox::Draw();
}
