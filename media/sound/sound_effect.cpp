/*
 * Plays one sound file through a pool of players, so repeated requests can overlap instead of
 * cutting each other off. A request looks for a player that is not playing, opens the file again
 * for a new one if there is none, and gets back an index that later stop and volume calls can use.
 * The functions at the end keep a registry keyed by resolved path and looping mode, so requests
 * for the same key share one effect and its pool until it is released.
 */
#include "media/sound/sound_effect.h"

#include "core/file_mgr.h"
#include "media/sound/missing_sounds.h"
#include "platform/audio/audio_player.h"

SoundEffect::SoundEffect(const std::string& path, bool loops, sound::SoundOrigin origin)
    : m_loops(loops), m_path(path), m_origin(origin) {}

// Folder "sfx", name "click" and type "wav" give "sfx/click.wav"; an empty folder or type drops
// its separator too. The effect is not entered in g_sounds, so the caller alone owns it.
std::unique_ptr<SoundEffect> SoundEffect::initWithSound(const std::string& name, const std::string& type,
                                                        const std::string& folder, bool loops) {
    std::string relative = folder.empty() ? name : folder + "/" + name;
    if (!type.empty()) {
        relative += "." + type;
    }
    return std::make_unique<SoundEffect>(file::FileMgr::getResourcePath(relative), loops);
}

SoundEffect::~SoundEffect() {
    releaseInternalPlayers();
}

platform::AudioPlayer* SoundEffect::spawnOneMorePlayer() {
    // Opened here and decoded from the descriptor: the file played is the file checked as opened, never
    // one put in its place after the request was checked. A level's path was checked when the effect was
    // made, so it is opened as it stands rather than looked up again.
    file::Descriptor fd = m_origin == sound::SoundOrigin::Level ? file::FileMgr::openFoundResource(m_path)
                                                                : file::FileMgr::openGameFile(m_path);
    std::unique_ptr<platform::AudioPlayer> player =
        fd ? platform::AudioPlayer::create(fd.release(), m_path) : nullptr;
    if (player) {
        if (m_loops) {
            player->setNumberOfLoops(-1);
        }
        // The raw this stays valid because the effect cannot be copied or moved and destroys its
        // players before it goes away itself.
        player->setFinishedCallback([this](platform::AudioPlayer& p, bool successfully) {
            audioPlayerDidFinishPlaying(p, successfully);
        });
    }
    // A null player takes a slot as well, so the new index is the last one whether or not the file
    // opened.
    m_players.push_back(std::move(player));
    return m_players.back().get();
}

// With players 0 and 1 playing and 2 paused the answer is 2; with all three playing a fourth is
// made and the answer is 3. A slot whose player could not be made counts as idle, so the pool does
// not grow past it and the file is not tried again here until the pool is emptied.
int SoundEffect::getIdlePlayerIndex() {
    int index = -1;
    for (std::size_t i = 0; i < m_players.size(); ++i) {
        // A player that could not be made is never playing, so it is chosen (and stays silent).
        if (!m_players[i] || !m_players[i]->isPlaying()) {
            index = static_cast<int>(i);
            break;
        }
    }
    if (index < 0) {
        if (getPlayerCount() >= kMaxPlayers) {
            return -1;
        }
        spawnOneMorePlayer();
        index = static_cast<int>(m_players.size()) - 1;
    }
    // A reused player may still carry the volume of its last use.
    if (platform::AudioPlayer* player = m_players[index].get()) {
        player->setVolume(1.0f);
    }
    return index;
}

int SoundEffect::play() {
    int index = getIdlePlayerIndex();
    if (platform::AudioPlayer* player = getPlayerWithIndex(index)) {
        player->play();
    }
    return index;
}

void SoundEffect::prepare() {
    if (platform::AudioPlayer* player = getPlayerWithIndex(getIdlePlayerIndex())) {
        player->prepareToPlay();
    }
}

bool SoundEffect::isPlaying() const {
    for (const auto& player : m_players) {
        if (player && player->isPlaying()) {
            return true;
        }
    }
    return false;
}

void SoundEffect::stop() {
    stop(-1);
}

// The -1 case must be tested first, since getPlayerWithIndex answers null for it.
void SoundEffect::stop(int index) {
    if (index == -1) {
        for (auto& player : m_players) {
            if (player) {
                player->pause();
            }
        }
    } else if (platform::AudioPlayer* player = getPlayerWithIndex(index)) {
        player->pause();
    }
}

void SoundEffect::setVolume(float volume) {
    setVolume(volume, -1);
}

// The volume is not remembered by the effect: play() puts the chosen player back to 1, so set it
// after play(), with the index that returned.
void SoundEffect::setVolume(float volume, int index) {
    if (index == -1) {
        for (auto& player : m_players) {
            if (player) {
                player->setVolume(volume);
            }
        }
    } else if (platform::AudioPlayer* player = getPlayerWithIndex(index)) {
        player->setVolume(volume);
    }
}

platform::AudioPlayer* SoundEffect::getPlayerWithIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(m_players.size())) {
        return nullptr;
    }
    return m_players[index].get();
}

void SoundEffect::releaseInternalPlayers() {
    for (auto& player : m_players) {
        if (player) {
            player->stop();
        }
    }
    m_players.clear();
}

void SoundEffect::audioPlayerDidFinishPlaying(platform::AudioPlayer& player, bool) {
    player.prepareToPlay();
}

namespace sound {

std::map<std::string, SoundEffect*> g_sounds;

namespace {

std::string keyFor(const std::string& absolute, bool loops) {
    return absolute + (loops ? "_LOOPS" : "_DOESNT_LOOP");
}

std::string absolutePath(const std::string& path, SoundOrigin origin) {
    return origin == SoundOrigin::Level ? file::FileMgr::getResourcePath(path)
                                        : file::FileMgr::getAbsolutePath(path);
}

} // namespace

SoundEffect* getSoundEffect(const std::string& path, bool loops, SoundOrigin origin) {
    std::string absolute = absolutePath(path, origin);
    if (absolute.empty()) {
        if (origin == SoundOrigin::Game) {
            logMissingSound(path);
        }
        return nullptr;
    }
    // A reference into the map: a new key starts as null, and the assignment below fills that
    // slot.
    SoundEffect*& effect = g_sounds[keyFor(absolute, loops)];
    if (!effect) {
        effect = new SoundEffect(absolute, loops, origin);
    } else if (origin == SoundOrigin::Level) {
        // One way only: a later request by the game leaves the effect opening its file as a
        // level's.
        effect->keepInsideData();
    }
    return effect;
}

SoundEffect* findSoundEffect(const std::string& path, bool loops, SoundOrigin origin) {
    std::string absolute = absolutePath(path, origin);
    if (absolute.empty()) {
        return nullptr;
    }
    auto it = g_sounds.find(keyFor(absolute, loops));
    return it == g_sounds.end() ? nullptr : it->second;
}

// Requests are not counted, so one release destroys the effect for everyone who holds its pointer.
void releaseSoundEffect(const std::string& path, bool loops, SoundOrigin origin) {
    std::string absolute = absolutePath(path, origin);
    if (absolute.empty()) {
        return;
    }
    auto it = g_sounds.find(keyFor(absolute, loops));
    if (it == g_sounds.end()) {
        return;
    }
    SoundEffect* effect = it->second;
    g_sounds.erase(it);
    effect->releaseInternalPlayers();
    delete effect;
}

} // namespace sound
