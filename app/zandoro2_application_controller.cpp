#include "app/zandoro2_application_controller.h"

#include "app/landscape_ui_navigation_controller.h"
#include "app/splash_finished_operation.h"
#include "core/debug.h"
#include "core/timer.h"
#include "gameplay/game.h"
#include "gameplay/game_options.h"
#include "gameplay/user_data.h"
#include "gameplay/user_data_store.h"
#include "media/opengl/texture_mgr.h"
#include "menus/catalogue/advanced_bundle_level_data_source.h"
#include "menus/game/plus_leaderboards_zandoro2.h"
#include "menus/catalogue/memoizing_level_data_source.h"
#include "menus/progression/awards.h"
#include "menus/progression/room_completion_transition_strategy.h"
#include "online/analytics/flurry_analytics.h"
#include "online/plus/notifications.h"
#include "online/plus/plus_application_addon.h"
#include "online/plus/plus_aware_view_controller.h"
#include "online/plus/plus_leaderboards.h"
#include "online/plus/plus_backend2.h"
#include "platform/device.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/notification_center.h"
#include "platform/ui/run_loop.h"
#include "shell/analytics_event.h"
#include "shell/kit/asset_provider.h"
#include "shell/zandoro2_gl_view.h"

#include <cxxabi.h>
#include <typeinfo>

using platform::ui::ViewController;

evt::Event<void> g_triggerApplicationCheatMode{
    "triggerApplicationCheatMode", "Event for telling the application that cheat mode has been triggered."};

namespace {

const char* onOff(bool on) {
    return on ? "ON" : "OFF";
}

/// The class name of an object as the program spells it ("MainMenuViewController").
std::string className(const ViewController& screen) {
    const char* mangled = typeid(screen).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return name;
}

} // namespace

std::shared_ptr<LevelDataSource> Zandoro2ApplicationController::makeRoomCatalogue() {
    auto catalogue = std::make_shared<MemoizingLevelDataSource>(
        std::vector<LevelDataSource::Ptr>{std::make_shared<AdvancedBundleLevelDataSource>()});
    catalogue->primeCache();
    return catalogue;
}

Zandoro2ApplicationController::Zandoro2ApplicationController(std::vector<AddonRegistration> addons,
                                                             ScreenRoutes routes)
    : m_routes(std::move(routes)), m_registry(std::make_unique<AddonRegistry>(std::move(addons))) {}

Zandoro2ApplicationController::~Zandoro2ApplicationController() {
    m_subscriptions.clear();
    platform::ui::NotificationCenter::defaultCenter().removeObserver(this);
    // Start-up operations may still refer to this controller: they go before anything else.
    operationQueue().cancelAllOperations();
    m_options.reset();
    m_userData.reset();
    if (m_navController)
        m_navController->setDelegate({});
    m_navController.reset();
    m_splash.reset();
    m_gameView.reset(); // the game view clears g_glView as it goes
    m_analytics.reset();
}

void Zandoro2ApplicationController::applicationDidFinishLaunching(platform::ui::Application& application) {
    m_application = &application;
    dbg::print("Running build %s of Zandoro 2\n", kBuildIdentifier);
    m_options.reset();
    m_userData.reset();
    m_analytics = std::make_unique<FlurryAnalytics>();
    m_deviceIdentifier = platform::deviceIdentifier();
    sendAnalyticsEvent("SESSION_START?ID=%s", m_deviceIdentifier.c_str());

    m_subscriptions.emplace_back(
        zd2::g_game.retrieveRagdollCountEvent.getEvt(),
        evt::memberCallback(this, &Zandoro2ApplicationController::onRetrieveRagdollCount));
    m_subscriptions.emplace_back(g_gameCompleteEvent.getEvt(),
                                 evt::memberCallback(this, &Zandoro2ApplicationController::onGameComplete));

    BaseApplicationController::applicationDidFinishLaunching(application);

    platform::ui::NotificationCenter::defaultCenter().addObserver(
        this, plus::kOverlayDidOpenNotification,
        [this](const platform::ui::Notification&) { plusPlatformOpened(); });
    queueStartUpOperations();
}

void Zandoro2ApplicationController::applicationDidFinishedLaunchingAndWindowCreated() {
    auto gameView = Zandoro2GLView::create({0, 0, 480, 320}, GLView::TIMER_RUN_LOOP);
    if (gameView) {
        g_glView = gameView.get();
        m_gameView = gameView;
    } else {
        platform::log(platform::LogLevel::Error, "Zandoro 2: the game view could not be made");
    }

    auto self = std::static_pointer_cast<Zandoro2ApplicationController>(shared_from_this());
    m_splash = std::make_shared<SplashViewController>(std::weak_ptr<SplashViewControllerDelegate>(self));
    m_navController = std::make_shared<LandscapeUINavigationController>(m_splash);
    m_navController->setDelegate(std::weak_ptr<platform::ui::NavigationControllerDelegate>(self));
    window()->setRootViewController(m_navController);

    // The launch picture covers the screens until the heavy initialisation is over.
    auto cover = std::make_shared<platform::ui::ImageView>(window()->bounds());
    // Shown once and dropped: it does not stay in the shared picture cache. The splash has just read
    // the same picture for its own view; decoding it a second time would hold up the start.
    platform::ui::Image::Ptr launchPicture;
    if (m_splash->isViewLoaded())
        if (auto splashView = std::dynamic_pointer_cast<platform::ui::ImageView>(m_splash->view()))
            launchPicture = splashView->image();
    cover->setImage(launchPicture ? launchPicture
                                  : AssetProvider::assetProvider().newUncachedImageAtPath("Default.png"));
    window()->addSubview(cover);
}

