/*
 * Keeps one shared set of makers, built on first use.
 */
#include "menus/main_menu/main_menu_screens.h"

MainMenuScreens& MainMenuScreens::installed() {
    static MainMenuScreens screens;
    return screens;
}
