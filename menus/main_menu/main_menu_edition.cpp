// This edition's two buttons: More Games on the left (the game library, with a badge counting new
// games) and About on the right.
#include "menus/main_menu/main_menu_view_controller.h"
#include "menus/screen_routes.h"
#include "online/library/vantrel_library_application_addon_base.h"
#include "platform/localization.h"
#include "platform/ui/navigation_controller.h"
#include "shell/analytics_event.h"
#include "shell/kit/badge_view.h"
#include "shell/kit/view_utilities.h"

#include <string>

namespace ui = platform::ui;

namespace {
constexpr float kBadgeLeft = 3; ///< points from the panel's left edge to the badge's
constexpr float kBadgeCenterY = 85;
} // namespace

void MainMenuViewController::versionInit() {
    // The game library announces new games through its add-on's event: this edition's menu shows them
    // whenever a download ends; the count held before is read when the view is built (versionLoadView).
    m_libraryUpdate = evt::Subscription(VantrelLibraryApplicationAddonBase::onUpdateHasNewContent().getEvt(),
                                        evt::memberCallback(this, &MainMenuViewController::onLibraryUpdate));
}

void MainMenuViewController::versionDealloc() {
    m_libraryUpdate.reset();
}

void MainMenuViewController::onLibraryUpdate(void* count) {
    if (count)
        onVantrelLibraryHasNewContent(*static_cast<const int*>(count));
}

void MainMenuViewController::versionLoadView() {
    const auto& count = ScreenRoutes::current().newGamesCount;
    if (!count)
        return;
    if (std::optional<int> games = count())
        onVantrelLibraryHasNewContent(*games);
}

void MainMenuViewController::decorateLeftButton(ui::Button& button) {
    button.setTitle(platform::localized("MM More Games"), ui::ControlState::Normal);
}

void MainMenuViewController::decorateRightButton(ui::Button& button) {
    button.setTitle(platform::localized("MM About"), ui::ControlState::Normal);
}

void MainMenuViewController::leftButtonAction() {
    sendAnalyticsEvent("VTLIBRARY_OPENED");
    const auto& make = ScreenRoutes::current().gameLibrary;
    auto library = make ? make() : nullptr;
    ui::NavigationController* navigation = navigationController();
    if (library && navigation)
        navigation->pushViewController(library, true);
    else
        endAction(); // nothing to open: the menu stays usable
    if (auto badge = tagged(kBadgeTag))
        badge->removeFromSuperview();
}

void MainMenuViewController::rightButtonAction() {
    const auto& make = ScreenRoutes::current().about;
    auto about = make ? make() : nullptr;
    if (!about) {
        endAction(); // nothing to open: the menu stays usable
        return;
    }
    animateOutThenShowController(std::move(about));
    playScreenSound("snd/enter_about_screen.wav");
    sendAnalyticsEvent("ABOUT_BUTTON");
}

void MainMenuViewController::onVantrelLibraryHasNewContent(int count) {
    auto panel = tagged(kLeftPanelTag);
    if (!panel)
        return;
    const std::string text = std::to_string(count);
    if (auto existing = std::dynamic_pointer_cast<BadgeView>(panel->viewWithTag(kBadgeTag))) {
        existing->setText(text);
        return;
    }
    auto badge = BadgeView::standardBadgeWithText(text);
    badge->setCenter({kBadgeLeft + badge->bounds().width() / 2, kBadgeCenterY});
    badge->setTag(kBadgeTag);
    panel->addSubview(badge);
}
