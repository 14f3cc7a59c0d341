/*
 * Reads the client key and secret from the settings at each call, and switches the corner button
 * as screens change.
 */
#include "online/plus/full_version_plus_application_addon.h"

#include "online/plus/plus_main_menu_screen.h"
#include "online/settings/settings.h"
#include "platform/ui/view_controller.h"

std::string FullVersionPlusApplicationAddon::clientKey() {
    return online::Settings::shared().value("plus", "client_key");
}

online::Secret FullVersionPlusApplicationAddon::clientSecret() {
    return online::Settings::shared().secret("plus", "client_secret");
}

void FullVersionPlusApplicationAddon::willShowViewController(platform::ui::NavigationController&,
                                                             platform::ui::ViewController& shown, bool) {
    // The cast gives null for other screens; a class derived from PlusMainMenuScreen would also
    // show the button.
    setButtonVisibility(dynamic_cast<const PlusMainMenuScreen*>(&shown) != nullptr);
}
