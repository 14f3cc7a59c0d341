/*
 * Builds the help text and checks the command line on top of the shared automation parser, which
 * runs first; the plain words it leaves in `arguments` can only be the level path. The refusals
 * made here put their message in the caller's error string, which main prints before it returns 2.
 */
#include "runner_options.h"

namespace runner {

std::string usage(const std::string& program) {
    return "Usage: " + program +
           " [--headless] [--frames N] [--screenshot FILE] [--touch X,Y@FRAME]... [--drag "
           "X1,Y1:X2,Y2@FRAME]...\n"
           "       LEVEL.lvl\n"
           "Plays one level file with the mouse as the touch. Prints levelComplete and levelRemoved\n"
           "when they happen; a removed level starts again. Prints levelNotLoaded when the level\n"
           "cannot be loaded and levelFailed when its script goes past its limits while it plays\n"
           "(both end the level). Frames are game frames.\n"
           "\n" +
           platform::ui::automationUsage(false);
}

// On false `options` may be partly filled, so a caller reads it only after true.
bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
    if (!platform::ui::parseAutomationOptions(args, options.automation, error))
        return false;
    // The bench scripts measure the game program, which reports what its frames cost; the runner's cost is
    // measured as a whole process (bench/against-commit).
    if (options.automation.reportFrom >= 0) {
        error = "--report is the game program's (zandoro2); the runner prints no report";
        return false;
    }
    const std::vector<std::string>& rest = options.automation.arguments;
    if (rest.size() > 1) {
        error = "only one level file, please ('" + rest[0] + "' and '" + rest[1] + "')";
        return false;
    }
    if (!rest.empty())
        options.level = rest[0];
    // Help needs no level: main prints the usage and returns before it looks at the path.
    if (!options.automation.help && options.level.empty()) {
        error = "no level file given";
        return false;
    }
    return true;
}

} // namespace runner
