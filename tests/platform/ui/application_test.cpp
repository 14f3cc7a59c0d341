/*
 * Runs whole applications, from launch to termination, with SDL mouse events as input. A delegate
 * builds the window when launching finishes; pushed events wait in SDL's queue until a pass of the
 * run loop turns them into touches for the views. The tests then look at the delegate's log, the
 * rendered pixels and the touches' times. An application has to be started before events can reach
 * its window, and terminating it is what makes run() return.
 */
#include "platform/gl_context.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/navigation_controller.h"
#include "support/gl_fixture.h"
#include "support/ui_fixture.h"

#include <SDL.h>
#include <string>
#include <vector>

using namespace platform::ui;

namespace {

struct Shell : ApplicationDelegate {
    std::vector<std::string> log;
    std::shared_ptr<Button> button;
    void applicationDidFinishLaunching(Application& app) override {
        log.push_back("launch");
        auto window = std::make_shared<Window>();
        auto screen = std::make_shared<ViewController>();
        screen->view()->setBackgroundColor(Color(0.2f, 0.3f, 0.5f));
        button = std::make_shared<Button>(Rect(140, 130, 200, 60));
        button->setBackgroundColor(Color(0.9f, 0.5f, 0.1f));
        button->setTitle("Play", ControlState::Normal);
        // The handler captures this, so the Shell has to outlive taps on the button; the test
        // holds it outside the application's scope.
        button->addTarget(
            this, [this](Control&) { log.push_back("tap"); }, ControlEventTouchUpInside);
        screen->view()->addSubview(button);
        window->setRootViewController(std::make_shared<NavigationController>(screen));
        app.setWindow(window);
    }
    void applicationWillTerminate(Application&) override { log.push_back("terminate"); }
};

class ApplicationTest : public ui_test::UiFixture {
protected:
    // Takes window pixels, not points. The type decides which member of the SDL_Event union is
    // filled, and SDL_PushEvent copies the event, so a local one will do.
    static void pushMouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        }
        SDL_PushEvent(&e);
    }
};

TEST_F(ApplicationTest, MouseBecomesTheTouchAndTheWindowIsComposited) {
    auto shell = std::make_shared<Shell>();
    {
        // Lives in an inner scope so that its destruction can be checked: shared() must be null
        // afterwards, while the shell survives with its log.
        Application app(shell, {2, true, "ui application test"});
        ASSERT_TRUE(app.start());
        EXPECT_EQ(Application::shared(), &app);
        EXPECT_EQ(app.glContext()->width(), 960); // 480 points at two pixels each
        step(0);
        // A click in window pixels lands on the button in points.
        pushMouse(SDL_MOUSEBUTTONDOWN, 480, 320);
        // The press gets a pass of its own, so the highlight can be seen before the release.
        step(0.05);
        EXPECT_TRUE(shell->button->isHighlighted());
        // Pixel (482, 321) is point (241, 160.5), still inside the button, so the release counts
        // as a tap.
        pushMouse(SDL_MOUSEBUTTONUP, 482, 321);
        step(0);
        EXPECT_EQ(shell->log, (std::vector<std::string>{"launch", "tap"}));
        EXPECT_TRUE(app.saveScreenshot(test::testOutputPath("ui_application.png")));
        auto pixels = app.glContext()->readPixelsRGBA();
        // Offset of the red byte at column 480 of row 320, with 960 pixels a row and four bytes a
        // pixel. The button's red is 0.9 * 255, about 229, and the background's 0.2 * 255 = 51, so
        // 200 tells them apart.
        std::size_t centre = (std::size_t(320) * 960 + 480) * 4;
        EXPECT_GT(pixels[centre], 200); // the orange button at the window's centre
        app.terminate();
    }
    EXPECT_EQ(shell->log.back(), "terminate");
    EXPECT_EQ(Application::shared(), nullptr);
}

} // namespace

namespace {

TEST_F(ApplicationTest, RunReturnsAfterTerminate) {
    struct Quick : ApplicationDelegate {
        int terminated = 0;
        void applicationDidFinishLaunching(Application& app) override {
            app.setWindow(std::make_shared<Window>());
            // Ends the application from inside its own loop. The reference to app stays valid
            // because run() returns before app leaves the test's scope.
            RunLoop::main().performAfter(0.003, [&app] { app.terminate(); });
        }
        void applicationWillTerminate(Application&) override { ++terminated; }
    };
    RunLoop::main().setClock(nullptr); // the real clock: run() waits on it
    auto quick = std::make_shared<Quick>();
    Application app(quick, {1, true, "ui run test"});
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(quick->terminated, 1);
}

} // namespace

namespace {

// A touch must carry the time its event happened, not the time it was handled; otherwise both
// stamps would be equal here and a long press would look like an instant one.
TEST_F(ApplicationTest, APressAndReleaseHandledInOnePassKeepTheTimeBetweenThem) {
    /// Records when each touch callback's event happened.
    struct Stamps : View {
        using View::View;
        std::vector<double> times;
        void touchesBegan(const TouchSet& t, const Event&) override { times.push_back(t.front()->timestamp()); }
        void touchesEnded(const TouchSet& t, const Event&) override { times.push_back(t.front()->timestamp()); }
    };
    struct Screen : ApplicationDelegate {
        std::shared_ptr<Stamps> stamps = std::make_shared<Stamps>(Rect(0, 0, 480, 320));
        void applicationDidFinishLaunching(Application& app) override {
            auto window = std::make_shared<Window>();
            window->addSubview(stamps);
            app.setWindow(window);
        }
    };
    auto screen = std::make_shared<Screen>();
    Application app(screen, {2, true, "ui event time test"});
    ASSERT_TRUE(app.start());
    step(0);
    // The program is busy (a screen loading) while the player clicks: both events wait for one pass.
    pushMouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    // Really sleeps, since the events are stamped in real time; moving the fixture's clock would
    // not separate them.
    SDL_Delay(60);
    pushMouse(SDL_MOUSEBUTTONUP, 100, 100);
    step(0);
    ASSERT_EQ(screen->stamps->times.size(), 2u);
    const double held = screen->stamps->times[1] - screen->stamps->times[0];
    // Allows 5 ms below the 60 for rounding of the stamps.
    EXPECT_GE(held, 0.055) << "the click lasted 60 ms";
    EXPECT_LT(held, 1.0);
    app.terminate();
}

} // namespace
