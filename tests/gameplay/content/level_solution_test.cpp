// Every room level is won by each of its recorded solutions (recorded_solutions.h) with exactly its
// number of shots, and never before its last tap.

#include "level_player.h"
#include "recorded_solutions.h"
#include "shipped_levels.h"
#include "world/body.h"
#include "world/object_manager.h"

#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace content_test {
namespace {

/// The taps as "frame (x, y)", for a failure message.
std::string describe(const std::vector<Tap>& taps) {
    std::ostringstream out;
    for (const Tap& tap : taps)
        out << " " << tap.frame << " (" << tap.x << ", " << tap.y << ")";
    return out.str();
}

class SolutionTest : public LevelPlayer, public ::testing::WithParamInterface<Solution> {};

// Each alternative on its own: one that wins is no excuse for another that stopped winning, since the
// alternatives are what the near-miss and replay checks lean on and what a player is shown to work.
TEST_P(SolutionTest, EachRecordedAlternativeWinsTheLevel) {
    const Solution& solution = GetParam();
    const std::string path = shippedLevelPath(solution.room, solution.level);
    ASSERT_FALSE(path.empty()) << "no level " << solution.level << " in " << solution.room;

    for (std::size_t n = 0; n < solution.alternatives.size(); ++n) {
        const std::vector<Tap>& taps = solution.alternatives[n];
        EventCounter complete("levelComplete");
        startLevel(path);
        ASSERT_TRUE(playIntro(400, false));
        int frame = 0;
        for (const Tap& tap : taps) {
            quickFrames(tap.frame - frame);
            frame = tap.frame;
            EXPECT_EQ(complete.count(), 0) << solution.level << " alternative " << n + 1
                                           << " is won before its tap at frame " << tap.frame;
            LevelPlayer::tap(tap.x, tap.y);
        }
        for (int i = 0; i < solution.budget && complete.count() == 0; ++i) {
            quickFrames(1);
            if (i == 25 && n == 0)
                snapshot("solution_" + testName({solution.level, solution.room, ""}) + "_flight");
        }
        EXPECT_TRUE(complete.count() == 1 && zd2::g_game.m_ragdolls_fired == static_cast<int>(taps.size()))
            << solution.level << " in " << solution.room << ": alternative " << n + 1 << " (taps at"
            << describe(taps) << ") does not win with its " << taps.size() << " shots (wins "
            << complete.count() << ", shots " << zd2::g_game.m_ragdolls_fired << ")";
    }
    for (const std::string& problem : problems())
        ADD_FAILURE() << solution.level << ": " << problem;
}

INSTANTIATE_TEST_SUITE_P(Rooms, SolutionTest, ::testing::ValuesIn(recordedSolutions()),
                         [](const ::testing::TestParamInfo<Solution>& info) {
                             return testName({info.param.level, info.param.room, ""});
                         });

// A first move that the level's own hint suggests must leave the level winnable: the taps after it
// are recorded like a solution.
class FirstMoveTest : public LevelPlayer {};

TEST_F(FirstMoveTest, AShotAtTheFootOfTheCrateWallLeavesTheBullseyeReachable) {
    const std::string path = shippedLevelPath("Tutorial", "Walls Are Meant to Fall");
    ASSERT_FALSE(path.empty());
    bool won = false;
    for (const Tap& second : {Tap{170, 110, 190}, Tap{170, 110, 220}, Tap{170, 140, 190}}) {
        EventCounter complete("levelComplete");
        startLevel(path);
        ASSERT_TRUE(playIntro(400, false));
        quickFrames(20);
        tap(290, 50); // the foot of the wall
        quickFrames(second.frame - 20);
        EXPECT_EQ(complete.count(), 0) << "the shot at the foot of the wall is not meant to win";
        tap(second.x, second.y);
        for (int i = 0; i < 250 && complete.count() == 0; ++i)
            quickFrames(1);
        won = won || complete.count() == 1;
    }
    EXPECT_TRUE(won) << "the fallen crates bury the bullseye";
}

// A bomb that goes off without lifting the lid of Handle With Care leaves the bullseye shut in for good:
// the game then lights the reset button instead of leaving the player to find out.
class SpentBombTest : public LevelPlayer {};

TEST_F(SpentBombTest, ABombThatLeavesTheLidOnLightsTheResetButton) {
    const std::string path = shippedLevelPath("Tutorial", "Handle With Care");
    ASSERT_FALSE(path.empty());
    int spentMisses = 0;
    for (float x = 200; x <= 340; x += 20) {
        for (float y = 40; y <= 140; y += 20) {
            EventCounter complete("levelComplete");
            startLevel(path);
            ASSERT_TRUE(playIntro(400, false));
            const Vector2<float> lidStart = zd2::Body::getPosition(zd2::g_object_mgr.getObjectWithName("lid"));
            quickFrames(20);
            tap(x, y);
            quickFrames(250);
            const bool bombGone = zd2::g_object_mgr.getObjectWithName("bomb")->getType() == zd2::Object::NONE;
            zd2::Object* lid = zd2::g_object_mgr.getObjectWithName("lid");
            const bool lidOn = lid->getType() != zd2::Object::NONE &&
                               (zd2::Body::getPosition(lid) - lidStart).length() < 20.0f;
            if (complete.count() != 0 || !bombGone)
                continue;
            EXPECT_EQ(zd2::g_game.m_reset_recommended, lidOn) << "shot at (" << x << ", " << y << ")";
            spentMisses += lidOn ? 1 : 0;
        }
    }
    EXPECT_GT(spentMisses, 0) << "no shot set the bomb off and left the lid on: the case is not tried";
}

TEST(SolutionTableTest, EveryRoomLevelHasOneSolutionWhoseAlternativesTakeTheSameShots) {
    std::set<std::pair<std::string, std::string>> solved;
    for (const Solution& solution : recordedSolutions()) {
        EXPECT_TRUE(solved.insert({solution.room, solution.level}).second) << solution.level << " is listed twice";
        ASSERT_FALSE(solution.alternatives.empty()) << solution.level;
        for (const std::vector<Tap>& taps : solution.alternatives)
            EXPECT_EQ(static_cast<int>(taps.size()), solution.shots()) << solution.level;
    }
    for (const ShippedLevel& level : shippedLevels()) {
        if (level.room != "bench") {
            EXPECT_TRUE(solved.count({level.room, level.name})) << level.name << " has no recorded solution";
        }
    }
}

} // namespace
} // namespace content_test
