#pragma once
// The level catalogue: every question the menus, the game screen, the transition strategies, the awards
// and the leaderboards ask about rooms and levels.
//
// Two layers: primitives (counts, ids, names, paths, texts, leaderboard and unlock facts), which the
// concrete sources override, and derived rules (scores, completion, look-ups by id), written once here
// and computed only through the primitives, so every source and wrapper gets them for free.
//
// Room and level arguments are indices below roomCount() and levelCountForRoom(); operations on a level
// take the level index first and the room index second. Texts compare exactly (case matters). A missing
// text is "" and a missing image is null. Main thread only.

#include "menus/catalogue/level_index_path.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::ui {
class Image;
}

class LevelDataSource {
public:
    using Ptr = std::shared_ptr<LevelDataSource>;

    LevelDataSource() = default;
    virtual ~LevelDataSource() = default;
    LevelDataSource(const LevelDataSource&) = delete;
    LevelDataSource& operator=(const LevelDataSource&) = delete;

    // ---- Primitives. The answers given here are those of a catalogue without rooms. ----

    virtual unsigned roomCount() const;                      ///< 0
    virtual unsigned levelCountForRoom(unsigned room) const; ///< 0
    virtual bool roomHasLeaderboard(unsigned room) const;    ///< false
    /// The room's leaderboard number; none when the room has no leaderboard.
    virtual std::optional<int> leaderboardIndexForRoom(unsigned room) const;
    /// Whether the room can be played; true here.
    virtual bool roomIsUnlocked(unsigned room) const;
    /// What unlocks a locked room, shown on its header; "" here.
    virtual std::string labelForLockedRoom(unsigned room) const;
    /// The level's stable name (its file name without ".lvl"); "" here.
    virtual std::string levelName(unsigned level, unsigned room) const;
    /// Full path of the level file, handed to the game to load; "" here.
    virtual std::string levelPath(unsigned level, unsigned room) const;
    /// The room's stable id; "default_room_id" here, "" for a room without one.
    virtual std::string roomId(unsigned room) const;
    virtual std::string localizedRoomName(unsigned room) const; ///< ""
    /// Complete rooms of every kind; 0 here.
    virtual unsigned numberOfCompletedRooms() const;
    virtual bool roomCountsTowardsGameComplete(unsigned room) const; ///< true
    virtual bool roomCountsTowardsTotalScore(unsigned room) const;   ///< true
    /// The room's par score, 0 for none.
    virtual unsigned parScoreForRoom(unsigned room) const;
    /// The level's number as lists show it; "3." for level index 2 here.
    virtual std::string levelNumberDescription(unsigned level, unsigned room) const;
    /// The room's title image; here the default room title of the interface images (null when missing).
    virtual std::shared_ptr<platform::ui::Image> roomLogo(unsigned room) const;
    /// Display name of the level; levelName() here.
    virtual std::string localizedLevelName(unsigned level, unsigned room) const;

    // ---- Derived rules, computed only through the primitives. ----

    /// Best score stored for (roomId, levelName): the fewest ragdolls that beat it; 0 = not beaten.
    int scoreForLevel(unsigned level, unsigned room) const;
    /// score > 0.
    bool levelIsBeaten(unsigned level, unsigned room) const;
    /// No level of the room has score 0; a room without levels is complete. Virtual so that the
    /// memoizer can cache it.
    virtual bool roomIsComplete(unsigned room) const;
    int numberOfLevelsBeatenInRoom(unsigned room) const;
    /// Sum of the room's level scores (unbeaten levels add 0).
    int scoreForRoom(unsigned room) const;
    /// Sum of scoreForRoom over the rooms counting towards the total score.
    int totalScore() const;
    /// Every room counting towards game completion is complete; true without rooms.
    bool gameIsComplete() const;
    /// Levels over all rooms with 0 < score <= limit. Virtual so that the memoizer can cache it.
    virtual unsigned countLevelsBeatenWithScore(int limit) const;
    /// The first room, in index order, whose id is `id`; none when no room has it.
    std::optional<unsigned> roomFromId(const std::string& id) const;
    /// The first room with the id, then the first level of that room with the name; none when either
    /// is missing (later rooms with the same id are not searched).
    OptionalLevelIndexPath findPathForRoomId(const std::string& id, const std::string& levelName) const;
    /// The level is the last level of the highest-indexed room that counts towards game completion.
    /// False when no room counts or that room has no levels.
    bool isLastLevel(unsigned level, unsigned room) const;

    /// The level file matches the digest the game shipped with (menus/catalogue/integrity_tables.h);
    /// a level that fails earns no stored score.
    bool levelIsUnmodified(unsigned level, unsigned room) const;
};
