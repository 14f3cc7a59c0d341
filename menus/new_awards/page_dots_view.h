#pragma once
// A row of dots under the award strip, one per award, the current one lit: tells the player that more
// awards wait to the side. Hidden when there is only one page.

#include "platform/ui/view.h"

class PageDotsView : public platform::ui::View {
public:
    static constexpr float kDotSize = 8;     ///< points
    static constexpr float kDotSpacing = 16; ///< points from one dot's centre to the next

    explicit PageDotsView(const platform::ui::Rect& frame);

    unsigned numberOfPages() const { return m_pages; }
    /// Hides the view for fewer than two pages.
    void setNumberOfPages(unsigned pages);
    unsigned currentPage() const { return m_current; }
    /// Clamped to the pages.
    void setCurrentPage(unsigned page);
    /// The centre of a page's dot, in this view's coordinates.
    platform::ui::Point dotCenter(unsigned page) const;

    void drawRect(platform::ui::Canvas& canvas, const platform::ui::Rect& rect) override;

private:
    unsigned m_pages = 0;
    unsigned m_current = 0;
};
