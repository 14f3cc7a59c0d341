#pragma once
// What a level script may publish with `publishEvent`. The bus is the game's own: the events that count
// progress, statistics and awards ("ragdollFired", "targetHit", "levelComplete"), that drive the game
// ("loadLevelFromPath", "clearLevel", "startSimulation", "shutdown", the buttons and touches), that run
// code ("runScript"), that carry the player's options (sound on or off, the music) or that belong to the
// screens and online services are published by the game alone. A level may publish only what presents
// it: sound effects, vibration, the camera zoom, the crosshair's removal and the debug display switches.
// Main thread only.

#include <string>

namespace zd2 {

/// Whether a level script may publish the named event.
bool levelMayPublish(const std::string& name);

/// Publishes a level script's event (zd2::publishEvent), a sound request through the level's sound
/// bookkeeping (gameplay/level_sounds.h), a debug display switch as the level's own until it is cleared
/// (gameplay/debug_switches.h). Refused, with a debug line and nothing published, when the
/// level may not publish it or the sound request is refused; false then.
bool publishLevelEvent(const char* name, const char* text);

} // namespace zd2
