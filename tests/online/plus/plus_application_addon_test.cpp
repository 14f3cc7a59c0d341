// The social network add-on over the local kit: its launch, the events it turns the kit's notices into,
// logins with a follow-up action, the corner button on the main menu and on network-aware screens.
#include "online/plus/corner_button.h"
#include "online/plus/full_version_plus_application_addon.h"
#include "online/plus/kit.h"
#include "online/plus/local_kit.h"
#include "online/plus/login_page.h"
#include "online/plus/notifications.h"
#include "online/plus/overlay_view.h"
#include "online/plus/plus_application_addon.h"
#include "online/plus/plus_aware_view_controller.h"
#include "online/plus/plus_main_menu_screen.h"
#include "online/plus/profile_page.h"
#include "online/plus/simple_plus_application_addon.h"
#include "online/settings/settings.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/private_file.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/compositor.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/notification_center.h"
#include "platform/ui/window.h"
#include "platform/user_defaults.h"
#include "support/gl_fixture.h"
#include "support/temp_dir.h"
#include "support/ui_fixture.h"

#include <cstdlib>
#include <fstream>

namespace {

using namespace platform::ui;

// The same array drives both the subscriptions and the name table, so a name added here is
// recorded without further work. Its order has no effect on what is recorded, since events are
// listed as they arrive.
const char* const kEvents[] = {"onPlusLogin",          "onPlusLogout",          "onPlusConnectionRelatedLogout",
                               "onPlusWillShowChrome", "onPlusDidShowChrome",   "onPlusWillCloseChrome",
                               "onPlusDidCloseChrome"};

/// Records the seven events by name, in the order they are published.
class EventRecorder {
public:
    // The name table is already filled when this body runs, because member initialisers come
    // first. Each lookup therefore finds an existing entry, and its address can be handed to the
    // callback for good, since a std::map does not move its nodes.
    EventRecorder() {
        for (const char* name : kEvents)
            m_subscriptions.emplace_back(name, evt::Callback::fromFunction(&EventRecorder::record, &m_names[name]));
    }
    std::vector<std::string> events;

private:
    // The callback gets one user pointer and no event name, so each subscription is given its own
    // pairing of recorder and text.
    struct Name {
        EventRecorder* self = nullptr;
        std::string text;
    };
    static void record(void* user, void*) {
        auto* name = static_cast<Name*>(user);
        name->self->events.push_back(name->text);
    }
    // The entries hold a pointer to this recorder, so a copied recorder would still write into the
    // original. The table is declared before the subscriptions and is thus destroyed after them,
    // while the names they point to still exist.
    std::map<std::string, Name> m_names = [this] {
        std::map<std::string, Name> names;
        for (const char* name : kEvents)
            names[name] = Name{this, name};
        return names;
    }();
    std::vector<evt::Subscription> m_subscriptions;
};

// Three empty screens that differ only in their base classes, which is enough to tell the add-on
// or the kit's interface whether a corner button belongs on them.
class MainMenu : public ViewController, public PlusMainMenuScreen {};
class OtherScreen : public ViewController {};
class AwareScreen : public PlusAwareViewController {};

/// Sets the environment of the kit, its user interface and the user defaults up in a fresh folder.
class PlusEnvironment {
public:
    // The environment variables must be set before anything below is reset, so that settings,
    // defaults and kit are looked up in the temporary folder and not in the user's own. The kit
    // stays null until newRun() makes it.
    PlusEnvironment() {
        ::setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
        platform::UserDefaults::resetStandard();
        online::Settings::reloadShared();
        PlusApplicationAddon::resetForTesting();
        plus::KitUI::resetShared();
        newRun();
    }
    // The shared objects outlive a single test, so they are dropped here. The body runs before the
    // members are destroyed, so the folder and the window are still there while this happens.
    ~PlusEnvironment() {
        plus::KitUI::resetShared();
        plus::Kit::setShared(nullptr);
        platform::UserDefaults::resetStandard();
        online::Settings::reloadShared();
    }
    /// The next run of the program: a new kit over the same files, the defaults read again.
    void newRun() {
        // The shared interface goes before the kit it works over is replaced. A test that plays
        // two runs must also release its add-on first, then launch a new one, as nothing here does
        // that.
        plus::KitUI::resetShared();
        platform::UserDefaults::resetStandard();
        PlusApplicationAddon::resetForTesting();
        // The path is the same on each call, which is what lets a session saved by one kit be
        // found by the next.
        kit = std::make_shared<plus::LocalKit>(dir.file("data/zandoro2/plus"));
        plus::Kit::setShared(kit);
        // The reset above discarded the previous shared interface, so the new one has to be told
        // the window again.
        plus::KitUI::shared().setWindow(window);
    }

