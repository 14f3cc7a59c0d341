/*
 * Finds the span of a label's line from its measured text and strokes it, the shadow copy first so
 * that the text-coloured line lies over it.
 */
#include "menus/about/underline_label.h"

namespace ui = platform::ui;

ui::Rect UnderlineLabel::underline() const {
    const ui::Size text = font().sizeOfText(this->text(), {99999, 99999}, lineBreakMode());
    const bool centred = textAlignment() == ui::TextAlignment::Center;
    // In bounds 200 wide, a centred text 120 wide starts its line at (200 - 120) / 2 = 40; a text
    // wider than the bounds gives a negative start, so the line overhangs both sides equally.
    const float x = centred ? (bounds().width() - text.width) / 2 : 0;
    return ui::Rect(x, text.height, text.width, 0);
}

void UnderlineLabel::drawRect(ui::Canvas& canvas, const ui::Rect&) {
    // The text itself is drawn over this by the label.
    const ui::Rect line = underline();
    if (line.width() <= 0)
        return;
    canvas.setLineWidth(kLineWidth);
    auto stroke = [&](const ui::Color& colour, float dx, float dy) {
        canvas.setStrokeColor(colour);
        canvas.beginPath();
        canvas.moveTo({line.minX() + dx, line.y() + dy});
        canvas.lineTo({line.minX() + line.width() + dx, line.y() + dy});
        canvas.strokePath();
    };
    if (std::optional<ui::Color> shadow = shadowColor()) {
        const bool centred = textAlignment() == ui::TextAlignment::Center;
        stroke(*shadow, centred ? shadowOffset().width : 0, shadowOffset().height);
    }
    stroke(textColor(), 0, 0);
}
