#include "menus/game/game_view_controller.h"

#include "core/timer.h"
#include "gameplay/game_options.h"
#include "gameplay/played_game.h"
#include "gameplay/user_data.h"
#include "menus/game/game_menu_view_controller.h"
#include "menus/game/level_analytics.h"
#include "menus/game/plus_leaderboards_zandoro2.h"
#include "menus/progression/awards.h"
#include "menus/progression/room_completion_transition_strategy.h"
#include "menus/screen_routes.h"
#include "online/plus/plus_application_addon.h"
#include "online/plus/plus_leaderboards.h"
#include "platform/localization.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/run_loop.h"
#include "shell/analytics_event.h"
#include "shell/base_application_controller.h"
#include "shell/device_information_application_addon.h"
#include "shell/zandoro2_gl_view.h"
#include "shell/kit/weak_action.h"

#include <cmath>

namespace ui = platform::ui;

namespace {

/// The name of the delayed push of a transition screen (cancelled when the screen goes).
constexpr const char* kPushTransitionPerform = "pushTransitionScreen";

} // namespace

GameViewController::Ptr GameViewController::create(LevelIndexPath level, LevelDataSource::Ptr levelData) {
    return std::make_shared<GameViewController>(level, std::move(levelData));
}

GameViewController::GameViewController(LevelIndexPath level, LevelDataSource::Ptr levelData,
                                       std::unique_ptr<GameTransitionStrategy> strategy)
    : m_levelData(std::move(levelData)), m_currentLevel(level), m_transitionStrategy(std::move(strategy)) {
    if (!m_transitionStrategy)
        m_transitionStrategy = std::make_unique<RoomCompletionTransitionStrategy>(m_levelData);
}

GameViewController::~GameViewController() {
    ui::RunLoop::main().cancelPerforms(this);
    holdTouches(false);
    unsubscribeToEvents();
}

void GameViewController::holdTouches(bool hold) {
    if (hold == m_touchesHeld || !g_glView)
        return;
    // The game view is shared with other screens: what is taken here is given back here.
    if (hold) {
        m_touchesHeld = true;
        m_touchesWereEnabled = g_glView->isUserInteractionEnabled();
        g_glView->setUserInteractionEnabled(false);
    } else {
        m_touchesHeld = false;
        g_glView->setUserInteractionEnabled(m_touchesWereEnabled);
    }
}

std::string GameViewController::currentLevelName() const {
    return m_levelData->levelName(m_currentLevel.level, m_currentLevel.room);
}

// ---- View life ----

void GameViewController::loadView() {
    if (g_glView)
        setView(g_glView->ptr());
    else
        ViewController::loadView();
}

void GameViewController::viewWillAppear(bool) {
    subscribeToEvents();
    playCurrentLevel();
}

void GameViewController::viewDidAppear(bool) {
    startFrameDriver();
    if (m_loadFailurePending)
        showLoadFailure();
}

void GameViewController::viewWillDisappear(bool) {
    unsubscribeToEvents();
    stopFrameDriver();
    // A message about this screen's level goes with it (forgotten first: closing it here leads nowhere).
    m_loadFailurePending = false;
    if (auto alert = std::move(m_loadFailureAlert); alert && alert->isVisible())
        alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
}

void GameViewController::startFrameDriver() {
    if (g_glView)
        g_glView->startAnimation();
}

void GameViewController::stopFrameDriver() {
    if (g_glView)
        g_glView->stopAnimation();
}

void GameViewController::applicationWillResignActive() {
    stopFrameDriver();
}

void GameViewController::applicationDidBecomeActive() {
    ui::NavigationController* navigation = navigationController();
    if (navigation && navigation->topViewController().get() == this)
        startFrameDriver();
}

// ---- Subscriptions ----

