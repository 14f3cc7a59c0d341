#include "menus/plus/plus_virgin_view_controller.h"

#include "core/event.h"
#include "gameplay/user_data.h"
#include "menus/main_menu/animated_ragdoll_view.h"
#include "online/plus/corner_button.h"
#include "online/plus/plus_application_addon.h"
#include "online/plus/plus_awards.h"
#include "online/plus/plus_leaderboards.h"
#include "platform/localization.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/run_loop.h"
#include "shell/kit/asset_provider.h"
#include "shell/kit/view_utilities.h"
#include "shell/kit/weak_action.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace ui = platform::ui;

namespace {

constexpr ui::EdgeInsets kTitleInsets{15, 19, 18, 25};
constexpr ui::Size kMenuButtonSize{181, 58};
constexpr float kMenuButtonGap = 10;
// The rows of the first page and the thanks page's buttons stand on the panel picture's darker sheet
// (kSheet), which is centred on the content's width and ends above the bottom row.
constexpr float kRowIconMiddle = 50;
constexpr float kFirstRowMiddle = 131;
constexpr float kRowPitch = 42;
constexpr float kDegrees = std::numbers::pi_v<float> / 180;
// The thanks page's first row, at the top of the sheet: "your home", its letters as far under the
// sheet's edge as the first page's heading's (they start 9 points into the label), and at its end the
// arrow up at the corner button, whole on the sheet: it points the way out rather than crossing the edge.
const ui::Rect kHomeFrame{190, 59, 135, 30}; // its top 3 points under the sheet's
constexpr ui::Point kHomeArrowMiddle{350, 81};
constexpr double kHomeDelay = 0.4;
const char* const kShowPlusPerform = "showPlus";

/// White text on a clear background with a soft dark shadow at `shadow` (a solid black one reads as a
/// second copy of the text on the teal board).
std::shared_ptr<ui::Label> makeLabel(const ui::Rect& frame, const char* key, float size, ui::Size shadow,
                                     int lines = 1) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setBackgroundColor(ui::Color::clear());
    label->setOpaque(false);
    label->setTextColor(ui::Color::white());
    label->setShadowColor(ui::Color(0, 0, 0, 0.55f));
    label->setShadowOffset(shadow);
    label->setFont(menuFontOfSize(size));
    label->setNumberOfLines(lines);
    if (lines != 1)
        label->setLineBreakMode(ui::LineBreakMode::WordWrap);
    label->setText(platform::localized(key));
    return label;
}

/// A menu button on the big plate.
std::shared_ptr<ui::Button> makeMenuButton(const ui::Rect& frame, const std::string& title, float size) {
    auto button = std::make_shared<ui::Button>(frame);
    setButtonDefaultsWithBackground(*button, AssetProvider::assetProvider().imageAtPath(
                                                 PlusVirginViewController::kButtonImage),
                                    menuFontOfSize(size));
    button->setTitle(title, ui::ControlState::Normal);
    button->setTitleEdgeInsets(kTitleInsets);
    return button;
}

/// The network's corner button's middle in content points once the panel is in: the board stands right
/// of the border strip, the content inset on it.
ui::Point cornerButtonMiddle(const ui::View& content) {
    const ui::Point middle = plus::CornerButton::kFrame.center();
    return {middle.x - SlideInView::kBorderWidth - content.frame().x(), middle.y - content.frame().y()};
}

/// The pointing arrow centred at `center`, mirrored left to right when asked, then turned.
std::shared_ptr<ui::ImageView> makeArrow(ui::Point center, float radians, bool mirrored) {
    auto arrow = std::make_shared<ui::ImageView>(AssetProvider::assetProvider().imageAtPath(
        PlusVirginViewController::kArrowImage));
    arrow->setCenter(center);
    ui::AffineTransform turn = ui::AffineTransform::rotation(radians);
    arrow->setTransform(mirrored ? ui::AffineTransform::scale(-1, 1).concat(turn) : turn);
    return arrow;
}

std::string countingTitle(int secondsLeft) {
    // "%@ (%d)": the button's own text and the seconds left.
    return platform::localized("Plus+ No Thanks Button") + " (" + std::to_string(secondsLeft) + ")";
}

} // namespace

PlusVirginViewController::Ptr PlusVirginViewController::create() {
    return std::make_shared<PlusVirginViewController>();
}

PlusVirginViewController::~PlusVirginViewController() {
    stopCountdown();
    ui::RunLoop::main().cancelPerforms(this);
}

