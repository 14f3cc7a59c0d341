// In real play the broad phase hands the near callback ODE's own pairs in ODE's own order, held to the
// collision pass's budget as the game holds it: the bench scenes (a settling heap; cannons firing
// ragdolls into crates) and levels shot through with their recorded taps, compared before every frame.

#include "level_player.h"
#include "recorded_solutions.h"
#include "shipped_levels.h"
#include "world/broad_phase.h"
#include "world/collision.h"
#include "world/physics_simul.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace content_test {
namespace {

using Pairs = std::vector<std::pair<dGeomID, dGeomID>>;

void record(void* data, dGeomID g1, dGeomID g2) {
    static_cast<Pairs*>(data)->emplace_back(g1, g2);
}

class BroadPhaseLevelTest : public LevelPlayer {
protected:
    /// Compares both searches on the world as it is now; answers the pairs found (0 without a world).
    std::size_t compare(const std::string& where) {
        if (!zd2::g_ode_space)
            return 0;
        Pairs ode;
        Pairs ours;
        dSpaceCollide(zd2::g_ode_space, &ode, &record);
        const bool searched_itself = m_broad_phase.collide(
            zd2::g_ode_space, &ours, &record, static_cast<std::size_t>(zd2::defaultCollisionBudget().pairs));
        EXPECT_TRUE(searched_itself) << where;
        EXPECT_FALSE(m_broad_phase.stoppedPastLimit()) << where;
        EXPECT_EQ(ode, ours) << where;
        if (ode != ours)
            ++m_mismatches;
        return ode.size();
    }

    /// Frames of the level from its start, compared before each; taps at their frames of play.
    std::size_t play(const std::string& path, const std::vector<Tap>& taps, int frames_after) {
        startLevel(path);
        std::size_t pairs = 0;
        for (int i = 0; i < 400 && zd2::g_game.getState() != zd2::Game::PLAYING && m_mismatches == 0; ++i) {
            pairs += compare(path + ", intro frame " + std::to_string(i));
            quickFrames(1);
        }
        const int last = (taps.empty() ? 0 : taps.back().frame) + frames_after;
        std::size_t next_tap = 0;
        for (int frame = 0; frame < last && m_mismatches == 0; ++frame) {
            for (; next_tap < taps.size() && taps[next_tap].frame == frame; ++next_tap)
                tap(taps[next_tap].x, taps[next_tap].y);
            pairs += compare(path + ", frame " + std::to_string(frame));
            quickFrames(1);
        }
        return pairs;
    }

    zd2::BroadPhase m_broad_phase;
    int m_mismatches = 0;
};

TEST_F(BroadPhaseLevelTest, BenchScenesGetOdesPairsInOdesOrder) {
    const char* source = std::getenv("ZD_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    // Floors well under what the scenes touch, so that a scene that never got going fails.
    EXPECT_GT(play(std::string(source) + "/bench/scene253.lvl", {}, 400), 50000u);
    EXPECT_GT(play(shippedLevelPath("bench", "stress"), {}, 400), 20000u);
}

TEST_F(BroadPhaseLevelTest, LevelsShotThroughGetOdesPairsInOdesOrder) {
    const std::vector<Solution>& solutions = recordedSolutions();
    // A spread of levels across the rooms, each played with its first recorded solution.
    std::size_t pairs = 0;
    for (std::size_t i = 0; i < solutions.size() && m_mismatches == 0; i += 4) {
        const Solution& solution = solutions[i];
        const std::string path = shippedLevelPath(solution.room, solution.level);
        ASSERT_FALSE(path.empty()) << solution.level;
        pairs += play(path, solution.alternatives.front(), 250);
    }
    EXPECT_GT(pairs, 10000u);
}

} // namespace
} // namespace content_test
