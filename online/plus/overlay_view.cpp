/*
 * Lays out the overlay as a dimming layer with a board above it, and reports taps on the board
 * through onTab and onDone. A tap changes nothing here by itself: the owner answers by calling
 * setPage, which swaps the content and marks the tab. The two animations move the board by 320,
 * the height of the view.
 */
#include "online/plus/overlay_view.h"

#include "online/plus/kit_look.h"

namespace plus {

using namespace platform::ui;

OverlayView::OverlayView() : View({0, 0, 480, 320}) {
    setBackgroundColor(Color::clear());
    m_dim = std::make_shared<View>(bounds());
    m_dim->setBackgroundColor(Color(0.05f, 0.08f, 0.08f, 0.6f));
    addSubview(m_dim);

    m_board = std::make_shared<View>(kBoardFrame);
    m_board->setBackgroundColor(Color::clear());
    auto art = std::make_shared<ImageView>(Rect(0, 0, kBoardFrame.width(), kBoardFrame.size.height));
    if (auto image = kitImage("board"))
        art->setImage(image);
    m_board->addSubview(art);
    m_board->addSubview(makeKitLabel({18, 12, 90, 32}, "Plus+", kitBoldFont(24)));

    // Same order as OverlayTab, because the index is cast to a tab here and back to an index in
    // tabButton and setPage.
    const char* titles[] = {"Me", "Awards", "Leaderboards"};
    // Each tab as wide as its title needs: the long "Leaderboards" gets the room "Me" does not use.
    const Rect frames[] = {{112, 13, 60, 30}, {176, 13, 80, 30}, {260, 13, 122, 30}};
    for (int i = 0; i < 3; ++i) {
        m_tabs[i] = makeKitButton(frames[i], titles[i]);
        const auto tab = static_cast<OverlayTab>(i);
        m_tabs[i]->addTarget(this, [this, tab](Control&) {
            if (onTab)
                onTab(tab);
        }, ControlEventTouchUpInside);
        m_board->addSubview(m_tabs[i]);
    }
    m_done = makeKitButton({386, 13, 56, 30}, "Done");
    m_done->addTarget(this, [this](Control&) {
        if (onDone)
            onDone();
    }, ControlEventTouchUpInside);
    m_board->addSubview(m_done);
    addSubview(m_board);
}

std::shared_ptr<Button> OverlayView::tabButton(OverlayTab tab) const {
    // None has the value 3, one past the end of m_tabs.
    return tab == OverlayTab::None ? nullptr : m_tabs[static_cast<int>(tab)];
}

// A null page empties the content area, and OverlayTab::None matches no index, so no tab stays
// selected.
void OverlayView::setPage(std::shared_ptr<View> page, OverlayTab tab) {
    if (m_page)
        m_page->removeFromSuperview();
    m_page = std::move(page);
    if (m_page) {
        m_page->setFrame(kContentFrame);
        m_board->addSubview(m_page);
    }
    for (int i = 0; i < 3; ++i)
        m_tabs[i]->setSelected(static_cast<int>(tab) == i);
}

void OverlayView::animateIn(double seconds, std::function<void()> done) {
    // The resting place is read from the board itself, so the board must be in place when this is
    // called. Its centre then goes from y 480 to 160.
    const Point home = m_board->center();
    m_dim->setAlpha(0);
    m_board->setCenter({home.x, home.y + 320});
    View::animate(seconds, [&] {
        m_dim->setAlpha(1);
        m_board->setCenter(home);
    }, [done = std::move(done)](bool) {
        if (done)
            done();
    }, 0, AnimationCurve::EaseOut);
}

void OverlayView::animateOut(double seconds, std::function<void()> done) {
    const Point home = m_board->center();
    // Taps are refused from the start of the slide. Nothing in this class turns them on again or
    // moves the board back.
    setUserInteractionEnabled(false);
    View::animate(seconds, [&] {
        m_dim->setAlpha(0);
        m_board->setCenter({home.x, home.y + 320});
    }, [done = std::move(done)](bool) {
        if (done)
            done();
    }, 0, AnimationCurve::EaseIn);
}

} // namespace plus
