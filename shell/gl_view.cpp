/*
 * Gives a view its own framebuffer and repeats its drawing from either a run loop timer or a
 * helper thread. Creation and layout make the context current, build the framebuffer and read back
 * its size. In thread mode the helper does not draw: it posts each draw to the main thread and
 * waits for it to finish or for cancellation, with the shared driver state carrying both flags.
 * Destruction stops the driver, since both kinds hold a plain pointer to the view.
 */
#include "shell/gl_view.h"

#include "platform/gl_context.h"
#include "platform/ui/application.h"
#include "platform/ui/run_loop.h"

#include <GLES/gl.h>
#include <GLES/glext.h>
#include <SDL.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using platform::ui::RunLoop;

namespace {

// The entry point is an extension looked up once through SDL; when it is not found, nothing is
// bound.
void bindFramebufferName(GLint name) {
    static auto bind =
        reinterpret_cast<PFNGLBINDFRAMEBUFFEROESPROC>(SDL_GL_GetProcAddress("glBindFramebufferOES"));
    if (bind)
        bind(GL_FRAMEBUFFER_OES, GLuint(name));
}

/// The window's pixels per point: the view draws at the window's own resolution.
int windowScale() {
    auto* app = platform::ui::Application::shared();
    return app ? app->scale() : 1;
}

} // namespace

/// The state the driver thread shares with the draws it posts to the main thread; a draw posted before a
/// stop finds it cancelled and does nothing, so neither side ever waits for the other.
struct GLView::ThreadDriver {
    std::mutex mutex;
    std::condition_variable condition;
    bool cancelled = false;
    bool drawn = false;
    std::thread thread;
};

GLView::Ptr GLView::create(const Rect& frame, int timerType) {
    auto view = std::make_shared<GLView>(frame, timerType);
    return view->initialize() ? view : nullptr;
}

GLView::GLView(const Rect& frame, int timerType)
    : platform::ui::GLView(frame, windowScale()), m_timerType(timerType) {
    setOpaque(true);
}

GLView::~GLView() {
    stopAnimation();
}

bool GLView::initialize() {
    return makeCurrent() && createFramebuffer();
}

bool GLView::makeCurrent() {
    if (auto* app = platform::ui::Application::shared(); app && app->glContext())
        app->glContext()->makeCurrent();
    // The result comes from SDL, so a context made current elsewhere is enough even without an
    // application.
    return SDL_GL_GetCurrentContext() != nullptr;
}

bool GLView::bindViewFramebuffer() {
    // Only one earlier binding is kept, so a second bind before the restore would lose the first.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &m_previousFramebuffer);
    return platform::ui::GLView::bindFramebuffer();
}

void GLView::restoreFramebuffer() {
    bindFramebufferName(m_previousFramebuffer);
}

bool GLView::createFramebuffer() {
    bool ok = bindViewFramebuffer();
    if (ok) {
        backingWidth = framebufferWidth();
        backingHeight = framebufferHeight();
        restoreFramebuffer();
    }
    return ok;
}

void GLView::layoutSubviews() {
    if (makeCurrent() && createFramebuffer())
        drawView();
}

GLView::ImagePtr GLView::getScreenshot() {
    ImagePtr frame = screenshot();
    if (!frame)
        return nullptr;
    // The colour buffer's alpha is whatever blending left there; a screenshot is what the screen shows.
    std::vector<std::uint8_t> pixels = frame->pixels();
    // Alpha is the last of each pixel's four bytes: 3, 7, 11 and so on.
    for (std::size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    return platform::ui::Image::fromPremultiplied(frame->width(), frame->height(), std::move(pixels),
                                                  frame->scale());
}

void GLView::startAnimation() {
    if (m_timerType == TIMER_RUN_LOOP) {
        if (m_animationTimer)
            return;
        // The period is read once here, so a changed maxFramerate takes effect only after a stop
        // and start.
        m_animationTimer =
            RunLoop::main().scheduleTimer(maxFramerate(), true, [this](platform::ui::Timer&) { drawView(); });
    } else if (m_timerType == TIMER_THREAD) {
        if (m_animationDriver)
            return;
        m_animationDriver = std::make_shared<ThreadDriver>();
        m_animationDriver->thread = std::thread(&GLView::animationThreadLoop, m_animationDriver, this);
    }
}

void GLView::stopAnimation() {
    if (m_animationTimer) {
        m_animationTimer->invalidate();
        m_animationTimer.reset();
    }
    if (m_animationDriver) {
        {
            // Set under the mutex so the helper cannot miss the wake-up between checking the flag
            // and going to sleep.
            std::lock_guard<std::mutex> lock(m_animationDriver->mutex);
            m_animationDriver->cancelled = true;
        }
        m_animationDriver->condition.notify_all();
        // Joining from the main thread does not deadlock, because cancellation ends the helper's
        // wait even if its posted draw has not run.
        m_animationDriver->thread.join();
        m_animationDriver.reset();
    }
}

bool GLView::isAnimating() const {
    return m_animationTimer || m_animationDriver;
}

void GLView::animationThreadLoop(std::shared_ptr<ThreadDriver> driver, GLView* view) {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(driver->mutex);
            if (driver->cancelled)
                return;
            // Cleared before posting; a true left from the last frame would end the wait at once
            // and let draws pile up.
            driver->drawn = false;
        }
        // `cancelled` is only set on the main thread, so a draw that finds it clear may use the view.
        RunLoop::main().postToMain([driver, view] {
            bool cancelled;
            {
                std::lock_guard<std::mutex> lock(driver->mutex);
                cancelled = driver->cancelled;
            }
            // The mutex is free while drawing, so drawView may itself call stopAnimation.
            if (!cancelled)
                view->drawView();
            {
                std::lock_guard<std::mutex> lock(driver->mutex);
                driver->drawn = true;
            }
            driver->condition.notify_all();
        });
        {
            std::unique_lock<std::mutex> lock(driver->mutex);
            driver->condition.wait(lock, [&] { return driver->drawn || driver->cancelled; });
            if (driver->cancelled)
                return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
