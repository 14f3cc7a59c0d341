/*
 * Turns pointer and key events into calls on views: one touch at a time, and text or editing keys
 * for whichever text view or field has the keyboard. The touch entry points settle the event's
 * time and meet in dispatch, which creates the touch, updates it and clears it at the end. In
 * between, deliver shows a change to the interceptors before the content view, whose began may be
 * held back for a while. Callbacks can end the touch or take it over, so its state is checked
 * again after them.
 */
#include "platform/ui/window.h"

#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"

#include "platform/ui/animator.h"
#include "platform/ui/run_loop.h"
#include "platform/ui/view_controller.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {
Window* g_keyWindow = nullptr;

float distance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}
} // namespace

Point Touch::locationInView(const View* view) const {
    return view ? view->convertPointFromView(m_location, nullptr) : m_location;
}

Point Touch::previousLocationInView(const View* view) const {
    return view ? view->convertPointFromView(m_previous, nullptr) : m_previous;
}

Window::Window(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::black());
}

Window::~Window() {
    // The timer's callback holds a bare `this`, so it must not fire once the window is gone.
    if (m_delayTimer)
        m_delayTimer->invalidate();
    if (g_keyWindow == this)
        g_keyWindow = nullptr;
}

Window* Window::keyWindow() {
    return g_keyWindow;
}

void Window::makeKeyAndVisible() {
    g_keyWindow = this;
    setHidden(false);
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    auto old = m_root;
    // A view that was never loaded has nothing to remove, and asking for it here could load it for
    // no use.
    if (old && old->isViewLoaded()) {
        old->viewWillDisappear(false);
        old->view()->removeFromSuperview();
        old->viewDidDisappear(false);
    }
    m_root = std::move(controller);
    if (m_root) {
        auto view = m_root->view();
        m_root->viewWillAppear(false);
        view->setFrame(bounds());
        addSubview(view);
        m_root->viewDidAppear(false);
    }
}

namespace {
// A time ahead of the clock is cut back: 12.5 given at 12.0 becomes 12.0.
double eventTime(std::optional<double> time) {
    const double now = RunLoop::main().now();
    return time ? std::min(*time, now) : now;
}
} // namespace

void Window::touchDown(Point p, FingerId finger, std::optional<double> time) {
    dispatch(TouchPhase::Began, p, finger, eventTime(time));
}
void Window::touchMove(Point p, FingerId finger, std::optional<double> time) {
    dispatch(TouchPhase::Moved, p, finger, eventTime(time));
}
void Window::touchUp(Point p, FingerId finger, std::optional<double> time) {
    dispatch(TouchPhase::Ended, p, finger, eventTime(time));
}
void Window::touchCancel() {
    if (m_touch)
        dispatch(TouchPhase::Cancelled, m_touch->m_location, m_touch->m_finger, eventTime(std::nullopt));
}

