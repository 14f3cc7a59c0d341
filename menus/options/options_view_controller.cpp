/*
 * Builds the options panel and keeps its three switches in step with the stored game options.
 * loadView lays out the gears, the title and the switches, with each switch set to its stored
 * value before its action is attached. After that, a change runs through optionChanged, which
 * compares it with the store before writing. The gears are found by tag, started when the screen
 * appears and stopped when leaving begins, while the pop waits for the panel's own callback.
 */
#include "menus/options/options_view_controller.h"

#include "gameplay/game_options.h"
#include "platform/localization.h"
#include "platform/ui/image_view.h"
#include "platform/ui/layer.h"
#include "platform/ui/navigation_controller.h"
#include "shell/analytics_event.h"
#include "shell/kit/asset_provider.h"
#include "shell/kit/option_switch.h"
#include "shell/kit/slide_in_view.h"
#include "shell/kit/spinning_gear.h"
#include "shell/kit/view_utilities.h"
#include "shell/kit/weak_action.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace ui = platform::ui;

namespace {

constexpr const char* kSwitchBackground = "img/UI/switch_bg.png";
constexpr const char* kSwitchContent = "img/UI/switch_fg.png";
constexpr const char* kSwitchContentHighlighted = "img/UI/switch_fg_highlighted.png";
constexpr ui::EdgeInsets kSwitchContentInset{16, 153, 16, 30};
constexpr ui::EdgeInsets kSwitchTitleInset{13, 16, 18, 108};
constexpr float kSwitchTitleSize = 36;
constexpr float kSwitchTitleAir = 8; ///< points
constexpr ui::Size kSwitchSize{254, 69};
constexpr float kFirstSwitchY = 90; ///< right under the title plate
// One point more than the switch height of 69, so neighbours stand one point apart. The third
// switch ends at 90 + 2 × 70 + 69 = 299.
constexpr float kSwitchPitch = 70;  ///< points from one switch's top to the next one's

/// One switch of the screen as it stands in the options: picture, title, stored value.
std::shared_ptr<OptionSwitch> makeSwitch(const ui::Rect& frame, int tag, const char* titleKey, bool on) {
    AssetProvider& assets = AssetProvider::assetProvider();
    auto control = OptionSwitch::create(frame);
    control->setTag(tag);
    control->setBackgroundView(std::make_shared<ui::ImageView>(assets.imageAtPath(kSwitchBackground)));
    auto content = std::make_shared<ui::ImageView>(assets.imageAtPath(kSwitchContent));
    content->setHighlightedImage(assets.imageAtPath(kSwitchContentHighlighted));
    control->setContentView(content);
    control->setContentInset(kSwitchContentInset);
    control->setTitleInset(kSwitchTitleInset);
    auto title = control->titleLabel();
    title->setFont(menuFontOfSize(kSwitchTitleSize));
    title->setText(platform::localized(titleKey));
    setMenuDefaults(*title);
    // The stored value first, before anything listens: setting it sends the value-changed actions.
    control->setOn(on);
    return control;
}

/// Sets the switches' titles in one size: the largest at which every title fits its label. Each label
/// would otherwise shrink its own text alone, and a longer title would stand smaller than its neighbours.
void matchTitleSizes(const std::vector<std::shared_ptr<OptionSwitch>>& switches) {
    // Starts at the full size and only ever shrinks, so titles that all fit keep 36.
    float size = kSwitchTitleSize;
    for (const auto& control : switches) {
        const auto title = control->titleLabel();
        // Measured at the full size whatever font the label holds now, because the scaling below
        // takes 36 as its base.
        const float width = title->font().withSize(kSwitchTitleSize).sizeOfLine(title->text()).width;
        // A little air between the longest title and the switch's slot.
        const float room = title->bounds().width() - kSwitchTitleAir;
        // The test for a positive width prevents a division by zero: an empty title in a label
        // narrower than the air would otherwise pass the first test. Rounding down keeps the
        // scaled title within its room. For example, a title 150 wide with room for 122 gives 36 ×
        // 122 / 150 = 29.28, so 29.
        if (width > room && width > 0)
            size = std::min(size, std::floor(kSwitchTitleSize * room / width));
    }
    // A second pass, because the smallest size is known only once every title has been measured.
    for (const auto& control : switches)
        control->titleLabel()->setFont(control->titleLabel()->font().withSize(size));
}

} // namespace

OptionsViewController::Ptr OptionsViewController::create() {
    return std::make_shared<OptionsViewController>();
}

void OptionsViewController::setBackgroundImage(ui::Image::Ptr image) {
    // Stored before the view is asked for, so a first build finds this picture and does not load
    // the default one. A null picture given before the build ends up as the default. When the view
    // already exists, the lines below replace its picture.
    m_backgroundImage = std::move(image);
    view();
    if (auto background = backgroundView())
        background->setImage(m_backgroundImage);
}

