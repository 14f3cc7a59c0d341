/*
 * Builds a modal web panel, pops it into a window, follows the keyboard and fades out on cancel.
 * make() constructs and then builds the views; show() loads the page, lays out the children from
 * the window size, adds the panel and starts listening for the keyboard. Closing runs cancel(),
 * dismiss() and cleanUp() in that order, guarded by m_dismissed. The height of the title label,
 * fixed by show(), is shared state: painting and the keyboard adjustment both read it.
 */
#include "online/twitter/twitter_dialog.h"

#include "platform/localization.h"
#include "platform/paths.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/notification_center.h"
#include "platform/ui/text_view.h"
#include "platform/ui/window.h"
#include "shell/kit/weak_action.h"

#include <cmath>

namespace ui = platform::ui;

namespace {

constexpr const char* kBounceAnimation = "TwitterDialogBounce";

} // namespace

// Creation has two steps because build() calls ptr(), which needs an owning shared_ptr, and is
// virtual, so a constructor would run only the base version.
std::shared_ptr<TwitterDialog> TwitterDialog::make(std::shared_ptr<TwitterEngine> engine,
                                                   std::weak_ptr<TwitterDialogDelegate> delegate) {
    std::shared_ptr<TwitterDialog> dialog(new TwitterDialog(std::move(engine), std::move(delegate)));
    dialog->build();
    return dialog;
}

TwitterDialog::TwitterDialog(std::shared_ptr<TwitterEngine> engine,
                             std::weak_ptr<TwitterDialogDelegate> delegate)
    : View(ui::Rect{}), m_engine(std::move(engine)), m_delegate(std::move(delegate)) {}

// Covers a dialog released without cleanUp(); after a cleanUp() the m_observing flag makes this
// call do nothing.
TwitterDialog::~TwitterDialog() {
    removeObservers();
}

std::shared_ptr<ui::Image> TwitterDialog::bundleImage(const std::string& name) {
    return ui::Image::fromFile(platform::resourceDir() + "/Twitter.bundle/images/" + name);
}

void TwitterDialog::build() {
    setBackgroundColor(ui::Color::clear());
    setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    setAutoresizesSubviews(true);

    m_iconView = std::make_shared<ui::ImageView>(bundleImage("twitter_icon.png"));
    addSubview(m_iconView);

    m_closeButton = std::make_shared<ui::Button>();
    m_closeButton->setImage(bundleImage("close.png"), ui::ControlState::Normal);
    m_closeButton->setTitleColor(ui::Color(167 / 255.f, 184 / 255.f, 216 / 255.f, 1),
                                 ui::ControlState::Normal);
    m_closeButton->setTitleColor(ui::Color::white(), ui::ControlState::Highlighted);
    m_closeButton->titleLabel()->setFont(ui::Font::boldSystemFont(12));
    m_closeButton->setShowsTouchWhenHighlighted(true);
    m_closeButton->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleBottomMargin);
    m_closeButton->addTarget(this,
                             weakCall(std::static_pointer_cast<TwitterDialog>(ptr()),
                                      [](TwitterDialog& dialog, ui::Control&) { dialog.cancel(); }),
                             ui::ControlEventTouchUpInside);
    addSubview(m_closeButton);

    m_titleLabel = std::make_shared<ui::Label>();
    m_titleLabel->setText(platform::localized("SM Twitter Auth Dialog Title"));
    m_titleLabel->setBackgroundColor(ui::Color::clear());
    m_titleLabel->setTextColor(ui::Color::white());
    m_titleLabel->setFont(ui::Font::boldSystemFont(14));
    m_titleLabel->setAutoresizingMask(ui::FlexibleRightMargin | ui::FlexibleBottomMargin);
    addSubview(m_titleLabel);

    m_webView = std::make_shared<ui::WebView>();
    m_webView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    m_webView->setDelegate(std::dynamic_pointer_cast<ui::WebViewDelegate>(ptr()));
    addSubview(m_webView);

    // Added after the web view so that it sits above the page while that loads.
    m_spinner = std::make_shared<ui::ActivityIndicator>(ui::ActivityIndicator::Style::WhiteLarge);
    m_spinner->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin | ui::FlexibleTopMargin |
                                   ui::FlexibleBottomMargin);
    addSubview(m_spinner);
}

