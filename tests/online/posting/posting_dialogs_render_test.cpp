// The posting dialogs drawn offscreen over a game background, against the fake services, saved for a
// person to look at: the Twitter dialog on its authorisation page and in the composer, the Facebook
// login and stream dialogs.

#include "online/facebook/facebook_application_addon_base.h"
#include "online/posting/posting_support.h"
#include "online/twitter/twitter_application_addon_base.h"
#include "online/twitter/twitter_auth_dialog.h"
#include "platform/paths.h"
#include "platform/ui/animator.h"
#include "platform/ui/button.h"
#include "platform/ui/compositor.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"
#include "support/fake_server.h"
#include "support/ui_gl_fixture.h"
#include "support/temp_dir.h"

#include <chrono>
#include <thread>

namespace {

using namespace platform::ui;

// Takes each posting dialog to a chosen state, draws the window offscreen and saves a picture. The
// dialogs are reached through the real add-ons and a fake server, so every test alternates between
// waitFor, which lets network answers arrive, and settle, which runs the frames that bring the
// views to rest before shoot. A few pixels are compared with expected colours; beyond that a test
// checks just that a picture was saved. The two add-on subclasses keep their tokens in the test's
// directory.
class PostingDialogsRenderTest : public test::UiGLFixture {
protected:
    void SetUp() override {
        UiGLFixture::SetUp();
        posting::setConnectivitySource([] { return 1; });
        WebView::setLoader({});
        posting::installWebPageLoader();
        auto background =
            std::make_shared<ImageView>(Image::fromFile(platform::resourceDir() + "/img/bg_workshop.png"));
        // The views are laid out on a 480 by 320 area, the same one that at() takes its
        // coordinates from.
        background->setFrame({0, 0, 480, 320});
        window->addSubview(background);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        posting::setConnectivitySource({});
        UiGLFixture::TearDown();
    }
    /// Real-time passes (the network answers) until `done`, the manual clock following along.
    bool waitFor(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            // Two clocks are at work: the interface moves on by 1/60 second a pass, while the
            // deadline is real time because the server answers in real time. A pass may take
            // little more than the 1 ms sleep, so animations can run faster than they would on
            // screen.
            clock.advance(1.0 / 60);
            RunLoop::main().runPass();
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void settle() { runFrames(60); }
    std::string shoot(const std::string& name) {
        // Layout is brought up to date first, so that changes made since the last frame are in the
        // picture.
        window->layoutIfNeeded();
        Compositor compositor;
        compositor.render(*window, width(), height());
        return savePNG(name);
    }
    std::array<int, 4> at(int x, int y) const {
        // Converts a point with its origin at the top left into a pixel row counted from the
        // bottom, scaled to the real surface. On a 960 by 640 surface, at(240, 22) reads column
        // 480 and row 640 - 1 - 44 = 595.
        return pixelAt(x * width() / 480, height() - 1 - y * height() / 320);
    }
    // The key "ck" and secret "cs" are the ones the two add-ons below are built with, so a change
    // has to be made in both places.
    static std::vector<std::string> args(const std::string& service) {
        return {"--service", service, "--client-key", "ck",        "--client-secret",
                "cs",        "--log", "{dir}/log",    "--control", "{dir}/control"};
    }

    test::TempDir dir;
    std::shared_ptr<Window> window = std::make_shared<Window>();
};

class RenderTwitterAddon : public SimpleTwitterApplicationAddon {
public:
    RenderTwitterAddon(std::string address, std::string tokens)
        : SimpleTwitterApplicationAddon("ck", online::Secret("cs"), false, std::move(address)),
          m_tokens(std::move(tokens)) {}

protected:
    // Keeps the tokens in the test's directory, so a login left by another run cannot skip the
    // authorisation page that the first picture needs.
    std::shared_ptr<TwitterEngine> makeEngine() override {
        return TwitterEngine::make(serviceAddress(), net::HttpClient::shared("twitter"), online::TokenStore(m_tokens));
    }

private:
    std::string m_tokens;
};

class RenderFacebookAddon : public SimpleFacebookApplicationAddon {
public:
    RenderFacebookAddon(std::string address, std::string tokens)
        : SimpleFacebookApplicationAddon("ck", online::Secret("cs"), false, std::move(address)),
          m_tokens(std::move(tokens)) {}

protected:
    std::shared_ptr<FBSession> makeSession() override {
        return FBSession::make(apiKey(), secret(), serviceAddress(), weak_from_this(),
                               net::HttpClient::shared("facebook"), online::TokenStore(m_tokens));
    }

private:
    std::string m_tokens;
};

TEST_F(PostingDialogsRenderTest, TheTwitterDialogAuthorisingAndComposing) {
    test::FakeServer server("fake_posting_server.py", args("twitter"));
    ASSERT_TRUE(server.running());
    auto addon = std::make_shared<RenderTwitterAddon>(server.url(""), dir.file("tokens"));
    addon->publishTweet("Finished the Tutorial in #Zandoro2 with 27 ragdolls. Beat that!",
                        "https://zd.example/z2");
    auto dialog = addon->currentDialog();
    ASSERT_TRUE(dialog);
    // The page arrives over the network; its two buttons show that it has been read, and the first
    // of them is pressed later to authorise.
    ASSERT_TRUE(waitFor([&] { return dialog->webView()->formButtons().size() == 2; }));
    settle();
    EXPECT_FALSE(shoot("twitter_dialog_authorize").empty());
    const auto titleBar = at(240, 22);
    // Each colour channel may be off by 12, so red passes from 130 to 154. That leaves room for
    // small differences in blending.
    EXPECT_NEAR(titleBar[0], 142, 12);
    EXPECT_NEAR(titleBar[1], 192, 12);
    EXPECT_NEAR(titleBar[2], 219, 12);

    dialog->webView()->formButtons()[0]->sendActionsForControlEvents(ControlEventTouchUpInside);
    ASSERT_TRUE(waitFor([&] { return dialog->tweetDialogOpen(); }));
    settle();
    EXPECT_FALSE(shoot("twitter_dialog_composer").empty());
    const auto panel = at(40, 280);
    EXPECT_NEAR(panel[0], 192, 12) << "the composer's pale blue";
    EXPECT_NEAR(panel[2], 237, 12);

    // Focus and a selection are what set the third picture apart from the second.
    dialog->textView()->becomeFirstResponder();
    dialog->textView()->setSelectedRange({9, 12});
    settle();
    EXPECT_FALSE(shoot("twitter_dialog_composer_typing").empty());
}

TEST_F(PostingDialogsRenderTest, TheFacebookLoginAndStreamDialogs) {
    test::FakeServer server("fake_posting_server.py", args("facebook"));
    ASSERT_TRUE(server.running());
    auto addon = std::make_shared<RenderFacebookAddon>(server.url(""), dir.file("tokens"));
    addon->heavyInitialization();
    const FacebookStory story = {
        {kFacebookStreamAttachmentKey,
         R"({"name":"Zandoro 2","href":"https://zd.example/store","caption":"I finished the Tutorial in Zandoro 2 with only 27 ragdolls. Can you beat that?"})"},
        {kFacebookStreamActionLinksKey, R"([{"text":"Get Zandoro 2","href":"https://zd.example/store"}])"},
    };
    addon->publishFeedStory(story);
    auto login = std::dynamic_pointer_cast<FBLoginDialog>(addon->currentDialog());
    ASSERT_TRUE(login);
    ASSERT_TRUE(waitFor([&] { return !login->webView()->innerHTMLOfElement("code").empty(); }));
    // Typed in before the picture is taken, so that it shows a filled field, and needed by the
    // button press further down.
    login->codeField()->setText(login->webView()->innerHTMLOfElement("code"));
    settle();
    EXPECT_FALSE(shoot("facebook_dialog_login").empty());
    const auto titleBar = at(240, 25);
    EXPECT_NEAR(titleBar[0], 59, 12);
    EXPECT_NEAR(titleBar[2], 153, 12);

    login->logInButtonClicked();
    // The login dialog stays current until the server has answered, so the stream dialog has to be
    // waited for before the frames are run and the last picture is taken.
    ASSERT_TRUE(waitFor(
        [&] { return std::dynamic_pointer_cast<FBStreamPublishDialog>(addon->currentDialog()) != nullptr; }));
    settle();
    EXPECT_FALSE(shoot("facebook_dialog_stream").empty());
}

} // namespace
