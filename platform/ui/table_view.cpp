/*
 * Lays out a vertical list of rows and keeps cell views just for the rows on screen.
 * `computeLayout` turns the data source's counts and the delegate's heights into section and row
 * positions, and the rect, hit-test and scroll methods read those positions. `layoutCells`
 * compares them with the content offset, moves cells between `m_visible` and `m_pool`, and asks
 * the data source for the rest. It runs on layout, on reload and on every offset change once
 * `m_loaded` is set, so positions must be computed first. The selection lives in `m_selected` as
 * an index path, apart from any cell.
 */
#include "platform/ui/table_view.h"

#include <algorithm>

namespace platform::ui {

TableViewCell::TableViewCell(std::string reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), m_reuseIdentifier(std::move(reuseIdentifier)),
      m_contentView(std::make_shared<View>(Rect(0, 0, 320, 44))) {
    m_contentView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(m_contentView);
}

void TableViewCell::setSelected(bool selected, bool) {
    m_selected = selected;
    showSelectedBackground();
    setNeedsDisplay();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
    m_highlighted = highlighted;
    showSelectedBackground();
    setNeedsDisplay();
}

// Index 0 puts the view behind both the content view and a selected background already showing.
// The old view is detached first, so at most one background is attached.
void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
    if (m_backgroundView)
        m_backgroundView->removeFromSuperview();
    m_backgroundView = std::move(view);
    if (m_backgroundView) {
        m_backgroundView->setFrame(bounds());
        insertSubview(m_backgroundView, 0);
    }
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->removeFromSuperview();
    m_selectedBackgroundView = std::move(view);
    showSelectedBackground();
}

// Attaches the view while the cell is selected or highlighted and detaches it when both flags are
// off. Clearing the highlight of a selected cell therefore leaves it in place.
void TableViewCell::showSelectedBackground() {
    if (!m_selectedBackgroundView)
        return;
    const bool shown = m_selected || m_highlighted;
    if (!shown) {
        m_selectedBackgroundView->removeFromSuperview();
        return;
    }
    if (m_selectedBackgroundView->superview() == this)
        return;
    m_selectedBackgroundView->setFrame(bounds());
    // Just below the content: above the background view when there is one.
    insertSubviewBelow(m_selectedBackgroundView, m_contentView.get());
}

void TableViewCell::layoutSubviews() {
    m_contentView->setFrame(bounds());
    if (m_backgroundView)
        m_backgroundView->setFrame(bounds());
    // While detached, the view keeps an old frame; `showSelectedBackground` sizes it again when it
    // next goes in.
    if (m_selectedBackgroundView && m_selectedBackgroundView->superview() == this)
        m_selectedBackgroundView->setFrame(bounds());
}

TableView::TableView(const Rect& frame) : ScrollView(frame) {
    setAlwaysBounceVertical(true);
}

// Clearing `m_loaded` makes the next layout pass count and measure again. Cells already on screen
// stay for rows that remain visible; `reloadData` is what replaces them.
void TableView::setDataSource(std::weak_ptr<TableViewDataSource> source) {
    m_dataSource = std::move(source);
    m_loaded = false;
    setNeedsLayout();
}

// The one object serves as table delegate and as scroll delegate, so both weak pointers are set
// together. Heights come from it, hence the new layout.
void TableView::setTableDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    m_tableDelegate = delegate;
    setDelegate(delegate);
    m_loaded = false;
    setNeedsLayout();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    if (m_header)
        m_header->removeFromSuperview();
    m_header = std::move(view);
    if (m_header)
        addSubview(m_header);
    // The header's height shifts every row, so a loaded table recomputes at once. An unloaded one
    // leaves that to `layoutSubviews`.
    if (m_loaded)
        computeLayout();
    setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    if (m_footer)
        m_footer->removeFromSuperview();
    m_footer = std::move(view);
    if (m_footer)
        addSubview(m_footer);
    if (m_loaded)
        computeLayout();
    setNeedsLayout();
}

int TableView::numberOfRows(int section) const {
    return section >= 0 && section < numberOfSections() ? int(m_sections[std::size_t(section)].heights.size())
                                                        : 0;
}