std::shared_ptr<ui::Button> PlusVirginViewController::noThanksButton() const {
    return tagged<ui::Button>(kNoThanksTag);
}

std::shared_ptr<AnimatedRagdollView> PlusVirginViewController::ragdoll() const {
    return tagged<AnimatedRagdollView>(kRagdollTag);
}

bool PlusVirginViewController::isCountingDown() const {
    return m_countdown && m_countdown->isValid();
}

void PlusVirginViewController::loadView() {
    ViewController::loadView();
    AssetProvider& assets = AssetProvider::assetProvider();
    auto self = std::static_pointer_cast<PlusVirginViewController>(ptr());

    auto panel = addBackgroundAndPanel(assets.imageAtPath(kPanelImage));
    applyBackgroundImage();
    panel->setDelegate(self);
    panel->hideBackButton();

    auto content = panel->contentView();
    const float w = panel->centredContentWidth();

    auto description = makeLabel({27, 62, w - 54, 50}, "Plus+ Description", 20, {0, 2}, 2);
    description->setTextAlignment(ui::TextAlignment::Center);
    description->setTag(kDescriptionTag);
    content->addSubview(description);

    // The three rows under the description, evenly spaced, each label level with its icon.
    const struct {
        const char* icon;
        const char* text;
    } rows[] = {{"img/UI/plus_virgin_leaderboard_icon.png", "Plus+ Leaderboard Description"},
                {"img/UI/plus_virgin_friends_icon.png", "Plus+ Friends Description"},
                {"img/UI/plus_virgin_awards_icon.png", "Plus+ Awards Description"}};
    float rowMiddle = kFirstRowMiddle;
    for (const auto& row : rows) {
        auto icon = std::make_shared<ui::ImageView>(assets.imageAtPath(row.icon));
        icon->setCenter({kRowIconMiddle, rowMiddle});
        content->addSubview(icon);
        const float labelX = kRowIconMiddle + icon->bounds().width() / 2 + 16;
        auto label = makeLabel({labelX, rowMiddle - 15, w - 4 - labelX, 30}, row.text, 18, {0, 2});
        label->setAdjustsFontSizeToFitWidth(true);
        content->addSubview(label);
        rowMiddle += kRowPitch;
    }

    // No Thanks and Sign Up side by side, centred under the sheet, standing on the bottom rail.
    const float rowY = SlideInView::kBottomRailTop - kMenuButtonSize.height;
    m_signUp =
        makeMenuButton({w / 2 + kMenuButtonGap / 2, rowY, kMenuButtonSize.width, kMenuButtonSize.height},
                       platform::localized("Plus+ Sign Up Button"), 24);
    m_signUp->addTarget(
        this,
        weakAction(self, &PlusVirginViewController::joinPlus),
        ui::ControlEventTouchUpInside);
    content->addSubview(m_signUp);

    auto ragdollView = std::make_shared<AnimatedRagdollView>(ui::Rect());
    ragdollView->setTag(kRagdollTag);
    const ui::Size size = ragdollView->bounds().size;
    ragdollView->setFrame(ui::Rect(ui::Point{185 - size.width, -34}, size));
    m_signUp->addSubview(ragdollView);

    auto noThanks = makeMenuButton({w / 2 - kMenuButtonGap / 2 - kMenuButtonSize.width, rowY,
                                    kMenuButtonSize.width, kMenuButtonSize.height},
                                   countingTitle(kCountdownSeconds), 22);
    noThanks->setTag(kNoThanksTag);
    noThanks->addTarget(
        this,
        weakAction(self, &PlusVirginViewController::noThanks),
        ui::ControlEventTouchUpInside);
    noThanks->setEnabled(false);
    noThanks->setTitleColor(ui::Color::lightGray(), ui::ControlState::Normal);
    noThanks->setTitleColor(ui::Color::lightGray(), ui::ControlState::Disabled);
    content->addSubview(noThanks);

    m_secondsLeft = kCountdownSeconds;
    m_countdownStart = ui::RunLoop::main().now();
    scheduleCountdown(kCountdownSeconds - 1);
}

void PlusVirginViewController::applyBackgroundImage() {
    auto background = backgroundView();
    if (!background)
        return;
    background->setImage(backgroundImage());
    if (backgroundImage())
        background->setFrame(ui::Rect(ui::Point{0, 0}, backgroundImage()->size()));
}

