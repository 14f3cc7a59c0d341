/*
 * Builds a panel from one background picture cut in two, a narrow left border and a wide container
 * that carries the content, and moves the pieces between parked and shown frames. The constructor
 * leaves everything parked. animateIn and animateOut set the opposite frames inside animation
 * blocks, and both end in animationDidStop, which tells the delegate after the way in and runs the
 * action after the way out. Both need the panel to be held by a shared_ptr already, because their
 * end callbacks are made from shared_from_this.
 */
#include "shell/kit/slide_in_view.h"

#include "shell/kit/asset_provider.h"
#include "shell/kit/weak_action.h"

namespace ui = platform::ui;

namespace {
constexpr float kWindowWidth = 480; ///< points: the panel covers the window
const ui::Rect kParkedBorder{-SlideInView::kBorderWidth, 0, SlideInView::kBorderWidth, 320};
const ui::Rect kShownBorder{0, 0, SlideInView::kBorderWidth, 320};
const ui::Rect kParkedBackButton{0, -60, 44, 42};
const ui::Rect kShownBackButton{0, 0, 44, 42};
// Wider than what shows: from x 22 the container reaches 22 + 510 = 532, so its last 52 points lie
// beyond the window's edge at 480. Parked at 481, it starts one point past that edge.
const ui::Rect kShownContainer{SlideInView::kBorderWidth, 0, 510, 320};
const ui::Rect kParkedContainer{481, 0, 510, 320};
} // namespace

SlideInView::Ptr SlideInView::create(Action action, ui::Image::Ptr background) {
    return std::make_shared<SlideInView>(std::move(action), std::move(background));
}

SlideInView::SlideInView(Action action, ui::Image::Ptr background)
    : View(ui::Rect(0, 0, 480, 320)), m_action(std::move(action)) {
    setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    if (!background)
        background = AssetProvider::assetProvider().imageAtPath(kDefaultBackground);
    // Without a picture the size falls back to 22 + 510 = 532 by 320, so the container still comes
    // out 510 wide, as in its shown frame.
    ui::Size size = background ? background->size() : ui::Size{kBorderWidth + 510, 320};

    m_border = std::make_shared<ui::ImageView>(
        background ? background->crop(ui::Rect(0, 0, kBorderWidth, size.height)) : nullptr);
    m_border->setFrame(kParkedBorder);

    ui::Size rest{size.width - kBorderWidth, size.height};
    m_container = std::make_shared<ui::ImageView>(
        background ? background->crop(ui::Rect(kBorderWidth, 0, rest.width, rest.height)) : nullptr);
    m_container->setFrame(ui::Rect(481, 0, rest.width, rest.height));
    m_container->setUserInteractionEnabled(true);

    m_contentView = std::make_shared<ui::View>(ui::Rect(26, 0, rest.width - 26, rest.height));
    m_contentView->setBackgroundColor(ui::Color::clear());
    m_contentView->setOpaque(false);
    m_container->addSubview(m_contentView);

    m_backButton = std::make_shared<ui::Button>(kParkedBackButton);
    m_backButton->setImage(AssetProvider::assetProvider().imageAtPath(kBackButtonImage), ui::ControlState::Normal);
    // The button lives inside the panel, so the panel outlives every tap on it.
    m_backButton->addTarget(this, [this](ui::Control&) { backButtonClicked(); }, ui::ControlEventTouchUpInside);

    addSubview(m_border);
    addSubview(m_container);
    addSubview(m_backButton);
}

// With the content view at x 26 this gives 480 - 22 - 2 * 26 = 406. Once shown, the content starts
// at window x 22 + 26 = 48 and ends at 454, which leaves 26 points on the right as well.
float SlideInView::centredContentWidth() const {
    return kWindowWidth - kBorderWidth - 2 * m_contentView->frame().x();
}

void SlideInView::animateIn() {
    // The border has a block of its own because its duration and curve differ: it is in place
    // after 0.25 s, while the container is still sliding.
    View::beginAnimations("slide_in_left");
    View::setAnimationCurve(ui::AnimationCurve::Linear);
    View::setAnimationDuration(kBorderDuration);
    m_border->setFrame(kShownBorder);
    View::commitAnimations();

    View::beginAnimations("slide_in", true);
    View::setAnimationCurve(ui::AnimationCurve::EaseOut);
    View::setAnimationDuration(kSlideDuration);
    // The callback holds the panel weakly, so a panel released during the slide is not kept alive
    // by it and its delegate hears nothing.
    View::setAnimationDidStop(weakCall(
        std::static_pointer_cast<SlideInView>(shared_from_this()),
        [](SlideInView& self, const std::string&, bool, const std::any&) { self.animationDidStop(true); }));
    m_container->setFrame(kShownContainer);
    m_backButton->setFrame(kShownBackButton);
    View::commitAnimations();
}

void SlideInView::animateOut() {
    // One tap, one action: the second tap of an impatient player finds nothing to press.
    if (m_leaving)
        return;
    // Nothing clears this flag again, so the slide below, and with it the action, is started at
    // most once in the panel's life.
    m_leaving = true;
    m_contentView->setUserInteractionEnabled(false);
    m_backButton->setUserInteractionEnabled(false);

    View::beginAnimations("options_in", false);
    View::setAnimationCurve(ui::AnimationCurve::EaseOut);
    View::setAnimationDuration(kSlideDuration);
    View::setAnimationDidStop(weakCall(
        std::static_pointer_cast<SlideInView>(shared_from_this()),
        [](SlideInView& self, const std::string&, bool, const std::any&) { self.animationDidStop(false); }));
    m_backButton->setFrame(kParkedBackButton);
    m_container->setFrame(kParkedContainer);
    m_border->setFrame(kParkedBorder);
    View::commitAnimations();
}

void SlideInView::hideBackButton() {
    m_backButton->setHidden(true);
}

void SlideInView::backButtonClicked() {
    animateOut();
}

void SlideInView::animationDidStop(bool slidIn) {
    if (slidIn) {
        if (auto delegate = m_delegate.lock())
            delegate->slideInViewDidFinishAnimatingIn(*this);
        return;
    }
    if (m_action) {
        auto keep = shared_from_this(); // the action usually removes the screen that holds the panel
        m_action(*this);
    }
}
