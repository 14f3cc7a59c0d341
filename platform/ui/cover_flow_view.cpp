/*
 * Shows a sideways row of covers driven by the offset of an inner scroll view: cover i stands in
 * the middle at offset i * m_spacing. Scrolling, dragging and ended touches come back to the row
 * through the two helper classes, which hold plain pointers to it that the destructor clears. A
 * scroll selects the nearest cover unless m_centering is set, and then layoutCovers rebuilds and
 * places the covers near the middle. Pictures are kept by index in m_images and outlast the cover
 * views, which come and go with the scroll position.
 */
#include "platform/ui/cover_flow_view.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

// ---------------------------------------------------------------- the cover

CoverFlowCover::CoverFlowCover(int number, Size size, float verticalRestingPosition)
    : ImageView(Rect{0, 0, size.width, size.height}), m_number(number), m_restingY(verticalRestingPosition) {
    // The reflection starts at the cover's bottom edge, outside its bounds. Being a subview, it
    // takes on the scale and squeeze that layoutCovers gives the cover.
    m_reflection = std::make_shared<ImageView>(
        Rect{0, size.height, size.width, CoverFlowView::kReflectionHeight});
    addSubview(m_reflection);
}

void CoverFlowCover::setCoverImage(Image::Ptr image) {
    setImage(image);
    m_reflection->setImage(image ? reflectionOf(*image, bounds().size, m_reflection->bounds().height()) : nullptr);
}

Image::Ptr CoverFlowCover::reflectionOf(const Image& image, Size coverSize, float height) {
    // These checks keep the division below from dividing by zero and give the clamp a valid range,
    // which needs at least one row. A picture 320 rows high on a 160 point cover with a 44 point
    // reflection yields 320 * 44 / 160 = 88 rows.
    if (image.width() <= 0 || image.height() <= 0 || coverSize.height <= 0 || height <= 0)
        return nullptr;
    // The rows of the picture that the reflection shows, bottom row first, fading from 35% to nothing.
    const int rows = std::clamp(int(std::lround(image.height() * height / coverSize.height)), 1, image.height());
    const int width = image.width();
    std::vector<std::uint8_t> out(std::size_t(width) * rows * 4);
    const auto& in = image.pixels();
    for (int y = 0; y < rows; ++y) {
        // Output row 0 reads the picture's last row, which turns the picture upside down.
        const int source = image.height() - 1 - y;
        // Taken at the middle of each row: with 88 rows the first gets about 0.348 and the last
        // about 0.002.
        const float fade = 0.35f * (1.0f - (float(y) + 0.5f) / float(rows));
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c) {
                const std::size_t from = (std::size_t(source) * width + x) * 4 + c;
                const std::size_t to = (std::size_t(y) * width + x) * 4 + c;
                out[to] = std::uint8_t(std::lround(in[from] * fade)); // premultiplied: every channel fades
            }
    }
    return Image::fromPremultiplied(width, rows, std::move(out), image.scale());
}

// ---------------------------------------------------------------- the scroll view inside

/// Hands the end of a touch that did not drag to the row.
class CoverFlowView::Scroller : public ScrollView {
public:
    Scroller(const Rect& frame, CoverFlowView* owner) : ScrollView(frame), m_owner(owner) {}
    void touchesEnded(const TouchSet& touches, const Event& event) override {
        // The scroll view finishes its own handling first; the row asks dragged() only afterwards.
        ScrollView::touchesEnded(touches, event);
        if (m_owner)
            m_owner->tapEnded(touches, event);
    }
    bool dragged() const { return touchWasDrag(); }
    // Not owning: the row holds the scroller, so a shared pointer back would keep both alive. Null
    // once the row is gone.
    CoverFlowView* m_owner;
};

// Translates the scroll view's callbacks into selection and settling. A finger taking hold, or the
// end of a scroll animation, lets the selection follow the offset again.
class CoverFlowView::ScrollHandler : public ScrollViewDelegate {
public:
    explicit ScrollHandler(CoverFlowView* owner) : m_owner(owner) {}
    void scrollViewDidScroll(ScrollView&) override {
        if (m_owner)
            m_owner->scrolled();
    }
    void scrollViewWillBeginDragging(ScrollView&) override {
        if (m_owner)
            m_owner->m_centering = false;
    }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override {
        if (m_owner)
            m_owner->m_centering = false;
    }
    // When the row will go on decelerating, settling now would cut that short, so it is left to
    // scrollViewDidEndDecelerating.
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override {
        if (m_owner && !willDecelerate)
            m_owner->settle();
    }
    void scrollViewDidEndDecelerating(ScrollView&) override {
        if (m_owner)
            m_owner->settle();
    }
    CoverFlowView* m_owner;
};

// ---------------------------------------------------------------- the row

