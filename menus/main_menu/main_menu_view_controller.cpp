/*
 * Builds the main menu out of tagged views and slides them between the start, shown and out
 * positions of one table. Appearing turns the buttons off and slides the menu in; the ends of the
 * slides turn them on again. A tap must first pass beginAction. Most screens then travel as the
 * context of the slide out and are pushed when it stops, while Continue puts up an overlay and
 * pushes its screens on a later run loop pass. A tap that opens nothing calls endAction.
 */
#include "menus/main_menu/main_menu_view_controller.h"

#include "core/random.h"
#include "gameplay/user_data.h"
#include "menus/main_menu/talking_animated_ragdoll_view.h"
#include "menus/screen_routes.h"
#include "online/plus/kit_ui.h"
#include "online/plus/plus_application_addon.h"
#include "platform/localization.h"
#include "platform/ui/image_view.h"
#include "platform/ui/layer.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/run_loop.h"
#include "shell/kit/asset_provider.h"
#include "shell/kit/loading_overlay_view.h"
#include "shell/kit/spinning_gear.h"
#include "shell/kit/view_utilities.h"
#include "shell/kit/weak_action.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui = platform::ui;

// Indexed by tag, then by slot in the order start, shown, out, so a row must stay at the index of
// its tag. Row 0 is a filler, because tag 0 means an untagged view. Continue, for example, comes
// in from x 580 to 240 and leaves downwards from y 185 to 360.
const MainMenuViewController::Positions MainMenuViewController::UI_POSITIONS{{
    {{{0, 0}, {0, 0}, {0, 0}}},
    {{{240, 160}, {240, 73}, {240, -105.5f}}}, // logo
    {{{580, 185}, {240, 185}, {240, 360}}},    // Continue
    {{{-140, 239}, {240, 239}, {240, 414}}},   // Level Select
    {{{605, 295}, {240, 295}, {240, 470}}},    // Options
    {{{430, 390}, {430, 324}, {430, 390}}},    // right edition button (y less half its height)
    {{{18, -55}, {18, -55}, {18, -120}}},      // thick gear (never moved out)
    {{{460, 341}, {460, 341}, {460, 400}}},    // thin gear (never moved out)
    {{{66, 375}, {66, 241}, {66, 377}}},       // left panel
}};

namespace {
constexpr const char* kFinishContinue = "finishContinueButton";
constexpr float kButtonFontSize = 24;
constexpr ui::EdgeInsets kButtonTitleInsets{15, 19, 18, 25};
constexpr ui::EdgeInsets kLeftButtonTitleInsets{16, 19, 21, 25};
constexpr ui::Size kBigButton{181, 58};
constexpr ui::Size kSmallButton{116, 58};
constexpr ui::Size kTallButton{116, 83};
constexpr float kSmallestTitle = 10; ///< points

// While set, each appearance of the menu seeds the random source with it again, so the random wave
// delays that follow can be repeated.
std::optional<unsigned> g_appearance_seed;

/// Shrinks the title's font until the title, wrapped at words, takes at most `lines` lines that fit the
/// button's title area (the label shrinks a font only to fit the width, and drops lines that do not
/// fit the height).
void fitTitleInLines(ui::Button& button, ui::Size size, const ui::EdgeInsets& insets, int lines) {
    const float width = size.width - insets.left - insets.right;
    const float height = size.height - insets.top - insets.bottom;
    const std::string title = button.titleForState(ui::ControlState::Normal);
    ui::Font font = button.titleLabel()->font();
    // Goes down a point at a time, from 24 points in at most 14 steps. At the smallest size the
    // loop ends without a check, so a very long title may still not fit.
    while (font.pointSize() > kSmallestTitle) {
        const auto laid = font.layout(title, width, ui::LineBreakMode::WordWrap, 0);
        // Wrapping at words cannot break a single long word, so the widest line is measured as
        // well as the number of lines.
        float widest = 0;
        for (const std::string& line : laid)
            widest = std::max(widest, font.sizeOfLine(line).width);
        if (int(laid.size()) <= lines && float(laid.size()) * font.lineHeight() <= height && widest <= width)
            break;
        font = font.withSize(font.pointSize() - 1);
    }
    button.titleLabel()->setFont(font);
}
} // namespace

