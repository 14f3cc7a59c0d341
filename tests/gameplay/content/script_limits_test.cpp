// The script limits leave the levels plenty of room: every shipped level's load, intro and recorded
// solution (the stress level and the benchmark scenes: their own play) stays far below the instruction
// budget of a pass, the memory cap, the cap on one block, the cap of objects alive, the collision pass's
// budget of contacts and pairs per step (the pairs handed to the near callback and those the broad phase
// compares to find them, static ones included), the bound of the heap's growth over a level's start and the
// bound of the screens' worth a frame may draw, so that no player ever meets them in a level of the game. (A
// frame's time is measured by bench_level_frames: a time depends on the machine.)

#include "core/lua/limits.h"
#include "gameplay/level_budget.h"
#include "level_player.h"
#include "recorded_solutions.h"
#include "services/render_manager.h"
#include "shipped_levels.h"
#include "world/collision.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace content_test {
namespace {

/// A budget pass of a shipped level takes at most this share of the limits.
constexpr std::uint64_t kInstructionHeadroom = 20;
constexpr std::size_t kMemoryHeadroom = 8;
/// The largest block a level's scripts ask for is at most this share of the cap on one block.
constexpr std::size_t kBlockHeadroom = 8;
constexpr std::size_t kObjectHeadroom = 8;
/// A collision pass of a shipped level makes at most this share of the contacts (and hands over and
/// compares at most this share of the pairs) of the budget.
constexpr int kContactHeadroom = 8;
/// A shipped level grows the heap by at most this share of the bound.
constexpr std::size_t kGrowthHeadroom = 8;
/// A frame of a shipped level asks to draw at most this share of the screens' worth a frame may.
constexpr double kScreensHeadroom = 8;

const Solution* solutionOf(const ShippedLevel& level) {
    for (const Solution& solution : recordedSolutions())
        if (solution.room == level.room && solution.level == level.name)
            return &solution;
    return nullptr;
}

class ScriptLimitsTest : public LevelPlayer, public ::testing::WithParamInterface<ShippedLevel> {};

TEST_P(ScriptLimitsTest, TheLevelStaysFarInsideTheLimits) {
    const ShippedLevel& level = GetParam();
    EventCounter failed("levelFailed");
    lbl::ResetPeakUsage();
    zd2::resetPeakCollisionCounts();
    zd2::LevelBudget::resetPeaks();
    zd2::g_render_mgr.resetPeakScreens();
    startLevel(level.path);
    ASSERT_FALSE(zd2::g_game.levelLoadFailed());
    ASSERT_TRUE(playIntro(400, false));
    if (const Solution* solution = solutionOf(level)) {
        for (const std::vector<Tap>& taps : solution->alternatives) {
            startLevel(level.path);
            ASSERT_TRUE(playIntro(400, false));
            int frame = 0;
            for (const Tap& shot : taps) {
                quickFrames(shot.frame - frame);
                frame = shot.frame;
                tap(shot.x, shot.y);
            }
            quickFrames(solution->budget);
        }
    } else {
        quickFrames(1000); // the stress level fires by itself; the scenes settle
    }
    const lbl::ScriptUsage peak = lbl::PeakUsage();
    const lbl::ScriptLimits limits = lbl::DefaultScriptLimits();
    const zd2::CollisionCounts collisions = zd2::peakCollisionCounts();
    const zd2::CollisionBudget budget = zd2::defaultCollisionBudget();
    const std::size_t growth = zd2::LevelBudget::peaks().growth;
    const double screens = zd2::g_render_mgr.peakScreens();
    std::printf("script use %s/%s: %llu instructions, %zu KB, %zu objects, a block of %zu KB at most; per "
                "step %d contacts, %d pairs, "
                "%d compared; heap grown by %zu KB; %.2f screens drawn in a frame\n",
                level.room.c_str(), level.name.c_str(), static_cast<unsigned long long>(peak.instructions),
                peak.memory >> 10, peak.objects, peak.block >> 10, collisions.contacts, collisions.pairs,
                collisions.compared, growth >> 10, screens);
    EXPECT_LE(peak.instructions * kInstructionHeadroom, limits.instructions);
    EXPECT_LE(peak.memory * kMemoryHeadroom, limits.memory);
    EXPECT_LE(peak.block * kBlockHeadroom, limits.block);
    EXPECT_LE(peak.objects * kObjectHeadroom, limits.objects);
    EXPECT_LE(collisions.contacts * kContactHeadroom, budget.contacts);
    EXPECT_LE(collisions.pairs * kContactHeadroom, budget.pairs);
    EXPECT_LE(collisions.compared * kContactHeadroom, budget.pairs);
    EXPECT_LE(growth * kGrowthHeadroom, zd2::defaultLevelGrowthLimit());
    EXPECT_LE(screens * kScreensHeadroom, zd2::RenderManager::kDefaultScreensBound);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::None);
}

/// The shipped levels and the crowded scenes of the frame benchmarks (1,003 bodies built in loops).
std::vector<ShippedLevel> measuredLevels() {
    std::vector<ShippedLevel> levels = shippedLevels();
    const char* source = std::getenv("ZD_SOURCE_DIR");
    for (const char* scene : {"scene253", "scene1003"})
        levels.push_back({scene, "bench", std::string(source ? source : ".") + "/bench/" + scene + ".lvl"});
    return levels;
}

INSTANTIATE_TEST_SUITE_P(Shipped, ScriptLimitsTest, ::testing::ValuesIn(measuredLevels()),
                         [](const ::testing::TestParamInfo<ShippedLevel>& info) {
                             return testName({info.param.name, info.param.room, ""});
                         });

} // namespace
} // namespace content_test
