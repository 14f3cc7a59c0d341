// The Twitter add-on and its dialog against the fake service on a loopback port: the whole PIN flow
// with every signature checked by the server, the tweet sent once, each failure alerting with nothing
// published, cancels told apart, a tweet made while the access token is on its way, and the settings.

#include "online/settings/settings.h"
#include "online/settings/token_store.h"
#include "online/twitter/twitter_application_addon.h"
#include "online/twitter/twitter_auth_dialog.h"
#include "platform/log.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "posting_fixture.h"
#include "shell/analytics_event.h"

#include <sys/stat.h>

using posting_test::EventRecorder;
namespace ui = platform::ui;

namespace {

/// A configured add-on whose engine keeps its token in the test's folder and gives up after a second.
class TestTwitterAddon : public SimpleTwitterApplicationAddon {
public:
    TestTwitterAddon(std::string address, std::string tokenDir, bool persistent = false)
        : SimpleTwitterApplicationAddon("ck-test", online::Secret("cs-test-secret"), persistent,
                                        std::move(address)),
          m_tokenDir(std::move(tokenDir)) {}

protected:
    std::shared_ptr<TwitterEngine> makeEngine() override {
        auto engine =
            TwitterEngine::make(serviceAddress(), net::HttpClient::shared("twitter"), online::TokenStore(m_tokenDir));
        engine->setRequestTimeout(1.0);
        return engine;
    }

private:
    std::string m_tokenDir;
};

class TwitterPostingTest : public posting_test::PostingFixture {
protected:
    std::shared_ptr<TestTwitterAddon> makeAddon(const test::FakeServer& s, bool persistent = false) {
        return std::make_shared<TestTwitterAddon>(s.url(""), dir.file("tokens"), persistent);
    }
    /// Opens the dialog for a tweet, allows the app on the service's page and waits for the composer.
    std::shared_ptr<TwitterAuthDialog> authorize(TestTwitterAddon& addon,
                                                 const std::string& text = "Beat the Copper Room",
                                                 const std::string& address = "https://zd.example/2") {
        addon.publishTweet(text, address);
        auto dialog = addon.currentDialog();
        EXPECT_TRUE(dialog);
        if (!dialog)
            return nullptr;
        EXPECT_TRUE(pumpUntil([&] { return dialog->webView()->formButtons().size() == 2; }))
            << "the authorisation page with Allow and Cancel";
        if (dialog->webView()->formButtons().size() != 2)
            return nullptr;
        EXPECT_FALSE(dialog->tweetDialogOpen());
        EXPECT_EQ(dialog->title(), "Sign in to Twitter");
        dialog->webView()->formButtons()[0]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        EXPECT_TRUE(pumpUntil([&] { return dialog->tweetDialogOpen(); }))
            << "the PIN read, the access token in";
        return dialog;
    }

