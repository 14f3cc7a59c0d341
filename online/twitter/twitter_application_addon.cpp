/*
 * Supplies the Twitter add-on with the values of the "[twitter]" settings and turns its three
 * global events into analytics strings. The getters ask the shared settings on each call and keep
 * nothing; the base calls them to check the configuration and to set up its engine. Events are
 * counted only after heavyInitialization() has subscribed to them.
 */
#include "online/twitter/twitter_application_addon.h"

#include "online/settings/settings.h"
#include "shell/analytics_event.h"

std::shared_ptr<TwitterApplicationAddon> TwitterApplicationAddon::sharedAddon() {
    // The pointer is never deleted, so the instance is still there while other static objects are
    // destroyed at exit.
    static auto* addon =
        new std::shared_ptr<TwitterApplicationAddon>(std::make_shared<TwitterApplicationAddon>());
    return *addon;
}

TwitterApplicationAddon::TwitterApplicationAddon() = default;

TwitterApplicationAddon::~TwitterApplicationAddon() = default;

// A settings reload shows in the next call, but an engine already set up keeps the key it was
// given.
std::string TwitterApplicationAddon::consumerKey() const {
    return online::Settings::shared().value("twitter", "consumer_key");
}

online::Secret TwitterApplicationAddon::consumerSecret() const {
    return online::Settings::shared().secret("twitter", "consumer_secret");
}

std::string TwitterApplicationAddon::serviceAddress() const {
    return online::Settings::shared().value("twitter", "base_url");
}

void TwitterApplicationAddon::heavyInitialization() {
    // The first subscription stands for all three: a repeated call subscribes nothing again, so no
    // event is counted twice, and still runs the base's start-up.
    if (m_signupCancel.isActive())
        return TwitterApplicationAddonBase::heavyInitialization();
    m_signupCancel = evt::Subscription(g_twitterCancelledAtSignup.getEvt(),
                                       evt::memberCallback(this, &TwitterApplicationAddon::_logSignupCancel));
    m_postCancel = evt::Subscription(g_twitterCancelledAtPost.getEvt(),
                                     evt::memberCallback(this, &TwitterApplicationAddon::_logPostCancel));
    m_sentTweet = evt::Subscription(g_twitterSentTweet.getEvt(),
                                    evt::memberCallback(this, &TwitterApplicationAddon::_logSentTweet));
    TwitterApplicationAddonBase::heavyInitialization();
}

void TwitterApplicationAddon::_logSignupCancel() {
    sendAnalyticsEvent("TWITTER_CANCELLED?WHERE=SIGNUP");
}

void TwitterApplicationAddon::_logPostCancel() {
    sendAnalyticsEvent("TWITTER_CANCELLED?WHERE=POST");
}

void TwitterApplicationAddon::_logSentTweet() {
    sendAnalyticsEvent("TWITTER_SENT_TWEET");
}
