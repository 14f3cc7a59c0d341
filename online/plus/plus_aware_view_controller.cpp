/*
 * Ties the network's corner button to the life of a screen: the orientation is passed on before
 * the screen appears, and the button shows once it is there and goes when the screen leaves or
 * starts to turn.
 */
#include "online/plus/plus_aware_view_controller.h"

#include "online/plus/plus_application_addon.h"
#include "platform/ui/navigation_controller.h"

void PlusAwareViewController::viewWillAppear(bool) {
    PlusApplicationAddon::setInterfaceOrientation(interfaceOrientation());
}

void PlusAwareViewController::viewDidAppear(bool) {
    PlusApplicationAddon::setButtonVisibility(true);
}

void PlusAwareViewController::viewWillDisappear(bool) {
    PlusApplicationAddon::setButtonVisibility(false);
}

void PlusAwareViewController::willRotateToInterfaceOrientation(plus::InterfaceOrientation, double) {
    PlusApplicationAddon::setButtonVisibility(false);
}

void PlusAwareViewController::didRotateFromInterfaceOrientation(plus::InterfaceOrientation) {
    PlusApplicationAddon::setInterfaceOrientation(interfaceOrientation());
    auto* navigation = navigationController();
    // Another screen may cover this one during a turn; without a navigation controller the button
    // stays hidden.
    PlusApplicationAddon::setButtonVisibility(navigation != nullptr && navigation->topViewController().get() == this);
}