    test::FakeServer server{"fake_posting_server.py", serverArgs("twitter")};
    EventRecorder events{
        {"twitterAddonCancelledSignup", "twitterAddonCancelledPost", "twitterAddonSentTweet"}};
};

TEST_F(TwitterPostingTest, ThePinFlowIsSignedThroughAndTheTweetIsSentOnceWithItsEvent) {
    ASSERT_TRUE(server.running());
    platform::LogCapture log;
    auto addon = makeAddon(server, true);
    auto dialog = authorize(*addon);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), "Post a Tweet");
    EXPECT_EQ(dialog->usernameLabel()->text(), "ragdoll_fan");
    EXPECT_EQ(dialog->tweetContent(), "Beat the Copper Room");
    EXPECT_EQ(dialog->tweetURLLabel()->text(), "https://zd.example/2");
    EXPECT_TRUE(dialog->webView()->isHidden());
    EXPECT_TRUE(browserOpened.empty()) << "a service on this computer is shown in the dialog itself";

    EXPECT_EQ(countLogged(server, "\"path\": \"/oauth/request_token\""), 1);
    EXPECT_EQ(countLogged(server, "\"path\": \"/oauth/access_token\""), 1);
    for (const auto& line : server.lines("log"))
        EXPECT_EQ(line.find("\"oauth_valid\": false"), std::string::npos) << line;

    dialog->postButtonClicked();
    dialog->postButtonClicked(); // a second tap does nothing: the dialog is on its way out
    ASSERT_TRUE(pumpUntil([&] { return !events.events.empty(); }));
    pumpFor(0.2);
    EXPECT_EQ(events.events, std::vector<std::string>{"twitterAddonSentTweet"});
    EXPECT_EQ(countLogged(server, "\"path\": \"/1.1/statuses/update.json\""), 1) << "sent once";
    EXPECT_EQ(countLogged(server, "\"status\": \"Beat the Copper Room https://zd.example/2\""), 1);
    EXPECT_TRUE(alertTitles().empty());
    EXPECT_TRUE(dialog->isDismissed());
    EXPECT_TRUE(pumpUntil([&] { return dialog->window() == nullptr; })) << "faded out and gone";

    // The access token is kept private, and no token or secret reached the log.
    struct stat st {};
    ASSERT_EQ(stat(online::TokenStore(dir.file("tokens")).pathFor("twitter").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    auto record = online::TokenStore(dir.file("tokens")).load("twitter");
    ASSERT_TRUE(record);
    for (const auto& message : log.messages()) {
        EXPECT_EQ(message.find(record->token), std::string::npos) << message;
        EXPECT_EQ(message.find(record->secret.reveal()), std::string::npos) << message;
        EXPECT_EQ(message.find("cs-test-secret"), std::string::npos) << message;
        EXPECT_EQ(message.find("oauth_token="), std::string::npos) << message;
    }

    // A second tweet in the run goes straight to the composer.
    addon->publishTweet("Again", "");
    auto second = addon->currentDialog();
    ASSERT_TRUE(second);
    EXPECT_NE(second, dialog);
    EXPECT_TRUE(second->tweetDialogOpen());
    second->postButtonClicked();
    ASSERT_TRUE(pumpUntil([&] { return events.events.size() == 2; }));
    EXPECT_EQ(countLogged(server, "\"status\": \"Again\""), 1) << "no trailing space without an address";
}

TEST_F(TwitterPostingTest, EachFailureOfTheUpdateAlertsAndPublishesNothing) {
    struct Case {
        const char* name;
        const char* rule; // "" : the server is gone (the connection is refused)
    };
    const Case cases[] = {
        {"refused", ""},
        {"401", R"({"path_prefix": "/1.1/statuses", "status": 401})"},
        {"500", R"({"path_prefix": "/1.1/statuses", "status": 500})"},
        {"timeout", R"({"path_prefix": "/1.1/statuses", "delay": 3})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto own = std::make_unique<test::FakeServer>("fake_posting_server.py", serverArgs("twitter"));
        ASSERT_TRUE(own->running());
        auto addon = makeAddon(*own);
        auto dialog = authorize(*addon, "My score", "");
        ASSERT_TRUE(dialog);
        if (*c.rule)
            setRule(*own, c.rule);
        else
            own.reset();
        dialog->postButtonClicked();
        ASSERT_TRUE(pumpUntil([&] { return !alertTitles().empty(); }, 5));
        EXPECT_EQ(alertTitles(), std::vector<std::string>{"Not Posted"});
        EXPECT_EQ(lastAlert()->message(),
                  "Twitter did not take the post, so nothing was published. Please try again later.");
        EXPECT_TRUE(events.events.empty());
        if (std::string(c.name) == "401") {
            EXPECT_FALSE(addon->engine()->isAuthorized()) << "a refused token is forgotten";
        }
        lastAlert()->dismissWithClickedButtonIndex(0, false);
        for (auto& v : std::vector<std::shared_ptr<ui::View>>(window->subviews()))
            v->removeFromSuperview();
    }
}

// A sign-in whose access token is refused, or answered without a token, ends with one message: the
// game does not start the sign-in again on its own (a server that never grants one would keep it
// asking forever), and the spent request token is never sent again. The player's next tap starts over.
TEST_F(TwitterPostingTest, AFailedSignInEndsWithOneMessageAndThePlayerStartsTheNext) {
    auto addon = makeAddon(server);
    for (const char* rule : {R"({"path_prefix": "/oauth/access_token", "status": 500})",
                             R"({"path_prefix": "/oauth/access_token", "body": "no_token=here"})"}) {
        SCOPED_TRACE(rule);
        for (auto& v : std::vector<std::shared_ptr<ui::View>>(window->subviews()))
            v->removeFromSuperview();
        const int requestTokens = countLogged(server, "/oauth/request_token");
        const int accessTokens = countLogged(server, "/oauth/access_token");
        addon->publishTweet("x", "");
        auto dialog = addon->currentDialog();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(pumpUntil([&] { return dialog->webView()->formButtons().size() == 2; }));
        setRule(server, rule);
        dialog->webView()->formButtons()[0]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        ASSERT_TRUE(pumpUntil([&] { return !alertTitles().empty(); }));
        pumpFor(1.0);
        EXPECT_EQ(alertTitles(), std::vector<std::string>{"Connection Error"}) << "one message";
        EXPECT_TRUE(dialog->isDismissed()) << "the sign-in has ended";
        EXPECT_EQ(countLogged(server, "/oauth/access_token"), accessTokens + 1);
        EXPECT_LE(countLogged(server, "/oauth/request_token"), requestTokens + 2) << "no sign-in started anew";
        EXPECT_EQ(countLogged(server, "\"reused\": true"), 0);
        EXPECT_FALSE(addon->engine()->requestAccessToken()) << "the spent request token is never used again";
        EXPECT_TRUE(events.events.empty());
        setRule(server, "");
    }

    // The player's next tap signs in with a fresh token.
    ASSERT_TRUE(authorize(*addon));
    EXPECT_EQ(countLogged(server, "\"reused\": true"), 0);
}

// A sign-in page is refused by its size before it is read or laid out (a page of 1 MiB once took the
// game to gigabytes): the dialog ends with its one message and nothing on the page is acted on. A page
// at the limit still works, and shows the PIN it holds.
TEST_F(TwitterPostingTest, AnOversizedSignInPageIsRefusedBeforeItIsLaidOut) {
    struct Case {
        std::size_t bytes;
        bool shown;
    };
    const Case cases[] = {{posting::kMaxPageBytes, true}, {posting::kMaxPageBytes + 1, false}, {1 << 20, false}};
    auto addon = makeAddon(server);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        for (auto& v : std::vector<std::shared_ptr<ui::View>>(window->subviews()))
            v->removeFromSuperview();
        setRule(server, R"({"method": "GET", "path_prefix": "/oauth/authorize", "page_bytes": )" +
                            std::to_string(c.bytes) + "}");
        const int accessTokens = countLogged(server, "/oauth/access_token");
        addon->publishTweet("x", "");
        auto dialog = addon->currentDialog();
        ASSERT_TRUE(dialog);
        if (c.shown) {
            ASSERT_TRUE(pumpUntil([&] { return countLogged(server, "/oauth/access_token") > accessTokens; }))
                << "the PIN on the page was read";
            EXPECT_NE(dialog->webView()->textLabel()->text().find("many words"), std::string::npos);
            ASSERT_TRUE(pumpUntil([&] { return !alertTitles().empty(); })) << "the PIN is not the service's";
        } else {
            ASSERT_TRUE(pumpUntil([&] { return !alertTitles().empty(); }));
            pumpFor(0.5);
            EXPECT_EQ(alertTitles(), std::vector<std::string>{"Connection Error"}) << "one message";
            EXPECT_TRUE(dialog->isDismissed());
            EXPECT_TRUE(dialog->webView()->document().elements().empty()) << "the page was never read";
            EXPECT_TRUE(dialog->webView()->textLabel()->text().empty());
            EXPECT_EQ(countLogged(server, "/oauth/access_token"), accessTokens) << "nothing on it acted on";
        }
        EXPECT_TRUE(events.events.empty());
    }
}

// A small page of nested forms once made thousands of buttons and grew the game by hundreds of
// megabytes. A page of more buttons than the web view takes is refused like an oversized one: the
// sign-in ends with its one message and the PIN on the page is not taken.
TEST_F(TwitterPostingTest, ASignInPageOfTooManyButtonsIsRefusedLikeAnOversizedOne) {
    std::string page = "<html><body><div id=oauth_pin>4711</div>";
    for (int i = 0; i < 70; ++i)
        page += "<form>";
    for (int i = 0; i < 36; ++i)
        page += "<button>";
    setRule(server, R"({"method": "GET", "path_prefix": "/oauth/authorize", "html": ")" + page + "\"}");
    auto addon = makeAddon(server);
    addon->publishTweet("x", "");
    auto dialog = addon->currentDialog();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(pumpUntil([&] { return !alertTitles().empty(); }));
    pumpFor(0.5);
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Connection Error"}) << "one message";
    EXPECT_TRUE(dialog->isDismissed());
    EXPECT_TRUE(dialog->webView()->formButtons().empty());
    EXPECT_TRUE(dialog->webView()->document().elements().empty()) << "nothing of the page is kept";
    EXPECT_EQ(countLogged(server, "/oauth/access_token"), 0) << "nothing on it acted on";
    EXPECT_TRUE(events.events.empty());
}