void GameViewController::subscribeToEvents() {
    if (m_events_subscribed)
        return;
    const zd2::PlayedGame& game = zd2::playedGame();
    m_subscriptions.emplace_back(game.menuButtonEvent().getEvt(),
                                 evt::memberCallback(this, &GameViewController::onMenuButton));
    m_subscriptions.emplace_back(game.resetButtonEvent().getEvt(),
                                 evt::memberCallback(this, &GameViewController::onResetButton));
    m_subscriptions.emplace_back(game.levelCompleteEvent().getEvt(),
                                 evt::memberCallback(this, &GameViewController::onLevelComplete));
    m_subscriptions.emplace_back(game.levelRemovedEvent().getEvt(),
                                 evt::memberCallback(this, &GameViewController::onLevelRemoved));
    m_subscriptions.emplace_back(game.levelFailedEvent().getEvt(),
                                 evt::memberCallback(this, &GameViewController::onLevelFailed));
    m_subscriptions.emplace_back(g_onApplicationWillResignActive.getEvt(),
                                 evt::memberCallback(this, &GameViewController::applicationWillResignActive));
    m_subscriptions.emplace_back(g_onApplicationDidBecomeActive.getEvt(),
                                 evt::memberCallback(this, &GameViewController::applicationDidBecomeActive));
    m_events_subscribed = true;
}

void GameViewController::unsubscribeToEvents() {
    if (!m_events_subscribed)
        return;
    m_subscriptions.clear();
    m_events_subscribed = false;
}

// ---- Playing ----

std::string GameViewController::musicTrackForLevel(const LevelIndexPath& level) const {
    if (m_levelData->roomId(level.room) == kSingAlongRoomId &&
        m_levelData->levelName(level.level, level.room) == kSingAlongLevelName)
        return kSingAlongTrack;
    return kMusicTracks[level.room % 6];
}

void GameViewController::setMusicBasedOnCurrentRoom() {
    zd2::GameOptions options;
    options.setCurrentMusicTrack(musicTrackForLevel(m_currentLevel));
}

void GameViewController::setLastLevel(const LevelIndexPath& level) {
    zd2::UserData data;
    data.setLastLevel(m_levelData->roomId(level.room), m_levelData->levelName(level.level, level.room));
}

void GameViewController::playCurrentLevel() {
    const std::string name = currentLevelName();
    // The game goes on where it was only when this screen loaded the level and the game still holds it
    // (back from the pause menu). A new screen always loads: the game may hold that level half played
    // by a screen that has gone.
    const bool held = m_loadedLevel == m_currentLevel && name == zd2::playedGame().levelName();
    setMusicBasedOnCurrentRoom();
    setLastLevel(m_currentLevel);
    m_transitionStrategy->started(m_currentLevel);
    if (held)
        return;
    m_level_start_time = timer::getTime();
    reloadCurrentLevel();
    sendAnalyticsEvent("START_LEVEL?NAME=%s", levelAnalyticsName(name).c_str());
}

void GameViewController::reloadCurrentLevel() {
    zd2::PlayedGame& game = zd2::playedGame();
    game.loadLevel(m_levelData->levelPath(m_currentLevel.level, m_currentLevel.room),
                   m_levelData->scoreForLevel(m_currentLevel.level, m_currentLevel.room));
    m_loadedLevel = m_currentLevel;
    if (game.levelLoadFailed()) {
        // Nothing half-loaded stays under the message.
        game.clearLevel();
        showLoadFailure();
        return;
    }
    game.startLevel();
}

void GameViewController::showLoadFailure() {
    if (m_loadFailureAlert && m_loadFailureAlert->isVisible())
        return;
    // Shown over this screen: one that is still coming in shows it once it is there.
    ui::Window* window = isViewLoaded() ? view()->window() : nullptr;
    m_loadFailurePending = !window;
    if (!window)
        return;
    std::weak_ptr<ui::AlertViewDelegate> delegate = std::static_pointer_cast<GameViewController>(ptr());
    m_loadFailureAlert = std::make_shared<ui::AlertView>(
        platform::localized("GM Level Not Loaded Title"),
        platform::localizedFormat("GM Level Not Loaded Message", currentLevelName()), delegate,
        platform::localized("GM Level Select"));
    m_loadFailureAlert->show(window);
}

