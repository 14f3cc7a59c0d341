/*
 * Checks how a window turns finger input into touch callbacks: which view is hit, who keeps the
 * touch while it moves, how taps are counted, and when a touch is cancelled or held back by a
 * scroll view. Tests push touches into a Window, move the fixture's clock with step, and compare
 * the logs of probe views with the expected order. Tap series and the scroll view's delay depend
 * on time, so the pauses between touches are part of each test and can't be shortened freely.
 */
#include "platform/ui/control.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/window.h"
#include "support/ui_fixture.h"

#include <string>
#include <vector>

using namespace platform::ui;

namespace {

/// Records the touch callbacks it gets (and keeps them to itself).
class Probe : public View {
public:
    using View::View;
    std::vector<std::string> log;
    // Gets one entry for each began, moved and ended callback but none for a cancel, so a whole
    // tap adds two entries, and this list can be shorter than the log.
    std::vector<int> taps;
    void touchesBegan(const TouchSet& t, const Event&) override {
        log.push_back("began");
        taps.push_back(t.front()->tapCount());
    }
    void touchesMoved(const TouchSet& t, const Event&) override {
        log.push_back("moved");
        taps.push_back(t.front()->tapCount());
    }
    void touchesEnded(const TouchSet& t, const Event&) override {
        log.push_back("ended");
        taps.push_back(t.front()->tapCount());
    }
    void touchesCancelled(const TouchSet&, const Event&) override { log.push_back("cancelled"); }
};

class TouchTest : public ui_test::UiFixture {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>();
    // Time passes only while the finger is down. The gap to the next tap is up to the caller, and
    // the tap count depends on it.
    void tap(Point p, double hold = 0.05) {
        window->touchDown(p);
        step(hold);
        window->touchUp(p);
    }
};

TEST_F(TouchTest, HitTestSkipsHiddenTransparentAndNonInteractiveViews) {
    auto back = std::make_shared<Probe>(Rect(0, 0, 200, 200));
    auto front = std::make_shared<Probe>(Rect(50, 50, 100, 100));
    window->addSubview(back);
    back->addSubview(front);
    struct Case {
        const char* what;
        std::function<void()> change;
        View* expected;
    };
    // The point tested, {100, 100}, lies inside both views, so whatever rules out the front view
    // should uncover the back one. Turning interaction off on the back view takes its child out
    // too, and only the window is left.
    const Case cases[] = {
        {"front on top", [] {}, front.get()},
        {"hidden", [&] { front->setHidden(true); }, back.get()},
        {"alpha below 0.01", [&] { front->setAlpha(0.005f); }, back.get()},
        {"alpha 0.01 still hit", [&] { front->setAlpha(0.01f); }, front.get()},
        {"interaction off", [&] { front->setUserInteractionEnabled(false); }, back.get()},
        {"parent interaction off hides children", [&] { back->setUserInteractionEnabled(false); },
         window.get()},
    };
    for (const auto& c : cases) {
        // The cases share the same two views, so each starts from a clean state. Without this, the
        // front view hidden by the second case would still be hidden when the fourth expects to
        // hit it.
        front->setHidden(false);
        front->setAlpha(1);
        front->setUserInteractionEnabled(true);
        back->setUserInteractionEnabled(true);
        c.change();
        EXPECT_EQ(window->hitTest({100, 100}, nullptr), c.expected) << c.what;
    }
}

TEST_F(TouchTest, ParentBoundsAreTestedFirstAndTransformsUseModelValues) {
    auto parent = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto child = std::make_shared<Probe>(Rect(80, 80, 100, 100)); // sticks out of its parent
    window->addSubview(parent);
    parent->addSubview(child);
    EXPECT_EQ(window->hitTest({90, 90}, nullptr), child.get());
    EXPECT_EQ(window->hitTest({150, 150}, nullptr), window.get()); // outside the parent: not tested
    // A rotated view is hit where it is drawn.
    auto bar = std::make_shared<Probe>(Rect(200, 150, 200, 20));
    window->addSubview(bar);
    // The bar is centred at (300, 160), so a quarter turn makes it cover x 290 to 310 and y 60 to
    // 260. The first point below lies only in the turned shape, the second only in the original
    // frame.
    bar->setTransform(AffineTransform::rotation(float(M_PI / 2)));
    EXPECT_EQ(window->hitTest({300, 200}, nullptr), bar.get());
    EXPECT_EQ(window->hitTest({380, 160}, nullptr), window.get());
    // Hit testing ignores an animation in flight: the model position counts.
    View::animate(1, [&] { bar->setCenter({50, 300}); });
    // Only a tenth of the one-second animation has run, so the bar is not yet drawn at its target,
    // though its centre already has the final value.
    step(0.1);
    EXPECT_EQ(window->hitTest({50, 300}, nullptr), bar.get());
}

TEST_F(TouchTest, TheHitViewGetsTheWholeTouchAndTapCountsRise) {
    auto a = std::make_shared<Probe>(Rect(0, 0, 100, 100));
    auto b = std::make_shared<Probe>(Rect(200, 0, 100, 100));
    window->addSubview(a);
    window->addSubview(b);
    window->touchDown({50, 50});
    window->touchMove({250, 50}); // over b now: still a's touch
    window->touchUp({250, 50});
    EXPECT_EQ(a->log, (std::vector<std::string>{"began", "moved", "ended"}));
    EXPECT_TRUE(b->log.empty());
    EXPECT_EQ(a->taps, (std::vector<int>{1, 0, 0})); // moved past the tap radius: 0

    a->taps.clear();
    // Leaves a pause longer than the 0.3 s limit, so that nothing from the touch above can join
    // the series that starts here.
    step(1);
    tap({50, 50});
    step(0.2);
    tap({55, 52}); // within 0.3 s and 10 points
    step(0.2);
    tap({50, 50});
    step(0.4);
    tap({50, 50}); // too late: a new series
    step(0.1);
    // Only 0.1 s has passed, so time would allow a second tap; the distance of about 42 points is
    // what breaks the series.
    tap({80, 80}); // too far: a new series
    // Each tap logs its count at began and again at ended, so the five counts 1, 2, 3, 1, 1 come
    // out as ten entries.
    EXPECT_EQ(a->taps, (std::vector<int>{1, 1, 2, 2, 3, 3, 1, 1, 1, 1}));
}

TEST_F(TouchTest, ControlSendsEventsInOrderAdded) {
    auto button = std::make_shared<Control>(Rect(10, 10, 100, 40));
    window->addSubview(button);
    std::vector<std::string> log;
    button->addTarget(
        nullptr, [&](Control&) { log.push_back("first up"); }, ControlEventTouchUpInside);
    // This action is registered under the address of log, the others under null. That key lets
    // removeTarget take this one away later and leave the rest.
    button->addTarget(
        &log, [&](Control&) { log.push_back("down"); }, ControlEventTouchDown);
    button->addTarget(
        nullptr, [&](Control&) { log.push_back("second up"); }, ControlEventTouchUpInside);
    button->addTarget(
        nullptr, [&](Control&) { log.push_back("outside"); }, ControlEventTouchUpOutside);
    window->touchDown({20, 20});
    EXPECT_TRUE(button->isHighlighted());
    window->touchUp({20, 20});
    EXPECT_FALSE(button->isHighlighted());
    // "down" comes first although it was added second, since the press happens before the release.
    // Order of adding decides only among actions for the same event.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "first up", "second up"}));
    log.clear();
    button->removeTarget(&log);
    window->touchDown({20, 20});
    // The button spans x 10 to 110 and y 10 to 50, so this is far outside it. The highlight goes
    // off during the move, and the release counts as outside, so neither "up" action runs.
    window->touchMove({400, 300});
    EXPECT_FALSE(button->isHighlighted());
    window->touchUp({400, 300});
    EXPECT_EQ(log, (std::vector<std::string>{"outside"}));
}

// Adds a 200 by 200 scroll view over content 1000 high, which leaves 800 points to scroll
// vertically and none sideways. The probe fills the content, so touches hit it and the scroll view
// has to take them away once they turn into a drag.
class ScrollTouchTest : public TouchTest {
protected:
    std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>(Rect(0, 0, 200, 200));
    std::shared_ptr<Probe> content = std::make_shared<Probe>(Rect(0, 0, 200, 1000));
    void SetUp() override {
        TouchTest::SetUp();
        window->addSubview(scroll);
        scroll->addSubview(content);
        scroll->setContentSize({200, 1000});
    }
};

TEST_F(ScrollTouchTest, DraggingCancelsTheContentTouch) {
    // With the delay off the content gets "began" at once, so there is a touch to cancel when the
    // drag starts.
    scroll->setDelaysContentTouches(false);
    window->touchDown({100, 150});
    step(0.01);
    window->touchMove({100, 145}); // within the slop: the content still has it
    step(0.01);
    // The finger is now 30 points from where it went down, past the slop. The content hears
    // "cancelled" in place of a second "moved", and nothing of the later move and release.
    window->touchMove({100, 120});
    step(0.01);
    window->touchMove({100, 100});
    window->touchUp({100, 100});
    EXPECT_EQ(content->log, (std::vector<std::string>{"began", "moved", "cancelled"}));
    // The finger moves up 50 points in all, and an upward drag raises the offset. The check asks
    // for more than 40 of them, not for an exact figure.
    EXPECT_GT(scroll->contentOffset().y, 40);
}

TEST_F(ScrollTouchTest, DelayedContentTouchesAndQuickTaps) {
    // A quick tap reaches the content whole, at the release.
    window->touchDown({100, 100});
    // This is shorter than the delay, so the press is still held back. The release then hands over
    // "began" and "ended" together.
    step(0.05);
    EXPECT_TRUE(content->log.empty());
    window->touchUp({100, 100});
    EXPECT_EQ(content->log, (std::vector<std::string>{"began", "ended"}));
    content->log.clear();
    // A held touch reaches it after the delay.
    step(1);
    window->touchDown({100, 100});
    // The delay ends somewhere between 0.1 and 0.2 s: the content has heard nothing after this
    // step and has its "began" after the next.
    step(0.1);
    EXPECT_TRUE(content->log.empty());
    step(0.1);
    EXPECT_EQ(content->log, (std::vector<std::string>{"began"}));
    window->touchUp({100, 100});
    // Cleared after the release, so that the "ended" of this touch is not mistaken for part of the
    // drag below.
    content->log.clear();
    // A drag that starts within the delay never shows the content anything.
    step(1);
    window->touchDown({100, 150});
    step(0.02);
    window->touchMove({100, 100});
    // Waits well past the delay with the finger still down. The held-back press must be dropped
    // when the drag starts, or it would turn up here late.
    step(0.3);
    window->touchUp({100, 100});
    EXPECT_TRUE(content->log.empty());
}

} // namespace

