/*
 * Checks view animations by moving a test clock by hand and comparing what is shown with the model
 * at chosen times. A typical test opens a block with View::beginAnimations, sets its timing,
 * changes view properties and closes it with commitAnimations. The clock is then moved and the run
 * loop passed, after which the shown values and the delegate's log are compared. Setting a
 * property changes the model at once, so progress has to be read through presentation(). Blocks
 * nest, so each begin needs its own commit.
 */
#include "platform/ui/animator.h"
#include "platform/ui/layer.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "support/ui_fixture.h"

#include <cmath>
#include <string>
#include <vector>

using namespace platform::ui;

namespace {

struct Recorder : AnimationDelegate {
    std::vector<std::string> log;
    void animationWillStart(const std::string& name, const std::any&) override {
        log.push_back("start " + name);
    }
    void animationDidStop(const std::string& name, bool finished, const std::any& context) override {
        // The type is compared first because any_cast to int throws for a context of another type.
        // An empty context and one that is not an int are both logged as "-".
        std::string ctx = context.has_value() && context.type() == typeid(int)
                              ? std::to_string(std::any_cast<int>(context))
                              : "-";
        log.push_back("stop " + name + (finished ? " yes " : " no ") + ctx);
    }
};

class AnimationTest : public ui_test::UiFixture {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<View> view = std::make_shared<View>(Rect(0, 0, 100, 50));
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    // The base fixture is set up first, then the view joins the window, since leaving a window
    // drops a view's animations.
    void SetUp() override {
        UiFixture::SetUp();
        window->addSubview(view);
    }
    // Reads the value on screen; view->center() would give the target as soon as it is set.
    float shownX() const { return view->presentation().center.x; }
};

// The table can be checked by symmetry: ease-out mirrors ease-in, so the values at 0.5 add up to 1
// (0.3153 + 0.6847), as do those of ease-in-out at 0.25 and 0.75 (0.1291 + 0.8709).
TEST_F(AnimationTest, CurvesAtChosenFractions) {
    struct Case {
        AnimationCurve curve;
        float t, expected;
    };
    // Reference values of the cubic Béziers (0.42,0,1,1), (0,0,0.58,1) and (0.42,0,0.58,1).
    const Case cases[] = {
        {AnimationCurve::Linear, 0.25f, 0.25f},      {AnimationCurve::EaseIn, 0.5f, 0.3153f},
        {AnimationCurve::EaseOut, 0.5f, 0.6847f},    {AnimationCurve::EaseInOut, 0.5f, 0.5f},
        {AnimationCurve::EaseInOut, 0.25f, 0.1291f}, {AnimationCurve::EaseInOut, 0.75f, 0.8709f},
        {AnimationCurve::EaseIn, 0.0f, 0.0f},        {AnimationCurve::EaseOut, 1.0f, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(animationCurveValue(c.curve, c.t), c.expected, 2e-3) << int(c.curve) << " at " << c.t;
}

TEST_F(AnimationTest, ModelChangesAtOncePresentationFollowsDelayAndCurve) {
    view->setCenter({0, 0});
    View::beginAnimations("move");
    View::setAnimationDuration(1.0);
    View::setAnimationDelay(0.5);
    View::setAnimationCurve(AnimationCurve::Linear);
    view->setCenter({100, 0});
    View::commitAnimations();
    EXPECT_EQ(view->center().x, 100); // the model value is set at once
    struct Row {
        double t;
        float x;
    };
    // The motion runs from 0.5 to 1.5 s. At 0.75 s a quarter of the duration has passed, which
    // gives 25; before 0.5 s the old value 0 stays shown although the model is already 100.
    const Row rows[] = {{0.0, 0},  {0.4, 0},   {0.5, 0},   {0.75, 25},
                        {1.0, 50}, {1.25, 75}, {1.5, 100}, {2.0, 100}};
    for (const auto& row : rows) {
        clock.set(row.t);
        RunLoop::main().runPass();
        EXPECT_NEAR(shownX(), row.x, 1e-3) << "at " << row.t;
    }
    EXPECT_FALSE(view->hasAnimations());
}

TEST_F(AnimationTest, CurveAppliesToPresentedValue) {
    View::beginAnimations("fade");
    View::setAnimationDuration(2.0);
    View::setAnimationCurve(AnimationCurve::EaseOut);
    view->setAlpha(0);
    View::commitAnimations();
    step(1.0);
    // Half of the 2 s has passed, where ease-out has covered 0.6847 of the way from 1 to 0.
    EXPECT_NEAR(view->presentation().alpha, 1 - 0.6847f, 2e-3);
}

// The outer block changes no property itself, yet it reports its end, with its context 7, only
// once both inner blocks have ended.
TEST_F(AnimationTest, NestedBlocksReportAfterTheirInnerBlocks) {
    View::beginAnimations("outer", 7);
    View::setAnimationDelegate(recorder);
    View::beginAnimations("short");
    View::setAnimationDelegate(recorder);
    View::setAnimationDuration(0.5);
    view->setAlpha(0.5f);
    View::commitAnimations();
    View::beginAnimations("long");
    View::setAnimationDelegate(recorder);
    View::setAnimationDuration(1.0);
    View::setAnimationDelay(0.25);
    view->setCenter({10, 10});
    View::commitAnimations();
    // Closes the outer block; the commit before it closed "long".
    View::commitAnimations();
    step(0);
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"start outer", "start short", "start long"}));
    recorder->log.clear();
    runUntil(0.5);
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"stop short yes -"}));
    // "long" ends at 0.25 + 1.0 = 1.25 s, so at 1.2 s neither it nor the outer block may have
    // reported.
    runUntil(1.2);
    EXPECT_EQ(recorder->log.size(), 1u);
    runUntil(1.25);
    EXPECT_EQ(recorder->log,
              (std::vector<std::string>{"stop short yes -", "stop long yes -", "stop outer yes 7"}));
}

