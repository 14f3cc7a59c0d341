#pragma once
// The debug display switches ("showBodies", "showLockedBodies", "showJoints", "showGhostGeoms",
// "showForceFields", "showGravityRegions", "showGrid"), which a level may publish as the developer may.
// What a level switches lasts as long as the level: clearing it puts every switch it changed back at
// the setting it had from anyone else (the developer's own, or the switch's start value). A setting
// published by anyone else while the level runs stands.
// Main thread only.

#include <string>

namespace zd2 {

/// Whether the event is one of the switches.
bool isDebugSwitch(const std::string& name);
/// Publishes the switch for the level, remembering the setting it replaces the first time.
void publishLevelSwitch(const char* name, const char* text);
/// Puts back every switch the level changed (part of clearing the level).
void restoreDebugSwitches();

} // namespace zd2
