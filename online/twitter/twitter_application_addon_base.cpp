/*
 * Carries a tweet from a game screen to the service. publishTweet() checks the configuration, sets
 * the engine up once, checks the connection and opens the dialog; the dialog then reports back
 * through the delegate methods, and the engine through onEngineChange(). A finished tweet is sent
 * at once when the engine is authorised, or waits in m_pendingTweet until the access token
 * arrives. The outcome goes out as an alert or as one of the three global events. The object must
 * be owned by a shared_ptr, because the callbacks and the dialog's delegate are made from it.
 */
#include "online/twitter/twitter_application_addon_base.h"

#include "online/net/http.h"
#include "online/posting/posting_support.h"
#include "online/twitter/twitter_auth_dialog.h"
#include "platform/log.h"
#include "shell/kit/weak_action.h"

evt::Event<void> g_twitterCancelledAtSignup{"twitterAddonCancelledSignup",
                                            "Triggered when a user cancels out of a authorization dialog"};
evt::Event<void> g_twitterCancelledAtPost{"twitterAddonCancelledPost",
                                          "Triggered when a user cancels out of the post dialog"};
evt::Event<void> g_twitterSentTweet{"twitterAddonSentTweet", "Triggered when a tweet is actually sent"};

TwitterApplicationAddonBase::TwitterApplicationAddonBase() = default;

TwitterApplicationAddonBase::~TwitterApplicationAddonBase() {
    // The dialog shares the engine, which can therefore outlive the add-on, so the observer entry
    // is taken out by hand.
    if (m_engine)
        m_engine->removeObserver(this);
}

std::string TwitterApplicationAddonBase::consumerKey() const {
    platform::log(platform::LogLevel::Error,
                  "TwitterApplicationAddonBase:consumerKey must be implemented by a subclass");
    return {};
}

online::Secret TwitterApplicationAddonBase::consumerSecret() const {
    platform::log(platform::LogLevel::Error,
                  "TwitterApplicationAddonBase:consumerSecret must be implemented by a subclass");
    return {};
}

// The address is tested first: without one, the key and secret are not asked for, and the base's
// versions of those log an error when called.
bool TwitterApplicationAddonBase::isConfigured() const {
    const std::string address = serviceAddress();
    return !address.empty() && net::isAllowedAddress(address) && !consumerKey().empty() &&
           !consumerSecret().empty();
}

std::shared_ptr<TwitterEngine> TwitterApplicationAddonBase::makeEngine() {
    return TwitterEngine::make(serviceAddress());
}

void TwitterApplicationAddonBase::setupEngine() {
    // One engine serves the object's whole life, so a key, secret or address changed later does
    // not reach it.
    if (m_engine)
        return;
    m_engine = makeEngine();
    m_engine->setConsumerKey(consumerKey());
    m_engine->setConsumerSecret(consumerSecret());
    if (!supportPersistentSessions())
        m_engine->clearAccessToken();
    else
        m_engine->loadAccessToken();
    // Observing starts before the request below, so that its outcome can reach onEngineChange(). A
    // strong reference in this callback would form a cycle, as the add-on owns the engine.
    m_engine->addObserver(this, weakCall(weak_from_this().lock(),
                                         [](TwitterApplicationAddonBase& self, TwitterEngine::Change change,
                                            const std::string&) { self.onEngineChange(change); }));
    if (!m_engine->isAuthorized())
        m_engine->requestRequestToken();
}

void TwitterApplicationAddonBase::publishTweet(const std::string& text, const std::string& suffixURL) {
    if (!isConfigured()) {
        posting::showNotAvailableAlert("SM Twitter Not Available Message");
        return;
    }
    // Comes after the configuration check, so no engine is made for an empty address. It stays in
    // place when the connection check ends this call, and the next tap reuses it.
    setupEngine();
    if (posting::connectivity() == 0) {
        posting::showConnectionErrorAlert("SM Twitter");
        return;
    }
    // The dialog is held weakly: one that is gone, has no window or is dismissed does not block a
    // new one.
    if (auto open = m_dialog.lock(); open && open->window() != nullptr && !open->isDismissed())
        return; // one dialog at a time: a second tap while it opens does nothing
    posting::installWebPageLoader();
    auto dialog = TwitterAuthDialog::make(m_engine, std::weak_ptr<TwitterDialogDelegate>(shared_from_this()));
    dialog->setTweetContent(text);
    dialog->setTweetURL(suffixURL);
    dialog->show();
    m_dialog = dialog;
}

