/*
 * Plays the levels of one bundle in turn on the shared game view and hands back to the transition
 * delegate when they run out. An index into the bundle's room 0 drives it: a level removal raises
 * the index and calls playCurrentLevel, which loads that level or, past the last one, schedules
 * the hand-back. Appearing subscribes to the events and starts or resumes the current level, and
 * disappearing undoes the subscriptions and stops the frame driver. The same pair runs around a
 * visit to the credits menu, so neither step may lose the index.
 */
#include "menus/ending/game_over_credits_view_controller.h"

#include "core/debug.h"
#include "gameplay/game_options.h"
#include "gameplay/played_game.h"
#include "menus/catalogue/basic_bundle_level_data_source.h"
#include "menus/game/game_menu_view_controller.h"
#include "menus/screen_routes.h"
#include "platform/paths.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/run_loop.h"
#include "shell/base_application_controller.h"
#include "shell/kit/asset_provider.h"
#include "shell/kit/view_utilities.h"
#include "shell/kit/weak_action.h"
#include "shell/zandoro2_gl_view.h"

namespace ui = platform::ui;

namespace {

/// The name of the delayed hand-back after the last credits level (cancelled when the screen goes).
constexpr const char* kFinishPerform = "finishCredits";

} // namespace

GameOverCreditsViewController::Ptr GameOverCreditsViewController::create() {
    return std::make_shared<GameOverCreditsViewController>();
}

GameOverCreditsViewController::GameOverCreditsViewController() = default;

GameOverCreditsViewController::~GameOverCreditsViewController() {
    // The delayed hand-back was registered under this pointer, so the same pointer cancels it.
    ui::RunLoop::main().cancelPerforms(this);
    unsubscribeToEvents();
    AssetProvider::assetProvider().purgeUnusedAssetsDeferred();
}

std::string GameOverCreditsViewController::bundlePath() {
    return platform::resourceDir() + "/" + kBundleName;
}

bool GameOverCreditsViewController::isTop() const {
    ui::NavigationController* navigation = navigationController();
    return navigation && navigation->topViewController().get() == this;
}

std::shared_ptr<ui::Image> GameOverCreditsViewController::backgroundImage() const {
    return g_glView ? g_glView->getScreenshot() : nullptr;
}

// ---- View life ----

void GameOverCreditsViewController::loadView() {
    // The game view is shared and not created here; the base class supplies a plain view when
    // there is none.
    if (g_glView)
        setView(g_glView->ptr());
    else
        ViewController::loadView();
}

void GameOverCreditsViewController::viewWillAppear(bool) {
    // Subscribed before playing, so that the removal of a level started below is heard.
    subscribeToEvents();
    // The end movie's screen may have loaded the credits already. Loading them again, also on the
    // return from the credits menu, would put the index back to 0.
    if (!m_credits)
        loadCredits();
    playCurrentLevel();
}

void GameOverCreditsViewController::viewDidAppear(bool) {
    startFrameDriver();
}

void GameOverCreditsViewController::viewWillDisappear(bool) {
    unsubscribeToEvents();
    stopFrameDriver();
}

void GameOverCreditsViewController::startFrameDriver() {
    if (g_glView)
        g_glView->startAnimation();
}

void GameOverCreditsViewController::stopFrameDriver() {
    if (g_glView)
        g_glView->stopAnimation();
}

void GameOverCreditsViewController::applicationWillResignActive() {
    stopFrameDriver();
}

void GameOverCreditsViewController::applicationDidBecomeActive() {
    // The application can become active while another screen covers this one, and then the driver
    // must stay stopped.
    if (isTop())
        startFrameDriver();
}

