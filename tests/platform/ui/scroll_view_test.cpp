#include "platform/ui/scroll_view.h"
#include "platform/ui/window.h"
#include "support/ui_fixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace platform::ui;

namespace {

struct ScrollLog : ScrollViewDelegate {
    std::vector<std::string> log;
    void add(const std::string& s) {
        if (s == "scroll" && !log.empty() && log.back() == "scroll")
            return; // runs of didScroll count once
        log.push_back(s);
    }
    void scrollViewDidScroll(ScrollView&) override { add("scroll"); }
    void scrollViewWillBeginDragging(ScrollView&) override { add("willBeginDragging"); }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
        add(decelerate ? "didEndDragging yes" : "didEndDragging no");
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { add("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { add("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { add("didEndScrollingAnimation"); }
};

class ScrollViewTest : public ui_test::UiFixture {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>(Rect(0, 0, 200, 200));
    std::shared_ptr<ScrollLog> delegate = std::make_shared<ScrollLog>();
    void SetUp() override {
        UiFixture::SetUp();
        window->addSubview(scroll);
        scroll->setDelegate(delegate);
    }
    /// Drags vertically from y0 to y1 in `steps` moves, 1/60 s apart, and releases.
    void drag(Point from, Point to, int steps = 6) {
        window->touchDown(from);
        for (int i = 1; i <= steps; ++i) {
            step(1.0 / 60);
            window->touchMove(from + (to - from) * (float(i) / steps));
        }
        window->touchUp(to);
    }
    void settle(double seconds = 5) { runUntil(clock.now() + seconds); }
};

TEST_F(ScrollViewTest, FlickDeceleratesWithCallbacksInOrder) {
    scroll->setContentSize({200, 2000});
    drag({100, 180}, {100, 60});
    float released = scroll->contentOffset().y;
    EXPECT_NEAR(released, 120, 0.5);
    settle();
    EXPECT_EQ(delegate->log,
              (std::vector<std::string>{"willBeginDragging", "scroll", "didEndDragging yes",
                                        "willBeginDecelerating", "scroll", "didEndDecelerating"}));
    // 120 points in 0.1 s is 1200 points/s; at 0.998 per ms it coasts about v / (1000 ln(1/0.998)) = 600.
    EXPECT_NEAR(scroll->contentOffset().y - released, 600, 15);
    EXPECT_FALSE(scroll->isDecelerating());
}

TEST_F(ScrollViewTest, SlowReleaseDoesNotDecelerate) {
    scroll->setContentSize({200, 2000});
    window->touchDown({100, 150});
    step(0.1);
    window->touchMove({100, 100});
    step(0.5); // held still
    window->touchMove({100, 100});
    step(0.2);
    window->touchUp({100, 100});
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"willBeginDragging", "scroll", "didEndDragging no"}));
    EXPECT_EQ(scroll->contentOffset().y, 50);
}

TEST_F(ScrollViewTest, BouncesBackFromTheEdgesAndStopsAtThemWithoutBounce) {
    scroll->setContentSize({200, 400});
    drag({100, 20}, {100, 120}); // pulls past the top: rubber band at half rate
    EXPECT_NEAR(scroll->contentOffset().y, -50, 0.5);
    settle();
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_EQ(delegate->log.back(), "didEndDecelerating");

    scroll->setBounces(false);
    drag({100, 20}, {100, 120});
    EXPECT_EQ(scroll->contentOffset().y, 0);
    drag({100, 190}, {100, 10}); // a hard flick towards the end stops at it
    settle();
    EXPECT_EQ(scroll->contentOffset().y, 200);
}

// With a bounce limit neither a long pull nor a hard flick carries the content further past an end
// than the limit, and it still comes back to the end; a short pull feels as without one.
TEST_F(ScrollViewTest, ABounceLimitHoldsPullsAndFlicksPastTheEndsWithinIt) {
    scroll->setContentSize({200, 400});
    scroll->setBounceLimit(40);
    float furthest = 0;
    scroll->addContentOffsetObserver([&](Point now, Point) {
        furthest = std::max({furthest, -now.y, now.y - 200});
    });

    drag({100, 20}, {100, 40}); // a short pull past the top: nearly half of it, as without a limit
    EXPECT_GT(-scroll->contentOffset().y, 7);
    EXPECT_LE(-scroll->contentOffset().y, 10);
    settle();
    drag({100, 5}, {100, 195}, 30); // a long, slow pull
    EXPECT_LT(-scroll->contentOffset().y, 40);
    EXPECT_GT(-scroll->contentOffset().y, 20) << "it still gives";
    settle();
    EXPECT_EQ(scroll->contentOffset().y, 0);

    for (int flick = 0; flick < 3; ++flick) // hard flicks at the bottom end, one after another
        drag({100, 195}, {100, 5}, 3);
    settle();
    EXPECT_EQ(scroll->contentOffset().y, 200);
    EXPECT_LE(furthest, 40.01f);
    EXPECT_GT(furthest, 20);
}

