// The running game as the screens see it: with a level seed set (headless runs, the runner), every load
// and every restart through it draws the same random numbers from the level's load on, whatever was
// drawn before; without one, the game leaves the random source alone.

#include "core/random.h"
#include "gameplay/played_game.h"
#include "support/gameplay/game_env.h"
#include "support/temp_dir.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace zd2 {
namespace {

/// A level whose load draws random numbers, as a level's script or an animated texture's phase does.
const char* const kDrawingLevel = "local s = support\n"
                                  "s.ground('ground')\n"
                                  "s.cannon('cannon', 100, 70, 30, { active = true })\n"
                                  "s.target('target', 300, 120, 96)\n"
                                  "drawn = string.format('%.17g %.17g %.17g', math.random(), math.random(), "
                                  "math.random())\n";

/// One way the screens bring a level in.
struct LevelEntry {
    const char* name;
    std::function<void(const std::string& path)> enter;
};

void PrintTo(const LevelEntry& c, std::ostream* os) {
    *os << c.name;
}

class PlayedGameSeedTest : public test::GameLuaTest, public ::testing::WithParamInterface<LevelEntry> {
protected:
    void SetUp() override {
        test::GameLuaTest::SetUp();
        m_level = m_dir.write("drawing.lvl", kDrawingLevel);
    }
    void TearDown() override {
        setLevelSeed(std::nullopt);
        test::GameLuaTest::TearDown();
    }

    /// The numbers the level's load drew when it came in with the random source seeded with `before`.
    std::string drawnAfter(unsigned before) {
        rnd::seed(before);
        GetParam().enter(m_level);
        EXPECT_FALSE(playedGame().levelLoadFailed());
        return levelGlobal("drawn");
    }

    test::TempDir m_dir;
    std::string m_level;
};

TEST_P(PlayedGameSeedTest, WithALevelSeedTheLoadDrawsTheSameNumbersWhateverCameBefore) {
    // What a load draws from a source seeded with the level seed just before it.
    const std::string seeded = drawnAfter(kHeadlessLevelSeed);
    ASSERT_NE(seeded, "nil");

    setLevelSeed(kHeadlessLevelSeed);
    for (const unsigned before : {1u, 2u, 77u}) {
        SCOPED_TRACE(before);
        EXPECT_EQ(drawnAfter(before), seeded);
    }
}

TEST_P(PlayedGameSeedTest, WithoutALevelSeedTheLoadDrawsFromTheSourceAsItIs) {
    setLevelSeed(std::nullopt);
    const std::string first = drawnAfter(1);
    EXPECT_EQ(drawnAfter(1), first);
    EXPECT_NE(drawnAfter(2), first);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, PlayedGameSeedTest,
    ::testing::Values(LevelEntry{"Load", [](const std::string& path) { playedGame().loadLevel(path, 0); }},
                      // The reset button's way: the level loaded again and played at once.
                      LevelEntry{"Restart",
                                 [](const std::string& path) { playedGame().restartLevel(path); }}),
    [](const ::testing::TestParamInfo<LevelEntry>& info) { return std::string(info.param.name); });

} // namespace
} // namespace zd2
