#pragma once
// Runs a statement that might loop for good or crash in a forked child, so that its test fails instead of
// holding up or ending the suite. The child is bounded twice: by its own processor time, which ends a
// statement that works for ever however busy the machine (other programs stretch the wall clock, not the
// time the child runs), and by the wall clock, a backstop far past the first, which ends a statement that
// waits for ever (on a FIFO, a lock) and so takes no processor time. Both bounds are far longer than the
// statement needs: only a statement that never ends reaches them. The fork happens while the process is
// quiet (support/quiet_for_fork.h): no other thread of it holds a lock the child may need, so the child
// runs the statement in the state this process had, at any point of any test. In the child no GL context
// is current and sounds stand still.

#include "support/quiet_for_fork.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <optional>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace test {

enum class ChildEnd {
    Passed, ///< the body returned ""
    Failed, ///< the body returned what went wrong, or the child left before the body's end
    Hung,   ///< the child ran past its processor time or its wall-clock backstop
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

/// How long a child may run before it is taken for hung, in whole seconds.
struct ChildBounds {
    unsigned processor; ///< of its own processor time, all its threads
    unsigned wall;      ///< of the wall clock
};

/// The wall clock's backstop over a child's processor time. On a machine busy with four programs for each
/// of its cores a child has about a fifth of one; but a child that works needs a small share of its
/// processor time, and only one that hangs uses it all.
constexpr unsigned kWallPerProcessorSecond = 4;

/// The longest wall-clock backstop: short of ctest's limit on a test case (300 s, tests/CMakeLists.txt),
/// so that a child that hangs on a busy machine is named before ctest ends the case.
constexpr unsigned kLongestWallSeconds = 270;

/// `seconds` of processor time, and the wall clock's backstop over it.
inline ChildBounds processorBound(unsigned seconds) {
    return {seconds, std::min(seconds * kWallPerProcessorSecond, kLongestWallSeconds)};
}

inline std::ostream& operator<<(std::ostream& out, ChildBounds bounds) {
    return out << bounds.processor << " s of processor time, " << bounds.wall << " s of wall time";
}

/// A child running a body (startInAChild) until its end is taken (endOf).
struct RunningChild {
    pid_t pid = -1;       ///< none when it could not be started
    int finished = -1;    ///< the end of the pipe the child says on that its body returned
    ChildBounds bounds{}; ///< what it runs under
};

/// Starts `body` in a child process: it answers "" when all went well, else what went wrong (the child
/// prints it). The child leaves by _exit, so nothing of this process's is torn down twice.
template <class F> RunningChild startInAChild(F body, ChildBounds bounds) {
    RunningChild child;
    child.bounds = bounds;
    // What the child says once the body returned: read without waiting, since whatever the body started
    // may still hold the pipe open; closed by an exec.
    int finished[2];
    if (::pipe2(finished, O_CLOEXEC | O_NONBLOCK) != 0)
        return child;
    const QuietForFork quiet;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(finished[0]);
        rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        // Past the soft limit the kernel sends SIGXCPU, past the hard one SIGKILL: whatever the body does
        // with the first, the second ends it.
        rlimit processor{bounds.processor, bounds.processor + 1};
        ::setrlimit(RLIMIT_CPU, &processor);
        // The signals must end the child whatever this process did with them.
        std::signal(SIGALRM, SIG_DFL);
        std::signal(SIGXCPU, SIG_DFL);
        sigset_t ending;
        sigemptyset(&ending);
        sigaddset(&ending, SIGALRM);
        sigaddset(&ending, SIGXCPU);
        ::sigprocmask(SIG_UNBLOCK, &ending, nullptr);
        ::alarm(bounds.wall);
        // Nothing the body raises may leave it: the child would go on with this process's code (the rest
        // of the suite).
        std::string fault;
        try {
            fault = body();
        } catch (...) {
            fault = "the body raised an exception";
        }
        if (!fault.empty())
            std::fprintf(stderr, "in the child: %s\n", fault.c_str());
        std::fflush(nullptr);
        const char done = fault.empty() ? 'p' : 'f';
        [[maybe_unused]] const ssize_t written = ::write(finished[1], &done, 1);
        ::_exit(fault.empty() ? 0 : 1);
    }
    ::close(finished[1]);
    if (pid < 0) {
        ::close(finished[0]);
        return child;
    }
    child.pid = pid;
    child.finished = finished[0];
    return child;
}

