// The helper that runs a statement in a bounded child is what every test of a statement that may
// never end or may crash stands on: a hang, a crash or a failure it took for a pass would pass them all.
// Each case calls the helper in an outer child of its own, in a process group of its own, which this
// process waits for only so long: a helper that lost its bounds then fails the case instead of holding up
// the suite, and the child it left running is killed with the group.

#include "support/ends_in_a_child.h"
#include "support/processor_work.h"
#include "support/quiet_for_fork.h"
#include "support/temp_dir.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using test::ChildEnd;

/// Far past the inner bounds below, however busy the machine: only a helper that never returns meets it.
constexpr int kOuterSeconds = 60;

/// Never set: keeps the loops below from being seen as endless by the compiler.
volatile bool g_neverSet = false;

struct Judged {
    std::optional<ChildEnd> end; ///< none when the helper never returned
    std::string printed;         ///< what the child printed on its standard error
};

/// How the helper judged `body` under the bounds. The outer child keeps this process's way with SIGALRM
/// and SIGXCPU, as the helper's own child would: the bound on the wait is this process's.
Judged judge(const std::function<std::string()>& body, test::ChildBounds bounds) {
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
        ::_exit(10 + static_cast<int>(test::endsInAChild(body, bounds)));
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
        test::ChildBounds bounds;
        ChildEnd expected;
    } cases[] = {
        {"a body that succeeds", [] { return std::string(); }, test::processorBound(30), ChildEnd::Passed},
        {"a body that answers what went wrong", [] { return std::string("the aim was lost"); },
         test::processorBound(30), ChildEnd::Failed},
        {"a body that leaves with status 0 before its end", []() -> std::string { ::_exit(0); },
         test::processorBound(30), ChildEnd::Failed},
        {"a body that aborts", []() -> std::string { std::abort(); }, test::processorBound(30),
         ChildEnd::Died},
        {"a body that crashes",
         []() -> std::string {
             std::raise(SIGSEGV);
             return "";
         },
         test::processorBound(30), ChildEnd::Died},
        {"a body that never ends",
         []() -> std::string {
             while (!g_neverSet) {
             }
             return "";
         },
         test::processorBound(1), ChildEnd::Hung},
        {"a body that never ends, waiting",
         []() -> std::string {
             while (!g_neverSet)
                 ::pause();
             return "";
         },
         {30, 2},
         ChildEnd::Hung},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Judged judged = judge(c.body, c.bounds);
        ASSERT_TRUE(judged.end.has_value()) << "the helper never returned: the child's bounds did not end it";
        EXPECT_EQ(*judged.end, c.expected);
    }
}

TEST(EndsInAChild, AFailedChildSaysWhy) {
    const Judged judged = judge([] { return std::string("the aim was lost"); }, test::processorBound(30));
    ASSERT_EQ(judged.end, ChildEnd::Failed);
    EXPECT_NE(judged.printed.find("in the child: the aim was lost"), std::string::npos) << judged.printed;
}

// The child's bounds end it whatever this process does with their signals: a test program, or an earlier
// test, that ignores or blocks one must not turn a hang into a hang of the suite. A child that works for
// ever meets its processor time (SIGXCPU), one that waits for ever the wall clock (SIGALRM).
TEST(EndsInAChild, TheBoundsEndTheChildWhereThisProcessIgnoresOrBlocksTheirSignals) {
    const auto endless = []() -> std::string {
        while (!g_neverSet) {
        }
        return "";
    };
    const auto waiting = []() -> std::string {
        while (!g_neverSet)
            ::pause();
        return "";
    };
    const struct {
        const char* name;
        int signal;
        std::function<std::string()> body;
        test::ChildBounds bounds;
    } cases[] = {
        {"working, past its processor time", SIGXCPU, endless, {1, 1000}},
        {"waiting, past the wall clock", SIGALRM, waiting, {1000, 1}},
    };
    for (const auto& c : cases) {
        {
            SCOPED_TRACE(std::string(c.name) + ", the signal ignored");
            struct sigaction ignore = {}, old = {};
            ignore.sa_handler = SIG_IGN;
            ::sigaction(c.signal, &ignore, &old);
            const Judged judged = judge(c.body, c.bounds);
            ::sigaction(c.signal, &old, nullptr);
            EXPECT_EQ(judged.end, ChildEnd::Hung);
        }
        {
            SCOPED_TRACE(std::string(c.name) + ", the signal blocked");
            sigset_t blocked, old;
            sigemptyset(&blocked);
            sigaddset(&blocked, c.signal);
            ::pthread_sigmask(SIG_BLOCK, &blocked, &old);
            const Judged judged = judge(c.body, c.bounds);
            ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
            EXPECT_EQ(judged.end, ChildEnd::Hung);
        }
    }
}

