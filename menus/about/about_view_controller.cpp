/*
 * Shows the credits on a television that an arm swings into view, scrolls them by themselves and
 * swaps them for the licences on request. loadView builds the parked scene, viewDidAppear animates
 * it in, and backButtonClicked runs the movement backwards before the screen is popped. A step
 * that must wait for an animation travels as a FollowUp in that animation's context:
 * followUpHandler receives it at the end and perform calls the matching method. Once beginAction
 * has marked the screen as leaving, perform lets only PopSelf through. Methods find the views
 * again by tag, so the tags set while building must stay unique.
 */
#include "menus/about/about_view_controller.h"

#include "core/event.h"
#include "menus/about/licenses.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/run_loop.h"
#include "shell/kit/asset_provider.h"
#include "shell/kit/view_utilities.h"
#include "shell/kit/weak_action.h"

namespace ui = platform::ui;

namespace {

// Names the delayed scroll start, so that scheduleScrolling can replace that one call; the exit
// paths cancel by target alone.
constexpr const char* kStartScrolling = "startScrolling";
// Parked, the button ends at -60 + 42 = -18, wholly above the top edge.
const ui::Rect kBackButtonParked{0, -60, 44, 42};
const ui::Rect kBackButtonShown{0, 0, 44, 42};
constexpr ui::Size kArmSize{1038, 320};
// With the arm level, its 1038 points reach from -608 to 430; after the swing of 50 the right edge
// is at 480.
constexpr ui::Point kArmCenter{-89, 160};
constexpr float kArmSwing = 50;       ///< points the arm moves right as it comes in
constexpr float kTelevisionPush = 23; ///< points the television moves right at the end
// In the television's coordinates, as is the glass origin: the glass starts 17 points further left
// and higher than the screen.
const ui::Rect kScreenFrame{64, 54, 282, 212};
constexpr ui::Point kGlassOrigin{47, 37};
constexpr float kLicenseFontSize = 14;
// With the label's left edge at 11, the text ends at 281 at most, inside the screen's 282.
constexpr float kLicenseWidth = 270;

/// A scroll view dressed as the television's screen.
std::shared_ptr<ui::ScrollView> makeScreen() {
    auto screen = std::make_shared<ui::ScrollView>(kScreenFrame);
    screen->setBackgroundColor(ui::Color::clear());
    screen->setOpaque(false);
    screen->setDirectionalLockEnabled(true);
    screen->setShowsHorizontalScrollIndicator(false);
    screen->setShowsVerticalScrollIndicator(false);
    return screen;
}

} // namespace

AboutViewController::Ptr AboutViewController::create() {
    return std::make_shared<AboutViewController>();
}

AboutViewController::~AboutViewController() {
    ui::RunLoop::main().cancelPerforms(this);
    AssetProvider::assetProvider().purgeUnusedAssetsDeferred();
}

// Null before the view is loaded or when no scroll view carries the tag. The loaded check comes
// first, so asking for the credits does not itself ask for the view.
std::shared_ptr<ui::ScrollView> AboutViewController::credits() const {
    if (!isViewLoaded())
        return nullptr;
    return std::dynamic_pointer_cast<ui::ScrollView>(
        const_cast<AboutViewController*>(this)->view()->viewWithTag(kCreditsTag));
}

// The animation's name and flag are ignored; the context alone picks the step. An animation begun
// without a FollowUp makes the any_cast null, and nothing happens.
std::function<void(const std::string&, bool, const std::any&)> AboutViewController::followUpHandler() {
    auto self = std::static_pointer_cast<AboutViewController>(ptr());
    return weakCall(self, [](AboutViewController& screen, const std::string&, bool, const std::any& context) {
        if (const auto* followUp = std::any_cast<FollowUp>(&context))
            screen.perform(*followUp);
    });
}

// PopSelf has to be exempt because backButtonClicked marks the action before its exit animation
// starts; without the exemption the screen would never be popped.
void AboutViewController::perform(FollowUp followUp) {
    // A leaving screen runs only its own exit; in particular no scroll step restarts on it.
    if (isActionUnderway() && followUp != FollowUp::PopSelf)
        return;
    switch (followUp) {
    case FollowUp::AboutAnimationEnded:
        aboutAnimationEnded();
        break;
    case FollowUp::StartScrolling:
        startScrolling();
        break;
    case FollowUp::ShowLicenses:
        showLicenses();
        break;
    case FollowUp::RestoreMainScrollView:
        restoreMainScrollView();
        break;
    case FollowUp::PopSelf:
        popSelf();
        break;
    }
}