void MainMenuViewController::setAppearanceSeed(std::optional<unsigned> seed) {
    g_appearance_seed = seed;
}

// The menu has to live in a shared_ptr, since its button handlers, animation callbacks and ragdoll
// are given references taken from the shared owner.
MainMenuViewController::Ptr MainMenuViewController::create(LevelDataSource::Ptr levelData) {
    return std::make_shared<MainMenuViewController>(std::move(levelData));
}

// The event subscription calls back through a plain `this`, so it must not outlive the menu; the
// destructor resets it.
MainMenuViewController::MainMenuViewController(LevelDataSource::Ptr levelData)
    : m_levelData(std::move(levelData)),
      m_userDataReloaded(zd2::UserData::onUserDataReloaded.getEvt(),
                         evt::memberCallback(this, &MainMenuViewController::onUserDataReloaded)) {
    versionInit();
}

// Cuts every route back into the menu before its members go: the user data event, the performs
// queued under `this` by continueButtonClicked, and whatever versionInit subscribed to.
MainMenuViewController::~MainMenuViewController() {
    m_userDataReloaded.reset();
    ui::RunLoop::main().cancelPerforms(this);
    versionDealloc();
    AssetProvider::assetProvider().purgeUnusedAssetsDeferred();
}

std::shared_ptr<ui::View> MainMenuViewController::tagged(int tag) const {
    // The view is looked at as it stands: a tag search never builds it.
    return isViewLoaded() ? const_cast<MainMenuViewController*>(this)->view()->viewWithTag(tag) : nullptr;
}

// The table holds the right button's shown and out points without its height, so half of it is
// taken off here. With a height of 58 the shown y is 324 - 29 = 295, level with Options, and the
// out y is 390 - 29 = 361. The start point is used as it stands, just as createButton uses it.
ui::Point MainMenuViewController::positionFor(int tag, Slot slot) const {
    ui::Point p = UI_POSITIONS[std::size_t(tag)][std::size_t(slot)];
    if (tag == kRightButtonTag && slot != kStart)
        if (auto button = tagged(kRightButtonTag))
            p.y -= button->bounds().height() / 2;
    return p;
}

std::shared_ptr<ui::Button> MainMenuViewController::createButton(const std::string& title, const ui::Font& font,
                                                                 ui::Image::Ptr background, const ui::Rect& frame,
                                                                 int tag) {
    auto button = std::make_shared<ui::Button>(frame);
    // With tag 0 the button keeps the frame it was given and the caller places it; the left button
    // is made this way because its panel holds the position.
    if (tag != 0) {
        button->setCenter(UI_POSITIONS[std::size_t(tag)][kStart]);
        button->setTag(tag);
    }
    setButtonDefaultsWithBackground(*button, std::move(background), font);
    button->setTitle(title, ui::ControlState::Normal);
    button->setTitleEdgeInsets(kButtonTitleInsets);
    button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    return button;
}

