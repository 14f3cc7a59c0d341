/*
 * A button with a fixed frame that runs its callback when a touch ends inside it; a missing image
 * or an empty callback is tolerated.
 */
#include "online/plus/corner_button.h"

#include "online/plus/kit_look.h"

namespace plus {

using namespace platform::ui;

CornerButton::CornerButton(std::function<void()> onTap) : Button(kFrame) {
    if (auto badge = kitImage("corner_button"))
        setBackgroundImage(badge, ControlState::Normal);
    setShowsTouchWhenHighlighted(true);
    addTarget(this, [onTap = std::move(onTap)](Control&) {
        if (onTap)
            onTap();
    }, ControlEventTouchUpInside);
}

} // namespace plus