void AboutViewController::loadView() {
    ViewController::loadView();
    auto root = view();
    AssetProvider& assets = AssetProvider::assetProvider();
    root->addSubview(std::make_shared<ui::ImageView>(assets.imageAtPath(kBackground)));

    auto arm = std::make_shared<ui::View>(ui::Rect(ui::Point{}, kArmSize));
    arm->setBackgroundColor(ui::Color::clear());
    arm->setOpaque(false);
    arm->setCenter(kArmCenter);
    arm->setTag(kArmTag);
    arm->setTransform(ui::AffineTransform::rotation(kArmAngle));
    root->addSubview(arm);
    // Children are placed from this point, (519, 160): the piston's centre is at (554, 162.5) and
    // the television's left edge at 519 + 39 + 21 = 579.
    const ui::Point c{kArmSize.width / 2, kArmSize.height / 2}; // the arm's centre in its own coordinates

    auto piston = std::make_shared<ui::ImageView>(assets.imageAtPath(kPistonImage));
    piston->setCenter({c.x + 35, c.y + 2.5f});
    arm->addSubview(piston);

    auto television = std::make_shared<ui::ImageView>(assets.imageAtPath(kTelevisionImage));
    television->setFrame(ui::Rect(ui::Point{c.x + 39 + 21, 0}, television->bounds().size));
    // Image views ignore touches by default, and their subviews with them; without this the
    // credits could not be dragged nor their info button tapped.
    television->setUserInteractionEnabled(true);
    television->setTag(kTelevisionTag);
    arm->addSubview(television);

    auto credits = makeScreen();
    credits->setDelegate(std::static_pointer_cast<AboutViewController>(ptr()));
    credits->setTag(kCreditsTag);
    // Stays hidden and transparent until the last stage of viewDidAppear. The hidden flag also
    // makes startScrolling return.
    credits->setHidden(true);
    credits->setAlpha(0);
    buildCredits(*credits);
    television->addSubview(credits);

    // Added after the credits, so it is drawn over them.
    auto glass = std::make_shared<ui::ImageView>(assets.imageAtPath(kGlassImage));
    glass->setFrame(ui::Rect(kGlassOrigin, glass->bounds().size));
    television->addSubview(glass);

    // In front of the arm, whose clear frame covers the corner once it has swung in.
    auto back = std::make_shared<ui::Button>(kBackButtonParked);
    back->setBackgroundImage(assets.imageAtPath(kBackButtonImage), ui::ControlState::Normal);
    enableClickSound(*back);
    back->setTag(kBackButtonTag);
    auto self = std::static_pointer_cast<AboutViewController>(ptr());
    back->addTarget(this, weakAction(self, &AboutViewController::backButtonClicked),
                    ui::ControlEventTouchUpInside);
    root->addSubview(back);
}