void GameViewController::alertViewDidDismiss(ui::AlertView& alert, int) {
    if (&alert != m_loadFailureAlert.get())
        return;
    auto self = ptr();
    m_loadFailureAlert.reset();
    popToScreenBelow();
}

// ---- The HUD's buttons ----

void GameViewController::onResetButton() {
    auto self = ptr(); // a handler may end this screen's time on the stack
    playClickSound();
    sendAnalyticsEvent("RESET_LEVEL?NAME=%s", levelAnalyticsName(currentLevelName()).c_str());
    zd2::PlayedGame& game = zd2::playedGame();
    game.restartLevel(m_levelData->levelPath(m_currentLevel.level, m_currentLevel.room));
    if (game.levelLoadFailed())
        onLevelFailed();
}

void GameViewController::onLevelFailed() {
    auto self = ptr();
    // As a level that could not be loaded: nothing half-played stays under the message.
    zd2::playedGame().clearLevel();
    showLoadFailure();
}

void GameViewController::onMenuButton() {
    auto self = ptr();
    ui::NavigationController* navigation = navigationController();
    // Only from the top: once the menu is pushed this screen hears no more taps of the menu button.
    const auto& make = ScreenRoutes::current().pauseMenu;
    if (!navigation || navigation->topViewController().get() != this || !make)
        return;
    playClickSound();
    stopFrameDriver();
    auto menu = make(m_currentLevel, m_transitionStrategy->nextLevelFrom(m_currentLevel).level(), m_levelData);
    if (!menu) {
        startFrameDriver(); // nothing opened: the game goes on
        return;
    }
    menu->setBackgroundImage(g_glView ? g_glView->getScreenshot() : nullptr);
    auto game = std::static_pointer_cast<GameViewController>(self);
    menu->setSkipTarget(std::weak_ptr<GameViewController>(game));
    menu->setSkipAction(weakCall(game, [](GameViewController& screen) { screen.skipToNextLevel(); }));
    navigation->pushViewController(menu, false);
}

void GameViewController::skipToNextLevel() {
    auto self = ptr();
    Awards::sharedAwards().unlockAnyPendingAwards(*m_levelData);
    handleTransitionResult(m_transitionStrategy->skippingLevel(m_currentLevel));
}

// ---- A won level ----

void GameViewController::onLevelComplete() {
    auto self = ptr();
    const unsigned room = m_currentLevel.room;
    const std::string roomId = m_levelData->roomId(room);
    const std::string name = currentLevelName();
    zd2::UserData data;
    if (m_levelData->levelIsUnmodified(m_currentLevel.level, room)) {
        data.setBestScore(roomId, name, zd2::playedGame().ragdollsFired());
    } else {
        sendAnalyticsEvent("USER_MODIFIED_LEVEL?NAME=%s", levelAnalyticsName(name).c_str());
        data.incrementUserTriedToModifyLevelCount();
    }
    if (m_levelData->roomHasLeaderboard(room) && m_levelData->roomIsComplete(room)) {
        PlusLeaderboards leaderboards;
        leaderboards.setScore(unsigned(m_levelData->scoreForRoom(room)),
                              unsigned(m_levelData->leaderboardIndexForRoom(room).value_or(0)));
        updateTotalScoreLeaderboard(leaderboards, *m_levelData);
    }
}

void GameViewController::onLevelRemoved() {
    auto self = ptr();
    const double t = timer::getTime() - m_level_start_time;
    const int rounded = int(std::ceil(t / 15.0) * 15.0);
    sendAnalyticsEvent("COMPLETE_LEVEL?NAME=%s&TIME=%g&ROUNDED_TIME=%i",
                       levelAnalyticsName(currentLevelName()).c_str(), t, rounded);
    Awards::sharedAwards().unlockAnyPendingAwards(*m_levelData);
    GameTransitionResult result = m_transitionStrategy->completedLevel(m_currentLevel);
    // The last level recorded is the one played after the chain.
    GameTransitionResult walk = result;
    while (auto screen = walk.screen())
        walk = screen->next();
    if (auto level = walk.level())
        setLastLevel(*level);
    handleTransitionResult(std::move(result));
}