// Creates everything at its start point, with the gears and the sliding views tagged so that
// setState can find them later. Nothing moves until viewDidAppear.
void MainMenuViewController::loadView() {
    ViewController::loadView();
    auto root = view();
    AssetProvider& assets = AssetProvider::assetProvider();
    auto background = std::make_shared<ui::ImageView>(assets.imageAtPath(kBackgroundImage));
    background->setTag(kBackgroundTag);
    root->addSubview(background);

    auto logo = std::make_shared<ui::ImageView>(assets.imageAtPath(kLogoImage));
    logo->setCenter(UI_POSITIONS[kLogoTag][kStart]);
    logo->setTag(kLogoTag);
    root->addSubview(logo);

    m_fade_layer = std::make_shared<ui::View>(root->frame());
    m_fade_layer->setBackgroundColor(ui::Color::clear());
    m_fade_layer->setAlpha(0);
    m_fade_layer->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    root->addSubview(m_fade_layer);

    const ui::Font font = menuFontOfSize(kButtonFontSize);
    auto self = std::static_pointer_cast<MainMenuViewController>(ptr());
    // The handlers go through weakAction so that a button, which the menu's own view holds, does
    // not keep the menu alive. The lambda refers to the local `self` and must not be kept beyond
    // this method.
    auto onTap = [&self](void (MainMenuViewController::*action)()) { return weakAction(self, action); };

    auto continueButton = createButton(platform::localized("MM Continue"), font, assets.imageAtPath(kBigButtonImage),
                                       ui::Rect(ui::Point{}, kBigButton), kContinueTag);
    continueButton->addTarget(this, onTap(&MainMenuViewController::continueButtonClicked), ui::ControlEventTouchUpInside);
    root->addSubview(continueButton);

    auto levelSelect = createButton(platform::localized("MM Level Select"), font, assets.imageAtPath(kBigButtonImage),
                                    ui::Rect(ui::Point{}, kBigButton), kLevelSelectTag);
    levelSelect->addTarget(this, onTap(&MainMenuViewController::levelSelectButtonClicked), ui::ControlEventTouchUpInside);
    root->addSubview(levelSelect);

    auto right = createButton("", font, assets.imageAtPath(kSmallButtonImage), ui::Rect(ui::Point{}, kSmallButton),
                              kRightButtonTag);
    // The edition supplies the title, which is why the button is created with an empty one.
    decorateRightButton(*right);
    right->addTarget(this, onTap(&MainMenuViewController::rightButtonClicked), ui::ControlEventTouchUpInside);
    root->addSubview(right);

    auto left = createButton("", font, assets.imageAtPath(kTallButtonImage), ui::Rect(ui::Point{}, kTallButton), 0);
    decorateLeftButton(*left);
    left->addTarget(this, onTap(&MainMenuViewController::leftButtonClicked), ui::ControlEventTouchUpInside);
    left->setTitleEdgeInsets(kLeftButtonTitleInsets);
    auto leftTitle = left->titleLabel();
    leftTitle->setNumberOfLines(2);
    leftTitle->setLineBreakMode(ui::LineBreakMode::WordWrap);
    leftTitle->setTextAlignment(ui::TextAlignment::Center);
    leftTitle->setBaselineAdjustment(ui::BaselineAdjustment::AlignBaselines);
    leftTitle->setAdjustsFontSizeToFitWidth(true);
    // Comes after the title, insets and line settings: the fit measures the title that
    // decorateLeftButton has just set, and a later change of title would need a new fit.
    fitTitleInLines(*left, kTallButton, kLeftButtonTitleInsets, 2);

    auto ragdoll = getRagdollView();
    // Read before setFrame below enlarges the ragdoll, because the panel's height is worked out
    // from the size of one picture frame.
    const ui::Size frameSize = ragdoll->bounds().size;
    // The left button and the ragdoll share this panel, so one move of the panel's tag slides
    // both. For a ragdoll frame of height h the panel is 134 wide and h + 94 high, and the
    // button's top lies at h + 15.
    auto panel = std::make_shared<ui::View>(
        ui::Rect(0, 0, kTallButton.width + 18, kTallButton.height + frameSize.height + 11));
    panel->setBackgroundColor(ui::Color::clear());
    panel->setOpaque(false);
    panel->setCenter(UI_POSITIONS[kLeftPanelTag][kStart]);
    panel->setTag(kLeftPanelTag);
    root->addSubview(panel);
    left->setFrame(ui::Rect(0, panel->bounds().height() - kTallButton.height + 4, kTallButton.width, kTallButton.height));
    panel->addSubview(left);
    ragdoll->setFrame(ui::Rect(75, 0, frameSize.width + 20, frameSize.height + 45));
    panel->addSubview(ragdoll);

    auto options = createButton(platform::localized("MM Options"), font, assets.imageAtPath(kBigButtonImage),
                                ui::Rect(ui::Point{}, kBigButton), kOptionsTag);
    options->addTarget(this, onTap(&MainMenuViewController::optionsButtonClicked), ui::ControlEventTouchUpInside);
    root->addSubview(options);

    auto thick = std::make_shared<ui::ImageView>(assets.imageAtPath(kThickGearImage));
    thick->setCenter(UI_POSITIONS[kThickGearTag][kStart]);
    thick->setTag(kThickGearTag);
    root->addSubview(thick);
    root->sendSubviewToBack(thick.get());

    auto pipe = std::make_shared<ui::ImageView>(assets.imageAtPath(kPipeOverlayImage));
    pipe->setFrame(ui::Rect(ui::Point{345, 305}, pipe->bounds().size));
    root->addSubview(pipe);
    root->sendSubviewToBack(pipe.get());

    auto thin = std::make_shared<ui::ImageView>(assets.imageAtPath(kThinGearImage));
    thin->setCenter(UI_POSITIONS[kThinGearTag][kStart]);
    thin->setTag(kThinGearTag);
    root->addSubview(thin);
    root->sendSubviewToBack(thin.get());

    // Each view sent to the back goes under those sent before it. From back to front this leaves
    // the background, thin gear, pipe, thick gear, then the fade layer and the buttons, with the
    // logo on top. The background must therefore be sent last, or it would cover the gears.
    root->sendSubviewToBack(background.get());
    root->bringSubviewToFront(logo.get());

    // Has to follow the building of the left panel: the edition looks the panel up by tag to put
    // its badge there, and gives up when it finds none.
    versionLoadView();
}

