#pragma once
// The reusable Twitter add-on: the score and award screens hand it a tweet (and an address to follow
// it); it sets the engine up on the first tweet of the run, checks the connection and opens the Twitter
// dialog, which authorises the game and then lets the player write. Post sends the status update;
// "twitterAddonSentTweet" goes out only when the service accepted it (a 2xx naming the new status),
// and any failure shows an alert. A tweet posted while the access token is still on its way is kept
// and sent when it arrives. Subclasses answer the service's address, consumer key and secret.

#include "core/event.h"
#include "online/net/secret.h"
#include "online/twitter/twitter_dialog_delegate.h"
#include "online/twitter/twitter_engine.h"
#include "shell/application_controller_addon.h"

#include <memory>
#include <optional>
#include <string>

class TwitterAuthDialog;

/// "twitterAddonCancelledSignup", "twitterAddonCancelledPost", "twitterAddonSentTweet" (no payload).
extern evt::Event<void> g_twitterCancelledAtSignup;
extern evt::Event<void> g_twitterCancelledAtPost;
extern evt::Event<void> g_twitterSentTweet;

class TwitterApplicationAddonBase : public ApplicationControllerAddon,
                                    public TwitterDialogDelegate,
                                    public std::enable_shared_from_this<TwitterApplicationAddonBase> {
public:
    TwitterApplicationAddonBase();
    ~TwitterApplicationAddonBase() override;

    /// The consumer key and secret. The base has none: it logs
    /// "TwitterApplicationAddonBase:consumerKey must be implemented by a subclass" and answers empty.
    virtual std::string consumerKey() const;
    virtual online::Secret consumerSecret() const;
    /// The service's base address; "" means posting is not available.
    virtual std::string serviceAddress() const { return {}; }
    /// Whether the access token of an earlier run is used (YES in the base).
    virtual bool supportPersistentSessions() const { return true; }
    /// The address, key and secret are all there and the address may be used.
    bool isConfigured() const;

    void heavyInitialization() override {}

    void publishTweet(const std::string& text, const std::string& suffixURL);
    void publishTweet(const std::string& text) { publishTweet(text, {}); }

    // TwitterDialogDelegate
    void twitterDialogReadyToPost(TwitterDialog& dialog, const std::string& text) override;
    void twitterDialogCanceled(TwitterDialog& dialog) override;
    void twitterDialogFailed(TwitterDialog& dialog) override;
    void twitterDialogAuthorizationSucceeded(TwitterDialog& dialog) override;

    const std::shared_ptr<TwitterEngine>& engine() const { return m_engine; }
    /// The dialog open now, if any (not held).
    std::shared_ptr<TwitterAuthDialog> currentDialog() const { return m_dialog.lock(); }
    /// The tweet waiting for the access token, if any.
    const std::optional<std::string>& pendingTweet() const { return m_pendingTweet; }

protected:
    /// The engine for the service address (tests give theirs a fixed clock).
    virtual std::shared_ptr<TwitterEngine> makeEngine();

private:
    void setupEngine();
    void send(const std::string& text);
    void onEngineChange(TwitterEngine::Change change);

    std::shared_ptr<TwitterEngine> m_engine;
    std::weak_ptr<TwitterAuthDialog> m_dialog;
    std::optional<std::string> m_pendingTweet;
};

/// A Twitter add-on configured by its maker. The program makes none.
class SimpleTwitterApplicationAddon : public TwitterApplicationAddonBase {
public:
    SimpleTwitterApplicationAddon(std::string key, online::Secret secret, bool supportsPersistentSessions,
                                  std::string serviceAddress);
    std::string consumerKey() const override { return m_key; }
    online::Secret consumerSecret() const override { return m_secret; }
    bool supportPersistentSessions() const override { return m_support_persistent_sessions; }
    std::string serviceAddress() const override { return m_address; }

private:
    std::string m_key;
    online::Secret m_secret;
    bool m_support_persistent_sessions;
    std::string m_address;
};
