#pragma once
// How the game screen and the pause menu name a level in their analytics events.

#include <string>

/// The analytics form of a level name: upper case, percent-escaped ("FIRST%20SHOT").
std::string levelAnalyticsName(const std::string& levelName);