// The processor time a child took is what a budget of children counts: a busy machine stretches their
// wall time, not this. Children run until the budget's processor time is spent, however long they wait.
TEST(EndsInAChild, ChildrenCountTheirProcessorTimeAgainstTheirBudget) {
    double took = 0;
    EXPECT_EQ(test::endsInAChild(
                  [] {
                      test::takeProcessorTime(0.3);
                      return std::string();
                  },
                  test::processorBound(30), &took),
              ChildEnd::Passed);
    EXPECT_GE(took, 0.3);
    EXPECT_LT(took, 30);

    test::ChildrenBudget budget(2.5, 200);
    const auto waitsASecond = [] {
        ::sleep(1);
        return std::string();
    };
    EXPECT_EQ(budget.run(waitsASecond, 30).end, ChildEnd::Passed);
    EXPECT_EQ(budget.run(waitsASecond, 30).end, ChildEnd::Passed) << "waiting takes none of the budget";
    const auto burns = [] {
        test::takeProcessorTime(1.6);
        return std::string();
    };
    const test::ChildRun burnt = budget.run(burns, 30);
    EXPECT_EQ(burnt.end, ChildEnd::Passed);
    EXPECT_EQ(burnt.bounds.processor, 2u) << "what was left of the budget, in whole seconds";
    EXPECT_FALSE(budget.run(waitsASecond, 30).end.has_value()) << "less than a second of the budget is left";
    EXPECT_FALSE(test::ChildrenBudget(100, 0.5).run(waitsASecond, 30).end.has_value())
        << "less than a second of the wall clock is left";
}

// Children run side by side, two at a time, each under what is left of the budget, each body told its
// index; those that never started once the budget had run out are told apart. Of the budget of 2.5 s the
// first child to work takes 1 s, so that the two after it find a second left, and the first of those
// takes 0.6 s, so that the child after it finds less than a second.
TEST(EndsInAChild, ChildrenRunSideBySideWithinTheirBudget) {
    const struct {
        std::optional<ChildEnd> end;
        unsigned processor; ///< the child's bound
    } expected[] = {{ChildEnd::Passed, 2}, {ChildEnd::Failed, 2}, {ChildEnd::Passed, 2},
                    {ChildEnd::Passed, 2}, {ChildEnd::Passed, 1}, {ChildEnd::Passed, 1},
                    {std::nullopt, 0}};
    const auto body = [](std::size_t i) -> std::string {
        if (i == 1)
            return "the aim was lost";
        if (i == 2)
            test::takeProcessorTime(1.0);
        if (i == 4)
            test::takeProcessorTime(0.6);
        return "";
    };
    test::ChildrenBudget budget(2.5, 200);
    const std::vector<test::ChildRun> runs = budget.runEach(std::size(expected), body, 30, 2);
    ASSERT_EQ(runs.size(), std::size(expected));
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].end, expected[i].end) << "child " << i;
        if (runs[i].end) {
            EXPECT_EQ(runs[i].bounds.processor, expected[i].processor) << "child " << i;
            EXPECT_EQ(runs[i].bounds.wall, 120u) << "child " << i << ": its own backstop, whatever is left";
        }
    }
}

} // namespace