CoverFlowView::CoverFlowView(const Rect& frame) : View(frame) {
    setClipsToBounds(true);
    auto scroller = std::make_shared<Scroller>(bounds(), this);
    scroller->setBackgroundColor(Color::clear());
    scroller->setOpaque(false);
    scroller->setShowsHorizontalScrollIndicator(false);
    scroller->setShowsVerticalScrollIndicator(false);
    scroller->setDecelerationRate(ScrollView::kDecelerationFast);
    scroller->setDelaysContentTouches(false);
    // With a single cover the content is no wider than the view, and the row should still give
    // under the finger.
    scroller->setAlwaysBounceHorizontal(true);
    m_scrollView = scroller;
    // The row keeps its own reference because the destructor needs the handler to clear its owner.
    m_handler = std::make_shared<ScrollHandler>(this);
    m_scrollView->setDelegate(m_handler);
    addSubview(m_scrollView);
}

CoverFlowView::~CoverFlowView() {
    // The scroll view may outlive the row for a moment (a touch holding it): it must not call back.
    m_handler->m_owner = nullptr;
    static_cast<Scroller&>(*m_scrollView).m_owner = nullptr;
}

void CoverFlowView::setDefaultImage(Image::Ptr image) {
    m_defaultImage = std::move(image);
    // Covers still waiting for a picture change at once; those with an entry in m_images keep
    // theirs.
    for (auto& [index, cover] : m_covers)
        if (!m_images.count(index))
            cover->setCoverImage(m_defaultImage);
}

void CoverFlowView::setNumberOfCovers(int count) {
    m_count = std::max(0, count);
    for (auto it = m_images.begin(); it != m_images.end();)
        it = it->first >= m_count ? m_images.erase(it) : std::next(it);
    const Size size = bounds().size;
    // One spacing for each cover after the first, so the largest offset is that of the last cover.
    // Ten covers at spacing 100 in a view 480 wide give 480 + 900 = 1380, and 1380 - 480 = 900 is
    // offsetOf(9).
    m_scrollView->setContentSize({size.width + m_spacing * float(std::max(0, m_count - 1)), size.height});
    // Reselects when the old choice fell off the end or when covers first appear. Going from 10
    // covers to 4 with 7 selected clamps to 3, and -1 becomes 0.
    if (m_selected >= m_count || (m_selected < 0 && m_count > 0))
        setSelectedCover(m_selected);
    else if (m_count == 0)
        m_selected = -1;
    layoutCovers();
}

void CoverFlowView::setSelectedCover(int index) {
    const int clamped = m_count == 0 ? -1 : std::clamp(index, 0, m_count - 1);
    if (clamped == m_selected)
        return;
    // Stored before the delegate is told, so that a call back into the row sees the new selection.
    // Becoming -1 is not announced.
    m_selected = clamped;
    if (auto tell = m_delegate.selectionChanged) // a copy: the delegate may be replaced while told
        if (m_selected >= 0)
            tell(*this, m_selected);
}

void CoverFlowView::centerOnSelectedCover(bool animated) {
    if (m_selected < 0)
        return;
    const float target = offsetOf(m_selected);
    // Set only when there is a real distance to animate over. Otherwise no end of animation could
    // be relied on to clear it, and the selection would stop following the scroll.
    m_centering = animated && std::fabs(m_scrollView->contentOffset().x - target) > 0.5f;
    m_scrollView->setContentOffset({target, 0}, animated);
    layoutCovers();
}

void CoverFlowView::setImage(Image::Ptr image, int index) {
    // A picture that arrives after the row has shrunk is dropped, and a null one leaves the
    // placeholder in place.
    if (index < 0 || index >= m_count || !image)
        return;
    m_images[index] = image;
    auto cover = m_covers.find(index);
    if (cover != m_covers.end())
        cover->second->setCoverImage(image);
}

Image::Ptr CoverFlowView::imageAt(int index) const {
    auto it = m_images.find(index);
    return it == m_images.end() ? nullptr : it->second;
}

std::shared_ptr<CoverFlowCover> CoverFlowView::selectedCoverView() const {
    auto it = m_covers.find(m_selected);
    return it == m_covers.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CoverFlowCover>> CoverFlowView::onscreenCovers() const {
    std::vector<std::shared_ptr<CoverFlowCover>> out;
    for (const auto& [index, cover] : m_covers)
        out.push_back(cover);
    return out;
}

std::shared_ptr<CoverFlowCover> CoverFlowView::findCoverOnscreen(const View* view) const {
    // Climbs through the superviews, so a view inside a cover, such as its reflection, leads to
    // that cover.
    for (; view; view = view->superview())
        for (const auto& [index, cover] : m_covers)
            if (cover.get() == view)
                return cover;
    return nullptr;
}

std::shared_ptr<CoverFlowCover> CoverFlowView::coverAtPoint(Point point) const {
    // Front-most first: the scroll view's subviews are kept in depth order.
    const auto& children = m_scrollView->subviews();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto cover = findCoverOnscreen(it->get());
        if (!cover || cover->alpha() < 0.01f || cover->isHidden())
            continue;
        // Tested in the cover's own coordinates against its bounds, which leave out the reflection
        // below.
        const Point local = convertPointToView(point, cover.get());
        if (cover->bounds().contains(local))
            return cover;
    }
    return nullptr;
}