namespace {

/// A scroll view that, like the option switch's, watches its own touches.
class WatchingScroll : public ScrollView {
public:
    using ScrollView::ScrollView;
    std::vector<std::string> log;
    // Each override logs first and then passes the call on, so the scroll view's own handling
    // stays in place while it is being watched.
    void touchesBegan(const TouchSet& t, const Event& e) override {
        log.push_back("began");
        ScrollView::touchesBegan(t, e);
    }
    void touchesEnded(const TouchSet& t, const Event& e) override {
        log.push_back("ended");
        ScrollView::touchesEnded(t, e);
    }
    void touchesCancelled(const TouchSet& t, const Event& e) override {
        log.push_back("cancelled");
        ScrollView::touchesCancelled(t, e);
    }
};

TEST_F(TouchTest, ScrollViewHitDirectlyEndsTapsButCancelsDrags) {
    auto scroll = std::make_shared<WatchingScroll>(Rect(0, 0, 100, 40));
    // The content is 90 points wider than the view, so 90 is the largest offset it can scroll to.
    scroll->setContentSize({190, 40});
    scroll->setPagingEnabled(true);
    window->addSubview(scroll);
    tap({50, 20});
    EXPECT_EQ(scroll->log, (std::vector<std::string>{"began", "ended"}));
    scroll->log.clear();
    step(1);
    window->touchDown({80, 20});
    step(0.02);
    window->touchMove({60, 20});
    step(0.02);
    window->touchMove({40, 20});
    window->touchUp({40, 20});
    EXPECT_EQ(scroll->log, (std::vector<std::string>{"began", "cancelled"}));
    EXPECT_TRUE(scroll->isDecelerating()); // the drag still scrolls: it settles on the last page
    runUntil(clock.now() + 3);
    // A full second page would start at 100, but the content ends at 190, so paging settles at 190
    // - 100 = 90.
    EXPECT_EQ(scroll->contentOffset().x, 90);
}

} // namespace

