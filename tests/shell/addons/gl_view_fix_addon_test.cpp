#include "platform/ui/navigation_controller.h"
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

    auto glView = std::make_shared<CountingGLView>();
    auto game = std::make_shared<platform::ui::ViewController>();
    game->setView(glView);
    int framesWhenShown = -1;
    struct Watcher : platform::ui::ViewController {
        std::function<void()> onAppear;
        void viewDidAppear(bool) override { onAppear(); }
    };
    navigation->pushViewController(game, false);
    EXPECT_EQ(glView->frames, 1);
    EXPECT_FALSE(glView->isAnimating()) << "the frame is drawn outside the frame driver";

    auto over = std::make_shared<Watcher>();
    over->onAppear = [&] { framesWhenShown = glView->frames; };
    navigation->pushViewController(over, false);
    EXPECT_EQ(framesWhenShown, 1) << "a screen without a GL view draws nothing";
    navigation->popViewController(false);
    EXPECT_EQ(glView->frames, 2) << "shown again after the screen above left";
}

} // namespace
