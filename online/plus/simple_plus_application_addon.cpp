/*
 * Ties a login-loss alert to the lifetime of the add-on: the subscription is a member, so the
 * handler can be called only while the object exists.
 */
#include "online/plus/simple_plus_application_addon.h"

#include "platform/localization.h"
#include "platform/ui/alert_view.h"

// m_subscription is declared last, so it starts after the key and secret are set and ends before
// they are destroyed.
SimplePlusApplicationAddon::SimplePlusApplicationAddon(std::string key, online::Secret secret)
    : m_key(std::move(key)), m_secret(std::move(secret)),
      m_subscription(g_onPlusConnectionRelatedLogout.getEvt(),
                     evt::memberCallback(this, &SimplePlusApplicationAddon::onPlusConnectionRelatedLogout)) {}

SimplePlusApplicationAddon::~SimplePlusApplicationAddon() = default;

void SimplePlusApplicationAddon::onPlusConnectionRelatedLogout() {
    auto alert = std::make_shared<platform::ui::AlertView>(
        platform::localized(kLogoutTitle), platform::localized(kLogoutMessage),
        std::weak_ptr<platform::ui::AlertViewDelegate>(), platform::localized(kOkButton));
    alert->show();
}
