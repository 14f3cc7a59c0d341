/*
 * Hands every hit to the first subview itself, even when one of its children was hit.
 */
#include "menus/new_awards/scroll_view_container.h"

namespace ui = platform::ui;

ui::View* ScrollViewContainer::hitTest(ui::Point point, const ui::Event* event) {
    ui::View* hit = View::hitTest(point, event);
    if (!hit || subviews().empty())
        return hit;
    return subviews().front().get();
}
