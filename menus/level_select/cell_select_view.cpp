/*
 * Paints one translucent band on an otherwise clear, non-opaque view, so what lies beneath shows
 * around and through it.
 */
#include "menus/level_select/cell_select_view.h"

#include "platform/ui/canvas.h"

namespace ui = platform::ui;

CellSelectView::CellSelectView(const ui::Rect& frame) : View(frame) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
}

void CellSelectView::drawRect(ui::Canvas& canvas, const ui::Rect&) {
    canvas.setAlpha(0.5f);
    canvas.setFillColor(ui::Color::black());
    canvas.fillRect(ui::Rect(24, 2, 245, 49));
}
