// A person aims with a mouse and fires a little early or late: a level's recorded solution must still
// win when its aim points move a few pixels and its shots a few frames. Each level's first winning
// solution is replayed with every shot moved by a sample of near misses (spread evenly over a disc of
// aim points and over the frames around each shot), and the share of them that still win must reach
// the level's floor: high in the tutorial and lower room by room, so that the game grows more
// demanding, but never so low that only a needle wins.

#include "level_player.h"
#include "levels_still_to_mend.h"
#include "recorded_solutions.h"
#include "shipped_levels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>

namespace content_test {
namespace {

constexpr int kSamples = 36;          ///< near misses tried per level
constexpr float kAimRadius = 4.0f;    ///< screen points (8 pixels of the 960 x 640 window)
constexpr int kTimingFrames = 3;      ///< frames early or late
constexpr float kTutorialFloor = 0.6f; ///< share of near misses that must win in the first room
constexpr float kLastRoomFloor = 0.3f; ///< ... and in the last; the rooms between step evenly

/// The least share of near misses that must win a level of the room.
float toleranceFloor(const std::string& room) {
    const std::vector<std::string> rooms = roomsInPlayOrder();
    const auto at = std::find(rooms.begin(), rooms.end(), room);
    const float position =
        rooms.size() > 1 ? float(at - rooms.begin()) / float(rooms.size() - 1) : 0.0f;
    return kTutorialFloor + (kLastRoomFloor - kTutorialFloor) * std::min(position, 1.0f);
}

/// The solution's taps with near miss `sample` of `kSamples`: the aim points lie on a sunflower
/// spiral that fills the disc evenly, each shot of a solution a different part of it, and the timing
/// runs through the frames around each shot.
std::vector<Tap> nearMiss(const std::vector<Tap>& taps, int sample) {
    std::vector<Tap> out = taps;
    for (std::size_t shot = 0; shot < out.size(); ++shot) {
        const int k = (sample + int(shot) * 11) % kSamples;
        const float radius = kAimRadius * std::sqrt((float(k) + 0.5f) / float(kSamples));
        const float angle = float(k) * 2.39996323f;
        out[shot].x += radius * std::cos(angle);
        out[shot].y += radius * std::sin(angle);
        out[shot].frame += (sample * 5 + int(shot) * 3) % (2 * kTimingFrames + 1) - kTimingFrames;
    }
    return out;
}

class LevelToleranceTest : public LevelPlayer, public ::testing::WithParamInterface<Solution> {};

TEST_P(LevelToleranceTest, NearMissesOfTheRecordedSolutionStillWin) {
    const Solution& solution = GetParam();
    const std::string path = shippedLevelPath(solution.room, solution.level);
    ASSERT_FALSE(path.empty()) << "no level " << solution.level << " in " << solution.room;

    const std::vector<Tap>* recorded = firstWinningAlternative(path, solution);
    const bool known = stillToMend(solution.room, solution.level, LevelCheck::Tolerance);
    if (!recorded && known)
        GTEST_SKIP() << solution.level << " is listed among the levels still to mend: no recorded solution wins";
    ASSERT_NE(recorded, nullptr) << "no recorded solution wins " << solution.level;

    int won = 0;
    for (int sample = 0; sample < kSamples; ++sample)
        won += wins(path, nearMiss(*recorded, sample), solution.budget) ? 1 : 0;
    const float share = float(won) / float(kSamples);
    const float floor = toleranceFloor(solution.room);
    RecordProperty("tolerance", std::to_string(won) + "/" + std::to_string(kSamples));
    std::printf("tolerance %s / %s: %d of %d near misses win (floor %.0f%%)\n", solution.room.c_str(),
                solution.level.c_str(), won, kSamples, floor * 100.0f);
    if (known) {
        EXPECT_LT(share, floor) << solution.level
                                << " now tolerates near misses: take it out of the levels still to mend";
        GTEST_SKIP() << solution.level << " is listed among the levels still to mend (" << won << " of "
                     << kSamples << " near misses win)";
    }
    EXPECT_GE(share, floor) << solution.level << " in " << solution.room << ": only " << won << " of " << kSamples
                            << " near misses of the recorded solution win";
}

INSTANTIATE_TEST_SUITE_P(Rooms, LevelToleranceTest, ::testing::ValuesIn(recordedSolutions()),
                         [](const ::testing::TestParamInfo<Solution>& info) {
                             return testName({info.param.level, info.param.room, ""});
                         });

/// A level won by one shot fired at the right moment of a machine that turns: the window it leaves.
struct TimedShot {
    std::string room;
    std::string level;
    float aimStep;     ///< screen points from the recorded aim to its eight neighbours, which must win too
    int frameStep;     ///< frames between the firing frames tried at the recorded aim...
    int frameCount;    ///< ... this many, from half of them before the recorded frame: one turn of the machine
    int leastWinning;  ///< firing frames that must win, so that a newcomer finds the moment within a few tries
    int mostWinning;   ///< ... and that may win at most, so that the timing still matters
};

void PrintTo(const TimedShot& shot, std::ostream* out) {
    *out << shot.room << "/" << shot.level;
}

const std::vector<TimedShot>& timedShots() {
    static const std::vector<TimedShot> table = {
        // The windmill's sails come round every 80 frames (a quarter turn at one radian a second).
        {"Tutorial", "Swing Time", 5, 5, 16, 4, 12},
    };
    return table;
}

class TimedShotTest : public LevelPlayer, public ::testing::WithParamInterface<TimedShot> {};

// A player who aims with a mouse lands a few points off and fires on a guess of the moment: at the
// recorded moment the aims around the recorded one win as well, and at the recorded aim enough of the
// firing frames over a whole turn win, but not all of them.
TEST_P(TimedShotTest, LeavesAWindowANewcomerFinds) {
    const TimedShot& timed = GetParam();
    const std::string path = shippedLevelPath(timed.room, timed.level);
    ASSERT_FALSE(path.empty()) << "no level " << timed.level << " in " << timed.room;
    const Solution* solution = recordedSolution(timed.room, timed.level);
    ASSERT_NE(solution, nullptr) << timed.level << " has no recorded solution";
    ASSERT_EQ(solution->shots(), 1) << timed.level << " is meant to be won by one timed shot";
    const Tap recorded = solution->alternatives.front().front();
    const int firstFrame = recorded.frame - timed.frameCount / 2 * timed.frameStep;
    ASSERT_GE(firstFrame, 1) << "record the solution later in the turn: the frames tried start before play";

    std::ostringstream missedAims;
    int aimsWon = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const Tap shot{recorded.frame, recorded.x + float(dx) * timed.aimStep, recorded.y + float(dy) * timed.aimStep};
            if (wins(path, {shot}, solution->budget))
                ++aimsWon;
            else
                missedAims << " (" << shot.x << ", " << shot.y << ")";
        }

