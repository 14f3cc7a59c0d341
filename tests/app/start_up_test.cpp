// The program's start-up, splash and hand-over to the menu, its application-wide handlers and its end,
// on the real game, window and add-ons (headless).

#include "app/game_routes.h"
#include "app/landscape_ui_navigation_controller.h"
#include "app/splash_view_controller.h"
#include "app_run.h"
#include "gameplay/game.h"
#include "gameplay/game_options.h"
#include "gameplay/user_data.h"
#include "gameplay/user_data_store.h"
#include "menus/catalogue/level_data_source.h"
#include "menus/ending/game_over_credits_view_controller.h"
#include "menus/game/game_menu_view_controller.h"
#include "online/plus/kit.h"
#include "online/plus/notifications.h"
#include "online/plus/plus_application_addon.h"
#include "online/plus/plus_aware_view_controller.h"
#include "online/plus/plus_backend2.h"
#include "platform/paths.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/notification_center.h"
#include "shell/zandoro2_gl_view.h"
#include "support/private_data_folder.h"
#include "support/temp_dir.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace app_test {

// Screens with plain names, as the overlay's analytics string names the top one.
class LevelSelectScreen : public platform::ui::ViewController {};
// Stands for a screen that plays a level. The tests' own isGameScreen callbacks recognise it by a
// dynamic_cast, so a class derived from it would count as a level too.
class GameScreen : public platform::ui::ViewController {};
// Its qualified name, app_test::PauseScreen, is part of the analytics strings expected below, so
// renaming it or moving it into the unnamed namespace means changing those strings.
class PauseScreen : public platform::ui::ViewController {};
// Shows the game view in a test without being a level, which checks that IN_GAME does not follow
// from the view alone.
class CreditsScreen : public platform::ui::ViewController {};
class StaysOverLogout : public PlusAwareViewController {
public:
    // The logout test pushes a screen with this answer on top and expects it to be there still
    // after the logout, although the name speaks of a login.
    bool isOkToLeaveOpenUponLogin() const override { return true; }
};

namespace {

using platform::ui::ViewController;

::testing::Environment* const g_privateData = test::addPrivateDataFolder();

// Drives the whole application controller pass by pass. A test first calls start() with a route
// table, then passUntilStarted() until the heavy initialisation has made the player's data, then
// runFor() past the splash, after which the menu is on the stack. The user data and the catalogue
// are to be read only after the second step. The table from withMenu() puts a plain ViewController
// in the place of the menu and keeps what the factory was given, so a test can compare it.
class StartUpTest : public AppRun {
protected:
    /// The main menu the tests' factory makes.
    ScreenRoutes withMenu(EventLog* log = nullptr) {
        ScreenRoutes parts;
        // The lambda keeps this and the raw log pointer, so the fixture and the log must live as
        // long as the controller can still ask for its menu.
        parts.mainMenu = [this, log](std::shared_ptr<LevelDataSource> levelData) {
            if (log)
                log->note("main menu");
            // Kept to check later that the menu gets the very catalogue the controller holds, not
            // a second one.
            menuLevelData = levelData;
            menu = std::make_shared<ViewController>();
            return menu;
        };
        return parts;
    }
    /// Passes until the heavy initialisation has run; false when it never did.
    bool passUntilStarted() {
        // The user data doubles as the sign that the heavy initialisation has run. The limit is
        // 200 passes of 0.025 s, 5 s in all, so a start-up that hangs fails the caller's
        // ASSERT_TRUE instead of looping for ever.
        for (int i = 0; i < 200 && !controller->userData(); ++i)
            pass(0.025);
        return controller->userData() != nullptr;
    }

