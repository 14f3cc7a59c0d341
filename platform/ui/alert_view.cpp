/*
 * Puts a dimming view over a window, with a centred box of labels and buttons in it. The box is
 * built on the first show; until then only the texts exist. A button's tap or a direct call leads
 * to the dismissal, which reports the click, fades the view if asked, then removes it and reports
 * the end. The visible flag makes a second show or a second dismissal do nothing.
 */
#include "platform/ui/alert_view.h"

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/label.h"
#include "platform/ui/layer.h"
#include "platform/ui/window.h"

#include <algorithm>

namespace platform::ui {

namespace {

constexpr float kPanelRadius = 10;

/// The alert's box: an opaque rounded panel with a dark outline and a light rim, so that nothing under
/// it shows through its text.
class AlertPanel : public View {
public:
    using View::View;

    void drawRect(Canvas& canvas, const Rect&) override {
        // Each shape is filled over the last, leaving a 1-point outline and a 2-point rim round
        // the face. The radii shrink by the same insets (10, 9, 7), so the corners stay parallel.
        const Rect outline(Point{}, bounds().size);
        const Rect rim = outline.inset({1, 1, 1, 1});
        const Rect face = rim.inset({2, 2, 2, 2});
        canvas.setFillColor(Color(0.02f, 0.04f, 0.12f));
        canvas.beginPath();
        canvas.addRoundedRect(outline, kPanelRadius);
        canvas.fillPath();
        canvas.setFillColor(Color(0.86f, 0.89f, 0.96f));
        canvas.beginPath();
        canvas.addRoundedRect(rim, kPanelRadius - 1);
        canvas.fillPath();
        canvas.saveState();
        canvas.beginPath();
        canvas.addRoundedRect(face, kPanelRadius - 3);
        canvas.clip();
        canvas.drawLinearGradient({Color(0.17f, 0.27f, 0.52f), Color(0.06f, 0.12f, 0.31f)}, {0, 1},
                                  {0, face.minY()}, {0, face.maxY()});
        // A soft sheen over the top, as on the game's plates.
        canvas.drawLinearGradient({Color(1, 1, 1, 0.14f), Color(1, 1, 1, 0)}, {0, 1}, {0, face.minY()},
                                  {0, face.minY() + 28});
        canvas.restoreState();
    }
};

} // namespace

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : View(Rect(0, 0, 480, 320)), m_title(std::move(title)), m_message(std::move(message)),
      m_delegate(std::move(delegate)) {
    // The cancel button goes in first and so gets index 0; without one m_cancelIndex stays -1 and
    // the other buttons count from 0.
    if (!cancelButtonTitle.empty()) {
        m_cancelIndex = 0;
        m_buttonTitles.push_back(std::move(cancelButtonTitle));
    }
    for (auto& t : otherButtonTitles)
        m_buttonTitles.push_back(std::move(t));
    setBackgroundColor(Color(0, 0, 0, 0.45f));
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
}

std::string AlertView::buttonTitleAtIndex(int index) const {
    return index >= 0 && index < numberOfButtons() ? m_buttonTitles[std::size_t(index)] : std::string();
}

std::shared_ptr<Button> AlertView::buttonAtIndex(int index) const {
    // build fills m_buttons, so before the first show this returns null for every index.
    return index >= 0 && index < int(m_buttons.size()) ? m_buttons[std::size_t(index)] : nullptr;
}

void AlertView::build() {
    if (m_box)
        return;
    const float width = 284;
    Font titleFont = Font::boldSystemFont(17), messageFont = Font::systemFont(15);
    float y = 14;
    auto title = std::make_shared<Label>(Rect(12, y, width - 24, 0));
    title->setText(m_title);
    title->setFont(titleFont);
    title->setNumberOfLines(0);
    title->setTextColor(Color::white());
    title->setBackgroundColor(Color::clear());
    title->setTextAlignment(TextAlignment::Center);
    // An empty title takes neither height nor gap, so the message moves up to y = 14.
    float th = m_title.empty() ? 0 : titleFont.sizeOfText(m_title, {width - 24, 0}).height;
    title->setFrame(Rect(12, y, width - 24, th));
    y += th + (th > 0 ? 8 : 0);
    auto message = std::make_shared<Label>(Rect(12, y, width - 24, 0));
    message->setText(m_message);
    message->setFont(messageFont);
    message->setNumberOfLines(0);
    message->setLineBreakMode(LineBreakMode::WordWrap);
    message->setTextColor(Color::white());
    message->setBackgroundColor(Color::clear());
    message->setTextAlignment(TextAlignment::Center);
    float mh = m_message.empty() ? 0 : messageFont.sizeOfText(m_message, {width - 24, 0}).height;
    message->setFrame(Rect(12, y, width - 24, mh));
    y += mh + 14;
    // Two buttons side by side, more one under the other.
    bool sideBySide = m_buttonTitles.size() == 2;
    float bh = 43;
    // With y at 92, two buttons give 92 + 43 + 12 = 147, and three stacked ones 92 + 129 + 12 =
    // 233.
    float height = y + (sideBySide ? bh : bh * float(m_buttonTitles.size())) + 12;
    m_box = std::make_shared<AlertPanel>(Rect(0, 0, width, height));
    m_box->setCenter({bounds().midX(), bounds().midY()});
    m_box->setBackgroundColor(Color::clear());
    m_box->setOpaque(false);
    m_box->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin |
                               FlexibleBottomMargin);
    m_box->addSubview(title);
    m_box->addSubview(message);
    for (int i = 0; i < numberOfButtons(); ++i) {
        // The inner width is 260: side by side, the frames run from 12 to 138 and from 146 to 272,
        // with an 8-point gap and equal margins.
        Rect f = sideBySide
                     ? Rect(12 + float(i) * (width - 24) / 2 + (i ? 4 : 0), y, (width - 24) / 2 - 4, bh - 6)
                     : Rect(12, y + bh * float(i), width - 24, bh - 6);
        auto b = std::make_shared<Button>(f);
        b->setBackgroundColor(i == m_cancelIndex ? Color(0.25f, 0.3f, 0.45f) : Color(0.35f, 0.45f, 0.7f));
        b->layer().setCornerRadius(6);
        b->setTitle(m_buttonTitles[std::size_t(i)], ControlState::Normal);
        b->setTitleColor(Color::white(), ControlState::Normal);
        b->setShowsTouchWhenHighlighted(true);
        // The button sits inside the alert, so a strong pointer in its handler would form a cycle
        // that keeps both alive. weak_from_this needs the alert to be owned by a shared_ptr.
        std::weak_ptr<View> weak = weak_from_this();
        b->addTarget(
            this,
            [weak, i](Control&) {
                if (auto self = std::static_pointer_cast<AlertView>(weak.lock()))
                    self->dismissWithClickedButtonIndex(i, true);
            },
            ControlEventTouchUpInside);
        m_box->addSubview(b);
        m_buttons.push_back(b);
    }
    addSubview(m_box);
}

