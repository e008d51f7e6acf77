/*
 * Checks that DataGridView keeps its rows, sort order, filters, selection and drawn layout in step
 * with each other. The fixture owns four rows and gives the grid plain pointers to them; a row
 * describes itself through a type and an untyped field pointer per column. The tests drive the
 * grid by direct calls or by simulated presses, then compare the visible names, the selected index
 * and the selected row. Sort, filters and selection carry over from step to step within a test, so
 * the expected values depend on the order of the calls.
 */
#include "GuiFixture.h"
#include "WidgetFixture.h"

#include "gui/DataGridView.h"
#include "gui/DrawnLayout.h"
#include "gui/WindowList.h"
#include "platform/input/ScanCodes.h"

#include <functional>
#include <memory>

namespace {

// ColumnType and ColumnField must agree at every index, because the field comes back untyped:
// kFieldText goes with a std::string, kFieldInt with an int32_t, kFieldFloat with a float. Outside
// 0 to 2 they give kFieldNone and null.
class TestRow : public DataRowBase {
public:
    TestRow(std::string name, int32_t score, float ratio) : name(std::move(name)), score(score), ratio(ratio) {}
    int ColumnType(int index) const override
    {
        static constexpr int kTypes[] = {kFieldText, kFieldInt, kFieldFloat};
        return index >= 0 && index < 3 ? kTypes[index] : kFieldNone;
    }
    int ColumnCount() const override { return 3; }
    const void* ColumnField(int index) const override
    {
        switch (index) {
        case 0: return &name;
        case 1: return &score;
        case 2: return &ratio;
        default: return nullptr;
        }
    }
    std::string name;
    int32_t score;
    float ratio;
};

class DataGridViewTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // The expected orders rest on these values. The equal scores of cid and bob show whether a
        // sort keeps ties in place, and the mixed capitals show whether text is compared by case.
        rows_.push_back(std::make_unique<TestRow>("cid", 5, 0.5f));
        rows_.push_back(std::make_unique<TestRow>("Ann", 12, 0.25f));
        rows_.push_back(std::make_unique<TestRow>("bob", 5, 1.0f));
        rows_.push_back(std::make_unique<TestRow>("Dee", -3, 2.0f));
        grid_.AddColumn("Name", 0, 300.0f);
        grid_.AddColumn("Score", 1, 200.0f);
        grid_.AddColumn("Ratio", 2, 200.0f);
        grid_.SetPosition(0.0f, 0.0f);
        grid_.SetSize(700.0f, 500.0f);
        // SetRows has to skip the null and close the gap: bob is fourth in this list but has index
        // 2 in the grid.
        grid_.SetRows({rows_[0].get(), nullptr, rows_[1].get(), rows_[2].get(), rows_[3].get()});
    }
    // Puts a space after each name, so expected strings end in a space and a grid with no visible
    // rows gives an empty string. The cast relies on the grid holding nothing but TestRow objects.
    std::string Names()
    {
        std::string names;
        for (size_t i = 0; i < grid_.RowCount(); ++i)
            names += static_cast<TestRow*>(grid_.RowAt(int(i)))->name + " ";
        return names;
    }
    // A press and release at a row (-1: the header) in a column.
    void ClickAt(int row, int column)
    {
        // The columns start at 0, 300 and 500, so columns 0, 1 and 2 are hit at 10, 310 and 610.
        const int x = column * 300 + 10;
        // Row -1 gives the header height less half a row, which is still in the header; row 1
        // gives the header height plus one and a half rows, the middle of the second row.
        const int y = int(grid_.HeaderHeight() + grid_.RowHeight() * float(row) + grid_.RowHeight() / 2);
        grid_.OnLeftButton(x, y, kPhaseDown);
        grid_.OnLeftButton(x, y, kPhaseUp);
    }

    // Declared before the grid because members are destroyed in reverse order, so the rows outlive
    // the grid that points to them.
    std::vector<std::unique_ptr<TestRow>> rows_;
    DataGridView grid_;
};

TEST_F(DataGridViewTest, DirectColumnsShowTheFieldsThemselves)
{
    ASSERT_EQ(grid_.RowCount(), 4u); // the null row is left out
    struct Case {
        size_t column;
        std::string text;
    };
    const Case cases[] = {{0, "Ann"}, {1, "12"}, {2, "0.25"}};
    for (const Case& c : cases)
        EXPECT_EQ(grid_.Column(c.column)->CellText(*rows_[1]), c.text);
    // Field 9 does not exist in the row, so ColumnField returns null and the cell has to show
    // empty text.
    DirectDataGridViewColumn missing("None", 9, 100.0f);
    EXPECT_EQ(missing.CellText(*rows_[1]), "");
    EXPECT_EQ(grid_.Column(7), nullptr);
}

