// How far the shipped levels stay from the level budget (gameplay/level_budget.h), measured by the
// budget itself as the program plays them: the game view's frame driver on the run loop (update, world
// step on the physics thread, drawing, presentation), headless on Mesa, the clock stepped by one frame period
// per pass. Every shipped level and benchmark scene plays its intro and then its first recorded solution (the
// stress level and the scenes: 600 frames of their own play).
// - BM_ShippedLevels: the slowest level frame of them all by the budget's measure (the process's
//   processor time from the frame's update to its presentation, Mesa's drawing threads included), the most
//   the heap grew over a level's start and the most screens' worth one frame asked to draw, each beside its
//   limit (limit_ratio: the time limit over the slowest frame; growth_ratio: the bound over the most growth;
//   screens_ratio: the bound of screens over the most). Each level's figures go to standard error.
//   ZD_LEVELS=text plays only the levels whose room or name holds the text.
// - BM_HeapInUse: what reading the heap's use costs, as the budget reads it once a frame.

#include "core/lua/limits.h"
#include "game_program.h"
#include "gameplay/content/recorded_solutions.h"
#include "gameplay/content/shipped_levels.h"
#include "gameplay/game.h"
#include "gameplay/level_budget.h"
#include "services/render_manager.h"

#include <GLES/gl.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using Program = bench::GameProgram;

Program* program() {
    return bench::gameProgram("level frames");
}

const content_test::Solution* solutionOf(const content_test::ShippedLevel& level) {
    for (const content_test::Solution& solution : content_test::recordedSolutions())
        if (solution.room == level.room && solution.level == level.name)
            return &solution;
    return nullptr;
}

std::vector<content_test::ShippedLevel> measuredLevels() {
    std::vector<content_test::ShippedLevel> levels = content_test::shippedLevels();
    for (const char* scene : {"scene253", "scene1003"})
        levels.push_back({scene, "bench", std::string(ZD_BENCH_DIR) + "/" + scene + ".lvl"});
    const char* only = std::getenv("ZD_LEVELS");
    if (only != nullptr)
        std::erase_if(levels, [only](const content_test::ShippedLevel& level) {
            return level.room.find(only) == std::string::npos && level.name.find(only) == std::string::npos;
        });
    return levels;
}

void BM_ShippedLevels(benchmark::State& state) {
    Program* p = program();
    if (p == nullptr) {
        state.SkipWithError("no headless window with GL ES 1.1 framebuffers");
        return;
    }
    double slowest = 0.0;
    std::size_t growth = 0;
    double screens = 0.0;
    int levels = 0;
    for (auto _ : state) {
        for (const content_test::ShippedLevel& level : measuredLevels()) {
            zd2::LevelBudget::resetPeaks();
            zd2::g_render_mgr.resetPeakScreens();
            p->play(level.path);
            zd2::g_game.m_best_score = 0;
            for (int i = 0; i < 400 && zd2::g_game.getState() != zd2::Game::PLAYING; ++i)
                p->frames(1);
            if (const content_test::Solution* solution = solutionOf(level)) {
                int frame = 0;
                for (const content_test::Tap& shot : solution->alternatives.front()) {
                    p->frames(shot.frame - frame);
                    frame = shot.frame;
                    p->tap(shot.x, shot.y);
                }
                p->frames(solution->budget);
            } else {
                p->frames(600);
            }
            glFinish();
            p->frames(1); // the last frame's drawing and world step are judged by the next update
            const zd2::LevelBudget::Peaks peaks = zd2::LevelBudget::peaks();
            const double drawn = zd2::g_render_mgr.peakScreens();
            std::fprintf(stderr,
                         "%-14s %-32s slowest frame %7.2f ms, heap grown by %6.1f MB, %5.2f screens drawn\n",
                         level.room.c_str(), level.name.c_str(), peaks.frameSeconds * 1e3,
                         double(peaks.growth) / (1 << 20), drawn);
            slowest = std::max(slowest, peaks.frameSeconds);
            growth = std::max(growth, peaks.growth);
            screens = std::max(screens, drawn);
            ++levels;
        }
    }
    state.counters["levels"] = levels;
    state.counters["slowest_frame_ms"] = slowest * 1e3;
    state.counters["limit_ratio"] = lbl::DefaultScriptLimits().seconds / std::max(slowest, 1e-9);
    state.counters["growth_MB"] = double(growth) / (1 << 20);
    state.counters["growth_ratio"] =
        double(zd2::defaultLevelGrowthLimit()) / double(std::max<std::size_t>(growth, 1));
    state.counters["screens_peak"] = screens;
    state.counters["screens_ratio"] = zd2::RenderManager::kDefaultScreensBound / std::max(screens, 1e-9);
}
BENCHMARK(BM_ShippedLevels)->Iterations(1)->Unit(benchmark::kSecond);

void BM_HeapInUse(benchmark::State& state) {
    std::size_t total = 0;
    for (auto _ : state)
        total += zd2::LevelBudget::heapInUse();
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_HeapInUse)->Unit(benchmark::kMicrosecond);

} // namespace
