/*
 * Turns caller-owned rows into a sorted, filtered grid and handles its clicks, keys and wheel.
 * SetRows fills allRows_, ApplyFilters copies the passing rows into rows_, and SortByColumn
 * reorders rows_ in place. Selection, scrolling, hit testing and drawing all count positions in
 * rows_, so code that rebuilds or reorders it must find the selected row again by its pointer.
 * Adding or clearing a filter changes nothing on screen until ApplyFilters or SetRows runs.
 */
#include "gui/DataGridView.h"

#include "app/StringUtil.h"
#include "gui/GuiClock.h"
#include "gui/UiScale.h"
#include "media/Draw2D.h"
#include "media/Font.h"
#include "media/FontManager.h"
#include "platform/input/ScanCodes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDefaultRowPixels = 20.0f;
constexpr float kCellPaddingPixels = 4.0f;
// Two clicks on one row within this time activate it.
constexpr uint32_t kGridDoubleClickMs = 500;

// When one text is the start of the other, the shorter goes first: "ab" against "ABC" matches for
// two characters, then 2 < 3 gives -1.
int CompareNoCase(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // std::tolower is undefined for negative values, which a plain char above 127 can have,
        // hence the cast.
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

// ColumnType chooses the cast for the untyped address from ColumnField, so a row class must keep
// the two in agreement for each index.
std::string DataRowBase::FieldText(int index) const
{
    const void* field = ColumnField(index);
    if (!field)
        return {};
    switch (ColumnType(index)) {
    case kFieldInt: return StringPrintf("%d", *static_cast<const int32_t*>(field));
    case kFieldText: return *static_cast<const std::string*>(field);
    case kFieldFloat: return StringPrintf("%.2f", double(*static_cast<const float*>(field)));
    default: return {};
    }
}

double DataRowBase::FieldNumber(int index) const
{
    const void* field = ColumnField(index);
    if (!field)
        return 0.0;
    switch (ColumnType(index)) {
    case kFieldInt: return *static_cast<const int32_t*>(field);
    case kFieldFloat: return *static_cast<const float*>(field);
    default: return 0.0;
    }
}

// The type is taken from row a alone, so rows compared with each other should share one field
// layout. A missing number in b counts as 0.
int DataGridViewColumn::Compare(const DataRowBase& a, const DataRowBase& b) const
{
    const int type = a.ColumnType(fieldIndex);
    if (type == kFieldInt || type == kFieldFloat) {
        const double x = a.FieldNumber(fieldIndex), y = b.FieldNumber(fieldIndex);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    return CompareNoCase(a.FieldText(fieldIndex), b.FieldText(fieldIndex));
}

std::string DirectDataGridViewColumn::CellText(const DataRowBase& row) const { return row.FieldText(fieldIndex); }

DataGridView::DataGridView() = default;

// Null columns are dropped here because sorting, hit testing and drawing dereference each entry
// unchecked.
void DataGridView::AddColumn(std::unique_ptr<DataGridViewColumn> column)
{
    if (column)
        columns_.push_back(std::move(column));
}

void DataGridView::AddColumn(const std::string& header, int fieldIndex, float width)
{
    AddColumn(std::make_unique<DirectDataGridViewColumn>(header, fieldIndex, width));
}

void DataGridView::SetRows(const std::vector<DataRowBase*>& rows)
{
    allRows_.clear();
    for (DataRowBase* row : rows)
        if (row)
            allRows_.push_back(row);
    // rows_ still holds the previous rows at this point, so ApplyFilters can read the old
    // selection and look for the same pointer among the new ones.
    ApplyFilters();
}

void DataGridView::ClearFilters() { filters_.clear(); }

// The wanted text is lowered once here and each row's text on every pass. An empty text is found
// in any string, so it keeps all rows.
void DataGridView::AddTextFilter(int fieldIndex, const std::string& text)
{
    const std::string wanted = ToLowerAscii(text);
    filters_.push_back([fieldIndex, wanted](const DataRowBase& row) {
        return ToLowerAscii(row.FieldText(fieldIndex)).find(wanted) != std::string::npos;
    });
}

void DataGridView::AddNumberFilter(int fieldIndex, double value)
{
    // Exact comparison in double: 0.5 matches a float field holding 0.5, but 0.1 does not match
    // 0.1f. Text and missing fields read as 0, so a filter for 0 keeps them.
    filters_.push_back([fieldIndex, value](const DataRowBase& row) { return row.FieldNumber(fieldIndex) == value; });
}

void DataGridView::AddFilter(RowFilter filter)
{
    // An empty std::function throws when called, so it must not enter the list.
    if (filter)
        filters_.push_back(std::move(filter));
}

void DataGridView::SetActivateHandler(RowHandler handler, void* argument)
{
    activateHandler_ = std::move(handler);
    activateArgument_ = argument;
}

void DataGridView::ApplyFilters()
{
    // Read before rows_ is cleared, since the selection is only a position in the old list.
    DataRowBase* keep = SelectedRow();
    rows_.clear();
    for (DataRowBase* row : allRows_)
        if (std::all_of(filters_.begin(), filters_.end(), [row](const RowFilter& passes) { return passes(*row); }))
            rows_.push_back(row);
    // The old position means nothing in the rebuilt list. With -1, SortByColumn finds no row to
    // keep, and the loop after it restores the selection from keep.
    selected_ = -1;
    if (sortColumn_ >= 0)
        SortByColumn(sortColumn_, sortAscending_);
    for (size_t i = 0; keep && i < rows_.size(); ++i)
        if (rows_[i] == keep)
            selected_ = int(i);
    // Keeps the scroll position on an existing row: 8 with three rows left becomes 2, and with no
    // rows it becomes 0.
    firstVisible_ = std::clamp(firstVisible_, 0, std::max(0, int(rows_.size()) - 1));
}

// Columns, filters and the sort choice stay and apply to the next SetRows. lastClicked_ is dropped
// so that a new row at a reused address cannot complete an old double click.
void DataGridView::ClearRows()
{
    rows_.clear();
    allRows_.clear();
    lastClicked_ = nullptr;
    selected_ = -1;
    firstVisible_ = 0;
}

DataRowBase* DataGridView::RowAt(int position) const
{
    return position >= 0 && position < int(rows_.size()) ? rows_[size_t(position)] : nullptr;
}

void DataGridView::SortByColumn(int column, bool ascending)
{
    if (column < 0 || column >= int(columns_.size()))
        return;
    DataRowBase* keep = SelectedRow();
    const DataGridViewColumn& by = *columns_[size_t(column)];
    // Descending order swaps the test instead of reversing the result, so equal rows keep their
    // relative order in both directions.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const DataRowBase* a, const DataRowBase* b) {
        const int order = by.Compare(*a, *b);
        return ascending ? order < 0 : order > 0;
    });
    sortColumn_ = column;
    sortAscending_ = ascending;
    selected_ = -1;
    for (size_t i = 0; keep && i < rows_.size(); ++i)
        if (rows_[i] == keep)
            selected_ = int(i);
}

