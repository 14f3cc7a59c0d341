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
#include "gameplay/game_world.h"
#include "services/camera.h"
#include "world/body.h"
#include "world/object_manager.h"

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

/// A level won by one shot fired at the right moment of a machine that turns: the window it leaves, and
/// the shot a newcomer tries there first, the crosshair on the bullseye as the first level taught.
struct TimedShot {
    std::string room;
    std::string level;
    float aimStep;  ///< screen points from the recorded aim to its eight neighbours, which must win too
    int frameStep;  ///< frames between the firing frames tried...
    int frameCount; ///< ... this many, from half of them before the recorded frame: one turn of the machine
    std::vector<float> reaches; ///< aims on the straight line from the cannon to the bullseye, as shares of
                                ///< the way to it (1 is on the bullseye), tried at each of those frames
    std::vector<Vector2<float>> lobs; ///< aims that go round the machine rather than time it: none may win
};

void PrintTo(const TimedShot& shot, std::ostream* out) {
    *out << shot.room << "/" << shot.level;
}

const std::vector<TimedShot>& timedShots() {
    static const std::vector<TimedShot> table = {
        // The windmill's sails come round every 79 frames (a quarter turn at one radian a second). The
        // lobs are slow shots over the windmill that won it before: with the crosshair in the slot under
        // the beam at the right moment, or a little further back at any moment.
        {"Tutorial", "Swing Time", 4, 4, 20, {0.8f, 0.9f, 1.0f, 1.1f},
         {{200, 178}, {175, 165}, {210, 190}, {150, 164}, {160, 190}}},
    };
    return table;
}

/// The least share of a turn's firing frames at which the crosshair on the bullseye must win, and must
/// lose: a newcomer who aims there finds the moment within a few tries, and still has to find it. The
/// shots along the line to the bullseye, all taken together, must win as often.
constexpr float kWindowShare = 0.25f;

class TimedShotTest : public LevelPlayer, public ::testing::WithParamInterface<TimedShot> {
protected:
    /// The firing frames over one turn of the machine around the recorded frame, or none (with a
    /// failure) when the level has no single recorded shot.
    std::vector<int> firingFrames(const TimedShot& timed, Tap& recorded) {
        const Solution* solution = recordedSolution(timed.room, timed.level);
        if (!solution || solution->shots() != 1) {
            ADD_FAILURE() << timed.level << " is meant to be won by one timed shot";
            return {};
        }
        recorded = solution->alternatives.front().front();
        m_budget = solution->budget;
        std::vector<int> out;
        const int first = recorded.frame - timed.frameCount / 2 * timed.frameStep;
        EXPECT_GE(first, 1) << "record the solution later in the turn: the frames tried start before play";
        for (int n = 0; n < timed.frameCount; ++n)
            out.push_back(first + n * timed.frameStep);
        return out;
    }

    /// The firing frames at which a single shot at the point wins, as a row of + (won) and - (lost).
    std::string windowOf(const std::string& path, const std::vector<int>& frames, Vector2<float> aim,
                         int& won) {
        std::string row;
        won = 0;
        for (int frame : frames) {
            const bool hit = wins(path, {{frame, aim.x, aim.y}}, m_budget);
            won += hit ? 1 : 0;
            row += hit ? '+' : '-';
        }
        return row;
    }

    int m_budget = 250;
};

// A player who aims with a mouse lands a few points off: at the recorded moment the aims around the
// recorded one win as well.
TEST_P(TimedShotTest, AimsAroundTheRecordedOneWinAtItsMoment) {
    const TimedShot& timed = GetParam();
    const std::string path = shippedLevelPath(timed.room, timed.level);
    ASSERT_FALSE(path.empty()) << "no level " << timed.level << " in " << timed.room;
    Tap recorded{};
    ASSERT_FALSE(firingFrames(timed, recorded).empty());

    std::ostringstream missedAims;
    int aimsWon = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const Tap shot{recorded.frame, recorded.x + float(dx) * timed.aimStep,
                           recorded.y + float(dy) * timed.aimStep};
            if (wins(path, {shot}, m_budget))
                ++aimsWon;
            else
                missedAims << " (" << shot.x << ", " << shot.y << ")";
        }
    EXPECT_EQ(aimsWon, 9) << timed.level << ": aims " << timed.aimStep
                          << " points off the recorded one miss at" << missedAims.str();
}

