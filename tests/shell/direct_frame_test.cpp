// The game view alone in the window draws its frames straight into the window; as soon as another view
// shows, frames go back into the view's texture and the composite draws them, with the texture drawn
// again first when the last frame skipped it.

#include "platform/gl_context.h"
#include "platform/ui/application.h"
#include "platform/ui/compositor.h"
#include "platform/ui/window.h"
#include "recording_game.h"
#include "shell/zandoro2_gl_view.h"
#include "support/gl_fixture.h"
#include "support/ui_fixture.h"

#include <GLES/gl.h>
#include <GLES/glext.h>
#include <SDL.h>
#include <array>
#include <functional>

namespace shell_test {
namespace {

using Calls = std::vector<std::string>;
using platform::ui::Rect;
using platform::ui::View;

// Red over the top half, blue over the bottom half of whatever framebuffer is bound.
void drawRedOverBlue() {
    glViewport(0, 0, 480, 320);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    const GLfloat top[] = {-1, 0, 1, 0, -1, 1, 1, 1};
    const GLfloat bottom[] = {-1, -1, 1, -1, -1, 0, 1, 0};
    glEnableClientState(GL_VERTEX_ARRAY);
    glColor4f(1, 0, 0, 1);
    glVertexPointer(2, GL_FLOAT, 0, top);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glColor4f(0, 0, 1, 1);
    glVertexPointer(2, GL_FLOAT, 0, bottom);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
    glColor4f(1, 1, 1, 1);
}

class DirectFrameTest : public ui_test::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        ASSERT_TRUE(app.start());
        window = std::make_shared<platform::ui::Window>();
        view = Zandoro2GLView::create();
        ASSERT_NE(view, nullptr);
        g_glView = view.get();
        game.drawing = drawRedOverBlue;
        view->setGame(&game);
        window->addSubview(view);
        app.setWindow(window);
    }
    void TearDown() override {
        g_glView = nullptr;
        view.reset();
        window.reset();
        app.terminate();
        UiFixture::TearDown();
    }

    /// A pixel of what the window shows (its own framebuffer), from the top left.
    std::array<int, 4> shown(int x, int y) {
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &previous);
        auto bind = reinterpret_cast<PFNGLBINDFRAMEBUFFEROESPROC>(SDL_GL_GetProcAddress("glBindFramebufferOES"));
        bind(GL_FRAMEBUFFER_OES, 0);
        std::uint8_t p[4] = {};
        glReadPixels(x, 319 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        bind(GL_FRAMEBUFFER_OES, GLuint(previous));
        return {p[0], p[1], p[2], 255};
    }

    platform::ui::Application app{nullptr, {1, true, "direct frame test"}};
    CallLog log;
    RecordingGame game{log};
    std::shared_ptr<platform::ui::Window> window;
    Zandoro2GLView::Ptr view;
};

const std::array<int, 4> kRed{255, 0, 0, 255};
const std::array<int, 4> kBlue{0, 0, 255, 255};
const std::array<int, 4> kGreen{0, 255, 0, 255};