void PlusVirginViewController::scheduleCountdown(int secondsLeft) {
    stopCountdown();
    auto self = std::static_pointer_cast<PlusVirginViewController>(ptr());
    // Each step is due a whole number of steps after the start, not a step after the last one fired:
    // timers fire on the first pass after they are due, and that lateness must not add up.
    ui::RunLoop& loop = ui::RunLoop::main();
    const double due = m_countdownStart + kCountdownStep * double(kCountdownSeconds - secondsLeft);
    m_countdown = loop.scheduleTimer(
        due - loop.now(), false,
        weakCall(self,
                 [](PlusVirginViewController& screen, ui::Timer& timer) {
                     screen.slowlyEnableNoThanksButton(std::any_cast<int>(timer.userInfo()));
                 }),
        secondsLeft);
}

void PlusVirginViewController::stopCountdown() {
    if (m_countdown)
        m_countdown->invalidate();
    m_countdown.reset();
}

void PlusVirginViewController::slowlyEnableNoThanksButton(int secondsLeft) {
    m_countdown.reset();
    auto button = noThanksButton();
    if (!button)
        return;
    if (secondsLeft < 1) {
        m_secondsLeft = 0;
        button->setTitle(platform::localized("Plus+ No Thanks Button"), ui::ControlState::Normal);
        button->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
        button->setEnabled(true);
        return;
    }
    m_secondsLeft = secondsLeft;
    button->setTitle(countingTitle(secondsLeft), ui::ControlState::Normal);
    button->setTitleColor(ui::Color::lightGray(), ui::ControlState::Normal);
    scheduleCountdown(secondsLeft - 1);
}

void PlusVirginViewController::viewWillAppear(bool animated) {
    applyBackgroundImage();
    PanelScreen::viewWillAppear(animated);
    // Back on screen with the countdown cut short (the screen was covered): it goes on where it stopped.
    if (m_secondsLeft > 0 && !isCountingDown() && !isActionUnderway()) {
        m_countdownStart = ui::RunLoop::main().now() - kCountdownStep * double(kCountdownSeconds - m_secondsLeft);
        scheduleCountdown(m_secondsLeft - 1);
    }
}

void PlusVirginViewController::viewDidAppear(bool) {
    // Not the base's: the corner button shows only with the thanks page.
    PlusApplicationAddon::setButtonVisibility(false);
}

void PlusVirginViewController::viewWillDisappear(bool animated) {
    PlusAwareViewController::viewWillDisappear(animated);
    if (auto r = ragdoll())
        r->cancelWaveTimer();
    stopCountdown();
    ui::RunLoop::main().cancelPerforms(this, kShowPlusPerform);
}

void PlusVirginViewController::slideInViewDidFinishAnimatingIn(SlideInView&) {
    if (auto r = ragdoll())
        r->startWaveTimer(kFirstWave);
}

void PlusVirginViewController::joinPlus() {
    if (isActionUnderway() || m_showsThanks)
        return;
    // Only a weak reference waits for the login: a screen that has gone is neither kept nor built on.
    auto self = std::static_pointer_cast<PlusVirginViewController>(ptr());
    PlusApplicationAddon::loginWithSuccessTarget(
        nullptr, weakCall(self, [](PlusVirginViewController& screen, const std::any&) { screen.joinPlusSuccessful(); }));
}

