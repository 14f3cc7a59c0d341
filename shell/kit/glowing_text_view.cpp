/*
 * Draws a string centred in its rectangle with a blurred shadow as the glow. The setters here
 * store a value and request a redraw; none of them resizes the view, so the owner must give it a
 * frame that fits the text.
 */
#include "shell/kit/glowing_text_view.h"

#include "platform/ui/canvas.h"

namespace ui = platform::ui;

GlowingTextView::GlowingTextView(const ui::Rect& frame, const ui::Font& font) : View(frame), m_font(font) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    setUserInteractionEnabled(false);
}

void GlowingTextView::setText(const std::string& text) {
    m_text = text;
    setNeedsDisplay();
}

void GlowingTextView::setTextColor(const ui::Color& color) {
    m_textColor = color;
    setNeedsDisplay();
}

void GlowingTextView::setShadowColor(const ui::Color& color) {
    m_shadowColor = color;
    setNeedsDisplay();
}

void GlowingTextView::setShadowOffset(ui::Size offset) {
    m_shadowOffset = offset;
    setNeedsDisplay();
}

void GlowingTextView::setFont(const ui::Font& font) {
    m_font = font;
    setNeedsDisplay();
}

void GlowingTextView::drawRect(ui::Canvas& canvas, const ui::Rect& rect) {
    if (m_text.empty())
        return;
    // The stored offset has y pointing down and the canvas takes y up, so (0, 2) is passed as (0,
    // -2).
    canvas.setShadow({m_shadowOffset.width, -m_shadowOffset.height}, m_blur, m_shadowColor);
    // Grouping the text in a layer makes the glow follow the finished line as a whole.
    canvas.beginTransparencyLayer();
    canvas.drawText(m_text, rect, m_font, m_textColor, ui::TextAlignment::Center, ui::LineBreakMode::CharacterWrap);
    canvas.endTransparencyLayer();
}