// The title is refreshed on each appearance, as a level played in the meantime can turn New Game
// into Continue.
void MainMenuViewController::viewWillAppear(bool) {
    updateContinueButton();
    // The window is always landscape; the network's corner button shows over this screen (the add-on
    // shows it as the menu comes in).
    PlusApplicationAddon::setInterfaceOrientation(plus::InterfaceOrientation::LandscapeRight);
    playScreenSound("snd/enter_main_screen.wav");
}

void MainMenuViewController::viewDidAppear(bool) {
    if (g_appearance_seed)
        rnd::seed(*g_appearance_seed);
    // Must come before the slide starts, because the callbacks set up in setState are what turn
    // the buttons on again.
    disableButtons();
    setState(kStateIn, true);
    startAnimatingGears();
    startRagdollAnimationWithFirstWaveAfterDelay(kFirstWaveDelay);
}

void MainMenuViewController::viewDidDisappear(bool) {
    stopAnimatingGears();
    stopRagdollAnimation();
}

void MainMenuViewController::didReceiveMemoryWarning() {
    // Under another screen the menu's view goes like any other (it is rebuilt at its start points when
    // the menu shows again); then the pictures nobody shows are dropped.
    ViewController::didReceiveMemoryWarning();
    AssetProvider::assetProvider().purgeUnusedAssets();
}

// A reload can bring or remove the last level, and the title depends on it. Before the view is
// loaded the update finds no button and does nothing.
void MainMenuViewController::onUserDataReloaded() {
    updateContinueButton();
}

void MainMenuViewController::updateContinueButton() {
    auto button = std::dynamic_pointer_cast<ui::Button>(tagged(kContinueTag));
    if (!button)
        return;
    // The store is tested first, so no UserData is made without one; the title is then New Game.
    const bool haveLastLevel = zd2::UserData::getStore() != nullptr && zd2::UserData().haveLastLevel();
    button->setTitle(platform::localized(haveLastLevel ? "MM Continue" : "MM New Game"), ui::ControlState::Normal);
}

// Reaches the buttons directly under the root view. The left button sits one level deeper, in its
// panel, so neither this nor disableButtons touches it; beginAction is what guards its taps.
void MainMenuViewController::enableButtons() {
    if (!isViewLoaded())
        return;
    for (const auto& sub : view()->subviews())
        if (std::dynamic_pointer_cast<ui::Button>(sub))
            sub->setUserInteractionEnabled(true);
}

