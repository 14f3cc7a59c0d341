#pragma once
// Base of the screens over which the social network's corner button shows (the room score, new awards
// and network introduction screens): it shows the button when the screen has appeared, hides it when
// the screen is about to go or turn, and after a turn shows it again only when the screen is on top.
// Subclasses that override these calls run the base's too, unless they mean to replace it.

#include "online/plus/kit_ui.h"
#include "platform/ui/view_controller.h"

class PlusAwareViewController : public platform::ui::ViewController {
public:
    /// Tells the add-on the screen's orientation.
    void viewWillAppear(bool animated) override;
    /// Shows the corner button.
    void viewDidAppear(bool animated) override;
    /// Hides the corner button.
    void viewWillDisappear(bool animated) override;
    /// Hides the corner button before a turn.
    virtual void willRotateToInterfaceOrientation(plus::InterfaceOrientation orientation, double duration);
    /// After a turn: the new orientation, and the corner button only when this screen is on top.
    virtual void didRotateFromInterfaceOrientation(plus::InterfaceOrientation from);
    /// The screen's orientation: the game's window is landscape.
    virtual plus::InterfaceOrientation interfaceOrientation() const {
        return plus::InterfaceOrientation::LandscapeRight;
    }

    /// Whether the screen may stay open when the player logs out; the application pops it otherwise.
    virtual bool isOkToLeaveOpenUponLogin() const { return false; }
};