    // Declared first and so destroyed last, after the window and this object's hold on the kit
    // whose files lie in it.
    test::TempDir dir;
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<plus::LocalKit> kit;
};

class PlusAddonTest : public ui_test::UiFixture {
protected:
    // The add-on is released while the base fixture is still set up. The environment and the
    // recorder go later, when the fixture object itself is destroyed.
    void TearDown() override {
        addon.reset();
        UiFixture::TearDown();
    }
    // Keeps the add-on in the fixture so that it lives on after the launch. Without an argument it
    // launches the full version's add-on, which takes its keys from the settings.
    std::shared_ptr<PlusApplicationAddon> launch(std::shared_ptr<PlusApplicationAddon> made = nullptr) {
        addon = made ? made : std::make_shared<FullVersionPlusApplicationAddon>();
        Application application(nullptr, {}); // never started: the add-on only hears of the launch
        addon->applicationDidFinishLaunching(application);
        return addon;
    }
    // The callback only marks that an answer came, whatever it was, and the loop stops as soon as
    // it has: an answer in the second pass means two steps, not four. The return value comes from
    // the kit's own state, so a refused login gives false.
    bool loginLocally(const std::string& name) {
        bool done = false;
        env.kit->login({name, "", false}, [&](const plus::KitResult&) { done = true; });
        for (int i = 0; i < 4 && !done; ++i)
            step(0);
        return env.kit->isLoggedIn();
    }
    void tap(View& view) {
        const Point p = view.convertPointToView({view.bounds().width() / 2, view.bounds().size.height / 2}, nullptr);
        env.window->touchDown(p);
        step(0.05);
        env.window->touchUp(p);
    }

    PlusEnvironment env;
    EventRecorder recorder;
    std::shared_ptr<PlusApplicationAddon> addon;
};

TEST_F(PlusAddonTest, LaunchConfiguresTheKitAndASessionLeftByTheLastRunLogsIn) {
    launch();
    EXPECT_EQ(env.kit->delegate(), addon);
    EXPECT_EQ(plus::KitUI::shared().delegate(), addon);
    EXPECT_FALSE(plus::KitUI::shared().capturesWebAddresses());
    EXPECT_TRUE(env.kit->isLaunched());
    // The folder is fresh, so there is no session to restore and the launch publishes nothing.
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_FALSE(PlusApplicationAddon::haveSeenLoginAtSomePoint());

    ASSERT_TRUE(loginLocally("Ann"));
    EXPECT_EQ(recorder.events, std::vector<std::string>{"onPlusLogin"});
    EXPECT_TRUE(PlusApplicationAddon::haveSeenLoginAtSomePoint());
    EXPECT_TRUE(PlusApplicationAddon::loggedIn());

    // The first run's add-on must be gone before the next run starts, otherwise it could hear the
    // new kit's notices too. The recorder stays subscribed across both runs, hence the clearing of
    // its list.
    addon.reset();
    env.newRun();
    recorder.events.clear();
    EXPECT_TRUE(PlusApplicationAddon::haveSeenLoginAtSomePoint()) << "the user default lasts";
    launch();
    EXPECT_EQ(recorder.events, std::vector<std::string>{"onPlusLogin"}) << "the restored session logs in at launch";
    EXPECT_TRUE(PlusApplicationAddon::loggedIn());
}

TEST_F(PlusAddonTest, LogoutsCarryTheKitsReasonAndTheOverlayItsFourEventsInOrder) {
    launch();
    ASSERT_TRUE(loginLocally("Ann"));
    env.kit->logout();
    ASSERT_TRUE(loginLocally("Ann"));
    // The kit ending a session on its own (what the HTTP kit does when the server refuses it).
    NotificationCenter::defaultCenter().post(plus::kUserLoggedOutNotification, nullptr,
                                             {{plus::kLogoutReasonKey, plus::LogoutReason::Connection}});
    // The two logouts differ in the reason they carry: the kit's own logout() ends as
    // onPlusLogout, while the notice posted with the Connection reason ends as the
    // connection-related event.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"onPlusLogin", "onPlusLogout", "onPlusLogin",
                                                         "onPlusConnectionRelatedLogout"}));

    recorder.events.clear();
    PlusApplicationAddon::setButtonVisibility(true);
    EXPECT_FALSE(PlusApplicationAddon::chromeVisible());
    plus::KitUI::shared().openOverlay(plus::homePath());
    EXPECT_TRUE(PlusApplicationAddon::chromeVisible());
    // The clock has to move on for the opening to finish, so that onPlusDidShowChrome is published
    // before the closing starts. The visible state above is already true without any step.
    runUntil(clock.now() + 1);
    plus::KitUI::shared().closeOverlay(true);
    runUntil(clock.now() + 1);
    EXPECT_FALSE(PlusApplicationAddon::chromeVisible());
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"onPlusWillShowChrome", "onPlusDidShowChrome",
                                                         "onPlusWillCloseChrome", "onPlusDidCloseChrome"}));
}

