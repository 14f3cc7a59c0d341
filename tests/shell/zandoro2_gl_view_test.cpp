/*
 * Drives a Zandoro2GLView with a RecordingGame behind it and checks its frames, threads, frame
 * timer, screenshots and touches. The fixture keeps one view in a window; tests ask for frames
 * directly, through layout or by running the main run loop, then read the CallLog to see what the
 * game was asked to do and in what order. The physics thread belongs to the living view and a
 * second view is refused, so a test that needs another must first drop both the window's reference
 * and its own.
 */
#include "gameplay/touch.h"
#include "core/timer.h"
#include "platform/ui/run_loop.h"
#include "platform/ui/window.h"
#include "recording_game.h"
#include "shell/zandoro2_gl_view.h"
#include "support/gl_fixture.h"
#include "support/manual_clock.h"

#include <GLES/gl.h>
#include <chrono>
#include <cstdint>
#include <utility>

namespace shell_test {
namespace {

using platform::ui::RunLoop;
using Calls = std::vector<std::string>;

/// A game view in a window on the offscreen context, the main run loop on a hand-stepped clock, and a
/// recording game in place of the real one.
class GameViewTest : public test::GLFixture {
protected:
    void SetUp() override {
        GLFixture::SetUp();
        RunLoop::main().reset();
        RunLoop::main().setClock([this] { return m_now; });
        window = std::make_shared<platform::ui::Window>();
        view = Zandoro2GLView::create();
        ASSERT_NE(view, nullptr);
        g_glView = view.get();
        view->setGame(&game);
        window->addSubview(view);
    }
    // Dropping the fixture's reference alone leaves the view alive in the window's subviews. Both
    // go before GLFixture::TearDown, so the view is destroyed while the fixture's context is still
    // there.
    void TearDown() override {
        view.reset();
        window.reset();
        RunLoop::main().reset();
        GLFixture::TearDown();
    }
    // Moves the clock first, so that a timer falling due within dt is seen by this one pass.
    void pass(double dt) {
        m_now += dt;
        RunLoop::main().runPass();
    }
    // RecordingGame cuts the logged step to four characters, so a step of 0.020000 is found as
    // "update 0.02".
    long updates() const {
        Calls calls = log.calls();
        return std::count(calls.begin(), calls.end(), "update 0.02");
    }

