#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class AudioPlayer;
}

/// One sound file played through the system audio player, not positioned: a pool of players that
/// grows so that the file can overlap itself. Menu and screen sounds and the background music use
/// it; effects are made and destroyed through `sound::getSoundEffect` and `sound::releaseSoundEffect`.
/// Player indices count from 0; where accepted, -1 means every player. Main thread only.
class SoundEffect {
public:
    /// The most players one effect keeps: each holds its file open, and whoever asks for the sound
    /// (a level, say) may ask without end.
    static constexpr int kMaxPlayers = 8;

    /// An effect of the file at an absolute path, with an empty pool.
    SoundEffect(const std::string& path, bool loops);
    /// The effect of folder/name.type found through the file manager's search paths.
    static std::unique_ptr<SoundEffect> initWithSound(const std::string& name, const std::string& type,
                                                      const std::string& folder, bool loops);
    ~SoundEffect();
    SoundEffect(const SoundEffect&) = delete;
    SoundEffect& operator=(const SoundEffect&) = delete;

    /// Starts the sound on an idle player (at volume 1) and returns its index; -1, playing nothing
    /// more, when all kMaxPlayers players are playing.
    int play();
    /// Primes an idle player (at volume 1); nothing when there is none to be had.
    void prepare();
    /// Whether any of its players is playing.
    bool isPlaying() const;
    /// Pauses every player.
    void stop();
    /// Pauses one player (-1: all); another index does nothing. A paused player resumes where it was.
    void stop(int index);
    /// The volume of every player, idle ones included.
    void setVolume(float volume);
    /// The volume of one player (-1: all).
    void setVolume(float volume, int index);
    /// The player at the index, or null (out of range, or a player that could not be made).
    platform::AudioPlayer* getPlayerWithIndex(int index) const;
    /// The first player that is not playing, made when every one is; its volume is set to 1. -1 when
    /// all kMaxPlayers players are playing.
    int getIdlePlayerIndex();
    /// Adds a player to the pool; null (still pooled) when the file cannot be played.
    platform::AudioPlayer* spawnOneMorePlayer();
    /// Stops and destroys every player; the pool becomes empty.
    void releaseInternalPlayers();
    /// A player reached its end: it is primed again for reuse.
    void audioPlayerDidFinishPlaying(platform::AudioPlayer& player, bool successfully);

    bool getLoops() const { return m_loops; }
    const std::string& getPath() const { return m_path; }
    int getPlayerCount() const { return static_cast<int>(m_players.size()); }

private:
    bool m_loops;
    std::string m_path;
    std::vector<std::unique_ptr<platform::AudioPlayer>> m_players;
};

namespace sound {

/// Effects by absolute path + "_LOOPS" or "_DOESNT_LOOP"; the registry owns them.
extern std::map<std::string, SoundEffect*> g_sounds;

/// The effect of a path (resolved through the file manager) and looping mode, made on first request;
/// null when the path does not resolve.
SoundEffect* getSoundEffect(const std::string& path, bool loops);
/// The registered effect of the path and mode, if any, without making one.
SoundEffect* findSoundEffect(const std::string& path, bool loops);
/// Stops and destroys the effect of the path and mode, if there is one.
void releaseSoundEffect(const std::string& path, bool loops);

} // namespace sound
