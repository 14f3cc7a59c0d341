// Level bugs found by brute force: every room level is played with each shot of a grid over the screen.
// A level whose recorded solution takes more than one shot must not be won by any single shot, and a
// one-shot level that names its key body must not be won by a single shot that leaves that body alone:
// both are shortcuts that skip what the level is about.

#include "level_player.h"
#include "recorded_solutions.h"
#include "shipped_levels.h"
#include "world/body.h"
#include "world/bomb.h"
#include "world/object_manager.h"

#include <gtest/gtest.h>
#include <sstream>

namespace content_test {
namespace {

struct GridLevel {
    ShippedLevel level;
    Solution solution;
};

void PrintTo(const GridLevel& level, std::ostream* out) {
    *out << level.level.room << "/" << level.level.name;
}

std::vector<GridLevel> gridLevels() {
    std::vector<GridLevel> out;
    for (const ShippedLevel& level : shippedLevels())
        for (const Solution& solution : recordedSolutions())
            if (solution.room == level.room && solution.level == level.name)
                out.push_back({level, solution});
    return out;
}

/// Whether the key body was used: a bomb that went off, or a body that moved or left the level.
bool keyUsed(const std::string& key, Vector2<float> start) {
    zd2::Object* object = zd2::g_object_mgr.getObjectWithName(key);
    zd2::Body* body = object ? zd2::asBody(object) : nullptr;
    if (!body)
        return true;
    if (const zd2::Bomb* bomb = zd2::asBomb(object))
        return bomb->hasDetonated();
    Vector2<float> now = zd2::Body::getPosition(body);
    return (now - start).length() > 8.0f;
}

class ShotGridTest : public LevelPlayer, public ::testing::WithParamInterface<GridLevel> {};

TEST_P(ShotGridTest, NoSingleShotTakesAShortcut) {
    const GridLevel& param = GetParam();
    const Solution& solution = param.solution;
    if (solution.shots() == 1 && solution.key.empty())
        GTEST_SKIP() << "any single shot may win " << solution.level;

    std::ostringstream shortcuts;
    int count = 0;
    for (float x = 80; x <= 470; x += 35) {
        for (float y = 40; y <= 310; y += 35) {
            EventCounter complete("levelComplete");
            startLevel(param.level.path);
            ASSERT_TRUE(playIntro(400, false));
            Vector2<float> keyStart{0, 0};
            if (!solution.key.empty()) {
                zd2::Object* key = zd2::g_object_mgr.getObjectWithName(solution.key);
                ASSERT_NE(key, nullptr) << "no body named " << solution.key;
                keyStart = zd2::Body::getPosition(key);
            }
            quickFrames(20);
            tap(x, y);
            bool keyUsedBeforeWin = false;
            for (int i = 0; i < 250 && complete.count() == 0; ++i) {
                quickFrames(1);
                if (!solution.key.empty() && !keyUsedBeforeWin)
                    keyUsedBeforeWin = keyUsed(solution.key, keyStart);
            }
            if (complete.count() == 0)
                continue;
            if (solution.shots() > 1 || !keyUsedBeforeWin) {
                ++count;
                shortcuts << " (" << x << ", " << y << ")";
            }
        }
    }
    EXPECT_EQ(count, 0) << solution.level << " in " << solution.room << " is won by a single shortcut shot at"
                        << shortcuts.str()
                        << (solution.shots() > 1 ? " though its solution takes " + std::to_string(solution.shots()) +
                                                       " shots"
                                                 : " that leaves " + solution.key + " alone");
}

INSTANTIATE_TEST_SUITE_P(Rooms, ShotGridTest, ::testing::ValuesIn(gridLevels()),
                         [](const ::testing::TestParamInfo<GridLevel>& info) { return testName(info.param.level); });

} // namespace
} // namespace content_test