    // Null until the controller calls the mainMenu factory; a restart within one test replaces it.
    std::shared_ptr<ViewController> menu;
    std::shared_ptr<LevelDataSource> menuLevelData;
    test::TempDir ownData; ///< a player's data store of the test's own, when it asks for one
};

TEST_F(StartUpTest, LaunchHeavyInitialisationSplashMenuAndEndHappenInTheirOrder) {
    // The first list names events noted by name alone, the second those noted with their text, as
    // in "sendAnalyticsEvent: SESSION_START?ID=...". The log is made before start() because the
    // launch itself already writes entries.
    EventLog log({"onRegisterApplicationAddons", "initialize", "shutdown"}, {"sendAnalyticsEvent"});
    // The add-on writes into the same log as the events, so one list shows the order of both.
    start(withMenu(&log), {{"LoggingAddon", [&log] { return std::make_shared<LoggingAddon>(log); }}});
    const std::string id = controller->deviceIdentifier();
    EXPECT_EQ(id.size(), 32u);
    // The whole list is compared, so this also proves that "initialize" has not been published
    // during the launch.
    EXPECT_EQ(log.entries(), (std::vector<std::string>{"sendAnalyticsEvent: SESSION_START?ID=" + id,
                                                       "onRegisterApplicationAddons", "addon launch"}));
    // Launch leaves the launch picture over the splash, the game view made and the operations queued.
    ASSERT_NE(controller->navigationController(), nullptr);
    EXPECT_EQ(controller->navigationController()->topViewController(), controller->splash());
    EXPECT_NE(g_glView, nullptr);
    // The last subview is the one drawn on top, so the cover has to be at the back of the list.
    EXPECT_NE(std::dynamic_pointer_cast<platform::ui::ImageView>(controller->window()->subviews().back()),
              nullptr);
    EXPECT_EQ(controller->operationQueue().operationCount(), 3u);

    ASSERT_TRUE(passUntilStarted());
    // Used only in the failure message below, to tell how late the menu came.
    const double started = clock.now();
    const auto* options = controller->options();
    ASSERT_NE(options, nullptr);
    // The options can differ from run to run, so the expected texts are built from the current
    // values instead of fixed ones.
    auto onOff = [](bool on) { return std::string(on ? "ON" : "OFF"); };
    // Skips the three launch entries compared above. What remains must start with "initialize" and
    // end with the add-on's heavy step, after the three option reports.
    EXPECT_EQ(
        std::vector<std::string>(log.entries().begin() + 3, log.entries().end()),
        (std::vector<std::string>{
            "initialize",
            "sendAnalyticsEvent: OPTION_SET_SOUND?STATE=" + onOff(options->isSoundOn()) + "&STARTUP=YES",
            "sendAnalyticsEvent: OPTION_SET_MUSIC?STATE=" + onOff(options->isMusicOn()) + "&STARTUP=YES",
            "sendAnalyticsEvent: OPTION_SET_LASER_SIGHT?STATE=" + onOff(options->isLaserSightOn()) +
                "&STARTUP=YES",
            "addon heavy"}));
    EXPECT_NE(controller->levelData(), nullptr) << "the catalogue of the shipped rooms";
    // The cover is gone; the splash shows the menu's art: background, logo, two gears and the pipe.
    for (auto& view : controller->window()->subviews())
        EXPECT_EQ(std::dynamic_pointer_cast<platform::ui::ImageView>(view), nullptr);
    EXPECT_EQ(controller->splash()->view()->subviews().size(), 4u);

    // Stops 0.05 s short of the splash time, and the 0.1 s that follow end 0.05 s past it: with
    // 1.5 s of splash the menu must be absent at 1.45 s and there at 1.55 s.
    runFor(Zandoro2ApplicationController::kSplashSeconds - 0.05);
    EXPECT_EQ(log.find("main menu"), -1) << "not before 1.5 s of splash";
    EXPECT_FALSE(controller->hasFinishedStartUp());
    runFor(0.1);
    // find() gives -1 for an entry that is not in the log. This is an ASSERT because the stack
    // checks that follow make no sense without a menu.
    ASSERT_NE(log.find("main menu"), -1) << "at " << clock.now() - started << " s after the heavy start-up";
    EXPECT_TRUE(controller->hasFinishedStartUp());
    auto& stack = controller->navigationController()->viewControllers();
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack[0], controller->splash()) << "the splash stays at the root";
    EXPECT_EQ(stack[1], menu);
    EXPECT_EQ(menuLevelData, controller->levelData());
    // The three operations queued at launch are done by now.
    EXPECT_EQ(controller->operationQueue().operationCount(), 0u);

