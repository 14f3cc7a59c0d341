// The Facebook add-on against the fake service on a loopback port: the login with the page's code and
// then the stream dialog, the story posted once with its event, a second post without a login, each
// failure alerting with nothing published, an answer without a post id counted as a cancel, cancels
// told apart, and a logout asking for a login again.

#include "online/facebook/facebook_application_addon.h"
#include "online/settings/token_store.h"
#include "platform/log.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"
#include "posting_fixture.h"
#include "shell/analytics_event.h"

#include <sys/stat.h>

using posting_test::EventRecorder;
namespace ui = platform::ui;

namespace {

// Runs the Facebook add-on through whole posting attempts and judges them from outside, by the
// recorded events, the alerts in the window and the fake server's request log. TestFacebookAddon
// replaces the session with one that keeps its tokens in the test's directory and gives up
// quickly. The fixture's makeAddon initialises an add-on, and logIn takes it from publishFeedStory
// through the login dialog to the stream dialog, where a test presses publish or skip. Server
// rules set before a request decide how that request is answered.
class TestFacebookAddon : public SimpleFacebookApplicationAddon {
public:
    TestFacebookAddon(std::string address, std::string tokenDir)
        : SimpleFacebookApplicationAddon("ck-test", online::Secret("cs-test-secret"), false,
                                         std::move(address)),
          m_tokenDir(std::move(tokenDir)) {}

protected:
    std::shared_ptr<FBSession> makeSession() override {
        // weak_from_this() is empty until a shared_ptr owns the add-on, so the session cannot be
        // made in the constructor, and add-ons have to be created with make_shared as makeAddon
        // does.
        auto session = FBSession::make(apiKey(), secret(), serviceAddress(), weak_from_this(),
                                       net::HttpClient::shared("facebook"), online::TokenStore(m_tokenDir));
        // Short enough for the "timeout" case, which delays the server's answer by 3 and waits at
        // most 5 seconds for the alert.
        session->setRequestTimeout(1.0);
        return session;
    }

private:
    std::string m_tokenDir;
};

// Both values are JSON text. The caption doubles as a marker: the first test counts the server log
// lines holding "Copper Room with only 9" to see that the story arrived once.
const FacebookStory kStory = {
    {kFacebookStreamAttachmentKey,
     R"({"name":"Zandoro 2","href":"https://zd.example/store","caption":"I finished the Copper Room with only 9 ragdolls.","media":[]})"},
    {kFacebookStreamActionLinksKey, R"([{"text":"Get Zandoro 2","href":"https://zd.example/store"}])"},
};

class FacebookPostingTest : public posting_test::PostingFixture {
protected:
    std::shared_ptr<TestFacebookAddon> makeAddon(const test::FakeServer& s) {
        // The same "tokens" directory is used for each add-on of a test, and the tests open their
        // own TokenStore on it to see what the add-on left there.
        auto addon = std::make_shared<TestFacebookAddon>(s.url(""), dir.file("tokens"));
        addon->heavyInitialization();
        return addon;
    }
    /// Opens the login, types the code the page shows and waits for the stream dialog.
    std::shared_ptr<FBStreamPublishDialog> logIn(TestFacebookAddon& addon) {
        // Publishing without a logged-in user is what opens the login dialog, so there is no
        // separate call to start a login.
        addon.publishFeedStory(kStory);
        auto login = std::dynamic_pointer_cast<FBLoginDialog>(addon.currentDialog());
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning
        // void. The null return takes its place, and callers must assert on the result.
        EXPECT_TRUE(login);
        if (!login)
            return nullptr;
        // The page comes over the network, so its code element stays empty for some passes after
        // the dialog has opened.
        EXPECT_TRUE(pumpUntil([&] { return !login->webView()->innerHTMLOfElement("code").empty(); }));
        login->codeField()->setText(login->webView()->innerHTMLOfElement("code"));
        login->logInButtonClicked();
        // currentDialog() changes from the login to the stream dialog once the server has accepted
        // the code. If that does not happen in time, the cast below returns null.
        EXPECT_TRUE(pumpUntil([&] {
            return std::dynamic_pointer_cast<FBStreamPublishDialog>(addon.currentDialog()) != nullptr;
        }));
        return std::dynamic_pointer_cast<FBStreamPublishDialog>(addon.currentDialog());
    }

    test::FakeServer server{"fake_posting_server.py", serverArgs("facebook")};
    // Just these three events are recorded, so an empty list means that none of them was
    // published, not that nothing at all was.
    EventRecorder events{
        {"facebookAddonCancelledSignup", "facebookAddonCancelledPost", "facebookAddonSentTweet"}};
};

TEST_F(FacebookPostingTest, TheLoginThenTheStreamDialogPostTheStoryOnceWithItsEvent) {
    ASSERT_TRUE(server.running());
    platform::LogCapture log;
    online::TokenRecord stale; // what an earlier version kept and nothing ever read
    stale.token = "access";
    stale.secret = online::Secret("old-token");
    stale.fields["uid"] = "7";
    // Saved before makeAddon, because creating and initialising the add-on is what must remove the
    // record.
    ASSERT_TRUE(online::TokenStore(dir.file("tokens")).save("facebook", stale));
    auto addon = makeAddon(server);
    EXPECT_FALSE(online::TokenStore(dir.file("tokens")).load("facebook")) << "an unread token is removed";
    auto stream = logIn(*addon);
    ASSERT_TRUE(stream);
    EXPECT_TRUE(addon->currentUser());
    EXPECT_EQ(addon->currentUser()->uid(), 100004242u);
    // The fake service's login page is shown in the dialog's own web view, unlike that of a real
    // service address, which goes to the browser.
    EXPECT_TRUE(browserOpened.empty());
    EXPECT_EQ(stream->storyNameLabel()->text(), "Zandoro 2");
    EXPECT_EQ(stream->storyCaptionLabel()->text(), "I finished the Copper Room with only 9 ragdolls.");
    EXPECT_EQ(stream->attachment(), kStory.at("attachment")) << "passed on unchanged";

    stream->publishButtonClicked();
    // The second press comes before the run loop has turned, while the first post is still
    // unanswered. It must add neither a request nor an event.
    stream->publishButtonClicked();
    ASSERT_TRUE(pumpUntil([&] { return !events.events.empty(); }));
    // A little extra time after the first event, so that a duplicate post would have reached the
    // log before the lines are counted.
    pumpFor(0.2);
    EXPECT_EQ(events.events, std::vector<std::string>{"facebookAddonSentTweet"});
    EXPECT_EQ(countLogged(server, "\"path\": \"/me/feed\""), 1);
    EXPECT_EQ(countLogged(server, "\"authorized\": true"), 1);
    EXPECT_EQ(countLogged(server, "Copper Room with only 9"), 1);
    EXPECT_TRUE(alertTitles().empty());

    // The login is never resumed by a later run, so its token is not kept on disk.
    struct stat st {};
    // stat() returns nonzero when the file does not exist, which is the result wanted here.
    EXPECT_NE(stat(online::TokenStore(dir.file("tokens")).pathFor("facebook").c_str(), &st), 0);
    for (const auto& message : log.messages())
        EXPECT_EQ(message.find("cs-test-secret"), std::string::npos) << message;
    for (const auto& line : server.lines("log"))
        if (line.find("/me/feed") != std::string::npos) {
            EXPECT_EQ(line.find("access_token"), std::string::npos) << "the token travels in a header only";
        }

    // The second post of the run skips the login.
    addon->publishFeedStory(kStory);
    // No pumping is needed: with a user already logged in, publishFeedStory puts up the stream
    // dialog during the call.
    auto again = std::dynamic_pointer_cast<FBStreamPublishDialog>(addon->currentDialog());
    ASSERT_TRUE(again);
    EXPECT_NE(again, stream);
    // Skipping counts as a cancelled post. The recorder was not cleared, so the list now holds the
    // first post's event followed by this one.
    again->skipButtonClicked();
    EXPECT_EQ(events.events,
              (std::vector<std::string>{"facebookAddonSentTweet", "facebookAddonCancelledPost"}));
    // Let go on the run loop once its dialog has ended, however long a busy machine takes.
    EXPECT_TRUE(pumpUntil([] { return VTOp::liveCount() == 0; }))
        << VTOp::liveCount() << " operations kept: every operation is let go after its dialog ended";
}

TEST_F(FacebookPostingTest, EachFailureAlertsAndPublishesNothing) {
    struct Case {
        const char* name;
        const char* rule; // "" : the server is gone
    };
    const Case cases[] = {
        {"refused", ""},
        {"401", R"({"path_prefix": "/me/feed", "status": 401})"},
        {"500", R"({"path_prefix": "/me/feed", "status": 500})"},
        {"timeout", R"({"path_prefix": "/me/feed", "delay": 3})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own server because one of them destroys it, and so that a rule
        // written for one case cannot reach the next.
        auto own = std::make_unique<test::FakeServer>("fake_posting_server.py", serverArgs("facebook"));
        ASSERT_TRUE(own->running());
        auto addon = makeAddon(*own);
        // The login has to finish before the failure is set up, since the case without a rule
        // takes the whole server away and no code could be exchanged after that.
        auto stream = logIn(*addon);
        ASSERT_TRUE(stream);
        if (*c.rule)
            setRule(*own, c.rule);
        else
            own.reset();
        stream->publishButtonClicked();
        ASSERT_TRUE(pumpUntil([&] { return !alertTitles().empty(); }, 5));
        EXPECT_EQ(alertTitles(), std::vector<std::string>{"Not Posted"});
        EXPECT_EQ(lastAlert()->message(),
                  "Facebook did not take the post, so nothing was published. Please try again later.");
        EXPECT_TRUE(events.events.empty());
        if (std::string(c.name) == "401") {
            EXPECT_FALSE(addon->currentUser()) << "a refused login is forgotten: the next post logs in again";
        }
        // The alert and any dialog left behind are cleared, or the next case would find an old
        // "Not Posted" and pass without waiting for its own. The loop walks a copy of the list
        // because removing a view changes the original.
        lastAlert()->dismissWithClickedButtonIndex(0, false);
        for (auto& v : std::vector<std::shared_ptr<ui::View>>(window->subviews()))
            v->removeFromSuperview();
    }
}

TEST_F(FacebookPostingTest, ASuccessWithoutAPostIdCountsAsACancel) {
    auto addon = makeAddon(server);
    auto stream = logIn(*addon);
    ASSERT_TRUE(stream);
    // The request itself succeeds, but the empty JSON object carries no post id, so the cancel
    // event is expected instead of the sent one.
    setRule(server, R"({"path_prefix": "/me/feed", "body": "{}"})");
    stream->publishButtonClicked();
    ASSERT_TRUE(pumpUntil([&] { return !events.events.empty(); }));
    EXPECT_EQ(events.events, std::vector<std::string>{"facebookAddonCancelledPost"});

    // Without the fix, the client's own rule would take the bare success address as a success.
    auto plain = FBStreamPublishDialog::make(addon->session());
    auto fixed = FBStreamPublishDialogWithFix::make(addon->session());
    // Keeps the last callback as a word; it stays empty if the dialog reports neither outcome,
    // which fails the comparison too.
    struct Outcome : FBDialogDelegate {
        std::string what;
        void dialogDidSucceed(FBDialog&) override { what = "success"; }
        void dialogDidCancel(FBDialog&) override { what = "cancel"; }
    };
    auto a = std::make_shared<Outcome>();
    auto b = std::make_shared<Outcome>();
    plain->setDelegate(a);
    fixed->setDelegate(b);
    // Both dialogs get the same address and answer inside navigate(), so the outcomes can be
    // compared without pumping. The base dialog reports a success and the derived one a cancel.
    plain->navigate("fbconnect:success");
    fixed->navigate("fbconnect:success");
    EXPECT_EQ(a->what, "success");
    EXPECT_EQ(b->what, "cancel");
    auto withId = FBStreamPublishDialogWithFix::make(addon->session());
    auto c = std::make_shared<Outcome>();
    withId->setDelegate(c);
    withId->navigate("fbconnect://success?post_id=1_2");
    EXPECT_EQ(c->what, "success") << "only the bare address is caught";
}

TEST_F(FacebookPostingTest, CancellingTheLoginIsASignupCancelAndALogoutAsksForTheLoginAgain) {
    auto addon = makeAddon(server);
    addon->publishFeedStory(kStory);
    auto login = std::dynamic_pointer_cast<FBLoginDialog>(addon->currentDialog());
    ASSERT_TRUE(login);
    login->closeButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(events.events, std::vector<std::string>{"facebookAddonCancelledSignup"});
    // Waits for something that must not happen: a stream dialog opening after the login was
    // cancelled.
    pumpFor(0.4);
    // currentDialog() still returns a dialog that has ended. Whether it is on screen is told by
    // window(), which is null once it has closed.
    EXPECT_EQ(login, addon->currentDialog()) << "no stream dialog follows";
    EXPECT_FALSE(login->window());

    login->codeField()->setText("not a code!");
    login->logInButtonClicked();
    EXPECT_EQ(countLogged(server, "/oauth/access_token"), 0) << "only a plausible code is sent";

    auto stream = logIn(*addon);
    ASSERT_TRUE(stream);
    stream->skipButtonClicked();
    // Skipping the post leaves the user logged in; it is the logout that clears currentUser() and
    // makes the next publish start with the login again.
    addon->session()->logout();
    EXPECT_FALSE(addon->currentUser());
    addon->publishFeedStory(kStory);
    EXPECT_TRUE(std::dynamic_pointer_cast<FBLoginDialog>(addon->currentDialog()));
}

// The login page is refused by its size before it is read or laid out: the dialog ends through its
// error (the player reads "Not Posted") and its code is never shown. A page at the limit still works.
TEST_F(FacebookPostingTest, AnOversizedLoginPageIsRefusedBeforeItIsLaidOut) {
    struct Case {
        std::size_t bytes;
        bool shown;
    };
    // The limit itself, one byte over it, and 1 << 20, which is 1048576 bytes, to cover both the
    // exact edge and a page far beyond it.
    const Case cases[] = {{posting::kMaxPageBytes, true}, {posting::kMaxPageBytes + 1, false}, {1 << 20, false}};
    // One add-on serves all the cases, since none of them completes a login and each publish
    // therefore opens a new login dialog.
    auto addon = makeAddon(server);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // Removes what the previous case left, above all its alert, which would otherwise be
        // counted in this one.
        for (auto& v : std::vector<std::shared_ptr<ui::View>>(window->subviews()))
            v->removeFromSuperview();
        // Must be written before publishFeedStory, which starts the page request. setRule rewrites
        // the control file, so the size of the previous case is replaced rather than added to.
        setRule(server, R"({"method": "GET", "path_prefix": "/dialog/oauth", "page_bytes": )" +
                            std::to_string(c.bytes) + "}");
        addon->publishFeedStory(kStory);
        auto login = std::dynamic_pointer_cast<FBLoginDialog>(addon->currentDialog());
        ASSERT_TRUE(login);
        if (c.shown) {
            ASSERT_TRUE(pumpUntil([&] { return !login->webView()->innerHTMLOfElement("code").empty(); }));
            EXPECT_EQ(login->webView()->innerHTMLOfElement("code"), "fb-code-1");
            EXPECT_TRUE(alertTitles().empty());
            login->closeButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
            // Closing the login published a signup cancel. It is dropped here because the refused
            // cases expect an empty list.
            events.events.clear();
        } else {
            ASSERT_TRUE(pumpUntil([&] { return !alertTitles().empty(); }));
            // Leaves time for a second alert or a late page to show up before the checks.
            pumpFor(0.5);
            EXPECT_EQ(alertTitles(), std::vector<std::string>{"Not Posted"}) << "one message";
            EXPECT_TRUE(login->webView()->document().elements().empty()) << "the page was never read";
            EXPECT_TRUE(login->webView()->textLabel()->text().empty());
            EXPECT_FALSE(login->window()) << "the dialog has ended";
            EXPECT_TRUE(events.events.empty());
        }
    }
}

// A login page of more buttons than the web view takes (nested forms once made thousands of them) is
// refused like an oversized one: the dialog ends through its error and the code on the page is never
// shown.
TEST_F(FacebookPostingTest, ALoginPageOfTooManyButtonsIsRefusedLikeAnOversizedOne) {
    // The markup has no quotes, not even around the id, so it can be pasted into the JSON rule
    // below without escaping. None of the 70 forms is closed, so the 36 buttons sit inside nested
    // forms: counted once per enclosing form they would make 70 * 36 = 2520. The page itself is
    // just 748 characters long.
    std::string page = "<html><body><div id=code>fb-code-1</div>";
    for (int i = 0; i < 70; ++i)
        page += "<form>";
    for (int i = 0; i < 36; ++i)
        page += "<button>";
    setRule(server, R"({"method": "GET", "path_prefix": "/dialog/oauth", "html": ")" + page + "\"}");
    auto addon = makeAddon(server);
    addon->publishFeedStory(kStory);
    auto login = std::dynamic_pointer_cast<FBLoginDialog>(addon->currentDialog());
    ASSERT_TRUE(login);
    ASSERT_TRUE(pumpUntil([&] { return !alertTitles().empty(); }));
    pumpFor(0.5);
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Not Posted"}) << "one message";
    EXPECT_TRUE(login->webView()->formButtons().empty());
    EXPECT_EQ(login->webView()->innerHTMLOfElement("code"), "") << "nothing of the page is kept";
    EXPECT_FALSE(login->window()) << "the dialog has ended";
    EXPECT_TRUE(events.events.empty());
}

TEST_F(FacebookPostingTest, WithoutAConnectionOnlyTheAlertShows) {
    // The fixture's connectivity source reads this member whenever it is asked, so setting it is
    // enough and nothing has to be installed again.
    connectivity = 0;
    auto addon = makeAddon(server);
    addon->publishFeedStory(kStory);
    EXPECT_FALSE(addon->currentDialog());
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Connection Error"});
    EXPECT_EQ(lastAlert()->message(), "Could not reach Facebook. Check your connection and try again.");
    EXPECT_TRUE(events.events.empty());
}

TEST_F(FacebookPostingTest, ARealServiceOpensItsLoginPageInTheBrowser) {
    auto addon = std::make_shared<SimpleFacebookApplicationAddon>("k", online::Secret("s"), false,
                                                                  "https://graph.facebook.example");
    addon->heavyInitialization();
    addon->publishFeedStory(kStory);
    // The browser is opened during the publish call. The address carries the key "k" as client_id,
    // and the secret is not part of it.
    ASSERT_EQ(browserOpened.size(), 1u);
    EXPECT_EQ(browserOpened[0],
              "https://graph.facebook.example/dialog/oauth?client_id=k&response_type=code&redirect_uri=oob");
    auto login = std::dynamic_pointer_cast<FBLoginDialog>(addon->currentDialog());
    ASSERT_TRUE(login);
    EXPECT_TRUE(login->webView()->showsLocalPage());
}

TEST_F(FacebookPostingTest, TheEditionCountsWhatHappensAndIsNotAvailableWithoutSettings) {
    auto edition = std::make_shared<FacebookApplicationAddon>();
    std::vector<std::string> analytics;
    // The callback is a plain function with a user pointer, so the lambda cannot capture and
    // reaches the vector through `user`. The vector is declared first and so outlives the
    // subscription.
    evt::Subscription subscription(g_onSendAnalyticsEvent.getEvt(),
                                   evt::Callback::fromFunction(
                                       [](void* user, void* payload) {
                                           static_cast<std::vector<std::string>*>(user)->push_back(
                                               static_cast<const char*>(payload));
                                       },
                                       &analytics));
    edition->heavyInitialization();
    // The events are published directly, with no dialog involved, to check how each one is turned
    // into an analytics string. The edition must stay alive meanwhile.
    g_facebookCancelledAtSignup.publish();
    g_facebookCancelledAtPost.publish();
    g_facebookSentPost.publish();
    EXPECT_EQ(analytics, (std::vector<std::string>{"FACEBOOK_CANCELLED?WHERE=SIGNUP",
                                                   "FACEBOOK_CANCELLED?WHERE=POST", "FACEBOOK_SENT_POST"}));
    EXPECT_FALSE(edition->supportPersistentSessions());
    edition->publishFeedStory(kStory);
    EXPECT_FALSE(edition->currentDialog()) << "no service in the settings: not available";
    EXPECT_EQ(alertTitles().size(), 1u);
}

} // namespace
