// The kit's corner button and overlay over a window, on a hand-stepped clock, with the local kit.
#include "kit_fixture.h"
#include "online/plus/corner_button.h"
#include "online/plus/kit_ui.h"
#include "online/plus/leaderboard_page.h"
#include "online/plus/local_kit.h"
#include "online/plus/login_page.h"
#include "online/plus/overlay_view.h"
#include "online/plus/profile_page.h"
#include "platform/ui/compositor.h"
#include "platform/ui/window.h"
#include "support/gl_fixture.h"
#include "support/temp_dir.h"
#include "support/ui_fixture.h"

namespace {

using namespace platform::ui;
using plus::KitUI;
using plus::LoginPage;
using plus::OverlayTab;
using plus::OverlayView;
using plus::ProfilePage;

/// Records how one showing of the login page ended.
class RecordingLoginDelegate : public plus::LoginDelegate {
public:
    // Holds the log by reference, so the log must outlive the delegate; the name tells several
    // showings apart in one log.
    explicit RecordingLoginDelegate(std::vector<std::string>& log, std::string name) : m_log(log), m_name(name) {}
    void loginSucceeded() override { m_log.push_back(m_name + " succeeded"); }
    void loginCancelled() override { m_log.push_back(m_name + " cancelled"); }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

/// Records the overlay notices as "will open", "did open", "will close", "did close".
class OverlayRecorder {
public:
    OverlayRecorder() {
        auto& center = NotificationCenter::defaultCenter();
        const std::pair<const char*, const char*> names[] = {{plus::kOverlayWillOpenNotification, "will open"},
                                                             {plus::kOverlayDidOpenNotification, "did open"},
                                                             {plus::kOverlayWillCloseNotification, "will close"},
                                                             {plus::kOverlayDidCloseNotification, "did close"}};
        // The name and text pairs are local to the constructor, so each observer keeps its own
        // string copy of the text to record later.
        for (auto [name, text] : names)
            center.addObserver(this, name, [this, text = std::string(text)](const Notification&) {
                notices.push_back(text);
            });
    }
    ~OverlayRecorder() { NotificationCenter::defaultCenter().removeObserver(this); }
    std::vector<std::string> notices;
};

// Runs the UI against a local kit in a temporary directory. The same delegate serves the kit and
// the UI, so changing it in a test changes what both are told. Time moves only when a test steps
// the clock, which lets a test look at the state between a request, its answer and the end of an
// animation.
class KitUiTest : public ui_test::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        kit = std::make_shared<plus::LocalKit>(dir.file("plus"));
        kit->setDelegate(delegate);
        kit->launch();
        ui = std::make_unique<KitUI>();
        ui->setKit(kit);
        ui->setDelegate(delegate);
        ui->setWindow(window);
    }
    void TearDown() override {
        // Destroys the UI while the window, the kit and both recorders still exist, and before the
        // base fixture is taken down.
        ui.reset();
        UiFixture::TearDown();
    }
    void tap(View& view) {
        // Touches are given in window coordinates, so the view's centre is converted first: a view
        // 100 by 40 is touched at its own (50, 20), wherever it lies in the window.
        const Point p = view.convertPointToView({view.bounds().width() / 2, view.bounds().size.height / 2}, nullptr);
        window->touchDown(p);
        step(0.05);
        window->touchUp(p);
    }
    // Null when no overlay is open and also when it shows another kind of page, so a test can
    // assert on the result to learn which page is up.
    template <class Page> std::shared_ptr<Page> page() {
        return ui->overlay() ? std::dynamic_pointer_cast<Page>(ui->overlay()->page()) : nullptr;
    }
    bool onScreen(const View& view) const { return view.window() == window.get(); }
    bool loginAndWaitLocal(const std::string& name = "Ann") {
        bool done = false;
        kit->login({name, "", false}, [&](const plus::KitResult&) { done = true; });
        // Steps of no time let queued answers run without moving any animation on. Five is the
        // upper limit, so a login that never answers ends in a false return and not in an endless
        // loop.
        for (int i = 0; i < 5 && !done; ++i)
            step(0);
        return kit->isLoggedIn();
    }

