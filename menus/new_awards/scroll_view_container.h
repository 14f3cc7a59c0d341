#pragma once
// The frame around the narrow award strip: every touch inside it goes to the strip, so a drag that
// starts beside the strip still moves it.

#include "platform/ui/view.h"

class ScrollViewContainer : public platform::ui::View {
public:
    using View::View;

    /// The first subview (the strip) for every point inside this view; null outside it, or when this
    /// view takes no touches.
    platform::ui::View* hitTest(platform::ui::Point point, const platform::ui::Event* event) override;
};