std::string TwitterDialog::title() const {
    return m_titleLabel->text();
}

// show() derives the label's width from the dialog and not from the text, so a new title needs no
// new layout.
void TwitterDialog::setTitle(const std::string& title) {
    m_titleLabel->setText(title);
}

// Layout comes before the scale transform, while frames are still in plain units. The order inside
// matters too: the title's natural height T sets the bar height T + 8, which places the close
// button and the web view.
void TwitterDialog::show(ui::Window* window) {
    load();
    sizeToFitOrientation(false);

    const float W = bounds().width();
    const float H = bounds().height();
    m_iconView->sizeToFit();
    m_titleLabel->sizeToFit();
    m_closeButton->sizeToFit();
    const float T = m_titleLabel->bounds().height();
    const float iconWidth = m_iconView->bounds().width();
    // With W = 460, T = 17 and an icon 20 wide this gives {46, 10, 385, 25}. From here on the
    // label's bounds height is 25, not 17, and that is the T the other methods read.
    const ui::Rect titleFrame{26 + iconWidth, 10, W - 22 - (T + iconWidth + 16), T + 8};
    m_titleLabel->setFrame(titleFrame);
    const ui::Size icon = m_iconView->bounds().size;
    m_iconView->setFrame(
        {18, 10 + std::floor(titleFrame.height() / 2 - icon.height / 2), icon.width, icon.height});
    m_closeButton->setFrame({W - (titleFrame.height() + 10), 10, titleFrame.height(), titleFrame.height()});
    // Leaves 11 units at the left, right and bottom. For a 460 by 300 dialog and a 25 high title
    // the result is {11, 35, 438, 254}, ending at 289.
    m_webView->setFrame({11, 10 + titleFrame.height(), W - 22, H - (titleFrame.height() + 21)});
    m_spinner->sizeToFit();
    m_spinner->startAnimating();
    const ui::Rect web = m_webView->frame();
    m_spinner->setCenter({web.midX(), web.midY()});

    if (window == nullptr)
        window = ui::Window::keyWindow();
    if (window != nullptr)
        window->addSubview(ptr());

    const ui::AffineTransform base = transformForOrientation();
    // Starts almost invisible; a scale of exactly zero would have no inverse. The bounce then runs
    // 0.001, 1.1, 0.9 and back to base, each stage started by the end of the one before.
    setTransform(base.scaled(0.001f, 0.001f));
    View::beginAnimations(kBounceAnimation);
    View::setAnimationDuration(kBounce1);
    View::setAnimationDidStop(
        weakCall(ptr(), [base](View& dialog, const std::string&, bool, const std::any&) {
            View::beginAnimations(kBounceAnimation);
            View::setAnimationDuration(kBounce2);
            View::setAnimationDidStop(
                weakCall(dialog.ptr(), [base](View& shown, const std::string&, bool, const std::any&) {
                    View::beginAnimations(kBounceAnimation);
                    View::setAnimationDuration(kBounce3);
                    shown.setTransform(base);
                    View::commitAnimations();
                }));
            dialog.setTransform(base.scaled(0.9f, 0.9f));
            View::commitAnimations();
        }));
    setTransform(base.scaled(1.1f, 1.1f));
    View::commitAnimations();
    addObservers();
}

// Centres the dialog in the window with a margin of 10 on each side: a 480 by 320 window gives a
// 460 by 300 dialog centred at 240, 160. Pass true when the dialog may carry a transform, so that
// it is cleared before the frame is set and applied again afterwards.
void TwitterDialog::sizeToFitOrientation(bool transform) {
    if (transform)
        setTransform(ui::AffineTransform::identity());
    // The game's window is landscape already: its bounds are the application frame as the player sees it.
    ui::Rect frame{0, 0, 480, 320};
    if (const ui::Window* w = window() ? window() : ui::Window::keyWindow())
        frame = w->bounds();
    m_orientation = LandscapeRight;
    setFrame({10, 10, frame.width() - 20, frame.height() - 20});
    setCenter({frame.x() + std::ceil(frame.width() / 2), frame.y() + std::ceil(frame.height() / 2)});
    if (transform)
        setTransform(transformForOrientation());
}

ui::AffineTransform TwitterDialog::transformForOrientation() const {
    // The window is drawn the way up the player holds it: no rotation is needed in any orientation.
    return ui::AffineTransform::identity();
}

