#pragma once

#include "platform/ui/view.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::ui {

class Timer;
class ViewController;

/// The root of a view tree on screen (480×320 points). Input enters here: the mouse, a touch-screen
/// finger or a test becomes one touch, which goes to the view hit by its first point. Scroll views
/// between that view and the window see the touch first and may take it over.
class Window : public View {
public:
    explicit Window(const Rect& frame = {0, 0, 480, 320});
    ~Window() override;

    /// The window shown by the application (the last one made key), or null.
    static Window* keyWindow();
    void makeKeyAndVisible();
    void setRootViewController(std::shared_ptr<ViewController> controller);
    std::shared_ptr<ViewController> rootViewController() const { return m_root; }

    // Input in window points. `finger` tells whose event it is: the window has one touch, and a finger
    // going down while another holds it cancels that touch and takes its place; the moves and the
    // release of a finger whose touch is over (ended, cancelled or refused) are ignored. `time` is when
    // the event happened on the run loop's clock (now when not given, never later than now): a press and
    // its release handled in one pass keep the time between them.
    void touchDown(Point p, FingerId finger = 0, std::optional<double> time = std::nullopt);
    void touchMove(Point p, FingerId finger = 0, std::optional<double> time = std::nullopt);
    void touchUp(Point p, FingerId finger = 0, std::optional<double> time = std::nullopt);
    void touchCancel();
    /// Keyboard input in this window: typed text (UTF-8) and the editing keys. Both go to the text
    /// field that has the keyboard (`TextField::becomeFirstResponder`) when it is in this window.
    void textInput(const std::string& utf8);
    enum class Key { Backspace, Return, Escape, Tab, Delete, Left, Right, Home, End };
    /// `shift` extends the selection of the text view or text field being edited with the caret keys.
    void keyDown(Key key, bool shift = false);
    /// The touch in progress, or null.
    std::shared_ptr<Touch> currentTouch() const { return m_touch; }

    /// While ignoring, new touches are dropped (navigation slides). Calls nest.
    void beginIgnoringInteraction() { ++m_ignoring; }
    void endIgnoringInteraction() {
        if (m_ignoring > 0)
            --m_ignoring;
    }
    bool isIgnoringInteraction() const { return m_ignoring > 0; }

    /// Called for each view leaving this window: a touch it holds is over for it (it hears that the
    /// touch was cancelled at the touch's next event, and nothing else of it).
    void viewLeaves(const View& view);

    /// Called by a scroll view that starts dragging: the content loses the touch (cancelled) and the
    /// scroll view keeps it.
    void takeOverTouch(View* interceptor);

    /// Whether something changed since the last `markDisplayed`.
    bool needsDisplay() const;
    void markDisplayed();

    static constexpr double kTapInterval = 0.3;        ///< seconds between taps that count as one series
    static constexpr float kTapRadius = 10;            ///< points
    static constexpr double kContentTouchDelay = 0.15; ///< scroll views hold content touches this long

private:
    void dispatch(TouchPhase phase, Point p, FingerId finger, double time);
    void deliver(TouchPhase phase);
    void deliverPendingBegan();
    void endTouch();

    std::shared_ptr<ViewController> m_root;
    std::shared_ptr<Touch> m_touch;
    std::weak_ptr<View> m_owner;
    std::vector<std::weak_ptr<View>> m_interceptors; ///< innermost first
    bool m_beganDelivered = false;
    bool m_takenOver = false;
    bool m_ownerLeft = false; ///< the view holding the touch has left the window
    std::shared_ptr<Timer> m_delayTimer;
    int m_ignoring = 0;
    double m_lastTapTime = -1e9;
    Point m_lastTapPoint;
    int m_lastTapCount = 0;
    std::uint64_t m_drawnChange = ~0ull;
};

} // namespace platform::ui
