/*
 * Shows a title, an image and a background that depend on the control's state, and gives feedback
 * to touch. The title, colour and image setters write per-state maps and then call refresh(),
 * which looks up the values for the current state, hands them to the label and the image view and
 * lays both out. Background and glow belong to no subview: drawContent() paints them and looks the
 * background up again at each draw. Changes of insets only ask for a new layout.
 */
#include "platform/ui/button.h"

#include "platform/ui/canvas.h"
#include "platform/ui/compositor.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

// A soft white disc, the glow shown under a finger on buttons that ask for it.
Image::Ptr glowImage() {
    // Built on the first call and kept, so later calls share one image.
    static Image::Ptr image = [] {
        const int n = 40;
        std::vector<std::uint8_t> px(n * n * 4);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                float d = std::hypot(x + 0.5f - n / 2.f, y + 0.5f - n / 2.f) / (n / 2.f);
                float a = std::clamp(1 - d, 0.f, 1.f);
                // Squaring makes the glow fall off faster towards the rim. The four middle pixels
                // have d of about 0.035, so a = 0.965 * 0.965 * 0.9 = 0.837, stored as 214. In the
                // corners d is above 1 and the clamp makes them transparent.
                a = a * a * 0.9f;
                auto v = std::uint8_t(std::lround(a * 255));
                // Premultiplied white has the same value in all four channels, so one fill writes
                // the whole pixel.
                std::fill_n(&px[std::size_t(y * n + x) * 4], 4, v);
            }
        return Image::fromPremultiplied(n, n, std::move(px));
    }();
    return image;
}

// The light information button: a white ring with an "i".
Image::Ptr infoImage() {
    static Image::Ptr image = [] {
        Canvas c({18, 19}, 2);
        c.setStrokeColor(Color::white());
        c.setLineWidth(1.6f);
        c.beginPath();
        // The stroke lies half outside the ellipse, 0.8 points, so the ring spans 0.2 to 17.8
        // across and 0.7 to 18.3 down and just fits the 18 by 19 canvas.
        c.addEllipseInRect(Rect(1, 1.5f, 16, 16));
        c.strokePath();
        c.setFillColor(Color::white());
        c.fillEllipseInRect(Rect(7.9f, 4.6f, 2.2f, 2.2f));
        c.fillRect(Rect(8.1f, 8, 1.8f, 6.5f));
        return c.makeImage();
    }();
    return image;
}

} // namespace

// An InfoLight button takes only the origin of the given frame; its size is fixed. The maps are
// filled directly, so the one refresh() at the end, when both subviews exist, covers everything.
Button::Button(const Rect& frame, Type type)
    : Control(type == Type::InfoLight ? Rect(frame.x(), frame.y(), 18, 19) : frame), m_type(type),
      m_titleLabel(std::make_shared<Label>()), m_imageView(std::make_shared<ImageView>()) {
    m_titleLabel->setBackgroundColor(Color::clear());
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setFont(Font::boldSystemFont(15));
    m_titleLabel->setLineBreakMode(LineBreakMode::TruncateMiddle);
    m_titleLabel->setShadowOffset({0, 0});
    addSubview(m_imageView);
    addSubview(m_titleLabel);
    setOpaque(false);
    m_titleColors[ControlState::Normal] = Color::white();
    if (type == Type::InfoLight) {
        m_images[ControlState::Normal] = infoImage();
        m_glow = true;
    }
    refresh();
}

// Tries the exact state, then Normal, and returns a copy, or nothing when neither has an entry. A
// stored null image is still an entry: it is returned as null and stops the fallback to Normal.
template <class T> std::optional<T> Button::pick(const std::map<ControlState, T>& m, ControlState s) {
    auto it = m.find(s);
    if (it != m.end())
        return it->second;
    it = m.find(ControlState::Normal);
    if (it != m.end())
        return it->second;
    return std::nullopt;
}

void Button::setTitle(const std::string& title, ControlState s) {
    m_titles[s] = title;
    refresh();
}
std::string Button::titleForState(ControlState s) const {
    return pick(m_titles, s).value_or("");
}
void Button::setTitleColor(const Color& c, ControlState s) {
    m_titleColors[s] = c;
    refresh();
}
Color Button::titleColorForState(ControlState s) const {
    return pick(m_titleColors, s).value_or(Color::white());
}
void Button::setTitleShadowColor(const Color& c, ControlState s) {
    m_shadowColors[s] = c;
    refresh();
}
void Button::setImage(Image::Ptr image, ControlState s) {
    m_images[s] = std::move(image);
    refresh();
}
Image::Ptr Button::imageForState(ControlState s) const {
    return pick(m_images, s).value_or(nullptr);
}
void Button::setBackgroundImage(Image::Ptr image, ControlState s) {
    m_backgrounds[s] = std::move(image);
    refresh();
}
Image::Ptr Button::backgroundImageForState(ControlState s) const {
    return pick(m_backgrounds, s).value_or(nullptr);
}
void Button::setContentEdgeInsets(const EdgeInsets& e) {
    m_contentInsets = e;
    setNeedsLayout();
}
void Button::setTitleEdgeInsets(const EdgeInsets& e) {
    m_titleInsets = e;
    setNeedsLayout();
}
void Button::setImageEdgeInsets(const EdgeInsets& e) {
    m_imageInsets = e;
    setNeedsLayout();
}