// The range test relies on the orientation constants from Portrait to LandscapeRight being
// consecutive; values outside it are refused, as is the current orientation.
bool TwitterDialog::shouldRotateToOrientation(int orientation) const {
    return orientation != m_orientation && orientation >= Portrait && orientation <= LandscapeRight;
}

// sizeToFitOrientation() records LandscapeRight, so once the dialog has been sized this returns
// early unless m_orientation has changed since. While the keyboard is up the enlarged frame is
// left alone.
void TwitterDialog::deviceOrientationDidChange() {
    if (m_showingKeyboard || !shouldRotateToOrientation(LandscapeRight))
        return;
    updateWebOrientation();
    sizeToFitOrientation(true);
}

// Enlarges the keyboard view by 20 at each side and by T + 20 above and below. With T = 25, {11,
// 35, 438, 254} becomes {-9, -10, 478, 344}. The flag stops a repeated notification from enlarging
// it twice.
void TwitterDialog::keyboardWillShow() {
    if (m_showingKeyboard)
        return;
    m_showingKeyboard = true;
    if (m_orientation == LandscapeLeft || m_orientation == LandscapeRight) {
        auto view = keyboardView();
        const float T = m_titleLabel->bounds().height();
        const ui::Rect f = view->frame();
        view->setFrame({f.x() - 20, f.y() - (T + 20), f.width() + 40, f.height() + 2 * (T + 20)});
    }
}

// Exact inverse of keyboardWillShow(). It restores the frame only if keyboardView(), the title
// height and the orientation are the same as when the keyboard appeared.
void TwitterDialog::keyboardWillHide() {
    if (!m_showingKeyboard)
        return;
    m_showingKeyboard = false;
    if (m_orientation == LandscapeLeft || m_orientation == LandscapeRight) {
        auto view = keyboardView();
        const float T = m_titleLabel->bounds().height();
        const ui::Rect f = view->frame();
        view->setFrame({f.x() + 20, f.y() + (T + 20), f.width() - 40, f.height() - 2 * (T + 20)});
    }
}

void TwitterDialog::addObservers() {
    if (m_observing)
        return;
    m_observing = true;
    auto& center = ui::NotificationCenter::defaultCenter();
    auto on = [self = std::static_pointer_cast<TwitterDialog>(ptr())](bool show) {
        return weakCall(self, [show](TwitterDialog& dialog, const ui::Notification&) {
            if (show)
                dialog.keyboardWillShow();
            else
                dialog.keyboardWillHide();
        });
    };
    // Registered under the raw this pointer, so that removeObservers() also works from the
    // destructor, where ptr() can no longer give an owner.
    center.addObserver(this, ui::kKeyboardWillShowNotification, on(true));
    center.addObserver(this, ui::kKeyboardWillHideNotification, on(false));
}

void TwitterDialog::removeObservers() {
    if (!m_observing)
        return;
    m_observing = false;
    ui::NotificationCenter::defaultCenter().removeObserver(this);
}

// The delegate hears of the cancel before the dialog goes. If it calls dismiss() itself, the call
// below finds m_dismissed set and does nothing; a second tap during the fade is not reported
// again.
void TwitterDialog::cancel() {
    if (m_dismissed)
        return;
    if (auto d = delegate())
        d->twitterDialogCanceled(*this);
    dismiss(true);
}

void TwitterDialog::dismiss(bool animated) {
    if (m_dismissed)
        return;
    m_dismissed = true;
    setUserInteractionEnabled(false);
    // Detached before stopLoading(), so that stopping the page cannot call back into a closing
    // dialog.
    m_webView->setDelegate({});
    m_webView->stopLoading();
    // Observers stay registered until cleanUp(), so a keyboard hidden by this can still reach
    // keyboardWillHide().
    if (auto responder = ui::TextView::firstResponder(); responder && responder->isDescendantOf(this))
        responder->resignFirstResponder();
    if (!animated) {
        cleanUp();
        return;
    }
    auto self = ptr(); // the fade holds the dialog until it ends
    View::beginAnimations("TwitterDialogFade");
    View::setAnimationDuration(kFadeOut);
    View::setAnimationDidStop([self](const std::string&, bool, const std::any&) {
        std::static_pointer_cast<TwitterDialog>(self)->cleanUp();
    });
    setAlpha(0);
    View::commitAnimations();
}