// The dialog calls its load() right after this, and shows the spinner if the access token is
// pending by then.
void TwitterApplicationAddonBase::twitterDialogAuthorizationSucceeded(TwitterDialog&) {
    if (m_engine && !m_engine->isAuthorized())
        m_engine->requestAccessToken();
}

void TwitterApplicationAddonBase::twitterDialogReadyToPost(TwitterDialog&, const std::string& text) {
    if (!m_engine)
        return;
    if (m_engine->isAuthorized()) {
        send(text);
    } else if (m_engine->isAccessTokenPending()) {
        // There is room for one tweet; a later one replaces it.
        m_pendingTweet = text; // sent when the access token arrives
    } else {
        posting::showPostFailedAlert("SM Twitter");
    }
}

void TwitterApplicationAddonBase::send(const std::string& text) {
    // A false answer here means the update was not started; a failure of the update itself arrives
    // in the callback. Both show the same alert.
    const bool sent = m_engine->sendUpdate(
        text, weakCall(weak_from_this().lock(),
                       [](TwitterApplicationAddonBase&, const TwitterEngine::UpdateResult& result) {
                           if (!result.ok) {
                               posting::showPostFailedAlert("SM Twitter");
                               return;
                           }
                           if (result.statusId.empty()) {
                               // Accepted but nothing was made: not a sent tweet.
                               g_twitterCancelledAtPost.publish();
                               return;
                           }
                           g_twitterSentTweet.publish();
                       }));
    if (!sent)
        posting::showPostFailedAlert("SM Twitter");
}

void TwitterApplicationAddonBase::onEngineChange(TwitterEngine::Change change) {
    switch (change) {
    case TwitterEngine::Change::Authorized:
        if (m_pendingTweet) {
            // Moved out and reset before sending, so a second Authorized notice finds nothing to
            // send again.
            const std::string text = std::move(*m_pendingTweet);
            m_pendingTweet.reset();
            send(text);
        }
        break;
    // The waiting text is dropped and the alert is shown here; the dialog only closes itself on
    // this change.
    case TwitterEngine::Change::AuthorizationFailed:
        m_pendingTweet.reset();
        posting::showConnectionErrorAlert("SM Twitter");
        break;
    // These belong to the sign-in step, which the dialog follows with its own observer.
    case TwitterEngine::Change::RequestToken:
    case TwitterEngine::Change::RequestTokenFailed:
        break;
    }
}

// Which cancel it was depends on whether the composer is visible, so the dialog has to call this
// before it is dismissed. A dialog of another type counts as a cancelled sign-up.
void TwitterApplicationAddonBase::twitterDialogCanceled(TwitterDialog& dialog) {
    auto* auth = dynamic_cast<TwitterAuthDialog*>(&dialog);
    if (auth != nullptr && auth->tweetDialogOpen())
        g_twitterCancelledAtPost.publish();
    else
        g_twitterCancelledAtSignup.publish();
}

void TwitterApplicationAddonBase::twitterDialogFailed(TwitterDialog&) {
    if (!m_engine)
        return;
    // The old token goes first and a new request token is asked for at once, so that the next tap
    // can start a fresh sign-in.
    m_engine->clearAccessToken();
    m_engine->requestRequestToken();
    posting::showConnectionErrorAlert("SM Twitter");
}

// The answers are fixed here for the object's life; nothing is looked up later.
SimpleTwitterApplicationAddon::SimpleTwitterApplicationAddon(std::string key, online::Secret secret,
                                                             bool supportsPersistentSessions,
                                                             std::string serviceAddress)
    : m_key(std::move(key)), m_secret(std::move(secret)),
      m_support_persistent_sessions(supportsPersistentSessions), m_address(std::move(serviceAddress)) {}
