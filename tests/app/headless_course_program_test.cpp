// A headless run of the game program takes the same course on every run and every machine: the same
// scripted presses give the same frames, whatever the real clock reads when the program starts (its
// stepped clock starts from the same reading each time), whatever the time of day (each level and each
// appearance of the main menu seeds the random source the same way) and however busy the machine is
// (start-up work that other threads hand over runs on the same frame).

#include "headless_program.h"
#include "support/command.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace app_test {
namespace {

constexpr int kNewGameX = 240, kNewGameY = 185; ///< the main menu's New Game, pressed once it is at rest
constexpr long kNewGameFrame = 150;
constexpr int kTargetX = 360, kTargetY = 128; ///< where the first level's target is hit from its cannon
constexpr long kShotFrame = 320;              ///< well into the first level's play
constexpr long kFrames = kShotFrame + 40;     ///< the level won, its bodies spinning off in the outro

constexpr int kRagdollX = 98, kRagdollY = 240; ///< the main menu's ragdoll, poked between its waves
constexpr long kPokeFrame = 228;               ///< after its first wave, which it spoke a line for
/// The ragdoll's third wave, after two delays drawn at random with the poke's line between them.
constexpr long kMenuFrames = 420;

/// Every processor kept busy by threads of the test's own while it lives.
class BusyMachine {
public:
    BusyMachine() {
        for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i)
            m_threads.emplace_back([this] {
                while (!m_stop.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyMachine() {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

/// Pixels that differ between two screenshots of the same size.
std::size_t differingPixels(const platform::ui::Image& a, const platform::ui::Image& b) {
    std::size_t differing = 0;
    for (std::size_t p = 0; p < a.pixels().size(); ++p)
        differing += a.pixels()[p] != b.pixels()[p];
    return differing;
}

class HeadlessCourseTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_program = platform::executableDir() + "/../app/zandoro2";
        // The program is built with the tests; a missing one is a broken build, not a reason to pass.
        ASSERT_TRUE(std::filesystem::exists(m_program)) << "the program is not built: " << m_program;
    }

    /// Runs the program for `frames` with the scripted `input` in a new player's data folder under
    /// `data`, with `environment` set; the last frame goes to test-output/<shot>.png. Answers the exit
    /// status.
    int runProgram(const std::string& environment, const test::TempDir& data, long frames,
                   const std::string& input, const std::string& shot) const {
        const std::string path = test::testOutputPath(shot + ".png");
        std::filesystem::remove(path);
        return test::runCommandShowingErrors(environment + " XDG_DATA_HOME='" + data.path() +
                                             "' XDG_CONFIG_HOME='" + data.path() + "/config' '" + m_program +
                                             "' --headless --frames " + std::to_string(frames) + " " + input +
                                             " --screenshot '" + path + "' >/dev/null")
            .status;
    }

    /// Stays on the main menu past its slide-in and three waves of its ragdoll, poking it once after the
    /// first; answers the last frame (test-output/<shot>.png), null when the run failed.
    platform::ui::Image::Ptr stayOnTheMenu(const std::string& environment, const std::string& shot) const {
        test::TempDir data;
        const int status = runProgram(environment, data, kMenuFrames,
                                      "--touch " + std::to_string(kRagdollX) + "," +
                                          std::to_string(kRagdollY) + "@" + std::to_string(kPokeFrame),
                                      shot);
        EXPECT_EQ(status, 0) << environment;
        return status == 0 ? platform::ui::Image::fromFile(test::testOutputPath(shot + ".png")) : nullptr;
    }

    /// Plays the script in a new player's data folder with `environment` set, and answers the last
    /// frame (saved as test-output/<shot>.png); null when the run failed or did not win the first level.
    platform::ui::Image::Ptr play(const std::string& environment, const std::string& shot) const {
        test::TempDir data;
        const int status =
            runProgram(environment, data, kFrames,
                       "--touch " + std::to_string(kNewGameX) + "," + std::to_string(kNewGameY) + "@" +
                           std::to_string(kNewGameFrame) + " --touch " + std::to_string(kTargetX) + "," +
                           std::to_string(kTargetY) + "@" + std::to_string(kShotFrame),
                       shot);
        EXPECT_EQ(status, 0) << environment;
        zd2::UserData::init(zd2::createLocalUserDataStore(data.path() + "/zandoro2"));
        const int score = zd2::UserData().getBestScore("Tutorial", "First Shot");
        zd2::UserData::release();
        EXPECT_EQ(score, 1) << environment << ": the shot did not win the first level";
        return status == 0 && score == 1 ? platform::ui::Image::fromFile(test::testOutputPath(shot + ".png"))
                                         : nullptr;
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
        EXPECT_EQ(differingPixels(*first, *other), 0u)
            << runs[i].environment << ": the last frame differs from the first run's (see " << runs[0].shot
            << ".png and " << runs[i].shot << ".png)";
    }
}

TEST_F(HeadlessCourseTest, TheMainMenuPlaysTheSameFramesWhateverTheClocksReadAndHoweverBusyTheMachineIs) {
    // The gears turn from the frame the menu appears on, so a menu that came a frame later shows them
    // turned differently; the ragdoll's waves come after delays drawn at random. Runs seconds apart
    // have different times of day; a busy machine hands the start-up's work over later and plays the
    // ragdoll's lines (on the real clock) over fewer frames.
    const struct {
        const char* environment;
        bool busy;
        const char* shot;
    } runs[] = {
        {"", false, "headless_menu_real_clock"},
        {"ZD_TEST_CLOCK_ORIGIN=1234.567", false, "headless_menu_clock_1234"},
        {"", true, "headless_menu_busy"},
        {"ZD_TEST_CLOCK_ORIGIN=1000", true, "headless_menu_busy_clock_1000"},
    };
    const platform::ui::Image::Ptr first = stayOnTheMenu(runs[0].environment, runs[0].shot);
    ASSERT_NE(first, nullptr);
    for (std::size_t i = 1; i < std::size(runs); ++i) {
        platform::ui::Image::Ptr other;
        if (runs[i].busy) {
            const BusyMachine busy;
            other = stayOnTheMenu(runs[i].environment, runs[i].shot);
        } else {
            other = stayOnTheMenu(runs[i].environment, runs[i].shot);
        }
        ASSERT_NE(other, nullptr) << runs[i].shot;
        ASSERT_EQ(other->width(), first->width());
        ASSERT_EQ(other->height(), first->height());
        EXPECT_EQ(differingPixels(*first, *other), 0u)
            << runs[i].shot << ": the last frame differs from the first run's (see " << runs[0].shot
            << ".png and " << runs[i].shot << ".png)";
    }
}

} // namespace
} // namespace app_test