    test::TempDir dir;
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<kit_test::TestDelegate> delegate = std::make_shared<kit_test::TestDelegate>();
    std::shared_ptr<plus::LocalKit> kit;
    std::unique_ptr<KitUI> ui;
    OverlayRecorder overlayNotices;
    kit_test::NoticeRecorder kitNotices;
};

// Tells the button's model alpha, which jumps to its final value at once, from the presented
// alpha, which is what the animation moves. The button must stay in the window until a fade-out
// has ended, and a fade-out overtaken by a new show must not take it away afterwards.
TEST_F(KitUiTest, TheCornerButtonFadesInAndOutAndAQuickShowKeepsIt) {
    ui->showCornerButton(true);
    auto button = ui->cornerButton();
    ASSERT_TRUE(button);
    EXPECT_TRUE(onScreen(*button));
    EXPECT_EQ(button->frame(), plus::CornerButton::kFrame);
    EXPECT_FLOAT_EQ(button->alpha(), 1) << "the model value is set at once";
    EXPECT_LT(button->presentation().alpha, 0.05f);
    runUntil(KitUI::kButtonAnimation / 2);
    // Accepts 0.15 to 0.85: the fade must be under way at half time, but its curve is left open.
    EXPECT_NEAR(button->presentation().alpha, 0.5f, 0.35f);
    runUntil(KitUI::kButtonAnimation + 0.05);
    EXPECT_FLOAT_EQ(button->presentation().alpha, 1);

    ui->hideCornerButton(true);
    EXPECT_TRUE(onScreen(*button)) << "it fades out first";
    // The time given is a point on the clock and not a duration, hence the current time plus the
    // animation and a small margin.
    runUntil(clock.now() + KitUI::kButtonAnimation + 0.05);
    EXPECT_FALSE(onScreen(*button));

    // No time passes between the three requests, so the hide is still pending when the second show
    // comes. The second that follows is there to let a late end of that hide do its harm, if it
    // could.
    ui->showCornerButton(true);
    ui->hideCornerButton(true);
    ui->showCornerButton(true);
    runUntil(clock.now() + 1);
    EXPECT_TRUE(onScreen(*button)) << "the last request wins";
    EXPECT_TRUE(ui->isCornerButtonShown());
    // Without animation the button must be gone on return, before any step.
    ui->hideCornerButton(false);
    EXPECT_FALSE(onScreen(*button));
}

// Follows one player through the overlay: open, log in by typing, log out, log in again by the
// player's button, and close. The steps build on each other, since the recorders keep their
// notices from the start and the expected lists grow along the way.
TEST_F(KitUiTest, TheCornerButtonOpensTheLoginPageAndALoginShowsThePlayersPage) {
    ui->showCornerButton(false);
    tap(*ui->cornerButton());
    ASSERT_TRUE(ui->isOverlayOpen());
    EXPECT_EQ(ui->currentPath(), plus::homePath());
    // The first notice goes out during the tap; the second waits for the end of the opening
    // animation.
    EXPECT_EQ(overlayNotices.notices, std::vector<std::string>{"will open"});
    runUntil(clock.now() + KitUI::kOverlayAnimation + 0.05);
    EXPECT_EQ(overlayNotices.notices, (std::vector<std::string>{"will open", "did open"}));

    auto login = page<LoginPage>();
    ASSERT_TRUE(login);
    EXPECT_FALSE(login->passwordField()) << "the local kit has no passwords";
    EXPECT_TRUE(ui->overlay()->tabButton(OverlayTab::Player)->isSelected());
    // The tap gives the field the focus; without it the window's text would have nowhere to go.
    tap(*login->nameField());
    window->textInput("Ann");
    tap(*login->primaryButton());
    EXPECT_TRUE(login->isBusy());
    // The page is busy with the first request, so this tap must start nothing; the single "login"
    // notice below proves it.
    tap(*login->primaryButton()); // one tap, one login
    // The login answer is queued and needs the loop to run; steps of no time deliver it without
    // moving the clock.
    step(0);
    step(0);
    ASSERT_TRUE(kit->isLoggedIn());
    EXPECT_EQ(kit->currentUser()->gamerName, "Ann");
    EXPECT_EQ(kitNotices.notices, std::vector<std::string>{"login"});
    auto profile = page<ProfilePage>();
    ASSERT_TRUE(profile) << "the overlay shows the player's page";
    EXPECT_EQ(delegate->logOutQuestions, 1) << "asked while building the page";
    ASSERT_TRUE(profile->logOutButton());

    // Logging out takes effect within the tap: state, notice and page are checked without a step
    // in between.
    tap(*profile->logOutButton());
    EXPECT_FALSE(kit->isLoggedIn());
    EXPECT_EQ(kitNotices.notices, (std::vector<std::string>{"login", "logout:player"}));
    login = page<LoginPage>();
    ASSERT_TRUE(login) << "a logout brings the login page back";
    // Ann is still a known player after logging out, so the page offers her one button, and that
    // button logs her in without typing.
    ASSERT_EQ(login->playerButtons().size(), 1u);
    tap(*login->playerButtons()[0]);
    step(0);
    step(0);
    EXPECT_TRUE(kit->isLoggedIn());

    // The answer is read while the player's page is built, so the page already on screen would not
    // change. Going to another tab and back builds it anew.
    delegate->mayLogOut = false;
    tap(*ui->overlay()->tabButton(OverlayTab::Awards));
    tap(*ui->overlay()->tabButton(OverlayTab::Player));
    ASSERT_TRUE(page<ProfilePage>());
    EXPECT_FALSE(page<ProfilePage>()->logOutButton()) << "no log-out button when the game says no";

    tap(*ui->overlay()->doneButton());
    // The overlay counts as closed as soon as Done is tapped, although "did close" comes only
    // after the animation.
    EXPECT_FALSE(ui->isOverlayOpen());
    runUntil(clock.now() + KitUI::kOverlayAnimation + 0.05);
    EXPECT_EQ(overlayNotices.notices, (std::vector<std::string>{"will open", "did open", "will close", "did close"}));
    EXPECT_EQ(window->subviews().size(), 1u) << "only the corner button is left";
}

