#pragma once
// Runs a shell command for a test and collects what it prints.

#include <string>

namespace test {

struct CommandResult {
    int status = -1; ///< exit status; -1 when it could not run or did not exit normally
    std::string out; ///< everything it wrote to its standard output
};

/// Runs `command` through the shell and waits for it.
CommandResult runCommand(const std::string& command);

} // namespace test
