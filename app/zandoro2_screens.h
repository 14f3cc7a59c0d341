#pragma once
// The screens the program starts: the main menu over the catalogue, and the makers of the screens the
// main menu opens that live in other folders.

#include "app/zandoro2_application_controller.h"

/// Fills the main menu's part of `parts` and installs the main menu's screen makers.
void installZandoro2Screens(Zandoro2ApplicationController::Parts& parts);
