#pragma once

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/view.h"

#include <string>

/// One line of centred text drawn with a coloured glow (the scores of the level select and the room
/// score screen). Takes no touches.
class GlowingTextView : public platform::ui::View {
public:
    /// Black text, white glow of blur 5 at offset (0, 0), clear background.
    GlowingTextView(const platform::ui::Rect& frame, const platform::ui::Font& font);

    const std::string& text() const { return m_text; }
    void setText(const std::string& text);
    platform::ui::Color textColor() const { return m_textColor; }
    void setTextColor(const platform::ui::Color& color);
    platform::ui::Color shadowColor() const { return m_shadowColor; }
    void setShadowColor(const platform::ui::Color& color);
    platform::ui::Size shadowOffset() const { return m_shadowOffset; } ///< points, y down
    void setShadowOffset(platform::ui::Size offset);
    const platform::ui::Font& font() const { return m_font; }
    void setFont(const platform::ui::Font& font);
    float blur() const { return m_blur; }
    /// Takes effect at the next redraw.
    void setBlur(float blur) { m_blur = blur; }

    void drawRect(platform::ui::Canvas& canvas, const platform::ui::Rect& rect) override;

private:
    std::string m_text;
    platform::ui::Color m_textColor = platform::ui::Color::black();
    platform::ui::Color m_shadowColor = platform::ui::Color::white();
    platform::ui::Font m_font;
    platform::ui::Size m_shadowOffset{0, 0};
    float m_blur = 5;
};
