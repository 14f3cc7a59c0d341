#pragma once
// The network's corner button: a round badge in the top-right corner of the screen that opens the
// overlay at the player's page.

#include "platform/ui/button.h"

#include <functional>

namespace plus {

class CornerButton : public platform::ui::Button {
public:
    static inline const platform::ui::Rect kFrame{428, 4, 48, 48}; ///< window points

    explicit CornerButton(std::function<void()> onTap);
};

} // namespace plus
