#pragma once
// Draws a GL view once just before its screen is shown, so that no screen shows a stale picture.

#include "shell/application_controller_addon.h"

class GLViewFixAddon : public ApplicationControllerAddon {
public:
    /// When the view of the controller about to be shown is a GLView (or a subclass), draws it once;
    /// for the game view that is a full game frame.
    void willShowViewController(platform::ui::NavigationController& navigation,
                                platform::ui::ViewController& shown, bool animated) override;
};
