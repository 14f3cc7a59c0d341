/*
 * Turns a tap on the selected cover into a delegate call and animates the row into and out of
 * detail mode. Entering blocks touches at once, and they return only when the exit animation
 * stops, so the row cannot be scrolled or tapped in between. Both directions share fadeChildren()
 * and moveSelected().
 */
#include "online/library/vantrel_library_view.h"

namespace ui = platform::ui;

void VantrelLibraryView::enterDetailMode() {
    setUserInteractionEnabled(false);
    // Centred without animation first, because moveSelected() works out the corner from the scroll
    // offset.
    centerOnSelectedCover(false);
    fadeChildren(0);
    moveSelected(true);
}

void VantrelLibraryView::exitDetailMode() {
    std::weak_ptr<ui::View> weak = ptr();
    ui::View::beginAnimations("wrapper");
    ui::View::setAnimationDuration(kExitDuration);
    // Held weakly: the row may be gone before the animation stops.
    ui::View::setAnimationDidStop([weak](const std::string&, bool, const std::any&) {
        if (auto self = weak.lock())
            self->setUserInteractionEnabled(true);
    });
    fadeChildren(1);
    moveSelected(false);
    ui::View::commitAnimations();
}

void VantrelLibraryView::fadeChildren(float alpha) {
    auto selected = selectedCoverView();
    ui::View::beginAnimations("fadeChildren");
    ui::View::setAnimationDuration(kFadeDuration);
    for (auto& cover : onscreenCovers())
        if (cover != selected)
            cover->setAlpha(alpha);
    ui::View::commitAnimations();
}

void VantrelLibraryView::moveSelected(bool toCorner) {
    auto cover = selectedCoverView();
    if (!cover)
        return;
    const float offsetX = scrollView().contentOffset().x;
    ui::View::beginAnimations("moveSelected");
    ui::View::setAnimationDuration(kMoveDuration);
    if (toCorner) {
        const ui::Size size = cover->frame().size;
        // Scaling keeps the centre, so the centre sits half the scaled size in from a 30 by 25
        // margin. A cover 200 wide gets its centre at 30 + 60 = 90 and, drawn 120 wide, its left
        // edge at 30.
        cover->setCenter({offsetX + 30 + 0.3f * size.width, 25 + 0.3f * size.height});
        cover->setTransform(ui::AffineTransform::scale(kDetailScale, kDetailScale));
    } else {
        cover->setCenter({offsetX + bounds().width() / 2, bounds().height() / 2 + cover->verticalRestingPosition()});
        cover->setTransform(ui::AffineTransform::identity());
    }
    ui::View::commitAnimations();
}

void VantrelLibraryView::touchesEnded(const ui::TouchSet& touches, const ui::Event& event) {
    if (wasSingleTap() && !touches.empty()) {
        auto cover = coverAtPoint(touches.front()->locationInView(this));
        if (cover && cover->number() == selectedIndex() && selectedIndex() >= 0) {
            // A copy: the owner may be replaced while told.
            if (auto tell = m_libraryDelegate.selectedItemTapped)
                tell(selectedIndex());
            // Returning here keeps the row's own tap handling from acting on the same touch.
            return;
        }
    }
    CoverFlowView::touchesEnded(touches, event);
}