void MainMenuViewController::disableButtons() {
    if (!isViewLoaded())
        return;
    for (const auto& sub : view()->subviews())
        if (std::dynamic_pointer_cast<ui::Button>(sub))
            sub->setUserInteractionEnabled(false);
}

void MainMenuViewController::setState(int state, bool animated) {
    setState(state, animated, nullptr);
}

// Moves the menu in or out and ignores other state values. A context is a screen to push once the
// move is over: it rides along with the animation and comes back in animationDidStop. Without
// animation the views jump to their places and the push happens before this returns.
void MainMenuViewController::setState(int state, bool animated, std::shared_ptr<ui::ViewController> context) {
    if (state != kStateOut && state != kStateIn)
        return;
    auto root = view();
    auto move = [&](int tag, Slot slot) {
        if (auto v = root->viewWithTag(tag))
            v->setCenter(positionFor(tag, slot));
    };
    auto fade = [&](float alpha) {
        for (int tag : {kThickGearTag, kThinGearTag})
            if (auto v = root->viewWithTag(tag))
                v->setAlpha(alpha);
        if (m_fade_layer)
            m_fade_layer->setAlpha(alpha);
    };
    // The callback holds the menu weakly, so a running animation does not prolong its life.
    auto didStop = weakCall(std::static_pointer_cast<MainMenuViewController>(ptr()),
                            [](MainMenuViewController& menu, const std::string&, bool, const std::any& context) {
                                menu.animationDidStop(context);
                            });
    // any_cast matches the exact type, so the value has to be stored as a shared_ptr to
    // ViewController, not to a derived class. Without a context the any stays empty and the cast
    // gives null.
    std::any anyContext = context ? std::any(context) : std::any();

    if (state == kStateOut) {
        if (animated) {
            ui::View::beginAnimations("menu_out", anyContext);
            ui::View::setAnimationCurve(ui::AnimationCurve::EaseOut);
            ui::View::setAnimationDuration(kSlideOutDuration);
            ui::View::setAnimationDidStop(didStop);
        }
        fade(0);
        // The gears are left out: they fade where they stand, and their out points in the table
        // are not used here.
        for (int tag : {kLogoTag, kContinueTag, kLevelSelectTag, kOptionsTag, kRightButtonTag, kLeftPanelTag})
            move(tag, kOut);
        if (animated)
            ui::View::commitAnimations();
        else if (context)
            animationDidStop(anyContext);
        return;
    }

    struct Block {
        const char* name;
        ui::AnimationCurve curve;
        double duration;
        std::function<void()> changes;
        std::vector<int> buttons; ///< take touches once this block's slide ends, not when the last one does
    };
    // The slides start together and differ in curve and duration, so the logo settles after 1.0 s,
    // Continue after 1.1 s and Options after 1.28 s. The lambdas capture locals by reference,
    // which holds because they run within this call.
    const Block blocks[] = {
        {"mainmenu_gears_fade", ui::AnimationCurve::Linear, 0.5,
         [&] {
             fade(1);
             move(kThickGearTag, kShown);
             move(kThinGearTag, kShown);
         },
         {}},
        {"mainmenu_logo", ui::AnimationCurve::EaseOut, 1.0, [&] { move(kLogoTag, kShown); }, {}},
        {"mainmenu_buttons", ui::AnimationCurve::EaseOut, 1.1,
         [&] {
             move(kContinueTag, kShown);
             move(kRightButtonTag, kShown);
             move(kLeftPanelTag, kShown);
         },
         {kContinueTag, kRightButtonTag}},
        {"mainmenu_buttonlevelselect", ui::AnimationCurve::EaseOut, 1.28, [&] { move(kLevelSelectTag, kShown); },
         {kLevelSelectTag}},
        {"mainmenu_optionbutton", ui::AnimationCurve::EaseOut, 1.28, [&] { move(kOptionsTag, kShown); },
         {kOptionsTag}},
    };
    // The outer block carries the context and the final callback, while the inner blocks below set
    // their own curves and durations.
    if (animated) {
        ui::View::beginAnimations("mainmenu", anyContext);
        ui::View::setAnimationDidStop(didStop);
    }
    for (const Block& block : blocks) {
        if (animated) {
            ui::View::beginAnimations(block.name);
            ui::View::setAnimationCurve(block.curve);
            ui::View::setAnimationDuration(block.duration);
            // A button that has come to rest looks ready: it takes a tap from then on, not only once
            // every button has arrived (the whole slide ends up to 0.18 s later).
            if (!block.buttons.empty())
                ui::View::setAnimationDidStop(
                    weakCall(std::static_pointer_cast<MainMenuViewController>(ptr()),
                             [buttons = block.buttons](MainMenuViewController& menu, const std::string&, bool,
                                                       const std::any&) {
                                 for (int tag : buttons)
                                     if (auto button = menu.tagged(tag))
                                         button->setUserInteractionEnabled(true);
                             }));
        }
        // Runs with or without animation; inside an open block the changes are animated, otherwise
        // they apply at once.
        block.changes();
        if (animated)
            ui::View::commitAnimations();
    }
    if (animated)
        ui::View::commitAnimations();
    else if (context)
        animationDidStop(anyContext);
}

