#pragma once
// The sound manager: positioned effects over OpenAL (buffers shared by file name, pooled sources,
// fire-and-forget play, the listener) and the request events, audio session and crossfading
// background music over the system audio player. Main thread only.

#include "core/vector3.h"

#include <list>
#include <map>
#include <string>

class SoundEffect;

namespace sound {

class SoundBuffer;
class SoundSource;

/// An entry of the buffer registry: the buffer and how many holders it has.
struct valuetype {
    SoundBuffer* buffer = nullptr;
    int ref_count = 0;
};

/// Buffers keyed by file name (the part of the path after the last '/' or '\').
extern std::map<std::string, valuetype> g_name_to_sound_buffer;
/// Sources handed out and their reference counts.
extern std::map<SoundSource*, int> g_sound_sources_ref_count;
/// Sources with no reference, ready for reuse: released ones go to the front, reuse takes the back.
extern std::list<SoundSource*> g_released_sound_sources_pool;
/// Sources started by `SoundMgr::playSound`, returned to the pool by `update` once they stop.
extern std::list<SoundSource*> g_temporary_sound_sources;

// State of the event, session and music half.
extern void* sound_mgr;            ///< non-null once `SoundMgr::init` ran
extern bool sound_enabled;         ///< sound effects on
extern float g_music_volume;       ///< scales the music, 0 to 1
extern bool iPod_music_is_playing; ///< other audio played at start-up: no background music then
extern bool g_suspended;
extern std::string g_curr_background_music_name;          ///< the track playing (a sound path)
extern std::string g_background_music_name_transition_to; ///< the track requested last
extern SoundEffect* g_curr_background_music;              ///< owned by the effect registry
extern float g_music_transition_progress;                 ///< crossfade position p in [0, 1]

class SoundMgr {
public:
    SoundMgr() = delete;

    // Positioned effects over OpenAL.

    /// Listener gain 1 when on, 0 when off; sources keep playing either way.
    static void setOpenALSoundEnabled(bool on);
    static void setListenerPosition(const Vector3<float>& position); ///< world units
    static Vector3<float> listenerPosition();                         ///< world units
    static void suspendOpenAL();
    static void resumeOpenAL();
    /// A source with reference count 1, from the pool when it has one.
    static SoundSource* getSoundSource();
    /// Drops one reference; at 0 the source is reset and pooled.
    static void releaseSoundSource(SoundSource* source);
    /// The file's buffer with one more reference; null when the path does not resolve.
    static SoundBuffer* getSoundBuffer(const std::string& path);
    /// Drops one reference (never below 0); null is ignored.
    static void releaseSoundBuffer(SoundBuffer* buffer);
    /// Loads every file of the folder that matches the pattern and keeps it for good.
    static void preloadSoundBuffers(const std::string& folder, const std::string& pattern);
    /// Plays a file on a pooled source, which goes back to the pool once it stops; keep makes the
    /// buffer permanent. The caller may adjust the returned source but must not release it.
    static SoundSource* playSound(const std::string& path, bool loops, bool keep);
    /// Frame housekeeping (dt in seconds): stopped sources back to the pool, at most one unused
    /// buffer freed, the music crossfade advanced. Nothing while suspended.
    static void update(double dt);

    /// Adds delta to the count of the buffer's registry entry, never going below 0; null and
    /// unregistered buffers are ignored. Used by sources as they attach and detach buffers.
    static void adjustBufferCount(SoundBuffer* buffer, int delta);

    // Request events, audio session and music.

    /// Start-up: the resource directory on the search paths (never the current directory), event
    /// subscriptions, audio session. Only the first call acts.
    static void init();
    static void suspend();
    static void resume();
    static bool isSuspended();
    static bool soundIsEnabled();
    static void setBackgroundMusicVolume(float volume); ///< 0 to 1
    /// Whether the device can vibrate (its model names an iPhone); read once.
    static bool vibrationSupported();
    /// One crossfade step of dt seconds; a full crossfade takes 4 s.
    static void updateBackgroundMusicTransition(double dt);
};

} // namespace sound