void CoverFlowView::scrolled() {
    if (m_count == 0)
        return;
    if (m_centering) {
        layoutCovers(); // scrolling to the chosen cover: the covers passed on the way stay unselected
        return;
    }
    // At spacing 100 an offset of 149 gives cover 1 and 150 gives cover 2. Bouncing past the
    // start, -60 rounds to -1, which setSelectedCover clamps to 0.
    const int nearest = int(std::lround(m_scrollView->contentOffset().x / m_spacing));
    setSelectedCover(nearest);
    layoutCovers();
}

void CoverFlowView::settle() {
    if (m_selected < 0)
        return;
    centerOnSelectedCover(true);
}

void CoverFlowView::tapEnded(const TouchSet& touches, const Event& event) {
    auto* scroller = static_cast<Scroller*>(m_scrollView.get());
    // True only during the call below, so that overrides of touchesEnded can ask wasSingleTap().
    // An end of touch that reaches the row by another way is not taken for a tap.
    m_singleTap = !scroller->dragged() && !touches.empty() && touches.front()->tapCount() == 1;
    touchesEnded(touches, event);
    m_singleTap = false;
}

void CoverFlowView::touchesEnded(const TouchSet& touches, const Event&) {
    if (!m_singleTap || touches.empty())
        return;
    auto cover = coverAtPoint(touches.front()->locationInView(this));
    if (!cover)
        return;
    setSelectedCover(cover->number());
    centerOnSelectedCover(true);
}

void CoverFlowView::layoutCovers() {
    // A nested call would change m_covers under the loops below, so it returns at once.
    if (m_layingOut)
        return;
    m_layingOut = true;
    const Size size = bounds().size;
    // In content coordinates. In a view 480 wide at offset 500 the middle is 740 and the reach 240
    // + 80 = 320, which keeps covers 2 to 8.
    const float middle = m_scrollView->contentOffset().x + size.width / 2;
    // Covers whose centre lies within half a screen and half a cover of the middle are on screen (a
    // side cover is narrower than half a cover and moved outwards by less than that).
    const float reach = size.width / 2 + m_coverSize.width / 2;
    for (auto it = m_covers.begin(); it != m_covers.end();) {
        const float x = offsetOf(it->first) + size.width / 2;
        if (it->first >= m_count || std::fabs(x - middle) > reach) {
            it->second->removeFromSuperview();
            it = m_covers.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<int> wanted;
    for (int i = 0; i < m_count; ++i)
        if (std::fabs(offsetOf(i) + size.width / 2 - middle) <= reach && !m_covers.count(i))
            wanted.push_back(i);
    for (int i : wanted) {
        auto cover = std::make_shared<CoverFlowCover>(i, m_coverSize, kRestingPosition);
        cover->setCoverImage(m_images.count(i) ? m_images[i] : m_defaultImage);
        m_covers[i] = cover;
        m_scrollView->addSubview(cover);
    }

    std::vector<std::pair<float, CoverFlowCover*>> depth;
    for (auto& [index, cover] : m_covers) {
        const float natural = offsetOf(index) + size.width / 2;
        const float d = (natural - middle) / m_spacing; // covers from the middle, signed
        // The effect grows over one spacing and then stays. Halfway, at d = -0.5, the scale is
        // 0.83, the squeeze 0.93 and the shift 16 points to the left.
        const float near = std::min(std::fabs(d), 1.0f);
        const float scale = 1.0f - (1.0f - kSideScale) * near;
        const float squeeze = 1.0f - (1.0f - kSideSqueeze) * near;
        const float shift = (d < 0 ? -1.0f : 1.0f) * kSideShift * near;
        cover->setCenter({natural + shift, size.height / 2 + cover->verticalRestingPosition()});
        cover->setTransform(AffineTransform::scale(scale * squeeze, scale));
        depth.emplace_back(std::fabs(d), cover.get());
    }
    // The middle cover in front, the others behind it by their distance.
    std::sort(depth.begin(), depth.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Farthest first, each brought to the front in turn, so the nearest ends on top. coverAtPoint
    // relies on this order.
    for (auto& [distance, cover] : depth)
        m_scrollView->bringSubviewToFront(cover);
    // Cleared before the requests, so that an answer may lay the row out again. Each index is
    // checked anew below because such an answer can drop covers or bring pictures.
    m_layingOut = false;

    // Pictures are asked for after the layout, so that an answer given at once finds its cover.
    if (auto ask = m_dataSource.requestCover) // a copy: the data source may be replaced while asked
        for (int i : wanted)
            if (m_covers.count(i) && !m_images.count(i))
                ask(*this, i);
}

} // namespace platform::ui
