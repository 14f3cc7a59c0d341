/*
 * Turns command-line arguments into scripted touches, drags and typing, and plays them into a
 * window as frames pass. parseAutomationOptions fills AutomationOptions through small parsers that
 * take a text whole or refuse it. The ScriptedInput constructor expands those options into single
 * steps sorted by frame, and deliver walks them with one index that only moves forward. The
 * options are copied into steps during construction, so they must be parsed before it and later
 * changes to them have no effect.
 */
#include "platform/ui/automation.h"

#include "platform/ui/window.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace platform::ui {

namespace {

bool parseLong(const std::string& text, long& out) {
    // strtol reads nothing from an empty text and leaves end on the terminator, so without this
    // test it would pass as 0.
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise refuse a good number.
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
    // strtof also accepts "inf" and "nan", which are no use as coordinates.
    if (errno != 0 || *end != '\0' || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

/// "X,Y".
bool parsePoint(const std::string& text, Point& point) {
    // Splits at the first comma. In "10,20,30" the second half is "20,30", which parseFloat
    // refuses because it stops at the comma.
    std::size_t comma = text.find(',');
    return comma != std::string::npos && parseFloat(text.substr(0, comma), point.x) &&
           parseFloat(text.substr(comma + 1), point.y);
}

/// "WHAT@FRAME": splits off the frame.
bool splitFrame(const std::string& text, std::string& what, long& frame) {
    // The last '@' counts, so typed text may hold one itself: "a@b@12" gives "a@b" and frame 12.
    std::size_t at = text.rfind('@');
    if (at == std::string::npos || !parseLong(text.substr(at + 1), frame) || frame < 0)
        return false;
    what = text.substr(0, at);
    return true;
}

} // namespace

std::string automationUsage(bool withReport) {
    // withReport changes the text only; the parser takes --report either way. The frame counts in
    // words below have to be kept in step with kPressFrames and kDragFrames by hand.
    return std::string("  --headless                  draw offscreen (SDL's offscreen driver), no window and no sound;\n"
                       "                              frames run as fast as they can\n"
                       "  --frames N                  stop after N frames\n"
                       "  --screenshot FILE           save the last frame as a PNG file\n") +
           (withReport ? "  --report FRAME              at exit, print the frames shown, CPU time and memory from\n"
                         "                              FRAME frames on (the program's bench scripts read it)\n"
                       : "") +
           "  --touch X,Y@FRAME           press at window point (X, Y) (points from the top left) once\n"
           "                              FRAME frames have run, release two frames later; may be repeated\n"
           "  --drag X1,Y1:X2,Y2@FRAME    press at (X1, Y1) once FRAME frames have run, move to (X2, Y2)\n"
           "                              over eight frames and release there; may be repeated\n"
           "  --type TEXT@FRAME           type TEXT into the focused text field once FRAME frames have\n"
           "                              run; may be repeated\n"
           "  --help                      show this text\n";
}

// Stops at the first wrong argument, leaving in options what was read before it. Lists are
// appended to, while a repeated single-value option keeps its last value.
bool parseAutomationOptions(const std::vector<std::string>& args, AutomationOptions& options,
                            std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            // Moving i on keeps the loop from reading the value as an option. The value is taken
            // even if it starts with '-', so "--type -x@5" types "-x".
            out = args[++i];
            return true;
        };
        std::string text, what;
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
        } else if (arg == "--report") {
            if (!value(text))
                return false;
            if (!parseLong(text, options.reportFrom) || options.reportFrom < 0) {
                error = "--report needs a whole number from 0, not '" + text + "'";
                return false;
            }
        } else if (arg == "--screenshot") {
            if (!value(options.screenshot))
                return false;
            // An empty name would look the same as no --screenshot at all.
            if (options.screenshot.empty()) {
                error = "--screenshot needs a file name";
                return false;
            }
        } else if (arg == "--touch") {
            if (!value(text))
                return false;
            ScriptedTouch touch;
            if (!splitFrame(text, what, touch.frame) || !parsePoint(what, touch.at)) {
                error = "--touch needs X,Y@FRAME (FRAME a whole number from 0), not '" + text + "'";
                return false;
            }
            options.touches.push_back(touch);
        } else if (arg == "--drag") {
            if (!value(text))
                return false;
            ScriptedDrag drag;
            std::size_t colon = std::string::npos;
            // The order matters: splitFrame fills what, and colon must be found before the substr
            // calls use it. "0,0:80,40@10" gives frame 10, from (0, 0) and to (80, 40).
            if (!splitFrame(text, what, drag.frame) || (colon = what.find(':')) == std::string::npos ||
                !parsePoint(what.substr(0, colon), drag.from) ||
                !parsePoint(what.substr(colon + 1), drag.to)) {
                error = "--drag needs X1,Y1:X2,Y2@FRAME (FRAME a whole number from 0), not '" + text + "'";
                return false;
            }
            options.drags.push_back(drag);
        } else if (arg == "--type") {
            if (!value(text))
                return false;
            ScriptedText typed;
            if (!splitFrame(text, typed.text, typed.frame)) {
                error = "--type needs TEXT@FRAME (FRAME a whole number from 0), not '" + text + "'";
                return false;
            }
            options.typing.push_back(typed);
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + arg;
            return false;
        } else {
            options.arguments.push_back(arg);
        }
    }
    return true;
}

