// The ending in the game program, driven headless as a player would: a player who has beaten every
// level opens the level select, scrolls to the total score at the end of the list and presses its
// button, which replays the ending: the end movie, then the credits played as levels, with the credits
// menu over them. Frames are 0.025 s. The screenshots are test-output/zandoro2_ending_*.png.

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

class EndingProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_program = platform::executableDir() + "/../app/zandoro2";
        if (!std::filesystem::exists(m_program))
            GTEST_SKIP() << "the program is not built: " << m_program;
        playerWhoBeatEveryLevel();
    }

    /// Runs the program headless for `frames` with the scripted input and returns its exit status; the
    /// screenshot goes to test-output/<shot>.png.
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

    /// The main menu's Level Select at frame 140, the list dragged to its end, the total score's button.
    /// Answers the frame at which the button is pressed.
    static long replayEnding(std::vector<std::string>& input) {
        add(input, tap(240, 239, 140));
        // Enough drags for the longest list the shipped rooms make; drags past the end only bounce.
        const long drags = 3 * long(AdvancedBundleLevelDataSource().roomCount());
        for (long i = 0; i < drags; ++i)
            add(input, drag(220, 290, 30, 200 + 30 * i));
        const long press = 200 + 30 * drags + 40;
        add(input, tap(kButtonX, kButtonY, press));
        return press;
    }
    static constexpr int kButtonX = 346;
    static constexpr int kButtonY = 233;

    /// RGB at a point of the last screenshot (points; the window has two pixels per point).
    std::array<int, 3> at(int x, int y) const {
        const auto& p = m_shot->pixels();
        const std::size_t i = (std::size_t(y * 2) * std::size_t(m_shot->width()) + std::size_t(x * 2)) * 4;
        return {p[i], p[i + 1], p[i + 2]};
    }

    /// Writes a player who has beaten every level of every room.
    void playerWhoBeatEveryLevel() {
        zd2::UserData::init(zd2::createLocalUserDataStore(m_data.path() + "/zandoro2"));
        {
            zd2::UserData data;
            AdvancedBundleLevelDataSource rooms;
            for (unsigned room = 0; room < rooms.roomCount(); ++room)
                for (unsigned level = 0; level < rooms.levelCountForRoom(room); ++level)
                    data.setBestScore(rooms.roomId(room), rooms.levelName(level, room), 2);
            ASSERT_TRUE(rooms.gameIsComplete());
        }
        zd2::UserData::release();
    }

    std::string m_program;
    test::TempDir m_data;
    platform::ui::Image::Ptr m_shot;
};

/// The replayed ending: its movie after the fade, then the first credits level on the game view.
TEST_F(EndingProgramTest, TheTotalScoreReplaysTheMovieThenTheCredits) {
    std::vector<std::string> input;
    const long press = replayEnding(input);
    ASSERT_EQ(run(press + 40 + 400, input, "zandoro2_ending_movie"), 0);
    ASSERT_TRUE(m_shot);
    const auto plaque = at(240, 40);
    EXPECT_TRUE(plaque[1] > plaque[0] + 30 && plaque[2] > plaque[0] + 20) << "the movie's plaque";

    ASSERT_EQ(run(press + 40 + 800 + 200, input, "zandoro2_ending_credits"), 0);
    ASSERT_TRUE(m_shot);
    const auto bullseye = at(350, 157);
    EXPECT_TRUE(bullseye[0] > 180 && bullseye[1] < 110) << "the first credits level's target";
}

/// The credits menu over the credits, its Main Menu back to the main menu and its Level Select back to
/// the list.
TEST_F(EndingProgramTest, TheCreditsMenuLeadsBackToTheMainMenuOrTheLevelSelect) {
    std::vector<std::string> input;
    const long credits = replayEnding(input) + 40 + 800 + 200;
    add(input, tap(432, 302, credits));
    ASSERT_EQ(run(credits + 40, input, "zandoro2_ending_credits_menu"), 0);
    ASSERT_TRUE(m_shot);
    const auto button = at(170, 164);
    EXPECT_TRUE(button[0] > 150 && button[0] > button[2] + 60) << "the menu's wooden Continue";
    const auto skip = at(422, 245);
    EXPECT_FALSE(skip[0] > 150 && skip[0] > skip[2] + 60) << "no Skip Level";

    std::vector<std::string> toMainMenu = input;
    add(toMainMenu, tap(63, 273, credits + 40));
    ASSERT_EQ(run(credits + 40 + 80, toMainMenu, "zandoro2_ending_main_menu"), 0);
    ASSERT_TRUE(m_shot);
    const auto logo = at(200, 52);
    EXPECT_TRUE(logo[1] > logo[0] + 30 && logo[2] > logo[0] + 20) << "the main menu's title plate";
    const auto gear = at(10, 21);
    EXPECT_FALSE(gear[1] > gear[0] + 30) << "no level select's back button";

    add(input, tap(240, 223, credits + 40));
    ASSERT_EQ(run(credits + 40 + 80, input, "zandoro2_ending_back"), 0);
    ASSERT_TRUE(m_shot);
    const auto back = at(10, 21);
    EXPECT_TRUE(back[1] > back[0] + 30 && back[2] > back[0] + 20) << "the level select's back button";
}

} // namespace
