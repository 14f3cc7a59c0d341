#pragma once
// The edition's social network add-on, first in the add-on table: it answers the kit's client key and
// secret from the settings ("[plus] client_key" and "client_secret" in online.conf; nothing is compiled
// in, so without them the network's signed requests are not made), and shows the corner button on the
// main menu only.

#include "online/plus/plus_application_addon.h"

class FullVersionPlusApplicationAddon : public PlusApplicationAddon {
public:
    std::string clientKey() override;
    online::Secret clientSecret() override;

    /// Shows the corner button (animated) when the incoming screen is the main menu (a
    /// `PlusMainMenuScreen`), hides it (animated) for any other screen.
    void willShowViewController(platform::ui::NavigationController& navigation, platform::ui::ViewController& shown,
                                bool animated) override;
};