// A second block animating the same property takes over from the first, which then stops with
// finished false and its own context.
TEST_F(AnimationTest, ReplacedAnimationReportsNotFinished) {
    View::beginAnimations("first", 1);
    View::setAnimationDelegate(recorder);
    View::setAnimationDuration(1.0);
    view->setCenter({100, 0});
    View::commitAnimations();
    step(0.5);
    View::beginAnimations("second", 2);
    View::setAnimationDelegate(recorder);
    View::setAnimationDuration(1.0);
    view->setCenter({200, 0});
    View::commitAnimations();
    step(0);
    // The order matters: the new animation's start is reported before the replaced one's stop.
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"start first", "start second", "stop first no 1"}));
    runUntil(1.5);
    EXPECT_EQ(recorder->log.back(), "stop second yes 2");
}

// Setting a property outside a block ends its animation. The new value is shown without waiting
// for a pass, while the delegate's log is checked after one.
TEST_F(AnimationTest, DirectSetCancelsRunningAnimation) {
    View::beginAnimations("a");
    View::setAnimationDelegate(recorder);
    View::setAnimationDuration(1.0);
    view->setAlpha(0);
    View::commitAnimations();
    step(0.2);
    view->setAlpha(1);
    EXPECT_EQ(view->presentation().alpha, 1);
    step(0);
    EXPECT_EQ(recorder->log.back(), "stop a no -");
}

// The second move starts halfway through the first. From the current state it runs 50 to 0 and
// shows 25 after half its time; otherwise it jumps to the first move's target and runs 100 to 0,
// showing 50.
TEST_F(AnimationTest, BeginsFromCurrentStateOrFromOldTarget) {
    for (bool fromCurrent : {false, true}) {
        view->setCenter({0, 0});
        step(0);
        View::beginAnimations("first");
        View::setAnimationDuration(1.0);
        View::setAnimationCurve(AnimationCurve::Linear);
        view->setCenter({100, 0});
        View::commitAnimations();
        step(0.5); // shown at 50
        View::beginAnimations("second");
        View::setAnimationDuration(1.0);
        View::setAnimationCurve(AnimationCurve::Linear);
        View::setAnimationBeginsFromCurrentState(fromCurrent);
        view->setCenter({0, 0});
        View::commitAnimations();
        step(0);
        EXPECT_NEAR(shownX(), fromCurrent ? 50 : 100, 1e-3) << fromCurrent;
        step(0.5);
        EXPECT_NEAR(shownX(), fromCurrent ? 25 : 50, 1e-3) << fromCurrent;
        // Carries the second move past its end, so the next round starts with nothing running.
        runUntil(clock.now() + 1);
    }
}

