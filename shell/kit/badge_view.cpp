/*
 * Sizes and draws a rounded badge around one line of text. A new text is measured, given room for
 * the shadow and stroke, and the view resized about its centre; a new colour only asks for a
 * redraw. Drawing takes the same extras off again to find the body, so the size and inset formulas
 * must change together.
 */
#include "shell/kit/badge_view.h"

#include "shell/kit/rounded_rect.h"

#include <algorithm>
#include <cmath>

namespace ui = platform::ui;

BadgeView::Ptr BadgeView::standardBadgeWithText(const std::string& text) {
    auto badge = std::make_shared<BadgeView>(ui::Rect());
    badge->setText(text);
    return badge;
}

BadgeView::BadgeView(const ui::Rect& frame) : View(frame), m_font(ui::Font::boldSystemFont(17)) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
}

// With the default blur 10, offset (0, 4) and stroke 4, b is 5: the width is 0 + 0 + 10 = 10 and
// the height 10 + 5 + 4 + 4 = 23.
ui::Size BadgeView::additionalSize(float blur, Size shadowOffset, float strokeSize) {
    float b = std::round(blur / 2); // halves away from zero
    float sx = shadowOffset.width, sy = shadowOffset.height;
    return {(sx == 0 ? 0 : b) + sx + 2 * b, 2 * b + (sy == 0 ? 0 : b) + sy + strokeSize};
}

// The minimum of 2r keeps the corner arcs from overlapping. With r = 12 and the default extras, a
// 10 × 21 text gives max(24, 22) + 10 = 34 by max(24, 21) + 23 = 47.
ui::Size BadgeView::badgeSize(Size textSize, float cornerRadius, Size additional) {
    return {std::max(2 * cornerRadius, textSize.width + cornerRadius) + additional.width,
            std::max(2 * cornerRadius, textSize.height) + additional.height};
}

// The defaults give (5, 4): of the 23 extra points in height, 4 lie above the body and 19 below
// it, where the shadow falls.
ui::Point BadgeView::bodyInset(float blur, Size shadowOffset, float strokeSize) {
    float b = std::round(blur / 2);
    auto inset = [b](float s) { return s == 0 ? b : s > 0 ? 0 : 3 * b + std::fabs(s); };
    return {inset(shadowOffset.width), inset(shadowOffset.height) + strokeSize};
}

void BadgeView::recalculateFrame() {
    ui::Size text = m_font.sizeOfLine(m_text);
    ui::Size size = badgeSize(text, m_cornerRadius, additionalSize());
    // Read before the bounds change and written back after it, so the badge grows evenly to both
    // sides.
    ui::Point centre = center();
    setBounds(ui::Rect(0, 0, size.width, size.height));
    setCenter(centre);
}

void BadgeView::setText(const std::string& text) {
    m_text = text;
    recalculateFrame();
    setNeedsDisplay();
}

void BadgeView::setFillColor(const ui::Color& color) {
    m_fillColor = color;
    setNeedsDisplay();
}

void BadgeView::setStrokeColor(const ui::Color& color) {
    m_strokeColor = color;
    setNeedsDisplay();
}

void BadgeView::drawRect(ui::Canvas& canvas, const ui::Rect& rect) {
    ui::Size extra = additionalSize();
    ui::Point inset = bodyInset(m_blur, m_shadowOffset, m_strokeSize);
    ui::Rect body(rect.x() + inset.x, rect.y() + inset.y, rect.width() - extra.width, rect.height() - extra.height);
    if (body.isEmpty())
        return;

    canvas.saveState();
    // The canvas's shadow offsets point up, as the platform's do.
    canvas.setShadow({m_shadowOffset.width, -m_shadowOffset.height}, m_blur, ui::Color::black());
    // The layer is composited as one picture, so the shadow falls once from the whole badge and
    // not from the text and gloss separately.
    canvas.beginTransparencyLayer();

    CGContextAddRoundedRect(canvas, body.x(), body.y(), body.width(), body.height(), m_cornerRadius);
    canvas.setFillColor(m_fillColor);
    canvas.fillPath();

    ui::Size text = m_font.sizeOfText(m_text, {body.width(), 0}, ui::LineBreakMode::Clip);
    float x = body.x() + (body.width() - text.width) / 2;
    float y = body.y() + (body.height() - text.height) / 2;
    // Whole-pixel text sizes of even parity would land between pixels: nudge them onto the grid.
    if (long(text.width) % 2 == 0)
        x += 0.5f;
    if (long(text.height) % 2 == 0)
        y -= 0.5f;
    canvas.drawText(m_text, ui::Rect(x, y, text.width + 1, text.height), m_font, m_strokeColor,
                    ui::TextAlignment::Left, ui::LineBreakMode::Clip);

    // The clip is confined to this inner state: the stroke straddles the body's edge and would
    // lose its outer half if the clip were still in force.
    canvas.saveState();
    CGContextAddRoundedRect(canvas, body.x(), body.y(), body.width(), body.height(), m_cornerRadius);
    canvas.clip();
    // The white reaches zero alpha at 0.7 of the height, so a 24-point body shows no gloss from
    // 16.8 points down.
    canvas.drawLinearGradient({ui::Color(1, 1, 1, 0.685f), ui::Color(1, 1, 1, 0.13f), ui::Color(1, 1, 1, 0.05f),
                               ui::Color(1, 1, 1, 0), ui::Color(1, 1, 1, 0)},
                              {0, 0.6f, 0.65f, 0.7f, 1.0f}, {body.midX(), body.minY()}, {body.midX(), body.maxY()});
    canvas.restoreState();

    CGContextAddRoundedRect(canvas, body.x(), body.y(), body.width(), body.height(), m_cornerRadius);
    canvas.setStrokeColor(m_strokeColor);
    canvas.setLineWidth(m_strokeSize);
    canvas.strokePath();

    canvas.endTransparencyLayer();
    canvas.restoreState();
}
