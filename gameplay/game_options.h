#pragma once
// The player's options (sound effects, music, laser sight), kept in a small store and announced on
// change as events and as requests to the sound manager. The class holds no data: callers make a
// temporary wherever they need one; the store is installed once by `init`. Main thread only.

#include "core/event.h"

#include <string>

namespace storage {
class StorageBackend;
}

namespace zd2 {

class GameOptions {
public:
    /// Sets the sound manager's music volume to 0.3, on every construction.
    GameOptions();
    ~GameOptions();

    /// Installs the store, owned from now on (a previously installed one is deleted), starts the sound
    /// manager, applies the stored sound switch and publishes the stored laser-sight flag. The game
    /// passes a `storage::FileBackend` over "options.plist" in the writable folder.
    static void init(storage::StorageBackend* store);

    bool isSoundOn() const;      ///< default true
    bool isMusicOn() const;      ///< default true
    bool isLaserSightOn() const; ///< default false

    /// A change is written, flushed and announced ("enableSound"/"disableSound", then "options_sound").
    void setSoundOn(bool on);
    /// A change is written, flushed and announced on "options_music"; the music switch is applied in
    /// every case, so that the remembered track plays or is released.
    void setMusicOn(bool on);
    /// A change is written, flushed and announced on "options_lasersight".
    void setLaserSightOn(bool on);
    /// Remembers the track and plays it when music is on.
    void setCurrentMusicTrack(const std::string& track);

    // Payload: the new value, valid only during the call.
    static evt::Event<bool> onSoundChanged;      ///< "options_sound"
    static evt::Event<bool> onMusicChanged;      ///< "options_music"
    static evt::Event<bool> onLaserSightChanged; ///< "options_lasersight"
};

} // namespace zd2