namespace {

/// Records when each of its touch callbacks happened by the touch's own clock.
class TimedProbe : public Probe {
public:
    using Probe::Probe;
    // Filled in the same three callbacks as taps, so entries with the same index in the two lists
    // belong to the same event. A cancel adds to neither.
    std::vector<double> times;
    void touchesBegan(const TouchSet& t, const Event& e) override {
        Probe::touchesBegan(t, e);
        times.push_back(t.front()->timestamp());
    }
    void touchesMoved(const TouchSet& t, const Event& e) override {
        Probe::touchesMoved(t, e);
        times.push_back(t.front()->timestamp());
    }
    void touchesEnded(const TouchSet& t, const Event& e) override {
        Probe::touchesEnded(t, e);
        times.push_back(t.front()->timestamp());
    }
};

TEST_F(TouchTest, AFingerGoingDownTakesTheTouchAndTheFingerItTookItFromIsHeardNoMore) {
    auto game = std::make_shared<Probe>(Rect(0, 0, 240, 320));
    auto button = std::make_shared<Control>(Rect(300, 100, 100, 60));
    window->addSubview(game);
    window->addSubview(button);
    std::vector<std::string> actions;
    const std::pair<unsigned, const char*> events[] = {{ControlEventTouchDown, "down"},
                                                       {ControlEventTouchUpInside, "up inside"},
                                                       {ControlEventTouchUpOutside, "up outside"},
                                                       {ControlEventTouchDragExit, "drag exit"},
                                                       {ControlEventTouchCancel, "cancel"}};
    // The copy "name = name" is needed because a structured binding can't be captured directly in
    // C++17. The actions vector is captured by reference and outlives the touches sent below.
    for (const auto& [event, name] : events)
        button->addTarget(this, [&actions, name = name](Control&) { actions.push_back(name); }, event);

    window->touchDown({100, 100}, 1); // aiming with one finger
    step(0.05);
    // The last argument tells the fingers apart. Finger 2 goes down while finger 1 is still held,
    // which cancels the game's touch and starts one on the button.
    window->touchDown({350, 130}, 2); // a tap on the button with another
    EXPECT_EQ(game->log, (std::vector<std::string>{"began", "cancelled"}));
    // This point is outside the button. If finger 1 were still followed, its release would end the
    // button's touch early with "up outside" and the tap would be lost.
    window->touchMove({110, 100}, 1);
    window->touchUp({110, 100}, 1); // the first finger lifts: its touch is over already
    EXPECT_EQ(actions, (std::vector<std::string>{"down"}));
    step(0.05);
    window->touchUp({350, 130}, 2);
    EXPECT_EQ(actions, (std::vector<std::string>{"down", "up inside"}));
    EXPECT_EQ(game->log, (std::vector<std::string>{"began", "cancelled"})) << "nothing more for the first finger";
}

TEST_F(TouchTest, TouchesCarryTheTimesTheirEventsHappened) {
    auto probe = std::make_shared<TimedProbe>(Rect(0, 0, 480, 320));
    window->addSubview(probe);
    // Moves the clock to 10 so that the times given below, around 9.6, lie in the past.
    step(10);
    // Events that waited for a late pass: handled together, they keep the times they happened.
    window->touchDown({10, 10}, 0, 9.60);
    window->touchMove({12, 10}, 0, 9.60); // the same time as the last change: still after it
    window->touchUp({12, 10}, 0, 9.65);
    // A time in the future is brought back to the present, 10.0. That is 0.35 s after the release
    // at 9.65 and over the 0.3 s limit, so the tap count starts again at 1 although the place is
    // the same.
    window->touchDown({12, 10}, 0, 12.0); // not yet happened: now, 0.35 s after the first tap ended
    // Without a given time the event happens now, which is again 10.0, so it too is moved slightly
    // later to stay behind the press.
    window->touchUp({12, 10});
    ASSERT_EQ(probe->times.size(), 5u);
    EXPECT_DOUBLE_EQ(probe->times[0], 9.60);
    EXPECT_GT(probe->times[1], 9.60);
    // The shift that keeps equal times in order is tiny, under 0.0001 s, so it can't upset the
    // timing of taps.
    EXPECT_LT(probe->times[1], 9.6001);
    EXPECT_DOUBLE_EQ(probe->times[2], 9.65);
    EXPECT_DOUBLE_EQ(probe->times[3], 10.0);
    EXPECT_GT(probe->times[4], 10.0);
    EXPECT_EQ(probe->taps, (std::vector<int>{1, 1, 1, 1, 1})) << "two taps further apart than a series";
}

TEST_F(TouchTest, AViewThatLeavesTheWindowHearsItsTouchCancelledEvenWhenItIsBack) {
    auto game = std::make_shared<Probe>(Rect(0, 0, 480, 320));
    window->addSubview(game);
    window->touchDown({100, 100});
    game->removeFromSuperview(); // a screen goes over it
    window->addSubview(game);    // and leaves again before the finger lifts
    // The game is back under the finger, so position alone would let the move and the release
    // through. The touch ended when the view left the window, and adding the same view again does
    // not revive it.
    window->touchMove({120, 100});
    window->touchUp({120, 100});
    EXPECT_EQ(game->log, (std::vector<std::string>{"began", "cancelled"}));
    game->log.clear();
    tap({100, 100});
    EXPECT_EQ(game->log, (std::vector<std::string>{"began", "ended"})) << "the next touch is whole";
}

} // namespace