// Neither calls the row handler nor scrolls to the row.
void DataGridView::SetSelectedIndex(int position) { selected_ = RowAt(position) ? position : -1; }

void DataGridView::SetRowHandler(RowHandler handler, void* argument)
{
    handler_ = std::move(handler);
    handlerArgument_ = argument;
}

// Without a font the default height still applies: at scale 1 that is 20 plus 4 of padding above
// and below, 28 pixels.
float DataGridView::RowHeight() const
{
    Font* font = FontManager::GetFont(fontId);
    const float text = font ? font->LineHeight(GetUiScale()) : 0.0f;
    return std::max(text, kDefaultRowPixels * GetUiScale()) + 2.0f * kCellPaddingPixels * GetUiScale();
}

int DataGridView::ColumnAtX(float x) const
{
    float left = rect.left;
    for (size_t i = 0; i < columns_.size(); ++i) {
        const float right = left + ToPixelsX(columns_[i]->width);
        // The right edge is excluded, so an x on a shared border belongs to the column on its
        // right.
        if (x >= left && x < right)
            return int(i);
        left = right;
    }
    return -1;
}

Primitive* DataGridView::OnLeftButton(int x, int y, int phase)
{
    // Children get the press first. A result of this means that no child took it, so the grid goes
    // on with its own handling.
    if (Primitive* taker = PrimContainer::OnLeftButton(x, y, phase); taker && taker != this)
        return taker;
    if (phase != kPhaseDown || !PointInRect(x, y))
        return nullptr;
    const float local = float(y) - rect.top;
    if (local < HeaderHeight()) {
        const int column = ColumnAtX(float(x));
        // A repeated click on the sorted column flips the direction; another column starts
        // ascending.
        if (column >= 0)
            SortByColumn(column, column == sortColumn_ ? !sortAscending_ : true);
        return this;
    }
    // With header and rows 28 pixels high and firstVisible_ 3, a click 60 pixels down gives int(32
    // / 28) = 1, so position 4.
    const int position = firstVisible_ + int((local - HeaderHeight()) / RowHeight());
    if (!RowAt(position))
        return this;
    selected_ = position;
    pressed = 1;
    DataRowBase* clicked = RowAt(position);
    const uint32_t now = GuiNow();
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFF00 to 0x64 is 356 ms,
    // still a double click.
    const bool second = clicked == lastClicked_ && now - lastClickMs_ <= kGridDoubleClickMs;
    // Forgetting the row after a double click makes a third quick click start a new pair.
    lastClicked_ = second ? nullptr : clicked;
    lastClickMs_ = now;
    // The handlers may change the rows: nothing is read afterwards.
    const RowHandler activate = second ? activateHandler_ : RowHandler();
    // Copied together with the handler before handler_ runs, because that call may install another
    // activate handler.
    void* activateArgument = activateArgument_;
    if (handler_)
        handler_(this, handlerArgument_);
    if (activate)
        activate(this, activateArgument);
    return this;
}

