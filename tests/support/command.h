#pragma once
// Runs a shell command for a test and collects what it prints.

#include <iostream>
#include <string>

namespace test {

struct CommandResult {
    int status = -1; ///< exit status; -1 when it could not run or did not exit normally
    std::string out; ///< everything it wrote to its standard output
};

/// Runs `command` through the shell and waits for it.
CommandResult runCommand(const std::string& command);

/// The same, with the command's standard error (which `command` leaves alone) kept aside: when the
/// command ends otherwise than with `expectedStatus` (another status, or a signal) what it wrote there
/// goes to `report`, the test's output. A program that crashes prints its backtrace there, and nowhere
/// else.
CommandResult runCommandShowingErrors(const std::string& command, int expectedStatus = 0,
                                      std::ostream& report = std::cerr);

} // namespace test