    std::ostringstream frames;
    int framesWon = 0;
    for (int n = 0; n < timed.frameCount; ++n) {
        const Tap shot{firstFrame + n * timed.frameStep, recorded.x, recorded.y};
        const bool won = wins(path, {shot}, solution->budget);
        framesWon += won ? 1 : 0;
        frames << " " << shot.frame << (won ? "+" : "-");
    }

    std::printf("timed shot %s / %s: %d of 9 aims win at frame %d, %d of %d firing frames win at (%g, %g)\n",
                timed.room.c_str(), timed.level.c_str(), aimsWon, recorded.frame, framesWon, timed.frameCount,
                recorded.x, recorded.y);
    EXPECT_EQ(aimsWon, 9) << timed.level << ": aims " << timed.aimStep << " points off the recorded one miss at"
                          << missedAims.str();
    EXPECT_GE(framesWon, timed.leastWinning) << timed.level << ": too few firing frames win (+ won, - missed):"
                                             << frames.str();
    EXPECT_LE(framesWon, timed.mostWinning) << timed.level << ": the shot wins whenever it is fired, so timing "
                                            << "no longer matters (+ won, - missed):" << frames.str();
}

INSTANTIATE_TEST_SUITE_P(Rooms, TimedShotTest, ::testing::ValuesIn(timedShots()),
                         [](const ::testing::TestParamInfo<TimedShot>& info) {
                             return testName({info.param.level, info.param.room, ""});
                         });

} // namespace
} // namespace content_test
