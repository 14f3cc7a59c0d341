#pragma once
// The game's own data folder (the resource directory) on the search paths, as the game puts it there,
// for tests that load images, sounds or scripts the game ships.

#include <string>

namespace test {

/// The resource directory (data/ of the source tree in a build tree).
std::string gameDataDir();
/// Puts the resource directory on the file manager's search paths and registers "img" as the image
/// folder. Idempotent.
void useGameData();
/// Starts the sound manager once per program and puts "sound_to_preload" of the resource directory on
/// the search paths, so that sounds are found by their short names ("snd/...") as the game finds them.
void useGameSounds();

} // namespace test
