#pragma once
// A social network add-on configured with its client key and secret when it is made (for builds that
// pass them in; this game registers `FullVersionPlusApplicationAddon`). It tells the player, with an
// alert, when the network ended the session.

#include "online/plus/plus_application_addon.h"
#include "online/net/secret.h"

#include <string>

class SimplePlusApplicationAddon : public PlusApplicationAddon {
public:
    static constexpr const char* kLogoutTitle = "Plus Connection Logout Title";
    static constexpr const char* kLogoutMessage = "Plus Connection Logout Message";
    static constexpr const char* kOkButton = "Ok Button";

    /// Keeps both and subscribes `onPlusConnectionRelatedLogout`.
    SimplePlusApplicationAddon(std::string key, online::Secret secret);
    /// Unsubscribes.
    ~SimplePlusApplicationAddon() override;

    std::string clientKey() override { return m_key; }
    online::Secret clientSecret() override { return m_secret; }

    /// Shows the alert: the localised title, message and one OK button, no delegate.
    void onPlusConnectionRelatedLogout();

private:
    std::string m_key;
    online::Secret m_secret;
    evt::Subscription m_subscription;
};