/// How the child ended, waiting for it: only a body that returned "" passed; a child that exited, even
/// with status 0, before its body returned has failed. `processorSeconds`, when given, receives the
/// processor time the child took (its threads and the children it waited for).
inline ChildEnd endOf(const RunningChild& child, double* processorSeconds = nullptr) {
    if (processorSeconds)
        *processorSeconds = 0;
    if (child.pid <= 0)
        return ChildEnd::Died;
    int status = 0;
    rusage usage{};
    pid_t waited = -1;
    while ((waited = ::wait4(child.pid, &status, 0, &usage)) < 0 && errno == EINTR) {
    }
    char done = 0;
    const bool returned = ::read(child.finished, &done, 1) == 1;
    ::close(child.finished);
    if (waited != child.pid)
        return ChildEnd::Died;
    const double took = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    if (processorSeconds)
        *processorSeconds = took;
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const bool outOfProcessorTime =
            signal == SIGXCPU || (signal == SIGKILL && took >= double(child.bounds.processor));
        return signal == SIGALRM || outOfProcessorTime ? ChildEnd::Hung : ChildEnd::Died;
    }
    const bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0 && returned && done == 'p';
    return passed ? ChildEnd::Passed : ChildEnd::Failed;
}

/// How `body` ended in a child process (startInAChild, endOf).
template <class F> ChildEnd endsInAChild(F body, ChildBounds bounds, double* processorSeconds = nullptr) {
    return endOf(startInAChild(body, bounds), processorSeconds);
}

/// endsInAChild under `seconds` of processor time and the wall clock's backstop over it.
template <class F> ChildEnd endsInAChild(F body, unsigned seconds = 120) {
    return endsInAChild(body, processorBound(seconds));
}

/// One child of a ChildrenBudget.
struct ChildRun {
    std::optional<ChildEnd> end; ///< none when it never started: the budget had run out
    ChildBounds bounds{};        ///< what it ran under
};

/// What the children of one test case may take in all, retries included. A case that runs many children
/// must end within ctest's limit on the case (300 s, tests/CMakeLists.txt), or ctest ends it before a
/// child that hangs is named. The children's processor time is what is budgeted, summed as
/// each ends, so that a busy machine, which stretches their wall time and not their processor time, does
/// not use the budget up; the wall clock is the backstop, for a child that waits, set short of ctest's
/// limit. Each child runs under what is left of both, at most a bound of its own.
class ChildrenBudget {
public:
    /// `processorSeconds` of the children's processor time, and `wallSeconds` of the steady clock from now.
    ChildrenBudget(double processorSeconds, double wallSeconds)
        : m_processor_left(processorSeconds),
          m_end(std::chrono::steady_clock::now() +
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(wallSeconds))) {}

    /// How `body` ended in a child (endsInAChild) under what is left of the budget, at most
    /// processorBound(most); its processor time is counted.
    template <class F> ChildRun run(F body, unsigned most) {
        const auto only = [&body](std::size_t) { return body(); };
        return runEach(1, only, most, 1)[0];
    }

    /// How each of `count` bodies ended, `body(i)` for the i-th, each in a child of its own as run() runs
    /// one, `atOnce` of them side by side: a machine busy with other programs shares its cores among them
    /// all, each child one more. No child starts once less than a second of the budget is left.
    template <class F>
    std::vector<ChildRun> runEach(std::size_t count, F body, unsigned most, std::size_t atOnce) {
        // Quiet from the first fork to the last: the threads it stops are never woken between two forks.
        const QuietForFork quiet;
        std::vector<ChildRun> runs(count);
        std::deque<std::pair<std::size_t, RunningChild>> running;
        std::size_t next = 0;
        while (!running.empty() || next < count) {
            if (next < count && running.size() < std::max<std::size_t>(atOnce, 1)) {
                const std::optional<ChildBounds> bounds = nextBounds(most);
                if (!bounds) {
                    next = count;
                    continue;
                }
                runs[next].bounds = *bounds;
                running.emplace_back(next, startInAChild([&body, next] { return body(next); }, *bounds));
                ++next;
                continue;
            }
            double took = 0;
            runs[running.front().first].end = endOf(running.front().second, &took);
            m_processor_left -= took;
            running.pop_front();
        }
        return runs;
    }

private:
    /// What the next child may take: what is left of each, at most processorBound(most); nothing when
    /// less than a second of either is left.
    std::optional<ChildBounds> nextBounds(unsigned most) const {
        const double wallLeft =
            std::chrono::duration<double>(m_end - std::chrono::steady_clock::now()).count();
        if (m_processor_left < 1.0 || wallLeft < 1.0)
            return std::nullopt;
        const ChildBounds own = processorBound(most);
        return ChildBounds{unsigned(std::min(m_processor_left, double(own.processor))),
                           unsigned(std::min(wallLeft, double(own.wall)))};
    }

    double m_processor_left;
    std::chrono::steady_clock::time_point m_end;
};

} // namespace test
