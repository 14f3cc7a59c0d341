#include "gameplay/game_options.h"

#include "core/debug.h"
#include "core/storage/storage_backend.h"
#include "gameplay/store_group_repair.h"
#include "services/background_music.h"
#include "media/sound/sound_mgr.h"

#include <memory>

namespace zd2 {

evt::Event<bool> GameOptions::onSoundChanged("options_sound",
                                             "Event for when the game's sound state is changed");
evt::Event<bool> GameOptions::onMusicChanged("options_music",
                                             "Event for when the game's music state is changed");
evt::Event<bool> GameOptions::onLaserSightChanged("options_lasersight",
                                                  "Event for when the game's laser-sight state is changed");

namespace {

const char* const kGroup = "options";
const char* const kSound = "sound";
const char* const kMusic = "music";
const char* const kLaserSight = "lasersight";

constexpr float kMusicVolume = 0.3f;

std::unique_ptr<storage::StorageBackend> g_store;

// Using the options before `init` is a programming error; answering the default keeps the game
// running instead of dereferencing nothing.
bool readOption(const char* key, bool defaultValue) {
    if (!g_store) {
        dbg::print("GameOptions: '%s' read before init\n", key);
        return defaultValue;
    }
    return g_store->read(defaultValue, key, kGroup);
}

// True when the stored value changed (and was saved).
bool storeOption(const char* key, bool defaultValue, bool value) {
    if (readOption(key, defaultValue) == value || !g_store) {
        return false;
    }
    g_store->write(value, key, kGroup);
    g_store->flush();
    return true;
}

void requestSound(bool on) {
    evt::publish(on ? "enableSound" : "disableSound");
}

} // namespace

GameOptions::GameOptions() {
    sound::SoundMgr::setBackgroundMusicVolume(kMusicVolume);
}

GameOptions::~GameOptions() = default;

void GameOptions::init(storage::StorageBackend* store) {
    // Installing the store already installed must not delete it under its owner.
    if (store != g_store.get()) {
        g_store.reset(store);
    }
    if (g_store) {
        resetMistypedGroup(*g_store, kGroup);
    }
    sound::SoundMgr::init();
    sound::SoundMgr::setBackgroundMusicVolume(kMusicVolume);
    requestSound(readOption(kSound, true));
    const bool laserSight = readOption(kLaserSight, false);
    onLaserSightChanged.publish(laserSight);
}

bool GameOptions::isSoundOn() const {
    return readOption(kSound, true);
}

bool GameOptions::isMusicOn() const {
    return readOption(kMusic, true);
}

bool GameOptions::isLaserSightOn() const {
    return readOption(kLaserSight, false);
}

void GameOptions::setSoundOn(bool on) {
    if (!storeOption(kSound, true, on)) {
        return;
    }
    requestSound(on);
    onSoundChanged.publish(on);
}

void GameOptions::setMusicOn(bool on) {
    if (storeOption(kMusic, true, on)) {
        onMusicChanged.publish(on);
    }
    enableBackgroundMusic(on);
}

void GameOptions::setLaserSightOn(bool on) {
    if (storeOption(kLaserSight, false, on)) {
        onLaserSightChanged.publish(on);
    }
}

void GameOptions::setCurrentMusicTrack(const std::string& track) {
    // Up to the first zero byte: the sound manager receives the name as a C string anyway.
    setBackgroundMusicTrack(std::string(track.c_str()));
}

} // namespace zd2
