// A crash of the game program, made on purpose through its test-only ZD_TEST_CRASH setting: the program
// prints the signal and a backtrace on stderr, dies of the signal as it would have without a handler,
// and leaves a record that its next start queues for the analytics as the error "Uncaught" / "Crash!".

#include "headless_program.h"
#include "online/analytics/analytics_queue.h"
#include "online/net/json_value.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CrashProgramTest : public app_test::HeadlessProgramTest {
protected:
    /// Runs the program headless for `frames` with ZD_TEST_CRASH=`crash` and its files under `dataDir`,
    /// stderr into `stderrPath` and no core file; answers the wait status.
    int runCrashing(const std::string& crash, const std::string& dataDir, const std::string& stderrPath,
                    long frames) {
        std::vector<std::string> env = {"ZD_TEST_CRASH=" + crash, "XDG_DATA_HOME=" + dataDir,
                                        "XDG_CONFIG_HOME=" + dataDir + "/config"};
        // In a sanitizer build the sanitizer's own handler would report the fault and exit instead of
        // letting the signal end the program: it is left out here, so that every build shows the same.
        std::string asan = "ASAN_OPTIONS=", tsan = "TSAN_OPTIONS=";
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::strncmp(*e, asan.c_str(), asan.size()) == 0)
                asan = std::string(*e) + ":";
            else if (std::strncmp(*e, tsan.c_str(), tsan.size()) == 0)
                tsan = std::string(*e) + ":";
            else if (std::strncmp(*e, "ZD_TEST_CRASH=", 14) != 0 && std::strncmp(*e, "XDG_", 4) != 0)
                env.emplace_back(*e);
        }
        env.push_back(asan + "handle_segv=0:handle_abort=0");
        env.push_back(tsan + "handle_segv=0:handle_abort=0");
        std::vector<std::string> args = {m_program, "--headless", "--frames", std::to_string(frames)};
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            // Only async-signal-safe calls between fork and exec.
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            const int err = ::open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int out = ::open("/dev/null", O_WRONLY);
            if (err < 0 || out < 0)
                _exit(126);
            dup2(err, STDERR_FILENO);
            dup2(out, STDOUT_FILENO);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid)
            return -1;
        return status;
    }
};

TEST_F(CrashProgramTest, ACrashPrintsABacktraceAndItsRecordIsQueuedAtTheNextStart) {
    struct Case {
        const char* crash;
        int signal;
        const char* name;
    };
    const Case cases[] = {
        {"segv@60", SIGSEGV, "SIGSEGV"}, // a bad memory access of the game's own
        {"abort@60", SIGABRT, "SIGABRT"}, // the C library's abort, as on a corrupted heap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.crash);
        const std::string data = m_data.mkdir(c.name);
        const std::string stderrPath = data + "/stderr.txt";
        const int status = runCrashing(c.crash, data, stderrPath, 120);
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), c.signal) << "it dies of the signal itself, as it would without a handler";

        const std::string err = readText(stderrPath);
        EXPECT_NE(err.find(std::string("fatal signal ") + std::to_string(c.signal) + ", " + c.name),
                  std::string::npos)
            << err;
        EXPECT_NE(err.find("backtrace:\n"), std::string::npos) << err;
        EXPECT_NE(err.find("zandoro2("), std::string::npos) << "frames of the program itself\n" << err;

        const std::string record = readText(data + "/zandoro2/analytics/crash");
        EXPECT_EQ(record.rfind(c.name, 0), 0u) << record;
        EXPECT_NE(record.find("\nzandoro2+0x"), std::string::npos) << record;
        EXPECT_EQ(record.find('/'), std::string::npos) << "no paths of the player's: " << record;

        // The next start takes the record into the analytics queue.
        platform::ui::Image::Ptr shot;
        ASSERT_EQ(app_test::runHeadless(m_program, data, 20, {}, std::string("zandoro2_after_") + c.name, shot), 0);
        EXPECT_FALSE(std::filesystem::exists(data + "/zandoro2/analytics/crash")) << "taken once";
        int crashes = 0;
        for (const auto& queued : online::AnalyticsQueue(data + "/zandoro2/analytics/queue").records()) {
            auto json = net::JsonValue::parse(queued.json);
            if (!json || json->stringAt("name").value_or("") != "Uncaught")
                continue;
            ++crashes;
            EXPECT_EQ(json->stringAt("message").value_or(""), "Crash!");
            EXPECT_EQ(json->stringAt("detail").value_or(""), record);
        }
        EXPECT_EQ(crashes, 1);
    }
}

} // namespace