// Each delegate passed to showLogin hears exactly one ending here. The shared log shows the order:
// replaced by a newer request, closed with Done, logged in, and logged in beforehand.
TEST_F(KitUiTest, ALoginAskedForByTheGameEndsOnceWithSuccessOrCancel) {
    std::vector<std::string> log;
    ui->showLogin(std::make_shared<RecordingLoginDelegate>(log, "first"));
    ui->showLogin(std::make_shared<RecordingLoginDelegate>(log, "second"));
    EXPECT_EQ(log, std::vector<std::string>{"first cancelled"}) << "a new login page cancels the old one";
    tap(*ui->overlay()->doneButton());
    EXPECT_EQ(log, (std::vector<std::string>{"first cancelled", "second cancelled"}));
    runUntil(clock.now() + 1);
    EXPECT_FALSE(kit->isLoggedIn());

    ui->showLogin(std::make_shared<RecordingLoginDelegate>(log, "third"));
    auto login = page<LoginPage>();
    ASSERT_TRUE(login);
    // Sets the text and submits directly; the route through taps and typing has its own test
    // above.
    login->nameField()->setText("Bob");
    login->submit(false);
    step(0);
    step(0);
    EXPECT_TRUE(kit->isLoggedIn());
    EXPECT_EQ(log.back(), "third succeeded");
    EXPECT_FALSE(ui->isOverlayOpen()) << "the game's login closes the overlay when done";
    runUntil(clock.now() + 1);
    // The three entries are first cancelled, second cancelled and third succeeded; a cancel sent
    // by the closing overlay would make a fourth.
    EXPECT_EQ(log.size(), 3u) << "closing after a success cancels nothing";

    // Logged in already: success at once, no page.
    ui->showLogin(std::make_shared<RecordingLoginDelegate>(log, "fourth"));
    EXPECT_FALSE(ui->isOverlayOpen());
    // The success is read after one step, and no login page was opened to get it.
    step(0);
    EXPECT_EQ(log.back(), "fourth succeeded");
}

