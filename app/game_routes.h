#pragma once
// The program's screen route table: the one place that knows every screen of the tree and the online
// services the screens hand their posts to.

#include "menus/screen_routes.h"

/// Every route of the game.
ScreenRoutes gameRoutes();
