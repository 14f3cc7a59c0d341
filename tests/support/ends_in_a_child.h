#pragma once
// Runs a statement that might loop for good or crash in a forked child under an alarm, so that its test
// fails instead of holding up or ending the suite. The alarm is far longer than the statement needs on a
// busy machine: only a statement that never ends reaches it. The fork happens while the process is quiet
// (support/quiet_for_fork.h): no other thread of it holds a lock the child may need, so the child runs
// the statement in the state this process had, at any point of any test. In the child no GL context is
// current and sounds stand still.

#include "support/quiet_for_fork.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test {

enum class ChildEnd {
    Passed, ///< the body returned ""
    Failed, ///< the body returned what went wrong, or the child left before the body's end
    Hung,   ///< the alarm ended the child
    Died,   ///< another signal ended the child (a crash, an abort), or it could not be run
};

inline std::ostream& operator<<(std::ostream& out, ChildEnd end) {
    switch (end) {
    case ChildEnd::Passed:
        return out << "passed";
    case ChildEnd::Failed:
        return out << "failed";
    case ChildEnd::Hung:
        return out << "hung";
    case ChildEnd::Died:
        return out << "died";
    }
    return out;
}

/// How `body` ended in a child process: it answers "" when all went well, else what went wrong (the
/// child prints it). Only a body that returns "" passes: a child that exits, even with status 0, before
/// the body returns has failed. The child leaves by _exit, so nothing of this process's is torn down twice.
template <class F> ChildEnd endsInAChild(F body, unsigned seconds = 120) {
    // What the child says once the body returned: read without waiting, since whatever the body started
    // may still hold the pipe open; closed by an exec.
    int finished[2];
    if (::pipe2(finished, O_CLOEXEC | O_NONBLOCK) != 0)
        return ChildEnd::Died;
    const QuietForFork quiet;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(finished[0]);
        rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        // The alarm must end the child whatever this process did with the signal.
        std::signal(SIGALRM, SIG_DFL);
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        ::sigprocmask(SIG_UNBLOCK, &alarm, nullptr);
        ::alarm(seconds);
        const std::string fault = body();
        if (!fault.empty())
            std::fprintf(stderr, "in the child: %s\n", fault.c_str());
        std::fflush(nullptr);
        const char done = fault.empty() ? 'p' : 'f';
        [[maybe_unused]] const ssize_t written = ::write(finished[1], &done, 1);
        ::_exit(fault.empty() ? 0 : 1);
    }
    ::close(finished[1]);
    int status = 0;
    pid_t waited = pid;
    while (pid > 0 && (waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    char done = 0;
    const bool returned = pid > 0 && ::read(finished[0], &done, 1) == 1;
    ::close(finished[0]);
    if (pid < 0 || waited != pid)
        return ChildEnd::Died;
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGALRM ? ChildEnd::Hung : ChildEnd::Died;
    const bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0 && returned && done == 'p';
    return passed ? ChildEnd::Passed : ChildEnd::Failed;
}

/// The time a test case's children may take in all: a case that runs one child after another under
/// alarms (with retries) must end within ctest's limit on the case (300 s, tests/CMakeLists.txt), or ctest
/// ends it before a child that hangs is named. Each child's alarm is what is left of the case's time, at
/// most its own bound.
class ChildrenDeadline {
public:
    /// `seconds` of the steady clock from now.
    explicit ChildrenDeadline(double seconds)
        : m_end(std::chrono::steady_clock::now() +
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(seconds))) {}

    /// The alarm for the next child, in whole seconds: what is left of the case's time, at most `most`;
    /// 0 when less than a second is left (no child should start).
    unsigned alarm(unsigned most) const {
        const double left = std::chrono::duration<double>(m_end - std::chrono::steady_clock::now()).count();
        if (left < 1.0)
            return 0;
        return left < double(most) ? unsigned(left) : most;
    }

private:
    std::chrono::steady_clock::time_point m_end;
};

} // namespace test
