#pragma once

#include "platform/ui/image.h"
#include "platform/ui/view.h"

#include <functional>
#include <memory>

namespace platform::ui {

class Timer;

/// A view that owns GL rendering of its own (the game) into a framebuffer texture of its size (times
/// `scale` pixels per point), composited like any other view. `drawView` binds that framebuffer, sets
/// the viewport, calls the draw handler and restores the previous framebuffer; a repeating run-loop
/// timer can call it at a fixed period. Needs a current GL context with framebuffer objects.
class GLView : public View {
public:
    explicit GLView(const Rect& frame = {0, 0, 480, 320}, int scale = 1);
    ~GLView() override;

    /// What one frame draws (the framebuffer is bound and cleared to black before it is called).
    void setDrawHandler(std::function<void()> fn) { m_draw = std::move(fn); }
    /// Draws one frame now. Virtual, so that a view held as this type (a screen's game view) draws
    /// the way its own class draws.
    virtual void drawView();
    /// Calls `drawView` every `period` seconds on the main run loop until stopped (idempotent).
    virtual void startAnimation(double period);
    virtual void stopAnimation();
    bool isAnimating() const { return m_timer != nullptr; }
    /// Binds the view's framebuffer (creating it first); false when framebuffers are not available.
    bool bindFramebuffer();
    /// Framebuffer pixels per point.
    int scale() const { return m_scale; }
    int framebufferWidth() const { return m_width; }
    int framebufferHeight() const { return m_height; }
    /// The current content of the framebuffer, upright, at the view's pixels per point; null without one.
    Image::Ptr screenshot();

    void drawContent(Compositor& compositor, float alpha) override;

    /// Whether a frame may go straight into the running application's window instead of this view's
    /// framebuffer: the view is in that window, shows alone there (Compositor::showsAlone) and its
    /// framebuffer has the window's size, so the composite would copy it unchanged.
    bool canDrawToWindow() const;
    /// Binds the window's own framebuffer with the viewport on all of it, remembering what was bound;
    /// false without a running application.
    bool bindWindowFramebuffer();
    /// Shows what was drawn into the window since `bindWindowFramebuffer` (Application::presentDirect),
    /// rebinds what was bound before, and notes that this view's texture no longer holds the frame.
    void presentToWindow();
    /// Rebinds what was bound before `bindWindowFramebuffer` without showing anything: the window keeps
    /// showing its last frame (for a frame that drew nothing).
    void leaveWindowFramebuffer();
    /// Whether the texture is older than the last frame this view drew into the window.
    bool textureIsStale() const { return m_textureStale; }
    /// Draws the current frame into the view's framebuffer again, for a composite or a snapshot that
    /// needs the texture; nothing here (views that draw into the window override it).
    virtual void refreshTexture() {}
    /// Calls `refreshTexture` of every view whose texture is stale (the compositor does, first).
    static void refreshStaleTextures();

private:
    bool create();
    void destroy();

    std::function<void()> m_draw;
    std::shared_ptr<Timer> m_timer;
    int m_scale;
    int m_width = 0, m_height = 0;
    unsigned m_framebuffer = 0;
    unsigned m_texture = 0;
    void* m_context = nullptr;
    int m_previous = 0;
    int m_windowPrevious = 0;
    bool m_textureStale = false;
};

} // namespace platform::ui