TEST_F(PlusAddonTest, ANoticeWithoutAReasonFallsBackToWhetherThePlayersPageWasBuilt) {
    launch();
    auto post = [] { NotificationCenter::defaultCenter().post(plus::kUserLoggedOutNotification); };
    post();
    EXPECT_EQ(recorder.events.back(), "onPlusLogout") << "no login ever seen here";
    // Writing the default directly gives the "seen" state without a login, so the player's page
    // has not been built and no login event is recorded.
    platform::UserDefaults::standard().setBool(kPlusSeenLoginDefault, true);
    post();
    EXPECT_EQ(recorder.events.back(), "onPlusConnectionRelatedLogout") << "seen, page never built in this run";
    // The call counts as much as its answer: asking whether the user may log out is what marks the
    // page as built. The next notice is identical to the last one, yet it now gives onPlusLogout.
    EXPECT_TRUE(addon->currentUserMayLogOut());
    EXPECT_TRUE(PlusApplicationAddon::logoutIsProbablyReal());
    post();
    EXPECT_EQ(recorder.events.back(), "onPlusLogout");
}

TEST_F(PlusAddonTest, TheBaseAddonHasNoKeysAndSaysSoWithoutThrowing) {
    // The capture starts before the launch, so messages logged while launching are caught as well.
    platform::LogCapture log;
    launch(std::make_shared<PlusApplicationAddon>());
    EXPECT_EQ(addon->clientKey(), "");
    EXPECT_TRUE(addon->clientSecret().empty());
    EXPECT_TRUE(log.contains("PlusApplicationAddon:clientKey must be implemented by a subclass"));
    EXPECT_TRUE(log.contains("PlusApplicationAddon:clientSecret must be implemented by a subclass"));
}

TEST_F(PlusAddonTest, TheEditionsKeysComeFromTheSettingsAndHaveNoDefault) {
    auto edition = std::make_shared<FullVersionPlusApplicationAddon>();
    EXPECT_EQ(edition->clientKey(), "");
    EXPECT_TRUE(edition->clientSecret().empty());
    platform::finishPendingWrites(); // the template made above is on disk before the player edits it
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the settings are read again.
    std::ofstream(online::Settings::defaultPath()) << "[plus]\nclient_key = key-from-settings\nclient_secret = s3cret\n";
    online::Settings::reloadShared();
    // The same add-on object answered with an empty key before the reload, so it reads the
    // settings on each call and keeps no copy from its construction.
    EXPECT_EQ(edition->clientKey(), "key-from-settings");
    EXPECT_EQ(edition->clientSecret().reveal(), "s3cret");

    // The settings still hold the other pair of keys at this point, which shows that this add-on
    // uses only what its constructor was given.
    SimplePlusApplicationAddon simple("k", online::Secret("s"));
    EXPECT_EQ(simple.clientKey(), "k");
    EXPECT_EQ(simple.clientSecret().reveal(), "s");
}

