/*
 * Holds the one shared set of makers, built on first use.
 */
#include "menus/level_select/level_select_screens.h"

LevelSelectScreens& LevelSelectScreens::installed() {
    static LevelSelectScreens screens;
    return screens;
}
