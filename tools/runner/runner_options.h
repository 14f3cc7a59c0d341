#pragma once
// The development runner's command line.

#include <string>
#include <vector>

namespace runner {

/// A press and release at one point before one frame.
struct ScriptedTouch {
    float x = 0; ///< window points, origin top left (as the mouse)
    float y = 0;
    long frame = 0; ///< delivered once this many game frames have run
};

struct Options {
    bool help = false;
    bool headless = false;
    long frames = -1; ///< stop after this many game frames; -1: run until closed
    std::string screenshot;
    std::vector<ScriptedTouch> touches;
    std::string level;
};

/// The usage text `--help` prints.
std::string usage(const std::string& program);

/// Reads the arguments after the program name; false with a message in `error` when they are wrong.
bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

} // namespace runner
