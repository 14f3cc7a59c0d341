/*
 * Lays out text, shrinks it if asked, and rasterises it into a picture that later draws reuse.
 * Setters that affect the look drop that picture through changed(), and drawContent renders a new
 * one when it is gone or when the bounds' size or the pixel scale differ. Measuring and rendering
 * both start from drawnFontSize, so a shrunken label is measured at the size it is drawn at.
 */
#include "platform/ui/label.h"

#include "platform/bitmap_context.h"
#include "platform/text_rasterizer.h"
#include "platform/ui/compositor.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

Label::Label(const Rect& frame) : View(frame), m_font(Font::systemFont(17)) {
    setUserInteractionEnabled(false);
    setBackgroundColor(Color::white());
    setOpaque(false);
}

void Label::changed() {
    // drawContent compares only size and scale, so a setter that alters the drawn text has to come
    // through here or the old picture stays on screen.
    m_cache.reset();
    setNeedsDisplay(); // subclasses may draw around the text
}

void Label::setText(std::string text) {
    if (text == m_text)
        return;
    m_text = std::move(text);
    changed();
}
void Label::setFont(const Font& font) {
    m_font = font;
    changed();
}
void Label::setTextColor(const Color& c) {
    m_textColor = c;
    changed();
}
void Label::setHighlightedTextColor(const Color& c) {
    m_highlightedTextColor = c;
    changed();
}
void Label::setHighlighted(bool on) {
    if (on != m_highlighted) {
        m_highlighted = on;
        changed();
    }
}
void Label::setShadowColor(std::optional<Color> c) {
    m_shadowColor = std::move(c);
    changed();
}
void Label::setShadowOffset(Size s) {
    m_shadowOffset = s;
    changed();
}
void Label::setTextAlignment(TextAlignment a) {
    m_alignment = a;
    changed();
}
void Label::setNumberOfLines(int n) {
    m_lines = std::max(0, n);
    changed();
}
void Label::setLineBreakMode(LineBreakMode m) {
    m_lineBreak = m;
    changed();
}
void Label::setAdjustsFontSizeToFitWidth(bool on) {
    m_adjusts = on;
    changed();
}
void Label::setMinimumFontSize(float s) {
    m_minimumFontSize = s;
    changed();
}
void Label::setEnabled(bool on) {
    m_enabled = on;
    changed();
}

float Label::drawnFontSize() const {
    if (!m_adjusts || !m_font.isValid() || m_text.empty())
        return m_font.pointSize();
    float width = bounds().width();
    // With no minimum set, text may shrink to a quarter of its size but not below 1: a 20 point
    // font stops at 5, a 3 point font at 1.
    float minSize = m_minimumFontSize > 0 ? m_minimumFontSize : std::max(1.f, m_font.pointSize() / 4);
    if (m_lines == 1)
        return fitFontSize(*m_font.face(), m_font.pointSize(), minSize, m_text, width);
    // Several lines: the widest unbreakable line must fit.
    float size = m_font.pointSize();
    // Lines are broken at the full size and each is fitted alone; the smallest result serves the
    // whole text, so fits of 17, 14 and 12 give 12.
    for (auto& line : m_font.layout(m_text, width, m_lineBreak, m_lines))
        size = std::min(size, fitFontSize(*m_font.face(), m_font.pointSize(), minSize, line, width));
    return size;
}

Size Label::sizeThatFits(Size size) const {
    Font f = m_font.withSize(drawnFontSize());
    // A one-line label passes 0 in place of the offered width, so its answer does not depend on
    // that width. Shrinking still goes by the current bounds.
    auto lines = f.layout(m_text, m_lines == 1 ? 0 : size.width, m_lineBreak, m_lines);
    float w = 0;
    for (auto& l : lines)
        w = std::max(w, f.sizeOfLine(l).width);
    return {std::ceil(w), std::ceil(float(lines.size()) * f.lineHeight())};
}

Image::Ptr Label::render(float scale) {
    Size b = bounds().size;
    if (m_text.empty() || !m_font.isValid() || b.width <= 0 || b.height <= 0)
        return nullptr;
    Font f = m_font.withSize(drawnFontSize());
    auto lines = f.layout(m_text, m_lines == 1 ? b.width : b.width, m_lineBreak, m_lines);
    // The first line is laid out again on its own, with Clip standing in for the two wrapping
    // modes, as there is no second line to wrap to.
    if (m_lines == 1 && !lines.empty())
        lines = f.layout(lines.front(), b.width,
                         m_lineBreak == LineBreakMode::WordWrap || m_lineBreak == LineBreakMode::CharacterWrap
                             ? LineBreakMode::Clip
                             : m_lineBreak,
                         1);
    // The 0.01 added to the quotient below saves a line that misses by a hair: a height of 40 over
    // 20.001 is 1.9999, which would otherwise floor to 1.
    float lh = f.lineHeight();
    // Lines that do not fit the height are dropped (at least one stays).
    auto fitting = std::size_t(std::max(1.f, std::floor(b.height / lh + 0.01f)));
    if (lines.size() > fitting)
        lines.resize(fitting);
    float blockHeight = float(lines.size()) * lh;
    // Whole points, and negative when the one line kept is taller than the label: height 10 with a
    // line of 20 gives -5, so the overflow is shared by top and bottom.
    float top = std::round((b.height - blockHeight) / 2);
    int w = int(std::ceil(b.width * scale)), h = int(std::ceil(b.height * scale));
    BitmapContext ctx(w, h);
    TextStyle style;
    style.size = f.pointSize() * scale;
    Color c = m_highlighted ? m_highlightedTextColor : m_textColor;
    // Applied after the highlight choice, so either colour is dimmed; the shadow keeps its own
    // alpha.
    if (!m_enabled)
        c = c.withAlpha(c.a * 0.5f);
    style.fill = {c.r, c.g, c.b, c.a};
    if (m_shadowColor && !m_shadowColor->isClear()) {
        style.shadowColor = {m_shadowColor->r, m_shadowColor->g, m_shadowColor->b, m_shadowColor->a};
        style.shadowOffsetX = m_shadowOffset.width * scale;
        style.shadowOffsetY = m_shadowOffset.height * scale;
        style.shadowBlur = 0;
    }
    TextAlign align = m_alignment == TextAlignment::Center  ? TextAlign::Center
                      : m_alignment == TextAlignment::Right ? TextAlign::Right
                                                            : TextAlign::Left;
    // Lines as far apart as in points: the face's own line height at the pixel size can round larger,
    // which would push the last line's descenders out of a label sized for its text.
    drawLines(ctx, *f.face(), style, lines, 0, top * scale, b.width * scale, align, lh * scale);
    // No scale is passed, so the picture counts one point per pixel: a 100 x 20 label at scale 2
    // yields 200 x 40. drawContent gives the target rectangle in points, which brings it back to
    // size.
    return Image::fromPremultiplied(w, h, ctx.takePixels());
}

void Label::drawContent(Compositor& compositor, float alpha) {
    Size b = bounds().size;
    // Text is rendered at a whole number of pixels per point, at least 1: 1.5 becomes 2 and 0.4
    // becomes 1.
    float scale = std::max(1.f, std::round(compositor.pixelsPerPoint()));
    if (!m_cache || m_cacheSize != b || m_cacheScale != scale) {
        m_cache = render(scale);
        m_cacheSize = b;
        m_cacheScale = scale;
    }
    if (m_cache)
        compositor.drawImage(*m_cache, Rect(presentation().bounds.origin, b), alpha);
}

} // namespace platform::ui