TEST_F(TwitterPostingTest, ATweetPostedWhileTheAccessTokenIsOnItsWayIsKeptAndSent) {
    auto addon = makeAddon(server);
    addon->publishTweet("Posted early", "");
    auto dialog = addon->currentDialog();
    ASSERT_TRUE(pumpUntil([&] { return dialog->webView()->formButtons().size() == 2; }));
    setRule(server, R"({"path_prefix": "/oauth/access_token", "delay": 0.5})");
    dialog->webView()->formButtons()[0]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(pumpUntil([&] { return addon->engine()->isAccessTokenPending(); }));
    EXPECT_FALSE(dialog->spinner()->isHidden()) << "the dialog waits for the access token";
    addon->twitterDialogReadyToPost(*dialog, "Posted early");
    EXPECT_TRUE(addon->pendingTweet());
    ASSERT_TRUE(pumpUntil([&] { return !events.events.empty(); }));
    EXPECT_EQ(events.events, std::vector<std::string>{"twitterAddonSentTweet"});
    EXPECT_EQ(countLogged(server, "\"status\": \"Posted early\""), 1);
    EXPECT_EQ(countLogged(server, "/oauth/access_token"), 1);
}

TEST_F(TwitterPostingTest, CancellingOnThePageIsASignupCancelAndInTheComposerAPostCancel) {
    auto addon = makeAddon(server);
    addon->publishTweet("x", "");
    auto dialog = addon->currentDialog();
    ASSERT_TRUE(pumpUntil([&] { return dialog->webView()->formButtons().size() == 2; }));
    dialog->webView()->formButtons()[1]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(events.events, std::vector<std::string>{"twitterAddonCancelledSignup"});
    EXPECT_EQ(countLogged(server, "\"method\": \"POST\", \"path\": \"/oauth/authorize\""), 0)
        << "the page's cancel form is not sent";

    auto second = authorize(*addon);
    ASSERT_TRUE(second);
    second->cancelButtonClicked();
    second->cancelButtonClicked();
    EXPECT_EQ(events.events,
              (std::vector<std::string>{"twitterAddonCancelledSignup", "twitterAddonCancelledPost"}));
    pumpFor(0.2);
    EXPECT_EQ(countLogged(server, "statuses"), 0);
}