void Window::dispatch(TouchPhase phase, Point p, FingerId finger, double time) {
    if (phase == TouchPhase::Began) {
        if (m_touch) // another finger goes down, or a second "down" without an "up": the first touch ends
            dispatch(TouchPhase::Cancelled, m_touch->m_location, m_touch->m_finger, time);
        // Checked after the cancel above, so a press that is refused still ends the touch before
        // it.
        if (isIgnoringInteraction())
            return;
        View* hit = hitTest(p, nullptr);
        if (!hit)
            return;
        m_touch = std::make_shared<Touch>();
        m_touch->m_window = this;
        m_touch->m_finger = finger;
        m_touch->m_location = m_touch->m_previous = m_touch->m_start = p;
        m_touch->m_timestamp = time;
        // The interval runs from the last release to this press. After a tap released at 10.0 on
        // (100, 100), a press at 10.2 on (104, 103) is 0.2 s and 5 points away, so the count goes
        // from 1 to 2.
        bool series = time - m_lastTapTime <= kTapInterval && distance(p, m_lastTapPoint) <= kTapRadius &&
                      m_lastTapCount > 0;
        m_touch->m_tapCount = series ? m_lastTapCount + 1 : 1;
        m_touch->m_view = hit->ptr();
        m_owner = hit->ptr();
        m_interceptors.clear();
        m_takenOver = false;
        m_ownerLeft = false;
        m_beganDelivered = false;
        bool delay = false;
        // The walk starts above the hit view, so that view is not its own interceptor. One
        // delaying ancestor is enough to hold the content's began back.
        for (View* v = hit->superview(); v; v = v->superview())
            if (v->interceptsContentTouches()) {
                m_interceptors.push_back(v->ptr());
                delay = delay || v->delaysContentTouches();
            }
        m_touch->m_phase = TouchPhase::Began;
        deliver(TouchPhase::Began);
        if (!m_touch)
            return;
        if (delay && !m_takenOver) {
            // The weak pointer ties the timer to this one touch: if it has ended, or another has
            // replaced it, the callback does nothing.
            auto weakTouch = std::weak_ptr<Touch>(m_touch);
            m_delayTimer =
                RunLoop::main().scheduleTimer(kContentTouchDelay, false, [this, weakTouch](Timer&) {
                    if (m_touch && m_touch == weakTouch.lock() && !m_takenOver)
                        deliverPendingBegan();
                });
        } else if (!m_takenOver) {
            deliverPendingBegan();
        }
        return;
    }
    if (!m_touch || m_touch->m_finger != finger)
        return; // a finger whose touch is over (or never began)
    // A view that has left the window (a screen went over it) hears no more of its touch than that
    // the touch is over, even when it is back by then: what it would do with the release belongs to a
    // screen no longer shown.
    if (m_ownerLeft)
        phase = TouchPhase::Cancelled;
    // The old location must be saved before the new one overwrites it.
    m_touch->m_previous = m_touch->m_location;
    m_touch->m_location = p;
    // Changes of one touch keep their order even when their events carry the same time.
    m_touch->m_timestamp = std::max(time, m_touch->m_timestamp + 1e-6);
    m_touch->m_phase = phase;
    // Measured from the first point, not the previous one, and never undone: a finger that strays
    // 11 points and comes back is no longer a tap.
    if (distance(p, m_touch->m_start) > kTapRadius)
        m_touch->m_tapCount = 0;
    // Kept now because a callback in deliver may clear m_touch.
    const double at = m_touch->m_timestamp;
    deliver(phase);
    // A move that was turned into a cancel ends the touch here too, so the finger's later events
    // are ignored.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        if (phase == TouchPhase::Ended && m_touch && m_touch->m_tapCount > 0) {
            m_lastTapTime = at;
            m_lastTapPoint = p;
            m_lastTapCount = m_touch->m_tapCount;
        } else {
            // Anything but a clean tap breaks the series, so the next press counts as 1.
            m_lastTapCount = 0;
        }
        endTouch();
    }
}

void Window::deliver(TouchPhase phase) {
    // This copy keeps the touch alive to the end of the call even if a callback resets m_touch.
    auto touch = m_touch;
    Event event{touch->m_timestamp, {touch}};
    // Interceptors first (innermost first); one of them may take the touch over.
    auto interceptors = m_interceptors;
    // The loop runs over a copy because takeOverTouch may insert into m_interceptors and endTouch
    // clears it. Once one interceptor has taken the touch, the others are skipped, even for the
    // rest of this event.
    for (auto& weak : interceptors) {
        if (m_takenOver && m_owner.lock() != weak.lock())
            continue;
        if (auto v = weak.lock())
            v->interceptTouch(*touch, event);
        if (!m_touch)
            return;
    }
    if (m_takenOver || phase == TouchPhase::Began)
        return; // began reaches the content through deliverPendingBegan
    auto owner = m_owner.lock();
    if (!owner)
        return;
    // With a delay of 0.15 s, a tap of 0.05 s reaches this point at its release, and the content
    // gets began and then ended. A move that no interceptor takes over also ends the wait. A
    // cancel is dropped, since the content never saw a began to match it.
    if (!m_beganDelivered) {
        // The content has not seen the touch yet (held back by a scroll view): a quick tap gets both.
        if (phase == TouchPhase::Cancelled)
            return;
        deliverPendingBegan();
        // The began callback may have ended the touch, lost it to an interceptor or destroyed the
        // view.
        owner = m_owner.lock();
        if (!owner || !m_touch || m_takenOver)
            return;
    }
    TouchSet set{touch};
    switch (phase) {
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
        owner->touchesMoved(set, event);
        break;
    case TouchPhase::Ended:
        owner->touchesEnded(set, event);
        break;
    case TouchPhase::Cancelled:
        owner->touchesCancelled(set, event);
        break;
    default:
        break;
    }
}

