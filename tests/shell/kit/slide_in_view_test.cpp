/*
 * Follows the panel from its parked place off screen, through sliding in, to sliding out and
 * running its action. The fixture builds a panel whose action, delegate and back button each count
 * their calls, so a test can tell a tap that was heard from a slide that has finished. Times given
 * to runUntil are absolute on the fixture's clock, while step adds to it.
 */
#include "platform/ui/window.h"
#include "shell/kit/slide_in_view.h"
#include "support/ui_fixture.h"

#include <gtest/gtest.h>

namespace {

namespace ui = platform::ui;

struct Delegate : SlideInViewDelegate {
    int finishedIn = 0;
    void slideInViewDidFinishAnimatingIn(SlideInView&) override { ++finishedIn; }
};

class SlideInViewTest : public ui_test::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // The action runs only after a slide out, when panel has long been assigned, so the
        // comparison inside sees the finished pointer.
        panel = SlideInView::create([this](SlideInView& p) {
            ++actions;
            EXPECT_EQ(&p, panel.get());
        });
        panel->setDelegate(delegate);
        panel->backButton()->addTarget(this, [this](ui::Control&) { ++backHandled; }, ui::ControlEventTouchUpInside);
        window->addSubview(panel);
    }
    // The middle of the 44 × 42 button once it is in; while parked at y −60 it is out of reach.
    void tapBack() {
        window->touchDown({22, 21});
        window->touchUp({22, 21});
    }

    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    SlideInView::Ptr panel;
    int actions = 0;
    int backHandled = 0;
};

TEST_F(SlideInViewTest, BuiltParkedOffScreenWithTheDefaultBackground) {
    EXPECT_EQ(panel->frame(), ui::Rect(0, 0, 480, 320));
    ASSERT_TRUE(panel->container()->image()) << "img/UI/options_bg.png is missing";
    EXPECT_EQ(panel->border()->frame(), ui::Rect(-22, 0, 22, 320));
    // One point past the right edge of the 480-point screen, as the border is parked its own 22
    // points left of it.
    EXPECT_EQ(panel->container()->frame().origin, (ui::Point{481, 0}));
    EXPECT_EQ(panel->container()->frame().size, panel->container()->image()->size());
    EXPECT_EQ(panel->border()->image()->size(), (ui::Size{22, 320}));
    EXPECT_EQ(panel->contentView()->frame(),
              ui::Rect(26, 0, panel->container()->frame().width() - 26, panel->container()->frame().height()));
    EXPECT_EQ(panel->backButton()->frame(), ui::Rect(0, -60, 44, 42));
    EXPECT_TRUE(panel->backButton()->imageForState(ui::ControlState::Normal));
    ASSERT_EQ(panel->subviews().size(), 3u);
    EXPECT_EQ(panel->subviews()[0], panel->border());
    EXPECT_EQ(panel->subviews()[2], panel->backButton());
}

TEST_F(SlideInViewTest, SlidesInAndTellsTheDelegateOnceAfterThreeQuartersOfASecond) {
    panel->animateIn();
    runUntil(0.7);
    EXPECT_EQ(delegate->finishedIn, 0);
    runUntil(0.8);
    EXPECT_EQ(delegate->finishedIn, 1);
    EXPECT_EQ(panel->border()->frame(), ui::Rect(0, 0, 22, 320));
    EXPECT_EQ(panel->container()->frame(), ui::Rect(22, 0, 510, 320));
    EXPECT_EQ(panel->backButton()->frame(), ui::Rect(0, 0, 44, 42));
    EXPECT_EQ(panel->border()->presentation().center.x, 11); // the border was in after 0.25 s
    runUntil(2);
    EXPECT_EQ(delegate->finishedIn, 1);
    EXPECT_EQ(actions, 0);
}

TEST_F(SlideInViewTest, BackButtonSlidesOutOnceThenRunsTheAction) {
    panel->animateIn();
    runUntil(1);
    tapBack();
    EXPECT_TRUE(panel->isLeaving());
    EXPECT_FALSE(panel->contentView()->isUserInteractionEnabled());
    step(0.1);
    tapBack(); // the button is already on its way up: ignored
    // A second request while leaving must not start another slide or run the action again. The
    // slide began at 1.0, so it ends between the checks at 1.7 and 1.9; the run to 3 would show a
    // late repeat.
    panel->animateOut();
    runUntil(1.7);
    EXPECT_EQ(actions, 0);
    runUntil(1.9);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(backHandled, 1);
    EXPECT_EQ(panel->container()->frame().x(), 481);
    EXPECT_EQ(panel->border()->frame().x(), -22);
    EXPECT_EQ(panel->backButton()->frame().y(), -60);
    runUntil(3);
    EXPECT_EQ(actions, 1);
}

TEST_F(SlideInViewTest, HiddenBackButtonTakesNoTaps) {
    panel->animateIn();
    runUntil(1);
    panel->hideBackButton();
    tapBack();
    runUntil(2);
    EXPECT_EQ(backHandled, 0);
    EXPECT_FALSE(panel->isLeaving());
}

TEST_F(SlideInViewTest, ActionMayDropThePanel) {
    panel = SlideInView::create([this](SlideInView&) {
        ++actions;
        // The panel was added last, so back() is this one and not the panel from SetUp, which is
        // still in the window.
        window->subviews().back()->removeFromSuperview();
    });
    window->addSubview(panel);
    std::weak_ptr<SlideInView> weak = panel;
    panel->animateOut();
    // Now the window holds the panel, and the action takes it out from there. The panel therefore
    // loses its owner while its own callback is running, and must be gone afterwards.
    panel.reset();
    runUntil(1);
    EXPECT_EQ(actions, 1);
    EXPECT_TRUE(weak.expired());
}

} // namespace
