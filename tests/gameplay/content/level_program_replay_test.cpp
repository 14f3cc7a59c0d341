// Recorded solutions win in the game program itself, driven as a player drives it: the program is run
// headless with its automation options, the player's saved progress naming the level as the last one
// played, so that the main menu's Continue opens it; the solution's presses follow on the program's
// frames, and the level must be saved as beaten with the solution's number of shots.
//
// Where a level's play begins in the program: the menu's Continue loads the level on a frame that is
// the same for every level and every run (a headless run takes the same course on any machine), and
// from there the level runs as in the development runner (whose presses the runner replay test ties to
// this harness's frames). One test finds that frame by firing into the first level of a new game: the
// earliest press that fires there, in the program and in the runner, differ by it.

#include "gameplay/user_data.h"
#include "gameplay/user_data_store.h"
#include "level_player.h"
#include "platform/paths.h"
#include "recorded_solutions.h"
#include "shipped_levels.h"
#include "support/command.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <sys/inotify.h>
#include <unistd.h>

namespace content_test {
namespace {

constexpr int kMenuButtonX = 240, kMenuButtonY = 185; ///< the main menu's first button: New Game or Continue
constexpr long kMenuFrame = 150;                      ///< a frame when the main menu is up and at rest
/// The program's frame on which Continue, pressed on kMenuFrame, has loaded the level: the runner's
/// frame 0. ContinueLoadsALevelOnTheFrameTheReplaysCountFrom finds it.
constexpr long kLevelLoadFrame = 166;

/// A --touch option: a press at a window point (top-left origin) on a frame, released two frames later.
std::string touch(float x, float yFromTop, long frame) {
    std::ostringstream out;
    out << " --touch " << x << "," << yFromTop << "@" << frame;
    return out.str();
}

class LevelProgramTest : public LevelPlayer {
protected:
    void SetUp() override {
        LevelPlayer::SetUp();
        m_program = platform::executableDir() + "/../app/zandoro2";
        m_runner = platform::executableDir() + "/../tools/runner/zandoro2-runner";
        // Both are built with the tests; a missing one is a broken build, not a reason to pass.
        ASSERT_TRUE(std::filesystem::exists(m_program)) << "the program is not built: " << m_program;
        ASSERT_TRUE(std::filesystem::exists(m_runner)) << "the runner is not built: " << m_runner;
    }

    /// Frames from the level's load until the game plays, as the runner and the program count them.
    static int introFrames(const std::string& path) {
        startLevel(path);
        int count = 0;
        for (; count < 400 && zd2::g_game.getState() != zd2::Game::PLAYING; ++count)
            quickFrames(1);
        return count;
    }

    /// The best score the program saved in `dataDir` for the level (0: not beaten).
    static int savedScore(const std::string& dataDir, const std::string& room, const std::string& level) {
        zd2::UserData::init(zd2::createLocalUserDataStore(dataDir + "/zandoro2"));
        const int score = zd2::UserData().getBestScore(room, level);
        zd2::UserData::release();
        return score;
    }

    /// Runs the program in `dataDir` for `frames` with the presses `input` (Continue included).
    /// The last frame is saved as test-output/<shot>.png when shot is given.
    bool runProgram(const std::string& dataDir, long frames, const std::string& input,
                    const std::string& shot = "") const {
        const std::string screenshot =
            shot.empty() ? "" : " --screenshot '" + test::testOutputPath(shot + ".png") + "'";
        const test::CommandResult result = test::runCommandShowingErrors(
            "XDG_DATA_HOME='" + dataDir + "' XDG_CONFIG_HOME='" + dataDir + "/config' '" + m_program +
            "' --headless --frames " + std::to_string(frames) + screenshot + input + " >/dev/null");
        return result.status == 0;
    }

    /// Whether a press on `frame` of a new game's first level fires and wins it, in the program.
    bool programWinsFirstLevelWithPressAt(long frame, const Solution& first) const {
        test::TempDir data;
        const Tap& shot = first.alternatives.front().front();
        runProgram(data.path(), frame + first.budget,
                   touch(kMenuButtonX, kMenuButtonY, kMenuFrame) + touch(shot.x, 320 - shot.y, frame));
        return savedScore(data.path(), first.room, first.level) == 1;
    }

