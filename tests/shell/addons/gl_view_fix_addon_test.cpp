#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "shell/base_application_controller.h"
#include "shell/gl_view.h"
#include "shell/gl_view_fix_addon.h"
#include "support/ui_fixture.h"

#include <gtest/gtest.h>

namespace {

/// A GL view that counts its frames instead of drawing (its frame driver never runs).
class CountingGLView : public GLView {
public:
    CountingGLView() : GLView({0, 0, 480, 320}, TIMER_RUN_LOOP) {}
    void drawView() override { ++frames; }
    int frames = 0;
};

class GLViewFixTest : public ui_test::UiFixture {};

TEST_F(GLViewFixTest, AScreenShowingAGLViewGetsOneFrameDrawnJustBeforeItIsShown) {
    auto controller = std::make_shared<BaseApplicationController>();
    controller->registerAddon(std::make_shared<GLViewFixAddon>());
    auto plain = std::make_shared<platform::ui::ViewController>();
    auto navigation = std::make_shared<platform::ui::NavigationController>(plain);
    navigation->setDelegate(controller);
    auto window = std::make_shared<platform::ui::Window>();
    window->addSubview(navigation->view());

    auto glView = std::make_shared<CountingGLView>();
    /// Notes the GL view's frames when it hears it will appear and when it has appeared.
    struct Watcher : platform::ui::ViewController {
        std::function<int()> frames;
        int beforeShown = -1, whenShown = -1;
        void viewWillAppear(bool) override { beforeShown = frames(); }
        void viewDidAppear(bool) override { whenShown = frames(); }
    };
    auto game = std::make_shared<Watcher>();
    game->frames = [&] { return glView->frames; };
    game->setView(glView);
    navigation->pushViewController(game, false);
    EXPECT_EQ(game->beforeShown, 0);
    EXPECT_EQ(game->whenShown, 1) << "the frame is there by the time the screen shows";
    EXPECT_EQ(glView->frames, 1);
    EXPECT_FALSE(glView->isAnimating()) << "the frame is drawn outside the frame driver";

    // Sliding in, the screen is on view from the start of the slide: the frame is drawn before it.
    navigation->popViewController(false);
    glView->frames = 0;
    navigation->pushViewController(game, true);
    EXPECT_TRUE(navigation->isTransitioning());
    EXPECT_EQ(glView->frames, 1) << "drawn as the slide starts, not when it ends";
    runUntil(1);
    EXPECT_EQ(glView->frames, 1);

    auto over = std::make_shared<Watcher>();
    over->frames = [&] { return glView->frames; };
    navigation->pushViewController(over, false);
    EXPECT_EQ(over->whenShown, 1) << "a screen without a GL view draws nothing";
    navigation->popViewController(false);
    EXPECT_EQ(glView->frames, 2) << "shown again after the screen above left";
}

} // namespace