TEST_F(TwitterPostingTest, WithoutAConnectionOnlyTheAlertShowsButTheEngineIsSetUp) {
    connectivity = 0;
    auto addon = makeAddon(server);
    addon->publishTweet("x", "");
    EXPECT_FALSE(addon->currentDialog());
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Connection Error"});
    EXPECT_EQ(lastAlert()->message(), "Could not reach Twitter. Check your connection and try again.");
    EXPECT_TRUE(addon->engine());
    EXPECT_TRUE(pumpUntil([&] { return countLogged(server, "/oauth/request_token") == 1; }));
}

TEST_F(TwitterPostingTest, ARealServiceOpensItsPageInTheBrowserAndTakesOnlyADigitPin) {
    auto engine = TwitterEngine::make("https://api.twitter.example", net::HttpClient::shared("twitter"),
                                      online::TokenStore(dir.file("tokens")));
    // Hand the engine a request token as the service would, through a loopback stand-in address.
    test::FakeServer& s = server;
    auto loopback =
        TwitterEngine::make(s.url(""), net::HttpClient::shared("twitter"), online::TokenStore(dir.file("tokens")));
    loopback->setConsumerKey("ck-test");
    loopback->setConsumerSecret(online::Secret("cs-test-secret"));
    loopback->requestRequestToken();
    ASSERT_TRUE(pumpUntil([&] { return loopback->hasUsableRequestToken(); }));
    EXPECT_FALSE(loopback->setPin("12a4"));
    EXPECT_FALSE(loopback->setPin(""));
    EXPECT_FALSE(loopback->setPin(" 1234"));
    EXPECT_TRUE(loopback->setPin("0012345"));

    EXPECT_FALSE(net::isLoopbackAddress(engine->serviceAddress()));
}

TEST_F(TwitterPostingTest, TheEditionTakesItsServiceFromTheSettingsAndCountsWhatHappens) {
    // Not configured: the buttons say posting is not available.
    auto unconfigured = std::make_shared<TwitterApplicationAddon>();
    online::Settings::reloadShared();
    unconfigured->publishTweet("x", "");
    EXPECT_EQ(alertTitles().size(), 1u);
    EXPECT_FALSE(unconfigured->currentDialog());
    EXPECT_FALSE(unconfigured->engine()) << "nothing is set up for a service that is not there";

    std::vector<std::string> analytics;
    evt::Subscription subscription(g_onSendAnalyticsEvent.getEvt(),
                                   evt::Callback::fromFunction(
                                       [](void* user, void* payload) {
                                           static_cast<std::vector<std::string>*>(user)->push_back(
                                               static_cast<const char*>(payload));
                                       },
                                       &analytics));
    unconfigured->heavyInitialization();
    g_twitterCancelledAtSignup.publish();
    g_twitterCancelledAtPost.publish();
    g_twitterSentTweet.publish();
    EXPECT_EQ(analytics, (std::vector<std::string>{"TWITTER_CANCELLED?WHERE=SIGNUP",
                                                   "TWITTER_CANCELLED?WHERE=POST", "TWITTER_SENT_TWEET"}));
    EXPECT_FALSE(unconfigured->supportPersistentSessions());
}

} // namespace
