#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class AudioPlayer;
}

namespace sound {

/// Who names a sound file, and so where the file may lie.
enum class SoundOrigin {
    /// Anything from outside the game's code (a level's request): a regular file inside the game's data
    /// (`file::FileMgr::getResourcePath`), opened as it was checked (`file::FileMgr::openFoundResource`).
    Level,
    /// The game's own names (a screen's sound, the music): found as the game's files are, following the
    /// links of the installed data wherever they lead (`file::FileMgr::openGameFile`).
    Game,
};

} // namespace sound

/// One sound file played through the system audio player, not positioned: a pool of players that
/// grows so that the file can overlap itself. Menu and screen sounds and the background music use
/// it; effects are made and destroyed through `sound::getSoundEffect` and `sound::releaseSoundEffect`.
/// Player indices count from 0; where accepted, -1 means every player. Main thread only.
class SoundEffect {
public:
    /// The most players one effect keeps: each holds its file open, and whoever asks for the sound
    /// (a level, say) may ask without end.
    static constexpr int kMaxPlayers = 8;

    /// An effect of the file at an absolute path, with an empty pool; each player opens the file as its
    /// origin allows. A level's path is an answer of `file::FileMgr::getResourcePath` (every link
    /// resolved): it is opened as it stands, a link in its last part refused.
    SoundEffect(const std::string& path, bool loops, sound::SoundOrigin origin = sound::SoundOrigin::Level);
    /// The effect of folder/name.type found through the file manager's search paths (as a level's).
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

    /// From now on its players open the file as a level's request is opened: a level asked for it too.
    void keepInsideData() { m_origin = sound::SoundOrigin::Level; }
    sound::SoundOrigin getOrigin() const { return m_origin; }
    bool getLoops() const { return m_loops; }
    const std::string& getPath() const { return m_path; }
    int getPlayerCount() const { return static_cast<int>(m_players.size()); }

private:
    bool m_loops;
    std::string m_path;
    sound::SoundOrigin m_origin;
    std::vector<std::unique_ptr<platform::AudioPlayer>> m_players;
};

namespace sound {

/// Effects by absolute path + "_LOOPS" or "_DOESNT_LOOP"; the registry owns them. A level's path is
/// the file's with its links resolved, the game's its path in the search directories: the same only
/// where no link leads elsewhere, and an effect a level asks for is opened as a level's from then on.
extern std::map<std::string, SoundEffect*> g_sounds;

/// The effect of a path, found through the file manager as its origin allows, and looping mode, made
/// on first request; null when the path does not lead to a file (for the game's own, logged once).
SoundEffect* getSoundEffect(const std::string& path, bool loops, SoundOrigin origin = SoundOrigin::Level);
/// The registered effect of the path and mode, if any, without making one.
SoundEffect* findSoundEffect(const std::string& path, bool loops, SoundOrigin origin = SoundOrigin::Level);
/// Stops and destroys the effect of the path and mode, if there is one.
void releaseSoundEffect(const std::string& path, bool loops, SoundOrigin origin = SoundOrigin::Level);

} // namespace sound
