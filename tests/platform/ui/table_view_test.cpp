/*
 * Checks a table view's layout, cell reuse and row selection against a small fixed data source,
 * and the layering of background views in a single cell. The fixture puts the table in a window
 * and hands it one object as both data source and delegate. That object makes or reuses cells and
 * logs selection callbacks, so tests compare its log and counter with the table's own answers.
 * Cell tags carry the row's position from the source to the checks. The cell test needs no table
 * or window.
 */
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"
#include "support/ui_fixture.h"

#include <set>
#include <string>
#include <vector>

using namespace platform::ui;

namespace {

/// Two sections: a 205-point header row, level rows of 54 and a 105-point footer row; a locked section
/// of one 309-point row.
struct Source : TableViewDataSource, TableViewDelegate {
    // Counts cells allocated, not rows served: a dequeued cell leaves it unchanged, which is how
    // the reuse test tells the two apart.
    int made = 0;
    std::vector<std::string> log;
    int numberOfSections(TableView&) override { return 2; }
    int numberOfRows(TableView&, int section) override { return section == 0 ? 12 : 1; }
    float heightForRow(TableView&, IndexPath ip) override {
        if (ip.section == 1)
            return 309;
        // Section 0 adds up to 205 + 10 * 54 + 105 = 850, the y at which section 1 starts in the
        // layout checks.
        return ip.row == 0 ? 205 : ip.row == 11 ? 105 : 54;
    }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath ip) override {
        auto cell = table.dequeueReusableCell("cell");
        if (!cell) {
            cell = std::make_shared<TableViewCell>("cell");
            ++made;
        }
        // Set on reused cells too, or they would keep their former row's tag. Section 1, row 0
        // gives 100; dividing by 100 gets the position back as long as a section has fewer than
        // 100 rows.
        cell->setTag(ip.section * 100 + ip.row);
        return cell;
    }
    std::optional<IndexPath> willSelectRow(TableView&, IndexPath ip) override {
        // An empty result refuses the selection, so taps on these rows must leave no log entry.
        if (ip.row == 0 || ip.section == 1)
            return std::nullopt;
        return ip;
    }
    void didSelectRow(TableView&, IndexPath ip) override {
        log.push_back("select " + std::to_string(ip.row));
    }
    void didDeselectRow(TableView&, IndexPath ip) override {
        log.push_back("deselect " + std::to_string(ip.row));
    }
};

class TableViewTest : public ui_test::UiFixture {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect(19, 0, 366, 320));
    std::shared_ptr<Source> source = std::make_shared<Source>();
    void SetUp() override {
        UiFixture::SetUp();
        window->addSubview(table);
        table->setDataSource(source);
        table->setTableDelegate(source);
        // Lays the table out now, so the first visible cells exist before a test body reads them
        // or taps.
        table->layoutIfNeeded();
    }
    std::set<int> visibleTags() const {
        std::set<int> tags;
        for (auto& c : table->visibleCells())
            tags.insert(c->tag());
        return tags;
    }
};

TEST_F(TableViewTest, LayoutOfSectionsAndRows) {
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->rectForRow({0, 0}), Rect(0, 0, 366, 205));
    EXPECT_EQ(table->rectForRow({0, 1}), Rect(0, 205, 366, 54));
    EXPECT_EQ(table->rectForRow({0, 11}), Rect(0, 205 + 10 * 54, 366, 105));
    EXPECT_EQ(table->rectForSection(1), Rect(0, 850, 366, 309));
    EXPECT_EQ(table->contentSize().height, 850 + 309);
    // Row 2 covers y from 259 to 313, so 260 lies just inside its top edge.
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 260}), (IndexPath{0, 2}));
    // A header view pushes every row down.
    auto header = std::make_shared<View>(Rect(0, 0, 366, 180));
    table->setTableHeaderView(header);
    EXPECT_EQ(table->rectForSection(1).y(), 850 + 180);
}

