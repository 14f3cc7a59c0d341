// The development runner, run as a program: headless, a few frames at a time.

#include "platform/paths.h"
#include "platform/ui/image.h"
#include "support/command.h"
#include "support/gl_fixture.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

using Result = test::CommandResult;

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_runner = platform::executableDir() + "/../tools/runner/zandoro2-runner";
        // The runner is built with the tests: missing, it is a failure, never a skip.
        ASSERT_TRUE(std::filesystem::exists(m_runner)) << "the runner is not built: " << m_runner;
    }

    static std::string fixture(const std::string& name) {
        const char* source = std::getenv("ZD_SOURCE_DIR");
        return std::string(source ? source : ".") + "/tests/shell/fixtures/" + name;
    }

    /// Runs the runner with the arguments (each one quoted) and collects its standard output. With
    /// `seconds` the runner is stopped after that long (status 124).
    Result run(const std::vector<std::string>& args, int seconds = 0) const {
        std::string command = "'" + m_runner + "'";
        if (seconds > 0)
            command = "timeout -k 5 " + std::to_string(seconds) + " " + command;
        for (const std::string& arg : args)
            command += " '" + arg + "'";
        return test::runCommand(command + " 2>/dev/null");
    }

private:
    std::string m_runner;
};

TEST_F(RunnerTest, HelpListsTheOptions) {
    Result r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* option :
         {"--headless", "--frames N", "--screenshot FILE", "--touch X,Y@FRAME", "LEVEL.lvl"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    EXPECT_EQ(r.out.find("--report"), std::string::npos) << "the runner prints no report";
}

TEST_F(RunnerTest, WrongArgumentsAndMissingLevelsDoNotStart) {
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{}, 2},
        {{"--frames", "0", fixture("target_practice.lvl")}, 2},
        {{"--frames"}, 2},
        {{"--touch", "10,20", fixture("target_practice.lvl")}, 2},
        {{"--bogus", fixture("target_practice.lvl")}, 2},
        {{"--headless", "--frames", "1", "--report", "0", fixture("target_practice.lvl")}, 2},
        {{"--headless", "a.lvl", "b.lvl"}, 2},
        {{"--headless", "--frames", "1", fixture("no_such_level.lvl")}, 1},
    };
    for (const Case& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.status, c.status) << ::testing::PrintToString(c.args);
    }
}

TEST_F(RunnerTest, HeadlessFramesAndAScreenshot) {
    std::string shot = test::testOutputPath("runner_intro.png");
    std::filesystem::remove(shot);
    Result r = run({"--headless", "--frames", "40", "--screenshot", shot, fixture("target_practice.lvl")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    platform::ui::Image::Ptr image = platform::ui::Image::fromFile(shot);
    ASSERT_NE(image, nullptr) << shot;
    EXPECT_EQ(image->width(), 480);
    EXPECT_EQ(image->height(), 320);
}

TEST_F(RunnerTest, ALevelWithAScriptErrorStillRuns) {
    Result r = run({"--headless", "--frames", "5", fixture("broken.lvl")});
    EXPECT_EQ(r.status, 0);
}

TEST_F(RunnerTest, AShotAtTheTargetCompletesAndRemovesTheLevel) {
    std::string shot = test::testOutputPath("runner_after_level.png");
    // The intro lasts 2.5 s (125 frames); the outro as long again.
    Result r = run({"--headless", "--frames", "420", "--touch", "330,142@160", "--screenshot", shot,
                    fixture("target_practice.lvl")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "levelComplete\nlevelRemoved\n");
}

// Under a file-size limit (ulimit -f) smaller than its screenshot, the runner plays its level to the
// end and says the screenshot could not be saved: a write past the limit fails, it does not end the
// runner with SIGXFSZ.
TEST_F(RunnerTest, AWritePastAFileSizeLimitFailsWithoutEndingTheRunner) {
    const std::string shot = test::testOutputPath("runner_file_size_limit.png");
    std::filesystem::remove(shot);
    Result r = test::runCommand("ulimit -f 8 && exec '" + platform::executableDir() +
                                "/../tools/runner/zandoro2-runner' --headless --frames 420 --touch 330,142@160 "
                                "--screenshot '" + shot + "' '" + fixture("target_practice.lvl") + "' 2>/dev/null");
    EXPECT_EQ(r.status, 1) << "the screenshot's failure, not a signal";
    EXPECT_EQ(r.out, "levelComplete\nlevelRemoved\n");
    EXPECT_FALSE(std::filesystem::exists(shot));
}

// Headless runs are replays: the same frames draw the same picture on every run. The picture is taken
// in the outro of a won level, where the bodies tumble freely, and the second run starts in a later
// second than the first ended: a course taken from the time of day would show there.
TEST_F(RunnerTest, TheSameFramesDrawTheSamePictureOnEveryRun) {
    const std::string shots[] = {test::testOutputPath("runner_outro_first.png"),
                                 test::testOutputPath("runner_outro_second.png")};
    platform::ui::Image::Ptr images[2];
    for (int n = 0; n < 2; ++n) {
        Result r = run({"--headless", "--frames", "230", "--touch", "330,142@160", "--screenshot", shots[n],
                        fixture("target_practice.lvl")});
        ASSERT_EQ(r.status, 0);
        ASSERT_EQ(r.out, "levelComplete\n");
        images[n] = platform::ui::Image::fromFile(shots[n]);
        ASSERT_NE(images[n], nullptr) << shots[n];
        for (const std::time_t ended = std::time(nullptr); n == 0 && std::time(nullptr) == ended;)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(images[0]->pixels() == images[1]->pixels()) << shots[0] << " and " << shots[1] << " differ";
}

// Levels that publish the game's life-cycle events themselves: the runner neither crashes nor hangs.
// A level may not publish them, so a script's "shutdown" ends nothing: the run plays to its last frame.
TEST_F(RunnerTest, LifeCycleEventsFromScriptsNeitherCrashNorHang) {
    EXPECT_EQ(run({"--headless", "--frames", "150", fixture("hostile_initialize.lvl")}, 120).status, 0);
    EXPECT_EQ(run({"--headless", "--frames", "150", fixture("hostile_reload.lvl")}, 120).status, 0);
    const Result shutdown = run({"--headless", "--frames", "150", fixture("hostile_shutdown.lvl")}, 120);
    EXPECT_EQ(shutdown.status, 0);
    EXPECT_EQ(shutdown.out, "") << "the level neither ended nor failed";
}

} // namespace
