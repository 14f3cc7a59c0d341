#pragma once
// The player's persistent progress: best score per level, the last level played, lifetime statistics,
// the social network's introduction flag and the count of detected level tampering; plus two counters
// that live only while the program runs (resets in the current level, pokes of the main-menu ragdoll).
// The ragdolls fired in the current level are the running game's count, read through it. The class
// holds no data: callers make a temporary and call its operations; the store is installed once by
// `init`. Main thread only.
//
// Layout of the store (group "" is the root):
//   "scores"/<level name>                int   fewest ragdolls that beat the level; 0 or missing: not beaten
//   "lastLevel"/"roomId", "levelName"    text  the level last played
//   "statistics"/"totalRagdollsFired"    int
//   "statistics"/"totalResets"           int
//   ""/"plusExplanationSeen"             bool
//   "reticulated_splines"/"count"        int   modified level or room files detected

#include "core/event.h"

#include <string>
#include <utility>

namespace storage {
class StorageBackend;
}

namespace zd2 {

class UserData {
public:
    /// (room id, level name).
    using LevelId = std::pair<std::string, std::string>;

    UserData() = default;
    ~UserData() = default;

    /// Installs the store, owned for the rest of the run; sets its merge rules when it supports them and
    /// subscribes the counters and flushes to the game's events. Only the first call installs: a later
    /// store is deleted and the first one stays.
    static void init(storage::StorageBackend* store);
    /// Unsubscribes, deletes the store without flushing it and zeroes the counters, so that `init` may
    /// install a store again. For tests and for an orderly end of the program.
    static void release();
    /// The installed store (null before `init`); not to be deleted by the caller.
    static storage::StorageBackend* getStore();

    /// The largest best score kept: a score counts ragdolls fired, so a stored number outside
    /// [0, kMaxBestScore] was not written by the game and reads as no score. Sums of every level's score
    /// stay far below the integer limit.
    static constexpr int kMaxBestScore = 999999;
    /// Whether a number read from a stored file (the save, a copy from the network, a merge) is a best
    /// score: a whole number in [1, kMaxBestScore]. Anything else (0, out of range, a fraction, NaN) is no
    /// score. Numbers are read whole, never as a narrower integer: 4294967297 must not pass as 1.
    static bool isBestScore(double stored);
    /// The largest count kept (statistics, detected tampering): a count stops there, and a stored number
    /// outside [0, kMaxCount] was not written by the game and reads as 0.
    static constexpr int kMaxCount = 999999999;

    /// 0 when the level was never beaten (or its stored score is out of range). Scores are kept by level
    /// name alone (names are unique across rooms), so the room id does not matter.
    int getBestScore(const std::string& roomId, const std::string& levelName) const;
    /// Keeps the score when it beats the stored one (fewer ragdolls; a score of 0 or less is never
    /// stored), saves it and publishes "userDataBestScoreChanged".
    void setBestScore(const std::string& roomId, const std::string& levelName, int score);

    bool haveLastLevel() const;
    /// Empty texts when none is stored.
    LevelId getLastLevel() const;
    /// Writes and saves both names when either differs from the stored ones.
    void setLastLevel(const std::string& roomId, const std::string& levelName);

    int totalRagdollsFired() const;
    bool plusExplanationSeen() const;
    /// Writes and saves the flag.
    void setPlusExplanationSeen(bool seen);
    /// One more detected tampering, saved at once.
    void incrementUserTriedToModifyLevelCount();

    /// Pokes of the main-menu ragdoll since start-up (never stored).
    int totalRagdollPokeCount() const;
    void incrementRagdollPokeCount();
    /// Resets of the current level.
    int getCurrentLevelResetCount() const;
    /// Ragdolls fired in the current level since its start or its last reset: the running game's score
    /// (`PlayedGame::ragdollsFired`), which the game alone counts.
    int getCurrentLevelRagdollsFired() const;

    /// "userDataReloaded": the store's content was replaced (a player logged in or out, or a merge changed
    /// it); everything shown must be read again. The payload is a temporary, to be ignored.
    static evt::Event<UserData> onUserDataReloaded;
    /// "userDataBestScoreChanged": a level's best score improved; payload (room id, level name), valid
    /// only during the call.
    static evt::Event<LevelId> onBestScoreChanged;
};

} // namespace zd2
