#pragma once
// The game program as a benchmark plays it: the game view's frame driver on the run loop as its only
// view (update, world step on the physics thread, drawing), headless on Mesa, the clock stepped by one
// frame period per pass. Opened on first use and closed at exit, before the run loop and the game's
// statics go.

#include "gameplay/game.h"
#include "gameplay/touch.h"
#include "platform/clock.h"
#include "platform/renderer_threads.h"
#include "platform/ui/application.h"
#include "platform/ui/run_loop.h"
#include "platform/ui/window.h"
#include "services/globals.h"
#include "shell/zandoro2_gl_view.h"

#include <GLES/gl.h>
#include <cstdlib>
#include <memory>
#include <string>

namespace bench {

// The renderer threads the game chooses, set before main as it sets them first thing.
inline const bool g_renderer_threads_chosen = (platform::chooseRendererThreads(), true);

struct GameProgram {
    std::unique_ptr<platform::ui::Application> app;
    std::shared_ptr<platform::ui::Window> window;
    Zandoro2GLView::Ptr view;
    std::shared_ptr<double> now = std::make_shared<double>(0.0);

    bool open(const char* title) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        app = std::make_unique<platform::ui::Application>(nullptr,
                                                          platform::ui::Application::Options{1, true, title});
        if (!app->start())
            return false;
        view = Zandoro2GLView::create({0, 0, 480, 320}, GLView::TIMER_RUN_LOOP);
        if (!view)
            return false;
        g_glView = view.get();
        window = std::make_shared<platform::ui::Window>();
        window->addSubview(view);
        app->setWindow(window);
        platform::ui::RunLoop::main().setClock([now = now] { return *now; });
        platform::setClockHook([now = now] { return *now; });
        zd2::g_game.initializeEvent.publish();
        return true;
    }

    void play(const std::string& path) {
        view->stopAnimation();
        zd2::g_game.stopSimulationEvent.publish();
        zd2::g_game.clearLevelEvent.publish();
        zd2::g_game.loadLevelFromPathEvent.publish(path.c_str());
        zd2::g_game.startLevelEvent.publish();
        view->startAnimation();
    }

    /// Shuts the game down as the program does at exit (the physics thread stops), then the window.
    void close() {
        view->stopAnimation();
        zd2::g_game.stopSimulationEvent.publish();
        zd2::g_game.clearLevelEvent.publish();
        zd2::g_game.shutdownEvent.publish();
        view->stopPhysicsThread();
        view->removeFromSuperview();
        g_glView = nullptr;
        view.reset();
        window.reset();
        platform::ui::RunLoop::main().setClock(nullptr);
        platform::setClockHook(nullptr);
        app.reset();
    }

    /// One pass of the run loop, one frame period later: the frame driver's timer draws one frame.
    void frame(bool finish = false) {
        *now += zd2::g_max_framerate;
        platform::ui::RunLoop::main().runPass();
        if (finish)
            glFinish();
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i)
            frame();
    }

    void tap(float x, float y) {
        zd2::Touch touch{x, y, 1};
        zd2::g_game.onTouchDownEvent.publish(touch);
        zd2::g_game.onTouchUpEvent.publish(touch);
    }
};

/// The one program of this benchmark, opened on first use under the title; null when it cannot open.
inline GameProgram* gameProgram(const char* title) {
    static GameProgram* program = nullptr;
    static const bool ready = [title] {
        program = new GameProgram();
        const bool opened = program->open(title);
        std::atexit([] {
            if (program->view)
                program->close();
        });
        return opened;
    }();
    return ready ? program : nullptr;
}

} // namespace bench
