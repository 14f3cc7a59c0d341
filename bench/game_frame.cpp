// The whole game frame as the program runs it: the game view's frame driver on the run loop (update,
// world step on the physics thread, render of the queue, present) and the window's display stage,
// headless on Mesa, the clock stepped by one frame period per pass. Two scenes: the shipped stress
// level (data/bench/stress.lvl: cannons firing by themselves into a yard of crates, balls, chains and a
// windmill) and bench/scene253.lvl (253 bodies, the scene bench/love_scene253 builds for LÖVE; run
// bench/compare-love for the two side by side). Each scene runs twice:
// - ...Frame: frames back to back as the program draws them, one frame drawing while the next is
//   prepared (the window keeps one frame in flight), so every frame's drawing is counted but the last
//   one's;
// - ...FinishedFrame: each frame finished (glFinish) before the next starts, the time from a frame's
//   first line of game code to its last pixel.
// - SameFrames (what bench/compare-love runs): scene253 and scene1003 (1,003 bodies) timed over the
//   frames LÖVE times: ZD_COMPARE_SKIP simulated frames skipped (default 100), then ZD_COMPARE_FRAMES
//   frames (default 600), wall time and the whole process's CPU time (Mesa's threads and the physics
//   thread included, as os.clock counts LÖVE's).
// Reported per frame: the time, GL draw calls, the items and textures of the last frame, C++
// allocations (operator new, every thread), the process's peak resident memory so far (peak_MB: with
// Mesa's software renderer about 90 MB of it is shared library code, mostly LLVM) and the peak of the
// process's own anonymous memory (anon_MB: heap, stacks, GL buffers), sampled every 25 frames.

#include "game_program.h"
#include "core/event.h"
#include "gameplay/game.h"
#include "media/opengl/quad_batch.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/render_manager.h"
#include "world/physics_simul.h"

#include <GLES/gl.h>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <sys/resource.h>
#include <utility>

namespace {
std::atomic<unsigned long long> g_allocations{0};
} // namespace

// Counted, then served by malloc as usual (GCC cannot see that the two pair up).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

/// The process's anonymous resident memory now (RssAnon), in MB; 0 when it cannot be read.
double anonymousMegabytes() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr)
        return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "RssAnon:", 8) == 0) {
            kb = std::atof(line + 8);
            break;
        }
    }
    std::fclose(f);
    return kb / 1024.0;
}

/// Textures the last frame drew with (items without a texture count as one more), the yardstick of
/// draw calls: one run per texture at best.
double texturesDrawn() {
    std::set<std::uint64_t> textures;
    for (const zd2::RenderManager::RenderInfo* item : zd2::g_render_mgr.drawnItems())
        textures.insert(item->getSortTexture());
    return double(textures.size());
}

using Program = bench::GameProgram;

Program* program() {
    return bench::gameProgram("frame benchmark");
}

void runLevel(benchmark::State& state, const std::string& path, bool finish_each_frame) {
    Program* p = program();
    if (p == nullptr) {
        state.SkipWithError("no headless window with GL ES 1.1 framebuffers");
        return;
    }
    p->play(path);
    // Past the intro (2.5 s of game time) and into the busy part of the level.
    for (int i = 0; i < 200; ++i)
        p->frame(true);
    const long frames_before = p->view->frameCount();
    const unsigned long long calls_before = opengl::drawCallCount();
    const unsigned long long allocations_before = g_allocations.load();
    double anon = anonymousMegabytes();
    long n = 0;
    for (auto _ : state) {
        p->frame(finish_each_frame);
        if (++n % 25 == 0) {
            state.PauseTiming();
            anon = std::max(anon, anonymousMegabytes());
            state.ResumeTiming();
        }
    }
    glFinish();
    const unsigned long long allocations = g_allocations.load() - allocations_before;
    const double frames = double(p->view->frameCount() - frames_before);
    if (frames > 0) {
        state.counters["draw_calls"] = double(opengl::drawCallCount() - calls_before) / frames;
        state.counters["cpp_allocs"] = double(allocations) / frames;
    }
    state.counters["frames_drawn"] = frames;
    state.counters["items"] = double(zd2::g_render_mgr.drawnItems().size());
    state.counters["textures"] = texturesDrawn();
    state.counters["state"] = zd2::g_game.getState();
    state.counters["peak_MB"] = peakMegabytes();
    state.counters["anon_MB"] = anon;
}

/// Plays the level at `path` up to its `skip`th simulated frame: the intro is not counted, as LÖVE has
/// none, so both engines are timed from the same step of their simulations on.
void playToSimulatedFrame(Program* p, const std::string& path, uint64_t skip) {
    p->play(path);
    auto playing = [] { return zd2::g_game.getState() == zd2::Game::PLAYING && zd2::g_ode_world; };
    while (!playing() || zd2::g_simulation_steps_performed < skip)
        p->frame(true);
}

void runSameFrames(benchmark::State& state, const std::string& scene, uint64_t skip) {
    const std::string path = std::string(ZD_BENCH_DIR) + "/" + scene + ".lvl";
    Program* p = program();
    if (p == nullptr) {
        state.SkipWithError("no headless window with GL ES 1.1 framebuffers");
        return;
    }
    playToSimulatedFrame(p, path, skip);
    const uint64_t first = zd2::g_simulation_steps_performed;
    for (auto _ : state)
        p->frame(false);
    glFinish();
    // ZD_COMPARE_SCREENSHOT=folder saves the last frame of each scene there, to look at.
    if (const char* folder = std::getenv("ZD_COMPARE_SCREENSHOT")) {
        if (auto image = p->view->getScreenshot())
            image->savePNG(std::string(folder) + "/" + scene + ".png");
    }
    state.counters["first_frame"] = double(first);
    state.counters["frames"] = double(zd2::g_simulation_steps_performed - first);
    state.counters["state"] = zd2::g_game.getState();
}

int environmentNumber(const char* name, int fallback) {
    const char* text = std::getenv(name);
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

std::string stressLevel() {
    return platform::resourceDir() + "/bench/stress.lvl";
}

std::string scene253() {
    return std::string(ZD_BENCH_DIR) + "/scene253.lvl";
}

void BM_StressLevelFrame(benchmark::State& state) {
    runLevel(state, stressLevel(), false);
}
BENCHMARK(BM_StressLevelFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_StressLevelFinishedFrame(benchmark::State& state) {
    runLevel(state, stressLevel(), true);
}
BENCHMARK(BM_StressLevelFinishedFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_Scene253Frame(benchmark::State& state) {
    runLevel(state, scene253(), false);
}
BENCHMARK(BM_Scene253Frame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_Scene253FinishedFrame(benchmark::State& state) {
    runLevel(state, scene253(), true);
}
BENCHMARK(BM_Scene253FinishedFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// A fixed number of iterations, one frame each, so that the frames timed are the frames LÖVE times.
const bool g_same_frames_registered = [] {
    const int frames = environmentNumber("ZD_COMPARE_FRAMES", 600);
    const uint64_t skip = uint64_t(environmentNumber("ZD_COMPARE_SKIP", 100));
    const std::pair<const char*, std::string> scenes[] = {
        {"BM_Scene253SameFrames", "scene253"},
        {"BM_Scene1003SameFrames", "scene1003"},
    };
    for (const auto& [name, scene] : scenes) {
        benchmark::RegisterBenchmark(
            name, [scene, skip](benchmark::State& state) { runSameFrames(state, scene, skip); })
            ->Iterations(frames)
            ->UseRealTime()
            ->MeasureProcessCPUTime()
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