// One repeat is a forward and a backward leg of 1 s each, so two repeats take 4 s.
TEST_F(AnimationTest, RepeatWithAutoreverse) {
    View::beginAnimations("pulse");
    View::setAnimationDelegate(recorder);
    View::setAnimationDuration(1.0);
    View::setAnimationCurve(AnimationCurve::Linear);
    View::setAnimationRepeatCount(2);
    View::setAnimationRepeatAutoreverses(true);
    view->setAlpha(0);
    View::commitAnimations();
    struct Row {
        double t;
        float alpha;
    };
    // At 1.25 s the backward leg is a quarter done, so alpha has risen from 0 to 0.25. At 4.0 s
    // the last backward leg has ended at 1, but with the animation over the model's 0 is shown.
    const Row rows[] = {{0.5, 0.5f}, {1.0, 0.f},  {1.25, 0.25f}, {2.0, 1.f},
                        {2.5, 0.5f}, {3.5, 0.5f}, {4.0, 0.f}};
    for (const auto& row : rows) {
        clock.set(row.t);
        RunLoop::main().runPass();
        EXPECT_NEAR(view->presentation().alpha, row.alpha, 1e-3) << "at " << row.t;
    }
    EXPECT_EQ(recorder->log.back(), "stop pulse yes -");
}

// With an infinite count the animation stays attached and no stop is reported, even after 100 s,
// or 200 rounds of 0.5 s.
TEST_F(AnimationTest, EndlessRepeatNeverStops) {
    View::beginAnimations("forever");
    View::setAnimationDelegate(recorder);
    View::setAnimationDuration(0.5);
    View::setAnimationRepeatCount(INFINITY);
    view->setAlpha(0);
    View::commitAnimations();
    runUntil(100, 0.5);
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"start forever"}));
    EXPECT_TRUE(view->hasAnimations());
}

// A block without changes still reports start and stop, but on the next pass and not from within
// commitAnimations. A view taken out of its window loses its animations at once, and their block
// reports finished false.
TEST_F(AnimationTest, EmptyBlockReportsOnNextPassAndLeavingWindowDrops) {
    View::beginAnimations("empty");
    View::setAnimationDelegate(recorder);
    View::commitAnimations();
    EXPECT_TRUE(recorder->log.empty());
    step(0);
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"start empty", "stop empty yes -"}));
    recorder->log.clear();

    View::beginAnimations("gone");
    View::setAnimationDelegate(recorder);
    View::setAnimationDuration(1);
    view->setCenter({3, 3});
    View::commitAnimations();
    step(0.1);
    view->removeFromSuperview();
    EXPECT_FALSE(view->hasAnimations());
    step(0);
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"start gone", "stop gone no -"}));
}

// The screen is never put in a window, so no removal from one can end the animations here. What
// counts is whether anything besides the animation still holds the view.
TEST_F(AnimationTest, AnEndlessAnimationOnAViewNobodyHoldsIsDroppedAndTheViewFreed) {
    // A screen builds its views before it is shown: a glow started there must not pulse forever,
    // holding its views, once the screen is gone. A view someone still holds keeps pulsing.
    auto screen = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto glow = std::make_shared<View>(Rect(0, 0, 10, 10));
    auto child = std::make_shared<View>(Rect(0, 0, 5, 5));
    auto kept = std::make_shared<View>(Rect(0, 0, 5, 5));
    glow->addSubview(child);
    screen->addSubview(glow);
    View::beginAnimations("pulse");
    View::setAnimationDelegate(recorder);
    View::setAnimationDuration(0.5);
    View::setAnimationRepeatCount(INFINITY);
    glow->setAlpha(0);
    child->setAlpha(0);
    kept->setAlpha(0);
    View::commitAnimations();
    step(0.1);

    // Weak pointers watch the views without holding them. The screen also owns glow, and glow owns
    // child, so all three strong pointers have to go.
    std::weak_ptr<View> goneGlow = glow, goneChild = child;
    glow.reset();
    child.reset();
    screen.reset();
    for (int i = 0; i < 3; ++i)
        step(0.1);
    EXPECT_TRUE(goneGlow.expired());
    EXPECT_TRUE(goneChild.expired());
    EXPECT_TRUE(kept->hasAnimations()) << "a view still held goes on pulsing";
    // No stop is logged because kept, animated by the same block, is still pulsing.
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"start pulse"}));
}

