// The ending movie as the program plays it: data/GameOver.m4v through the movie player over a menu
// screen, in a window of 960x640 (a real one when SDL_VIDEODRIVER is x11, as bench/movie runs it),
// the run loop on the real clock. Reported: the CPU time of every thread per picture shown, the
// pictures shown and the frames put on screen (one per picture when only the movie is drawn).
// bench/movie prints it next to FFmpeg's own decode of the same file. Also reported: the resident
// memory of the program's own (everything but the GL driver's libraries) before the movie and at its
// peak while it plays, with the shared libraries' and the allocated memory's parts, after it has
// ended, the textures held before and at most while it plays, and the window's images shared with the
// X server (whole pictures go out of them in turn) before and at the peak.

#include "platform/paths.h"
#include "platform/texture_bytes.h"
#include "platform/ui/application.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/movie_player.h"
#include "platform/ui/run_loop.h"
#include "platform/ui/window.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <sys/resource.h>

namespace {

using namespace platform::ui;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

/// Resident memory in MB: the program's own (all but the GL driver's libraries) and, of it, shared
/// libraries (FFmpeg's and all they bring are loaded when the movie opens). The driver's libraries
/// are the ones the game's own report leaves out.
struct Resident {
    double own = 0;
    double libraries = 0;
    double heap = 0; ///< MB allocated with malloc (ours, FFmpeg's and the renderer's alike)
    double windowImages = 0; ///< MB of the window's images shared with the X server (SysV memory)
};

Resident resident() {
    static const char* const driver[] = {"libLLVM", "_dri.so", "libgallium", "libGLX", "libEGL",
                                         "libGLESv", "libglapi", "libGLdispatch", "libGL.so", "libdrm"};
    auto any = [](const char* line, const auto& names) {
        for (const char* name : names)
            if (std::strstr(line, name) != nullptr)
                return true;
        return false;
    };
    Resident r;
    std::FILE* f = std::fopen("/proc/self/smaps", "r");
    if (f == nullptr)
        return r;
    char line[512];
    bool isDriver = false, isLibrary = false, isShared = false;
    while (std::fgets(line, sizeof line, f)) {
        const char* space = std::strchr(line, ' ');
        const char* dash = std::strchr(line, '-');
        if (space != nullptr && dash != nullptr && dash < space) {
            isDriver = any(line, driver);
            isLibrary = std::strstr(line, ".so") != nullptr;
            isShared = std::strstr(line, "/SYSV") != nullptr;
            continue;
        }
        if (std::strncmp(line, "Rss:", 4) == 0 && !isDriver) {
            const double mb = std::atof(line + 4) / 1024;
            r.own += mb;
            if (isLibrary)
                r.libraries += mb;
            if (isShared)
                r.windowImages += mb;
        }
    }
    std::fclose(f);
    r.heap = double(mallinfo2().uordblks + mallinfo2().hblkhd) / 1048576;
    return r;
}

void BM_MoviePlayback(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    Application app(nullptr, Application::Options{2, false, "movie benchmark"});
    if (!app.start()) {
        state.SkipWithError("no window with GL ES 1.1");
        return;
    }
    // A menu under the movie, as the ending shows it.
    auto window = std::make_shared<Window>();
    auto background = std::make_shared<ImageView>(Image::fromFile(platform::resourceDir() + "/Default.png"));
    background->setFrame(window->bounds());
    window->addSubview(background);
    auto title = std::make_shared<Label>(Rect(40, 40, 400, 40));
    title->setText("The end");
    window->addSubview(title);
    app.setWindow(window);
    auto& loop = RunLoop::main();
    for (int i = 0; i < 3; ++i)
        loop.runPass();

    double cpu = 0;
    long shown = 0, presents = 0;
    const Resident before = resident();
    const std::size_t texturesBefore = platform::TextureBytes::held();
    Resident peak = before;
    Resident after;
    for (auto _ : state) {
        auto player = MoviePlayer::create(platform::resourceDir() + "/GameOver.m4v");
        if (!player->isLoaded()) {
            state.SkipWithError("the movie does not open");
            return;
        }
        const long presentsBefore = app.presentCount();
        const double cpuBefore = cpuSeconds();
        double sampling = 0;
        player->play();
        int passes = 0;
        int stage = loop.addStageHandler(RunLoop::Stage::Display, [&] {
            if (++passes % 24 == 0) { // about once a second
                // Reading the memory map is the benchmark's own work, not the player's: left out.
                const double start = cpuSeconds();
                const Resident now = resident();
                if (now.own > peak.own)
                    peak = now;
                sampling += cpuSeconds() - start;
            }
            if (!player->isPlaying())
                loop.stop();
        });
        loop.run();
        loop.removeStageHandler(stage);
        cpu += cpuSeconds() - cpuBefore - sampling;
        shown += player->framesShown();
        presents += app.presentCount() - presentsBefore;
        player.reset();
        loop.runPass();
        after = resident();
    }
    if (shown > 0) {
        state.counters["cpu_ms_per_picture"] = cpu * 1000 / double(shown);
        state.counters["pictures"] = double(shown) / double(state.iterations());
        state.counters["presents"] = double(presents) / double(state.iterations());
        state.counters["own_before_MB"] = before.own;
        state.counters["own_peak_MB"] = peak.own;
        state.counters["libraries_before_MB"] = before.libraries;
        state.counters["libraries_peak_MB"] = peak.libraries;
        state.counters["heap_before_MB"] = before.heap;
        state.counters["heap_peak_MB"] = peak.heap;
        state.counters["own_after_MB"] = after.own;
        state.counters["window_images_before_MB"] = before.windowImages;
        state.counters["window_images_peak_MB"] = peak.windowImages;
        state.counters["textures_before_MB"] = double(texturesBefore) / 1048576;
        state.counters["textures_peak_MB"] = double(platform::TextureBytes::peak()) / 1048576;
    }
    app.setWindow(nullptr);
}
BENCHMARK(BM_MoviePlayback)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace
