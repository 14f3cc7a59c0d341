/*
 * Builds the pause menu over a picture of the game and moves its parts in and out. loadView makes
 * a fading layer with the shading, veil, logo and title, and parks five buttons below the screen;
 * viewWillAppear flies them to their resting places and animateOut sends them back. Continue,
 * Options and Skip Level fly the menu out and pop it when the animation ends, while Level Select
 * and Main Menu set up the screens underneath and pop straight to them. An action goes on only if
 * beginAction agrees. Buttons are looked up by tag, which also picks their positions and twists.
 */
#include "menus/game/game_menu_view_controller.h"

#include "core/random.h"
#include "gameplay/played_game.h"
#include "media/image/image.h"
#include "media/opengl/pixel_scale.h"
#include "menus/custom_animation_support.h"
#include "menus/game/level_analytics.h"
#include "menus/screen_routes.h"
#include "platform/localization.h"
#include "platform/ui/layer.h"
#include "platform/ui/navigation_controller.h"
#include "shell/analytics_event.h"
#include "shell/kit/asset_provider.h"
#include "shell/kit/view_utilities.h"
#include "shell/kit/weak_action.h"

#include <cmath>
#include <numbers>

namespace ui = platform::ui;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr ui::Size kBigButtonSize{181, 58};
constexpr ui::Size kTallButtonSize{116, 83};
constexpr ui::EdgeInsets kBigTitleInsets{15, 19, 18, 25};
constexpr ui::EdgeInsets kTallTitleInsets{16, 19, 21, 25};
constexpr float kMenuFontSize = 24;

/// The buttons in the order their resting places are worked out (each from those before it).
constexpr int kFlyOrder[] = {GameMenuViewController::kContinueTag, GameMenuViewController::kLevelSelectTag,
                             GameMenuViewController::kOptionsTag, GameMenuViewController::kMainMenuTag,
                             GameMenuViewController::kSkipLevelTag};

} // namespace

GameMenuViewController::Ptr GameMenuViewController::create(OptionalLevelIndexPath currentLevel,
                                                           OptionalLevelIndexPath nextLevel,
                                                           LevelDataSource::Ptr levelData) {
    return std::make_shared<GameMenuViewController>(currentLevel, nextLevel, std::move(levelData));
}

GameMenuViewController::GameMenuViewController(OptionalLevelIndexPath currentLevel, OptionalLevelIndexPath nextLevel,
                                               LevelDataSource::Ptr levelData)
    : m_levelData(std::move(levelData)), m_currentLevel(currentLevel), m_nextLevel(nextLevel) {}

GameMenuViewController::~GameMenuViewController() {
    AssetProvider::assetProvider().purgeUnusedAssetsDeferred();
}

// ---- Pictures ----

ui::Image::Ptr GameMenuViewController::imageFromGameText(const image::Image& text) {
    const int width = text.m_format.m_width;
    const int height = text.m_format.m_height;
    // The row length in memory can exceed width times 4 because rows are aligned. At a width of 3
    // and a row of 16 bytes, the copy below takes 12 bytes and leaves out the last 4.
    const int stride = text.m_format.getRowSizeAligned();
    // Only pictures of four bytes per pixel with all their rows present are converted. The size is
    // computed in std::size_t so that a large picture does not overflow an int, and the null
    // result means no title, which loadView copes with.
    if (width <= 0 || height <= 0 || text.m_format.m_bytes_per_pixel != 4 ||
        text.m_data.size() < std::size_t(stride) * std::size_t(height))
        return nullptr;
    // The new buffer is packed, without the row padding, and the rows keep their order; the title
    // is turned upright by the view that shows it.
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
    for (int row = 0; row < height; ++row)
        std::copy_n(text.m_data.data() + std::size_t(row) * std::size_t(stride), std::size_t(width) * 4,
                    pixels.data() + std::size_t(row) * std::size_t(width) * 4);
    // The game renders its text at the pixels per point it draws with.
    return ui::Image::fromPremultiplied(width, height, std::move(pixels), opengl::pixelsPerPoint());
}

ui::Image::Ptr GameMenuViewController::getLevelTitleImage() {
    std::string prefix;
    // The number is put before the name, as in "3 - Name" when the description is "3". Without a
    // level or a source the prefix stays empty and the name stands alone.
    if (m_currentLevel && m_levelData)
        prefix = m_levelData->levelNumberDescription(m_currentLevel->level, m_currentLevel->room) + " - ";
    return imageFromGameText(zd2::playedGame().titleImageWithPrefix(prefix.c_str()));
}

ui::Image::Ptr GameMenuViewController::getRoomLogoImage() {
    // No logo is a normal result: loadView then gives the logo view an empty frame.
    if (!m_currentLevel || !m_levelData)
        return nullptr;
    return m_levelData->roomLogo(m_currentLevel->room);
}

// ---- The view ----

std::shared_ptr<ui::Button> GameMenuViewController::makeButton(const char* image, ui::Size size,
                                                               const char* titleKey,
                                                               const ui::EdgeInsets& titleInsets, unsigned resizing,
                                                               int tag, void (GameMenuViewController::*action)()) {
    // The frame only gives the size; the position comes from the parked centre below.
    auto button = std::make_shared<ui::Button>(ui::Rect(0, 0, size.width, size.height), ui::Button::Type::Custom);
    setButtonDefaultsWithBackground(*button, AssetProvider::assetProvider().imageAtPath(image),
                                    menuFontOfSize(kMenuFontSize));
    button->setTitle(platform::localized(titleKey), ui::ControlState::Normal);
    button->setTitleEdgeInsets(titleInsets);
    button->setAutoresizingMask(resizing);
    button->setTag(tag);
    // Parked from the start, so that the first flight in begins below the screen.
    button->setCenter(parkedCenter(tag));
    // The action refers to the menu weakly, so the button, which the menu itself holds, does not
    // keep the menu alive in a circle.
    button->addTarget(this, weakAction(std::static_pointer_cast<GameMenuViewController>(ptr()), action),
                      ui::ControlEventTouchUpInside);
    view()->addSubview(button);
    return button;
}

void GameMenuViewController::loadView() {
    ViewController::loadView();
    auto root = view();
    const float width = root->bounds().width();
    // Both getters are virtual, which is how the credits menu shows its own pictures. They are
    // asked before any view is made because the height of the shading depends on the title.
    ui::Image::Ptr title = getLevelTitleImage();
    ui::Image::Ptr logo = getRoomLogoImage();
    const float titleHeight = title ? title->size().height : 0.0f;

    auto background = std::make_shared<ui::ImageView>(m_backgroundImage);
    background->setFrame(root->bounds());
    background->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    background->setTag(kBackgroundTag);
    root->addSubview(background);

    // Shading, veil, logo and title all lie in this layer, so one alpha fades them together. The
    // buttons are added to the root view instead, as they move and do not fade.
    m_fade_layer = std::make_shared<ui::View>(root->frame());
    m_fade_layer->setBackgroundColor(ui::Color::clear());
    m_fade_layer->setAlpha(0);
    m_fade_layer->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    m_fade_layer->setTag(kFadeLayerTag);
    root->addSubview(m_fade_layer);

    // The shading under the title: black at the top fading to nothing.
    m_gradient = std::make_shared<ui::View>(ui::Rect(0, 0, width, titleHeight + 90));
    // Only the width follows the screen; the height stays fitted to the title.
    m_gradient->setAutoresizingMask(ui::FlexibleWidth);
    m_gradient->setBackgroundColor(ui::Color::clear());
    m_gradient->setTag(kGradientTag);
    auto shading = std::make_shared<ui::GradientLayer>();
    // The gradient is 15 points taller than the view that holds it. For a title 40 points high the
    // view has 130 and the gradient 145, so at the view's lower edge the black has not quite faded
    // out.
    shading->frame = ui::Rect(0, 0, 480, titleHeight + 105);
    shading->colors = {ui::Color::black(), ui::Color::clear()};
    m_gradient->layer().addSublayer(shading);
    m_fade_layer->addSubview(m_gradient);

    // The veil covers the shading; a tap on it resumes like Continue.
    m_mask = std::make_shared<ui::Button>(root->frame(), ui::Button::Type::Custom);
    // The veil is a button only to catch taps, so it must not light up like one.
    m_mask->setShowsTouchWhenHighlighted(false);
    m_mask->setAdjustsImageWhenHighlighted(false);
    // Starts invisible; viewWillAppear raises it to kMaskAlpha along with the layer.
    m_mask->setAlpha(0);
    m_mask->setBackgroundColor(ui::Color::black());
    m_mask->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    m_mask->setTag(kMaskTag);
    m_mask->addTarget(this, weakAction(std::static_pointer_cast<GameMenuViewController>(ptr()), &GameMenuViewController::goBack),
                      ui::ControlEventTouchUpInside);
    // Order matters in this layer: added after the shading the veil lies over it, and the logo and
    // title added later stay clear of the veil.
    m_fade_layer->addSubview(m_mask);

    // The view is made even without a picture, so the placing below needs no special case.
    m_roomLogo = std::make_shared<ui::ImageView>(logo);
    if (logo)
        m_roomLogo->setFrame(ui::Rect(0, 5, kLogoScale * logo->size().width, kLogoScale * logo->size().height));
    else
        m_roomLogo->setFrame(ui::Rect(0, 5, 0, 0));
    // Centred across the screen once the frame is known, keeping the height that the frame gave.
    m_roomLogo->setCenter({width / 2, m_roomLogo->center().y});
    m_roomLogo->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin);
    m_roomLogo->setTag(kRoomLogoTag);
    m_fade_layer->addSubview(m_roomLogo);

    // The game's text pictures keep their rows bottom first: shown flipped, they stand upright.
    m_logo = std::make_shared<ui::ImageView>(title);
    if (title)
        m_logo->setFrame(ui::Rect(0, 0, title->size().width, title->size().height));
    // The centre is fixed whatever the title's size, so a taller title grows both up and down, and
    // restingCenter moves the buttons down by half the growth.
    m_logo->setCenter({m_mask->center().x, kTitleCentreY});
    m_logo->setTransform(ui::AffineTransform::scale(1, -1));
    m_logo->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin);
    m_logo->setTag(kTitleTag);
    m_fade_layer->addSubview(m_logo);

    // Flexible margins on both sides keep a button centred when the width changes. Skip Level has
    // only the left one and so keeps its distance from the right edge.
    const unsigned sides = ui::FlexibleLeftMargin | ui::FlexibleRightMargin;
    m_continueButton = makeButton(kBigButtonImage, kBigButtonSize, "GM Continue", kBigTitleInsets, sides,
                                  kContinueTag, &GameMenuViewController::goBack);
    m_options = makeButton(kBigButtonImage, kBigButtonSize, "GM Options", kBigTitleInsets, sides, kOptionsTag,
                           &GameMenuViewController::optionsClicked);
    m_skipButton = makeButton(kTallButtonImage, kTallButtonSize, "GM Skip Level", kTallTitleInsets,
                              ui::FlexibleLeftMargin, kSkipLevelTag, &GameMenuViewController::skipLevelClicked);
    m_levelSelectButton = makeButton(kBigButtonImage, kBigButtonSize, "GM Level Select", kBigTitleInsets, sides,
                                     kLevelSelectTag, &GameMenuViewController::levelSelectClicked);
    m_mainMenuButton = makeButton(kTallButtonImage, kTallButtonSize, "GM Main Menu", kTallTitleInsets, sides,
                                  kMainMenuTag, &GameMenuViewController::mainMenuClicked);
    // The tall buttons are narrow, so their titles wrap at a word onto a second line.
    for (const auto& tall : {m_skipButton, m_mainMenuButton}) {
        tall->titleLabel()->setNumberOfLines(2);
        tall->titleLabel()->setLineBreakMode(ui::LineBreakMode::WordWrap);
        tall->titleLabel()->setTextAlignment(ui::TextAlignment::Center);
    }
    // With no level to skip to, the button stays visible but grey and disabled. The next level
    // itself is not used when skipping; m_skipAction does the work.
    if (!m_nextLevel) {
        m_skipButton->setEnabled(false);
        m_skipButton->setTitleColor(ui::Color::darkGray(), ui::ControlState::Normal);
        m_skipButton->setTitleColor(ui::Color::darkGray(), ui::ControlState::Disabled);
    }
    versionLoadView();
}

