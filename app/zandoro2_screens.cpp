#include "app/zandoro2_screens.h"

#include "menus/main_menu/main_menu_screens.h"
#include "menus/main_menu/main_menu_view_controller.h"

void installZandoro2Screens(Zandoro2ApplicationController::Parts& parts) {
    parts.makeMainMenu = [](std::shared_ptr<LevelDataSource> levelData) {
        return MainMenuViewController::create(std::move(levelData));
    };
    parts.isMainMenu = [](const platform::ui::ViewController& screen) {
        return dynamic_cast<const MainMenuViewController*>(&screen) != nullptr;
    };
    // The level select, the game screen, the game library and the new-awards screen install their
    // makers here as they join the program; until then the main menu opens nothing for them.
    MainMenuScreens& screens = MainMenuScreens::installed();
    (void)screens;
}