    /// Whether a press on `frame` after the load wins the level in the runner.
    bool runnerWinsWithPressAt(const std::string& path, long frame, const Solution& first) const {
        const Tap& shot = first.alternatives.front().front();
        const test::CommandResult result = test::runCommandShowingErrors(
            "'" + m_runner + "' --headless --frames " + std::to_string(frame + first.budget) +
            touch(shot.x, 320 - shot.y, frame) + " '" + path + "'");
        return result.status == 0 && result.out.find("levelComplete") != std::string::npos;
    }

    /// The earliest frame in [lo, hi] for which `wins` holds, wins being false before it and true from it;
    /// `guess` is tried first. -1 when none in the range.
    static long earliest(long lo, long hi, long guess, const std::function<bool(long)>& wins) {
        if (guess > lo && guess <= hi && wins(guess) && !wins(guess - 1))
            return guess;
        if (!wins(hi))
            return -1;
        while (lo < hi) {
            const long mid = (lo + hi) / 2;
            wins(mid) ? hi = mid : lo = mid + 1;
        }
        return lo;
    }

    /// The program's frame on which Continue has loaded the level (the runner's frame 0), found by firing
    /// into the first level of a new game; -1 when that level could not be won at all.
    long levelLoadFrame() const {
        const Solution* first = nullptr;
        for (const Solution& solution : recordedSolutions())
            if (!first && solution.room == "Tutorial")
                first = &solution;
        const std::string path = shippedLevelPath(first->room, first->level);
        const int intro = introFrames(path);
        const long inRunner = earliest(
            0, intro + 40, intro - 2, [&](long frame) { return runnerWinsWithPressAt(path, frame, *first); });
        if (inRunner < 0)
            return -1;
        const long inProgram =
            earliest(kMenuFrame + 10, kMenuFrame + 400, kLevelLoadFrame + inRunner,
                     [&](long frame) { return programWinsFirstLevelWithPressAt(frame, *first); });
        return inProgram < 0 ? -1 : inProgram - inRunner;
    }