// The back button stays disabled through the whole entrance; aboutAnimationEnded enables it again.
void AboutViewController::viewDidAppear(bool) {
    disableButtons();
    auto root = view();
    auto arm = root->viewWithTag(kArmTag);
    auto television = root->viewWithTag(kTelevisionTag);
    auto back = root->viewWithTag(kBackButtonTag);
    auto screen = credits();
    // The stages overlap by their delays: the arm slides in from 0 to 0.5 s while the back button
    // drops until 0.75 s, the arm turns level from 0.5 to 1.7 s, and the television moves out as
    // the credits fade in from 1.7 to 2.1 s.
    ui::View::beginAnimations("about_in");
    ui::View::beginAnimations("about_inner_1");
    ui::View::setAnimationCurve(ui::AnimationCurve::EaseOut);
    ui::View::setAnimationDuration(0.5);
    arm->setCenter({arm->center().x + kArmSwing, arm->center().y});
    ui::View::commitAnimations();
    ui::View::beginAnimations("about_inner_1.5");
    ui::View::setAnimationCurve(ui::AnimationCurve::EaseOut);
    ui::View::setAnimationDuration(0.75);
    back->setFrame(kBackButtonShown);
    ui::View::commitAnimations();
    ui::View::beginAnimations("about_inner_2");
    ui::View::setAnimationCurve(ui::AnimationCurve::EaseOut);
    ui::View::setAnimationDelay(0.5);
    ui::View::setAnimationDuration(1.2);
    arm->setTransform(ui::AffineTransform::identity());
    ui::View::commitAnimations();
    // The stage that ends last carries the follow-up, so buttons and scrolling start after 2.1 s.
    // A stage added later than this one would have to take the follow-up over.
    ui::View::beginAnimations("about_inner_3", FollowUp::AboutAnimationEnded);
    ui::View::setAnimationCurve(ui::AnimationCurve::EaseOut);
    ui::View::setAnimationDelay(1.7);
    ui::View::setAnimationDuration(0.4);
    ui::View::setAnimationDidStop(followUpHandler());
    television->setCenter({television->center().x + kTelevisionPush, television->center().y});
    screen->setHidden(false);
    screen->setAlpha(1);
    ui::View::commitAnimations();
    ui::View::commitAnimations();
}

void AboutViewController::viewWillDisappear(bool) {
    // Whatever way the screen goes, nothing of it runs afterwards.
    beginAction();
    // The destructor cancels again, which covers a screen destroyed without disappearing first.
    ui::RunLoop::main().cancelPerforms(this);
}

void AboutViewController::viewDidUnload() {
    AssetProvider::assetProvider().purgeUnusedAssets();
}

void AboutViewController::enableButtons() {
    if (auto back = view()->viewWithTag(kBackButtonTag))
        back->setUserInteractionEnabled(true);
}

// Switches the back button only; the info and close buttons are held back by the checks in
// infoClicked and fadeLicenses.
void AboutViewController::disableButtons() {
    if (auto back = view()->viewWithTag(kBackButtonTag))
        back->setUserInteractionEnabled(false);
}

void AboutViewController::aboutAnimationEnded() {
    enableButtons();
    scheduleScrolling(kFirstScrollDelay);
}

// Leaves at most one scroll start waiting: a second drag cancels the first one's start and counts
// its delay afresh. The call goes through perform, so leaving is checked again when the delay has
// passed.
void AboutViewController::scheduleScrolling(double delay) {
    ui::RunLoop& loop = ui::RunLoop::main();
    loop.cancelPerforms(this, kStartScrolling);
    if (isActionUnderway())
        return;
    auto self = std::static_pointer_cast<AboutViewController>(ptr());
    loop.performAfter(
        delay, weakCall(self, [](AboutViewController& screen) { screen.perform(FollowUp::StartScrolling); }),
        this, kStartScrolling);
}

// The content offset at which the legal notice's centre lies kEndAbove points below the screen's
// top. Without a notice it is 0, which startScrolling takes as the end already reached.
float AboutViewController::scrollEnd() const {
    auto screen = credits();
    auto legal = screen ? screen->viewWithTag(kLegalNoticeTag) : nullptr;
    return legal ? legal->center().y - kEndAbove : 0;
}

// Moves the credits one step; the animation's end leads through followUpHandler and perform back
// here for the next. The chain breaks when the user drags, the credits are hidden, the screen
// leaves or the end is reached, and then needs a new start from scheduleScrolling or
// restoreMainScrollView.
void AboutViewController::startScrolling() {
    auto screen = credits();
    if (isActionUnderway() || !screen || screen->isDragging() || screen->isHidden())
        return;
    const ui::Point offset = screen->contentOffset();
    if (offset.y >= scrollEnd())
        return;
    ui::View::beginAnimations("about_scroll", FollowUp::StartScrolling);
    ui::View::setAnimationBeginsFromCurrentState(true);
    // Linear, so that consecutive steps join into one steady movement; an easing curve would slow
    // down at the end of each step.
    ui::View::setAnimationCurve(ui::AnimationCurve::Linear);
    ui::View::setAnimationDuration(kScrollStepTime);
    ui::View::setAnimationDidStop(followUpHandler());
    screen->setContentOffset({0, offset.y + kScrollStep});
    ui::View::commitAnimations();
}

