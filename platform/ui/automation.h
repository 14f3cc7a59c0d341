#pragma once
// Driving a program without a person: the command-line options that the game and the development
// runner share (headless, a number of frames, a screenshot, scripted touches, drags and typing), and the
// scripted input they describe, delivered to a window frame by frame.

#include "platform/ui/geometry.h"

#include <functional>
#include <string>
#include <vector>

namespace platform::ui {

class Window;

/// A press at a point: down once FRAME frames have run, up `kPressFrames` frames later.
struct ScriptedTouch {
    Point at; ///< window points from the top left
    long frame = 0;
};

/// A press at `from`, moved to `to` over `kDragFrames` frames, released there.
struct ScriptedDrag {
    Point from;
    Point to;
    long frame = 0;
};

/// Text typed into the focused text field once FRAME frames have run.
struct ScriptedText {
    std::string text; ///< UTF-8
    long frame = 0;
};

struct AutomationOptions {
    bool help = false;
    bool headless = false;
    long frames = -1; ///< stop after this many frames; -1: run until closed
    long reportFrom = -1; ///< print what the frames cost from this frame on, at exit; -1: no report
    std::string screenshot;
    std::vector<ScriptedTouch> touches;
    std::vector<ScriptedDrag> drags;
    std::vector<ScriptedText> typing;
    std::vector<std::string> arguments; ///< what is not an option, in order
};

/// The option lines of the usage text, one per option, ending with a newline; --report's only for a
/// program that prints the report.
std::string automationUsage(bool withReport = true);

/// Reads the arguments after the program name; false with a message in `error` when one is wrong.
/// Anything not starting with '-' goes to `arguments`.
bool parseAutomationOptions(const std::vector<std::string>& args, AutomationOptions& options,
                            std::string& error);

/// The touches, drags and typing of the options as one timeline, delivered to a window as
/// frames pass. Each press and drag is a finger of its own: the window has one touch, so a press that
/// goes down while another is held takes the touch over (the held one is cancelled), and the release
/// of the press that lost the touch does nothing.
class ScriptedInput {
public:
    static constexpr long kPressFrames = 2; ///< a press is held this long, long enough for any button
    static constexpr long kDragFrames = 8;  ///< a drag moves over this many frames

    explicit ScriptedInput(const AutomationOptions& options);

    /// Delivers every step due by `frame` (frames run so far), oldest first. With `timeOfFrame` (the
    /// run loop's time at which a frame began), each step carries the time of its own frame, so that a
    /// press keeps its length when late frames make its steps due in one pass.
    void deliver(Window& window, long frame, const std::function<double(long)>& timeOfFrame = nullptr);
    bool isDone() const { return m_next >= m_steps.size(); }
    /// The frame of the next step not delivered yet; -1 when every step is.
    long nextFrame() const { return isDone() ? -1 : m_steps[m_next].frame; }

private:
    enum class Phase { Down, Move, Up, Type };
    struct Step {
        long frame;
        Phase phase;
        Point at;
        std::string text;
        long finger = 0; ///< the press or drag the step belongs to
    };
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
};

} // namespace platform::ui