    std::string m_program;
    std::string m_runner;
};

class LevelProgramReplayTest : public LevelProgramTest, public ::testing::WithParamInterface<Solution> {};

TEST_F(LevelProgramTest, ContinueLoadsALevelOnTheFrameTheReplaysCountFrom) {
    const long found = levelLoadFrame();
    ASSERT_GT(found, 0) << "the first level of a new game could not be won in the program";
    EXPECT_EQ(found, kLevelLoadFrame) << "the program now loads a level on frame " << found
                                      << ": the replays count their presses from kLevelLoadFrame";
}

TEST_P(LevelProgramReplayTest, TheRecordedSolutionWinsInTheGameProgram) {
    const Solution& solution = GetParam();
    const std::string path = shippedLevelPath(solution.room, solution.level);
    ASSERT_FALSE(path.empty()) << "no level " << solution.level << " in " << solution.room;

    const std::vector<Tap>* recorded = firstWinningAlternative(path, solution);
    ASSERT_NE(recorded, nullptr) << "no recorded solution wins " << solution.level;
    const int intro = introFrames(path);
    ASSERT_LT(intro, 400) << "the intro never ends";
    const long load = kLevelLoadFrame;

    // The saved progress of a player whose last level is this one, every room before its own finished
    // and the rest of its own room too, so that it is open: Continue opens it.
    test::TempDir data;
    zd2::UserData::init(zd2::createLocalUserDataStore(data.path() + "/zandoro2"));
    const std::vector<std::string> rooms = roomsInPlayOrder();
    const auto room = std::find(rooms.begin(), rooms.end(), solution.room);
    for (const ShippedLevel& level : shippedLevels())
        if (std::find(rooms.begin(), room + 1, level.room) != room + 1 && level.name != solution.level)
            zd2::UserData().setBestScore(level.room, level.name, 9);
    zd2::UserData().setLastLevel(solution.room, solution.level);
    zd2::UserData::release();

    // Each press released on the harness's frame of play, as in the runner.
    std::string input = touch(kMenuButtonX, kMenuButtonY, kMenuFrame);
    for (const Tap& shot : *recorded)
        input += touch(shot.x, 320 - shot.y, load + intro + shot.frame - 2);
    ASSERT_TRUE(runProgram(data.path(), load + intro + recorded->back().frame + solution.budget, input,
                           "program_replay_" + testName({solution.level, solution.room, ""})));
    EXPECT_EQ(savedScore(data.path(), solution.room, solution.level), solution.shots())
        << solution.level << " in " << solution.room << " is not won in the program by its recorded solution";
}

INSTANTIATE_TEST_SUITE_P(Rooms, LevelProgramReplayTest, ::testing::ValuesIn(recordedSolutions()),
                         [](const ::testing::TestParamInfo<Solution>& info) {
                             return testName({info.param.level, info.param.room, ""});
                         });

/// Files watched for openings by any process: the kernel notes each one (inotify) before it returns.
class OpenWatch {
public:
    OpenWatch() : m_events(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~OpenWatch() {
        if (m_events >= 0)
            ::close(m_events);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool add(const std::string& path) {
        const int watch = ::inotify_add_watch(m_events, path.c_str(), IN_OPEN);
        if (watch >= 0)
            m_paths[watch] = path;
        return watch >= 0;
    }
    /// The watched files opened since they were added.
    std::set<std::string> opened() const {
        std::set<std::string> out;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(m_events, buffer, sizeof(buffer))) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                out.insert(m_paths.at(event->wd));
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return out;
    }

private:
    int m_events;
    std::map<int, std::string> m_paths;
};

// The game's data copied into a folder whose parent and grandparent anybody may write to (as a build
// under the system's temporary folder is), with a support script, the menu's music and sounds of the
// game planted there under the names the game looks for: none of them is read, the planted script never
// runs, and a new game's first level is played and won from the copy.
TEST_F(LevelProgramTest, ACopyOfTheDataPlaysWithNothingPlantedAboveItReadOrRun) {
    const Solution& first = recordedSolutions().front();
    ASSERT_EQ(first.room, "Tutorial");
    const std::string path = shippedLevelPath(first.room, first.level);
    const std::vector<Tap>* recorded = firstWinningAlternative(path, first);
    ASSERT_NE(recorded, nullptr) << "no recorded solution wins " << first.level;
    const int intro = introFrames(path);

    test::TempDir above; // the data's grandparent; its parent is game/
    const std::string data = above.file("game/data");
    std::filesystem::create_directories(data);
    std::filesystem::copy(platform::resourceDir(), data, std::filesystem::copy_options::recursive);
    const std::string ran = above.file("planted script ran");
    const std::string script =
        "local out = io.open([[" + ran + "]], 'w') out:write('ran') out:close()\nreturn {}\n";
    const auto copied = [&](const std::string& relative, const std::string& to) {
        std::filesystem::create_directories(std::filesystem::path(above.file(to)).parent_path());
        std::filesystem::copy_file(data + "/" + relative, above.file(to));
        return above.file(to);
    };
    const std::string planted[] = {
        above.write("scr/support.lua", script),
        above.write("game/scr/support.lua", script),
        copied("music/zd2-main-theme.mp3", "music/zd2-main-theme.mp3"),
        copied("snd/enter_main_screen.wav", "game/snd/enter_main_screen.wav"),
        copied("sound_to_preload/snd/cannon_small_01.wav", "sound_to_preload/snd/cannon_small_01.wav"),
    };
    OpenWatch watch;
    for (const std::string& file : planted)
        ASSERT_TRUE(watch.add(file)) << file;

    test::TempDir player;
    std::string input = touch(kMenuButtonX, kMenuButtonY, kMenuFrame);
    for (const Tap& shot : *recorded)
        input += touch(shot.x, 320 - shot.y, kLevelLoadFrame + intro + shot.frame - 2);
    {
        test::ScopedEnv dataDir("ZD_DATA_DIR", data.c_str());
        ASSERT_TRUE(runProgram(player.path(), kLevelLoadFrame + intro + recorded->back().frame + first.budget,
                               input));
    }
    EXPECT_EQ(savedScore(player.path(), first.room, first.level), first.shots())
        << first.level << " is not won from the copy";
    EXPECT_EQ(watch.opened(), std::set<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(ran)) << "the planted support script ran";
}

} // namespace
} // namespace content_test