    // Remembers the length of the log so that only the entries written by stop() are compared.
    const std::size_t before = log.entries().size();
    stop();
    // The quit report goes out before "shutdown" is published, and the add-on is told last.
    EXPECT_EQ(std::vector<std::string>(log.entries().begin() + long(before), log.entries().end()),
              (std::vector<std::string>{"sendAnalyticsEvent: SESSION_QUIT?ID=" + id, "shutdown",
                                        "addon terminate"}));
}

TEST_F(StartUpTest, TheFirstPassRunsTheHeavyInitialisationBeforeTheFirstFrame) {
    start(withMenu());
    // One pass straight after the launch, without waiting for the start-up workers.
    platform::ui::RunLoop::main().runPass();
    EXPECT_NE(controller->userData(), nullptr) << "the heavy initialisation ran in the first pass";
    // Had the initialisation waited for a later pass, a frame with the launch picture still on top
    // would have been presented first. The count of one and the missing ImageView below rule that
    // out together.
    EXPECT_EQ(application->presentCount(), 1) << "its one frame came after it";
    for (auto& view : controller->window()->subviews())
        EXPECT_EQ(std::dynamic_pointer_cast<platform::ui::ImageView>(view), nullptr) << "no cover drawn";
}

TEST_F(StartUpTest, WithoutAMainMenuTheSplashStays) {
    start();
    ASSERT_TRUE(passUntilStarted());
    // Two seconds are more than the 1.5 s of splash, so the hand-over has had its chance.
    runFor(2);
    // The start-up counts as finished even when there is no menu to push; the splash then remains
    // the only screen, at the root and on top.
    EXPECT_TRUE(controller->hasFinishedStartUp());
    EXPECT_EQ(controller->navigationController()->viewControllers().size(), 1u);
    EXPECT_EQ(controller->navigationController()->topViewController(), controller->splash());
}

TEST_F(StartUpTest, TheRagdollTotalIsZeroUntilTheCatalogueExists) {
    start();
    // The event carries its answer back through the int it is published with. The start value -7
    // is not an expected total, so a 0 shows that a handler really wrote it.
    int total = -7;
    zd2::g_game.retrieveRagdollCountEvent.publish(total);
    EXPECT_EQ(total, 0) << "asked before the heavy initialisation";
    ASSERT_TRUE(passUntilStarted());
    // Set back to -7, so the answer to the first question cannot pass for the answer to the
    // second.
    total = -7;
    zd2::g_game.retrieveRagdollCountEvent.publish(total);
    EXPECT_EQ(total, controller->levelData()->totalScore());
}

TEST_F(StartUpTest, ClosingTheWindowWhileTheStartUpWaitsEndsAtOnce) {
    EventLog log({"initialize"});
    start(withMenu(&log));
    // Measured on the real clock, not the tests' own: a stop() that waited for work the main
    // thread no longer runs would hang in real time.
    auto begin = std::chrono::steady_clock::now();
    stop(); // the heavy initialisation was handed to the main thread, which never ran it
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(3));
    // Gives work still queued for the main thread the chance to run; the log stays empty only if
    // the ended start-up drops it.
    pass();
    EXPECT_EQ(log.entries(), std::vector<std::string>{}) << "no start-up work after the end";
}

/// One room of two levels with a leaderboard; notes in `log`, when set, that the leaderboards look at it.
class SmallCatalogue : public LevelDataSource {
public:
    unsigned roomCount() const override { return 1; }
    unsigned levelCountForRoom(unsigned) const override { return 2; }
    std::string roomId(unsigned) const override { return "Small Room"; }
    // Together with the room id these names are the keys under which the tests store their best
    // scores, so they must stay the same here and there.
    std::string levelName(unsigned level, unsigned) const override { return level == 0 ? "s1" : "s2"; }
    // The note marks the moment the room is asked about its leaderboard, which is how a test sees
    // that step among other events.
    bool roomHasLeaderboard(unsigned) const override {
        if (log)
            log->note("leaderboards");
        return true;
    }
    std::optional<int> leaderboardIndexForRoom(unsigned) const override { return 3; }

