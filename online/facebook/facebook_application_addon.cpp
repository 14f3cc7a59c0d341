/*
 * Supplies the base add-on with its address, key and secret, read from the settings at each call,
 * and turns the three Facebook events into analytics strings. heavyInitialization subscribes first
 * and then lets the base make the session.
 */
#include "online/facebook/facebook_application_addon.h"

#include "online/settings/settings.h"
#include "shell/analytics_event.h"

std::shared_ptr<FacebookApplicationAddon> FacebookApplicationAddon::sharedAddon() {
    // Held by a shared pointer because the base uses weak_from_this for its session and dialogs,
    // which yields nothing for an object without a shared owner.
    static auto* addon =
        new std::shared_ptr<FacebookApplicationAddon>(std::make_shared<FacebookApplicationAddon>());
    return *addon;
}

FacebookApplicationAddon::FacebookApplicationAddon() = default;

FacebookApplicationAddon::~FacebookApplicationAddon() = default;

std::string FacebookApplicationAddon::apiKey() const {
    return online::Settings::shared().value("facebook", "app_key");
}

online::Secret FacebookApplicationAddon::secret() const {
    return online::Settings::shared().secret("facebook", "app_secret");
}

std::string FacebookApplicationAddon::serviceAddress() const {
    return online::Settings::shared().value("facebook", "base_url");
}

void FacebookApplicationAddon::heavyInitialization() {
    // The base calls this method again when a story arrives before there is a session. The three
    // subscriptions are set together, so checking the first stands for all of them.
    if (!m_signupCancel.isActive()) {
        m_signupCancel =
            evt::Subscription(g_facebookCancelledAtSignup.getEvt(),
                              evt::memberCallback(this, &FacebookApplicationAddon::_logSignupCancel));
        m_postCancel =
            evt::Subscription(g_facebookCancelledAtPost.getEvt(),
                              evt::memberCallback(this, &FacebookApplicationAddon::_logPostCancel));
        m_sentPost = evt::Subscription(g_facebookSentPost.getEvt(),
                                       evt::memberCallback(this, &FacebookApplicationAddon::_logSentPost));
    }
    FacebookApplicationAddonBase::heavyInitialization();
}

void FacebookApplicationAddon::_logSignupCancel() {
    sendAnalyticsEvent("FACEBOOK_CANCELLED?WHERE=SIGNUP");
}

void FacebookApplicationAddon::_logPostCancel() {
    sendAnalyticsEvent("FACEBOOK_CANCELLED?WHERE=POST");
}

void FacebookApplicationAddon::_logSentPost() {
    sendAnalyticsEvent("FACEBOOK_SENT_POST");
}
