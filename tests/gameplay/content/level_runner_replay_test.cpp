// Recorded solutions win in the development runner as they win here: the runner is started headless
// on the level with the solution's taps as its --touch options (the automation options the game
// program takes too), each press released on the frame of play where this harness taps. Every
// alternative of a level must end the same way in both: a win here is a win there, a miss a miss.

#include "level_player.h"
#include "levels_still_to_mend.h"
#include "platform/paths.h"
#include "recorded_solutions.h"
#include "shipped_levels.h"
#include "support/command.h"
#include "support/temp_dir.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace content_test {
namespace {

class LevelRunnerReplayTest : public LevelPlayer, public ::testing::WithParamInterface<Solution> {
protected:
    /// Frames from the level's load until the game plays, as the runner counts its frames.
    static int introFrames(const std::string& path) {
        startLevel(path);
        int count = 0;
        for (; count < 400 && zd2::g_game.getState() != zd2::Game::PLAYING; ++count)
            quickFrames(1);
        return count;
    }

    void SetUp() override {
        LevelPlayer::SetUp();
        m_runner = platform::executableDir() + "/../tools/runner/zandoro2-runner";
        // The runner is built with the tests: missing, it is a failure, never a skip.
        ASSERT_TRUE(std::filesystem::exists(m_runner)) << "the runner is not built: " << m_runner;
    }

    /// How one run of the runner ended, and what to show when it is not as expected.
    struct RunnerRun {
        bool won = false;
        std::string report; ///< the command, its exit status and its last messages
    };

    /// Runs the runner with the taps `intro` frames after its start: won when it exits cleanly and
    /// reports the level complete.
    RunnerRun runRunner(const std::string& path, const std::vector<Tap>& taps, int intro, int budget) const {
        std::ostringstream arguments;
        // A press goes down on its frame and comes up two frames later, which is when the cannon fires.
        for (const Tap& shot : taps)
            arguments << " --touch " << shot.x << "," << 320 - shot.y << "@" << intro + shot.frame - 2;
        const int frames = intro + taps.back().frame + budget;
        const std::string command = "'" + m_runner + "' --headless --frames " + std::to_string(frames) +
                                    arguments.str() + " '" + path + "'";
        // A data folder of its own, as a player's machine has: the levels' tests run side by side, and
        // the runner reads its options there (and moves a damaged file aside). Its messages go there too.
        test::TempDir data;
        const std::string log = data.file("runner.log");
        const test::CommandResult result = test::runCommand("XDG_DATA_HOME='" + data.path() + "' XDG_CONFIG_HOME='" +
                                                            data.path() + "/config' " + command + " 2>'" + log + "'");
        RunnerRun run;
        run.won = result.status == 0 && result.out.find("levelComplete") != std::string::npos;
        run.report = "\n  " + command + "\n  exit status " + std::to_string(result.status) + ", printed: " +
                     (result.out.empty() ? "nothing" : result.out) + lastLines(log, 6);
        return run;
    }

    /// The file's last lines, indented, for a failure message.
    static std::string lastLines(const std::string& file, std::size_t count) {
        std::ifstream in(file);
        std::deque<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
            if (lines.size() > count)
                lines.pop_front();
        }
        std::string out;
        for (const std::string& line : lines)
            out += "\n    " + line;
        return out;
    }

    std::string m_runner;
};

TEST_P(LevelRunnerReplayTest, EachRecordedSolutionEndsInTheRunnerAsInTheHarness) {
    const Solution& solution = GetParam();
    const std::string path = shippedLevelPath(solution.room, solution.level);
    ASSERT_FALSE(path.empty()) << "no level " << solution.level << " in " << solution.room;

    const int intro = introFrames(path);
    ASSERT_LT(intro, 400) << "the intro never ends";

    std::ostringstream differences;
    int winsHere = 0;
    for (std::size_t n = 0; n < solution.alternatives.size(); ++n) {
        const std::vector<Tap>& taps = solution.alternatives[n];
        const bool here = wins(path, taps, solution.budget);
        const RunnerRun there = runRunner(path, taps, intro, solution.budget);
        winsHere += here ? 1 : 0;
        if (here != there.won)
            differences << " alternative " << n + 1
                         << (here ? " wins here, not in the runner:" : " wins only in the runner:") << there.report
                         << "\n";
    }
    const bool differ = !differences.str().empty();
    if (stillToMend(solution.room, solution.level, LevelCheck::Replay)) {
        EXPECT_TRUE(differ) << solution.level << " replays alike now: take it out of the levels still to mend";
        GTEST_SKIP() << solution.level << " is listed among the levels still to mend:" << differences.str();
    }
    EXPECT_FALSE(differ) << solution.level << " in " << solution.room << ":" << differences.str();
    EXPECT_GT(winsHere, 0) << "no recorded solution wins " << solution.level;
}

INSTANTIATE_TEST_SUITE_P(Rooms, LevelRunnerReplayTest, ::testing::ValuesIn(recordedSolutions()),
                         [](const ::testing::TestParamInfo<Solution>& info) {
                             return testName({info.param.level, info.param.room, ""});
                         });

} // namespace
} // namespace content_test