    // Not owned, and null by default. A test that sets it must clear it before the log goes out of
    // scope, as the controller can still hold the catalogue.
    EventLog* log = nullptr;
};

TEST_F(StartUpTest, GameCompletionIsReportedWithTheTotalOnlyForACompleteGame) {
    auto parts = withMenu();
    // The third argument sets up the controller: a catalogue of one room, and a store in the
    // test's own folder, so that scores of other tests count neither towards completeness nor
    // towards the total.
    start(parts, {}, [this](Zandoro2ApplicationController& c) {
        c.setLevelDataMaker([] { return std::make_shared<SmallCatalogue>(); });
        c.setUserDataStoreOpener([this] { return zd2::createLocalUserDataStore(ownData.path()); });
    });
    ASSERT_TRUE(passUntilStarted());
    // One score for two levels: the game is not complete, so the event must lead to no report at
    // all.
    controller->userData()->setBestScore("Small Room", "s1", 3);
    EventLog halfway({}, {"sendAnalyticsEvent"});
    evt::publish("gameCompleted");
    EXPECT_EQ(halfway.entries(), std::vector<std::string>{}) << "one level of two";

    // The second level completes the room, and the expected total is 3 + 4 = 7.
    controller->userData()->setBestScore("Small Room", "s2", 4);
    ASSERT_TRUE(controller->levelData()->gameIsComplete());
    EventLog complete({}, {"sendAnalyticsEvent"});
    evt::publish("gameCompleted");
    EXPECT_EQ(complete.entries(),
              std::vector<std::string>{"sendAnalyticsEvent: GAME_COMPLETE?TOTAL_SCORE=7"});
}

TEST_F(StartUpTest, TheOpenedOverlayIsReportedBeforeTheLeaderboardsCatchUpAndOnlyALevelIsAGame) {
    // Made here and not in the maker, so that the test keeps a hold on it and can set its log
    // after the start-up.
    auto catalogue = std::make_shared<SmallCatalogue>();
    auto parts = withMenu();
    parts.isGameScreen = [](const ViewController& screen) { return dynamic_cast<const GameScreen*>(&screen); };
    start(parts, {}, [this, catalogue](Zandoro2ApplicationController& c) {
        c.setLevelDataMaker([catalogue] { return catalogue; });
        c.setUserDataStoreOpener([this] { return zd2::createLocalUserDataStore(ownData.path()); });
    });
    ASSERT_TRUE(passUntilStarted());
    // Lets the splash end, so the menu is on the stack before the test pushes screens over it.
    runFor(2);
    controller->userData()->setBestScore("Small Room", "s1", 3);
    controller->userData()->setBestScore("Small Room", "s2", 4);
    // Gives a screen the one shared game view, g_glView. Both the credits and the level get it, so
    // the view cannot tell them apart and the answer has to come from isGameScreen.
    auto onGameView = [](std::shared_ptr<ViewController> screen) {
        screen->setView(std::static_pointer_cast<platform::ui::View>(g_glView->shared_from_this()));
        return screen;
    };
    auto navigation = controller->navigationController();
    // The credits play on the game view but are no level.
    navigation->pushViewController(onGameView(std::make_shared<CreditsScreen>()), false);
    // Created only now, so the reports of the start-up are not in it.
    EventLog opened({}, {"sendAnalyticsEvent"});
    // From here the catalogue writes into the same list as the analytics events, which is what
    // makes their relative order visible.
    catalogue->log = &opened;
    platform::ui::NotificationCenter::defaultCenter().post(plus::kOverlayDidOpenNotification);
    navigation->popViewController(false);
    navigation->pushViewController(onGameView(std::make_shared<GameScreen>()), false);
    // The pause screen covers the level: the report must name PauseScreen as the top screen and
    // still say IN_GAME=YES because of the GameScreen below it.
    navigation->pushViewController(std::make_shared<PauseScreen>(), false);
    platform::ui::NotificationCenter::defaultCenter().post(plus::kOverlayDidOpenNotification);
    EXPECT_EQ(opened.entries(),
              (std::vector<std::string>{
                  "sendAnalyticsEvent: PLUS_OPENED?TOP_CONTROLLER=app_test::CreditsScreen&IN_GAME=NO&LOGGED_IN=NO",
                  "leaderboards",
                  "sendAnalyticsEvent: PLUS_OPENED?TOP_CONTROLLER=app_test::PauseScreen&IN_GAME=YES&LOGGED_IN=NO",
                  "leaderboards"}));
    // Detaches the log, which is destroyed before the catalogue: it was declared later, and the
    // controller can hold the catalogue beyond this function.
    catalogue->log = nullptr;
}