void Zandoro2ApplicationController::queueStartUpOperations() {
    std::weak_ptr<Zandoro2ApplicationController> self =
        std::static_pointer_cast<Zandoro2ApplicationController>(shared_from_this());
    // A: the heavy initialisation on the main thread, its worker waiting until it is done.
    auto initialize = std::make_shared<platform::ui::MainThreadOperation>(
        [self] {
            if (auto controller = self.lock())
                controller->doHeavyInitialization();
        },
        true);
    // B: the splash's time.
    auto splashFinished = std::make_shared<SplashFinishedOperation>();
    // C: on to the menu once both are done.
    auto continueToMenu = std::make_shared<platform::ui::MainThreadOperation>(
        [self] {
            if (auto controller = self.lock())
                controller->continueToMenu();
        },
        false);
    operationQueue().addOperation(initialize);
    operationQueue().addOperation(splashFinished);
    continueToMenu->addDependency(initialize);
    continueToMenu->addDependency(splashFinished);
    operationQueue().addOperation(continueToMenu);
    // The first pass of the run loop then starts with the heavy initialisation, before any frame: the
    // window's first frame, the slowest the software renderer draws, falls inside the splash's time
    // instead of before it, and the cover is never drawn only to be taken away.
    if (!initialize->waitUntilHandedOver(kHandOffWaitSeconds))
        platform::log(platform::LogLevel::Warning, "Zandoro 2: the start-up queue has not begun its work");
}

void Zandoro2ApplicationController::doHeavyInitialization() {
    if (m_heavyInitializationDone)
        return;
    m_heavyInitializationDone = true;
    timer::init();
    // The game's textures get their mipmaps once the splash is up (see below), not while it waits.
    opengl::TextureMgr::m_defer_mipmaps = true;
    zd2::g_game.initializeEvent.publish();

    m_options = std::make_unique<zd2::GameOptions>();
    sendAnalyticsEvent("OPTION_SET_SOUND?STATE=%s&STARTUP=YES", onOff(m_options->isSoundOn()));
    sendAnalyticsEvent("OPTION_SET_MUSIC?STATE=%s&STARTUP=YES", onOff(m_options->isMusicOn()));
    sendAnalyticsEvent("OPTION_SET_LASER_SIGHT?STATE=%s&STARTUP=YES", onOff(m_options->isLaserSightOn()));

    zd2::UserData::init(m_openUserDataStore ? m_openUserDataStore()
                                            : new storage::PlusBackend2("userdata", zd2::kUserDataDir,
                                                                        zd2::kUserDataSaltVersion));
    m_userData = std::make_unique<zd2::UserData>();

    m_options->setCurrentMusicTrack("music/zd2-main-theme.mp3");

    m_levelData = m_makeLevelData ? m_makeLevelData() : makeRoomCatalogue();

    m_subscriptions.emplace_back(g_onPlusLogin.getEvt(),
                                 evt::memberCallback(this, &Zandoro2ApplicationController::onPlusUserLogin));
    m_subscriptions.emplace_back(g_onPlusLogout.getEvt(),
                                 evt::memberCallback(this, &Zandoro2ApplicationController::onPlusUserLogout));
    m_subscriptions.emplace_back(
        g_onPlusConnectionRelatedLogout.getEvt(),
        evt::memberCallback(this, &Zandoro2ApplicationController::onPlusUserConnectionRelatedLogout));

    BaseApplicationController::doHeavyInitialization();

    if (window()) {
        auto subviews = window()->subviews();
        for (auto& view : subviews)
            if (std::dynamic_pointer_cast<platform::ui::ImageView>(view))
                view->removeFromSuperview();
    }
    if (m_navController)
        if (auto splash =
                std::dynamic_pointer_cast<SplashViewController>(m_navController->topViewController()))
            splash->startTimer(kSplashSeconds);
    // The splash shows for a second and a half doing nothing: the mipmaps left for later are built then,
    // after its first frame. A texture drawn before that builds its own when it is bound.
    opengl::TextureMgr::m_defer_mipmaps = false;
    platform::ui::RunLoop::main().performAfter(kMipmapDelaySeconds,
                                               [] { opengl::TextureMgr::buildPendingMipmaps(); });
}

void Zandoro2ApplicationController::splashViewFinished(SplashViewController&) {
    for (auto& operation : operationQueue().operations())
        if (auto splash = std::dynamic_pointer_cast<SplashFinishedOperation>(operation))
            splash->setSplashVisible(false);
}

