#pragma once

#include "platform/ui/view.h"

#include <functional>
#include <vector>

namespace platform::ui {

/// Control events (bits, may be combined when adding a target).
enum ControlEvent : unsigned {
    ControlEventTouchDown = 1 << 0,
    ControlEventTouchDownRepeat = 1 << 1,
    ControlEventTouchDragInside = 1 << 2,
    ControlEventTouchDragOutside = 1 << 3,
    ControlEventTouchDragEnter = 1 << 4,
    ControlEventTouchDragExit = 1 << 5,
    ControlEventTouchUpInside = 1 << 6,
    ControlEventTouchUpOutside = 1 << 7,
    ControlEventTouchCancel = 1 << 8,
    ControlEventValueChanged = 1 << 12,
    ControlEventEditingDidBegin = 1 << 16,
    ControlEventEditingChanged = 1 << 17,
    ControlEventEditingDidEnd = 1 << 18,
    ControlEventEditingDidEndOnExit = 1 << 19, ///< the return key ended editing
    ControlEventAllTouchEvents = 0x0fff,
    ControlEventAllEvents = 0xffffffff,
};

/// Control states used to choose per-state images, titles and colours.
enum class ControlState { Normal, Highlighted, Disabled, Selected };

/// A view that turns touches into actions: targets are called per event in the order they were
/// added. A touch that strays more than `kTrackingMargin` points outside counts as outside.
class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;
    static constexpr float kTrackingMargin = 70; ///< points around the bounds still "inside"

    explicit Control(const Rect& frame = {});

    /// Adds an action for the events; `target` only identifies it for `removeTarget` (not retained).
    void addTarget(const void* target, Action action, unsigned events);
    /// Removes the actions of `target` for the events (all its actions with ControlEventAllEvents).
    void removeTarget(const void* target, unsigned events = ControlEventAllEvents);
    int actionCount(unsigned events) const;
    void sendActionsForControlEvents(unsigned events);

    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    bool isTracking() const { return m_tracking; }
    bool isTouchInside() const { return m_touchInside; }
    /// The state used to pick per-state attributes: disabled, then highlighted, then selected.
    ControlState state() const;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

private:
    struct Entry {
        const void* target;
        Action action;
        unsigned events;
    };
    std::vector<Entry> m_actions;
    bool m_enabled = true;
    bool m_highlighted = false;
    bool m_selected = false;
    bool m_tracking = false;
    bool m_touchInside = false;
};

} // namespace platform::ui
