#pragma once
// The edition's Facebook add-on, sixth in the add-on table. Its service address, application key and
// secret come from the settings ("[facebook] base_url", "app_key", "app_secret" in online.conf);
// nothing is compiled in, so without them the Facebook buttons say that posting is not available. No
// login of an earlier run is resumed (the first post of a run asks the player to log in), and the
// cancels and sent posts become analytics strings.

#include "online/facebook/facebook_application_addon_base.h"

class FacebookApplicationAddon : public FacebookApplicationAddonBase {
public:
    /// The one instance, made on first call and never destroyed.
    static std::shared_ptr<FacebookApplicationAddon> sharedAddon();

    FacebookApplicationAddon();
    ~FacebookApplicationAddon() override;

    std::string apiKey() const override;
    online::Secret secret() const override;
    std::string serviceAddress() const override;
    bool supportPersistentSessions() const override { return false; }

    /// Subscribes the analytics methods, then the base's start-up.
    void heavyInitialization() override;

    void _logSignupCancel();
    void _logPostCancel();
    void _logSentPost();

private:
    evt::Subscription m_signupCancel;
    evt::Subscription m_postCancel;
    evt::Subscription m_sentPost;
};