TEST_F(ScrollViewTest, NegativeInsetsShrinkTheRange) {
    scroll->setContentSize({200, 1000});
    scroll->setContentInset({-180, 0, -180, 0});
    EXPECT_EQ(scroll->minimumContentOffset().y, 180);
    EXPECT_EQ(scroll->maximumContentOffset().y, 1000 - 180 - 200);
}

TEST_F(ScrollViewTest, PagingSettlesOnAPage) {
    scroll->setContentSize({600, 200});
    scroll->setPagingEnabled(true);
    // Drags in turn, each from where the last one settled.
    struct Case {
        float from, to;
        int steps;
        float page; ///< offset settled on
    };
    const Case cases[] = {
        {150, 100, 30, 0},  // slow, a quarter page: back to page 0
        {190, 40, 6, 200},  // a flick: the next page
        {100, 60, 2, 400},  // a short flick still turns one page
        {20, 180, 30, 200}, // slow drag back by 160 points from 400: nearest page is 200
    };
    int i = 0;
    for (const auto& c : cases) {
        delegate->log.clear();
        drag({c.from, 100}, {c.to, 100}, c.steps);
        settle();
        EXPECT_EQ(scroll->contentOffset().x, c.page) << "drag " << i;
        EXPECT_EQ(delegate->log.back(), "didEndDecelerating") << "drag " << i;
        ++i;
    }
}

TEST_F(ScrollViewTest, AnimatedOffsetReportsEachFrameThenEnds) {
    scroll->setContentSize({200, 1000});
    std::vector<float> seen;
    scroll->addContentOffsetObserver([&](Point now, Point old) {
        EXPECT_NE(now.y, old.y);
        seen.push_back(now.y);
    });
    scroll->setContentOffset({0, 300}, true);
    runUntil(0.15);
    EXPECT_GT(scroll->contentOffset().y, 0);
    EXPECT_LT(scroll->contentOffset().y, 300);
    runUntil(0.3);
    EXPECT_EQ(scroll->contentOffset().y, 300);
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"scroll", "didEndScrollingAnimation"}));
    EXPECT_GT(seen.size(), 5u);
    EXPECT_EQ(seen.back(), 300);
}

TEST_F(ScrollViewTest, DirectionalLockKeepsTheFirstAxis) {
    scroll->setContentSize({1000, 1000});
    scroll->setDirectionalLockEnabled(true);
    drag({100, 100}, {40, 80}); // mostly sideways
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_GT(scroll->contentOffset().x, 50);
}

} // namespace

// While content moves on its own it is shown on whole pixels (so its pictures map texel to pixel); where
// it comes to rest, or is caught by a touch, it is shown at the exact offset the motion reached.
TEST_F(ScrollViewTest, ContentMovingOnItsOwnShowsOnWholePixelsAndRestsExactly) {
    scroll->setContentSize({200, 4000});
    auto whole = [](float v) { return v == std::round(v); };
    std::vector<float> moving;
    scroll->addContentOffsetObserver([&](Point now, Point) {
        if (scroll->isDecelerating())
            moving.push_back(now.y);
    });

    drag({100, 180}, {100, 60}, 7); // 120 points in 7 sixtieths of a second
    settle();
    ASSERT_GT(moving.size(), 5u);
    for (std::size_t i = 0; i + 1 < moving.size(); ++i)
        EXPECT_TRUE(whole(moving[i])) << "step " << i << " at " << moving[i];
    const float rest = scroll->contentOffset().y;
    EXPECT_FALSE(whole(rest)) << rest; // a free deceleration stops between pixels
    EXPECT_EQ(moving.back(), rest);

    // Caught mid-flight: the content stays where the motion had taken it.
    moving.clear();
    drag({100, 180}, {100, 40}, 5);
    step(1.0 / 60);
    step(1.0 / 60);
    ASSERT_TRUE(scroll->isDecelerating());
    window->touchDown({100, 100});
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_FALSE(whole(scroll->contentOffset().y)) << scroll->contentOffset().y;
    window->touchUp({100, 100});

    // An animated scroll to a point between pixels: whole pixels on the way, the point at the end.
    std::vector<float> animated;
    scroll->addContentOffsetObserver([&](Point now, Point) { animated.push_back(now.y); });
    scroll->setContentOffset({0, 700.25f}, true);
    settle(1);
    ASSERT_GT(animated.size(), 5u);
    for (std::size_t i = 0; i + 1 < animated.size(); ++i)
        EXPECT_TRUE(whole(animated[i])) << "step " << i << " at " << animated[i];
    EXPECT_EQ(animated.back(), 700.25f);
}
