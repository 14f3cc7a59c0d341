// The game view in a window of two pixels per point: it draws at the window's resolution.

#include "gameplay/game.h"
#include "media/opengl/pixel_scale.h"
#include "platform/paths.h"
#include "platform/ui/application.h"
#include "recording_game.h"
#include "services/camera.h"
#include "shell/zandoro2_gl_view.h"
#include "support/gl_fixture.h"
#include "support/ui_fixture.h"

#include <GLES/gl.h>

namespace shell_test {
namespace {

class GameViewScaleTest : public ui_test::UiFixture {};

// The view is 480 by 320 points, so at two pixels per point its framebuffer is 960 by 640. The
// screenshot keeps all 960 pixels of width but reports 960 / 2 = 480 points.
TEST_F(GameViewScaleTest, TheGameFillsAFramebufferOfTheWindowsPixelsAndItsScreenshotMeasuresInPoints) {
    platform::ui::Application app(nullptr, {2, true, "game view scale test"});
    ASSERT_TRUE(app.start());
    {
        // The view has a block of its own so that it is destroyed before the scale is read again
        // and before the application terminates.
        auto view = Zandoro2GLView::create();
        ASSERT_NE(view, nullptr);
        CallLog log;
        RecordingGame game(log);
        // What the render queue does: the viewport from the camera, then drawing in the game's units.
        game.drawing = [] {
            const Vector4<float> viewport = zd2::getViewport();
            glViewport(int(viewport.x), int(viewport.y), int(viewport.z), int(viewport.w));
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            // With both matrices at identity these are clip coordinates, so the strip fills
            // exactly the viewport. A viewport left at 480 by 320 would paint only the lower left
            // quarter, and the samples near the far corners would not be red.
            const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
            glDisable(GL_TEXTURE_2D);
            glEnableClientState(GL_VERTEX_ARRAY);
            glVertexPointer(2, GL_FLOAT, 0, quad);
            glColor4f(1, 0, 0, 1);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            glDisableClientState(GL_VERTEX_ARRAY);
        };
        view->setGame(&game);
        EXPECT_EQ(view->framebufferWidth(), 960);
        EXPECT_EQ(view->framebufferHeight(), 640);
        EXPECT_EQ(opengl::pixelsPerPoint(), 2.0f);
        EXPECT_EQ(zd2::getViewport().z, 960.0f);

        auto shot = view->getScreenshot();
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->width(), 960);
        EXPECT_EQ(shot->size().width, 480.0f) << "a background made of it fits a screen";
        for (auto [x, y] : {std::pair{2, 2}, std::pair{957, 2}, std::pair{957, 637}, std::pair{480, 320}}) {
            // Rows are 960 pixels of four bytes, red first: (957, 637) is at (637 * 960 + 957) * 4
            // = 2449908.
            const std::size_t i = (std::size_t(y) * 960 + x) * 4;
            EXPECT_GT(shot->pixels()[i], 200) << "red at " << x << "," << y;
        }
        // `game` is declared after `view` and is destroyed before it, so the view is handed the
        // live game first.
        view->setGame(&liveGame());
    }
    EXPECT_EQ(opengl::pixelsPerPoint(), 1.0f) << "back to one pixel per point with the view gone";
    app.terminate();
}

TEST_F(GameViewScaleTest, AShippedLevelDrawnAtTwoPixelsPerPointCoversTheWholeView) {
    platform::ui::Application app(nullptr, {2, true, "game view scale test"});
    ASSERT_TRUE(app.start());
    {
        auto view = Zandoro2GLView::create();
        ASSERT_NE(view, nullptr);
        g_glView = view.get();
        zd2::g_game.initializeEvent.publish();
        const std::string level =
            platform::resourceDir() + "/rooms/Tutorial.bundle/Contents/Resources/levels/First Shot.lvl";
        // A level still there from before is stopped and cleared, so that the load starts from
        // nothing.
        zd2::g_game.stopSimulationEvent.publish();
        zd2::g_game.clearLevelEvent.publish();
        zd2::g_game.loadLevelFromPathEvent.publish(level.c_str());
        zd2::g_game.startLevelEvent.publish();
        for (int i = 0; i < 160; ++i)
            view->drawView(); // past the intro
        auto shot = view->getScreenshot();
        ASSERT_NE(shot, nullptr);
        ASSERT_EQ(shot->width(), 960);
        EXPECT_TRUE(shot->savePNG(test::testOutputPath("game_view_2x.png")));
        // The background reaches every corner: nothing is left black outside a quarter of the view.
        for (auto [x, y] : {std::pair{5, 5}, std::pair{954, 5}, std::pair{954, 634}, std::pair{5, 634}}) {
            const std::size_t i = (std::size_t(y) * 960 + x) * 4;
            const auto& p = shot->pixels();
            // The channels are summed, up to 765, so a dark background of any hue passes while
            // black, at 0, fails.
            EXPECT_GT(p[i] + p[i + 1] + p[i + 2], 60) << x << "," << y;
        }
        // The game is shut down while the view still exists; the view goes at the end of the
        // block.
        zd2::g_game.stopSimulationEvent.publish();
        zd2::g_game.clearLevelEvent.publish();
        zd2::g_game.shutdownEvent.publish();
    }
    app.terminate();
}

} // namespace
} // namespace shell_test
