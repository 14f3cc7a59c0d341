#pragma once

#include "platform/ui/scroll_view.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

class TableView;

/// A row of a table: `section` and `row` from 0.
struct IndexPath {
    int section = 0;
    int row = 0;
    friend bool operator==(const IndexPath&, const IndexPath&) = default;
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

/// One row's view. Cells with a reuse identifier go back to the table's pool when they scroll away.
class TableViewCell : public View {
public:
    enum class SelectionStyle { None, Blue, Gray };

    explicit TableViewCell(std::string reuseIdentifier = {});
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    /// The view that holds the cell's content (fills the cell).
    std::shared_ptr<View> contentView() const { return m_contentView; }
    /// Called before a pooled cell is handed out again.
    virtual void prepareForReuse() {}
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated);
    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(SelectionStyle style) { m_selectionStyle = style; }
    /// Fills the cell behind everything else (a picture of the row, say); null for none.
    std::shared_ptr<View> backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<View> view);
    /// Fills the cell above the background view and below the content while the cell is selected or
    /// highlighted, whatever the selection style; null for none.
    std::shared_ptr<View> selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);
    void layoutSubviews() override;

private:
    void showSelectedBackground();

    std::string m_reuseIdentifier;
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<View> m_backgroundView;
    std::shared_ptr<View> m_selectedBackgroundView;
    bool m_selected = false;
    bool m_highlighted = false;
    SelectionStyle m_selectionStyle = SelectionStyle::Blue;
};

/// What a table shows. Held weakly by the table.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView&) { return 1; }
    virtual int numberOfRows(TableView&, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath indexPath) = 0;
};

/// How a table's rows measure and what happens on selection; also its scroll delegate. Held weakly.
class TableViewDelegate : public ScrollViewDelegate {
public:
    /// A negative answer uses the table's row height.
    virtual float heightForRow(TableView&, IndexPath) { return -1; }
    /// The row to select instead, or nothing to refuse the selection.
    virtual std::optional<IndexPath> willSelectRow(TableView&, IndexPath indexPath) { return indexPath; }
    virtual void didSelectRow(TableView&, IndexPath) {}
    virtual void didDeselectRow(TableView&, IndexPath) {}
    virtual void willDisplayCell(TableView&, TableViewCell&, IndexPath) {}
};

/// A plain-style vertical list of rows with variable heights, an optional header and footer view,
/// cells made only for visible rows and reused by identifier.
class TableView : public ScrollView {
public:
    enum class ScrollPosition { None, Top, Middle, Bottom };
    enum class SeparatorStyle { None, SingleLine };

    explicit TableView(const Rect& frame = {});

    void setDataSource(std::weak_ptr<TableViewDataSource> source);
    void setTableDelegate(std::weak_ptr<TableViewDelegate> delegate);
    float rowHeight() const { return m_rowHeight; }
    void setRowHeight(float h) { m_rowHeight = h; }
    void setSeparatorStyle(SeparatorStyle s) { m_separatorStyle = s; }
    SeparatorStyle separatorStyle() const { return m_separatorStyle; }
    std::shared_ptr<View> tableHeaderView() const { return m_header; }
    void setTableHeaderView(std::shared_ptr<View> view);
    std::shared_ptr<View> tableFooterView() const { return m_footer; }
    void setTableFooterView(std::shared_ptr<View> view);

    /// Asks the data source again for everything; visible cells are rebuilt.
    void reloadData();
    int numberOfSections() const { return int(m_sections.size()); }
    int numberOfRows(int section) const;
    /// In content coordinates.
    Rect rectForSection(int section) const;
    Rect rectForRow(IndexPath indexPath) const;
    std::optional<IndexPath> indexPathForRowAtPoint(Point contentPoint) const;
    /// The visible cell of a row, or null.
    std::shared_ptr<TableViewCell> cellForRow(IndexPath indexPath) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    /// A pooled cell with the identifier, or null (the data source then makes one).
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);

    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    void selectRow(std::optional<IndexPath> indexPath, bool animated, ScrollPosition position);
    void deselectRow(IndexPath indexPath, bool animated);
    void scrollToRow(IndexPath indexPath, ScrollPosition position, bool animated);

    void layoutSubviews() override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;

protected:
    void contentOffsetChanged() override;
    void boundsSizeChanged(Size oldSize) override;

private:
    struct Section {
        float top = 0;
        std::vector<float> rowTops; ///< content y of each row
        std::vector<float> heights;
        float height = 0;
    };
    void computeLayout();
    void layoutCells();
    void enqueue(const std::shared_ptr<TableViewCell>& cell);

    std::weak_ptr<TableViewDataSource> m_dataSource;
    std::weak_ptr<TableViewDelegate> m_tableDelegate;
    float m_rowHeight = 44;
    SeparatorStyle m_separatorStyle = SeparatorStyle::SingleLine;
    std::shared_ptr<View> m_header, m_footer;
    std::vector<Section> m_sections;
    bool m_loaded = false;
    bool m_inLayout = false;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> m_visible;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> m_pool;
    std::optional<IndexPath> m_selected;
};

} // namespace platform::ui
