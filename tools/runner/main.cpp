// The development runner: plays one level file in the toolkit's window (or headless) with the game
// view, the mouse as the touch. A tool for people, tests and benchmarks, not the game itself.

#include "core/event.h"
#include "core/random.h"
#include "gameplay/game.h"
#include "gameplay/played_game.h"
#include "platform/clock.h"
#include "platform/renderer_threads.h"
#include "platform/ui/application.h"
#include "platform/ui/automation.h"
#include "platform/ui/image.h"
#include "platform/ui/run_loop.h"
#include "platform/ui/window.h"
#include "runner_options.h"
#include "services/globals.h"
#include "shell/zandoro2_gl_view.h"

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

namespace {

using platform::ui::Application;
using platform::ui::RunLoop;

volatile std::sig_atomic_t g_interrupted = 0;

void onSignal(int) {
    g_interrupted = 1;
}

/// The runner's window, game view and level; prints the level's end events ("levelComplete",
/// "levelRemoved", "levelFailed" when its script went past its limits) and "levelNotLoaded" when the
/// level could not be loaded.
class Runner : public platform::ui::ApplicationDelegate {
public:
    Runner(platform::ui::AutomationOptions options, std::string levelPath)
        : m_options(std::move(options)), m_levelPath(std::move(levelPath)), m_input(m_options) {}

    bool started() const { return m_view != nullptr; }
    bool finished() const {
        return m_terminated || g_interrupted ||
               (m_options.frames >= 0 && m_view && m_view->frameCount() >= m_options.frames);
    }

    void applicationDidFinishLaunching(Application& app) override {
        auto window = std::make_shared<platform::ui::Window>();
        m_view = Zandoro2GLView::create({0, 0, 480, 320}, GLView::TIMER_RUN_LOOP);
        if (!m_view) {
            std::fprintf(stderr, "zandoro2-runner: the game view could not be made (no GL framebuffers?)\n");
            return;
        }
        g_glView = m_view.get();
        window->addSubview(m_view);
        app.setWindow(window);

        m_levelComplete = evt::Subscription(
            "levelComplete", evt::Callback::fromFunction(&Runner::print, (void*)"levelComplete"));
        m_levelRemoved =
            evt::Subscription("levelRemoved", evt::Callback::fromFunction(&Runner::onLevelRemoved, this));
        m_levelFailed =
            evt::Subscription("levelFailed", evt::Callback::fromFunction(&Runner::print, (void*)"levelFailed"));
        zd2::g_game.initializeEvent.publish();
        loadLevel();
        m_view->startAnimation();
        // Scripted touches go in before the timers of a pass, so that a touch due at frame F reaches the
        // game before frame F + 1 is drawn.
        m_inputStage = RunLoop::main().addStageHandler(RunLoop::Stage::Input, [this] { deliverTouches(); });
        m_stopStage = RunLoop::main().addStageHandler(RunLoop::Stage::Animation, [this, &app] {
            if (finished())
                app.terminate();
        });
    }

    void applicationWillTerminate(Application&) override { m_terminated = true; }

    /// Saves the game view's last frame; false (with a message) when it could not be saved.
    bool saveScreenshot() {
        if (m_options.screenshot.empty() || !m_view)
            return true;
        platform::ui::Image::Ptr image = m_view->getScreenshot();
        if (!image || !image->savePNG(m_options.screenshot)) {
            std::fprintf(stderr, "zandoro2-runner: could not save the screenshot %s\n",
                         m_options.screenshot.c_str());
            return false;
        }
        return true;
    }

    /// Stops the frames, shuts the game down (which stops the physics thread) and lets the view go.
    void shutdown() {
        RunLoop::main().removeStageHandler(m_inputStage);
        RunLoop::main().removeStageHandler(m_stopStage);
        RunLoop::main().cancelPerforms(this);
        m_levelComplete.reset();
        m_levelRemoved.reset();
        m_levelFailed.reset();
        if (!m_view)
            return;
        m_view->stopAnimation();
        zd2::g_game.shutdownEvent.publish();
        m_view->stopPhysicsThread();
        m_view->removeFromSuperview();
        if (g_glView == m_view.get())
            g_glView = nullptr;
        m_view.reset();
    }

    long frameCount() const { return m_view ? m_view->frameCount() : 0; }

private:
    static void print(void* text, void*) {
        std::puts(static_cast<const char*>(text));
        std::fflush(stdout);
    }

