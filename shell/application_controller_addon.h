#pragma once
// A service plugged into the application (social network, game library, device information, GL-view
// fix, sound manager, Facebook, Twitter) without the application controller knowing it.

namespace platform::ui {
class Application;
class NavigationController;
class ViewController;
} // namespace platform::ui

/// An application add-on. Every hook is optional: the defaults do nothing, so an add-on overrides only
/// what it needs. The controller calls the hooks of all its add-ons in registration order, on the main
/// thread.
class ApplicationControllerAddon {
public:
    virtual ~ApplicationControllerAddon() = default;

    /// Once at launch, after every add-on has registered.
    virtual void applicationDidFinishLaunching(platform::ui::Application& /*application*/) {}
    /// Once, on the main thread, at the end of the game's heavy initialisation.
    virtual void heavyInitialization() {}
    /// Once when the application terminates (start-up operations are cancelled before).
    virtual void applicationWillTerminate(platform::ui::Application& /*application*/) {}
    /// Every time the navigation controller is about to show a screen.
    virtual void willShowViewController(platform::ui::NavigationController& /*navigation*/,
                                        platform::ui::ViewController& /*shown*/, bool /*animated*/) {}
    /// Every time the navigation controller has shown a screen.
    virtual void didShowViewController(platform::ui::NavigationController& /*navigation*/,
                                       platform::ui::ViewController& /*shown*/, bool /*animated*/) {}
};
