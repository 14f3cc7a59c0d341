#pragma once
// The game's add-ons in their fixed order.

#include "shell/addon_registry.h"

#include <vector>

/// The table, in the order every hook is called: the social network, the game library, device
/// information, GL-view fix, sound manager, Facebook, Twitter.
std::vector<AddonRegistration> zandoro2AddonTable();