ScriptedInput::ScriptedInput(const AutomationOptions& options) {
    // Counts on from the touches into the drags, starting at 1, so no two presses share a finger.
    long finger = 0;
    for (const ScriptedTouch& t : options.touches) {
        ++finger;
        m_steps.push_back({t.frame, Phase::Down, t.at, {}, finger});
        m_steps.push_back({t.frame + kPressFrames, Phase::Up, t.at, {}, finger});
    }
    for (const ScriptedDrag& d : options.drags) {
        ++finger;
        m_steps.push_back({d.frame, Phase::Down, d.from, {}, finger});
        // k starts at 1 because the press already covers the starting point. A drag from x = 0 to
        // 80 at frame 10 moves to 10 at frame 11 and reaches 80 at frame 18; the release follows
        // at frame 19.
        for (long k = 1; k <= kDragFrames; ++k) {
            float f = float(k) / float(kDragFrames);
            m_steps.push_back(
                {d.frame + k, Phase::Move,
                 Point{d.from.x + (d.to.x - d.from.x) * f, d.from.y + (d.to.y - d.from.y) * f}, {}, finger});
        }
        m_steps.push_back({d.frame + kDragFrames + 1, Phase::Up, d.to, {}, finger});
    }
    // Added last, so text due in the same frame as a press or release comes after it, whatever the
    // order on the command line.
    for (const ScriptedText& t : options.typing)
        m_steps.push_back({t.frame, Phase::Type, Point{}, t.text});
    // Stable: steps of one frame keep the order in which they were given.
    std::stable_sort(m_steps.begin(), m_steps.end(),
                     [](const Step& a, const Step& b) { return a.frame < b.frame; });
}

void ScriptedInput::deliver(Window& window, long frame, const std::function<double(long)>& timeOfFrame) {
    // Using <= catches up when frame has jumped: every step missed since the last call is
    // delivered now, in order, and none twice.
    while (m_next < m_steps.size() && m_steps[m_next].frame <= frame) {
        const Step& step = m_steps[m_next++];
        // Asks for the step's own frame, not the current one, so timeOfFrame must still answer for
        // earlier frames. A press of frames 10 and 12 delivered at frame 15 still spans two
        // frames.
        const std::optional<double> time =
            timeOfFrame ? std::optional<double>(timeOfFrame(step.frame)) : std::nullopt;
        switch (step.phase) {
        case Phase::Down:
            window.touchDown(step.at, step.finger, time);
            break;
        case Phase::Move:
            window.touchMove(step.at, step.finger, time);
            break;
        case Phase::Up:
            window.touchUp(step.at, step.finger, time);
            break;
        case Phase::Type:
            window.textInput(step.text);
            break;
        }
    }
}

} // namespace platform::ui
