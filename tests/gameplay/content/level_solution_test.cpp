// A recorded solution for every tutorial level: taps at given frames of play reach "levelComplete".
// The world steps at the fixed step on this thread, so a replay follows the same course each run; the
// budget of frames after the last tap leaves room for the ragdoll's flight. Ragdolls tumble, so a small
// change in the physics can turn a winning shot into a near miss: a level may list a few recorded
// solutions next to each other, and one of them has to win with exactly its number of shots.

#include "level_player.h"
#include "shipped_levels.h"

#include <gtest/gtest.h>
#include <set>

namespace content_test {
namespace {

struct Tap {
    int frame; ///< frames of play (after the intro) before the tap
    float x;   ///< screen point, origin bottom left
    float y;
};

struct Solution {
    std::string level;
    std::vector<std::vector<Tap>> alternatives; ///< each a complete solution
    int budget = 250; ///< frames after the last tap within which the level must be won
};

const std::vector<Solution>& solutions() {
    static const std::vector<Solution> all = {
        {"First Shot", {{{20, 360, 192}}, {{20, 360, 200}}}},
        {"Walls Are Meant to Fall",
         {{{20, 375, 180}}, {{20, 380, 185}}, {{20, 370, 175}}, {{20, 330, 190}}, {{20, 390, 175}}}},
        {"Swing Time", {{{20, 410, 250}}, {{20, 160, 190}}, {{20, 390, 220}}, {{20, 180, 190}}}},
        {"Remote Control", {{{20, 180, 250}, {140, 320, 160}}, {{20, 180, 250}, {140, 320, 180}}}},
        {"Handle With Care", {{{20, 345, 145}}, {{20, 360, 130}}, {{20, 330, 160}}}},
        {"Warp Zone", {{{20, 135, 295}}, {{20, 120, 310}}, {{20, 150, 310}}}},
    };
    return all;
}

class SolutionTest : public LevelPlayer, public ::testing::WithParamInterface<Solution> {};

TEST_P(SolutionTest, TheRecordedTapsWinTheLevel) {
    const Solution& solution = GetParam();
    std::string path;
    for (const ShippedLevel& level : shippedLevels())
        if (level.tutorial() && level.name == solution.level)
            path = level.path;
    ASSERT_FALSE(path.empty()) << "no tutorial level named " << solution.level;

    std::string tried;
    bool won = false;
    for (std::size_t n = 0; n < solution.alternatives.size() && !won; ++n) {
        const std::vector<Tap>& taps = solution.alternatives[n];
        EventCounter complete("levelComplete");
        startLevel(path);
        ASSERT_TRUE(playIntro());
        int frame = 0;
        for (const Tap& tap : taps) {
            frames(tap.frame - frame);
            frame = tap.frame;
            LevelPlayer::tap(tap.x, tap.y);
            EXPECT_EQ(complete.count(), 0) << "won before the tap at frame " << tap.frame;
        }
        for (int i = 0; i < solution.budget && complete.count() == 0; ++i) {
            frames(1);
            if (i == 25 && n == 0)
                snapshot("solution_" + testName({solution.level, "Tutorial", ""}) + "_flight");
        }
        won = complete.count() == 1 && zd2::g_game.m_ragdolls_fired == static_cast<int>(taps.size());
        tried += " " + std::to_string(complete.count()) + "/" + std::to_string(zd2::g_game.m_ragdolls_fired);
    }
    EXPECT_TRUE(won) << solution.level << " was not won by any recorded solution (wins/shots:" << tried << ")";
    for (const std::string& problem : problems())
        ADD_FAILURE() << solution.level << ": " << problem;
}

INSTANTIATE_TEST_SUITE_P(Tutorial, SolutionTest, ::testing::ValuesIn(solutions()),
                         [](const ::testing::TestParamInfo<Solution>& info) {
                             return testName({info.param.level, "Tutorial", ""});
                         });

TEST(SolutionTableTest, EveryTutorialLevelHasASolution) {
    std::set<std::string> solved;
    for (const Solution& solution : solutions())
        solved.insert(solution.level);
    for (const ShippedLevel& level : shippedLevels()) {
        if (level.tutorial()) {
            EXPECT_TRUE(solved.count(level.name)) << level.name << " has no recorded solution";
        }
    }
}

} // namespace
} // namespace content_test
