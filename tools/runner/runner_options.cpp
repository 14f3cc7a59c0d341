#include "runner_options.h"

#include <cerrno>
#include <cstdlib>

namespace runner {

namespace {

bool parseLong(const std::string& text, long& out) {
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0')
        return false;
    out = value;
    return true;
}

bool parseFloat(const std::string& text, float& out) {
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    float value = std::strtof(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || value != value)
        return false;
    out = value;
    return true;
}

/// "X,Y@FRAME".
bool parseTouch(const std::string& text, ScriptedTouch& touch) {
    std::size_t comma = text.find(','), at = text.find('@');
    if (comma == std::string::npos || at == std::string::npos || at < comma)
        return false;
    return parseFloat(text.substr(0, comma), touch.x) &&
           parseFloat(text.substr(comma + 1, at - comma - 1), touch.y) &&
           parseLong(text.substr(at + 1), touch.frame) && touch.frame >= 0;
}

} // namespace

std::string usage(const std::string& program) {
    return "Usage: " + program +
           " [--headless] [--frames N] [--screenshot FILE] [--touch X,Y@FRAME]... LEVEL.lvl\n"
           "Plays one level file with the mouse as the touch. Prints levelComplete and levelRemoved\n"
           "when they happen; a removed level starts again.\n"
           "\n"
           "  --headless            draw offscreen (SDL's offscreen driver), no window and no sound;\n"
           "                        frames run as fast as they can\n"
           "  --frames N            stop after N game frames\n"
           "  --screenshot FILE     save the last frame of the game view as a PNG file\n"
           "  --touch X,Y@FRAME     press and release at window point (X, Y) (points from the top left)\n"
           "                        once FRAME game frames have run; may be repeated\n"
           "  --help                show this text\n";
}

bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--frames") {
            if (!value(text))
                return false;
            if (!parseLong(text, options.frames) || options.frames < 1) {
                error = "--frames needs a whole number of at least 1, not '" + text + "'";
                return false;
            }
        } else if (arg == "--screenshot") {
            if (!value(options.screenshot))
                return false;
            if (options.screenshot.empty()) {
                error = "--screenshot needs a file name";
                return false;
            }
        } else if (arg == "--touch") {
            if (!value(text))
                return false;
            ScriptedTouch touch;
            if (!parseTouch(text, touch)) {
                error = "--touch needs X,Y@FRAME (FRAME a whole number from 0), not '" + text + "'";
                return false;
            }
            options.touches.push_back(touch);
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + arg;
            return false;
        } else if (!options.level.empty()) {
            error = "only one level file, please ('" + options.level + "' and '" + arg + "')";
            return false;
        } else {
            options.level = arg;
        }
    }
    if (!options.help && options.level.empty()) {
        error = "no level file given";
        return false;
    }
    return true;
}

} // namespace runner