TEST_F(PlusAddonTest, ALoginWithAnActionPerformsItOnlyAfterSuccess) {
    launch();
    std::vector<std::string> performed;
    // An empty context is recorded as "none". Any other must hold exactly a std::string, because
    // std::any_cast throws on a different type; that is why the callers wrap their literals.
    auto action = [&](const std::any& context) {
        performed.push_back(context.has_value() ? std::any_cast<std::string>(context) : std::string("none"));
    };
    PlusApplicationAddon::loginWithSuccessTarget(nullptr, action, std::string("board 3"));
    ASSERT_TRUE(PlusApplicationAddon::chromeVisible()) << "the kit's login page";
    auto target = std::make_shared<int>(7);
    // The weak pointer watches the target without keeping it alive. Once the local reference is
    // reset, only the pending login can hold it.
    std::weak_ptr<int> weakTarget = target;
    PlusApplicationAddon::loginWithSuccessTarget(target, action); // replaces the first: it is cancelled
    target.reset();
    EXPECT_FALSE(weakTarget.expired()) << "the helper holds the target";
    plus::KitUI::shared().closeOverlay(true);
    runUntil(clock.now() + 1);
    EXPECT_TRUE(performed.empty()) << "cancelled logins perform nothing";
    EXPECT_TRUE(weakTarget.expired()) << "and let their target go";

    PlusApplicationAddon::loginWithSuccessTarget(nullptr, action, std::string("thanks page"));
    auto login = std::dynamic_pointer_cast<plus::LoginPage>(plus::KitUI::shared().overlay()->page());
    ASSERT_TRUE(login);
    login->nameField()->setText("Bob");
    login->submit(false);
    // The login is answered through the run loop and not inside submit(), so passes are needed
    // before the action has run.
    step(0);
    step(0);
    EXPECT_EQ(performed, std::vector<std::string>{"thanks page"});

    // No step lies between this call and the check: with a session present the action runs inside
    // the call. It is given no context, so it records "none".
    PlusApplicationAddon::loginWithSuccessTarget(nullptr, action);
    EXPECT_EQ(performed, (std::vector<std::string>{"thanks page", "none"})) << "logged in: at once";
    runUntil(clock.now() + 1);
    EXPECT_FALSE(PlusApplicationAddon::chromeVisible()) << "and no login page";
}

TEST_F(PlusAddonTest, TheCornerButtonShowsOnTheMainMenuAndOnNetworkAwareScreens) {
    launch();
    auto menu = std::make_shared<MainMenu>();
    auto navigation = std::make_shared<NavigationController>(menu);
    auto& ui = plus::KitUI::shared();
    OtherScreen other;
    // The add-on is called directly, as a navigation controller's delegate would be, and chooses
    // by the screen's type. The second screen is never pushed, so the type alone decides.
    addon->willShowViewController(*navigation, *menu, false);
    EXPECT_TRUE(ui.isCornerButtonShown());
    addon->willShowViewController(*navigation, other, true);
    EXPECT_FALSE(ui.isCornerButtonShown());

    auto aware = std::make_shared<AwareScreen>();
    navigation->pushViewController(aware, false);
    aware->viewWillAppear(false);
    aware->viewDidAppear(false);
    EXPECT_TRUE(ui.isCornerButtonShown());
    // The button is taken away for the length of the rotation and comes back at its end only if
    // the screen is still on top.
    aware->willRotateToInterfaceOrientation(plus::InterfaceOrientation::LandscapeLeft, 0.3);
    EXPECT_FALSE(ui.isCornerButtonShown());
    aware->didRotateFromInterfaceOrientation(plus::InterfaceOrientation::LandscapeRight);
    EXPECT_TRUE(ui.isCornerButtonShown()) << "on top: shown again";
    EXPECT_EQ(ui.interfaceOrientation(), plus::InterfaceOrientation::LandscapeRight);

    // The aware screen is now covered, so the same pair of rotation calls must leave the button
    // hidden this time.
    navigation->pushViewController(std::make_shared<OtherScreen>(), false);
    aware->willRotateToInterfaceOrientation(plus::InterfaceOrientation::LandscapeLeft, 0.3);
    aware->didRotateFromInterfaceOrientation(plus::InterfaceOrientation::LandscapeRight);
    EXPECT_FALSE(ui.isCornerButtonShown()) << "not on top: stays hidden";
    aware->viewWillDisappear(false);
    EXPECT_FALSE(ui.isCornerButtonShown());
}

TEST_F(PlusAddonTest, TheConfigurableAddonAlertsWhenTheNetworkEndsTheSession) {
    // This add-on is never launched, so it must be listening from its construction on. It is held
    // by a unique_ptr so that the test decides when it dies.
    auto simple = std::make_unique<SimplePlusApplicationAddon>("k", online::Secret("s"));
    env.window->makeKeyAndVisible();
    // The event is published directly, with no kit session behind it, so only the add-on's
    // reaction is tested.
    g_onPlusConnectionRelatedLogout.publish();
    std::shared_ptr<AlertView> alert;
    for (auto& view : env.window->subviews())
        if (auto a = std::dynamic_pointer_cast<AlertView>(view))
            alert = a;
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), platform::localized("Plus Connection Logout Title"));
    EXPECT_EQ(alert->message(), platform::localized("Plus Connection Logout Message"));
    // The literal text shows that the key was really found in the string table; comparing two
    // lookups of the same key could not tell.
    EXPECT_EQ(alert->title(), "Connection Lost");
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
    alert->dismissWithClickedButtonIndex(0, false);
    alert->removeFromSuperview();

    simple.reset();
    // The count is taken after the first alert was removed, so that a second alert would be the
    // only possible change.
    const std::size_t before = env.window->subviews().size();
    g_onPlusConnectionRelatedLogout.publish();
    EXPECT_EQ(env.window->subviews().size(), before) << "a gone add-on shows nothing";
}