TEST_F(DataGridViewTest, SortingByAColumnKeepsTheSelectedRow)
{
    grid_.SetSelectedIndex(2); // bob
    struct Case {
        int column;
        bool ascending;
        std::string order;
        int selected;
    };
    // Each case starts from the order the last one left. The second is not the first reversed: cid
    // stays ahead of bob, since ties keep their order when descending too. Comparing text by byte
    // value would put Dee before bob in the third.
    const Case cases[] = {
        {1, true, "Dee cid bob Ann ", 2},  // numbers; equal scores keep their order
        {1, false, "Ann cid bob Dee ", 2},
        {0, true, "Ann bob cid Dee ", 1},  // text without regard to case
        {2, false, "Dee bob cid Ann ", 1},
        {5, true, "Dee bob cid Ann ", 1},  // no such column: nothing changes
    };
    for (const Case& c : cases) {
        grid_.SortByColumn(c.column, c.ascending);
        EXPECT_EQ(Names(), c.order) << c.column;
        EXPECT_EQ(grid_.SelectedIndex(), c.selected) << c.column;
        EXPECT_EQ(grid_.SelectedRow(), rows_[2].get());
    }

    // New rows keep the sort and the selection; a selection that left is dropped.
    grid_.SortByColumn(0, true);
    grid_.SetRows({rows_[3].get(), rows_[2].get()});
    EXPECT_EQ(Names(), "bob Dee ");
    EXPECT_EQ(grid_.SelectedRow(), rows_[2].get());
    // Without bob the selection falls back to -1, and index 4 is out of range for a single row, so
    // it selects nothing.
    grid_.SetRows({rows_[3].get()});
    EXPECT_EQ(grid_.SelectedIndex(), -1);
    grid_.SetSelectedIndex(4);
    EXPECT_EQ(grid_.SelectedIndex(), -1);
    grid_.ClearRows();
    EXPECT_EQ(grid_.RowCount(), 0u);
    EXPECT_EQ(grid_.SelectedRow(), nullptr);
}

TEST_F(DataGridViewTest, ClicksSortByHeadersAndChooseRows)
{
    int handled = 0;
    int argument = 42;
    grid_.SetRowHandler(
        [&](DataGridView* grid, void* given) {
            ++handled;
            EXPECT_EQ(grid, &grid_);
            EXPECT_EQ(given, &argument);
        },
        &argument);
    ClickAt(-1, 1); // the Score header
    EXPECT_EQ(grid_.SortColumn(), 1);
    EXPECT_TRUE(grid_.SortAscending());
    ClickAt(-1, 1); // again: the other way
    EXPECT_FALSE(grid_.SortAscending());
    EXPECT_EQ(Names(), "Ann cid bob Dee ");
    EXPECT_EQ(handled, 0);

    // The order is now Ann, cid, bob, Dee, so row 1 is cid. The row handler runs for this click
    // but did not for the header clicks.
    ClickAt(1, 0);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(grid_.SelectedRow(), rows_[0].get()); // cid
    EXPECT_TRUE(grid_.GetPressed());
    ClickAt(-1, 0); // sorted by name: cid moves, still selected
    EXPECT_EQ(grid_.SelectedIndex(), 2);
    ClickAt(9, 0); // below the last row
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(grid_.SelectedIndex(), 2);

    EXPECT_EQ(grid_.OnWheel(-120), &grid_);
    EXPECT_EQ(grid_.FirstVisibleRow(), 1);
    // Ten more notches would lead to row 11, but scrolling stops at 3, the index of the last of
    // the four rows.
    for (int i = 0; i < 10; ++i)
        grid_.OnWheel(-120);
    EXPECT_EQ(grid_.FirstVisibleRow(), 3);
    grid_.Draw(); // no device: nothing drawn, nothing breaks
}

