// The request-event, audio-session and background-music half of the sound manager.

#include "core/event.h"
#include "core/file_mgr.h"
#include "media/sound/sound_effect.h"
#include "media/sound/sound_mgr.h"
#include "media/sound/sound_requests.h"
#include "platform/audio/audio_session.h"
#include "platform/audio/vibration.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sound {

evt::Event<char> g_playSoundRequest{"playSound", "Plays a sound file once as an effect."};

void* sound_mgr = nullptr;
bool sound_enabled = true;
float g_music_volume = 1.0f;
bool iPod_music_is_playing = false;
bool g_suspended = false;
std::string g_curr_background_music_name;
std::string g_background_music_name_transition_to;
SoundEffect* g_curr_background_music = nullptr;
float g_music_transition_progress = 0.0f;

namespace {

/// Set while the game publishes a request of its own (`requestGameSound`): every other request may
/// come from a level.
bool g_game_request = false;

SoundOrigin requestOrigin() {
    return g_game_request ? SoundOrigin::Game : SoundOrigin::Level;
}

// Payloads are C strings naming a sound file; a path that does not resolve has no effect and
// the request does nothing.

void sendPlay(void* payload, bool loops) {
    if (!payload || !sound_enabled) {
        return;
    }
    SoundEffect* effect = getSoundEffect(static_cast<const char*>(payload), loops, requestOrigin());
    // A loop already going on is not started over it: another player would hold the file open again.
    if (effect && !(loops && effect->isPlaying())) {
        effect->play();
    }
}

void sendPrepare(void* payload, bool loops) {
    if (!payload) {
        return;
    }
    if (SoundEffect* effect = getSoundEffect(static_cast<const char*>(payload), loops, requestOrigin())) {
        effect->prepare();
    }
}

void release(void* payload, bool loops) {
    if (!payload) {
        return;
    }
    // The music's effect may be the one released (a script can publish any path): forget it first
    // rather than keep a pointer to a destroyed effect.
    const char* path = static_cast<const char*>(payload);
    if (g_curr_background_music && findSoundEffect(path, loops, requestOrigin()) == g_curr_background_music) {
        g_curr_background_music = nullptr;
    }
    releaseSoundEffect(path, loops, requestOrigin());
}

void onPlaySound(void*, void* payload) {
    sendPlay(payload, false);
}
void onPrepareSound(void*, void* payload) {
    sendPrepare(payload, false);
}
void onReleaseSound(void*, void* payload) {
    release(payload, false);
}
void onPlaySoundLoop(void*, void* payload) {
    sendPlay(payload, true);
}
void onPrepareSoundLoop(void*, void* payload) {
    sendPrepare(payload, true);
}
void onReleaseSoundLoop(void*, void* payload) {
    release(payload, true);
}

void onEnableSound(void*, void*) {
    sound_enabled = true;
    SoundMgr::setOpenALSoundEnabled(true);
}

void onDisableSound(void*, void*) {
    sound_enabled = false;
    SoundMgr::setOpenALSoundEnabled(false);
}

void onPlayBackgroundMusic(void*, void* payload) {
    if (!payload || iPod_music_is_playing) {
        return;
    }
    std::string track = static_cast<const char*>(payload);
    if (track != g_background_music_name_transition_to) {
        // With a track playing, fade it out fully first; with none, start the new one almost at once.
        g_music_transition_progress = g_curr_background_music ? 0.0f : 0.9f;
    }
    g_background_music_name_transition_to = track;
}

void onReleaseBackgroundMusic(void*, void*) {
    if (!g_curr_background_music_name.empty()) {
        releaseSoundEffect(g_curr_background_music_name, true, SoundOrigin::Game);
    }
    g_curr_background_music_name.clear();
    g_background_music_name_transition_to.clear();
    g_curr_background_music = nullptr;
}

void onVibrate(void*, void*) {
    platform::vibrate();
}

void onInterruption(int state) {
    if (state == platform::kAudioSessionBeginInterruption) {
        SoundMgr::suspend();
    } else if (state == platform::kAudioSessionEndInterruption) {
        SoundMgr::resume();
    }
}

void subscribe(const char* name, evt::Callback::PfnInfo::Function handler) {
    evt::subscribe(name, evt::Callback::fromFunction(handler, nullptr));
}

} // namespace

void requestGameSound(const char* path) {
    const bool outer = std::exchange(g_game_request, true);
    g_playSoundRequest.publish(path);
    g_game_request = outer;
}