void AlertView::show(Window* window) {
    if (!window)
        window = Window::keyWindow();
    if (!window || m_visible)
        return;
    setFrame(window->bounds());
    build();
    // build returns early once the box exists, so the box is centred here for the frame just set.
    m_box->setCenter({bounds().midX(), bounds().midY()});
    window->addSubview(ptr());
    m_visible = true;
    // These values are set outside the animate block, so that the fade and the growth start from
    // them.
    setAlpha(0);
    m_box->setTransform(AffineTransform::scale(0.8f, 0.8f));
    View::animate(0.2, [&] {
        setAlpha(1);
        m_box->setTransform(AffineTransform::identity());
    });
}

void AlertView::dismissWithClickedButtonIndex(int index, bool animated) {
    if (!m_visible)
        return;
    // Cleared before the delegate is called, so that a dismissal from within its callback returns
    // at once.
    m_visible = false;
    auto keep = ptr();
    auto delegate = m_delegate.lock();
    if (delegate)
        delegate->alertViewClickedButton(*this, index);
    // The captured pointer keeps the alert alive until this runs, even if its owner lets go of it.
    // The delegate is locked again because it may be gone after the fade. The bool is ignored, so
    // a fade cut short still removes the alert.
    auto finish = [keep, index](bool) {
        auto self = std::static_pointer_cast<AlertView>(keep);
        self->removeFromSuperview();
        if (auto d = self->m_delegate.lock())
            d->alertViewDidDismiss(*self, index);
    };
    if (!animated) {
        finish(true);
        return;
    }
    setUserInteractionEnabled(false);
    View::animate(
        0.2, [&] { setAlpha(0); }, finish);
}

} // namespace platform::ui
