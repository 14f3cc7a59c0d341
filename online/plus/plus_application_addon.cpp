#include "online/plus/plus_application_addon.h"

#include "core/debug.h"
#include "online/plus/kit.h"
#include "online/plus/notifications.h"
#include "online/plus/plus_login_helper.h"
#include "platform/log.h"
#include "platform/ui/notification_center.h"
#include "platform/user_defaults.h"

const char* const kPlusSeenLoginDefault = "PlusApplicationAddon_seen_login";

namespace {

/// Set when the kit first asks whether the player may log out (it builds the page with the log-out
/// button then); never reset during the run.
bool s_logout_is_probably_real = false;

} // namespace

PlusApplicationAddon::PlusApplicationAddon() = default;

PlusApplicationAddon::~PlusApplicationAddon() {
    if (m_observing)
        platform::ui::NotificationCenter::defaultCenter().removeObserver(this);
}

bool PlusApplicationAddon::loggedIn() {
    return plus::Kit::shared().isLoggedIn();
}

bool PlusApplicationAddon::haveSeenLoginAtSomePoint() {
    return platform::UserDefaults::standard().boolForKey(kPlusSeenLoginDefault);
}

void PlusApplicationAddon::loginWithSuccessTarget(std::shared_ptr<void> target, SuccessAction action,
                                                  std::any context) {
    if (loggedIn()) {
        plus::callSafely("a login's action", [&] {
            if (action)
                action(context);
        });
        return;
    }
    // The kit's login page holds the helper until it reports success or cancellation; nobody else does.
    plus::KitUI::shared().showLogin(
        std::make_shared<PlusLoginHelper>(std::move(target), std::move(action), std::move(context)));
}

bool PlusApplicationAddon::chromeVisible() {
    return plus::KitUI::shared().isOverlayOpen();
}

void PlusApplicationAddon::setInterfaceOrientation(plus::InterfaceOrientation orientation) {
    plus::KitUI::shared().setInterfaceOrientation(orientation);
}

void PlusApplicationAddon::setButtonVisibility(bool visible) {
    if (visible)
        plus::KitUI::shared().showCornerButton(true);
    else
        plus::KitUI::shared().hideCornerButton(true);
}

void PlusApplicationAddon::applicationDidFinishLaunching(platform::ui::Application&) {
    plus::Kit& kit = plus::Kit::shared();
    plus::KitUI& ui = plus::KitUI::shared();
    kit.setDelegate(weak_from_this());
    ui.setDelegate(weak_from_this());
    ui.setCapturesWebAddresses(false);
    auto& center = platform::ui::NotificationCenter::defaultCenter();
    center.addObserver(this, plus::kUserLoggedInNotification, [this](const auto&) { platformLogin(); });
    center.addObserver(this, plus::kUserLoggedOutNotification, [this](const auto& n) { platformLogout(n); });
    center.addObserver(this, plus::kOverlayWillOpenNotification, [this](const auto&) { platformWillOpen(); });
    center.addObserver(this, plus::kOverlayWillCloseNotification, [this](const auto&) { platformWillClose(); });
    center.addObserver(this, plus::kOverlayDidCloseNotification, [this](const auto&) { platformDidClose(); });
    center.addObserver(this, plus::kOverlayDidOpenNotification, [this](const auto&) { platformDidOpen(); });
    m_observing = true;
    kit.launch();
}

std::string PlusApplicationAddon::clientKey() {
    // The kit's questions must not throw through it: the missing answer is logged and signing fails.
    platform::log(platform::LogLevel::Error, "PlusApplicationAddon:clientKey must be implemented by a subclass");
    return {};
}

online::Secret PlusApplicationAddon::clientSecret() {
    platform::log(platform::LogLevel::Error, "PlusApplicationAddon:clientSecret must be implemented by a subclass");
    return {};
}

bool PlusApplicationAddon::currentUserMayLogOut() {
    s_logout_is_probably_real = true;
    return true;
}

bool PlusApplicationAddon::logoutIsProbablyReal() {
    return s_logout_is_probably_real;
}

void PlusApplicationAddon::resetForTesting() {
    s_logout_is_probably_real = false;
}

void PlusApplicationAddon::platformLogin() {
    platform::UserDefaults::standard().setBool(kPlusSeenLoginDefault, true);
    g_onPlusLogin.publish();
}

void PlusApplicationAddon::platformLogout(const platform::ui::Notification& notice) {
    // The kit says why the session ended. Only a notice without a reason falls back to the old guess:
    // a logout before the player's page (with its log-out button) was ever built in this run, after a
    // login was seen here, is the kit ending the session.
    bool connection = !s_logout_is_probably_real && haveSeenLoginAtSomePoint();
    auto reason = notice.userInfo.find(plus::kLogoutReasonKey);
    if (reason != notice.userInfo.end())
        if (const auto* r = std::any_cast<plus::LogoutReason>(&reason->second))
            connection = *r == plus::LogoutReason::Connection;
    if (connection)
        g_onPlusConnectionRelatedLogout.publish();
    else
        g_onPlusLogout.publish();
}

void PlusApplicationAddon::platformWillOpen() {
    g_onPlusWillShowChrome.publish();
}

void PlusApplicationAddon::platformDidOpen() {
    g_onPlusDidShowChrome.publish();
}

void PlusApplicationAddon::platformWillClose() {
    g_onPlusWillCloseChrome.publish();
}

void PlusApplicationAddon::platformDidClose() {
    g_onPlusDidCloseChrome.publish();
}