    static void onLevelRemoved(void* self, void*) {
        print((void*)"levelRemoved", nullptr);
        // Published from inside a frame: start the level again on the next pass, outside it.
        RunLoop::main().performAfter(
            0, [runner = static_cast<Runner*>(self)] { runner->loadLevel(); }, self, "replay");
    }

    void loadLevel() {
        if (m_options.headless)
            rnd::seed(zd2::kHeadlessLevelSeed);
        zd2::g_game.stopSimulationEvent.publish();
        zd2::g_game.clearLevelEvent.publish();
        zd2::g_game.loadLevelFromPathEvent.publish(m_levelPath.c_str());
        zd2::g_game.m_best_score = 0;
        if (zd2::g_game.levelLoadFailed()) {
            // What the game screen shows as "Level Not Loaded": nothing of the level is played.
            zd2::g_game.clearLevelEvent.publish();
            print((void*)"levelNotLoaded", nullptr);
            return;
        }
        zd2::g_game.startLevelEvent.publish();
    }

    void deliverTouches() {
        if (auto* window = m_view ? m_view->window() : nullptr)
            m_input.deliver(*window, m_view->frameCount());
    }

    platform::ui::AutomationOptions m_options;
    std::string m_levelPath;
    platform::ui::ScriptedInput m_input;
    Zandoro2GLView::Ptr m_view;
    evt::Subscription m_levelComplete;
    evt::Subscription m_levelRemoved;
    evt::Subscription m_levelFailed;
    int m_inputStage = 0;
    int m_stopStage = 0;
    bool m_terminated = false;
};

/// The absolute path of a readable level file, or "" with a message.
std::string levelPathOf(const std::string& level) {
    char resolved[PATH_MAX];
    if (!realpath(level.c_str(), resolved) || !std::ifstream(resolved).good()) {
        std::fprintf(stderr, "zandoro2-runner: cannot read the level file %s: %s\n", level.c_str(),
                     std::strerror(errno ? errno : ENOENT));
        return {};
    }
    return resolved;
}

} // namespace

int main(int argc, char** argv) {
    // Past a file-size limit (ulimit -f) a write fails like one to a full disk, which every save
    // reports, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    platform::chooseRendererThreads();
    std::vector<std::string> args(argv + 1, argv + argc);
    runner::Options options;
    std::string error;
    if (!runner::parseOptions(args, options, error)) {
        std::fprintf(stderr, "zandoro2-runner: %s\nTry 'zandoro2-runner --help'.\n", error.c_str());
        return 2;
    }
    if (options.automation.help) {
        std::fputs(runner::usage("zandoro2-runner").c_str(), stdout);
        return 0;
    }
    std::string levelPath = levelPathOf(options.level);
    if (levelPath.empty())
        return 1;
    if (options.automation.headless) {
        // No devices at all: nothing shows and nothing sounds (a caller's own choice stays).
        setenv("ALSOFT_DRIVERS", "null", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }

    // Headless frames run back to back on a stepped clock: every pass is one frame period later, for
    // the run loop and for everything that reads the time (a held button counts its frames). It stands
    // still from before the start, so that however long the start takes, the frame driver's timer and
    // the game's clock begin on the same reading as the passes. It starts at 0, not at the real clock's
    // reading: a deadline a number of frames ahead (an animation's end, a timer) is met on the frame
    // where the sum of the frame periods reaches it, and how those sums round depends on where they
    // start, so from another start the same deadline can fall a frame later.
    auto now = std::make_shared<double>(0.0);
    if (options.automation.headless) {
        RunLoop::main().setClock([now] { return *now; });
        platform::setClockHook([now] { return *now; });
    }

    auto runnerDelegate = std::make_shared<Runner>(options.automation, levelPath);
    Application::Options appOptions;
    appOptions.headless = options.automation.headless;
    appOptions.scale = options.automation.headless ? 1 : 2;
    appOptions.title = "Zandoro 2 runner";
    Application app(runnerDelegate, appOptions);
    if (!app.start() || !runnerDelegate->started()) {
        std::fprintf(stderr, "zandoro2-runner: could not start (no display or GL context)\n");
        runnerDelegate->shutdown();
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    if (options.automation.headless) {
        while (!runnerDelegate->finished()) {
            *now += zd2::g_max_framerate;
            RunLoop::main().runPass();
        }
    } else {
        RunLoop::main().run();
    }

    bool saved = runnerDelegate->saveScreenshot();
    runnerDelegate->shutdown();
    RunLoop::main().setClock(nullptr);
    platform::setClockHook(nullptr);
    return saved ? 0 : 1;
}