TEST_F(TableViewTest, OnlyVisibleRowsHaveCellsAndCellsAreReused) {
    EXPECT_EQ(visibleTags(), (std::set<int>{0, 1, 2, 3}));
    int madeAtStart = source->made;
    // The last offset reached is 840, not 850: the view then spans 840 to 1160, showing the final
    // 10 points of row 11 and the whole of section 1.
    for (float y = 0; y <= 850; y += 20)
        table->setContentOffset({0, y});
    EXPECT_EQ(visibleTags(), (std::set<int>{11, 100}));
    // Four rows show at the start and there are 13 in all, so if four cells were made by then, one
    // new cell per row would break this bound of nine.
    EXPECT_LE(source->made, madeAtStart + 5); // scrolled cells came from the pool
    for (auto& cell : table->visibleCells()) {
        EXPECT_EQ(cell->superview(), table.get());
        EXPECT_EQ(cell->frame(), table->rectForRow({cell->tag() / 100, cell->tag() % 100}));
    }
}

TEST_F(TableViewTest, TappingSelectsOnlySelectableRowsAndDraggingSelectsNothing) {
    auto tap = [&](Point p) {
        window->touchDown(p);
        step(0.05);
        window->touchUp(p);
        step(0.5);
    };
    tap({100, 100}); // header row: refused
    tap({100, 230}); // row 1
    tap({100, 290}); // row 2
    // The old row's deselect comes before the new row's select, and the refused header tap logs
    // nothing.
    EXPECT_EQ(source->log, (std::vector<std::string>{"select 1", "deselect 1", "select 2"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
    EXPECT_TRUE(table->cellForRow({0, 2})->isSelected());
    source->log.clear();
    window->touchDown({100, 290});
    step(0.02);
    // Moving 90 points before release turns the touch into a drag, so lifting the finger must not
    // count as a tap.
    window->touchMove({100, 200});
    window->touchUp({100, 200});
    EXPECT_TRUE(source->log.empty());
}

TEST(TableViewCellTest, BackgroundBehindEverythingSelectedBackgroundOnlyWhileSelectedOrHighlighted) {
    auto cell = std::make_shared<TableViewCell>("Cell");
    cell->setFrame(Rect(0, 0, 366, 54));
    auto label = std::make_shared<View>(Rect(10, 10, 50, 20));
    cell->contentView()->addSubview(label);
    auto background = std::make_shared<View>();
    auto selected = std::make_shared<View>();
    cell->setBackgroundView(background);
    cell->setSelectedBackgroundView(selected);
    ASSERT_EQ(cell->subviews().size(), 2u);
    EXPECT_EQ(cell->subviews()[0], background);
    // The view was created without a frame; the cell has stretched it over its own bounds.
    EXPECT_EQ(background->frame(), Rect(0, 0, 366, 54));
    EXPECT_EQ(selected->superview(), nullptr);

    // Selection, then highlight: the selected background sits between the background and the content.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0)
            cell->setSelected(true, false);
        else
            cell->setHighlighted(true, false);
        ASSERT_EQ(cell->subviews().size(), 3u);
        EXPECT_EQ(cell->subviews()[0], background);
        EXPECT_EQ(cell->subviews()[1], selected);
        EXPECT_EQ(cell->subviews()[2], cell->contentView());
        EXPECT_EQ(selected->frame(), Rect(0, 0, 366, 54));
        // Both states are cleared so that the second pass tests highlighting by itself, and so
        // that the selected background has no reason to stay attached.
        cell->setSelected(false, false);
        cell->setHighlighted(false, false);
        EXPECT_EQ(selected->superview(), nullptr);
    }

    // A new background replaces the old one; the cell grows and its backgrounds follow.
    auto other = std::make_shared<View>();
    cell->setBackgroundView(other);
    EXPECT_EQ(background->superview(), nullptr);
    cell->setFrame(Rect(0, 0, 366, 205));
    cell->setSelected(true, false);
    // Layout must run before the frames are read, since the cell has just grown from 54 to 205
    // points.
    cell->layoutIfNeeded();
    EXPECT_EQ(other->frame(), Rect(0, 0, 366, 205));
    EXPECT_EQ(selected->frame(), Rect(0, 0, 366, 205));
}

} // namespace
