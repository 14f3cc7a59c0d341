#pragma once
// A rounded, glossy count badge.

#include "platform/ui/canvas.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/view.h"

#include <memory>
#include <string>

/// A red rounded badge with a white stroke, a gloss and a drop shadow around a short text (the main
/// menu's count of new games). It sizes itself around its centre when the text changes.
class BadgeView : public platform::ui::View {
public:
    using Ptr = std::shared_ptr<BadgeView>;
    using Size = platform::ui::Size;

    /// A badge made with a zero frame and the text; callers set its centre afterwards.
    static Ptr standardBadgeWithText(const std::string& text);

    explicit BadgeView(const platform::ui::Rect& frame);

    /// Room taken by the shadow and the stroke for these values (points). With b = blur ÷ 2 rounded
    /// half away from zero and (sx, sy) the shadow offset: width = (sx = 0 ? 0 : b) + sx + 2b, height =
    /// 2b + (sy = 0 ? 0 : b) + sy + stroke.
    static Size additionalSize(float blur, Size shadowOffset, float strokeSize);
    /// The badge's size for a text of `textSize`: (max(2r, tw + r) + aw) × (max(2r, th) + ah).
    static Size badgeSize(Size textSize, float cornerRadius, Size additional);
    /// Where the body starts inside the badge: left inset b when sx = 0, 0 when sx > 0, 3b + |sx| when
    /// sx < 0; the top inset likewise from sy, plus the stroke size.
    static platform::ui::Point bodyInset(float blur, Size shadowOffset, float strokeSize);

    Size additionalSize() const { return additionalSize(m_blur, m_shadowOffset, m_strokeSize); }
    /// Takes the size for the current text around the unchanged centre.
    void recalculateFrame();

    const std::string& text() const { return m_text; }
    void setText(const std::string& text);
    platform::ui::Color fillColor() const { return m_fillColor; }
    void setFillColor(const platform::ui::Color& color);
    platform::ui::Color strokeColor() const { return m_strokeColor; }
    void setStrokeColor(const platform::ui::Color& color);
    const platform::ui::Font& font() const { return m_font; }

    void drawRect(platform::ui::Canvas& canvas, const platform::ui::Rect& rect) override;

private:
    Size m_shadowOffset{0, 4};
    float m_blur = 10;
    float m_cornerRadius = 12;
    float m_strokeSize = 4;
    platform::ui::Color m_strokeColor = platform::ui::Color::white();
    platform::ui::Color m_fillColor = platform::ui::Color::red();
    platform::ui::Font m_font;
    std::string m_text;
};
