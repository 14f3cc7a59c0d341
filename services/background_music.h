#pragma once
// The background-music switch: turns a track name into a play or release request to the sound manager
// ("playBackgroundMusic", "releaseBackgroundMusic"). Main thread only.

#include <string>

namespace zd2 {

/// Remembers the track; with the switch on asks the sound manager to crossfade to it, with the switch
/// off asks it to release the music.
void setBackgroundMusicTrack(const std::string& name);
/// Sets the switch and requests the remembered track again: on restarts it, off releases the music.
void enableBackgroundMusic(bool on);

/// The track requested last (empty until one is set).
const std::string& getBackgroundMusicTrack();
bool backgroundMusicEnabled();

} // namespace zd2