// The newcomer puts the crosshair on the bullseye, or a little short of it or past it on the straight
// line from the cannon, and fires on a guess of the moment: enough of the firing frames over a turn
// win, for the aim on the bullseye and for the line as a whole, but not all of them, so that the
// timing still matters.
TEST_P(TimedShotTest, TheCrosshairOnTheBullseyeWinsWhenTimed) {
    const TimedShot& timed = GetParam();
    const std::string path = shippedLevelPath(timed.room, timed.level);
    ASSERT_FALSE(path.empty()) << "no level " << timed.level << " in " << timed.room;
    Tap recorded{};
    const std::vector<int> frames = firingFrames(timed, recorded);
    ASSERT_FALSE(frames.empty());

    startLevel(path);
    ASSERT_TRUE(playIntro(400, false));
    const Vector2<float> cannon =
        zd2::calcScreenCoord(zd2::game_world::cannonPosition(zd2::game_world::activeCannon()));
    zd2::Object* target = zd2::g_object_mgr.getObjectWithName("target");
    ASSERT_NE(target, nullptr) << timed.level << " has no bullseye named target";
    const Vector2<float> bullseye = zd2::calcScreenCoord(zd2::Body::getPosition(target));

    int lineWon = 0;
    for (float reach : timed.reaches) {
        const Vector2<float> aim = cannon + (bullseye - cannon) * reach;
        const long percent = std::lround(reach * 100.0f);
        int won = 0;
        const std::string row = windowOf(path, frames, aim, won);
        lineWon += won;
        std::printf("timed shot %s / %s: crosshair %ld%% of the way to the bullseye (%g, %g): "
                    "%d of %zu firing frames win %s\n",
                    timed.room.c_str(), timed.level.c_str(), percent, aim.x, aim.y, won, frames.size(),
                    row.c_str());
        const std::string where = "the crosshair " + std::to_string(percent) + "% of the way to the bullseye";
        const std::string window =
            " (+ won, - missed, from frame " + std::to_string(frames.front()) + "): " + row;
        const float share = float(won) / float(frames.size());
        if (reach == 1.0f) {
            EXPECT_GE(share, kWindowShare) << timed.level << ": " << where << " wins too seldom" << window;
            EXPECT_LE(share, 1.0f - kWindowShare)
                << timed.level << ": " << where << " wins at almost any moment, so timing no longer matters"
                << window;
        } else {
            EXPECT_LT(won, int(frames.size()))
                << timed.level << ": " << where << " wins whenever it is fired" << window;
        }
    }
    const std::size_t lineShots = frames.size() * timed.reaches.size();
    std::printf("timed shot %s / %s: %d of %zu shots along the line win\n", timed.room.c_str(),
                timed.level.c_str(), lineWon, lineShots);
    EXPECT_GE(float(lineWon) / float(lineShots), kWindowShare)
        << timed.level << ": the shots along the line from the cannon to the bullseye win too seldom ("
        << lineWon << " of " << lineShots << ")";
}

// A lob round the machine skips the lesson: it loses whenever it is fired.
TEST_P(TimedShotTest, NoLobGoesRoundTheMachine) {
    const TimedShot& timed = GetParam();
    const std::string path = shippedLevelPath(timed.room, timed.level);
    ASSERT_FALSE(path.empty()) << "no level " << timed.level << " in " << timed.room;
    Tap recorded{};
    const std::vector<int> frames = firingFrames(timed, recorded);
    ASSERT_FALSE(frames.empty());
    for (const Vector2<float>& lob : timed.lobs) {
        int won = 0;
        const std::string row = windowOf(path, frames, lob, won);
        EXPECT_EQ(won, 0) << timed.level << " is won by the lob at (" << lob.x << ", " << lob.y
                          << ") (+ won, - missed, from frame " << frames.front() << "): " << row;
    }
}

INSTANTIATE_TEST_SUITE_P(Rooms, TimedShotTest, ::testing::ValuesIn(timedShots()),
                         [](const ::testing::TestParamInfo<TimedShot>& info) {
                             return testName({info.param.level, info.param.room, ""});
                         });

} // namespace
} // namespace content_test