TEST_F(DataGridViewTest, FiltersHideRowsUntilCleared)
{
    grid_.SetSelectedIndex(0); // cid
    struct Case {
        std::function<void(DataGridView&)> add;
        std::string shown;
    };
    // The number filter matches the exact value: 5 hides Ann's 12 as well as Dee's -3.
    const Case cases[] = {
        {[](DataGridView& g) { g.AddTextFilter(0, "D"); }, "cid Dee "},           // any case, anywhere
        {[](DataGridView& g) { g.AddNumberFilter(1, 5); }, "cid bob "},
        {[](DataGridView& g) { g.AddFilter([](const DataRowBase& r) { return r.FieldNumber(2) > 0.4; }); },
         "cid bob Dee "},
        {[](DataGridView& g) { g.AddTextFilter(0, "zz"); }, ""},
    };
    for (const Case& c : cases) {
        grid_.ClearFilters();
        c.add(grid_);
        grid_.ApplyFilters();
        EXPECT_EQ(Names(), c.shown);
        EXPECT_EQ(grid_.AllRowCount(), 4u);
    }
    EXPECT_EQ(grid_.SelectedIndex(), -1) << "the selected row was filtered out";
    grid_.ClearFilters();
    // A row must pass both filters: cid has the score 5 but no b, Ann has neither, bob has both.
    grid_.AddTextFilter(0, "b");
    grid_.AddNumberFilter(1, 5);
    grid_.SetRows({rows_[0].get(), rows_[1].get(), rows_[2].get()}); // new rows pass the filters too
    EXPECT_EQ(Names(), "bob ");
    grid_.ClearFilters();
    grid_.ApplyFilters();
    EXPECT_EQ(Names(), "cid Ann bob ");
}

TEST_F(DataGridViewTest, ADoubleClickOrEnterActivatesTheSelectedRow)
{
    int activated = 0;
    grid_.SetActivateHandler([&](DataGridView*, void*) { ++activated; }, nullptr);
    NullKeyboard keyboard;
    EXPECT_EQ(grid_.OnKey(0x80, kKeyEnter, false, keyboard), 0) << "nothing selected";
    ClickAt(0, 0);
    EXPECT_EQ(activated, 0);
    // The clock moves only by hand. Clicks on one row 300 ms apart count as a double click, while
    // a gap of 600 ms does not.
    GuiTestNow() += 300;
    ClickAt(1, 0); // another row
    EXPECT_EQ(activated, 0);
    GuiTestNow() += 300;
    ClickAt(1, 0);
    EXPECT_EQ(activated, 1);
    GuiTestNow() += 100;
    ClickAt(1, 0); // a third click starts a new pair
    EXPECT_EQ(activated, 1);
    GuiTestNow() += 600;
    ClickAt(1, 0); // too late
    EXPECT_EQ(activated, 1);
    EXPECT_EQ(grid_.OnKey(0x80, kKeyEnter, false, keyboard), 1);
    EXPECT_EQ(activated, 2);
}

// A walk finds a row where it is drawn: the rows wholly inside the grid are listed after it,
// by position and cells, and a press at a listed row's centre chooses that row.
TEST_F(DataGridViewTest, TheDrawnLayoutListsTheRowsWhereAPressChoosesThem)
{
    auto* window = new PrimContainer;
    window->SetName("browser");
    window->SetSize(800.0f, 600.0f);
    auto* grid = new DataGridView;
    grid->SetName("GRID");
    grid->AddColumn("Name", 0, 300.0f);
    grid->AddColumn("Score", 1, 200.0f);
    grid->SetPosition(10.0f, 20.0f);
    window->AddChild(grid);
    grid->SetSize(700.0f, 3.5f * grid->RowHeight()); // the header, two rows and half a third
    grid->SetRows({rows_[0].get(), rows_[1].get(), rows_[2].get()});
    OpenWindow(window, true);

    std::vector<DrawnControl> rows;
    // The prefix must match at position 0, which leaves out the entry for GRID itself.
    for (const DrawnControl& c : CollectDrawnControls())
        if (c.name.rfind("GRID.row", 0) == 0)
            rows.push_back(c);
    ASSERT_EQ(rows.size(), 2u) << "the cut third row is left out";
    EXPECT_EQ(rows[0].caption, "cid | 5");
    EXPECT_EQ(rows[1].name, "GRID.row1");
    EXPECT_EQ(rows[1].caption, "Ann | 12");
    EXPECT_EQ(rows[1].window, "browser");
    EXPECT_TRUE(rows[1].uncovered && rows[1].whole && rows[1].enabled);
    EXPECT_NEAR(rows[1].top, rows[0].bottom, 1);

    // Aiming at the centre of the listed rectangle ties the list to the hit test: a rectangle off
    // by a whole row would choose a different one. The press alone selects, without a release.
    const int x = (rows[1].left + rows[1].right) / 2, y = (rows[1].top + rows[1].bottom) / 2;
    EXPECT_EQ(PressTargetAt(x, y), grid);
    grid->OnLeftButton(x, y, kPhaseDown);
    EXPECT_EQ(grid->SelectedRow(), rows_[1].get());
}

} // namespace
