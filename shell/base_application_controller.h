#pragma once
// The application delegate of the shell: the window, the start-up operation queue, the add-ons and
// their hooks, and the application's resign/become-active calls turned into events.

#include "core/event.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/operation_queue.h"
#include "platform/ui/window.h"
#include "shell/application_controller_addon.h"

#include <memory>
#include <vector>

class BaseApplicationController;

/// "onApplicationWillResignActive": the application goes into standby (window focus lost or
/// minimised). Payload: the application object.
extern evt::Event<platform::ui::Application> g_onApplicationWillResignActive;
/// "onApplicationDidBecomeActive": the application comes out of standby. Payload: the application.
extern evt::Event<platform::ui::Application> g_onApplicationDidBecomeActive;

namespace adsupport {
/// "adsupport_takingfullscreenfocus": an advertisement takes the whole screen. No payload.
extern evt::Event<void> onAdTakingFullscreenFocus;
/// "adsupport_resigningfullscreenfocus": the advertisement is done with the screen. No payload.
extern evt::Event<void> onAdResigningFullscreenFocus;
} // namespace adsupport

namespace misc {
/// "onWillPlayMovie": published just before a movie plays. No payload.
extern evt::Event<void> onWillPlayMovie;
} // namespace misc

/// "onRegisterApplicationAddons", published once at launch; payload: the application controller.
extern const char* const g_onRegisterAddonsEventName;
extern evt::Event<BaseApplicationController> g_onRegisterApplicationAddons;

/// The reusable application delegate. Launch makes the window over the screen, lets the subclass
/// build its screens (`applicationDidFinishedLaunchingAndWindowCreated`), shows the window, publishes
/// "onRegisterApplicationAddons" (an `AddonRegistry` answers it) and calls every add-on's launch hook.
/// Held by shared_ptr (the application and the navigation controller's weak delegate refer to it).
/// Main thread only; the operation queue's operations run on its workers.
class BaseApplicationController : public platform::ui::ApplicationDelegate,
                                  public platform::ui::NavigationControllerDelegate,
                                  public std::enable_shared_from_this<BaseApplicationController> {
public:
    using AddonPtr = std::shared_ptr<ApplicationControllerAddon>;

    BaseApplicationController();
    ~BaseApplicationController() override;
    BaseApplicationController(const BaseApplicationController&) = delete;
    BaseApplicationController& operator=(const BaseApplicationController&) = delete;

    void applicationDidFinishLaunching(platform::ui::Application& application) override;
    /// Called after the window exists and before it is shown; the subclass adds its screens here.
    virtual void applicationDidFinishedLaunchingAndWindowCreated() {}
    /// Cancels every operation of the queue (which releases operations waiting on the main thread),
    /// then calls every add-on's terminate hook.
    void applicationWillTerminate(platform::ui::Application& application) override;
    /// Publishes "onApplicationWillResignActive" with the application.
    void applicationWillResignActive(platform::ui::Application& application) override;
    /// Publishes "onApplicationDidBecomeActive" with the application.
    void applicationDidBecomeActive(platform::ui::Application& application) override;

    /// Appends the add-on (held for the controller's life); one registered twice is called twice.
    /// Refused, with a debug line, while the add-ons' hooks are being called.
    void registerAddon(AddonPtr addon);
    /// The first registered add-on that is a T (or derives from it), else null.
    template <class T> std::shared_ptr<T> addonByClass() const {
        for (const AddonPtr& addon : m_addons)
            if (auto match = std::dynamic_pointer_cast<T>(addon))
                return match;
        return nullptr;
    }
    const std::vector<AddonPtr>& addons() const { return m_addons; }

    /// Calls every add-on's `heavyInitialization` in registration order. The subclass calls this near
    /// the end of its own heavy initialisation.
    virtual void doHeavyInitialization();

    /// Navigation forwarding: passed on unchanged to every add-on, in registration order.
    void willShowViewController(platform::ui::NavigationController& navigation,
                                platform::ui::ViewController& shown, bool animated) override;
    void didShowViewController(platform::ui::NavigationController& navigation,
                               platform::ui::ViewController& shown, bool animated) override;

    platform::ui::OperationQueue& operationQueue() { return *m_opQueue; }
    /// The application's one window; null before launch.
    const std::shared_ptr<platform::ui::Window>& window() const { return m_window; }

protected:
    /// Calls `hook` on every add-on in registration order; the list may not change meanwhile.
    template <class Hook> void forEachAddon(Hook&& hook) {
        ++m_dispatching;
        for (const AddonPtr& addon : m_addons)
            hook(*addon);
        --m_dispatching;
    }

private:
    std::shared_ptr<platform::ui::Window> m_window;          ///< made at launch
    std::vector<AddonPtr> m_addons;                          ///< in registration order
    std::unique_ptr<platform::ui::OperationQueue> m_opQueue; ///< start-up operations
    int m_dispatching = 0;                                   ///< depth of hook fan-outs in progress
};