// Removal from the superview comes last because it may release the last reference to the dialog.
void TwitterDialog::cleanUp() {
    removeObservers();
    removeFromSuperview();
}

void TwitterDialog::webViewDidFinishLoad(ui::WebView&) {
    m_spinner->stopAnimating();
    m_spinner->setHidden(true);
    updateWebOrientation();
}

// Moves the origin by 1 and shortens each side by 1. The outer frame {-0.5, -0.5, 460, 300} thus
// becomes 0.5 to 459.5 across and 0.5 to 299.5 down, half a unit inside the bounds on every side.
void TwitterDialog::addRoundedRectToPath(ui::Canvas& canvas, const ui::Rect& rect, float radius) {
    const ui::Rect r{rect.x() + 0.5f + 0.5f, rect.y() + 0.5f + 0.5f, rect.width() - 1, rect.height() - 1};
    canvas.beginPath();
    canvas.moveTo({r.x() + radius, r.y()});
    canvas.addArcToPoint({r.maxX(), r.y()}, {r.maxX(), r.maxY()}, radius);
    canvas.addArcToPoint({r.maxX(), r.maxY()}, {r.x(), r.maxY()}, radius);
    canvas.addArcToPoint({r.x(), r.maxY()}, {r.x(), r.y()}, radius);
    canvas.addArcToPoint({r.x(), r.y()}, {r.maxX(), r.y()}, radius);
    canvas.closePath();
}

void TwitterDialog::drawRect(ui::Canvas& canvas, const ui::Rect& rect, const ui::Color& fill, float radius) {
    canvas.saveState();
    canvas.setFillColor(fill);
    if (radius > 0) {
        addRoundedRectToPath(canvas, rect, radius);
        canvas.fillPath();
    } else {
        canvas.fillRect(rect);
    }
    canvas.restoreState();
}

// The half units centre a line of width 1 on a pixel row when the rectangle has whole coordinates.
// The top line lies just outside the rectangle and the bottom one just inside, so two stacked
// rectangles share one line.
void TwitterDialog::strokeLines(ui::Canvas& canvas, const ui::Rect& r, const ui::Color& stroke) {
    canvas.saveState();
    canvas.setStrokeColor(stroke);
    canvas.setLineWidth(1);
    auto line = [&](ui::Point a, ui::Point b) {
        canvas.beginPath();
        canvas.moveTo(a);
        canvas.lineTo(b);
        canvas.strokePath();
    };
    line({r.x() + 0.5f, r.y() - 0.5f}, {r.x() + r.width(), r.y() - 0.5f});
    line({r.x() + 0.5f, r.y() + r.height() - 0.5f}, {r.x() + r.width(), r.y() + r.height() - 0.5f});
    line({r.x() + 0.5f, r.y()}, {r.x() + 0.5f, r.y() + r.height()});
    line({r.x() + r.width() - 0.5f, r.y()}, {r.x() + r.width() - 0.5f, r.y() + r.height()});
    canvas.restoreState();
}

// Repaints everything from bounds() and ignores the rectangle passed in. The outer frame goes
// first because the later fills and lines lie on top of it.
void TwitterDialog::drawRect(ui::Canvas& canvas, const ui::Rect&) {
    const ui::Rect r = bounds();
    const float T = m_titleLabel->bounds().height();
    drawRect(canvas, {r.x() - 0.5f, r.y() - 0.5f, r.width(), r.height()}, outerFrameColor(), 10);
    const ui::Rect titleBar{std::ceil(r.x() + 10), std::ceil(r.y() + 10), r.width() - 20, T};
    drawRect(canvas, titleBar, titleBarFillColor(), 0);
    strokeLines(canvas, titleBar, titleBarEdgeColor());
    // Starts where the title bar ends and surrounds the web view by one unit: with T = 25 it spans
    // 35 to 290, the web view 35 to 289. Its top line falls at 34.5, on the title bar's bottom
    // line.
    const ui::Rect webArea{std::ceil(r.x() + 10), std::ceil(r.y() + 10) + T, r.width() - 20,
                           m_webView->bounds().height() + 1};
    strokeLines(canvas, webArea, webAreaEdgeColor());
}
