#pragma once
// One frame of the game as the game view drives it, apart from GL and the view so that the order of
// its calls can be checked with recording stand-ins.

/// The calls a frame makes into the game. `liveGame()` answers them with zd2::g_game.
class FrameGame {
public:
    virtual ~FrameGame() = default;
    /// Whether the game has been initialised and not shut down; before that a frame draws nothing.
    virtual bool isReady() const = 0;
    /// Advances the game by `step` seconds and prepares the render queue.
    virtual void update(double step) = 0;
    /// One world step. The only call that may run on the physics thread.
    virtual void performPhysics() = 0;
    /// Whether the frame just updated has a world step to make (a world exists and the game plays):
    /// without one the physics thread is not woken for a step that would do nothing.
    virtual bool hasWorldStep() const { return true; }
    /// Prepares the render queue again from the current state, without advancing it.
    virtual void prepareRender(bool removed) = 0;
    /// Draws the prepared render queue into the bound framebuffer.
    virtual void render() = 0;
    /// The frame that began with the last update has been presented and its world step is over.
    virtual void framePresented() {}
};

/// Where a frame is drawn.
class FrameSurface {
public:
    virtual ~FrameSurface() = default;
    /// Makes the surface's GL context current; false when there is none.
    virtual bool makeCurrent() = 0;
    /// Binds the surface's framebuffer for drawing; false when it cannot be made.
    virtual bool bindFramebuffer() = 0;
    /// Shows what was drawn since the bind.
    virtual void present() = 0;
    /// Clears the bound framebuffer (what a frame shows before the game is ready).
    virtual void clear() = 0;
};

/// zd2::g_game; ready from its "initialize" to its "shutdown".
FrameGame& liveGame();

/// One game frame on the main thread: make current, bind, update by `step`, the world step (signalled
/// to g_physics_thread when there is one, else run here; skipped when the game has none to make),
/// render, present, wait for the world step, then framePresented. Before the game is ready the frame only
/// clears and presents. False when the surface could not be drawn on.
bool runGameFrame(FrameSurface& surface, FrameGame& game, double step);
/// Draws the current state again without advancing it or stepping the world: make current, bind,
/// prepareRender(false), render; presents only when `present` is set. False when the surface could not
/// be drawn on.
bool redrawGameFrame(FrameSurface& surface, FrameGame& game, bool present);
