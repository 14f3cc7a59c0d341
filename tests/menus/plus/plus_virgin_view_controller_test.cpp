// The network introduction on a window under a navigation stack, on a hand-stepped clock, with the
// local network kit: its page, No Thanks's countdown, Sign Up with a cancelled and a successful login,
// the thanks page, leaving once, and nothing done for a screen that has gone.

#include "gameplay/user_data.h"
#include "menus/main_menu/animated_ragdoll_view.h"
#include "menus/plus/plus_virgin_view_controller.h"
#include "online/plus/corner_button.h"
#include "online/plus/kit_ui.h"
#include "online/plus/local_kit.h"
#include "online/plus/login_page.h"
#include "online/plus/overlay_view.h"
#include "online/plus/plus_application_addon.h"
#include "platform/localization.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "support/menus/menu_screen_test.h"

#include <algorithm>

namespace {

using namespace platform::ui;
using menus_test::TextRecorder;

/// The game screen's side: records every screen that says it is done, with what follows it.
class Presenter : public GameTransitionViewControllerDelegate {
public:
    void transitionViewControllerFinished(GameTransitionViewControllerTarget& screen,
                                          GameTransitionResult next) override {
        finished.push_back(&screen);
        nexts.push_back(std::move(next));
    }
    std::vector<GameTransitionViewControllerTarget*> finished;
    std::vector<GameTransitionResult> nexts;
};

class PlusVirginTest : public menus_test::MenuScreenTest {
protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        kit = std::make_shared<plus::LocalKit>(m_dir.file("plus"));
        kit->launch();
        plus::Kit::setShared(kit);
        plus::KitUI::shared().setKit(kit);
        plus::KitUI::shared().setWindow(window);
        zd2::UserData().setPlusExplanationSeen(false);
    }
    void TearDown() override {
        plus::KitUI::resetShared();
        plus::Kit::setShared(nullptr);
        MenuScreenTest::TearDown();
    }

    /// The screen pushed the way the game screen does: presenter, what follows, a background.
    PlusVirginViewController::Ptr push() {
        auto screen = PlusVirginViewController::create();
        screen->setTransitionDelegate(presenter);
        screen->setNext(LevelIndexPath{1, 2});
        navigation->pushViewController(screen, false);
        step(0);
        return screen;
    }
    std::string noThanksTitle(const PlusVirginViewController& screen) {
        return screen.noThanksButton()->titleForState(ControlState::Normal);
    }
    void tapView(const View& v) {
        tap(v.convertPointToView({v.bounds().width() / 2, v.bounds().height() / 2}, nullptr));
    }
    std::shared_ptr<plus::LoginPage> loginPage() {
        auto overlay = plus::KitUI::shared().overlay();
        return overlay ? std::dynamic_pointer_cast<plus::LoginPage>(overlay->page()) : nullptr;
    }

    std::shared_ptr<plus::LocalKit> kit;
    std::shared_ptr<Presenter> presenter = std::make_shared<Presenter>();
    TextRecorder sounds{"playSound"};
};

TEST_F(PlusVirginTest, ThePageHasItsViewsByTagAndNoThanksCountsDownFourSeconds) {
    auto screen = push();
    auto root = screen->view();
    EXPECT_TRUE(
        std::dynamic_pointer_cast<ImageView>(root->viewWithTag(PlusVirginViewController::kBackgroundTag)));
    ASSERT_TRUE(screen->panel());
    EXPECT_TRUE(std::dynamic_pointer_cast<AnimatedRagdollView>(
        root->viewWithTag(PlusVirginViewController::kRagdollTag)));
    EXPECT_EQ(root->viewWithTag(PlusVirginViewController::kRagdollTag)->superview(),
              screen->signUpButton().get())
        << "the ragdoll stands on Sign Up";
    EXPECT_EQ(sounds.count(PlusVirginViewController::kEnterSound), 1);
    EXPECT_FALSE(plus::KitUI::shared().isCornerButtonShown()) << "hidden until the thanks page";

    // The title each second, on the hand-stepped clock; the button stays off until the end.
    const std::string plain = platform::localized("Plus+ No Thanks Button");
    const struct {
        double at;
        const char* suffix;
        bool enabled;
    } steps[] = {{0.0, " (4)", false},  {0.99, " (4)", false},  {1.005, " (3)", false},
                 {1.99, " (3)", false}, {2.005, " (2)", false}, {3.005, " (1)", false},
                 {3.99, " (1)", false}, {4.005, "", true}};
    const double start = clock.now();
    for (const auto& s : steps) {
        runUntil(start + s.at, 0.01);
        EXPECT_EQ(noThanksTitle(*screen), plain + s.suffix) << "at " << s.at << " s";
        EXPECT_EQ(screen->noThanksButton()->isEnabled(), s.enabled) << "at " << s.at << " s";
    }
    EXPECT_FALSE(screen->isCountingDown());
    EXPECT_EQ(screen->secondsLeft(), 0);
}

