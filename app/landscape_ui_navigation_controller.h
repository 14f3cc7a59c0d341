#pragma once
// The navigation controller that holds every screen of the game.

#include "platform/ui/navigation_controller.h"

/// A navigation controller that allows only the two landscape orientations; nothing else differs.
class LandscapeUINavigationController : public platform::ui::NavigationController {
public:
    using NavigationController::NavigationController;

    bool
    shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation) const override {
        return orientation == platform::ui::InterfaceOrientation::LandscapeLeft ||
               orientation == platform::ui::InterfaceOrientation::LandscapeRight;
    }
};
