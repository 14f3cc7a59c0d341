// A level plays the same whatever ran before it in the same process: rooms play level after level, and
// the same taps on a level must end the same way. A level is recorded frame by frame (every body's pose,
// the state and the shots) alone, then again after three other levels were played and won, and the two
// records must be equal. Swing Time, restarted after a win, keeps its welded windmill square.

#include "level_player.h"
#include "recorded_solutions.h"
#include "shipped_levels.h"
#include "world/body.h"
#include "world/object_manager.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

namespace content_test {
namespace {

std::string tutorialLevel(const std::string& name) {
    for (const ShippedLevel& level : shippedLevels())
        if (level.tutorial() && level.name == name)
            return level.path;
    return "";
}

/// One frame of a level: the state, the shots and every body's position and angle, exactly.
std::string frameRecord() {
    std::ostringstream out;
    out.precision(9);
    out << zd2::g_game.getState() << " " << zd2::g_game.m_ragdolls_fired;
    for (zd2::Object* object : zd2::g_object_mgr.m_objects[zd2::Object::BODY]) {
        const Vector2<float> p = zd2::Body::getPosition(object);
        out << " " << p.x << "," << p.y << "," << zd2::Body::getRotation(object);
    }
    out << " ragdolls " << zd2::g_object_mgr.m_objects[zd2::Object::RAGDOLL].size();
    return out.str();
}

class LevelReplayTest : public LevelPlayer {
protected:
    /// Plays the level from its load: intro, a tap at frame 20 of play, then frames until `total` frames
    /// of play; answers one record per frame.
    std::vector<std::string> record(const std::string& path, float x, float y, int total) {
        std::vector<std::string> frames_seen;
        startLevel(path);
        while (zd2::g_game.getState() != zd2::Game::PLAYING && frames_seen.size() < 400) {
            frames(1);
            frames_seen.push_back(frameRecord());
        }
        for (int i = 0; i < total; ++i) {
            if (i == 20)
                tap(x, y);
            frames(1);
            frames_seen.push_back(frameRecord());
        }
        return frames_seen;
    }

    /// Plays the level with its first recorded tap and on until the outro has removed it.
    void playThrough(const std::string& name, float x, float y) {
        record(tutorialLevel(name), x, y, 400);
    }
};

TEST_F(LevelReplayTest, ALevelAfterThreeOthersEqualsTheLevelAlone) {
    const std::string level = tutorialLevel("Swing Time");
    ASSERT_FALSE(level.empty());
    const std::vector<std::string> alone = record(level, 410, 250, 300);

    playThrough("First Shot", 360, 192);
    playThrough("Warp Zone", 135, 295);
    playThrough("Walls Are Meant to Fall", 375, 180);

    const std::vector<std::string> after = record(level, 410, 250, 300);
    ASSERT_EQ(after.size(), alone.size());
    for (std::size_t i = 0; i < alone.size(); ++i)
        ASSERT_EQ(after[i], alone[i]) << "frame " << i << " differs";
}

/// Degrees between the two sails of the windmill, folded into [0, 90].
float sailAngle() {
    const float a = zd2::Body::getRotation(zd2::g_object_mgr.getObjectWithName("sail 1"));
    const float b = zd2::Body::getRotation(zd2::g_object_mgr.getObjectWithName("sail 2"));
    float degrees = std::fmod(std::fabs(a - b) * 180.0f / 3.14159265f, 180.0f);
    return degrees > 90.0f ? 180.0f - degrees : degrees;
}

TEST_F(LevelReplayTest, SwingTimeRestartedAfterAWinKeepsItsWindmillWelded) {
    const std::string level = tutorialLevel("Swing Time");
    ASSERT_FALSE(level.empty());
    const Solution* solution = recordedSolution("Tutorial", "Swing Time");
    ASSERT_NE(solution, nullptr);
    const Tap recorded = solution->alternatives.front().front();
    for (int round = 0; round < 2; ++round) {
        EventCounter complete("levelComplete");
        startLevel(level);
        ASSERT_TRUE(playIntro());
        float worst = 90.0f;
        for (int i = 0; i < 300 && zd2::g_game.getState() == zd2::Game::PLAYING; ++i) {
            if (i == recorded.frame)
                tap(recorded.x, recorded.y);
            frames(1);
            worst = std::min(worst, sailAngle());
        }
        EXPECT_NEAR(worst, 90.0f, 3.0f) << "round " << round << ": the sails stay welded square";
        frames(200); // the outro
        EXPECT_EQ(complete.count(), 1) << "round " << round << ": the recorded shot wins";
    }
}

} // namespace
} // namespace content_test
