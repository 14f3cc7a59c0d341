#pragma once
// Base of the screens over which the social network's corner button shows.

#include "platform/ui/view_controller.h"

class PlusAwareViewController : public platform::ui::ViewController {
public:
    /// Whether the screen may stay open when the player logs out; the application pops it otherwise.
    virtual bool isOkToLeaveOpenUponLogin() const { return false; }
};