// Headless: on the main menu the corner button logs a player in to the local kit through the overlay.
class PlusAddonScreenTest : public test::GLFixture {
protected:
    // The loop reads the manual clock from here on, so time passes only in run() and timings do
    // not depend on the machine.
    void SetUp() override {
        GLFixture::SetUp();
        RunLoop::main().reset();
        RunLoop::main().setClock(clock.reader());
    }
    void TearDown() override {
        // The loop's clock reader belongs to a member of this fixture, so the loop is reset while
        // that member still exists.
        RunLoop::main().reset();
        GLFixture::TearDown();
    }
    // Advances in frames of a sixtieth of a second with one loop pass each, so animations see
    // steady steps: run(0.5) makes about 30 passes.
    void run(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            clock.advance(1.0 / 60);
            RunLoop::main().runPass();
        }
    }
    // The touch is held for a tenth of a second, and the short run afterwards lets its effects
    // happen before the next touch.
    void tapAt(Point p) {
        env.window->touchDown(p);
        run(0.1);
        env.window->touchUp(p);
        run(0.05);
    }
    // Layout is brought up to date first, so the picture shows the current frames. The result is
    // what savePNG() returns, and the last test takes an empty string as failure.
    std::string shoot(const std::string& name) {
        env.window->layoutIfNeeded();
        Compositor compositor;
        compositor.render(*env.window, width(), height());
        return savePNG(name);
    }
    test::ManualClock clock;
    PlusEnvironment env;
    EventRecorder recorder;
};

TEST_F(PlusAddonScreenTest, TheCornerButtonOnTheMainMenuLogsInAndOpensTheOverlay) {
    auto addon = std::make_shared<FullVersionPlusApplicationAddon>();
    Application application(nullptr, {});
    addon->applicationDidFinishLaunching(application);
    auto menu = std::make_shared<MainMenu>();
    auto backdrop = std::make_shared<ImageView>(Image::fromFile(platform::resourceDir() + "/img/UI/menu_bg.png"));
    backdrop->setFrame({0, 0, 480, 320});
    menu->view()->addSubview(backdrop);
    auto navigation = std::make_shared<NavigationController>();
    env.window->addSubview(navigation->view());
    // The add-on is told of the menu before the push, in the order a navigation controller
    // announces a screen it is about to show.
    addon->willShowViewController(*navigation, *menu, false);
    navigation->pushViewController(menu, false);
    run(0.5);
    auto button = plus::KitUI::shared().cornerButton();
    ASSERT_TRUE(button);
    // Having a button is not enough: it must sit in this window to be drawn and to receive the
    // touch below.
    ASSERT_EQ(button->window(), env.window.get());
    shoot("plus_main_menu_corner_button");

    const Rect frame = plus::CornerButton::kFrame;
    // The tap goes to the centre of the button's fixed frame through the window, so hit testing is
    // covered too and not just the button's action.
    tapAt({frame.origin.x + frame.width() / 2, frame.origin.y + frame.size.height / 2});
    run(0.5);
    ASSERT_TRUE(PlusApplicationAddon::chromeVisible());
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"onPlusWillShowChrome", "onPlusDidShowChrome"}));
    auto login = std::dynamic_pointer_cast<plus::LoginPage>(plus::KitUI::shared().overlay()->page());
    ASSERT_TRUE(login);
    // The point is given in the field's own coordinates and converted to the window's. The tap
    // gives the field the focus, without which the typed text would not reach it.
    tapAt(login->nameField()->convertPointToView({20, 18}, nullptr));
    env.window->textInput("Zoe");
    tapAt(login->primaryButton()->convertPointToView({40, 18}, nullptr));
    run(0.2);
    ASSERT_TRUE(PlusApplicationAddon::loggedIn());
    EXPECT_EQ(recorder.events.back(), "onPlusLogin");
    // After a login from the corner button the overlay stays open and moves on to the profile
    // page, unlike a login with a follow-up action, after which it closes.
    EXPECT_TRUE(std::dynamic_pointer_cast<plus::ProfilePage>(plus::KitUI::shared().overlay()->page()));
    EXPECT_FALSE(shoot("plus_main_menu_logged_in").empty());
}

} // namespace
