#include "shell/game_frame.h"

#include "core/event.h"
#include "gameplay/game.h"
#include "gameplay/level_budget.h"
#include "platform/ui/application.h"
#include "platform/ui/run_loop.h"
#include "shell/physics_thread.h"
#include "world/physics_simul.h"

namespace {

class LiveGame final : public FrameGame {
public:
    bool isReady() const override { return m_ready; }
    void update(double step) override { zd2::g_game.update(&step); }
    void performPhysics() override { zd2::g_game.performPhysics(); }
    bool hasWorldStep() const override {
        const zd2::Game::State state = zd2::g_game.getState();
        const bool playing = state == zd2::Game::PLAYING || state == zd2::Game::LEVEL_COMPLETE ||
                             state == zd2::Game::LEVEL_OUTRO;
        return playing && zd2::g_ode_world != nullptr;
    }
    void prepareRender(bool removed) override { zd2::g_game.prepareRender(removed); }
    void render() override { zd2::g_game.render(); }
    // The level frame's time ends here. What the GL driver's threads still draw of it counts in the
    // next frame, whose presentation waits for it.
    void framePresented() override { zd2::LevelBudget::endFrame(); }

    static void onInitialize(void* self, void*) { static_cast<LiveGame*>(self)->m_ready = true; }
    static void onShutdown(void* self, void*) {
        static_cast<LiveGame*>(self)->m_ready = false;
        // A game that has shut down (Lua closed, level gone) cannot play on, whoever asked for it (a
        // level script may): the program ends, on the run loop's next pass, outside this publication.
        // Quitting publishes "shutdown" once more, which finds nothing left to do.
        if (platform::ui::Application::shared()) {
            platform::ui::RunLoop::main().performAfter(
                0,
                [] {
                    if (platform::ui::Application* app = platform::ui::Application::shared())
                        app->terminate();
                },
                self, "quit after shutdown");
        }
    }

private:
    bool m_ready = false;
};

LiveGame g_live_game;

// A frame before "initialize" would update a game without textures, Lua or a world (a layout pass can
// ask for one that early), and one after "shutdown" a game whose state is gone. Publishing is
// synchronous on the main thread, so the order against the game's own handler does not matter.
evt::AutoSubscriber g_on_initialize("initialize",
                                    evt::Callback::fromFunction(&LiveGame::onInitialize, &g_live_game));
evt::AutoSubscriber g_on_shutdown("shutdown",
                                  evt::Callback::fromFunction(&LiveGame::onShutdown, &g_live_game));

} // namespace

FrameGame& liveGame() {
    return g_live_game;
}

bool runGameFrame(FrameSurface& surface, FrameGame& game, double step) {
    if (!surface.makeCurrent() || !surface.bindFramebuffer())
        return false;
    if (!game.isReady()) {
        surface.clear();
        surface.present();
        return true;
    }
    game.update(step);
    // Read once: the thread pointers change only on the main thread, between frames.
    const bool stepping = game.hasWorldStep();
    ThreadLock* start = stepping && g_physics_thread ? g_physics_start : nullptr;
    ThreadLock* done = stepping && g_physics_thread ? g_physics_done : nullptr;
    if (start && done)
        start->signal();
    else if (stepping)
        game.performPhysics();
    game.render();
    surface.present();
    if (start && done)
        done->wait();
    game.framePresented();
    return true;
}

bool redrawGameFrame(FrameSurface& surface, FrameGame& game, bool present) {
    if (!surface.makeCurrent() || !surface.bindFramebuffer())
        return false;
    if (game.isReady()) {
        game.prepareRender(false);
        game.render();
    } else {
        surface.clear();
    }
    if (present)
        surface.present();
    return true;
}