// A drag that ends without momentum restarts the scrolling from here; one that glides on is left
// to scrollViewDidEndDecelerating, so the delay counts from when the credits rest.
void AboutViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) {
    if (&scrollView == credits().get() && !willDecelerate)
        scheduleScrolling(kScrollAfterDrag);
}

void AboutViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    if (&scrollView == credits().get())
        scheduleScrolling(kScrollAfterDrag);
}

// Switching off the credits' interaction also marks the licences as open: a second tap during the
// fade returns early. restoreMainScrollView switches it on again.
void AboutViewController::infoClicked() {
    auto screen = credits();
    if (isActionUnderway() || !screen || !screen->isUserInteractionEnabled())
        return;
    screen->setUserInteractionEnabled(false);
    ui::View::beginAnimations("about_licenses_out", FollowUp::ShowLicenses);
    ui::View::setAnimationCurve(ui::AnimationCurve::EaseOut);
    ui::View::setAnimationDuration(kFadeTime);
    ui::View::setAnimationDidStop(followUpHandler());
    screen->setAlpha(0);
    ui::View::commitAnimations();
}

void AboutViewController::showLicenses() {
    auto root = view();
    auto television = root->viewWithTag(kTelevisionTag);
    auto screen = credits();
    // A licence view already present means this step has run; a second one would share its tag,
    // and viewWithTag could find only one of them.
    if (!television || !screen || root->viewWithTag(kLicenseTag))
        return;
    // Hiding, not just fading, is what stops the scroll chain while the licences are shown.
    screen->setHidden(true);

    auto license = makeScreen();
    license->setTag(kLicenseTag);
    license->setAlpha(0);
    const ui::Font font = ui::Font::named(kCreditsFont, kLicenseFontSize);
    const std::string text = licensesText();
    // Uses the label's own font and word wrapping, so that the measured height fits the lines as
    // they are drawn.
    const ui::Size size = font.sizeOfText(text, {kLicenseWidth, 0}, ui::LineBreakMode::WordWrap);
    auto label = std::make_shared<ui::Label>(ui::Rect(11, 10, size.width, size.height));
    label->setFont(font);
    label->setText(text);
    label->setBackgroundColor(ui::Color::clear());
    label->setOpaque(false);
    label->setTextColor(ui::Color::white());
    label->setShadowColor(ui::Color::black());
    label->setShadowOffset({0, 2});
    // 0 lets the label use as many lines as its height holds.
    label->setNumberOfLines(0);
    label->setLineBreakMode(ui::LineBreakMode::WordWrap);
    license->addSubview(label);

    auto close = std::make_shared<ui::Button>(ui::Rect(0, 0, 45, 45));
    close->setImage(AssetProvider::assetProvider().imageAtPath(kCloseImage), ui::ControlState::Normal);
    close->setShowsTouchWhenHighlighted(true);
    close->setCenter({268, 15});
    auto self = std::static_pointer_cast<AboutViewController>(ptr());
    close->addTarget(this, weakAction(self, &AboutViewController::fadeLicenses),
                     ui::ControlEventTouchUpInside);
    // Inside the scroll view, so the button moves with the text; added after the label, it lies on
    // top of it.
    license->addSubview(close);
    // The label starts at 10, which leaves 8 points below the text: a height of 500 gives a
    // content height of 518.
    license->setContentSize({kScreenFrame.width(), size.height + 18});
    television->addSubview(license);

    ui::View::beginAnimations("about_licenses_in");
    ui::View::setAnimationCurve(ui::AnimationCurve::EaseOut);
    ui::View::setAnimationDuration(kFadeTime);
    license->setAlpha(1);
    ui::View::commitAnimations();
}

void AboutViewController::fadeLicenses() {
    auto license = view()->viewWithTag(kLicenseTag);
    if (isActionUnderway() || !license || !license->isUserInteractionEnabled())
        return;
    license->setUserInteractionEnabled(false); // one tap closes it once
    // The view is removed only by the follow-up, once it has faded; removing it here would cut the
    // fade off.
    ui::View::beginAnimations("about_licenses_fade", FollowUp::RestoreMainScrollView);
    ui::View::setAnimationCurve(ui::AnimationCurve::EaseOut);
    ui::View::setAnimationDuration(kFadeTime);
    ui::View::setAnimationDidStop(followUpHandler());
    license->setAlpha(0);
    ui::View::commitAnimations();
}

