#pragma once
// The game program itself, run headless in a child process as a player would drive it: scripted taps,
// drags and typing on chosen frames (a frame is 0.025 s), a screenshot of the last frame, and the
// program's saved files and settings in a folder of the test's own.

#include "gameplay/user_data.h"
#include "gameplay/user_data_store.h"
#include "platform/paths.h"
#include "platform/ui/image.h"
#include "support/command.h"
#include "support/gl_fixture.h"
#include "support/temp_dir.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace app_test {

/// Runs `program` headless for `frames` with the scripted input, its saved files and settings under
/// `dataDir`; the screenshot goes to test-output/<shot>.png and is read back into `screenshot` (null
/// when none was saved). Answers the exit status. When the run fails, what the program wrote to its
/// standard error (a crash's backtrace) goes to the test's output.
inline int runHeadless(const std::string& program, const std::string& dataDir, long frames,
                       const std::vector<std::string>& input, const std::string& shot,
                       platform::ui::Image::Ptr& screenshot) {
    const std::string path = test::testOutputPath(shot + ".png");
    std::string command = "XDG_DATA_HOME='" + dataDir + "' XDG_CONFIG_HOME='" + dataDir + "/config' '" + program +
                          "' --headless --frames " + std::to_string(frames) + " --screenshot '" + path + "'";
    for (const std::string& arg : input)
        command += " '" + arg + "'";
    command += " >/dev/null";
    std::filesystem::remove(path);
    const int status = test::runCommandShowingErrors(command).status;
    screenshot = platform::ui::Image::fromFile(path);
    return status;
}

/// RGB at a point of a screenshot of the program's window (two pixels per point).
inline std::array<int, 3> rgbAtPoint(const platform::ui::Image& shot, int x, int y) {
    const auto& p = shot.pixels();
    const std::size_t i = (std::size_t(y * 2) * std::size_t(shot.width()) + std::size_t(x * 2)) * 4;
    return {p[i], p[i + 1], p[i + 2]};
}

class HeadlessProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_program = platform::executableDir() + "/../app/zandoro2";
        // The program is built with the tests; a missing one is a broken build, not a reason to pass.
        ASSERT_TRUE(std::filesystem::exists(m_program)) << "the program is not built: " << m_program;
    }

    /// Runs the program for `frames` with the scripted input and answers its exit status; the screenshot
    /// goes to test-output/<shot>.png and is read back into `m_shot`.
    int run(long frames, const std::vector<std::string>& input, const std::string& shot) {
        return runHeadless(m_program, m_data.path(), frames, input, shot, m_shot);
    }
    /// A tap at window points on a frame.
    static std::vector<std::string> tap(int x, int y, long frame) {
        return {"--touch", std::to_string(x) + "," + std::to_string(y) + "@" + std::to_string(frame)};
    }
    /// A drag from (x1, y1) to (x2, y2) starting on a frame.
    static std::vector<std::string> drag(int x1, int y1, int x2, int y2, long frame) {
        return {"--drag", std::to_string(x1) + "," + std::to_string(y1) + ":" + std::to_string(x2) + "," +
                              std::to_string(y2) + "@" + std::to_string(frame)};
    }
    static void add(std::vector<std::string>& input, const std::vector<std::string>& more) {
        input.insert(input.end(), more.begin(), more.end());
    }
    /// RGB at a point of the last screenshot (points; the window has two pixels per point).
    std::array<int, 3> at(int x, int y) const { return rgbAtPoint(*m_shot, x, y); }

    /// The saved progress of a player who finished the tutorial with scores 2 to 7 (27 in all) and has
    /// no last level.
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

} // namespace app_test
