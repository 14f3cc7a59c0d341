// Zandoro 2: the game. Opens the window, shows the splash while the game starts, then the main menu.
// Takes the development runner's automation options, so that people and tests can drive it headless.

#include "app/frame_report.h"
#include "app/game_routes.h"
#include "app/start_up_read_ahead.h"
#include "app/zandoro2_addons.h"
#include "app/zandoro2_application_controller.h"
#include "gameplay/played_game.h"
#include "media/sound/openal.h"
#include "menus/main_menu/main_menu_view_controller.h"
#include "online/analytics/crash_record.h"
#include "platform/clock.h"
#include "platform/desktop_bus.h"
#include "platform/gl_driver_library.h"
#include "platform/renderer_threads.h"
#include "platform/ui/animator.h"
#include "platform/ui/application.h"
#include "platform/ui/automation.h"
#include "platform/ui/operation_queue.h"
#include "platform/ui/run_loop.h"
#include "platform/ui/window.h"
#include "services/globals.h"
#include "shell/kit/asset_provider.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

using platform::ui::Application;
using platform::ui::RunLoop;

volatile std::sig_atomic_t g_interrupted = 0;

void onSignal(int) {
    g_interrupted = 1;
}

/// Frames are periods of the game's frame driver (0.025 s) since the window opened.
class Automation {
public:
    Automation(const platform::ui::AutomationOptions& options, double start)
        : m_options(options), m_input(options), m_start(start) {}

    long frame(double now) const { return long((now - m_start) / zd2::g_max_framerate + 1e-6); }
    bool finished(double now) const {
        return g_interrupted || (m_options.frames >= 0 && frame(now) >= m_options.frames);
    }
    void deliver(Application& app, double now) {
        if (auto window = app.window())
            m_input.deliver(*window, frame(now),
                            [this](long f) { return m_start + double(f) * zd2::g_max_framerate; });
        // In a window the loop sleeps until an event or a timer; scripted steps are neither, so without
        // a wake-up a step would wait for whatever woke the loop next, up to frames late.
        if (m_options.headless || m_input.nextFrame() < 0)
            return;
        const double due = m_start + double(m_input.nextFrame()) * zd2::g_max_framerate;
        RunLoop::main().cancelPerforms(this, "scripted step");
        RunLoop::main().performAfter(std::max(0.0, due - now), [] {}, this, "scripted step");
    }

private:
    const platform::ui::AutomationOptions& m_options;
    platform::ui::ScriptedInput m_input;
    double m_start;
};

/// For the tests of the crash handler only: ZD_TEST_CRASH=segv@FRAME (a write through a null pointer) or
/// abort@FRAME (the C library's abort, as on a corrupted heap) crashes the program on that frame.
class TestCrash {
public:
    TestCrash() {
        const char* text = std::getenv("ZD_TEST_CRASH");
        char kind[8] = {};
        if (text == nullptr || std::sscanf(text, "%7[a-z]@%ld", kind, &m_frame) != 2 ||
            (std::strcmp(kind, "segv") != 0 && std::strcmp(kind, "abort") != 0)) {
            m_frame = -1;
            return;
        }
        m_abort = std::strcmp(kind, "abort") == 0;
    }
    void atFrame(long frame) const {
        if (m_frame < 0 || frame < m_frame)
            return;
        if (m_abort)
            std::abort();
        volatile int* volatile nowhere = nullptr;
        *nowhere = 1;
    }

private:
    long m_frame = -1;
    bool m_abort = false;
};

/// For the tests of headless runs only: ZD_TEST_CLOCK_ORIGIN=SECONDS has the platform clock read SECONDS
/// when the program starts and go on from there in whole milliseconds, as on a machine up that long.
void setTestClockOrigin() {
    const char* text = std::getenv("ZD_TEST_CLOCK_ORIGIN");
    char* end = nullptr;
    const double origin = text != nullptr ? std::strtod(text, &end) : -1.0;
    if (text == nullptr || end == text || *end != '\0' || !(origin >= 0.0))
        return;
    const auto start = std::chrono::steady_clock::now();
    platform::setClockHook([origin, start] {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        return origin + double(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()) / 1000.0;
    });
}

std::string usage() {
    return "Usage: zandoro2 [--headless] [--frames N] [--screenshot FILE] [--touch X,Y@FRAME]...\n"
           "                [--drag X1,Y1:X2,Y2@FRAME]...\n"
           "Plays Zandoro 2. A frame is 0.025 s: the splash shows for about 1.5 s once the game has "
           "started.\n"
           "\n" +
           platform::ui::automationUsage();
}

/// Runs the start-up operations' hand-offs to the main thread as soon as the workers make them, so that
/// a headless run takes the same course however fast the machine is: passes at the same time while an
/// operation runs or is ready, and once more after one has finished. An operation hands its work over
/// on its way out (a main-thread operation that does not wait, a completion); without that last pass
/// the work would run in this frame or the next, as the worker happened to be done before or after the
/// queue was last looked at (the splash's hand-over to the menu came a frame apart between runs).
/// `seen` holds the operations of the last look.
void settle(const std::shared_ptr<Zandoro2ApplicationController>& controller,
            std::vector<std::shared_ptr<platform::ui::Operation>>& seen) {
    platform::ui::OperationQueue& queue = controller->operationQueue();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < limit) {
        // Busy first: once nothing runs or is ready, nothing can finish before the main thread moves on.
        const bool busy = queue.isBusy();
        std::vector<std::shared_ptr<platform::ui::Operation>> now = queue.operations();
        const bool finished = std::any_of(seen.begin(), seen.end(), [&now](const auto& operation) {
            return std::find(now.begin(), now.end(), operation) == now.end();
        });
        seen = std::move(now);
        if (!busy && !finished)
            return;
        if (busy)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        RunLoop::main().runPass();
    }
}

} // namespace