// The route table as the program makes and installs it: of the screens that show the game view only the
// one playing a level of the catalogue is a game. The credits play levels of their own but are none, so
// the overlay's report says IN_GAME=NO over them.
TEST_F(StartUpTest, TheProgramsRouteTableTakesOnlyTheLevelScreenForAGame) {
    // The controller is not started here; only the routes it was built with are read.
    auto program = std::make_shared<Zandoro2ApplicationController>(zandoro2AddonTable(), gameRoutes());
    const ScreenRoutes& routes = program->routes();
    ASSERT_TRUE(routes.isGameScreen);
    auto catalogue = std::make_shared<SmallCatalogue>();
    const LevelIndexPath first = LevelIndexPath::forLevel(0, 0);
    // The program's own factories run while this table is filled, so each row holds a live screen.
    // Only the first row, made by routes.game, is expected to be a level.
    const struct {
        const char* what;
        std::shared_ptr<ViewController> screen;
        bool game;
    } screens[] = {
        {"a level", routes.game(first, catalogue), true},
        {"the credits", routes.credits(), false},
        {"the credits' pause menu", routes.creditsMenu(catalogue), false},
        {"the end movie", routes.gameOver()->transitionViewController(), false},
        {"the pause menu", routes.pauseMenu(first, {}, catalogue), false},
        {"the level select", routes.levelSelect(catalogue, false), false},
    };
    for (const auto& s : screens) {
        // Stops at a factory that gave no screen, since the next line dereferences it.
        ASSERT_TRUE(s.screen) << s.what;
        EXPECT_EQ(routes.isGameScreen(*s.screen), s.game) << s.what;
    }
}

// Begins each test with the start-up over, so the stack holds two screens: the splash at the root
// and the menu on top.
class StartedTest : public StartUpTest {
protected:
    void SetUp() override {
        StartUpTest::SetUp();
        auto parts = withMenu();
        parts.isGameScreen = [](const ViewController& screen) { return dynamic_cast<const GameScreen*>(&screen); };
        start(parts);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests below can use
        // the user data and the stack without checking them again.
        ASSERT_TRUE(passUntilStarted());
        runFor(2);
        ASSERT_EQ(controller->navigationController()->topViewController(), menu);
    }
    /// Pushes the screens of a game in progress: level select, game (on the game view), pause menu.
    void pushGameScreens() {
        // None of the pushes is animated, so the stack is complete at once: splash, menu, level
        // select, game and pause screen, five in all.
        auto navigation = controller->navigationController();
        navigation->pushViewController(std::make_shared<LevelSelectScreen>(), false);
        game = std::make_shared<GameScreen>();
        game->setView(std::static_pointer_cast<platform::ui::View>(g_glView->shared_from_this()));
        navigation->pushViewController(game, false);
        navigation->pushViewController(std::make_shared<PauseScreen>(), false);
    }
    std::shared_ptr<GameScreen> game;
};