void Window::deliverPendingBegan() {
    if (!m_touch || m_beganDelivered || m_takenOver)
        return;
    // Set before the callback, so that a nested call cannot deliver began twice.
    m_beganDelivered = true;
    if (auto owner = m_owner.lock()) {
        // The touch may already be in a later phase, such as Ended for a quick tap. The content
        // must see Began during this call, and the real phase is put back for the callback that
        // follows.
        TouchPhase saved = m_touch->m_phase;
        m_touch->m_phase = TouchPhase::Began;
        Event event{m_touch->m_timestamp, {m_touch}};
        owner->touchesBegan({m_touch}, event);
        if (m_touch)
            m_touch->m_phase = saved;
    }
}

// Only sets a mark; dispatch turns the touch's next event into a cancel. After a takeover the
// content has already lost the touch, so nothing is marked.
void Window::viewLeaves(const View& view) {
    if (m_touch && !m_takenOver && m_owner.lock().get() == &view)
        m_ownerLeft = true;
}

void Window::takeOverTouch(View* interceptor) {
    // The first view to take the touch keeps it; later requests do nothing.
    if (!m_touch || m_takenOver)
        return;
    // Read before m_owner changes, as the old owner still has to be told.
    auto content = m_owner.lock();
    m_takenOver = true;
    m_owner = interceptor->ptr();
    // A scroll view hit directly also gives up its own touch callbacks: from now on the touch only
    // drives its scrolling, as on the platform.
    bool listed = std::any_of(m_interceptors.begin(), m_interceptors.end(),
                              [&](auto& w) { return w.lock().get() == interceptor; });
    // After a takeover deliver serves only interceptors, so a view missing from the list would
    // hear nothing more of the touch.
    if (!listed)
        m_interceptors.insert(m_interceptors.begin(), interceptor->ptr());
    if (m_delayTimer)
        m_delayTimer->invalidate();
    // Content whose began was still held back hears nothing at all, so each cancel it gets follows
    // a began.
    if (content && m_beganDelivered) {
        TouchPhase saved = m_touch->m_phase;
        m_touch->m_phase = TouchPhase::Cancelled;
        Event event{m_touch->m_timestamp, {m_touch}};
        content->touchesCancelled({m_touch}, event);
        if (m_touch)
            m_touch->m_phase = saved;
    }
}

// Clears what belongs to one touch. The m_lastTap values stay, because the next press is compared
// with them.
void Window::endTouch() {
    if (m_delayTimer)
        m_delayTimer->invalidate();
    m_delayTimer.reset();
    m_touch.reset();
    m_owner.reset();
    m_interceptors.clear();
    m_takenOver = false;
    m_ownerLeft = false;
    m_beganDelivered = false;
}

bool Window::needsDisplay() const {
    // m_drawnChange starts with all bits set, a value the counter does not reach in practice, so a
    // new window asks to be drawn. A running animation asks for drawing even when the count stands
    // still.
    return View::changeCount() != m_drawnChange || Animator::shared().isAnimating();
}

void Window::markDisplayed() {
    m_drawnChange = View::changeCount();
}

void Window::textInput(const std::string& utf8) {
    // The text view is asked first; a text field gets the input only when no text view in this
    // window has the keyboard.
    if (auto view = TextView::firstResponder(); view && view->window() == this) {
        view->insertText(utf8);
        return;
    }
    auto field = TextField::firstResponder();
    if (field && field->window() == this)
        field->insertText(utf8);
}

void Window::keyDown(Key key, bool shift) {
    if (auto view = TextView::firstResponder(); view && view->window() == this) {
        switch (key) {
        case Key::Backspace: view->deleteBackward(); break;
        case Key::Delete: view->deleteForward(); break;
        // Return is a line break in a text view, while a text field decides for itself what the
        // key does.
        case Key::Return: view->insertText("\n"); break;
        case Key::Left: view->moveLeft(shift); break;
        case Key::Right: view->moveRight(shift); break;
        case Key::Home: view->moveToStart(shift); break;
        case Key::End: view->moveToEnd(shift); break;
        case Key::Escape:
        case Key::Tab: view->resignFirstResponder(); break;
        }
        return;
    }
    auto field = TextField::firstResponder();
    if (!field || field->window() != this)
        return;
    switch (key) {
    case Key::Backspace: field->deleteBackward(); break;
    case Key::Delete: field->deleteForward(); break;
    case Key::Return: field->returnKeyPressed(); break;
    case Key::Left: field->moveLeft(shift); break;
    case Key::Right: field->moveRight(shift); break;
    case Key::Home: field->moveToStart(shift); break;
    case Key::End: field->moveToEnd(shift); break;
    case Key::Escape:
    case Key::Tab: field->resignFirstResponder(); break;
    }
}

} // namespace platform::ui