// The completion handler opens a new animation while the first is being finished. The second
// starts at 0.2 s and ends at 0.4 s, so ends goes from 1 to 2.
TEST_F(AnimationTest, FollowUpStartedInDidStopRuns) {
    int ends = 0;
    View::animate(
        0.2, [&] { view->setAlpha(0); },
        [&](bool finished) {
            EXPECT_TRUE(finished);
            ++ends;
            View::animate(
                0.2, [&] { view->setAlpha(1); }, [&](bool) { ++ends; });
        });
    runUntil(0.2);
    EXPECT_EQ(ends, 1);
    runUntil(0.4);
    EXPECT_EQ(ends, 2);
}

// The angle is -150 degrees, so halfway to the identity it is -75. The scale check tells a turn
// from a blend of the matrices: averaging the two would give the same angle but shrink the view to
// cos 75°, about 0.26.
TEST_F(AnimationTest, RotationAnimatesAsATurn) {
    view->setTransform(AffineTransform::rotation(-2.6179938f));
    View::beginAnimations("swing");
    View::setAnimationDuration(1);
    View::setAnimationCurve(AnimationCurve::Linear);
    view->setTransform(AffineTransform::identity());
    View::commitAnimations();
    step(0.5);
    auto parts = view->presentation().transform.decompose();
    EXPECT_NEAR(parts.angle, -2.6179938f / 2, 1e-3);
    EXPECT_NEAR(parts.sx, 1, 1e-4);
}

// A keyed animation is added to the layer directly and leaves the model transform alone. After
// 3.75 of 15 s a quarter turn is shown.
TEST_F(AnimationTest, KeyedSpinAndFreeze) {
    KeyedAnimation spin;
    spin.keyPath = "transform.rotation";
    spin.from = 0;
    spin.to = float(2 * M_PI);
    spin.duration = 15;
    spin.repeatCount = INFINITY;
    view->layer().addAnimation(spin, "spin");
    step(3.75);
    EXPECT_NEAR(view->layer().presentationTransform().decompose().angle, float(M_PI / 2), 1e-3);
    // Freezing: copy the shown transform into the model, then remove the animation.
    view->layer().setTransform(view->layer().presentationTransform());
    // Must follow the copy: once the spin is removed the model is what is shown, so removing it
    // first would lose the angle.
    view->layer().removeAnimation("spin");
    step(1);
    EXPECT_NEAR(view->presentation().transform.decompose().angle, float(M_PI / 2), 1e-3);
}

// The frame is animated as bounds and center. Halfway, the width is between 100 and 200, at 150,
// and center x between 50 and 200, at 125, while frame() already gives the target.
TEST_F(AnimationTest, FrameAnimatesCenterAndSize) {
    View::beginAnimations("grow");
    View::setAnimationDuration(1);
    View::setAnimationCurve(AnimationCurve::Linear);
    view->setFrame(Rect(100, 100, 200, 100));
    View::commitAnimations();
    step(0.5);
    auto p = view->presentation();
    EXPECT_NEAR(p.bounds.width(), 150, 1e-3);
    EXPECT_NEAR(p.center.x, (50 + 200) / 2.f, 1e-3);
    EXPECT_EQ(view->frame(), Rect(100, 100, 200, 100));
}

} // namespace
