/*
 * Runs shell commands through popen, collects their standard output and turns the wait status into
 * an exit status. One entry point returns just that; the other also keeps standard error in a
 * temporary file and writes its end to a report when the command does not exit as expected.
 */
#include "support/command.h"

#include "support/temp_dir.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

namespace test {

namespace {

/// The most of a failed command's standard error shown: its end, where a crash's backtrace is.
constexpr std::size_t kShownErrorBytes = 64 * 1024;

struct RawResult {
    // Stays -1 when popen fails, so the callers can tell that nothing was run.
    int waitStatus = -1;
    std::string out;
};

RawResult run(const std::string& command) {
    RawResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        result.out.append(buffer, n);
    result.waitStatus = pclose(pipe);
    return result;
}

// An exit with 3 gives 3; a command that could not run or was ended by a signal gives -1.
int exitStatus(int waitStatus) {
    return waitStatus != -1 && WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
}

} // namespace

CommandResult runCommand(const std::string& command) {
    RawResult raw = run(command);
    return {exitStatus(raw.waitStatus), std::move(raw.out)};
}

CommandResult runCommandShowingErrors(const std::string& command, int expectedStatus, std::ostream& report) {
    const TempDir dir;
    const std::string errPath = dir.file("stderr");
    // In braces, so that the shell's own word on how the command ended ("Aborted") is kept too.
    RawResult raw = run("{ " + command + "; } 2>'" + errPath + "'");
    const CommandResult result{exitStatus(raw.waitStatus), std::move(raw.out)};
    // WIFEXITED is asked again because a signal also gives the status -1, which must not match an
    // expectedStatus of -1.
    if (raw.waitStatus != -1 && WIFEXITED(raw.waitStatus) && result.status == expectedStatus)
        return result;

    std::ifstream in(errPath, std::ios::binary);
    std::string err{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A signal may end the shell itself or the command inside it. In the second case the shell
    // exits with 128 plus the signal's number, so status 134 is shown as signal 6.
    report << "\n--- ";
    if (raw.waitStatus == -1)
        report << "could not run";
    else if (WIFSIGNALED(raw.waitStatus))
        report << "ended by signal " << WTERMSIG(raw.waitStatus);
    else if (result.status > 128)
        report << "ended with status " << result.status << " (signal " << result.status - 128 << ")";
    else
        report << "ended with status " << result.status;
    report << ", not " << expectedStatus << ": " << command << "\n";
    // Cuts from the front: of 70000 bytes the first 4464 are dropped and the last 65536 kept. The
    // count is written before the erase changes the size.
    if (err.size() > kShownErrorBytes) {
        report << "[... the first " << err.size() - kShownErrorBytes << " bytes left out]\n";
        err.erase(0, err.size() - kShownErrorBytes);
    }
    report << "--- its standard error:\n"
           << err << (err.empty() || err.back() == '\n' ? "" : "\n") << "--- end of its standard error\n";
    report.flush();
    return result;
}

} // namespace test