// ---- What follows ----

std::shared_ptr<GameTransitionViewControllerDelegate> GameViewController::asTransitionDelegate() {
    return std::static_pointer_cast<GameViewController>(ptr());
}

void GameViewController::handleTransitionResult(GameTransitionResult result) {
    auto self = ptr();
    if (auto level = result.level()) {
        m_currentLevel = *level;
        m_loadedLevel.reset(); // the next level in place always loads
        playCurrentLevel();
        return;
    }
    auto first = result.screen();
    if (!first || !first->transitionViewController()) {
        leaveGame();
        return;
    }
    stopFrameDriver();
    // Nothing of the game is touched until the screen is up: the answer often arrives inside a frame
    // of the game, whose drawing must finish first. The picture is taken and the screen pushed on the
    // next pass; meanwhile the game view takes no touches (a reset would restart the won level).
    holdTouches(true);
    first->setTransitionDelegate(asTransitionDelegate());
    ui::RunLoop::main().performAfter(
        0,
        weakCall(std::static_pointer_cast<GameViewController>(self),
                 [first](GameViewController& game) {
                     game.pushTransitionScreen(first, g_glView ? g_glView->getScreenshot() : nullptr);
                 }),
        this, kPushTransitionPerform);
}

void GameViewController::pushTransitionScreen(const std::shared_ptr<GameTransitionViewControllerTarget>& first,
                                              std::shared_ptr<ui::Image> background) {
    holdTouches(false);
    ui::NavigationController* navigation = navigationController();
    if (!navigation)
        return;
    first->setBackgroundImage(std::move(background));
    // A player who has never seen the network's introduction, is not signed in and is online sees it
    // second in the chain.
    zd2::UserData data;
    if (!data.plusExplanationSeen() && !PlusApplicationAddon::loggedIn() &&
        DeviceInformationApplicationAddon::sharedDeviceInformation()->deviceConnectivity() != 0)
        ScreenRoutes::current().introduceNetwork(first);
    navigation->pushViewController(first->transitionViewController(), false);
}

void GameViewController::leaveGame() {
    auto self = ptr();
    // Nothing of the finished level carries on under the screen below.
    reloadCurrentLevel();
    popToScreenBelow();
}

void GameViewController::popToScreenBelow() {
    ui::NavigationController* navigation = navigationController();
    if (!navigation)
        return;
    const auto& stack = navigation->viewControllers();
    for (std::size_t i = 1; i < stack.size(); ++i)
        if (stack[i].get() == this) {
            navigation->popToViewController(stack[i - 1].get(), true);
            return;
        }
}

void GameViewController::transitionViewControllerFinished(GameTransitionViewControllerTarget& screen,
                                                          GameTransitionResult next) {
    auto self = ptr();
    ui::NavigationController* navigation = navigationController();
    auto finished = screen.transitionViewController();
    if (!navigation || !finished || navigation->topViewController() != finished)
        return;
    if (auto level = next.level()) {
        // Set before the pop: the pop shows this screen again at once, which plays the current level.
        m_currentLevel = *level;
        m_loadedLevel.reset();
        navigation->popViewController(false);
        return;
    }
    auto following = next.screen();
    if (following && following->transitionViewController()) {
        following->setTransitionDelegate(asTransitionDelegate());
        following->setBackgroundImage(screen.backgroundImage());
        // In place of the finished screen: the game does not show (nor play its level) in between.
        navigation->replaceTopViewController(following->transitionViewController(), false);
        return;
    }
    // Nothing follows: back to the screen below the game, the finished screen and the game together.
    leaveGame();
}
