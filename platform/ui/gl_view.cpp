/*
 * Renders a view's own GL drawing into a framebuffer texture for the compositor, or lets a frame
 * go straight into the window when the view shows alone there. Drawing goes through
 * bindFramebuffer, which builds or rebuilds the framebuffer on demand; its callers here save the
 * old binding first and restore it afterwards. The window path is a pair: bindWindowFramebuffer,
 * then either presentToWindow or leaveWindowFramebuffer. Presenting puts the view in a shared list
 * of stale views, which refreshStaleTextures empties when the textures are needed again.
 */
#include "platform/ui/gl_view.h"

#include "platform/gl_context.h"
#include "platform/log.h"
#include "platform/ui/application.h"
#include "platform/ui/compositor.h"
#include "platform/ui/run_loop.h"
#include "platform/ui/window.h"

#include <GLES/gl.h>
#include <GLES/glext.h>
#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::ui {

namespace {
struct Fbo {
    PFNGLGENFRAMEBUFFERSOESPROC gen =
        reinterpret_cast<PFNGLGENFRAMEBUFFERSOESPROC>(SDL_GL_GetProcAddress("glGenFramebuffersOES"));
    PFNGLBINDFRAMEBUFFEROESPROC bind =
        reinterpret_cast<PFNGLBINDFRAMEBUFFEROESPROC>(SDL_GL_GetProcAddress("glBindFramebufferOES"));
    PFNGLDELETEFRAMEBUFFERSOESPROC del =
        reinterpret_cast<PFNGLDELETEFRAMEBUFFERSOESPROC>(SDL_GL_GetProcAddress("glDeleteFramebuffersOES"));
    PFNGLFRAMEBUFFERTEXTURE2DOESPROC texture = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DOESPROC>(
        SDL_GL_GetProcAddress("glFramebufferTexture2DOES"));
    PFNGLCHECKFRAMEBUFFERSTATUSOESPROC status = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSOESPROC>(
        SDL_GL_GetProcAddress("glCheckFramebufferStatusOES"));
    bool ok() const { return gen && bind && del && texture && status; }
};
const Fbo& fbo() {
    static Fbo f;
    return f;
}

/// The views whose texture is older than their last frame in the window.
std::vector<GLView*>& staleViews() {
    static std::vector<GLView*> views;
    return views;
}

// The list holds plain pointers it does not own, so a view must leave it before it dies. For a
// view that is not listed this changes nothing.
void forgetStale(GLView* view) {
    auto& views = staleViews();
    views.erase(std::remove(views.begin(), views.end(), view), views.end());
}
} // namespace

GLView::GLView(const Rect& frame, int scale) : View(frame), m_scale(std::max(1, scale)) {
    setBackgroundColor(Color::black());
}

GLView::~GLView() {
    forgetStale(this);
    // The timer's callback captures this view, so it has to be stopped before the object goes.
    stopAnimation();
    destroy();
}

// Reuses the framebuffer while the context and the pixel size are unchanged, else replaces it:
// bounds of 480 by 320 at scale 2 need 960 by 640 pixels. The fields are filled only after the
// completeness check, so a non-zero m_framebuffer stands for a complete one.
bool GLView::create() {
    void* context = SDL_GL_GetCurrentContext();
    int w = int(std::lround(bounds().width() * m_scale)), h = int(std::lround(bounds().height() * m_scale));
    if (m_framebuffer && context == m_context && w == m_width && h == m_height)
        return true;
    destroy();
    const Fbo& f = fbo();
    if (!context || !f.ok() || w <= 0 || h <= 0)
        return false;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &previous);
    GLuint tex = 0, fb = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // The texture has a single level, and GL's default minifying filter expects mipmaps: with it
    // the texture would count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    f.gen(1, &fb);
    f.bind(GL_FRAMEBUFFER_OES, fb);
    f.texture(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, tex, 0);
    // The check looks at the framebuffer bound now, so it comes before the previous one is put
    // back.
    GLenum status = f.status(GL_FRAMEBUFFER_OES);
    f.bind(GL_FRAMEBUFFER_OES, GLuint(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE_OES) {
        platform::log(LogLevel::Error, "GLView: failed to make complete framebuffer object %x", status);
        f.del(1, &fb);
        glDeleteTextures(1, &tex);
        return false;
    }
    m_framebuffer = fb;
    m_texture = tex;
    m_width = w;
    m_height = h;
    m_context = context;
    return true;
}