// The introduction's three rows, each an icon and its label, stand one under the other in their order,
// none drawn over another.
TEST_F(PlusVirginTest, TheIntroductionsRowsStandOneUnderTheOther) {
    auto screen = push();
    const auto& views = screen->panel()->contentView()->subviews();
    float above = -1e9f; // the bottom of the row before
    for (const char* key :
         {"Plus+ Leaderboard Description", "Plus+ Friends Description", "Plus+ Awards Description"}) {
        const auto label = std::find_if(views.begin(), views.end(), [&](const View::Ptr& v) {
            auto l = std::dynamic_pointer_cast<Label>(v);
            return l && l->text() == platform::localized(key);
        });
        ASSERT_TRUE(label != views.end() && label != views.begin()) << key;
        auto icon = std::dynamic_pointer_cast<ImageView>(*(label - 1));
        ASSERT_TRUE(icon) << key << ": its icon before it";
        const Rect row = (*label)->frame().unionWith(icon->frame());
        EXPECT_GE(row.minY(), above) << key << " over the row before";
        above = row.maxY();
    }
}

TEST_F(PlusVirginTest, NoThanksActsOnceAfterTheCountdownAndHandsOnTheChain) {
    auto screen = push();
    runUntil(clock.now() + 1.5);
    tapView(*screen->noThanksButton());
    runUntil(clock.now() + 1);
    EXPECT_TRUE(presenter->finished.empty()) << "a disabled button does nothing";
    EXPECT_FALSE(zd2::UserData().plusExplanationSeen());

    runUntil(clock.now() + 3);
    ASSERT_TRUE(screen->noThanksButton()->isEnabled());
    const Point p = screen->noThanksButton()->convertPointToView({90, 29}, nullptr);
    tap(p);
    EXPECT_TRUE(zd2::UserData().plusExplanationSeen()) << "recorded before the screen leaves";
    EXPECT_EQ(sounds.count(PlusVirginViewController::kExitSound), 1);
    // A second press that reaches the button whatever the screen's touches, as the Next button's would.
    screen->noThanksButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    tap(p);
    EXPECT_TRUE(presenter->finished.empty()) << "the panel slides out first";
    runUntil(clock.now() + SlideInView::kSlideDuration + 0.1);
    ASSERT_EQ(presenter->finished.size(), 1u);
    EXPECT_EQ(presenter->finished[0], screen.get());
    EXPECT_EQ(presenter->nexts[0].level(), (OptionalLevelIndexPath{LevelIndexPath{1, 2}}));
    EXPECT_EQ(sounds.count(PlusVirginViewController::kExitSound), 1);
}

TEST_F(PlusVirginTest, TheCountdownStopsWhenTheScreenGoes) {
    std::weak_ptr<PlusVirginViewController> weak;
    {
        auto screen = push();
        weak = screen;
        runUntil(clock.now() + 1.5);
        EXPECT_TRUE(screen->isCountingDown());
        navigation->popViewController(false);
        EXPECT_FALSE(screen->isCountingDown());
    }
    step(0);
    EXPECT_TRUE(weak.expired()) << "nothing keeps a screen that has gone";
    runUntil(clock.now() + 5); // no timer of it fires

    // Made and dropped without ever showing: its timer goes with it.
    {
        auto screen = PlusVirginViewController::create();
        screen->view();
        EXPECT_TRUE(screen->isCountingDown());
    }
    step(0); // the deferred purge of pictures
    EXPECT_GT(RunLoop::main().timeUntilNextDue(), 100) << "no timer left behind";
}