// Stacks everything with a running `y`. With a 50-point header, row height 44 and delegate answers
// of -1 and 60, the rows start at 50 and 94, the section is 104 high and the next one starts at
// 154. A height of 0 is kept: that row takes no space and gets no cell.
void TableView::computeLayout() {
    m_sections.clear();
    auto source = m_dataSource.lock();
    auto delegate = m_tableDelegate.lock();
    float y = m_header ? m_header->frame().height() : 0;
    int sections = source ? std::max(0, source->numberOfSections(*this)) : 0;
    for (int s = 0; s < sections; ++s) {
        Section sec;
        sec.top = y;
        int rows = std::max(0, source->numberOfRows(*this, s));
        for (int r = 0; r < rows; ++r) {
            float h = delegate ? delegate->heightForRow(*this, {s, r}) : -1;
            if (h < 0)
                h = m_rowHeight;
            sec.rowTops.push_back(y);
            sec.heights.push_back(h);
            y += h;
        }
        sec.height = y - sec.top;
        m_sections.push_back(std::move(sec));
    }
    if (m_footer) {
        Rect f = m_footer->frame();
        m_footer->setFrame(Rect(f.x(), y, f.width(), f.height()));
        y += f.height();
    }
    if (m_header) {
        Rect f = m_header->frame();
        m_header->setFrame(Rect(f.x(), 0, f.width(), f.height()));
    }
    // The sections are complete by now, so if the new size moves the offset, `layoutCells` finds
    // consistent positions. On a first load `m_loaded` is still false and that call is skipped.
    setContentSize({bounds().width(), y});
    m_loaded = true;
}

Rect TableView::rectForSection(int section) const {
    if (section < 0 || section >= numberOfSections())
        return {};
    auto& s = m_sections[std::size_t(section)];
    return {0, s.top, bounds().width(), s.height};
}

Rect TableView::rectForRow(IndexPath ip) const {
    if (ip.section < 0 || ip.section >= numberOfSections())
        return {};
    auto& s = m_sections[std::size_t(ip.section)];
    if (ip.row < 0 || ip.row >= int(s.heights.size()))
        return {};
    return {0, s.rowTops[std::size_t(ip.row)], bounds().width(), s.heights[std::size_t(ip.row)]};
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) const {
    for (int s = 0; s < numberOfSections(); ++s) {
        auto& sec = m_sections[std::size_t(s)];
        if (p.y < sec.top || p.y >= sec.top + sec.height)
            continue;
        // Finds the first row that starts below the point and steps back one. With tops 0, 44 and
        // 104, a y of 50 stops at 104 and gives row 1; a y of exactly 44 also gives row 1. Where a
        // zero-height row shares its top with the next row, the later one wins.
        auto it = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), p.y);
        if (it == sec.rowTops.begin())
            return std::nullopt;
        return IndexPath{s, int(it - sec.rowTops.begin()) - 1};
    }
    return std::nullopt;
}

std::shared_ptr<TableViewCell> TableView::cellForRow(IndexPath ip) const {
    auto it = m_visible.find(ip);
    return it == m_visible.end() ? nullptr : it->second;
}

// The map is ordered by section, then row, so the cells come out from top to bottom.
std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (auto& [ip, cell] : m_visible)
        cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> paths;
    for (auto& [ip, cell] : m_visible)
        paths.push_back(ip);
    return paths;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
    auto it = m_pool.find(identifier);
    if (it == m_pool.end() || it->second.empty())
        return nullptr;
    // The cell leaves the pool here, so it cannot be handed out twice. The caller now holds it.
    auto cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

// Clears selection and highlight so a reused cell doesn't bring them to another row; `layoutCells`
// selects again where needed. A cell without an identifier is not pooled and goes away once its
// last owner lets go.
void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
    cell->removeFromSuperview();
    cell->setSelected(false, false);
    cell->setHighlighted(false, false);
    if (!cell->reuseIdentifier().empty())
        m_pool[cell->reuseIdentifier()].push_back(cell);
}

// Pools the old cells before asking for new ones, so the data source can dequeue them. The
// selection is dropped without telling the delegate.
void TableView::reloadData() {
    for (auto& [ip, cell] : m_visible)
        enqueue(cell);
    m_visible.clear();
    m_selected.reset();
    computeLayout();
    layoutCells();
}

void TableView::layoutSubviews() {
    if (!m_loaded)
        computeLayout();
    layoutCells();
}

void TableView::boundsSizeChanged(Size oldSize) {
    ScrollView::boundsSizeChanged(oldSize);
    // Row rects and the content size take their width from the bounds, and the delegate may
    // measure rows by it. A change of height alone moves no row.
    if (m_loaded && oldSize.width != bounds().width())
        computeLayout();
}

void TableView::contentOffsetChanged() {
    if (m_loaded)
        layoutCells();
}