void SoundMgr::init() {
    if (sound_mgr) {
        return;
    }
    // The resource directory only: sounds are never looked for in the current directory.
    file::FileMgr::platformInit();
    static int marker = 0;
    sound_mgr = &marker;

    g_playSoundRequest.subscribe(evt::Callback::fromFunction(onPlaySound, nullptr));
    subscribe("prepareSound", onPrepareSound);
    subscribe("releaseSound", onReleaseSound);
    subscribe("playSoundLoop", onPlaySoundLoop);
    subscribe("prepareSoundLoop", onPrepareSoundLoop);
    subscribe("releaseSoundLoop", onReleaseSoundLoop);
    subscribe("enableSound", onEnableSound);
    subscribe("disableSound", onDisableSound);
    subscribe("playBackgroundMusic", onPlayBackgroundMusic);
    subscribe("releaseBackgroundMusic", onReleaseBackgroundMusic);
    if (vibrationSupported()) {
        subscribe("vibrate", onVibrate);
    }

    platform::audio_session::initialize(onInterruption);
    iPod_music_is_playing = platform::audio_session::otherAudioIsPlaying();
    if (iPod_music_is_playing) {
        platform::audio_session::setCategory(platform::AudioSessionCategory::Ambient);
    }
}

bool SoundMgr::vibrationSupported() {
    static std::string device_type;
    if (device_type.empty()) {
        device_type = platform::deviceModel();
    }
    return device_type.find("iPhone") != std::string::npos;
}

bool SoundMgr::isSuspended() {
    return g_suspended;
}

bool SoundMgr::soundIsEnabled() {
    return sound_enabled;
}

void SoundMgr::setBackgroundMusicVolume(float volume) {
    g_music_volume = volume;
}

void SoundMgr::suspend() {
    if (g_suspended || !sound_mgr) {
        return;
    }
    if (g_curr_background_music) {
        releaseSoundEffect(g_curr_background_music_name, true, SoundOrigin::Game);
        // A track requested during a fade wins: resume starts it directly.
        if (!g_background_music_name_transition_to.empty()) {
            g_curr_background_music_name = g_background_music_name_transition_to;
        }
        g_background_music_name_transition_to.clear();
        g_curr_background_music = nullptr;
    }
    platform::audio_session::setActive(false);
    suspendOpenAL();
    g_suspended = true;
}

void SoundMgr::resume() {
    if (!g_suspended || !sound_mgr) {
        return;
    }
    if (!g_curr_background_music_name.empty()) {
        g_curr_background_music = getSoundEffect(g_curr_background_music_name, true, SoundOrigin::Game);
        if (g_curr_background_music) {
            // `play` puts the chosen player at full volume, so the music volume goes on afterwards.
            g_curr_background_music->play();
            g_curr_background_music->setVolume(g_music_volume);
        }
    }
    platform::audio_session::setActive(true);
    resumeOpenAL();
    g_suspended = false;
}

void SoundMgr::updateBackgroundMusicTransition(double dt) {
    static SoundEffect* prev_background_music = nullptr;
    static float prev_progress = -1.0f;
    static float prev_volume = -1.0f;

    double p = std::clamp(g_music_transition_progress + dt * 0.25, 0.0, 1.0);
    g_music_transition_progress = static_cast<float>(p);
    p = g_music_transition_progress;

    // Switch to the requested track once the old one has faded out. Nothing requested (after a
    // suspension) is not a track to switch to: the music goes on until it is released.
    if (g_curr_background_music_name != g_background_music_name_transition_to &&
        !g_background_music_name_transition_to.empty() && 0.5 < p && p < 1.0) {
        if (!g_curr_background_music_name.empty()) {
            releaseSoundEffect(g_curr_background_music_name, true, SoundOrigin::Game);
            g_curr_background_music = nullptr;
        }
        g_curr_background_music_name = g_background_music_name_transition_to;
        g_curr_background_music = getSoundEffect(g_curr_background_music_name, true, SoundOrigin::Game);
        if (g_curr_background_music) {
            g_curr_background_music->play();
            g_curr_background_music->setVolume(0.0f);
        }
    }

    if (!g_curr_background_music) {
        return;
    }
    if (g_curr_background_music != prev_background_music || g_music_transition_progress != prev_progress ||
        g_music_volume != prev_volume) {
        double level = 2.0 * std::fabs(0.5 - p);
        g_curr_background_music->setVolume(static_cast<float>(level * level * g_music_volume));
        prev_background_music = g_curr_background_music;
        prev_progress = g_music_transition_progress;
        prev_volume = g_music_volume;
    }
}

} // namespace sound
