// The game program itself, run headless the way people and tests drive it.

#include "headless_program.h"
#include "platform/paths.h"
#include "platform/ui/image.h"
#include "support/command.h"
#include "support/gl_fixture.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Result = test::CommandResult;

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_program = platform::executableDir() + "/../app/zandoro2";
        // The program is built with the tests; a missing one is a broken build, not a reason to pass.
        ASSERT_TRUE(std::filesystem::exists(m_program)) << "the program is not built: " << m_program;
    }

    /// Runs the program with the arguments (each one quoted) in a data folder of its own; its standard
    /// error goes to the test's output when it ends otherwise than with `expectedStatus`.
    Result run(const std::vector<std::string>& args, int expectedStatus = 0) const {
        std::string command = "XDG_DATA_HOME='" + m_data.path() + "' '" + m_program + "'";
        for (const std::string& arg : args)
            command += " '" + arg + "'";
        return test::runCommandShowingErrors(command, expectedStatus);
    }

    /// RGB of a pixel of a saved picture.
    static std::array<int, 3> rgbAt(const platform::ui::Image& image, int x, int y) {
        const auto& p = image.pixels();
        std::size_t i = (std::size_t(y) * image.width() + x) * 4;
        return {p[i], p[i + 1], p[i + 2]};
    }

    std::string m_program;
    test::TempDir m_data;
};

