/*
 * Checks in which order a navigation controller tells its screens and its delegate about a change,
 * where the screens' views end up, how a push made during a slide waits, and how a screen refuses
 * a second action. Screens and delegate append to one global log, so calls from both can be
 * compared as a single sequence. The fixture puts the controller into a window, checks the root's
 * own appearance and empties the log. Tests that compare the log after more than one change clear
 * it in between or look at part of it.
 */
#include "platform/ui/button.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "support/ui_fixture.h"

#include <string>
#include <vector>

using namespace platform::ui;

namespace {

std::vector<std::string> g_log;

struct Screen : ViewController {
    explicit Screen(std::string n) : name(std::move(n)) {}
    std::string name;
    std::shared_ptr<View> shared; ///< a view another screen also uses
    // A screen given a shared view uses it in place of a view of its own, which lets two screens
    // on one stack hold the same view.
    void loadView() override {
        if (shared)
            setView(shared);
        else
            ViewController::loadView();
    }
    void viewWillAppear(bool a) override {
        // The view has to be loaded before the screen hears that it will appear, since screens set
        // up their views in this callback.
        EXPECT_TRUE(isViewLoaded());
        g_log.push_back(name + " willAppear " + (a ? "1" : "0"));
    }
    void viewDidAppear(bool) override { g_log.push_back(name + " didAppear"); }
    void viewWillDisappear(bool) override { g_log.push_back(name + " willDisappear"); }
    void viewDidDisappear(bool) override { g_log.push_back(name + " didDisappear"); }
};

struct NavLog : NavigationControllerDelegate {
    void willShowViewController(NavigationController&, ViewController& vc, bool) override {
        // The cast is unchecked, so a controller pushed while this delegate is set must be a
        // Screen.
        g_log.push_back("willShow " + static_cast<Screen&>(vc).name);
    }
    void didShowViewController(NavigationController&, ViewController& vc, bool) override {
        g_log.push_back("didShow " + static_cast<Screen&>(vc).name);
    }
};

class NavigationTest : public ui_test::UiFixture {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<Screen> a = std::make_shared<Screen>("a"), b = std::make_shared<Screen>("b"),
                            c = std::make_shared<Screen>("c");
    std::shared_ptr<NavigationController> nav = std::make_shared<NavigationController>(a);
    std::shared_ptr<NavLog> navLog = std::make_shared<NavLog>();
    void SetUp() override {
        UiFixture::SetUp();
        // The delegate is set before the controller enters the window, or "willShow a" and
        // "didShow a" would be missing from the log checked below.
        nav->setDelegate(navLog);
        g_log.clear();
        window->setRootViewController(nav);
        // The root screen hears that it appears with the window (a splash starts its timer there).
        EXPECT_EQ(g_log,
                  (std::vector<std::string>{"a willAppear 0", "willShow a", "a didAppear", "didShow a"}));
        g_log.clear();
    }
};

TEST_F(NavigationTest, CallbackOrderWithoutAnimation) {
    nav->pushViewController(b, false);
    // The arriving screen hears first in the "will" half, the leaving one first in the "did" half,
    // and the delegate closes each half.
    EXPECT_EQ(g_log, (std::vector<std::string>{"b willAppear 0", "a willDisappear", "willShow b",
                                               "a didDisappear", "b didAppear", "didShow b"}));
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_EQ(b->view()->superview(), nav->view().get());
    // A covered screen's view leaves the hierarchy, and popping puts it back.
    EXPECT_EQ(a->view()->superview(), nullptr);
    g_log.clear();
    EXPECT_EQ(nav->popViewController(false), b);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a willAppear 0", "b willDisappear", "willShow a",
                                               "b didDisappear", "a didAppear", "didShow a"}));
    EXPECT_EQ(nav->popViewController(false), nullptr); // the root stays
}