void Zandoro2ApplicationController::continueToMenu() {
    m_startUpFinished = true;
    const auto& makeMainMenu = m_routes.routes().mainMenu;
    if (!m_navController || !makeMainMenu)
        return; // no main menu in this program yet: the splash stays
    auto menu = makeMainMenu(m_levelData);
    if (!menu)
        return;
    m_navController->popViewController(false);
    m_mainMenu = menu;
    m_navController->pushViewController(menu, false);
}

void Zandoro2ApplicationController::applicationWillTerminate(platform::ui::Application& application) {
    sendAnalyticsEvent("SESSION_QUIT?ID=%s", m_deviceIdentifier.c_str());
    zd2::g_game.shutdownEvent.publish();
    BaseApplicationController::applicationWillTerminate(application);
}

void Zandoro2ApplicationController::onRetrieveRagdollCount(void* payload) {
    retrieveRagdollTotal(static_cast<int*>(payload));
}

void Zandoro2ApplicationController::retrieveRagdollTotal(int* count) {
    if (!count)
        return;
    // Asked before the catalogue exists (a level running during start-up): nothing is scored yet.
    *count = m_levelData ? m_levelData->totalScore() : 0;
}

void Zandoro2ApplicationController::onGameComplete() {
    if (m_levelData && m_levelData->gameIsComplete())
        sendAnalyticsEvent("GAME_COMPLETE?TOTAL_SCORE=%d", m_levelData->totalScore());
}

void Zandoro2ApplicationController::onPlusUserLogin() {
    // The leaderboards catch up with what was won while nobody was logged in.
    if (!m_levelData)
        return;
    PlusLeaderboards leaderboards;
    setScoresForCompletedRooms(leaderboards, *m_levelData);
    updateTotalScoreLeaderboard(leaderboards, *m_levelData);
}

void Zandoro2ApplicationController::onPlusUserLogout() {
    popToMenuIfNotThereAlready();
}

void Zandoro2ApplicationController::onPlusUserConnectionRelatedLogout() {
    auto alert = std::make_shared<platform::ui::AlertView>(
        platform::localized(kConnectionErrorTitle), platform::localized(kConnectionErrorMessage),
        std::weak_ptr<platform::ui::AlertViewDelegate>(), platform::localized(kConnectionErrorButton));
    alert->show(window().get());
    if (m_levelData)
        Awards::sharedAwards().unlockAnyPendingAwards(*m_levelData);
}

bool Zandoro2ApplicationController::isMainMenu(ViewController& screen) {
    const auto& asMainMenu = m_routes.routes().asMainMenu;
    return m_mainMenu.lock().get() == &screen || (asMainMenu && asMainMenu(screen));
}

bool Zandoro2ApplicationController::showsGame(const ViewController& screen) const {
    const auto& isGameScreen = m_routes.routes().isGameScreen;
    if (isGameScreen && isGameScreen(screen))
        return true;
    return g_glView && screen.isViewLoaded() && const_cast<ViewController&>(screen).view().get() == g_glView;
}

void Zandoro2ApplicationController::popToMenuIfNotThereAlready() {
    if (!m_navController)
        return;
    bool leftGame = false;
    for (;;) {
        auto top = m_navController->topViewController();
        if (!top || isMainMenu(*top) || std::dynamic_pointer_cast<SplashViewController>(top))
            break;
        if (auto aware = std::dynamic_pointer_cast<PlusAwareViewController>(top);
            aware && aware->isOkToLeaveOpenUponLogin())
            break;
        if (m_navController->isTransitioning()) {
            // A pop asked for now would wait for the slide and then go alone: carry on when it is over.
            m_popToMenuPending = true;
            break;
        }
        leftGame = leftGame || showsGame(*top);
        if (!m_navController->popViewController(false))
            break; // the root
    }
    if (leftGame) {
        // The level must not go on in the background under the menu.
        if (g_glView)
            g_glView->stopAnimation();
        zd2::g_game.stopSimulationEvent.publish();
        zd2::g_game.clearLevelEvent.publish();
    }
}

void Zandoro2ApplicationController::didShowViewController(platform::ui::NavigationController& navigation,
                                                          platform::ui::ViewController& shown, bool animated) {
    BaseApplicationController::didShowViewController(navigation, shown, animated);
    if (m_popToMenuPending && !navigation.isTransitioning()) {
        m_popToMenuPending = false;
        popToMenuIfNotThereAlready();
    }
}

void Zandoro2ApplicationController::plusPlatformOpened() {
    if (m_navController) {
        auto top = m_navController->topViewController();
        // Only a level being played counts: the credits drive the game view too, but are no game.
        bool inGame = false;
        for (auto& screen : m_navController->viewControllers())
            inGame = inGame || (m_routes.routes().isGameScreen && m_routes.routes().isGameScreen(*screen));
        sendAnalyticsEvent("PLUS_OPENED?TOP_CONTROLLER=%s&IN_GAME=%s&LOGGED_IN=%s",
                           top ? className(*top).c_str() : "", inGame ? "YES" : "NO",
                           PlusApplicationAddon::loggedIn() ? "YES" : "NO");
    }
    if (m_levelData) {
        PlusLeaderboards leaderboards;
        setScoresForCompletedRooms(leaderboards, *m_levelData);
    }
}
