// The game program under a file-size limit (ulimit -f), as a player's shell may set one: a write past
// the limit fails like one to a full disk instead of ending the program with SIGXFSZ. The analytics
// queue grows past the limit at start-up; New Game then saves the progress, which cannot be written
// either, and the player is told "Progress Not Saved" while the game goes on. Screenshot:
// test-output/zandoro2_file_size_limit.png.

#include "core/storage/storage_backend.h"
#include "headless_program.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

/// The limit: the screenshot fits under it, the progress and the analytics queue grow past it.
constexpr std::size_t kLimitBytes = 250 * 1024;

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

class FileSizeLimitProgramTest : public app_test::HeadlessProgramTest {
protected:
    /// Runs the program under the limit, as a shell with "ulimit -f" would start it (SIGXFSZ as the
    /// system sets it), for `frames` with New Game tapped; its messages go to the file "log" of its
    /// data folder and the screenshot to test-output/<shot>.png. Answers the wait status.
    int runUnderTheLimit(long frames, const std::string& shot) {
        const std::string path = test::testOutputPath(shot + ".png");
        std::filesystem::remove(path);
        std::vector<std::string> args = {m_program,      "--headless", "--frames", std::to_string(frames),
                                         "--screenshot", path,         "--touch",  "240,185@140"};
        const std::string log = m_data.file("log");
        std::vector<std::string> env = {"XDG_DATA_HOME=" + m_data.path(),
                                        "XDG_CONFIG_HOME=" + m_data.file("config")};
        for (char** e = environ; *e != nullptr; ++e)
            if (std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0 && std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0)
                env.emplace_back(*e);
        std::vector<char*> argv, envp;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            // Only async-signal-safe calls between fork and exec: this process has threads of its own.
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
            signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{kLimitBytes, kLimitBytes};
            setrlimit(RLIMIT_FSIZE, &limit);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        m_shot = platform::ui::Image::fromFile(path);
        return status;
    }
};

TEST_F(FileSizeLimitProgramTest, PastTheLimitTheProgressIsNotSavedThePlayerIsToldAndTheGameGoesOn) {
    // Progress larger than the limit (a player's long history), settings of no service, and an
    // analytics queue a few records short of the limit.
    tutorialFinished();
    {
        std::unique_ptr<storage::StorageBackend> store(
            zd2::createLocalUserDataStore(m_data.path() + "/zandoro2"));
        for (int i = 0; i < 9000; ++i)
            store->write(1 + i % 40, ("Level " + std::to_string(i)).c_str(), "scores");
        store->flush();
    }
    const std::string progressPath = m_data.file("zandoro2/plusbackend2/default.data.plist");
    const std::string progress = contents(progressPath);
    ASSERT_GT(progress.size(), kLimitBytes);
    m_data.write("config/zandoro2/online.conf", "# no services\n");
    std::filesystem::permissions(m_data.file("config/zandoro2/online.conf"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::string queue = "last 0\n";
    const std::string record =
        R"({"type":"event","time":1797438523,"name":"OPTION_SET_MUSIC","parameters":{}})";
    for (int n = 1; queue.size() + record.size() + 8 < kLimitBytes - 200; ++n)
        queue += std::to_string(n) + " " + record + "\n";
    const std::string queuePath = m_data.write("zandoro2/analytics/queue", queue);
    std::filesystem::permissions(queuePath,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    const int status = runUnderTheLimit(240, "zandoro2_file_size_limit");
    SCOPED_TRACE("the program's messages:\n" + contents(m_data.file("log")));
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "ran to the end and saved its screenshot";
    ASSERT_TRUE(m_shot);
    // The notice over the level: the alert's dark blue panel, either side of its title and message.
    for (const auto& panel : {at(104, 110), at(376, 110)}) {
        EXPECT_LT(panel[0], 60);
        EXPECT_GT(panel[2], panel[0] + 40) << "the alert's panel";
    }
    EXPECT_EQ(contents(progressPath), progress) << "the progress on disk is whole";
    EXPECT_LE(std::filesystem::file_size(queuePath), kLimitBytes);
}

} // namespace