void GLView::destroy() {
    // Names mean something only in the context that made them. In another one the same numbers
    // could belong to other objects, so there they are just forgotten.
    if (m_framebuffer && m_context && SDL_GL_GetCurrentContext() == m_context) {
        GLuint fb = m_framebuffer, tex = m_texture;
        fbo().del(1, &fb);
        glDeleteTextures(1, &tex);
    }
    m_framebuffer = m_texture = 0;
    m_width = m_height = 0;
    m_context = nullptr;
}

bool GLView::bindFramebuffer() {
    if (!create())
        return false;
    fbo().bind(GL_FRAMEBUFFER_OES, m_framebuffer);
    glViewport(0, 0, m_width, m_height);
    return true;
}

void GLView::drawView() {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &previous);
    if (!bindFramebuffer())
        return;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (m_draw)
        m_draw();
    fbo().bind(GL_FRAMEBUFFER_OES, GLuint(previous));
    contentChanged();
}

void GLView::startAnimation(double period) {
    // A running timer keeps the period it was started with; stop it first to change that.
    if (m_timer)
        return;
    m_timer = RunLoop::main().scheduleTimer(period, true, [this](Timer&) { drawView(); });
}

void GLView::stopAnimation() {
    // The pointer is shared, so dropping it alone need not end the timer.
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
}

Image::Ptr GLView::screenshot() {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &previous);
    if (!bindFramebuffer())
        return nullptr;
    std::vector<std::uint8_t> pixels(std::size_t(m_width) * m_height * 4), upright(pixels.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    fbo().bind(GL_FRAMEBUFFER_OES, GLuint(previous));
    std::size_t row = std::size_t(m_width) * 4;
    // GL gives the bottom row first, so the rows are copied in reverse: at a height of 320, output
    // row 0 comes from row 319.
    for (int y = 0; y < m_height; ++y)
        std::copy_n(&pixels[std::size_t(m_height - 1 - y) * row], row, &upright[std::size_t(y) * row]);
    return Image::fromPremultiplied(m_width, m_height, std::move(upright), float(m_scale));
}

bool GLView::canDrawToWindow() const {
    Application* app = Application::shared();
    if (app == nullptr || app->glContext() == nullptr || window() == nullptr ||
        app->window().get() != window())
        return false;
    // Compared in pixels, not points. Nothing is created here, so a view that has not made its
    // framebuffer yet is refused.
    if (!m_framebuffer || m_width != app->glContext()->width() || m_height != app->glContext()->height())
        return false;
    return Compositor::showsAlone(*window(), *this, window()->bounds().size);
}

bool GLView::bindWindowFramebuffer() {
    Application* app = Application::shared();
    if (app == nullptr || app->glContext() == nullptr)
        return false;
    // Kept in a field because another method restores it. There is one slot: a second bind before
    // leaving would overwrite it with the window's own binding.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &m_windowPrevious);
    fbo().bind(GL_FRAMEBUFFER_OES, 0);
    glViewport(0, 0, app->glContext()->width(), app->glContext()->height());
    return true;
}

void GLView::leaveWindowFramebuffer() {
    fbo().bind(GL_FRAMEBUFFER_OES, GLuint(m_windowPrevious));
}

void GLView::presentToWindow() {
    leaveWindowFramebuffer();
    if (Application* app = Application::shared())
        app->presentDirect(*this);
    // The flag keeps the view in the list at most once, however many frames it presents between
    // two refreshes.
    if (!m_textureStale) {
        m_textureStale = true;
        staleViews().push_back(this);
    }
}

void GLView::refreshStaleTextures() {
    // A refresh may not add views; copied anyway, so that one that does cannot upset the walk.
    auto& views = staleViews();
    if (views.empty())
        return;
    std::vector<GLView*> stale;
    stale.swap(views);
    for (GLView* view : stale) {
        // Cleared before the call, so that a refresh which presents to the window again can list
        // the view anew.
        view->m_textureStale = false;
        view->refreshTexture();
    }
}

void GLView::drawContent(Compositor& compositor, float alpha) {
    if (!m_framebuffer)
        return;
    // The framebuffer's rows run bottom first: flip it onto the view.
    compositor.drawTexture(m_texture, presentation().bounds, Rect(0, 0, 1, 1), alpha, true);
}

} // namespace platform::ui
