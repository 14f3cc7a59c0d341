/*
 * Turns touches on a view into control events and runs the actions registered for them. A touch
 * that begins on an enabled control starts tracking; moves, end and cancel are ignored unless
 * tracking is on. Each handler updates the tracking flags and the highlight first and sends its
 * events last, so actions see the new state. Setters that change the look ask for both a redraw
 * and a new layout.
 */
#include "platform/ui/control.h"

#include <algorithm>

namespace platform::ui {

Control::Control(const Rect& frame) : View(frame) {}

void Control::addTarget(const void* target, Action action, unsigned events) {
    m_actions.push_back({target, std::move(action), events});
}

// Clears the given bits from every entry of the target, then drops entries left with no events, so
// an action registered for two events survives the removal of one.
void Control::removeTarget(const void* target, unsigned events) {
    for (auto& e : m_actions)
        if (e.target == target)
            e.events &= ~events;
    std::erase_if(m_actions, [](const Entry& e) { return e.events == 0; });
}

int Control::actionCount(unsigned events) const {
    return int(
        std::count_if(m_actions.begin(), m_actions.end(), [&](const Entry& e) { return e.events & events; }));
}

void Control::sendActionsForControlEvents(unsigned events) {
    // A copy: actions may add or remove targets, or release the control's owner.
    auto keep = ptr();
    auto actions = m_actions;
    // An entry runs once per call even if several of its bits match, and a target removed by an
    // earlier action in this pass is still called.
    for (auto& e : actions)
        if ((e.events & events) && e.action)
            e.action(*this);
}

void Control::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled)
        m_highlighted = false;
    setNeedsDisplay();
    setNeedsLayout();
}

void Control::setHighlighted(bool highlighted) {
    // Moves set the highlight repeatedly during a drag; only real changes cost a redraw.
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    setNeedsDisplay();
    setNeedsLayout();
}

void Control::setSelected(bool selected) {
    m_selected = selected;
    setNeedsDisplay();
    setNeedsLayout();
}

// Disabled wins over highlighted, and highlighted over selected.
ControlState Control::state() const {
    if (!m_enabled)
        return ControlState::Disabled;
    if (m_highlighted)
        return ControlState::Highlighted;
    if (m_selected)
        return ControlState::Selected;
    return ControlState::Normal;
}

void Control::touchesBegan(const TouchSet& touches, const Event&) {
    if (!m_enabled || touches.empty())
        return;
    m_tracking = true;
    m_touchInside = true;
    setHighlighted(true);
    unsigned events = ControlEventTouchDown;
    if (touches.front()->tapCount() > 1)
        events |= ControlEventTouchDownRepeat;
    sendActionsForControlEvents(events);
}

void Control::touchesMoved(const TouchSet& touches, const Event&) {
    if (!m_tracking || touches.empty())
        return;
    Point p = touches.front()->locationInView(this);
    // Negative insets grow the bounds, so a finger slightly off the control still counts as
    // inside.
    Rect area = bounds().inset({-kTrackingMargin, -kTrackingMargin, -kTrackingMargin, -kTrackingMargin});
    bool inside = area.contains(p);
    unsigned events = inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    // Crossing the edge adds a bit to the same send: leaving gives DragOutside and DragExit
    // together.
    if (inside != m_touchInside)
        events |= inside ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
    m_touchInside = inside;
    setHighlighted(inside);
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const TouchSet& touches, const Event&) {
    if (!m_tracking || touches.empty())
        return;
    Point p = touches.front()->locationInView(this);
    Rect area = bounds().inset({-kTrackingMargin, -kTrackingMargin, -kTrackingMargin, -kTrackingMargin});
    bool inside = area.contains(p);
    m_tracking = false;
    m_touchInside = false;
    setHighlighted(false);
    sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Control::touchesCancelled(const TouchSet&, const Event&) {
    if (!m_tracking)
        return;
    m_tracking = false;
    m_touchInside = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchCancel);
}

} // namespace platform::ui