TEST_F(ProgramTest, HelpListsTheAutomationOptions) {
    Result r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* option : {"--headless", "--frames N", "--screenshot FILE", "--touch X,Y@FRAME",
                               "--drag X1,Y1:X2,Y2@FRAME", "--help"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

TEST_F(ProgramTest, WrongArgumentsDoNotStart) {
    const std::vector<std::vector<std::string>> cases = {
        {"--frames", "0"},     {"--frames"}, {"--touch", "10,20"}, {"--drag", "1,2@3"},
        {"--drag", "1,2:3@4"}, {"--bogus"},  {"level.lvl"},        {"--touch", "a,b@1"},
    };
    for (const auto& args : cases)
        EXPECT_EQ(run(args, 2).status, 2) << ::testing::PrintToString(args);
}

TEST_F(ProgramTest, HeadlessItShowsTheSplashThenTheMainMenuAtTheWindowsPixelSize) {
    std::string shot = test::testOutputPath("zandoro2_splash.png");
    std::filesystem::remove(shot);
    // The splash shows the menu's art for 1.5 s after the start-up, then the menu slides in: 50 frames
    // are 1.25 s.
    Result r = run({"--headless", "--frames", "50", "--touch", "240,160@20", "--drag", "100,100:300,120@30",
                    "--screenshot", shot});
    EXPECT_EQ(r.status, 0);
    platform::ui::Image::Ptr image = platform::ui::Image::fromFile(shot);
    ASSERT_NE(image, nullptr) << shot;
    ASSERT_EQ(image->width(), 960);
    ASSERT_EQ(image->height(), 640);
    // The title plate's teal in the middle, the wall's warm paper above it and the wood below.
    auto teal = rgbAt(*image, 420, 368);
    EXPECT_GT(teal[1], teal[0] + 40) << "teal plate";
    auto paper = rgbAt(*image, 480, 40);
    EXPECT_GT(paper[0], 200);
    EXPECT_GT(paper[0], paper[2]);
    auto wood = rgbAt(*image, 300, 560);
    EXPECT_GT(wood[0], wood[2] + 60);
    // The splash, not its neighbours: the logo's plate low in the middle (the main menu's logo sits
    // higher, over its buttons) and a gear in the top corner (the launch picture has none).
    auto plate = rgbAt(*image, 300, 380);
    EXPECT_GT(plate[1], plate[0] + 25) << "the logo centred: not the main menu";
    auto gear = rgbAt(*image, 40, 25);
    EXPECT_GT(gear[0], gear[2] + 70) << "the gear: not the launch picture";

    // Later the main menu: the logo up, its first button where the splash's plate was.
    r = run({"--headless", "--frames", "130", "--screenshot", shot});
    EXPECT_EQ(r.status, 0);
    image = platform::ui::Image::fromFile(shot);
    ASSERT_NE(image, nullptr) << shot;
    auto button = rgbAt(*image, 420, 368);
    EXPECT_GT(button[0], button[2] + 80) << "the first button's wood";
    auto wall = rgbAt(*image, 300, 380);
    EXPECT_GT(wall[0], 200) << "the wall beside the buttons, where the splash had its plate";
}

// Without a session bus, connecting to the desktop's bus forks the program to launch one (the D-Bus
// library does that when a display is named). A child forked while another thread holds the allocator's
// lock can wait for it forever in sanitizer and malloc-debugging builds, and the program with it: every
// fork of the start-up happens while the program has one thread.
TEST_F(ProgramTest, TheStartUpForksOnlyWhileItHasOneThread) {
    const std::string log = m_data.path() + "/forks";
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The witness is preloaded ahead of a sanitizer's runtime, which would otherwise refuse to start.
    const std::string command = "env -u DBUS_SESSION_BUS_ADDRESS DISPLAY=:97 ZD_FORK_WITNESS_LOG='" + log +
                                "' LD_PRELOAD='" ZD_FORK_WITNESS "' ASAN_OPTIONS='" +
                                std::string(asan ? asan : "") + ":verify_asan_link_order=0' XDG_DATA_HOME='" +
                                m_data.path() + "' '" + m_program + "' --headless --frames 5";
    EXPECT_EQ(test::runCommandShowingErrors(command).status, 0);
    std::ifstream in(log);
    std::vector<int> threads;
    for (int count = 0; in >> count;)
        threads.push_back(count);
    ASSERT_FALSE(threads.empty()) << "the program never forked: the bus was not launched, nothing was tested";
    for (int count : threads)
        EXPECT_EQ(count, 1) << "a fork while the program had " << count << " threads";
}

/// What the test writes to std::cerr while it lives.
class ErrorOutputCapture {
public:
    ErrorOutputCapture() : m_old(std::cerr.rdbuf(m_text.rdbuf())) {}
    ~ErrorOutputCapture() { std::cerr.rdbuf(m_old); }
    ErrorOutputCapture(const ErrorOutputCapture&) = delete;
    ErrorOutputCapture& operator=(const ErrorOutputCapture&) = delete;
    std::string text() const { return m_text.str(); }

private:
    std::ostringstream m_text;
    std::streambuf* m_old;
};

// A program that crashes under a test prints its backtrace on its standard error, the only trace of a
// crash seen once: a failed headless run shows it in the test's output; a run that ends well keeps the
// output quiet.
TEST(HeadlessRunTest, AFailedRunShowsWhatTheProgramWroteToItsStandardError) {
    const struct {
        const char* name;
        const char* ending;
        const char* how; ///< how the run ended, as shown; none when nothing is shown
    } cases[] = {
        {"aborted", "kill -ABRT $$", "signal 6"},
        {"failed", "exit 3", "status 3"},
        {"ended well", "exit 0", nullptr},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string program =
            dir.write(std::string(c.name) + ".sh",
                      std::string("#!/bin/sh\necho 'last words of the run' >&2\n") + c.ending + "\n");
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        platform::ui::Image::Ptr shot;
        ErrorOutputCapture output;
        const int status = app_test::runHeadless(program, dir.path(), 5, {}, "headless_run_stderr", shot);
        const bool shown = c.how != nullptr;
        EXPECT_EQ(status != 0, shown) << status;
        EXPECT_EQ(output.text().find("last words of the run") != std::string::npos, shown) << output.text();
        if (shown) {
            EXPECT_NE(output.text().find(c.how), std::string::npos) << output.text();
        }
    }
}

} // namespace