// Gives null for an unknown tag and for every button before loadView, which is why callers test
// the result.
std::shared_ptr<ui::Button> GameMenuViewController::buttonWithTag(int tag) const {
    switch (tag) {
    case kContinueTag:
        return m_continueButton;
    case kOptionsTag:
        return m_options;
    case kSkipLevelTag:
        return m_skipButton;
    case kLevelSelectTag:
        return m_levelSelectButton;
    case kMainMenuTag:
        return m_mainMenuButton;
    default:
        return nullptr;
    }
}

ui::Point GameMenuViewController::parkedCenter(int tag) const {
    // Without a loaded view the half width is taken as 240, that of a screen 480 points wide. The
    // const_cast is needed because view() is not const.
    const float cx = isViewLoaded() ? const_cast<GameMenuViewController*>(this)->view()->bounds().width() / 2 : 240;
    // The corner buttons are placed from the edges: at a width of 480, Main Menu is centred at 63
    // and Skip Level at 422.
    const float width = cx * 2;
    switch (tag) {
    // The three middle buttons wait one below the other in the order they have at rest, so they do
    // not cross on the way up.
    case kContinueTag:
        return {cx, 385};
    case kLevelSelectTag:
        return {cx, 450};
    case kOptionsTag:
        return {cx, 535};
    case kMainMenuTag:
        return {63, 515};
    case kSkipLevelTag:
        return {width - 58, 515};
    default:
        return {cx, 600};
    }
}

ui::Point GameMenuViewController::restingCenter(int tag) const {
    const float cx = isViewLoaded() ? const_cast<GameMenuViewController*>(this)->view()->bounds().width() / 2 : 240;
    const float width = cx * 2;
    // Bottoms of the untwisted frames: a button's resting place follows the one above it at rest.
    const float titleBottom = m_logo ? m_logo->center().y + m_logo->bounds().height() / 2 : kTitleCentreY;
    // Each place follows from the one above. With a big button 58 high the step is 58 / 2 + 30 =
    // 59, so a title ending at 80 gives centres at 136, 195 and 254. The title's bounds are used,
    // which its flip does not change.
    const float continueY = titleBottom + 56;
    const float levelSelectY = continueY + kBigButtonSize.height / 2 + 30;
    const float optionsY = levelSelectY + kBigButtonSize.height / 2 + 30;
    switch (tag) {
    case kContinueTag:
        return {cx, continueY};
    case kLevelSelectTag:
        return {cx, levelSelectY};
    case kOptionsTag:
        return {cx, optionsY};
    // The corner buttons keep a fixed height and do not move with the title.
    case kMainMenuTag:
        return {63, 273.5f};
    case kSkipLevelTag:
        return {width - 58, 273.5f};
    default:
        return {cx, 160};
    }
}

// ---- Twists and flights ----

float GameMenuViewController::randomTwistA() {
    // Half a turn over 5 is 36 degrees, and u shifts it by up to 22.5 either way, so the twist is
    // between 13.5 and 58.5 degrees. The second draw picks the side; a button is therefore never
    // nearly straight.
    const float u = rnd::randomf(-kPi / 8, kPi / 8);
    const float magnitude = kPi / 5 + u;
    return rnd::randomf(-1, 1) > 0 ? magnitude : -magnitude;
}

float GameMenuViewController::randomTwistB() {
    // Up to 22.5 degrees either way, and possibly almost none.
    return rnd::randomf(-kPi / 8, kPi / 8);
}

float GameMenuViewController::twistFor(int tag) {
    // The two corner buttons get the gentler twist, the middle ones the stronger.
    return tag == kMainMenuTag || tag == kSkipLevelTag ? randomTwistB() : randomTwistA();
}