void GameOverCreditsViewController::subscribeToEvents() {
    // A second appearance without a disappearance in between must not subscribe twice: one removal
    // would then raise the index by two and pass over a level.
    if (!m_subscriptions.empty())
        return;
    const zd2::PlayedGame& game = zd2::playedGame();
    m_subscriptions.emplace_back(game.menuButtonEvent().getEvt(),
                                 evt::memberCallback(this, &GameOverCreditsViewController::onMenuButton));
    m_subscriptions.emplace_back(game.levelRemovedEvent().getEvt(),
                                 evt::memberCallback(this, &GameOverCreditsViewController::onLevelRemoved));
    m_subscriptions.emplace_back(
        g_onApplicationWillResignActive.getEvt(),
        evt::memberCallback(this, &GameOverCreditsViewController::applicationWillResignActive));
    m_subscriptions.emplace_back(
        g_onApplicationDidBecomeActive.getEvt(),
        evt::memberCallback(this, &GameOverCreditsViewController::applicationDidBecomeActive));
}

void GameOverCreditsViewController::unsubscribeToEvents() {
    m_subscriptions.clear();
}

// ---- The credits levels ----

void GameOverCreditsViewController::loadCredits() {
    m_credits = std::make_shared<BasicBundleLevelDataSource>(bundlePath());
    // An empty bundle is only logged here; playCurrentLevel then finds 0 >= 0 and finishes at
    // once.
    if (m_credits->levelCountForRoom(0) == 0)
        dbg::print("GameOverCreditsViewController: no credits levels in %s\n", bundlePath().c_str());
    m_currentLevel = 0;
    m_finishing = false;
    zd2::playedGame().showCreditsBackdrop();
}

void GameOverCreditsViewController::playCurrentLevel() {
    zd2::GameOptions options;
    options.setCurrentMusicTrack(kMusicTrack);
    // With three levels the indices run from 0 to 2; the third removal makes the index 3, which
    // ends the credits.
    if (!m_credits || m_currentLevel >= m_credits->levelCountForRoom(0)) {
        // All credits played (or none to play): the player is not left on an empty game view.
        finishCredits();
        return;
    }
    const std::string name = m_credits->levelName(m_currentLevel, 0);
    zd2::PlayedGame& game = zd2::playedGame();
    if (name == game.levelName())
        return; // back from the credits menu: the level goes on where it was
    game.loadLevel(m_credits->levelPath(m_currentLevel, 0), 0);
    game.startLevel();
}

void GameOverCreditsViewController::finishCredits() {
    // A later appearance can lead here again, but the delegate must hear of the end once. Only
    // loadCredits clears the flag.
    if (m_finishing)
        return;
    m_finishing = true;
    // Not inside the frame that removed the last level: the presenter pops and reloads on the next pass.
    ui::RunLoop::main().performAfter(
        0,
        weakCall(std::static_pointer_cast<GameOverCreditsViewController>(ptr()),
                 [](GameOverCreditsViewController& screen) {
                     if (auto delegate = screen.transitionDelegate())
                         delegate->transitionViewControllerFinished(screen, GameTransitionResult());
                 }),
        this, kFinishPerform);
}

void GameOverCreditsViewController::onLevelRemoved() {
    // Holds the screen until the next level is started, whatever its owners do meanwhile.
    auto self = ptr();
    ++m_currentLevel;
    playCurrentLevel();
}

void GameOverCreditsViewController::onMenuButton() {
    auto self = ptr();
    ui::NavigationController* navigation = navigationController();
    // Only from the top: once the menu is pushed the credits hear no more taps of the menu button.
    if (!navigation || !isTop() || m_finishing)
        return;
    const auto& make = ScreenRoutes::current().creditsMenu;
    // The route may be unset or give no menu. This is settled before anything is stopped, so in
    // that case the credits simply play on.
    auto menu = make ? make(m_credits) : nullptr;
    if (!menu)
        return;
    playClickSound();
    stopFrameDriver();
    // Set before the push, because the menu's loadView puts the picture into its background view.
    menu->setBackgroundImage(backgroundImage());
    navigation->pushViewController(menu, false);
}