// Undoes infoClicked and showLicenses. The licence view goes first, so that the next showLicenses
// does not find its tag. The credits' offset was not reset, so the closing follow-up scrolls on
// from where they stopped.
void AboutViewController::restoreMainScrollView() {
    if (auto license = view()->viewWithTag(kLicenseTag))
        license->removeFromSuperview();
    auto screen = credits();
    if (!screen)
        return;
    screen->setUserInteractionEnabled(true);
    // Nothing shows yet: alpha is still 0 from infoClicked, and the animation below brings it back
    // to 1.
    screen->setHidden(false);
    ui::View::beginAnimations("about_licenses_restore", FollowUp::StartScrolling);
    ui::View::setAnimationCurve(ui::AnimationCurve::EaseOut);
    ui::View::setAnimationDuration(kFadeTime);
    ui::View::setAnimationDidStop(followUpHandler());
    screen->setAlpha(1);
    ui::View::commitAnimations();
}

void AboutViewController::backButtonClicked() {
    // Only the first tap gets past this; another would move the arm and the television by their
    // distances again.
    if (!beginAction())
        return;
    // Drops a scroll start still waiting; a step already running ends in perform, which turns it
    // away.
    ui::RunLoop::main().cancelPerforms(this);
    playScreenSound("snd/exit_about_screen.wav");
    disableButtons();
    auto root = view();
    auto arm = root->viewWithTag(kArmTag);
    auto television = root->viewWithTag(kTelevisionTag);
    auto back = root->viewWithTag(kBackButtonTag);
    // The entrance in reverse: the television moves back from 0 to 0.4 s, the arm tilts from 0.4
    // to 1.2 s, then the arm slides out until 1.7 s while the back button rises. The distances are
    // subtracted from the current centres, so they must equal those added in viewDidAppear.
    ui::View::beginAnimations("about_out");
    ui::View::beginAnimations("about_inner_3");
    ui::View::setAnimationCurve(ui::AnimationCurve::EaseOut);
    ui::View::setAnimationDuration(0.4);
    television->setCenter({television->center().x - kTelevisionPush, television->center().y});
    // Either the credits or the licences may be showing, so both are hidden.
    if (auto screen = credits())
        screen->setHidden(true);
    if (auto license = root->viewWithTag(kLicenseTag))
        license->setHidden(true);
    ui::View::commitAnimations();
    ui::View::beginAnimations("about_inner_2");
    ui::View::setAnimationCurve(ui::AnimationCurve::EaseOut);
    ui::View::setAnimationDelay(0.4);
    ui::View::setAnimationDuration(0.8);
    arm->setTransform(ui::AffineTransform::rotation(kArmAngle));
    ui::View::commitAnimations();
    ui::View::beginAnimations("about_inner_1.5");
    ui::View::setAnimationCurve(ui::AnimationCurve::EaseOut);
    ui::View::setAnimationDelay(1.2);
    ui::View::setAnimationDuration(0.75);
    back->setFrame(kBackButtonParked);
    ui::View::commitAnimations();
    // The arm's slide carries PopSelf, so the screen stays until the arm is out.
    ui::View::beginAnimations("about_inner_1", FollowUp::PopSelf);
    ui::View::setAnimationCurve(ui::AnimationCurve::EaseOut);
    ui::View::setAnimationDelay(1.2);
    ui::View::setAnimationDuration(0.5);
    ui::View::setAnimationDidStop(followUpHandler());
    arm->setCenter({arm->center().x - kArmSwing, arm->center().y});
    ui::View::commitAnimations();
    ui::View::commitAnimations();
}

// Pops only while this screen is on top; otherwise the call would remove some other screen. It
// goes without a transition because the exit has already been animated.
void AboutViewController::popSelf() {
    ui::NavigationController* navigation = navigationController();
    if (navigation && navigation->topViewController().get() == this)
        navigation->popViewController(false);
}