void OptionsViewController::loadView() {
    // The base goes first: addBackgroundAndPanel puts its views into view(), and backgroundView()
    // answers null until the view counts as loaded.
    ViewController::loadView();
    AssetProvider& assets = AssetProvider::assetProvider();
    if (!m_backgroundImage)
        m_backgroundImage = assets.imageAtPath(kDefaultBackground);
    auto panel = addBackgroundAndPanel();
    backgroundView()->setImage(m_backgroundImage);

    auto self = std::static_pointer_cast<OptionsViewController>(ptr());
    auto content = panel->contentView();
    // The title, its gears and the switches stand in one column down the middle of the board that
    // shows: between the left rail and the window's right edge (the board runs on past that edge).
    const float middle = panel->centredContentWidth() / 2;
    auto largeGear = std::make_shared<ui::ImageView>(assets.imageAtPath(kLargeGearImage));
    largeGear->setCenter({middle - 110, 52});
    largeGear->setTag(kLargeGearTag);
    content->addSubview(largeGear);
    auto smallGear = std::make_shared<ui::ImageView>(assets.imageAtPath(kSmallGearImage));
    smallGear->setFrame(ui::Rect(ui::Point{middle + 89, 38}, smallGear->bounds().size));
    smallGear->setTag(kSmallGearTag);
    content->addSubview(smallGear);
    auto title = std::make_shared<ui::ImageView>(assets.imageAtPath(kTitleImage));
    title->setFrame(ui::Rect(ui::Point{middle - title->bounds().width() / 2, 6}, title->bounds().size));
    title->setTag(kTitleTag);
    content->addSubview(title);

    const zd2::GameOptions options;
    // The rows stand in this order from top to bottom. The tag ties a row to its case in
    // optionChanged: a new row without a case there would click but store nothing. A fourth row
    // also needs the 2 in the assertion below raised to 3.
    const struct {
        int tag;
        const char* title;
        bool on;
    } switches[] = {{kSoundTag, "OM Sound", options.isSoundOn()},
                    {kMusicTag, "OM Music", options.isMusicOn()},
                    {kLaserSightTag, "OM LaserSight", options.isLaserSightOn()}};
    std::vector<std::shared_ptr<OptionSwitch>> made;
    // The last one ends above the bottom rail.
    static_assert(kFirstSwitchY + 2 * kSwitchPitch + kSwitchSize.height <= SlideInView::kBottomRailTop);
    for (const auto& s : switches) {
        // The switch is added to the list only after this, so the list's size is the row's index:
        // the tops are 90, 160 and 230.
        const float y = kFirstSwitchY + float(made.size()) * kSwitchPitch;
        auto control = makeSwitch(ui::Rect(ui::Point{middle - kSwitchSize.width / 2, y}, kSwitchSize), s.tag,
                                  s.title, s.on);
        made.push_back(control);
        control->addTarget(this,
                           weakCall(self,
                                    [](OptionsViewController& screen, ui::Control& sender) {
                                        // The cast holds because this action is attached only to
                                        // the switches made in this loop.
                                        screen.optionChanged(static_cast<OptionSwitch&>(sender));
                                    }),
                           ui::ControlEventValueChanged);
        content->addSubview(control);
    }
    matchTitleSizes(made);
}

void OptionsViewController::viewWillAppear(bool animated) {
    PanelScreen::viewWillAppear(animated);
    // Started on every appearance, not in loadView, since the view may already be built by
    // setBackgroundImage before the screen is shown.
    startAnimatingGears();
}

void OptionsViewController::optionChanged(OptionSwitch& option) {
    // Asked again for each change, so the comparison is with the options as they stand now, not
    // with the values the switches were built from.
    zd2::GameOptions options;
    const bool on = option.isOn();
    const char* state = on ? "ON" : "OFF";
    switch (option.tag()) {
    case kSoundTag:
        // Returns where the other paths break, so an unchanged value also misses the click sound
        // at the end. The cases below do the same.
        if (on == options.isSoundOn())
            return;
        options.setSoundOn(on);
        sendAnalyticsEvent("OPTION_SET_SOUND?STATE=%s&STARTUP=NO", state);
        break;
    case kMusicTag:
        if (on == options.isMusicOn())
            return;
        options.setMusicOn(on);
        sendAnalyticsEvent("OPTION_SET_MUSIC?STATE=%s&STARTUP=NO", state);
        break;
    case kLaserSightTag:
        if (on == options.isLaserSightOn())
            return;
        options.setLaserSightOn(on);
        sendAnalyticsEvent("OPTION_SET_LASER_SIGHT?STATE=%s&STARTUP=NO", state);
        break;
    default:
        break;
    }
    playClickSound();
}

void OptionsViewController::onBackButtonClicked(SlideInView&) {
    if (ui::NavigationController* navigation = navigationController())
        if (navigation->topViewController().get() == this)
            navigation->popViewController(false);
}

void OptionsViewController::handleOnBack() {
    stopAnimatingGears();
    // The base plays the exit sound, so leaving this call out would make the screen leave
    // silently.
    PanelScreen::handleOnBack();
}

void OptionsViewController::startAnimatingGears() {
    // The sign of the turn sets the direction. The large gear covers a full turn in 15 s, 24
    // degrees a second; the small one turns the other way in 9 s, 40 degrees a second.
    const struct {
        int tag;
        float turn;
        double seconds;
    } gears[] = {{kLargeGearTag, 2 * std::numbers::pi_v<float>, kLargeGearTurn},
                 {kSmallGearTag, -2 * std::numbers::pi_v<float>, kSmallGearTurn}};
    for (const auto& gear : gears)
        if (auto v = view()->viewWithTag(gear.tag))
            startSpinning(*v, gear.turn, gear.seconds);
}

void OptionsViewController::stopAnimatingGears() {
    // Without this check, view() would build the whole view just to stop gears that never turned.
    if (!isViewLoaded())
        return;
    for (int tag : {kLargeGearTag, kSmallGearTag})
        if (auto v = view()->viewWithTag(tag))
            stopSpinning(*v, false);
}
