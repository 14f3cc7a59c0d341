#pragma once
// The development runner's command line: the automation options the game takes, plus one level file.

#include "platform/ui/automation.h"

#include <string>
#include <vector>

namespace runner {

struct Options {
    platform::ui::AutomationOptions automation;
    std::string level;
};

/// The usage text `--help` prints.
std::string usage(const std::string& program);

/// Reads the arguments after the program name; false with a message in `error` when they are wrong.
bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

} // namespace runner
