/*
 * Draws one dot per page in a centred row, the current page's dot darker than the rest. The page
 * count and the current page are the only state, and drawRect places each dot from them through
 * dotCenter. Set the count before the current page: with no pages yet, any page is clamped to 0.
 */
#include "menus/new_awards/page_dots_view.h"

#include "platform/ui/canvas.h"

#include <algorithm>

namespace ui = platform::ui;

namespace {
// Dark on the panel's light board: the lit dot nearly black, the others a soft brown-grey.
const ui::Color kCurrentDot{0.16f, 0.11f, 0.07f, 1};
const ui::Color kOtherDot{0.16f, 0.11f, 0.07f, 0.3f};
} // namespace

PageDotsView::PageDotsView(const ui::Rect& frame) : View(frame) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    setUserInteractionEnabled(false);
    setHidden(true);
}

void PageDotsView::setNumberOfPages(unsigned pages) {
    m_pages = pages;
    m_current = std::min(m_current, pages > 0 ? pages - 1 : 0);
    setHidden(pages < 2);
    setNeedsDisplay();
}

void PageDotsView::setCurrentPage(unsigned page) {
    page = std::min(page, m_pages > 0 ? m_pages - 1 : 0);
    if (page == m_current)
        return;
    m_current = page;
    setNeedsDisplay();
}

ui::Point PageDotsView::dotCenter(unsigned page) const {
    // The span between the first and last centres. Three pages in a view 200 wide span 32, so the
    // centres fall at 84, 100 and 116.
    const float width = float(m_pages > 0 ? m_pages - 1 : 0) * kDotSpacing;
    return {bounds().width() / 2 - width / 2 + float(page) * kDotSpacing, bounds().height() / 2};
}

void PageDotsView::drawRect(ui::Canvas& canvas, const ui::Rect&) {
    for (unsigned page = 0; page < m_pages; ++page) {
        const ui::Point c = dotCenter(page);
        canvas.setFillColor(page == m_current ? kCurrentDot : kOtherDot);
        canvas.fillEllipseInRect(ui::Rect(c.x - kDotSize / 2, c.y - kDotSize / 2, kDotSize, kDotSize));
    }
}
