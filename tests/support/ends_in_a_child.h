#pragma once
// Runs a statement that might loop for good in a forked child under an alarm, so that its test fails
// instead of holding up the suite. The alarm is far longer than the statement needs on a busy machine:
// only a statement that never ends reaches it.

#include <csignal>
#include <cstdio>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test {

enum class ChildEnd { Passed, Failed, Hung, Died };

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
/// child prints it). The child leaves by _exit, so nothing of this process's is torn down twice.
template <class F> ChildEnd endsInAChild(F body, unsigned seconds = 120) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        ::alarm(seconds);
        const std::string fault = body();
        if (!fault.empty())
            std::fprintf(stderr, "in the child: %s\n", fault.c_str());
        std::fflush(nullptr);
        ::_exit(fault.empty() ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return ChildEnd::Died;
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGALRM ? ChildEnd::Hung : ChildEnd::Died;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildEnd::Passed : ChildEnd::Failed;
}

} // namespace test