// Ends both directions. After sliding in, the context is normally empty and this just turns the
// buttons on; after sliding out it also pushes the waiting screen, without animation because the
// slide was the transition. Without a navigation controller the screen is not shown.
void MainMenuViewController::animationDidStop(const std::any& context) {
    enableButtons();
    if (const auto* controller = std::any_cast<std::shared_ptr<ui::ViewController>>(&context))
        if (*controller)
            if (ui::NavigationController* navigation = navigationController())
                navigation->pushViewController(*controller, false);
}

// Both gears make full turns, with opposite signs so that they turn against each other, and each
// takes its own time per turn.
void MainMenuViewController::startAnimatingGears() {
    const struct {
        int tag;
        float turn;
        double seconds;
    } gears[] = {{kThickGearTag, 2 * std::numbers::pi_v<float>, kThickGearTurn},
                 {kThinGearTag, -2 * std::numbers::pi_v<float>, kThinGearTurn}};
    for (const auto& gear : gears)
        if (auto v = tagged(gear.tag))
            startSpinning(*v, gear.turn, gear.seconds);
}

void MainMenuViewController::stopAnimatingGears() {
    for (int tag : {kThickGearTag, kThinGearTag})
        if (auto v = tagged(tag))
            stopSpinning(*v, true);
}

// Hands the screen over to the animation's context, which keeps it alive until animationDidStop
// pushes it. Callers have already passed beginAction and checked that the screen is not null.
void MainMenuViewController::animateOutThenShowController(std::shared_ptr<ui::ViewController> controller) {
    stopAnimatingGears();
    stopRagdollAnimation();
    setState(kStateOut, true, std::move(controller));
}

// Pops only when the finished screen is on top, so a second or late call does not remove some
// other screen.
void MainMenuViewController::transitionViewControllerFinished(GameTransitionViewControllerTarget& screen,
                                                              GameTransitionResult) {
    ui::NavigationController* navigation = navigationController();
    if (navigation && navigation->topViewController() == screen.transitionViewController())
        navigation->popViewController(false);
}

// Prefers the stored last level, provided it is still in the catalogue and its room is unlocked.
// Otherwise it takes level 0 of the first playable room: if room 0 is locked and room 1 is open
// with levels, that is level 0 of room 1. No playable room gives nullopt.
OptionalLevelIndexPath MainMenuViewController::levelToContinue(const LevelDataSource& levelData,
                                                               const zd2::UserData& userData) {
    auto playable = [&](const LevelIndexPath& path) {
        // The room's range is tested before the room is used in the other two calls. A room
        // without levels fails here too, since 0 < 0 is false.
        return path.room < levelData.roomCount() && path.level < levelData.levelCountForRoom(path.room) &&
               levelData.roomIsUnlocked(path.room);
    };
    if (userData.haveLastLevel()) {
        const zd2::UserData::LevelId last = userData.getLastLevel();
        if (OptionalLevelIndexPath found = levelData.findPathForRoomId(last.first, last.second); found && playable(*found))
            return found;
    }
    // The stored level is gone (its room removed or refused) or there is none: the first level that
    // can be played, never a read past an empty catalogue.
    for (unsigned room = 0; room < levelData.roomCount(); ++room)
        if (playable(LevelIndexPath::forLevel(0, room)))
            return LevelIndexPath::forLevel(0, room);
    return std::nullopt;
}

