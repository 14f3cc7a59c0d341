#pragma once
// The log of sound files the game asked for and could not find: each name once, so that a sound asked
// for at every click or screen does not fill the log. Main thread only.

#include <cstddef>
#include <string>

namespace sound {

/// The most names remembered as logged; past them a missing sound is not logged at all, so that names
/// without end cannot grow the memory.
inline constexpr std::size_t kMaxLoggedMissingSounds = 256;
/// What the log shows of a name, and what is remembered of it.
inline constexpr std::size_t kLoggedSoundNameBytes = 256;

/// Logs "Cannot find sound file: " and the name, the first time the name is missing.
void logMissingSound(const std::string& path);

} // namespace sound
