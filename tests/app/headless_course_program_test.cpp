// A headless run of the game program takes the same course on every run and every machine: the same
// scripted presses give the same frames, whatever the real clock reads when the program starts (its
// stepped clock starts from the same reading each time) and whatever the time of day (each level seeds
// the random source the same way).

#include "headless_program.h"
#include "support/command.h"

namespace app_test {
namespace {

constexpr int kNewGameX = 240, kNewGameY = 185; ///< the main menu's New Game, pressed once it is at rest
constexpr long kNewGameFrame = 150;
constexpr int kTargetX = 360, kTargetY = 128; ///< where the first level's target is hit from its cannon
constexpr long kShotFrame = 320;              ///< well into the first level's play
constexpr long kFrames = kShotFrame + 40;     ///< the level won, its bodies spinning off in the outro

class HeadlessCourseTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_program = platform::executableDir() + "/../app/zandoro2";
        // The program is built with the tests; a missing one is a broken build, not a reason to pass.
        ASSERT_TRUE(std::filesystem::exists(m_program)) << "the program is not built: " << m_program;
    }

    /// Plays the script in a new player's data folder with `environment` set, and answers the last
    /// frame (saved as test-output/<shot>.png); null when the run failed or did not win the first level.
    platform::ui::Image::Ptr play(const std::string& environment, const std::string& shot) const {
        test::TempDir data;
        const std::string path = test::testOutputPath(shot + ".png");
        std::filesystem::remove(path);
        const test::CommandResult result = test::runCommand(
            environment + " XDG_DATA_HOME='" + data.path() + "' XDG_CONFIG_HOME='" + data.path() + "/config' '" +
            m_program + "' --headless --frames " + std::to_string(kFrames) + " --touch " + std::to_string(kNewGameX) +
            "," + std::to_string(kNewGameY) + "@" + std::to_string(kNewGameFrame) + " --touch " +
            std::to_string(kTargetX) + "," + std::to_string(kTargetY) + "@" + std::to_string(kShotFrame) +
            " --screenshot '" + path + "' >/dev/null 2>&1");
        EXPECT_EQ(result.status, 0) << environment;
        zd2::UserData::init(zd2::createLocalUserDataStore(data.path() + "/zandoro2"));
        const int score = zd2::UserData().getBestScore("Tutorial", "First Shot");
        zd2::UserData::release();
        EXPECT_EQ(score, 1) << environment << ": the shot did not win the first level";
        return result.status == 0 && score == 1 ? platform::ui::Image::fromFile(path) : nullptr;
    }

    std::string m_program;
};

TEST_F(HeadlessCourseTest, TheSamePressesPlayTheSameFramesWhateverTheClocksRead) {
    // Clock readings at the start that, taken as the stepped clock's start, ended the level's push
    // transition a frame apart. The runs are seconds apart, so the time of day differs between them too.
    const struct {
        const char* environment;
        const char* shot;
    } runs[] = {
        {"", "headless_course_real_clock"},
        {"ZD_TEST_CLOCK_ORIGIN=1000", "headless_course_clock_1000"},
        {"ZD_TEST_CLOCK_ORIGIN=1234.567", "headless_course_clock_1234"},
    };
    const platform::ui::Image::Ptr first = play(runs[0].environment, runs[0].shot);
    ASSERT_NE(first, nullptr);
    for (std::size_t i = 1; i < std::size(runs); ++i) {
        const platform::ui::Image::Ptr other = play(runs[i].environment, runs[i].shot);
        ASSERT_NE(other, nullptr) << runs[i].environment;
        ASSERT_EQ(other->width(), first->width());
        ASSERT_EQ(other->height(), first->height());
        std::size_t differing = 0;
        for (std::size_t p = 0; p < first->pixels().size(); ++p)
            differing += first->pixels()[p] != other->pixels()[p];
        EXPECT_EQ(differing, 0u) << runs[i].environment << ": the last frame differs from the first run's (see "
                                 << runs[0].shot << ".png and " << runs[i].shot << ".png)";
    }
}

} // namespace
} // namespace app_test
