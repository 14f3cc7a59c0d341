// Every shipped level, loaded and played headless as the game screen plays it: it loads without a Lua
// error or a missing image, says who it is in its header, names itself after its file, has a cannon to
// fire and a target to hit, and does not win by itself.

#include "level_player.h"
#include "shipped_levels.h"
#include "world/body.h"
#include "world/object_manager.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sstream>

namespace content_test {
namespace {

class ShippedLevelTest : public LevelPlayer, public ::testing::WithParamInterface<ShippedLevel> {};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int countTargets() {
    int targets = 0;
    for (zd2::Object* object : zd2::g_object_mgr.m_objects[zd2::Object::BODY]) {
        zd2::Body* body = zd2::asBody(object);
        if (body && body->m_is_target)
            ++targets;
    }
    return targets;
}

TEST_P(ShippedLevelTest, LoadsCleanlyAndPlaysItsIntro) {
    const ShippedLevel& level = GetParam();
    const std::string text = readFile(level.path);
    ASSERT_FALSE(text.empty()) << level.path;
    ASSERT_EQ(text.rfind("--", 0), 0u) << "a level starts with its header comment";

    startLevel(level.path);
    EXPECT_GE(m_metadata->count(), 2) << "the header names at least a title and an author";
    if (level.room != "bench") {
        EXPECT_EQ(zd2::g_game.m_level_name, level.name) << "the level's name is its file name";
    }
    EXPECT_NE(zd2::g_object_mgr.m_active_cannon, nullptr) << "a level starts with an active cannon";
    EXPECT_GE(countTargets(), level.room == "bench" ? 0 : 1) << "a room level has a target";

    ASSERT_TRUE(playIntro()) << "the intro ends and play begins";
    snapshot("level_" + testName(level) + "_first_frame");
    frames(150);
    snapshot("level_" + testName(level) + "_later");
    if (level.room != "bench")
        EXPECT_EQ(m_complete->count(), 0) << "the level won without a shot";
    else
        EXPECT_GE(zd2::g_object_mgr.m_objects[zd2::Object::RAGDOLL].size(), 5u)
            << "a benchmark level keeps the most ragdolls there can be in flight";

    for (const std::string& problem : problems())
        ADD_FAILURE() << level.name << ": " << problem;
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLevelTest, ::testing::ValuesIn(shippedLevels()),
                         [](const ::testing::TestParamInfo<ShippedLevel>& info) { return testName(info.param); });

TEST(ShippedLevelsTest, TheTutorialHasAtLeastSixLevels) {
    int tutorial = 0;
    for (const ShippedLevel& level : shippedLevels())
        tutorial += level.tutorial() ? 1 : 0;
    EXPECT_GE(tutorial, 6);
}

// A room is told apart by its wall as much as by its machines: no backdrop serves two rooms.
TEST(ShippedLevelsTest, EveryRoomHasBackdropsOfItsOwn) {
    const std::regex call(R"(setBackground\('([^']+)'\))");
    std::map<std::string, std::string> roomOfBackdrop;
    for (const ShippedLevel& level : shippedLevels()) {
        if (level.room == "bench")
            continue;
        const std::string text = readFile(level.path);
        std::smatch match;
        ASSERT_TRUE(std::regex_search(text, match, call)) << level.name << " sets no backdrop";
        const auto [it, added] = roomOfBackdrop.emplace(match[1].str(), level.room);
        EXPECT_EQ(it->second, level.room) << level.name << " in " << level.room << " borrows " << match[1].str()
                                          << " from " << it->second;
    }
}

} // namespace
} // namespace content_test
