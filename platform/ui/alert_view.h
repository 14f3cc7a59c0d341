#pragma once

#include "platform/ui/view.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class AlertView;
class Button;
class Label;

/// Hears which button closed an alert. Held weakly.
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButton(AlertView&, int /*index*/) {}
    virtual void alertViewDidDismiss(AlertView&, int /*index*/) {}
};

/// A modal box with a title, a message and buttons (the cancel button first, index 0, when there is
/// one) over a dimmed screen. `show` puts it on top of the key window; a tap on a button reports the
/// button's index and dismisses it.
class AlertView : public View {
public:
    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
              std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});

    const std::string& title() const { return m_title; }
    const std::string& message() const { return m_message; }
    int numberOfButtons() const { return int(m_buttonTitles.size()); }
    int cancelButtonIndex() const { return m_cancelIndex; }
    std::string buttonTitleAtIndex(int index) const;
    std::shared_ptr<Button> buttonAtIndex(int index) const;
    bool isVisible() const { return m_visible; }

    /// Shows the alert in `window` (the key window when null).
    void show(class Window* window = nullptr);
    void dismissWithClickedButtonIndex(int index, bool animated);

private:
    void build();

    std::string m_title, m_message;
    std::weak_ptr<AlertViewDelegate> m_delegate;
    std::vector<std::string> m_buttonTitles;
    int m_cancelIndex = -1;
    std::vector<std::shared_ptr<Button>> m_buttons;
    std::shared_ptr<View> m_box;
    bool m_visible = false;
};

} // namespace platform::ui
