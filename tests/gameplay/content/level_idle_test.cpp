// A level left alone waits for the player: nothing in it wins, opens, tips or falls while no shot is
// fired. Every room level is played for a minute and a half without a tap; it must not be won, and every body
// must stay where it began (a gate that lifts, a switch that tips, a heap that slumps all move), but
// for the bodies a level sets moving on purpose (a windmill, a motor, a hammer, a float), listed below.

#include "level_player.h"
#include "levels_still_to_mend.h"
#include "shipped_levels.h"
#include "world/body.h"
#include "world/object_manager.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>

namespace content_test {
namespace {

constexpr int kIdleFrames = 3600;       ///< a minute and a half of play at the fixed step
constexpr float kStillDistance = 12.0f; ///< pixels a body may settle by
constexpr float kStillAngle = 0.15f;    ///< radians a body may settle by

struct MovingOnPurpose {
    std::string room;
    std::string level;
    std::set<std::string> bodies; ///< body names that move by themselves in that level
};

/// The bodies that levels move by themselves: a machine that runs from the start is part of the level.
const std::vector<MovingOnPurpose>& movingOnPurpose() {
    static const std::vector<MovingOnPurpose> table = {
        {"Tutorial", "Swing Time", {"sail 1", "sail 2"}},
        {"Tutorial", "Remote Control", {"gate"}},
        {"Aluminum Room", "Fan-tastic", {"blade"}},
        {"Aluminum Room", "Propeller", {"prop blade 1", "prop blade 2"}},
        {"Brass Room", "Pendulum", {"bob"}},
        {"Brass Room", "Weed Wacker", {"wacker blade"}},
        {"Brass Room", "Clockwork", {"target"}},
        {"Iron Room", "Ground Control", {"arm", "station"}},
        {"Zinc Room", "Gear Gate", {"wheel"}},
        {"Zinc Room", "Shuttle", {"shuttle"}},
        {"Steel Room", "Conveyor", {"roller 0", "roller 1", "roller 2", "roller 3", "roller 4", "roller 5",
                                    "roller 6", "roller 7", "roller 8", "roller 9"}},
        {"Steel Room", "Drop Forge", {"hammer"}},
        {"Steel Room", "Quintesson", {"fan blade", "roller 0", "roller 1", "roller 2", "roller 3", "roller 4",
                                      "roller 5", "roller 6", "roller 7", "roller 8"}},
        {"Mercury Room", "Messenger", {"messenger"}},
        {"Mercury Room", "Philosophers Stone", {"floater"}},
    };
    return table;
}

bool meantToMove(const ShippedLevel& level, const std::string& body) {
    for (const MovingOnPurpose& entry : movingOnPurpose())
        if (entry.room == level.room && entry.level == level.name)
            return entry.bodies.count(body) != 0;
    return false;
}

struct Pose {
    Vector2<float> position;
    float angle;
};

/// The pose of every body of the level now, cannons and targets included.
std::map<zd2::Object*, Pose> bodyPoses() {
    std::map<zd2::Object*, Pose> out;
    for (zd2::Object* object : zd2::g_object_mgr.m_objects[zd2::Object::BODY])
        out[object] = {zd2::Body::getPosition(object), zd2::Body::getRotation(object)};
    return out;
}

float angleBetween(float a, float b) {
    const float d = std::remainder(a - b, 2.0f * float(M_PI));
    return std::fabs(d);
}

class LevelIdleTest : public LevelPlayer, public ::testing::WithParamInterface<ShippedLevel> {};

TEST_P(LevelIdleTest, NothingWinsOpensOrFallsWhileThePlayerWaits) {
    const ShippedLevel& level = GetParam();
    startLevel(level.path);
    ASSERT_TRUE(playIntro(400, false)) << "the intro ends and play begins";
    const std::map<zd2::Object*, Pose> start = bodyPoses();

    quickFrames(kIdleFrames);

    std::ostringstream moved;
    for (const auto& [object, before] : start) {
        if (!zd2::g_object_mgr.isListed(object)) {
            if (!meantToMove(level, object->getName()))
                moved << " '" << object->getName() << "' left the level;";
            continue;
        }
        const Vector2<float> p = zd2::Body::getPosition(object);
        const float distance = std::hypot(p.x - before.position.x, p.y - before.position.y);
        const float turned = angleBetween(zd2::Body::getRotation(object), before.angle);
        if ((distance > kStillDistance || turned > kStillAngle) && !meantToMove(level, object->getName()))
            moved << " '" << object->getName() << "' moved " << int(distance) << " px and turned "
                  << int(turned * 180.0f / float(M_PI)) << " degrees;";
    }
    const bool still = m_complete->count() == 0 && moved.str().empty();
    if (stillToMend(level.room, level.name, LevelCheck::Idle)) {
        EXPECT_FALSE(still) << level.name << " waits for the player now: take it out of the levels still to mend";
        GTEST_SKIP() << level.name << " is listed among the levels still to mend:" << moved.str();
    }
    EXPECT_EQ(m_complete->count(), 0) << level.name << " was won without a shot";
    EXPECT_TRUE(moved.str().empty()) << level.room << " / " << level.name << " moves by itself:" << moved.str();
}

std::vector<ShippedLevel> roomLevels() {
    std::vector<ShippedLevel> out;
    for (const ShippedLevel& level : shippedLevels())
        if (level.room != "bench")
            out.push_back(level);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Rooms, LevelIdleTest, ::testing::ValuesIn(roomLevels()),
                         [](const ::testing::TestParamInfo<ShippedLevel>& info) { return testName(info.param); });

} // namespace
} // namespace content_test