TEST_F(StartedTest, ALogoutPopsDownToTheMenuAndEndsTheLevelInProgress) {
    pushGameScreens();
    // Made after the pushes, so it holds only what the logout causes.
    EventLog log({"stopSimulation", "clearLevel"});
    g_onPlusLogout.publish();
    auto& stack = controller->navigationController()->viewControllers();
    // Of the five screens only the splash and the menu remain.
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack.back(), menu);
    // The simulation is stopped before its level is cleared, and each happens once.
    EXPECT_EQ(log.entries(), (std::vector<std::string>{"stopSimulation", "clearLevel"}));

    // With the menu already on top there is no level to end, so a second logout must publish
    // neither event.
    EventLog atMenu({"stopSimulation", "clearLevel"});
    g_onPlusLogout.publish();
    EXPECT_EQ(controller->navigationController()->viewControllers().size(), 2u)
        << "at the menu nothing changes";
    EXPECT_EQ(atMenu.entries(), std::vector<std::string>{});

    auto stays = std::make_shared<StaysOverLogout>();
    controller->navigationController()->pushViewController(std::make_shared<PauseScreen>(), false);
    // The stack is now splash, menu, pause screen and the screen that may stay. The logout must
    // leave that top one alone instead of going on down to the menu.
    controller->navigationController()->pushViewController(stays, false);
    g_onPlusLogout.publish();
    EXPECT_EQ(controller->navigationController()->topViewController(), stays);
}

TEST_F(StartedTest, ALogoutDuringASlideGoesOnDownToTheMenuOnceTheSlideIsOver) {
    auto navigation = controller->navigationController();
    navigation->pushViewController(std::make_shared<LevelSelectScreen>(), false);
    game = std::make_shared<GameScreen>();
    game->setView(std::static_pointer_cast<platform::ui::View>(g_glView->shared_from_this()));
    navigation->pushViewController(game, false);
    // Animated, unlike the pushes before it, so that the logout arrives while the navigation is
    // still in a transition; the assertion below makes sure that it really does.
    navigation->pushViewController(std::make_shared<PauseScreen>(), true);
    ASSERT_TRUE(navigation->isTransitioning());
    EventLog log({"stopSimulation", "clearLevel"});
    g_onPlusLogout.publish();
    // One second lets the slide end and the postponed pop follow it.
    runFor(1);
    ASSERT_FALSE(navigation->isTransitioning());
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(navigation->topViewController(), menu);
    // Although the way down is delayed, the level is ended once and not a second time.
    EXPECT_EQ(log.entries(), (std::vector<std::string>{"stopSimulation", "clearLevel"}));
}

TEST_F(StartedTest, TheOpenedOverlayIsReportedWithTheTopScreenAndWhetherAGameIsUnderIt) {
    EventLog log({}, {"sendAnalyticsEvent"});
    // At the menu the top screen is the plain ViewController from withMenu(), hence the class name
    // platform::ui::ViewController in the first expected report.
    platform::ui::NotificationCenter::defaultCenter().post(plus::kOverlayDidOpenNotification);
    pushGameScreens();
    platform::ui::NotificationCenter::defaultCenter().post(plus::kOverlayDidOpenNotification);
    EXPECT_EQ(log.entries(),
              (std::vector<std::string>{
                  "sendAnalyticsEvent: "
                  "PLUS_OPENED?TOP_CONTROLLER=platform::ui::ViewController&IN_GAME=NO&LOGGED_IN=NO",
                  "sendAnalyticsEvent: "
                  "PLUS_OPENED?TOP_CONTROLLER=app_test::PauseScreen&IN_GAME=YES&LOGGED_IN=NO"}));
}

TEST_F(StartedTest, AConnectionLogoutTellsThePlayerAndLeavesTheScreens) {
    pushGameScreens();
    g_onPlusConnectionRelatedLogout.publish();
    // All five screens stay, in contrast to an ordinary logout, which pops down to the menu.
    EXPECT_EQ(controller->navigationController()->viewControllers().size(), 5u);
    std::shared_ptr<platform::ui::AlertView> alert;
    // The alert is a subview of the window and not a screen on the stack, so it is looked for
    // here. Of several the last one, drawn on top, would be taken.
    for (auto& view : controller->window()->subviews())
        if (auto a = std::dynamic_pointer_cast<platform::ui::AlertView>(view))
            alert = a;
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->numberOfButtons(), 1);
    EXPECT_FALSE(alert->title().empty());
    EXPECT_NE(alert->title(), Zandoro2ApplicationController::kConnectionErrorTitle)
        << "the main table has the text";
}