TEST_F(DirectFrameTest, AloneInTheWindowFramesGoStraightToTheScreenAndCompositesDrawTheTextureAgain) {
    ASSERT_TRUE(view->canDrawToWindow());
    view->drawView();
    EXPECT_FALSE(window->needsDisplay()) << "presented, nothing left to composite";
    EXPECT_TRUE(view->textureIsStale());
    EXPECT_EQ(shown(240, 10), kRed);
    EXPECT_EQ(shown(240, 310), kBlue);

    // The display stage finds the window shown already and draws nothing.
    log.clear();
    View::noteChange();
    app.display();
    EXPECT_TRUE(log.calls().empty());

    // A view over the game: the composite needs the texture, which is drawn again first.
    auto badge = std::make_shared<View>(Rect(0, 0, 20, 20));
    badge->setBackgroundColor(platform::ui::Color(0, 1, 0, 1));
    window->addSubview(badge);
    EXPECT_FALSE(view->canDrawToWindow());
    log.clear();
    app.display();
    EXPECT_EQ(log.calls(), (Calls{"prepareRender false", "render"}));
    EXPECT_FALSE(view->textureIsStale());
    EXPECT_EQ(shown(10, 10), kGreen);
    EXPECT_EQ(shown(240, 10), kRed);
    EXPECT_EQ(shown(240, 310), kBlue);

    // Frames now go into the texture and ask for a composite; the next composite draws no frame again.
    view->drawView();
    EXPECT_TRUE(window->needsDisplay());
    EXPECT_FALSE(view->textureIsStale());
    log.clear();
    app.display();
    EXPECT_TRUE(log.calls().empty());
    EXPECT_EQ(shown(10, 10), kGreen);
    EXPECT_EQ(shown(240, 310), kBlue);

    // The badge gone, frames go straight to the window again, and a saved screenshot shows them.
    badge->removeFromSuperview();
    ASSERT_TRUE(view->canDrawToWindow());
    view->drawView();
    EXPECT_FALSE(window->needsDisplay());
    EXPECT_EQ(shown(10, 10), kRed);
    const std::string path = test::testOutputPath("direct_frame_saved.png");
    ASSERT_TRUE(app.saveScreenshot(path));
    EXPECT_EQ(shown(10, 10), kRed) << "the composite for the screenshot drew the texture again";
    EXPECT_EQ(shown(240, 310), kBlue);
}

TEST_F(DirectFrameTest, ScreenshotsAndForcedFramesStayInTheViewsOwnTexture) {
    view->drawView();
    ASSERT_TRUE(view->textureIsStale());
    platform::ui::Image::Ptr shot = view->getScreenshot();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->pixels()[(std::size_t(10) * 480 + 240) * 4], 255) << "red at the top";
    view->forceRender();
    EXPECT_TRUE(window->needsDisplay()) << "a forced frame is composited like any view change";
}

// What may hide a full-screen view or show beside it, one case at a time.
TEST_F(DirectFrameTest, ShowingAloneNeedsAWholeUntransformedViewWithNothingDrawnAfterIt) {
    struct Case {
        const char* what;
        std::function<void(View& game, View& other)> change;
        bool alone;
    };
    const Case cases[] = {
        {"nothing else", [](View&, View& other) { other.removeFromSuperview(); }, true},
        {"a view drawn before it", [](View& game, View& other) { game.superview()->sendSubviewToBack(&other); },
         true},
        {"a hidden view after it", [](View&, View& other) { other.setHidden(true); }, true},
        {"a transparent view after it", [](View&, View& other) { other.setAlpha(0); }, true},
        {"a view after it", [](View&, View&) {}, false},
        {"half transparent", [](View& game, View& other) { other.removeFromSuperview(); game.setAlpha(0.5f); },
         false},
        {"turned", [](View& game, View& other) {
             other.removeFromSuperview();
             game.setTransform(platform::ui::AffineTransform::rotation(0.1f));
         }, false},
        {"moved", [](View& game, View& other) {
             other.removeFromSuperview();
             game.setCenter({250, 160});
         }, false},
        {"with a subview", [](View& game, View& other) { game.addSubview(other.ptr()); }, false},
    };
    for (const Case& c : cases) {
        auto root = std::make_shared<View>(Rect(0, 0, 480, 320));
        auto game = std::make_shared<View>(Rect(0, 0, 480, 320));
        game->setOpaque(true);
        auto other = std::make_shared<View>(Rect(10, 10, 20, 20));
        other->setBackgroundColor(platform::ui::Color(0, 1, 0, 1));
        root->addSubview(game);
        root->addSubview(other);
        c.change(*game, *other);
        EXPECT_EQ(platform::ui::Compositor::showsAlone(*root, *game), c.alone) << c.what;
    }
}

} // namespace
} // namespace shell_test
