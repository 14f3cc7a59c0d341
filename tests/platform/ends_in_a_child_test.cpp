// The helper that runs a statement in a child under an alarm is what every test of a statement that may
// never end or may crash stands on: a hang, a crash or a failure it took for a pass would pass them all.
// Each case calls the helper in an outer child of its own, in a process group of its own, which this
// process waits for only so long: a helper that lost its alarm then fails the case instead of holding up
// the suite, and the child it left running is killed with the group.

#include "support/ends_in_a_child.h"
#include "support/quiet_for_fork.h"
#include "support/temp_dir.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using test::ChildEnd;

/// Far past the inner alarms below, however busy the machine: only a helper that never returns meets it.
constexpr int kOuterSeconds = 60;

/// Never set: keeps the loops below from being seen as endless by the compiler.
volatile bool g_neverSet = false;

struct Judged {
    std::optional<ChildEnd> end; ///< none when the helper never returned
    std::string printed;         ///< what the child printed on its standard error
};

/// How the helper judged `body` under an alarm of `seconds`. The outer child keeps this process's way
/// with SIGALRM, as the helper's own child would: the bound on the wait is this process's.
Judged judge(const std::function<std::string()>& body, unsigned seconds) {
    const test::TempDir dir;
    const std::string printed = dir.file("stderr");
    const test::QuietForFork quiet; // the outer child runs the helper, which needs what it needs here
    const pid_t outer = ::fork();
    if (outer == 0) {
        ::setpgid(0, 0);
        const int err = ::open(printed.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err < 0)
            ::_exit(2);
        ::dup2(err, STDERR_FILENO);
        ::_exit(10 + static_cast<int>(test::endsInAChild(body, seconds)));
    }
    Judged judged;
    if (outer < 0)
        return judged;
    ::setpgid(outer, outer);
    // Seen ended but not reaped, so that its group's id cannot go to another process before the kill.
    bool ended = false;
    for (int tick = 0; tick < kOuterSeconds * 100 && !ended; ++tick) {
        siginfo_t info = {};
        ended = ::waitid(P_PID, static_cast<id_t>(outer), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == outer;
        if (!ended)
            ::usleep(10000);
    }
    ::kill(-outer, SIGKILL); // the outer child if it never returned, and a child the helper left behind
    int status = 0;
    if (::waitpid(outer, &status, 0) == outer && ended && WIFEXITED(status) && WEXITSTATUS(status) >= 10 &&
        WEXITSTATUS(status) <= 13)
        judged.end = static_cast<ChildEnd>(WEXITSTATUS(status) - 10);
    std::ifstream in(printed);
    std::stringstream text;
    text << in.rdbuf();
    judged.printed = text.str();
    return judged;
}

TEST(EndsInAChild, TellsHowTheBodyEnded) {
    const struct {
        const char* name;
        std::function<std::string()> body;
        unsigned seconds;
        ChildEnd expected;
    } cases[] = {
        {"a body that succeeds", [] { return std::string(); }, 30, ChildEnd::Passed},
        {"a body that answers what went wrong", [] { return std::string("the aim was lost"); }, 30,
         ChildEnd::Failed},
        {"a body that leaves with status 0 before its end", []() -> std::string { ::_exit(0); }, 30,
         ChildEnd::Failed},
        {"a body that aborts", []() -> std::string { std::abort(); }, 30, ChildEnd::Died},
        {"a body that crashes",
         []() -> std::string {
             std::raise(SIGSEGV);
             return "";
         },
         30, ChildEnd::Died},
        {"a body that never ends",
         []() -> std::string {
             while (!g_neverSet) {
             }
             return "";
         },
         1, ChildEnd::Hung},
        {"a body that never ends, waiting",
         []() -> std::string {
             while (!g_neverSet)
                 ::pause();
             return "";
         },
         2, ChildEnd::Hung},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Judged judged = judge(c.body, c.seconds);
        ASSERT_TRUE(judged.end.has_value()) << "the helper never returned: the child's alarm did not end it";
        EXPECT_EQ(*judged.end, c.expected);
    }
}

TEST(EndsInAChild, AFailedChildSaysWhy) {
    const Judged judged = judge([] { return std::string("the aim was lost"); }, 30);
    ASSERT_EQ(judged.end, ChildEnd::Failed);
    EXPECT_NE(judged.printed.find("in the child: the aim was lost"), std::string::npos) << judged.printed;
}

// The alarm ends the child whatever this process does with the signal: a test program, or an earlier
// test, that ignores or blocks it must not turn a hang into a hang of the suite.
TEST(EndsInAChild, TheAlarmEndsTheChildWhereThisProcessIgnoresOrBlocksIt) {
    const auto endless = []() -> std::string {
        while (!g_neverSet) {
        }
        return "";
    };
    {
        SCOPED_TRACE("ignored");
        struct sigaction ignore = {}, old = {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGALRM, &ignore, &old);
        const Judged judged = judge(endless, 1);
        ::sigaction(SIGALRM, &old, nullptr);
        EXPECT_EQ(judged.end, ChildEnd::Hung);
    }
    {
        SCOPED_TRACE("blocked");
        sigset_t alarm, old;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        ::pthread_sigmask(SIG_BLOCK, &alarm, &old);
        const Judged judged = judge(endless, 1);
        ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
        EXPECT_EQ(judged.end, ChildEnd::Hung);
    }
}

} // namespace
