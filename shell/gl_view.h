#pragma once
// A view with GL rendering of its own and a frame driver, over the UI toolkit's framebuffer view.

#include "platform/ui/gl_view.h"

#include <memory>

/// A view that draws with GL into a framebuffer of its own (the toolkit composites it like any view)
/// and has a frame driver calling `drawView` every `maxFramerate` seconds while it runs. The drawing
/// itself belongs to subclasses. Needs a current GL context with framebuffer objects. Main thread only.
class GLView : public platform::ui::GLView {
public:
    using Ptr = std::shared_ptr<GLView>;
    using Rect = platform::ui::Rect;
    using ImagePtr = platform::ui::Image::Ptr;

    /// Frame driver kinds.
    enum TimerType {
        TIMER_THREAD = 0,   ///< a thread that has the main thread draw, then sleeps 1 ms
        TIMER_RUN_LOOP = 1, ///< a repeating timer on the main run loop
    };

    /// A view with the frame; null when there is no current GL context or its framebuffer cannot be made.
    static Ptr create(const Rect& frame, int timerType);

    /// The view alone, at the running application's pixels per point; `initialize` makes its framebuffer.
    GLView(const Rect& frame, int timerType);
    ~GLView() override;

    /// Starts the frame driver of the timer type; idempotent. Any other timer type does nothing.
    void startAnimation();
    /// Stops the frame driver; idempotent.
    void stopAnimation();
    bool isAnimating() const;
    int timerType() const { return m_timerType; }

    /// Draws one frame; nothing here.
    virtual void drawView() {}
    /// Draws one frame without advancing anything; nothing here.
    virtual void forceRender() {}
    /// The driver's period in seconds (not a rate, despite its name).
    virtual double maxFramerate() const { return 1.0 / 60.0; }
    /// Makes the framebuffer (again after a change of size or context) and reads back the backing size;
    /// false, with a log line, when it cannot be made complete.
    virtual bool createFramebuffer();
    /// Makes the context current, follows the new size and draws one frame.
    void layoutSubviews() override;
    /// What the framebuffer holds now, upright and opaque, the size of the view; null without one.
    virtual ImagePtr getScreenshot();

    int backingWidth = 0;  ///< pixels of the framebuffer, read back by createFramebuffer
    int backingHeight = 0; ///< pixels

protected:
    /// Finishes creation: the framebuffer; false when it cannot be made.
    bool initialize();
    /// Makes the application's GL context current; false when there is no context.
    bool makeCurrent();
    /// Binds the view's framebuffer, remembering what was bound for `restoreFramebuffer`.
    bool bindViewFramebuffer();
    /// Binds what was bound before `bindViewFramebuffer`.
    void restoreFramebuffer();

private:
    struct ThreadDriver;
    static void animationThreadLoop(std::shared_ptr<ThreadDriver> driver, GLView* view);

    int m_timerType;
    std::shared_ptr<platform::ui::Timer> m_animationTimer;
    std::shared_ptr<ThreadDriver> m_animationDriver;
    int m_previousFramebuffer = 0;
};
