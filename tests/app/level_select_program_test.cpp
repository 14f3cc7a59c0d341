// The level select in the game program, driven headless as a player would: opened from the main menu,
// scrolled through every room down to the locked ones, a level opened and won, back through the pause
// menu to the list showing the best score and the level played last, and, for a player further on, the
// list opening on the room being played. Frames are 0.025 s; the menu is settled by frame 140 and the
// level select, tapped then, has slid in by frame 200. The screenshots are test-output/zandoro2_level_select*.png.

#include "gameplay/user_data.h"
#include "gameplay/user_data_store.h"
#include "menus/catalogue/advanced_bundle_level_data_source.h"
#include "platform/paths.h"
#include "platform/ui/image.h"
#include "support/gl_fixture.h"
#include "support/temp_dir.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

class LevelSelectProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_program = platform::executableDir() + "/../app/zandoro2";
        if (!std::filesystem::exists(m_program))
            GTEST_SKIP() << "the program is not built: " << m_program;
    }

    /// Runs the program headless for `frames` with the scripted input in this test's data folder and
    /// returns its exit status; the screenshot goes to test-output/<shot>.png.
    int run(long frames, const std::vector<std::string>& input, const std::string& shot) {
        std::string command = "XDG_DATA_HOME='" + m_data.path() + "' '" + m_program + "' --headless --frames " +
                              std::to_string(frames) + " --screenshot '" + test::testOutputPath(shot + ".png") + "'";
        for (const std::string& arg : input)
            command += " '" + arg + "'";
        command += " >/dev/null 2>&1";
        std::filesystem::remove(test::testOutputPath(shot + ".png"));
        const int status = std::system(command.c_str());
        m_shot = platform::ui::Image::fromFile(test::testOutputPath(shot + ".png"));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::vector<std::string> tap(int x, int y, long frame) {
        return {"--touch", std::to_string(x) + "," + std::to_string(y) + "@" + std::to_string(frame)};
    }
    static std::vector<std::string> drag(int x, int y0, int y1, long frame) {
        return {"--drag", std::to_string(x) + "," + std::to_string(y0) + ":" + std::to_string(x) + "," +
                              std::to_string(y1) + "@" + std::to_string(frame)};
    }
    static void add(std::vector<std::string>& input, const std::vector<std::string>& more) {
        input.insert(input.end(), more.begin(), more.end());
    }
    /// The main menu's Level Select button at frame 140.
    static std::vector<std::string> openLevelSelect() { return tap(240, 239, 140); }

    /// RGB at a point of the last screenshot (points; the window has two pixels per point).
    std::array<int, 3> at(int x, int y) const {
        const auto& p = m_shot->pixels();
        const std::size_t i = (std::size_t(y * 2) * std::size_t(m_shot->width()) + std::size_t(x * 2)) * 4;
        return {p[i], p[i + 1], p[i + 2]};
    }
    static bool brass(const std::array<int, 3>& c) { return c[0] > 150 && c[0] > c[2] + 60; }
    static bool teal(const std::array<int, 3>& c) { return c[1] > c[0] + 30 && c[2] > c[0] + 20; }
    static bool dark(const std::array<int, 3>& c) { return c[0] + c[1] + c[2] < 260; }
    /// The level select's furniture: the back button, the left rack's rail and the scrollbar's channel.
    bool showsLevelSelect() const {
        return teal(at(10, 21)) && at(10, 200)[0] > 120 && dark(at(455, 150));
    }

    /// Writes a player who finished the tutorial and last played the Tin Room's first level.
    void playerInTheTinRoom() {
        zd2::UserData::init(zd2::createLocalUserDataStore(m_data.path() + "/zandoro2"));
        zd2::UserData data;
        const char* tutorial[] = {"First Shot", "Walls Are Meant to Fall", "Swing Time", "Remote Control",
                                  "Handle With Care", "Warp Zone"};
        int score = 1;
        for (const char* level : tutorial)
            data.setBestScore("Tutorial", level, score++);
        data.setLastLevel("Tin Room", "Tin Can Alley");
        zd2::UserData::release();
    }

    std::string m_program;
    test::TempDir m_data;
    platform::ui::Image::Ptr m_shot;
};

TEST_F(LevelSelectProgramTest, FromTheTopThroughEveryRoomToTheLockedOnes) {
    ASSERT_EQ(run(200, openLevelSelect(), "zandoro2_level_select_top"), 0);
    ASSERT_TRUE(m_shot);
    EXPECT_TRUE(showsLevelSelect());
    EXPECT_TRUE(teal(at(60, 55))) << "the tutorial's title plate at the top of the list";
    EXPECT_TRUE(brass(at(465, 30))) << "the scrollbar's weight at the top of its track";

    // Drags up the list, each settling before the next, down to its end: the last room is locked.
    // Enough drags for the list the shipped rooms make; drags past the end only bounce.
    std::vector<std::string> input = openLevelSelect();
    const long drags = 5 * long(AdvancedBundleLevelDataSource().roomCount());
    for (long i = 0; i < drags; ++i)
        add(input, drag(220, 290, 30, 200 + 30 * i));
    ASSERT_EQ(run(200 + 30 * drags + 60, input, "zandoro2_level_select_locked"), 0);
    EXPECT_TRUE(showsLevelSelect());
    EXPECT_TRUE(brass(at(215, 160))) << "the last room's padlock";
    EXPECT_TRUE(brass(at(465, 295))) << "the scrollbar's weight at the bottom of its track";
}

TEST_F(LevelSelectProgramTest, ALevelOpenedWonAndLeftThroughThePauseMenu) {
    std::vector<std::string> input = openLevelSelect();
    add(input, tap(200, 232, 200)); // First Shot
    add(input, tap(360, 128, 360)); // its winning shot, once the intro is over
    add(input, tap(420, 300, 700)); // the menu button, well into the next level
    add(input, tap(240, 253, 760)); // the pause menu's Level Select
    ASSERT_EQ(run(820, input, "zandoro2_level_select_back"), 0);
    EXPECT_TRUE(showsLevelSelect());
    EXPECT_TRUE(dark(at(350, 232))) << "First Shot's best score on its tag";
    EXPECT_FALSE(dark(at(350, 286))) << "an empty tag for the next level";
    const auto glow = at(64, 286);
    EXPECT_GT(glow[0], 180) << "the level played last is lit";
    EXPECT_GT(glow[1], 130);
}

TEST_F(LevelSelectProgramTest, OpensOnTheRoomBeingPlayed) {
    playerInTheTinRoom();
    ASSERT_EQ(run(200, openLevelSelect(), "zandoro2_level_select_current_room"), 0);
    EXPECT_TRUE(showsLevelSelect());
    // The Tin Room's first level (content y 180 + 688 + 205) is brought to the middle: its row, lit,
    // sits 160 points down the screen, under the room's header.
    const auto glow = at(64, 187);
    EXPECT_GT(glow[0], 180) << "the Tin Room's first level is lit";
    EXPECT_GT(glow[1], 130);
    EXPECT_FALSE(dark(at(350, 187 + 54))) << "the row under it is not beaten yet: its tag is empty";
    EXPECT_LT(at(64, 187 + 54)[0], 170) << "the row under it is not lit";
}

} // namespace
