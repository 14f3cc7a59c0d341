#pragma once

#include "platform/ui/geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::ui {

class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

/// Which finger an input event belongs to (the mouse, a touch-screen finger, a scripted press), so that
/// the moves and the release of one finger never act on the touch of another.
using FingerId = std::int64_t;

/// One finger (here: the mouse) from the moment it goes down until it is lifted or cancelled.
class Touch {
public:
    TouchPhase phase() const { return m_phase; }
    /// Taps in a row within 0.3 s and 10 points; 0 once the touch has moved past the tap radius.
    int tapCount() const { return m_tapCount; }
    /// Run-loop clock seconds at which the last change happened (the input event's own time, not the
    /// time it was handled); every change of a touch is later than the one before.
    double timestamp() const { return m_timestamp; }
    /// The view that was hit when the touch began; it receives the whole touch.
    std::shared_ptr<View> view() const { return m_view.lock(); }
    Window* window() const { return m_window; }
    Point locationInWindow() const { return m_location; }
    Point previousLocationInWindow() const { return m_previous; }
    /// The location in `view`'s bounds coordinates (the window's when null).
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;

private:
    friend class Window;
    TouchPhase m_phase = TouchPhase::Began;
    int m_tapCount = 1;
    double m_timestamp = 0;
    std::weak_ptr<View> m_view;
    Window* m_window = nullptr;
    FingerId m_finger = 0;
    Point m_location;
    Point m_previous;
    Point m_start;
};

using TouchSet = std::vector<std::shared_ptr<Touch>>;

/// The event a touch callback belongs to.
struct Event {
    double timestamp = 0;
    TouchSet allTouches;
};

} // namespace platform::ui
