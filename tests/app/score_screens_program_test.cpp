// The room score screen in the game program, driven headless as a player would: a player who finished
// the tutorial opens the level select from the main menu and taps the tutorial's Scores button. Frames
// are 0.025 s: the menu is settled by frame 140, the level select has slid in by frame 200, and the score
// screen's panel by frame 240. The screenshot is test-output/zandoro2_room_score.png. (The screens that
// follow a level in the program are in game_program_test.)

#include "gameplay/user_data.h"
#include "gameplay/user_data_store.h"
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

class ScoreScreensProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_program = platform::executableDir() + "/../app/zandoro2";
        if (!std::filesystem::exists(m_program))
            GTEST_SKIP() << "the program is not built: " << m_program;
    }

    /// Runs the program headless for `frames` with taps at (x, y)@frame in this test's data folder;
    /// the screenshot goes to test-output/<shot>.png. Exit status.
    int run(long frames, const std::vector<std::array<long, 3>>& taps, const std::string& shot) {
        std::string command = "XDG_DATA_HOME='" + m_data.path() + "' '" + m_program +
                              "' --headless --frames " + std::to_string(frames) + " --screenshot '" +
                              test::testOutputPath(shot + ".png") + "'";
        for (const auto& [x, y, frame] : taps)
            command +=
                " --touch " + std::to_string(x) + "," + std::to_string(y) + "@" + std::to_string(frame);
        command += " >/dev/null 2>&1";
        std::filesystem::remove(test::testOutputPath(shot + ".png"));
        const int status = std::system(command.c_str());
        m_shot = platform::ui::Image::fromFile(test::testOutputPath(shot + ".png"));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    /// RGB at a point of the last screenshot (points; the window has two pixels per point).
    std::array<int, 3> at(int x, int y) const {
        const auto& p = m_shot->pixels();
        const std::size_t i = (std::size_t(y * 2) * std::size_t(m_shot->width()) + std::size_t(x * 2)) * 4;
        return {p[i], p[i + 1], p[i + 2]};
    }
    /// A player who finished the tutorial with these scores (27 in all) and has no last level.
    void tutorialFinished() {
        zd2::UserData::init(zd2::createLocalUserDataStore(m_data.path() + "/zandoro2"));
        zd2::UserData data;
        const char* tutorial[] = {"First Shot",     "Walls Are Meant to Fall", "Swing Time",
                                  "Remote Control", "Handle With Care",        "Warp Zone"};
        int score = 2;
        for (const char* level : tutorial)
            data.setBestScore("Tutorial", level, score++);
        zd2::UserData::release();
    }

    std::string m_program;
    test::TempDir m_data;
    platform::ui::Image::Ptr m_shot;
};

TEST_F(ScoreScreensProgramTest, TheTutorialsScoresFromTheLevelSelect) {
    tutorialFinished();
    // Level Select on the menu, then the tutorial header's Scores button.
    ASSERT_EQ(run(245, {{240, 239, 140}, {330, 130, 200}}, "zandoro2_room_score"), 0);
    ASSERT_TRUE(m_shot);
    const auto plate = at(400, 94); // the cream window of the my-score plate
    EXPECT_GT(plate[0], 200);
    EXPECT_GT(plate[1], 180);
    const auto next = at(10, 21); // the panel's back button: the way back to the list
    EXPECT_TRUE(next[1] > next[0] + 30 && next[2] > next[0] + 20);
}

} // namespace