TEST_F(NavigationTest, AnimatedSlideBlocksTouchesAndQueuesRequests) {
    nav->pushViewController(b, true);
    EXPECT_EQ(nav->viewControllers().size(), 2u); // the stack changed at once
    EXPECT_EQ(g_log, (std::vector<std::string>{"b willAppear 1", "a willDisappear", "willShow b"}));
    EXPECT_TRUE(window->isIgnoringInteraction());
    nav->pushViewController(c, true); // waits for the slide
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    step(0.2);
    // Partway through the slide no further callback has come: the "did" half waits for its end,
    // and the queued push has not begun.
    EXPECT_EQ(g_log.size(), 3u);
    // The new view starts 480 points to the right and eases to 0. After 0.2 s of the 0.35 s slide
    // it has covered the curve's share at 0.2 / 0.35, about 0.57.
    EXPECT_NEAR(b->view()->presentation().transform.tx,
                480 * (1 - animationCurveValue(AnimationCurve::EaseInOut, 0.2f / 0.35f)), 0.5);
    // 0.2 + 0.15 reaches the full 0.35 s, so this step ends the first slide and starts the waiting
    // one.
    step(0.15);
    // Just the first six entries are compared, because the second push has already added its own
    // after them.
    EXPECT_EQ(std::vector<std::string>(g_log.begin(), g_log.begin() + 6),
              (std::vector<std::string>{"b willAppear 1", "a willDisappear", "willShow b", "a didDisappear",
                                        "b didAppear", "didShow b"}));
    // The queued push started right after.
    EXPECT_EQ(nav->topViewController(), c);
    EXPECT_EQ(g_log.back(), "willShow c");
    runUntil(1);
    EXPECT_EQ(g_log.back(), "didShow c");
    EXPECT_FALSE(window->isIgnoringInteraction());
    EXPECT_EQ(a->view()->superview(), nullptr);
    EXPECT_TRUE(c->view()->transform().isIdentity());
}

TEST_F(NavigationTest, PopToRootAndSharedViewIsReAdded) {
    // A view has one superview at a time, so two screens sharing it make the order of removing and
    // adding matter.
    auto shared = std::make_shared<View>(Rect(0, 0, 480, 320));
    b->shared = shared;
    c->shared = shared;
    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    EXPECT_EQ(shared->superview(), nav->view().get());
    g_log.clear();
    auto popped = nav->popToRootViewController(false);
    // The popped screens come back in stack order, b and then c, with the old top last.
    ASSERT_EQ(popped.size(), 2u);
    EXPECT_EQ(popped.back(), c);
    // Only the old top hears that it went away.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a willAppear 0", "c willDisappear", "willShow a",
                                               "c didDisappear", "a didAppear", "didShow a"}));
    nav->pushViewController(b, false);
    // Both screens hold the same view here. Taking out the old screen's view after adding the new
    // one's would leave the controller showing nothing.
    nav->replaceTopViewController(c, false);
    EXPECT_EQ(shared->superview(), nav->view().get()); // re-added though both screens share it
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

// One tap, one action: a screen whose button started an action takes no further taps until it is
// shown again.
TEST_F(NavigationTest, ScreenUnderwayWithAnActionTakesNoMoreTaps) {
    nav->pushViewController(b, false);
    auto button = std::make_shared<Button>(Rect(100, 100, 100, 50));
    int actions = 0;
    button->addTarget(nullptr, [&](Control&) {
        // beginAction answers true just for the call that starts the action, so the count shows
        // how many taps got through as actions.
        if (b->beginAction())
            ++actions;
    }, ControlEventTouchUpInside);
    b->view()->addSubview(button);
    auto tap = [&] {
        // The point is the middle of the button: 100 + 100 / 2 across and 100 + 50 / 2 down.
        window->touchDown({150, 125});
        window->touchUp({150, 125});
        step(0.5);
    };
    tap();
    tap(); // the screen is leaving: the second tap reaches nothing
    EXPECT_EQ(actions, 1);
    EXPECT_TRUE(b->isActionUnderway());
    EXPECT_FALSE(b->beginAction()); // a second start from code is refused too

    // Covering b and returning to it makes it appear again, which ends its action without a call
    // to endAction.
    nav->pushViewController(c, false);
    nav->popViewController(false);
    EXPECT_FALSE(b->isActionUnderway());
    tap();
    EXPECT_EQ(actions, 2);
    // Here the screen stays in place, so the action is ended by hand, and the screen must take
    // touches again for the third tap to count.
    b->endAction();
    EXPECT_TRUE(b->view()->isUserInteractionEnabled());
    tap();
    EXPECT_EQ(actions, 3);
}

} // namespace