TEST_F(PlusVirginTest, ACancelledSignUpLeavesThePageAndASuccessfulOneShowsTheThanksPage) {
    auto screen = push();
    runUntil(clock.now() + 1.2);
    tapView(*screen->signUpButton());
    ASSERT_TRUE(loginPage()) << "the network's login";
    plus::KitUI::shared().closeOverlay(false);
    step(0);
    EXPECT_FALSE(screen->showsThanks());
    EXPECT_TRUE(screen->isCountingDown()) << "the countdown goes on";
    EXPECT_FLOAT_EQ(screen->signUpButton()->alpha(), 1);

    tapView(*screen->signUpButton());
    auto login = loginPage();
    ASSERT_TRUE(login);
    login->nameField()->setText("Ann");
    login->submit(true);
    step(0);
    step(0);
    ASSERT_TRUE(kit->isLoggedIn());
    EXPECT_TRUE(screen->showsThanks());
    EXPECT_FALSE(screen->isCountingDown());
    EXPECT_FLOAT_EQ(screen->signUpButton()->alpha(), 0) << "the introduction fades";
    EXPECT_FALSE(screen->signUpButton()->isUserInteractionEnabled());
    ASSERT_TRUE(screen->nextButton());
    EXPECT_FLOAT_EQ(screen->nextButton()->presentation().alpha, 0);
    EXPECT_FALSE(plus::KitUI::shared().isCornerButtonShown());
    runUntil(clock.now() + 0.45);
    EXPECT_TRUE(plus::KitUI::shared().isCornerButtonShown()) << "shown as \"your home\" fades in";
    runUntil(clock.now() + 2);
    EXPECT_FLOAT_EQ(screen->nextButton()->presentation().alpha, 1);
    EXPECT_FLOAT_EQ(screen->leaderboardButton()->presentation().alpha, 1);

    // The buttons open the network's pages.
    tapView(*screen->leaderboardButton());
    EXPECT_EQ(plus::KitUI::shared().currentPath(), plus::leaderboardsPath());
    plus::KitUI::shared().closeOverlay(false);
    tapView(*screen->awardsButton());
    EXPECT_EQ(plus::KitUI::shared().currentPath(), plus::achievementsPath());
    plus::KitUI::shared().closeOverlay(false);
    step(0);

    // Next leaves as the other panels do: the corner button goes at the tap, so that it never stands
    // alone over the picture the panel slides off, as if over a game without its buttons.
    tapView(*screen->nextButton());
    EXPECT_TRUE(zd2::UserData().plusExplanationSeen());
    EXPECT_FALSE(plus::KitUI::shared().isCornerButtonShown()) << "hidden at the tap";
    auto corner = plus::KitUI::shared().cornerButton();
    ASSERT_TRUE(corner);
    // Frame by frame while the panel slides out, once the button's fade has had its time.
    const double tapped = clock.now();
    int framesWithCornerButton = 0;
    double firstSeen = -1;
    while (presenter->finished.empty() && clock.now() < tapped + 2) {
        step(0.025);
        const bool shown = corner->window() && corner->presentation().alpha > 0.01f;
        const bool faded = clock.now() > tapped + plus::KitUI::kButtonAnimation + 0.03;
        if (presenter->finished.empty() && faded && shown) {
            ++framesWithCornerButton;
            firstSeen = firstSeen < 0 ? clock.now() - tapped : firstSeen;
        }
    }
    EXPECT_EQ(framesWithCornerButton, 0)
        << "the corner button over the sliding panel, from " << firstSeen << " s";
    EXPECT_EQ(presenter->finished.size(), 1u);
    EXPECT_GE(clock.now() - tapped, SlideInView::kSlideDuration) << "handed over once the panel is out";
}

TEST_F(PlusVirginTest, ALoginThatSucceedsAfterTheScreenHasGoneBuildsNothing) {
    std::weak_ptr<PlusVirginViewController> weak;
    {
        auto screen = push();
        weak = screen;
        screen->signUpButton()->sendActionsForControlEvents(ControlEventTouchUpInside); // the panel slides in
        navigation->popViewController(false); // the player's logout pops it, say
    }
    step(0);
    EXPECT_TRUE(weak.expired()) << "the login does not keep the screen";
    auto login = loginPage();
    ASSERT_TRUE(login);
    login->nameField()->setText("Bob");
    login->submit(true);
    step(0);
    step(0);
    EXPECT_TRUE(kit->isLoggedIn());

    // Still alive but leaving (No Thanks pressed): no thanks page either.
    kit->logout();
    auto screen = push();
    runUntil(clock.now() + 4.1);
    tapView(*screen->signUpButton());
    screen->noThanksButton()->sendActionsForControlEvents(
        ControlEventTouchUpInside); // as the login page covers it
    login = loginPage();
    ASSERT_TRUE(login);
    login->nameField()->setText("Bob");
    login->submit(false);
    step(0);
    step(0);
    EXPECT_TRUE(kit->isLoggedIn());
    EXPECT_FALSE(screen->showsThanks());
    EXPECT_FALSE(screen->nextButton());
}

} // namespace
