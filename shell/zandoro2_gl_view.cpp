#include "shell/zandoro2_gl_view.h"

#include "core/timer.h"
#include "gameplay/game.h"
#include "media/opengl/pixel_scale.h"
#include "services/globals.h"
#include "services/ode_init.h"
#include "services/render_manager.h"
#include "platform/ui/run_loop.h"
#include "platform/ui/touch.h"
#include "shell/gl_state.h"

#include <GLES/gl.h>
#include <algorithm>

Zandoro2GLView* g_glView = nullptr;

namespace {
/// Game views alive; there is only ever one, whether or not its creator stored it in g_glView yet.
int g_live_views = 0;
} // namespace

Zandoro2GLView::Ptr Zandoro2GLView::create(const Rect& frame, int timerType) {
    if (g_glView || g_live_views > 0)
        return nullptr;
    auto view = std::make_shared<Zandoro2GLView>(frame, timerType);
    if (!view->initialize() || !view->startPhysicsThread())
        return nullptr;
    return view;
}

Zandoro2GLView::Zandoro2GLView(const Rect& frame, int timerType)
    : GLView(frame, timerType), m_game(&liveGame()) {
    ++g_live_views;
    // The game draws in points; its frames fill this view's framebuffer at the window's resolution.
    opengl::setPixelsPerPoint(float(scale()));
    m_shutdownSubscription = evt::Subscription(zd2::g_game.shutdownEvent.getEvt(),
                                               evt::memberCallback(this, &Zandoro2GLView::onShutdown));
}

Zandoro2GLView::~Zandoro2GLView() {
    stopAnimation();
    stopPhysicsThread();
    if (g_glView == this)
        g_glView = nullptr;
    --g_live_views;
    opengl::setPixelsPerPoint(1.0f);
}

bool Zandoro2GLView::startPhysicsThread() {
    if (m_physicsThread)
        return true;
    m_physicsStart = std::make_unique<ThreadLock>();
    m_physicsDone = std::make_unique<ThreadLock>();
    // The game is read on the physics thread only between a start signal and its done signal, and
    // setGame is called between frames: the two locks order every access.
    m_physicsThread = std::make_unique<PhysicsThread>(
        *m_physicsStart, *m_physicsDone, [this] { m_game->performPhysics(); },
        [] { zd2::initODEForCurrentThread(); });
    g_physics_start = m_physicsStart.get();
    g_physics_done = m_physicsDone.get();
    g_physics_thread = m_physicsThread.get();
    return true;
}

void Zandoro2GLView::stopPhysicsThread() {
    if (!m_physicsThread)
        return;
    if (g_physics_thread == m_physicsThread.get()) {
        g_physics_thread = nullptr;
        g_physics_start = nullptr;
        g_physics_done = nullptr;
    }
    m_physicsThread->stop();
    m_physicsThread.reset();
    m_physicsStart.reset();
    m_physicsDone.reset();
}

void Zandoro2GLView::onShutdown() {
    stopPhysicsThread();
}

void Zandoro2GLView::setGame(FrameGame* game) {
    m_game = game ? game : &liveGame();
}

double Zandoro2GLView::maxFramerate() const {
    return zd2::g_max_framerate;
}

void Zandoro2GLView::drawView() {
    const bool ready = m_game->isReady();
    // Only whole frames of the driver go to the window; redraws for a screenshot or a composite go into
    // the view's own framebuffer.
    m_direct = canDrawToWindow();
    // The step is the fixed one whatever time really passed: late frames slow the game down instead of
    // lengthening the step.
    const bool drawn = runGameFrame(*this, *m_game, static_cast<double>(zd2::g_ode_step_size));
    m_direct = false;
    if (drawn && ready)
        ++m_frames;
}

void Zandoro2GLView::refreshTexture() {
    if (!redrawGameFrame(*this, *m_game, false))
        return;
    leaveGameGLState();
    restoreFramebuffer();
}

void Zandoro2GLView::forceRender() {
    redrawGameFrame(*this, *m_game, true);
}

GLView::ImagePtr Zandoro2GLView::getScreenshot() {
    // A frame presented earlier may be gone from the buffer: draw the state again, then read it.
    if (!redrawGameFrame(*this, *m_game, false))
        return nullptr;
    ImagePtr image = GLView::getScreenshot();
    leaveGameGLState();
    restoreFramebuffer();
    return image;
}

bool Zandoro2GLView::bindFramebuffer() {
    if (m_direct ? !bindWindowFramebuffer() : !bindViewFramebuffer())
        return false;
    // The toolkit draws with the same context between frames.
    enterGameGLState();
    return true;
}

void Zandoro2GLView::present() {
    leaveGameGLState();
    if (m_direct) {
        // An empty render queue draws nothing, not even a clear: the view's own framebuffer would
        // have kept the last frame, and so does the window when nothing is presented.
        if (m_game == &liveGame() && zd2::g_render_mgr.drawnItems().empty())
            leaveWindowFramebuffer();
        else
            presentToWindow();
        return;
    }
    restoreFramebuffer();
    contentChanged();
}

void Zandoro2GLView::clear() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

void Zandoro2GLView::publishTouch(const platform::ui::TouchSet& touches,
                                  const evt::Event<zd2::Touch>& event) {
    if (touches.empty() || !touches.front())
        return;
    platform::ui::Point p = touches.front()->locationInView(this);
    zd2::Touch touch;
    touch.x = p.x;
    touch.y = 320.0f - p.y;
    touch.count = 1;
    // The game's timer and the run loop read one clock from different starts: the event's age carries
    // over.
    const double age = std::max(0.0, platform::ui::RunLoop::main().now() - touches.front()->timestamp());
    touch.time = std::max(0.0, timer::getTime() - age);
    event.publish(touch);
}

void Zandoro2GLView::touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event&) {
    publishTouch(touches, zd2::g_game.onTouchDownEvent);
}

void Zandoro2GLView::touchesMoved(const platform::ui::TouchSet& touches, const platform::ui::Event&) {
    publishTouch(touches, zd2::g_game.onTouchMovedEvent);
}

void Zandoro2GLView::touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event&) {
    publishTouch(touches, zd2::g_game.onTouchUpEvent);
}

void Zandoro2GLView::touchesCancelled(const platform::ui::TouchSet& touches, const platform::ui::Event&) {
    publishTouch(touches, zd2::g_game.onTouchCancelEvent);
}