void GameMenuViewController::viewWillAppear(bool) {
    // Twisted where they wait below the screen, then straightened as they rise.
    for (int tag : kFlyOrder)
        if (auto button = buttonWithTag(tag))
            button->setTransform(ui::AffineTransform::rotation(twistFor(tag)));
    // Hit testing goes by where the buttons will rest, so while they rise a click lands on them there:
    // a quick second click on the HUD's menu button would skip the level. Nothing takes a click until
    // the menu is in.
    takeClicks(false);
    // What was set above applies at once; what is set from here to commitAnimations is animated.
    // Moving the twists below this line would lose their starting angle.
    ui::View::beginAnimations("pause_menu_in");
    ui::View::setAnimationDuration(kFlyDuration);
    ui::View::setAnimationCurve(ui::AnimationCurve::EaseInOut);
    // Clicks come back only when the flight has ended, and only if the menu still exists.
    ui::View::setAnimationDidStop(weakCall(std::static_pointer_cast<GameMenuViewController>(ptr()),
                                           [](GameMenuViewController& menu, const std::string&, bool,
                                              const std::any&) { menu.takeClicks(true); }));
    m_mask->setAlpha(kMaskAlpha);
    m_fade_layer->setAlpha(1);
    for (int tag : kFlyOrder)
        if (auto button = buttonWithTag(tag)) {
            // Turning straight and rising are part of one animation, so they end together.
            button->setTransform(ui::AffineTransform::identity());
            button->setCenter(restingCenter(tag));
        }
    ui::View::commitAnimations();
}

void GameMenuViewController::takeClicks(bool take) {
    // The veil is blocked too, since a tap on it resumes the game. Giving clicks back does not
    // enable a Skip Level that loadView disabled, because that is a separate setting.
    if (m_mask)
        m_mask->setUserInteractionEnabled(take);
    for (int tag : kFlyOrder)
        if (auto button = buttonWithTag(tag))
            button->setUserInteractionEnabled(take);
}

void GameMenuViewController::animateOut(std::function<void()> then) {
    ui::View::beginAnimations("pause_menu_out");
    ui::View::setAnimationDuration(kFlyDuration);
    ui::View::setAnimationCurve(ui::AnimationCurve::EaseIn);
    // The follow-up runs only while the menu is alive. That is why the actions below may capture a
    // plain this in what they pass as `then`.
    ui::View::setAnimationDidStop(
        weakCall(ptr(), [then = std::move(then)](ViewController&, const std::string&, bool, const std::any&) {
            if (then)
                then();
        }));
    if (m_mask)
        m_mask->setAlpha(0);
    if (m_fade_layer)
        m_fade_layer->setAlpha(0);
    for (int tag : kFlyOrder)
        if (auto button = buttonWithTag(tag)) {
            // The way back ends at the parked places, with a fresh random twist for each button.
            button->setCenter(parkedCenter(tag));
            button->setTransform(ui::AffineTransform::rotation(twistFor(tag)));
        }
    ui::View::commitAnimations();
}

void GameMenuViewController::popSelf() {
    ui::NavigationController* navigation = navigationController();
    // Pops only when the menu is on top, as otherwise the pop would take away some other screen.
    // It is not animated because the menu has already flown out.
    if (navigation && navigation->topViewController().get() == this)
        navigation->popViewController(false);
}

// ---- Actions ----

void GameMenuViewController::goBack() {
    if (!beginAction())
        return;
    animateOut([this] { popSelf(); });
}

void GameMenuViewController::optionsClicked() {
    if (!beginAction())
        return;
    animateOut([this] { finishOptions(); });
}

void GameMenuViewController::finishOptions() {
    // The pop can drop the last owner of the menu, and its picture is still needed afterwards for
    // the options.
    auto self = ptr();
    // Fetched before the pop, because the push needs it when the menu is no longer on the stack.
    ui::NavigationController* navigation = navigationController();
    // Checked again, since the stack may have changed while the menu flew out.
    if (!navigation || navigation->topViewController().get() != this)
        return;
    popSelf();
    // The options go straight over the game: leaving them returns to it, not to this menu.
    if (const auto& make = ScreenRoutes::current().options)
        if (auto options = make(m_backgroundImage))
            navigation->pushViewController(options, false);
}

