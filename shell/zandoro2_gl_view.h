#pragma once
// The game view: one game frame per drawView, the physics thread, and the player's touches.

#include "core/event.h"
#include "gameplay/touch.h"
#include "shell/game_frame.h"
#include "shell/gl_view.h"
#include "shell/physics_thread.h"

#include <memory>

/// The one view the game is drawn in (480 × 320 points). Each `drawView` runs one game frame with the
/// fixed step zd2::g_ode_step_size, its world step on the physics thread overlapping the render; the
/// frame driver's period is zd2::g_max_framerate. Touches on the view are published as the game's
/// touch events with y flipped (origin bottom left). While the view shows alone in the window (a level
/// being played) its frames go straight into the window's framebuffer, without the composite; its
/// texture is drawn again only when a composite needs it. Main thread only.
class Zandoro2GLView : public GLView, private FrameSurface {
public:
    using Ptr = std::shared_ptr<Zandoro2GLView>;

    /// The game view with its physics thread started; null when a game view exists already or GL
    /// cannot serve one. The caller stores it in g_glView.
    static Ptr create(const Rect& frame = {0, 0, 480, 320}, int timerType = TIMER_RUN_LOOP);

    Zandoro2GLView(const Rect& frame, int timerType);
    /// Stops the frame driver and the physics thread; clears g_glView when it is this view.
    ~Zandoro2GLView() override;

    double maxFramerate() const override;
    void drawView() override;
    void forceRender() override;
    /// A freshly drawn, upright picture of the current game state (the frame is drawn again first).
    ImagePtr getScreenshot() override;
    /// Draws the current state into the view's texture again after frames went straight to the window.
    void refreshTexture() override;

    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;
    void touchesMoved(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;
    void touchesCancelled(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;

    /// Stops and joins the physics thread (also done on the game's "shutdown"); later frames run the
    /// world step inline. Between frames only.
    void stopPhysicsThread();
    /// The game the frames drive: zd2::g_game unless a stand-in was set. Between frames only.
    void setGame(FrameGame* game);
    FrameGame& game() const { return *m_game; }
    /// Game frames run by drawView since creation (frames before the game was ready not counted).
    long frameCount() const { return m_frames; }

private:
    bool startPhysicsThread();
    void onShutdown();
    void publishTouch(const platform::ui::TouchSet& touches, const evt::Event<zd2::Touch>& event);

    // FrameSurface
    bool makeCurrent() override { return GLView::makeCurrent(); }
    bool bindFramebuffer() override;
    void present() override;
    void clear() override;

    FrameGame* m_game;
    std::unique_ptr<ThreadLock> m_physicsStart;
    std::unique_ptr<ThreadLock> m_physicsDone;
    std::unique_ptr<PhysicsThread> m_physicsThread;
    evt::Subscription m_shutdownSubscription;
    long m_frames = 0;
    bool m_direct = false; ///< the frame being drawn goes straight into the window
};

/// The game view; null until its creator stores it, and again once that view is destroyed.
extern Zandoro2GLView* g_glView;
