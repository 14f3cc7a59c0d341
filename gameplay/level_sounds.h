#pragma once
// The sound effects a level asks for by event ("playSound", "playSoundLoop", their "prepare" and
// "release" forms). Each effect keeps its file open in every player it has, so what a level may make is
// bounded (kMaxLevelSounds effects of at most SoundEffect::kMaxPlayers players each) and let go when the
// level is cleared: a level cannot take the descriptors that saving the player's progress needs.
// Effects that were there before the level asked (the menus', the music's) are not the level's to let go.
// Main thread only.

#include <cstddef>

namespace zd2 {

/// The most sound effects one level may make.
inline constexpr std::size_t kMaxLevelSounds = 16;

/// Whether the event is one of the six sound requests by path.
bool isLevelSoundRequest(const char* name);
/// Publishes a level's sound request: false, publishing nothing, when the path names no sound file of
/// the game's data (file::FileMgr::getResourcePath), when it is longer than the longest path the system
/// takes (refused unread) or when the request would make a sound effect past kMaxLevelSounds.
bool publishLevelSoundRequest(const char* name, const char* path);
/// Releases every effect a level's requests made ("clearLevel").
void releaseLevelSounds();
/// How many effects the level's requests made and hold.
std::size_t levelSoundCount();

} // namespace zd2