// The menu does not slide out on this path; the overlay covers it until finishContinueButton takes
// it away. The callback owns the overlay but holds the menu weakly, and queuing it under `this`
// lets the destructor cancel it.
void MainMenuViewController::continueButtonClicked() {
    if (!beginAction())
        return;
    auto root = view();
    auto overlay = std::make_shared<LoadingOverlayView>(root->frame());
    root->addSubview(overlay);
    // On the next pass, so that the overlay is drawn before the slow level load starts.
    ui::RunLoop::main().performAfter(
        0,
        weakCall(std::static_pointer_cast<MainMenuViewController>(ptr()),
                 [overlay](MainMenuViewController& menu) { menu.finishContinueButton(overlay); }),
        this, kFinishContinue);
}

// With both makers installed and a level found, the stack becomes menu, level select, game.
// Without a user data store or a playable level the level select opens alone. Without navigation
// or level data nothing opens, and the overlay still goes away.
void MainMenuViewController::finishContinueButton(const std::shared_ptr<LoadingOverlayView>& overlay) {
    const ScreenRoutes& screens = ScreenRoutes::current();
    ui::NavigationController* navigation = navigationController();
    bool opened = false;
    if (navigation && m_levelData) {
        const OptionalLevelIndexPath level =
            zd2::UserData::getStore() ? levelToContinue(*m_levelData, zd2::UserData()) : std::nullopt;
        // The level select goes under the game, so that leaving the game lands on it.
        if (screens.levelSelect)
            if (auto levelSelect = screens.levelSelect(m_levelData, false)) {
                // Pushed without animation, so that the animated push of the game is the one
                // transition to be seen.
                navigation->pushViewController(levelSelect, false);
                opened = true;
            }
        if (level && screens.game)
            if (auto game = screens.game(*level, m_levelData)) {
                navigation->pushViewController(game, true);
                opened = true;
            }
    }
    if (overlay)
        overlay->removeFromSuperview();
    if (!opened)
        endAction(); // nothing opened: the menu takes taps again
}

// The maker is tested before beginAction, so a missing one leaves no action to end. Once the
// action has begun, a maker that returns null must be answered with endAction, or later taps would
// be refused.
void MainMenuViewController::levelSelectButtonClicked() {
    const auto& make = ScreenRoutes::current().levelSelect;
    if (!make || !beginAction())
        return;
    auto levelSelect = make(m_levelData, false);
    if (!levelSelect) {
        endAction();
        return;
    }
    animateOutThenShowController(std::move(levelSelect));
    playScreenSound("snd/enter_options_&_level_screen.wav");
}

// Begins the action before looking for the maker, so a missing maker and a null screen both go
// through endAction.
void MainMenuViewController::optionsButtonClicked() {
    if (!beginAction())
        return;
    const auto& make = ScreenRoutes::current().options;
    auto options = make ? make(nullptr) : nullptr;
    if (!options) {
        endAction(); // nothing to open: the menu stays usable
        return;
    }
    animateOutThenShowController(std::move(options));
}

// Does the part common to all editions: it refuses a tap during another action and stills the
// gears and the ragdoll. leftButtonAction then has to open a screen or call endAction.
void MainMenuViewController::leftButtonClicked() {
    if (!beginAction())
        return;
    stopAnimatingGears();
    stopRagdollAnimation();
    leftButtonAction();
}

// Works like the left button, with the edition's rightButtonAction choosing the screen and bound
// by the same duty to call endAction when there is none.
void MainMenuViewController::rightButtonClicked() {
    if (!beginAction())
        return;
    stopAnimatingGears();
    stopRagdollAnimation();
    rightButtonAction();
}