TEST_F(StartUpTest, ProgressAndOptionsSurviveARestart) {
    // Declared first because both runs share this folder and the store openers capture it by
    // reference.
    test::TempDir data;
    auto parts = withMenu();
    const auto useData = [&data](Zandoro2ApplicationController& c) {
        c.setUserDataStoreOpener([&data] { return zd2::createLocalUserDataStore(data.path()); });
    };
    start(parts, {}, useData);
    ASSERT_TRUE(passUntilStarted());
    const bool sound = controller->options()->isSoundOn();
    controller->userData()->setBestScore("Tutorial", "restart_check_level", 4);
    // Stores the opposite of the value found, whatever that is, so the second run can see it only
    // if it was really saved.
    controller->options()->setSoundOn(!sound);
    stop();

    // Made before the second start(), because the option reports are sent during the start-up.
    EventLog log({}, {"sendAnalyticsEvent"});
    start(parts, {}, useData);
    ASSERT_TRUE(passUntilStarted());
    EXPECT_EQ(controller->userData()->getBestScore("Tutorial", "restart_check_level"), 4);
    EXPECT_EQ(controller->options()->isSoundOn(), !sound);
    // If the sound was on at first, the stored state is off and the second run must report
    // STATE=OFF. The text is only the beginning of the entry, which goes on with &STARTUP=YES.
    EXPECT_NE(log.find(std::string("sendAnalyticsEvent: OPTION_SET_SOUND?STATE=") + (sound ? "OFF" : "ON")),
              -1);
    controller->options()->setSoundOn(sound);
}

TEST_F(StartUpTest, ThePlayersDataIsTheStoreMirroredToTheNetwork) {
    // No store opener is set here, so the controller opens the store it uses by default.
    start(withMenu());
    ASSERT_TRUE(passUntilStarted());
    // The cast gives null for any other kind of store, and the test then stops at the assertion.
    auto* store = dynamic_cast<storage::PlusBackend2*>(zd2::UserData::getStore());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->activePath(), platform::writableDir() + "/plusbackend2/default.data.plist");
    controller->userData()->setBestScore("Tutorial", "mirrored_store_level", 3);
    stop();

    start(withMenu());
    ASSERT_TRUE(passUntilStarted());
    EXPECT_EQ(controller->userData()->getBestScore("Tutorial", "mirrored_store_level"), 3);

    // A login through the network add-on moves the progress into the player's own file behind the link;
    // a logout leaves it there and starts an empty anonymous store.
    const std::string anonymous = platform::writableDir() + "/plusbackend2/default.data.plist";
    // The first pointer came from the run that was stopped, so the store of the new run has to be
    // fetched again.
    store = dynamic_cast<storage::PlusBackend2*>(zd2::UserData::getStore());
    ASSERT_NE(store, nullptr);
    // Stays empty until the login's callback fills it, which is the loop's signal to stop waiting.
    // Without an answer the loop gives up after 100 passes.
    std::optional<plus::KitResult> result;
    plus::Kit::shared().login({"Mirror", "", true}, [&](const plus::KitResult& r) { result = r; });
    for (int i = 0; i < 100 && !result; ++i)
        pass();
    ASSERT_TRUE(result && result->ok()) << (result ? result->message : "no answer");
    pass();
    EXPECT_NE(store->activePath(), anonymous);
    EXPECT_TRUE(std::filesystem::is_symlink(anonymous));
    EXPECT_EQ(controller->userData()->getBestScore("Tutorial", "mirrored_store_level"), 3);
    plus::Kit::shared().logout();
    pass();
    EXPECT_EQ(store->activePath(), anonymous);
    // exists() follows links, so false means that the path holds neither a file nor a link to an
    // existing one.
    EXPECT_FALSE(std::filesystem::exists(anonymous));
    // A level without a score reads as 0, so nothing of the logged-in player's 3 shows in the
    // anonymous store.
    EXPECT_EQ(controller->userData()->getBestScore("Tutorial", "mirrored_store_level"), 0);
}

} // namespace
} // namespace app_test
