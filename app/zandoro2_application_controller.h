#pragma once
// The game's application controller: launch, the heavy initialisation, the splash handing over to the
// main menu, the application-wide handlers and termination.

#include "app/splash_view_controller.h"
#include "core/event.h"
#include "menus/screen_routes.h"
#include "shell/addon_registry.h"
#include "shell/base_application_controller.h"
#include "shell/save_failure_notice.h"

#include <functional>
#include <memory>
#include <vector>

class FlurryAnalytics;
class LandscapeUINavigationController;
class LevelDataSource;
class SplashFinishedOperation;

namespace storage {
class StorageBackend;
}

namespace zd2 {
class GameOptions;
class UserData;
} // namespace zd2

/// "triggerApplicationCheatMode": declared for level scripts; nothing subscribes, so it does nothing.
extern evt::Event<void> g_triggerApplicationCheatMode;

class Zandoro2ApplicationController : public BaseApplicationController, public SplashViewControllerDelegate {
public:
    /// Seconds the splash shows the menu's art after the heavy initialisation.
    static constexpr double kSplashSeconds = 1.5;
    /// When, after the splash's timer starts, the textures' mipmaps are built: well after its first frame
    /// and well before the menu.
    static constexpr double kMipmapDelaySeconds = 0.25;
    /// How long the launch waits at most for the start-up queue to hand the heavy initialisation to the
    /// main thread (it takes a thread's wake-up).
    static constexpr double kHandOffWaitSeconds = 0.5;
    /// The build this program says it is.
    static constexpr const char* kBuildIdentifier = "5572M";

    /// Starts with the add-ons in their fixed order (zandoro2AddonTable() in the program) and owns the
    /// screen route table (gameRoutes(), app/game_routes.h), installed for the controller's life. Without a
    /// main menu route the splash stays on top.
    Zandoro2ApplicationController(std::vector<AddonRegistration> addons, ScreenRoutes routes);
    /// Where the player's data comes from; by default the store mirrored to the network (its files in
    /// the writable folder's "plusbackend2"). Set before launch.
    void setUserDataStoreOpener(std::function<storage::StorageBackend*()> open) {
        m_openUserDataStore = std::move(open);
    }
    /// Builds the level catalogue, primed; by default `makeRoomCatalogue`. Set before launch.
    void setLevelDataMaker(std::function<std::shared_ptr<LevelDataSource>()> make) {
        m_makeLevelData = std::move(make);
    }
    /// The routes this controller installed.
    const ScreenRoutes& routes() const { return m_routes.routes(); }
    /// The game's catalogue: a memoizing source over the room bundles of the resource folder, primed.
    static std::shared_ptr<LevelDataSource> makeRoomCatalogue();
    ~Zandoro2ApplicationController() override;

    void applicationDidFinishLaunching(platform::ui::Application& application) override;
    void applicationDidFinishedLaunchingAndWindowCreated() override;
    void doHeavyInitialization() override;
    void applicationWillTerminate(platform::ui::Application& application) override;

    /// The last start-up step (operation C's work, on the main thread): pops the top screen unless it
    /// is the splash and pushes the main menu, both without animation.
    void continueToMenu();

    void splashViewFinished(SplashViewController& splash) override;
    void splashViewDidAppear(SplashViewController&) override {}

    /// "retrieveRagdollCount": the catalogue's total score, 0 while there is no catalogue.
    void retrieveRagdollTotal(int* count);
    /// "gameCompleted": publishes the completion analytics when the catalogue says so.
    void onGameComplete();
    void onPlusUserLogin();
    void onPlusUserLogout();
    void onPlusUserConnectionRelatedLogout();
    /// Pops screens until the main menu, the splash or a screen that may stay over a logout is on top;
    /// a game screen popped on the way stops and clears its level. During a screen transition the
    /// popping goes on once the transition is over.
    void popToMenuIfNotThereAlready();
    /// Passes the notice on to the add-ons, then goes on with a logout's popping that waited for it.
    void didShowViewController(platform::ui::NavigationController& navigation, platform::ui::ViewController& shown,
                               bool animated) override;
    /// The network's overlay has opened.
    void plusPlatformOpened();
    /// Strings of the main table the connection-error alert shows.
    static constexpr const char* kConnectionErrorTitle = "Plus+ Connection Error";
    static constexpr const char* kConnectionErrorMessage = "Plus Connection Logout Message";
    static constexpr const char* kConnectionErrorButton = "Ok";

    std::shared_ptr<LevelDataSource> levelData() const { return m_levelData; }
    std::shared_ptr<LandscapeUINavigationController> navigationController() const { return m_navController; }
    std::shared_ptr<SplashViewController> splash() const { return m_splash; }
    zd2::GameOptions* options() const { return m_options.get(); }
    zd2::UserData* userData() const { return m_userData.get(); }
    /// The device's identifier, sent with the session strings.
    const std::string& deviceIdentifier() const { return m_deviceIdentifier; }
    /// Whether the start-up operations are all done (the main menu, if any, is up).
    bool hasFinishedStartUp() const { return m_startUpFinished; }

private:
    void queueStartUpOperations();
    /// The main menu this controller pushed, or any screen the routes call a main menu.
    bool isMainMenu(platform::ui::ViewController& screen);
    /// Whether the screen shows the game view (the game screen; the credits drive it too).
    bool showsGame(const platform::ui::ViewController& screen) const;
    void onRetrieveRagdollCount(void* payload);

    ScreenRoutes::Installed m_routes;
    std::function<storage::StorageBackend*()> m_openUserDataStore;     ///< empty: the network-mirrored store
    std::function<std::shared_ptr<LevelDataSource>()> m_makeLevelData; ///< empty: makeRoomCatalogue
    std::unique_ptr<AddonRegistry> m_registry;
    std::shared_ptr<LandscapeUINavigationController> m_navController;
    std::unique_ptr<FlurryAnalytics> m_analytics;
    std::unique_ptr<zd2::GameOptions> m_options;  ///< null until the heavy initialisation
    std::unique_ptr<zd2::UserData> m_userData;    ///< null until the heavy initialisation
    std::shared_ptr<LevelDataSource> m_levelData; ///< null until the heavy initialisation, or without one
    std::shared_ptr<SplashViewController> m_splash;
    std::weak_ptr<platform::ui::ViewController> m_mainMenu;
    std::shared_ptr<platform::ui::View> m_gameView; ///< g_glView, owned here
    std::string m_deviceIdentifier;
    bool m_startUpFinished = false;
    bool m_heavyInitializationDone = false;
    bool m_popToMenuPending = false; ///< a logout's popping waits for the running transition to end
    std::vector<evt::Subscription> m_subscriptions;
    SaveFailureNotice m_saveFailureNotice; ///< tells the player once per run that a save failed
    platform::ui::Application* m_application = nullptr;
};
