#pragma once
// The edition's Twitter add-on, last in the add-on table. Its service address, consumer key and
// secret come from the settings ("[twitter] base_url", "consumer_key", "consumer_secret" in
// online.conf); nothing is compiled in, so without them the Twitter buttons say that posting is not
// available. Every run authorises anew (the access token is forgotten when the engine is set up), and
// the cancels and sent tweets become analytics strings.

#include "online/twitter/twitter_application_addon_base.h"

class TwitterApplicationAddon : public TwitterApplicationAddonBase {
public:
    /// The one instance, made on first call and never destroyed.
    static std::shared_ptr<TwitterApplicationAddon> sharedAddon();

    TwitterApplicationAddon();
    ~TwitterApplicationAddon() override;

    std::string consumerKey() const override;
    online::Secret consumerSecret() const override;
    std::string serviceAddress() const override;
    bool supportPersistentSessions() const override { return false; }

    /// Subscribes the analytics methods, then the base's start-up.
    void heavyInitialization() override;

    void _logSignupCancel();
    void _logPostCancel();
    void _logSentTweet();

private:
    evt::Subscription m_signupCancel;
    evt::Subscription m_postCancel;
    evt::Subscription m_sentTweet;
};
