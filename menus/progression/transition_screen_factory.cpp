/*
 * Keeps the one shared table of makers, created on first use.
 */
#include "menus/progression/transition_screen_factory.h"

TransitionScreenFactory& TransitionScreenFactory::installed() {
    static TransitionScreenFactory factory;
    return factory;
}