int DataGridView::OnKey(int value, int code, bool shift, IInputDevice& device)
{
    if (value && code == kKeyEnter && SelectedRow() && activateHandler_) {
        activateHandler_(this, activateArgument_);
        return 1;
    }
    return PrimContainer::OnKey(value, code, shift, device);
}

Primitive* DataGridView::OnWheel(int delta)
{
    if (rows_.empty())
        return nullptr;
    // Only the sign of delta counts: one row per event, upwards for a positive delta. The last row
    // can be scrolled up to just under the header.
    const int steps = delta > 0 ? -1 : (delta < 0 ? 1 : 0);
    firstVisible_ = std::clamp(firstVisible_ + steps, 0, int(rows_.size()) - 1);
    return this;
}

void DataGridView::Draw()
{
    const float rowHeight = RowHeight();
    Font* font = FontManager::GetFont(fontId);
    const float padding = kCellPaddingPixels * GetUiScale();
    // Cells are cut at the grid's right edge, and a column with no room left between its paddings
    // gets no text.
    auto drawCells = [&](float top, const std::function<std::string(const DataGridViewColumn&)>& text) {
        float left = rect.left;
        for (const auto& column : columns_) {
            const float right = std::min(left + ToPixelsX(column->width), rect.right);
            if (font && right - left > 2.0f * padding)
                font->DrawTextLines(left + padding, top + padding, GetUiScale(), GetUiScale(), textColour,
                                    text(*column), 0, right - left - 2.0f * padding);
            left = right;
        }
    };
    const float headerBottom = std::min(rect.top + rowHeight, rect.bottom);
    DrawHeaderBack(FloatRect{rect.left, rect.top, rect.right, headerBottom});
    drawCells(rect.top, [](const DataGridViewColumn& column) { return column.header; });
    float top = headerBottom;
    // The last row may be only partly visible: its background is cut at the grid's bottom, while
    // its text starts from the uncut top.
    for (int i = firstVisible_; i < int(rows_.size()) && top < rect.bottom; ++i, top += rowHeight) {
        const float bottom = std::min(top + rowHeight, rect.bottom);
        DrawRowBack(i, i == selected_, FloatRect{rect.left, top, rect.right, bottom});
        const DataRowBase& row = *rows_[size_t(i)];
        drawCells(top, [&](const DataGridViewColumn& column) { return column.CellText(row); });
    }
    // The lines between columns run from the header to the last row drawn.
    float columnRight = rect.left;
    // Writing c + 1 < size skips the line after the last column and also holds for zero columns,
    // where size - 1 would wrap.
    for (size_t c = 0; c + 1 < columns_.size(); ++c) {
        columnRight += ToPixelsX(columns_[c]->width);
        if (columnRight >= rect.right)
            break;
        DrawColumnDivider(columnRight, rect.top, std::min(top, rect.bottom));
    }
    PrimContainer::Draw();
}

void DataGridView::DrawHeaderBack(const FloatRect& area)
{
    Draw2D::DrawFilledRect(area.left, area.top, area.right, area.bottom, headerColour);
}

void DataGridView::DrawRowBack(int position, bool selected, const FloatRect& area)
{
    // The stripe follows the row's position in the list, not its place on screen, so colours move
    // with the rows when scrolling.
    Draw2D::DrawFilledRect(area.left, area.top, area.right, area.bottom,
                           selected ? selectedColour : rowColours[position % 2]);
}

void DataGridView::DrawColumnDivider(float, float, float) {}