// The base class must take the new flag first, because refresh() reads state() to choose what to
// show.
void Button::setHighlighted(bool h) {
    Control::setHighlighted(h);
    refresh();
}
void Button::setEnabled(bool e) {
    Control::setEnabled(e);
    refresh();
}
void Button::setSelected(bool s) {
    Control::setSelected(s);
    refresh();
}

void Button::refresh() {
    ControlState s = state();
    m_titleLabel->setText(titleForState(s));
    m_titleLabel->setTextColor(titleColorForState(s));
    auto shadow = pick(m_shadowColors, s);
    m_titleLabel->setShadowColor(shadow);
    m_imageView->setImage(imageForState(s));
    // Layout measures the label's text and the view's image, so it has to come after both are set.
    layoutSubviews();
    contentChanged();
}

// For example, without insets, bounds of 100 by 40, an image of 20 by 20 and a title of 30 by 18
// give total = 50 and x = 25. The image lands at (25, 10) and the title at (45, 11).
void Button::layoutSubviews() {
    Rect content = bounds().inset(m_contentInsets);
    auto image = m_imageView->image();
    Size imageSize = image ? image->size() : Size{};
    Rect titleArea = content.inset(m_titleInsets);
    Size titleSize = m_titleLabel->text().empty() ? Size{} : m_titleLabel->sizeThatFits(titleArea.size);
    titleSize.width = std::min(titleSize.width, titleArea.width());
    // The width is capped to the area but the height is not: 60 in an area of 40 gives min(60,
    // max(40, 60)) = 60.
    titleSize.height =
        std::min(std::max(titleSize.height, 0.f), std::max(titleArea.height(), titleSize.height));
    // Image left of the title, the pair centred in the content rectangle.
    float total = imageSize.width + titleSize.width;
    float x = content.midX() - total / 2;
    Rect imageArea = content.inset(m_imageInsets);
    m_imageView->setFrame(Rect(std::round(x + m_imageInsets.left - m_imageInsets.right),
                               std::round(imageArea.midY() - imageSize.height / 2), imageSize.width,
                               imageSize.height));
    // Without an image the label gets the full width of the title area, so its own text alignment
    // places the title and x is not used.
    if (imageSize.width > 0) {
        m_titleLabel->setFrame(Rect(x + imageSize.width, titleArea.midY() - titleSize.height / 2,
                                    titleSize.width, titleSize.height));
    } else {
        // A title wrapped onto more lines than the area holds keeps them all, centred on the area, as
        // the phone's buttons draw it.
        const float height = std::max(titleArea.height(), titleSize.height);
        // An area from 0 to 40 with a title 60 high gives y = 20 - 30 = -10, so the label reaches
        // 10 points past both edges.
        m_titleLabel->setFrame(Rect(titleArea.x(), titleArea.midY() - height / 2, titleArea.width(), height));
    }
}

// Ignores the proposed size. Images come from the normal state, but the text is the one the label
// shows now. The background acts as a minimum: content of 60 by 30 over a background of 80 by 25
// gives 80 by 30.
Size Button::sizeThatFits(Size) const {
    auto bg = backgroundImageForState(ControlState::Normal);
    auto im = imageForState(ControlState::Normal);
    Size t = m_titleLabel->text().empty() ? Size{} : m_titleLabel->sizeThatFits({0, 0});
    float w = (im ? im->size().width : 0) + t.width + m_contentInsets.left + m_contentInsets.right;
    float h = std::max(im ? im->size().height : 0.f, t.height) + m_contentInsets.top + m_contentInsets.bottom;
    if (bg) {
        w = std::max(w, bg->size().width);
        h = std::max(h, bg->size().height);
    }
    return {w, h};
}

void Button::drawContent(Compositor& compositor, float alpha) {
    Rect b = presentation().bounds;
    // A background set for Highlighted is the feedback itself, so it is not darkened as well.
    bool darken = isHighlighted() && m_darken && !m_backgrounds.count(ControlState::Highlighted);
    if (auto bg = backgroundImageForState(state()))
        compositor.drawImage(*bg, b, alpha * (isEnabled() ? 1 : 0.5f), darken ? 0.6f : 1);
    m_imageView->setAlpha(isEnabled() ? 1 : 0.5f);
    if (isHighlighted() && m_glow) {
        auto glow = glowImage();
        // The glow is centred on the button's bounds, not on the touch position.
        compositor.drawImage(*glow, Rect(b.midX() - 20, b.midY() - 20, 40, 40), alpha);
    }
}

Rect Button::opaqueContentArea() const {
    // Disabled, the background is drawn at half alpha.
    auto bg = backgroundImageForState(state());
    // Must use the same image and bounds as drawContent(), or the area reported would not match
    // what is painted.
    return bg && isEnabled() ? bg->opaqueAreaDrawnOver(presentation().bounds) : Rect();
}

} // namespace platform::ui