void TableView::layoutCells() {
    // The data source and delegate calls below may scroll the table, which leads back here through
    // `contentOffsetChanged`. A nested pass would change `m_visible` under these loops.
    if (m_inLayout)
        return;
    m_inLayout = true;
    auto source = m_dataSource.lock();
    auto delegate = m_tableDelegate.lock();
    float top = contentOffset().y, bottom = top + bounds().height();
    std::vector<IndexPath> wanted;
    for (int s = 0; s < numberOfSections(); ++s) {
        auto& sec = m_sections[std::size_t(s)];
        if (sec.top >= bottom || sec.top + sec.height <= top)
            continue;
        for (int r = 0; r < int(sec.heights.size()); ++r) {
            float y = sec.rowTops[std::size_t(r)], h = sec.heights[std::size_t(r)];
            // Keeps rows that overlap the view by more than an edge. At offset 100 with height 200
            // and 44-point rows, that is row 2 (88 to 132) through row 6 (264 to 308). `wanted`
            // fills in ascending order, which the binary search below relies on.
            if (y < bottom && y + h > top && h > 0)
                wanted.push_back({s, r});
        }
    }
    // Rows that scrolled away go to the pool first, so the new rows can reuse them.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (!std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            enqueue(it->second);
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& ip : wanted) {
        auto& cell = m_visible[ip];
        if (!cell) {
            cell = source ? source->cellForRow(*this, ip) : nullptr;
            if (!cell) {
                // The lookup by `[]` has already added an empty entry; it must go, or
                // `visibleCells` would return a null.
                m_visible.erase(ip);
                continue;
            }
            if (m_selected && *m_selected == ip)
                cell->setSelected(true, false);
            if (delegate)
                delegate->willDisplayCell(*this, *cell, ip);
        }
        // Set on every pass, since a kept cell's row may have moved after a new `computeLayout`.
        cell->setFrame(rectForRow(ip));
        // Index 0 keeps cells beneath the header and footer views.
        if (cell->superview() != this)
            insertSubview(cell, 0);
    }
    m_inLayout = false;
}

// Changes the selection without calling the delegate; `touchesEnded` does that for taps. A row off
// screen is just remembered, and `layoutCells` marks its cell when it appears.
void TableView::selectRow(std::optional<IndexPath> ip, bool animated, ScrollPosition position) {
    if (m_selected && (!ip || *m_selected != *ip))
        if (auto cell = cellForRow(*m_selected))
            cell->setSelected(false, animated);
    m_selected = ip;
    if (!ip)
        return;
    if (auto cell = cellForRow(*ip))
        cell->setSelected(true, animated);
    if (position != ScrollPosition::None)
        scrollToRow(*ip, position, animated);
}

void TableView::deselectRow(IndexPath ip, bool animated) {
    if (auto cell = cellForRow(ip))
        cell->setSelected(false, animated);
    if (m_selected && *m_selected == ip)
        m_selected.reset();
}

// For a row from 440 to 484 in a view 200 high, Top gives 440, Middle 362 and Bottom 284. The
// clamp then stops rows near either end at the offsets reachable without bouncing.
void TableView::scrollToRow(IndexPath ip, ScrollPosition position, bool animated) {
    Rect r = rectForRow(ip);
    float h = bounds().height();
    Point o = contentOffset();
    switch (position) {
    case ScrollPosition::Top:
        o.y = r.minY();
        break;
    case ScrollPosition::Middle:
        o.y = r.midY() - h / 2;
        break;
    case ScrollPosition::Bottom:
        o.y = r.maxY() - h;
        break;
    case ScrollPosition::None:
        scrollRectToVisible(r, animated);
        return;
    }
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    o.y = std::clamp(o.y, lo.y, hi.y);
    setContentOffset(o, animated);
}

void TableView::touchesEnded(const TouchSet& touches, const Event& event) {
    ScrollView::touchesEnded(touches, event);
    if (touches.empty() || touchWasDrag() || touches.front()->tapCount() == 0)
        return;
    auto ip = indexPathForRowAtPoint(touches.front()->locationInView(this));
    if (!ip)
        return;
    auto keep = ptr();
    auto delegate = m_tableDelegate.lock();
    if (delegate) {
        ip = delegate->willSelectRow(*this, *ip);
        if (!ip)
            return;
    }
    // A copy taken after `willSelectRow`, so it sees any change made there and outlives the reset
    // in `deselectRow`. The delegate hears of the deselection before the new selection. Tapping
    // the selected row again skips the deselection but still calls `didSelectRow`.
    auto previous = m_selected;
    if (previous && *previous != *ip) {
        deselectRow(*previous, false);
        if (delegate)
            delegate->didDeselectRow(*this, *previous);
    }
    selectRow(ip, false, ScrollPosition::None);
    if (delegate)
        delegate->didSelectRow(*this, *ip);
}

} // namespace platform::ui