void PlusVirginViewController::joinPlusSuccessful() {
    if (m_showsThanks || isActionUnderway() || !isViewLoaded() || !navigationController())
        return;
    auto p = panel();
    if (!p || p->isLeaving())
        return;
    m_showsThanks = true;
    stopCountdown();
    auto content = p->contentView();
    const float w = p->centredContentWidth();
    auto self = std::static_pointer_cast<PlusVirginViewController>(ptr());

    // 1. The introduction fades; its views stay where they are but take no touches.
    auto old = content->subviews();
    for (const auto& v : old)
        v->setUserInteractionEnabled(false);
    ui::View::animate(0.65, [old] {
        for (const auto& v : old)
            v->setAlpha(0);
    });

    // 2–3. "Your Plus+ home" with an arrow up at the corner button, which shows as they fade in.
    auto home = makeLabel(kHomeFrame, "Plus+ Home", 24, {2, 2});
    home->setAdjustsFontSizeToFitWidth(true);
    const ui::Point corner = cornerButtonMiddle(*content);
    auto homeArrow = makeArrow(
        kHomeArrowMiddle, std::atan2(corner.y - kHomeArrowMiddle.y, corner.x - kHomeArrowMiddle.x), false);
    homeArrow->setTag(kHomeArrowTag);
    std::vector<std::shared_ptr<ui::View>> first{home, homeArrow};
    for (const auto& v : first) {
        v->setAlpha(0);
        content->addSubview(v);
    }
    ui::View::animate(0.5, [first] {
        for (const auto& v : first)
            v->setAlpha(1);
    }, {}, kHomeDelay);
    // The corner button shows as they start to fade in, after the delay.
    ui::RunLoop::main().performAfter(
        kHomeDelay,
        weakCall(self, [](PlusVirginViewController& screen) { screen.showPlus(); }),
        this, kShowPlusPerform);

    // 4–5. The leaderboards and awards buttons on the sheet, arrows at them and what they do.
    m_leaderboardButton = makeMenuButton({5, 96, 181, 58}, platform::localized("RC Leaderboard"), 20);
    m_leaderboardButton->addTarget(
        this,
        weakAction(self, &PlusVirginViewController::leaderboardButtonClicked),
        ui::ControlEventTouchUpInside);
    m_awardsButton = makeMenuButton({5, 176, 181, 58}, platform::localized("RC See All Awards"), 20);
    m_awardsButton->addTarget(
        this,
        weakAction(self, &PlusVirginViewController::awardsButtonClicked),
        ui::ControlEventTouchUpInside);
    auto explanation = makeLabel({247, 122, 160, 80}, "Plus+ Button Descriptions", 22, {2, 2}, 3);
    explanation->setTextAlignment(ui::TextAlignment::Center);
    explanation->setAdjustsFontSizeToFitWidth(true);
    std::vector<std::shared_ptr<ui::View>> second{m_leaderboardButton, m_awardsButton,
                                                  makeArrow({212, 139}, 35 * kDegrees, true),
                                                  makeArrow({212, 186}, -35 * kDegrees, true), explanation};
    for (const auto& v : second) {
        v->setAlpha(0);
        content->addSubview(v);
    }
    ui::View::animate(0.75, [second] {
        for (const auto& v : second)
            v->setAlpha(1);
    }, {}, 0.8);

    // 6–7. Thanks, and Next where the other panels have theirs, on the bottom rail.
    m_nextButton = std::make_shared<ui::Button>(ui::Rect(w - 68, SlideInView::kBottomRailTop - 58, 64, 58));
    auto thanks = makeLabel({0, m_nextButton->center().y - 15, m_nextButton->frame().minX() - 10, 30},
                            "Plus+ Thanks", 22, {2, 2});
    thanks->setTextAlignment(ui::TextAlignment::Right);
    thanks->setAdjustsFontSizeToFitWidth(true);
    m_nextButton->setBackgroundImage(AssetProvider::assetProvider().imageAtPath(kNextButtonImage),
                                     ui::ControlState::Normal);
    enableClickSound(*m_nextButton);
    m_nextButton->addTarget(
        this,
        weakAction(self, &PlusVirginViewController::noThanks),
        ui::ControlEventTouchUpInside);
    std::vector<std::shared_ptr<ui::View>> third{thanks, m_nextButton};
    for (const auto& v : third) {
        v->setAlpha(0);
        content->addSubview(v);
    }
    ui::View::animate(0.75, [third] {
        for (const auto& v : third)
            v->setAlpha(1);
    }, {}, 1.25);
}

void PlusVirginViewController::showPlus() {
    // Only over this screen while it stays: the animation may start as the screen is going.
    ui::NavigationController* navigation = navigationController();
    if (isActionUnderway() || !navigation || navigation->topViewController().get() != this)
        return;
    PlusApplicationAddon::setButtonVisibility(true);
}

void PlusVirginViewController::leaderboardButtonClicked() {
    PlusLeaderboards leaderboards;
    leaderboards.showChromeForLeaderboards();
}

void PlusVirginViewController::awardsButtonClicked() {
    PlusAwards::showChrome();
}

void PlusVirginViewController::noThanks() {
    if (isActionUnderway())
        return;
    stopCountdown();
    // Recorded (and saved) before the screen leaves: no later level shows it again.
    zd2::UserData().setPlusExplanationSeen(true);
    close();
}

void PlusVirginViewController::handleOnBack() {
    // At the tap, as on the other panels: left until the screen goes, the corner button would stand
    // alone over the picture the panel slides off, as if over a game without its buttons.
    PlusApplicationAddon::setButtonVisibility(false);
    PanelScreen::handleOnBack();
}

void PlusVirginViewController::onBackButtonClicked(SlideInView&) {
    if (auto delegate = transitionDelegate())
        delegate->transitionViewControllerFinished(*this, next());
}