void GameMenuViewController::skipLevelClicked() {
    // The level is tested first, so a menu without one, such as that of the credits, does not
    // start an action at all.
    if (!m_currentLevel || !beginAction())
        return;
    const std::string name = m_levelData->levelName(m_currentLevel->level, m_currentLevel->room);
    // Sent at the tap and not after the flight, so it counts even if the menu goes before the
    // animation ends.
    sendAnalyticsEvent("SKIP_LEVEL?NAME=%s", levelAnalyticsName(name).c_str());
    animateOut([this] { finishSkipLevel(); });
}

void GameMenuViewController::finishSkipLevel() {
    auto self = ptr();
    ui::NavigationController* navigation = navigationController();
    if (!navigation || navigation->topViewController().get() != this)
        return;
    // The menu leaves the stack before the skip starts, so the action finds the screen below on
    // top. It runs only if its target still exists.
    popSelf();
    if (m_skipTarget.lock() && m_skipAction)
        m_skipAction();
}

namespace {

/// The first screen of the stack that is of the kind, with its sliding contents; none when there is none.
std::pair<std::shared_ptr<ui::ViewController>, CustomAnimationSupport*>
firstOfKind(const std::vector<std::shared_ptr<ui::ViewController>>& stack, const ScreenRoutes::Kind& kind) {
    // An unset route matches nothing. The stack is searched from its start, so the lowest match
    // wins when there are several.
    if (kind)
        for (const auto& screen : stack)
            if (CustomAnimationSupport* contents = kind(*screen))
                return {screen, contents};
    return {nullptr, nullptr};
}

} // namespace

void GameMenuViewController::levelSelectClicked() {
    ui::NavigationController* navigation = navigationController();
    const ScreenRoutes& routes = ScreenRoutes::current();
    if (!navigation)
        return;
    // A copy, so the screens in it stay alive and the loop is unaffected by changes to the stack.
    const auto stack = navigation->viewControllers();
    auto [levelSelect, contents] = firstOfKind(stack, routes.asLevelSelect);
    // beginAction comes last in the test: with no level select on the stack the tap does nothing
    // and the menu can still be used.
    if (!levelSelect || !beginAction())
        return;
    auto self = ptr();
    // Every level select on the stack is put in place, so that none slides in from outside when it is
    // shown later; the stack goes back to the first one (the ones above it go with the pop).
    for (const auto& screen : stack) {
        // The main menu is tried first and put in its out state, ready to slide in when the player
        // gets back to it. The level select route needs no test here, because firstOfKind found a
        // screen through it.
        if (CustomAnimationSupport* menu = routes.asMainMenu ? routes.asMainMenu(*screen) : nullptr)
            menu->setState(CustomAnimationSupport::kStateOut, false);
        else if (CustomAnimationSupport* select = routes.asLevelSelect(*screen))
            select->setState(CustomAnimationSupport::kStateIn, false);
    }
    // This pop is itself animated, so the buttons do not fly out first.
    navigation->popToViewController(levelSelect.get(), true);
}

void GameMenuViewController::mainMenuClicked() {
    ui::NavigationController* navigation = navigationController();
    if (!navigation)
        return;
    auto [mainMenu, contents] =
        firstOfKind(navigation->viewControllers(), ScreenRoutes::current().asMainMenu);
    // As with the level select, a missing screen ends the tap before the action begins.
    if (!mainMenu || !beginAction())
        return;
    auto self = ptr();
    // Set before the pop, so the main menu is uncovered with its contents already at rest.
    contents->setState(CustomAnimationSupport::kStateIn, false);
    navigation->popToViewController(mainMenu.get(), true);
}

void GameMenuViewController::didReceiveMemoryWarning() {
    ViewController::didReceiveMemoryWarning();
    // Purged at once and not deferred as in the destructor, since the memory is wanted now.
    AssetProvider::assetProvider().purgeUnusedAssets();
}