int main(int argc, char** argv) {
    // A crash prints its backtrace and leaves its record for the analytics of the next run.
    online::installFatalSignalHandler();
    // Past a file-size limit (ulimit -f) a write fails like one to a full disk, which every save
    // reports, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    platform::chooseRendererThreads();
    std::vector<std::string> args(argv + 1, argv + argc);
    platform::ui::AutomationOptions options;
    std::string error;
    if (platform::ui::parseAutomationOptions(args, options, error) && !options.arguments.empty())
        error = "unexpected argument '" + options.arguments[0] + "'";
    if (!error.empty()) {
        std::fprintf(stderr, "zandoro2: %s\nTry 'zandoro2 --help'.\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(usage().c_str(), stdout);
        return 0;
    }
    setTestClockOrigin();
    if (options.headless) {
        // No devices at all: nothing shows and nothing sounds (a caller's own choice stays).
        setenv("ALSOFT_DRIVERS", "null", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // Every level starts the random source afresh, as in the runner and the level tests: seeded once
        // from the time of day, a level would spark and tumble differently on every run.
        zd2::setLevelSeed(zd2::kHeadlessLevelSeed);
        // The menu's ragdoll waves after delays drawn at random: seeded at each appearance, the same way.
        MainMenuViewController::setAppearanceSeed(zd2::kHeadlessLevelSeed);
    }

    // Headless frames run back to back on a stepped clock: every pass is one frame period later, for the
    // run loop and for everything that reads the time. It starts at 0, not at the real clock's reading:
    // a deadline a number of frames ahead (an animation's end, a timer) is met on the frame where the
    // sum of the frame periods reaches it, and how those sums round depends on where they start, so from
    // another start the same deadline can fall a frame later.
    auto now = std::make_shared<double>(0.0);
    if (options.headless) {
        RunLoop::main().setClock([now] { return *now; });
        platform::setClockHook([now] { return *now; });
    }

    // While there is one thread: connecting may fork the program to launch a bus.
    platform::connectDesktopBus();
    // The sound device opens on a worker while the window and its GL context are made, which takes
    // longer; the game's initialisation then finds it ready. The first pictures are read the same way.
    sound::openOpenALAhead();

    auto controller = std::make_shared<Zandoro2ApplicationController>(zandoro2AddonTable(), gameRoutes());
    Application::Options appOptions;
    appOptions.headless = options.headless;
    appOptions.scale = 2;
    appOptions.title = "Zandoro 2";
    start_up_read_ahead::start(AssetProvider::assetProvider().basePath(), appOptions.scale);
    // Last of the start-up threads: while the driver loads, making another thread would wait for it.
    platform::loadGLDriverAhead();
    int status = 0;
    {
        Application app(controller, appOptions);
        if (!app.start()) {
            std::fprintf(stderr, "zandoro2: could not start (no display or GL context)\n");
            start_up_read_ahead::finish();
            return 1;
        }
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);

        Automation automation(options, RunLoop::main().now());
        auto& loop = RunLoop::main();
        std::optional<FrameReport> report;
        int reporter = 0;
        if (options.reportFrom >= 0) {
            report.emplace(options.reportFrom, loop.now());
            reporter = loop.addStageHandler(RunLoop::Stage::Display, [&] {
                report->afterPass(loop.now(), app.presentCount(), controller->hasFinishedStartUp());
            });
        }
        int input = loop.addStageHandler(RunLoop::Stage::Input, [&] { automation.deliver(app, loop.now()); });
        bool saved = false;
        auto saveScreenshot = [&] {
            if (saved || options.screenshot.empty())
                return;
            saved = true;
            if (!app.saveScreenshot(options.screenshot)) {
                std::fprintf(stderr, "zandoro2: could not save the screenshot %s\n",
                             options.screenshot.c_str());
                status = 1;
            }
        };
        const TestCrash testCrash;
        int stop = loop.addStageHandler(RunLoop::Stage::Animation, [&] {
            testCrash.atFrame(automation.frame(loop.now()));
            if (automation.finished(loop.now())) {
                saveScreenshot();
                app.terminate();
            }
        });
        if (options.headless) {
            std::vector<std::shared_ptr<platform::ui::Operation>> operations;
            while (!automation.finished(loop.now())) {
                settle(controller, operations);
                *now += zd2::g_max_framerate;
                loop.runPass();
            }
        } else {
            app.run();
        }
        saveScreenshot();
        app.terminate();
        loop.removeStageHandler(input);
        loop.removeStageHandler(stop);
        if (report) {
            loop.removeStageHandler(reporter);
            report->print(stdout);
        }
    }
    controller.reset();
    // Views still animating are held by their animations (so that they can finish); nothing will run
    // them now, so they are let go with the screens.
    platform::ui::Animator::shared().reset();
    RunLoop::main().setClock(nullptr);
    platform::setClockHook(nullptr);
    // Before the statics go: a run that quits at once can end while the worker still reads.
    start_up_read_ahead::finish();
    return status;
}
