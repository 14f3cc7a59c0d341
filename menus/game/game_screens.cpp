/*
 * Keeps the one mutable set of makers that callers share.
 */
#include "menus/game/game_screens.h"

GameScreens& GameScreens::installed() {
    // Built on the first call, so start-up code can install early.
    static GameScreens screens;
    return screens;
}
