/*
 * Defines application-wide events and the base controller that relays lifecycle and navigation
 * calls to its add-ons. At launch it creates the window, then publishes the registration event,
 * whose subscribers call back into registerAddon to fill m_addons. Launch, heavy initialisation,
 * screen changes and termination then reach the add-ons through forEachAddon, while standby
 * changes go out as events.
 */
#include "shell/base_application_controller.h"

#include "core/debug.h"

evt::Event<platform::ui::Application> g_onApplicationWillResignActive{
    "onApplicationWillResignActive", "Fires when the application goes into standby"};
evt::Event<platform::ui::Application> g_onApplicationDidBecomeActive{
    "onApplicationDidBecomeActive", "Fires when the application comes out of standby"};

namespace adsupport {
evt::Event<void> onAdTakingFullscreenFocus{"adsupport_takingfullscreenfocus",
                                           "Fires when an ad needs to take full control of the screen"};
evt::Event<void> onAdResigningFullscreenFocus{"adsupport_resigningfullscreenfocus",
                                              "Fires when an ad is done using the entire screen"};
} // namespace adsupport

namespace misc {
evt::Event<void> onWillPlayMovie{"onWillPlayMovie", "Should be fired before attempting to play a movie"};
} // namespace misc

const char* const g_onRegisterAddonsEventName = "onRegisterApplicationAddons";
evt::Event<BaseApplicationController> g_onRegisterApplicationAddons{
    g_onRegisterAddonsEventName, "Asks every add-on to register itself with the application controller."};

BaseApplicationController::BaseApplicationController()
    : m_opQueue(std::make_unique<platform::ui::OperationQueue>()) {}

// Resetting in the body runs before the member destructors, so m_addons and m_window still exist
// while the queue is torn down.
BaseApplicationController::~BaseApplicationController() {
    // The queue goes first: its operations may still refer to the controller.
    m_opQueue.reset();
}

void BaseApplicationController::applicationDidFinishLaunching(platform::ui::Application& application) {
    m_window = std::make_shared<platform::ui::Window>(platform::ui::Rect(0, 0, 480, 320));
    // Runs once m_window exists, but before the application receives it and before add-ons are
    // asked to register.
    applicationDidFinishedLaunchingAndWindowCreated();
    application.setWindow(m_window);
    // AddonRegistry calls registerAddon during this publication, so it has to precede the launch
    // hook: an add-on registered later would miss that call.
    g_onRegisterApplicationAddons.publish(*this);
    forEachAddon(
        [&](ApplicationControllerAddon& addon) { addon.applicationDidFinishLaunching(application); });
}

void BaseApplicationController::registerAddon(AddonPtr addon) {
    if (!addon)
        return;
    // Appending can reallocate m_addons under a running dispatch, so the add-on is dropped with a
    // log line, not queued for later.
    if (m_dispatching > 0) {
        dbg::print("BaseApplicationController: an add-on cannot register while the add-ons are called\n");
        return;
    }
    // Position here sets the hook order, and there is no duplicate check: a pointer registered
    // twice is stored twice.
    m_addons.push_back(std::move(addon));
}

void BaseApplicationController::doHeavyInitialization() {
    forEachAddon([](ApplicationControllerAddon& addon) { addon.heavyInitialization(); });
}

void BaseApplicationController::applicationWillTerminate(platform::ui::Application& application) {
    // Cancelling first keeps waiting operations from starting while add-ons shut down; the queue
    // object itself lives until the destructor.
    m_opQueue->cancelAllOperations();
    forEachAddon([&](ApplicationControllerAddon& addon) { addon.applicationWillTerminate(application); });
}

// Add-ons have no standby hook, so code that cares about standby subscribes to the event.
void BaseApplicationController::applicationWillResignActive(platform::ui::Application& application) {
    g_onApplicationWillResignActive.publish(application);
}

void BaseApplicationController::applicationDidBecomeActive(platform::ui::Application& application) {
    g_onApplicationDidBecomeActive.publish(application);
}

void BaseApplicationController::willShowViewController(platform::ui::NavigationController& navigation,
                                                       platform::ui::ViewController& shown, bool animated) {
    forEachAddon([&](ApplicationControllerAddon& addon) {
        addon.willShowViewController(navigation, shown, animated);
    });
}

void BaseApplicationController::didShowViewController(platform::ui::NavigationController& navigation,
                                                      platform::ui::ViewController& shown, bool animated) {
    forEachAddon(
        [&](ApplicationControllerAddon& addon) { addon.didShowViewController(navigation, shown, animated); });
}