// After a login asked for by the game the overlay normally closes. Here the success callback
// itself opens another page, and that close must not take the new page away.
TEST_F(KitUiTest, ALoginWhoseActionOpensAPageLeavesTheOverlayOnIt) {
    class OpenLeaderboard : public plus::LoginDelegate {
    public:
        explicit OpenLeaderboard(KitUI& ui) : m_ui(ui) {}
        // Runs inside the UI's own handling of the login, so the UI is re-entered here.
        void loginSucceeded() override { m_ui.openOverlay(plus::leaderboardPath(3)); }
        void loginCancelled() override {}

    private:
        KitUI& m_ui;
    };
    ui->showLogin(std::make_shared<OpenLeaderboard>(*ui));
    auto login = page<LoginPage>();
    ASSERT_TRUE(login);
    login->nameField()->setText("Cid");
    login->submit(false);
    step(0);
    step(0);
    ASSERT_TRUE(ui->isOverlayOpen());
    EXPECT_EQ(ui->currentPath(), plus::leaderboardPath(3));
    EXPECT_TRUE(page<plus::LeaderboardPage>());
    EXPECT_TRUE(ui->overlay()->tabButton(OverlayTab::Leaderboards)->isSelected());
}

TEST_F(KitUiTest, TheGamesPagesReplaceTheOverlaysOwnAndLeaderboardsShowTheirScores) {
    ASSERT_TRUE(loginAndWaitLocal());
    kit->submitScore(*kit->currentUser(), 4, 6);
    std::string askedFor;
    // Called with the path and the frame the page is to fill. A null return leaves the path to the
    // overlay's own page, as happens for the leaderboard further down.
    ui->setGamePages([&](const std::string& path, const Rect& frame) -> std::shared_ptr<View> {
        askedFor = path;
        if (path != plus::achievementsPath())
            return nullptr;
        auto view = std::make_shared<View>(frame);
        // An arbitrary mark by which the test recognises its own view in the overlay.
        view->setTag(77);
        return view;
    });
    ui->openOverlay(plus::achievementsPath());
    EXPECT_EQ(askedFor, plus::achievementsPath());
    EXPECT_EQ(ui->overlay()->page()->tag(), 77);
    EXPECT_EQ(ui->overlay()->page()->frame(), OverlayView::kContentFrame);

    ui->openOverlay(plus::leaderboardPath(4));
    auto board = page<plus::LeaderboardPage>();
    ASSERT_TRUE(board);
    EXPECT_TRUE(board->rowTexts().empty()) << "the scores come later";
    // The page opens before its scores are there; the zero-time steps deliver the queued answer
    // that fills the rows.
    step(0);
    step(0);
    // A row holds rank, player and points, here the one score of 6 submitted above.
    EXPECT_EQ(board->rowTexts(), std::vector<std::string>{"1.  Ann: 6"});
    // The second openOverlay only changed the page, so it sent no notice. "did open" is missing
    // too, because the clock has not moved since the overlay opened.
    EXPECT_EQ(overlayNotices.notices, std::vector<std::string>{"will open"}) << "one overlay, two pages";
}

} // namespace

namespace {

// Every title of the overlay's top row, its tabs and Done, stands clear of its plate's rim at its full
// size: none is squeezed against the edges or shrunk to fit.
TEST(OverlayViewTest, TheTopRowsTitlesKeepClearOfTheirPlatesAtFullSize) {
    // The view is built alone, without window, kit or UI; the top row exists as soon as it is
    // constructed.
    OverlayView overlay;
    std::vector<std::shared_ptr<Button>> buttons{overlay.tabButton(OverlayTab::Player),
                                                 overlay.tabButton(OverlayTab::Awards),
                                                 overlay.tabButton(OverlayTab::Leaderboards), overlay.doneButton()};
    for (const auto& button : buttons) {
        ASSERT_TRUE(button);
        // The title's frame and drawn size are results of layout, so they can be read only after
        // it.
        button->layoutIfNeeded();
        auto title = button->titleLabel();
        // Measured in a box far larger than any title, so the width is that of one unwrapped line.
        const float textWidth = title->font().sizeOfText(title->text(), {99999, 99999}).width;
        // Keeps 6 units free on either side: a plate 70 wide leaves 58 for the text.
        EXPECT_LE(textWidth + 2 * 6, button->bounds().width()) << title->text() << " touches its plate";
        // A label that shrinks its text to fit could pass the frame checks below, so the size
        // drawn is compared with the font's own.
        EXPECT_EQ(title->drawnFontSize(), title->font().pointSize()) << title->text() << " is shrunk";
        EXPECT_GE(title->frame().minX(), 6) << title->text();
        EXPECT_LE(title->frame().maxX(), button->bounds().width() - 6) << title->text();
    }
}

} // namespace