    // Declared before game, which keeps a reference to it. Both come before the view, which calls
    // into the game, and so outlive it.
    CallLog log;
    RecordingGame game{log};
    std::shared_ptr<platform::ui::Window> window;
    Zandoro2GLView::Ptr view;

private:
    double m_now = 0;
};

TEST_F(GameViewTest, OnlyOneGameViewAndItsPhysicsThreadLiveTogether) {
    EXPECT_EQ(Zandoro2GLView::create(), nullptr) << "a second game view is refused";
    EXPECT_NE(g_physics_thread, nullptr);
    EXPECT_NE(g_physics_start, nullptr);
    EXPECT_NE(g_physics_done, nullptr);
    // The window holds a reference too; without this the reset below would not destroy the view,
    // and its thread and globals would stay.
    window->subviews().front()->removeFromSuperview();
    view.reset();
    EXPECT_EQ(g_glView, nullptr);
    EXPECT_EQ(g_physics_thread, nullptr) << "stopped and joined with its view";
    view = Zandoro2GLView::create();
    EXPECT_NE(view, nullptr);
}

TEST_F(GameViewTest, FramesStepTheGameByTheFixedStepWithTheWorldStepOnThePhysicsThread) {
    // This is a period in seconds, not a rate: the timer tests below move the clock by the same
    // 0.025 to get one frame.
    EXPECT_DOUBLE_EQ(view->maxFramerate(), 0.025);
    for (int i = 0; i < 3; ++i)
        view->drawView();
    EXPECT_EQ(updates(), 3);
    EXPECT_EQ(view->frameCount(), 3);
    ASSERT_EQ(game.physicsThreads().size(), 3u);
    for (std::thread::id id : game.physicsThreads())
        EXPECT_NE(id, std::this_thread::get_id());

    // After the game's shutdown the thread is gone and the step runs inline.
    evt::publish("shutdown");
    EXPECT_EQ(g_physics_thread, nullptr);
    log.clear();
    view->drawView();
    // With the step inline, all the calls come from this thread, so the whole order can be
    // compared and not just the number of updates.
    EXPECT_EQ(log.calls(), (Calls{"update 0.02", "physics", "render", "presented"}));
    EXPECT_EQ(game.physicsThreads().back(), std::this_thread::get_id());
}

TEST_F(GameViewTest, LayoutRunsNoGameFrameBeforeTheGameIsReady) {
    game.ready = false;
    window->layoutIfNeeded();
    view->drawView();
    EXPECT_EQ(log.calls(), Calls{});
    EXPECT_EQ(view->frameCount(), 0);

    game.ready = true;
    // The earlier layout is already done, so without this mark layoutIfNeeded would have nothing
    // to do and no frame would be drawn.
    view->setNeedsLayout();
    window->layoutIfNeeded();
    EXPECT_EQ(updates(), 1) << "a layout draws one frame once the game is ready";
}

TEST_F(GameViewTest, TheFrameDriverRunsOneFramePerPeriodAndStartsOnce) {
    EXPECT_FALSE(view->isAnimating());
    view->startAnimation();
    view->startAnimation();
    EXPECT_TRUE(view->isAnimating());
    // Each pass moves the clock by one full period, so a single timer gives four updates; a second
    // one left by the repeated start would add its own.
    for (int i = 0; i < 4; ++i)
        pass(0.025);
    EXPECT_EQ(updates(), 4) << "one timer, not two";
    view->stopAnimation();
    view->stopAnimation();
    EXPECT_FALSE(view->isAnimating());
    pass(0.025);
    pass(0.025);
    EXPECT_EQ(updates(), 4);
}

TEST_F(GameViewTest, AThreadDriverHasTheMainThreadDrawAndStopsCleanly) {
    // Both references must go, or create would refuse the threaded view.
    view.reset();
    window.reset();
    auto threaded = Zandoro2GLView::create({0, 0, 480, 320}, GLView::TIMER_THREAD);
    ASSERT_NE(threaded, nullptr);
    threaded->setGame(&game);
    threaded->startAnimation();
    // The hand-stepped clock stands still here, so real time bounds the wait. The draws happen
    // inside runPass on this thread, which is why the loop must keep running passes instead of
    // just sleeping.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (threaded->frameCount() < 3 && std::chrono::steady_clock::now() < until) {
        RunLoop::main().runPass();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(threaded->frameCount(), 3);
    threaded->stopAnimation();
    long frames = threaded->frameCount();
    // These passes give a draw that is still queued its chance to run, which would raise the
    // count.
    for (int i = 0; i < 5; ++i)
        RunLoop::main().runPass();
    EXPECT_EQ(threaded->frameCount(), frames) << "a draw posted before the stop does nothing";
}

/// Draws the top half of the frame red and the bottom half blue, both half transparent.
void drawRedOverBlue() {
    // With both matrices at identity, vertices are given straight in clip space: -1 to 1 on each
    // axis, with y from 0 to 1 as the upper half. Blending is off, so the alpha of 0.5 is written
    // as it is, without mixing the colour with what was there.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glEnableClientState(GL_VERTEX_ARRAY);
    const GLfloat top[] = {-1, 0, 1, 0, -1, 1, 1, 1};
    const GLfloat bottom[] = {-1, -1, 1, -1, -1, 0, 1, 0};
    glColor4f(1, 0, 0, 0.5f);
    glVertexPointer(2, GL_FLOAT, 0, top);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glColor4f(0, 0, 1, 0.5f);
    glVertexPointer(2, GL_FLOAT, 0, bottom);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
    // The current colour stays set in the context after this call, so it is put back to opaque
    // white for whatever draws next.
    glColor4f(1, 1, 1, 1);
}

TEST_F(GameViewTest, ScreenshotIsFreshlyDrawnUprightAndOpaque) {
    game.drawing = drawRedOverBlue;
    view->drawView();
    // What a present leaves in the buffer is not to be trusted: spoil it.
    game.drawing = nullptr;
    view->drawView();
    game.drawing = drawRedOverBlue;
    log.clear();

    platform::ui::Image::Ptr shot = view->getScreenshot();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(log.calls(), (Calls{"prepareRender false", "render"})) << "drawn again, nothing advanced";
    ASSERT_EQ(shot->width(), 480);
    ASSERT_EQ(shot->height(), 320);
    shot->savePNG(test::testOutputPath("game_view_screenshot.png"));
    auto pixel = [&](int x, int y) {
        // Four bytes to a pixel and 480 pixels to a row: pixel (240, 10) starts at byte (10 * 480
        // + 240) * 4 = 20160.
        const std::uint8_t* p = &shot->pixels()[(std::size_t(y) * 480 + x) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    // GL counts rows from the bottom, so red at y = 10 shows that the picture was turned upright.
    // The red stays at 255 while the drawn alpha of 0.5 becomes 255, so opacity is set without
    // scaling the colour.
    EXPECT_EQ(pixel(240, 10), (std::array<int, 4>{255, 0, 0, 255})) << "top row first";
    EXPECT_EQ(pixel(240, 310), (std::array<int, 4>{0, 0, 255, 255}));

    // forceRender draws the same state and presents it, without advancing either.
    log.clear();
    view->forceRender();
    // "presented" is missing as well as "update" and "physics": the game is not told of this
    // present through framePresented.
    EXPECT_EQ(log.calls(), (Calls{"prepareRender false", "render"}));
}

TEST_F(GameViewTest, TouchesArriveWithYFlipped) {
    struct Published {
        std::string event;
        zd2::Touch touch;
    };
    std::vector<Published> published;
    struct Recorder {
        std::vector<Published>* out;
        std::string name;
        // Copies the touch out of the payload, so the checks after the last event do not depend on
        // how long the published object lives.
        static void record(void* self, void* payload) {
            auto* r = static_cast<Recorder*>(self);
            r->out->push_back({r->name, *static_cast<const zd2::Touch*>(payload)});
        }
    };
    Recorder down{&published, "onTouchDown"}, moved{&published, "onTouchMoved"}, up{&published, "onTouchUp"},
        cancel{&published, "onTouchCancel"};
    // Declared after the recorders, whose raw addresses the callbacks keep, so the subscriptions
    // are destroyed first.
    std::vector<evt::Subscription> subscriptions;
    for (Recorder* r : {&down, &moved, &up, &cancel})
        subscriptions.emplace_back(r->name, evt::Callback::fromFunction(&Recorder::record, r));

    window->touchDown({100, 20});
    window->touchMove({150, 40});
    window->touchUp({150, 40});
    window->touchDown({10, 300});
    window->touchCancel();

    struct Expected {
        const char* event;
        float x, y;
    };
    // With a view 320 high, y becomes 320 - y: 20 gives 300 and 40 gives 280, while x is
    // unchanged. touchCancel takes no position, so its event repeats the place of the last touch,
    // (10, 20) after the flip.
    const Expected expected[] = {{"onTouchDown", 100, 300},
                                 {"onTouchMoved", 150, 280},
                                 {"onTouchUp", 150, 280},
                                 {"onTouchDown", 10, 20},
                                 {"onTouchCancel", 10, 20}};
    ASSERT_EQ(published.size(), std::size(expected));
    for (std::size_t i = 0; i < published.size(); ++i) {
        EXPECT_EQ(published[i].event, expected[i].event) << i;
        EXPECT_FLOAT_EQ(published[i].touch.x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(published[i].touch.y, expected[i].y) << i;
        EXPECT_EQ(published[i].touch.count, 1) << i;
    }
}

TEST_F(GameViewTest, ATouchTellsTheGameWhenItsEventHappenedOnTheGamesTimer) {
    std::vector<double> times;
    struct Recorder {
        std::vector<double>* out;
        static void record(void* self, void* payload) {
            static_cast<Recorder*>(self)->out->push_back(static_cast<const zd2::Touch*>(payload)->time);
        }
    } recorder{&times};
    std::vector<evt::Subscription> subscriptions;
    for (const char* event : {"onTouchDown", "onTouchUp"})
        subscriptions.emplace_back(event, evt::Callback::fromFunction(&Recorder::record, &recorder));
    pass(5.0);
    // The game's timer on a hand-set clock too, from another start than the run loop's: 7.5 s after it.
    test::ManualClock gameClock(7.5);
    gameClock.replacePlatformClock();
    // start_time is global to the game's timer. At 0, the times expected below are plain readings
    // of gameClock.
    const std::uint64_t timerStart = std::exchange(timer::start_time, 0);
    // A press and its release that waited for one late pass: 0.08 s and 0.02 s ago on the run loop.
    window->touchDown({100, 20}, 0, 4.92);
    window->touchUp({100, 20}, 0, 4.98);
    // Put back before the checks, since a failing ASSERT_EQ leaves the test at once and would pass
    // the zero on to later tests.
    timer::start_time = timerStart;
    ASSERT_EQ(times.size(), 2u);
    // The event's age is carried over, not its time: 5.0 - 4.92 = 0.08, so the press is at 7.42 on
    // the game's timer and the release at 7.48. Stamping both on arrival would give 7.5 twice and
    // a hold of zero.
    EXPECT_NEAR(times[0], 7.5 - 0.08, 1e-9);
    EXPECT_NEAR(times[1], 7.5 - 0.02, 1e-9);
    EXPECT_NEAR(times[1] - times[0], 0.06, 1e-9) << "the hold the game measures";
}

} // namespace
} // namespace shell_test
