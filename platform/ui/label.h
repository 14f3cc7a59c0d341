#pragma once

#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/view.h"

#include <optional>
#include <string>

namespace platform::ui {

/// How a label whose font shrank keeps its text in place.
enum class BaselineAdjustment { AlignBaselines, AlignCenters, None };

/// Read-only text: font, colours, optional shadow, alignment, a number of lines, line breaking,
/// shrinking to fit the width. The text is centred vertically in the bounds. Takes no touches.
class Label : public View {
public:
    explicit Label(const Rect& frame = {});

    const std::string& text() const { return m_text; }
    void setText(std::string text);
    const Font& font() const { return m_font; }
    void setFont(const Font& font);
    Color textColor() const { return m_textColor; }
    void setTextColor(const Color& c);
    Color highlightedTextColor() const { return m_highlightedTextColor; }
    void setHighlightedTextColor(const Color& c);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on);
    /// Shadow colour, or none.
    std::optional<Color> shadowColor() const { return m_shadowColor; }
    void setShadowColor(std::optional<Color> c);
    Size shadowOffset() const { return m_shadowOffset; } ///< points, y down
    void setShadowOffset(Size s);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment a);
    int numberOfLines() const { return m_lines; } ///< 0: as many as needed
    void setNumberOfLines(int n);
    LineBreakMode lineBreakMode() const { return m_lineBreak; }
    void setLineBreakMode(LineBreakMode m);
    bool adjustsFontSizeToFitWidth() const { return m_adjusts; }
    void setAdjustsFontSizeToFitWidth(bool on);
    float minimumFontSize() const { return m_minimumFontSize; }
    void setMinimumFontSize(float s);
    BaselineAdjustment baselineAdjustment() const { return m_baseline; }
    void setBaselineAdjustment(BaselineAdjustment b) { m_baseline = b; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on);

    /// The font size the text is drawn at (smaller than the font's when shrunk to fit).
    float drawnFontSize() const;
    Size sizeThatFits(Size size) const override;
    void drawContent(Compositor& compositor, float alpha) override;

private:
    void changed();
    Image::Ptr render(float scale);

    std::string m_text;
    Font m_font;
    Color m_textColor = Color::black();
    Color m_highlightedTextColor = Color::black();
    bool m_highlighted = false;
    std::optional<Color> m_shadowColor;
    Size m_shadowOffset{0, -1};
    TextAlignment m_alignment = TextAlignment::Left;
    int m_lines = 1;
    LineBreakMode m_lineBreak = LineBreakMode::TruncateTail;
    bool m_adjusts = false;
    float m_minimumFontSize = 0;
    BaselineAdjustment m_baseline = BaselineAdjustment::AlignBaselines;
    bool m_enabled = true;
    Image::Ptr m_cache;
    Size m_cacheSize;
    float m_cacheScale = 0;
};

} // namespace platform::ui
