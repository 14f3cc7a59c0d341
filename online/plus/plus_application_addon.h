#pragma once
// The social network add-on: the glue between the network kit (kit.h) and the game. At launch it
// becomes the kit's delegate, switches the overlay's capture of web addresses off, observes the kit's
// notices and launches the kit; it turns the kit's login, logout and overlay notices into the events
// below, and answers the kit's questions (client key and secret, may the player log out). Its
// class-level operations are what every screen uses: the login state, a login followed by an action,
// the overlay and the corner button. Main thread only.

#include "online/plus/kit_delegate.h"
#include "online/plus/kit_ui.h"
#include "online/plus/plus_events.h"
#include "shell/application_controller_addon.h"

#include <any>
#include <functional>
#include <memory>

namespace platform::ui {
struct Notification;
}

/// The user default set at every login: a login has been seen on this computer.
extern const char* const kPlusSeenLoginDefault; ///< "PlusApplicationAddon_seen_login"

class PlusApplicationAddon : public ApplicationControllerAddon,
                             public plus::KitDelegate,
                             public std::enable_shared_from_this<PlusApplicationAddon> {
public:
    /// What a login performs once it has succeeded; it gets the context given with it (empty when none).
    using SuccessAction = std::function<void(const std::any& context)>;

    PlusApplicationAddon();
    ~PlusApplicationAddon() override;

    // Class-level operations on the kit's shared objects.
    /// Whether a player is logged in on the network.
    static bool loggedIn();
    /// Whether a login was ever seen on this computer (the user default).
    static bool haveSeenLoginAtSomePoint();
    /// Performs `action` with `context` after a successful login: at once when a player is logged in,
    /// otherwise once the kit's login page reports success (never after a cancel). `target` is held
    /// until then (it may be null when the action holds what it needs).
    static void loginWithSuccessTarget(std::shared_ptr<void> target, SuccessAction action, std::any context = {});
    /// Whether the overlay is open.
    static bool chromeVisible();
    static void setInterfaceOrientation(plus::InterfaceOrientation orientation);
    /// Shows (true) or hides the network's corner button, animated.
    static void setButtonVisibility(bool visible);

    /// Configures and launches the kit: the add-on becomes the delegate of the kit and of its user
    /// interface, the overlay's capture of web addresses goes off, the kit's notices are observed, and
    /// the kit is launched (a session left by the last run logs in now).
    void applicationDidFinishLaunching(platform::ui::Application& application) override;

    // The kit's questions.
    /// The client key and secret the kit signs with. The base class has none: it logs that a subclass
    /// must answer and answers nothing, and the kit's signed requests then fail as "not configured".
    std::string clientKey() override;
    online::Secret clientSecret() override;
    /// Notes that the kit has built the player's page with its log-out button, and answers yes.
    bool currentUserMayLogOut() override;

    /// Whether the kit has asked `currentUserMayLogOut` in this run.
    static bool logoutIsProbablyReal();
    /// Forgets the run's state (tests).
    static void resetForTesting();

protected:
    // The kit's notices.
    void platformLogin();
    void platformLogout(const platform::ui::Notification& notice);
    void platformWillOpen();
    void platformDidOpen();
    void platformWillClose();
    void platformDidClose();

private:
    bool m_observing = false;
};
