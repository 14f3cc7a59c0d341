#pragma once
// A level's address in the level catalogue: (room index, level index). Addresses are positions, which
// move when rooms are added, dropped or re-sorted, so they are never stored; a level's stored identity
// is (room id, level name). "No level" is an empty std::optional<LevelIndexPath>.

#include <optional>

struct LevelIndexPath {
    unsigned room = 0;  ///< 0 .. roomCount() - 1, in catalogue order (the index path's section)
    unsigned level = 0; ///< 0 .. levelCountForRoom(room) - 1 (the index path's row)

    /// Level first, room second, as every catalogue operation takes them.
    static LevelIndexPath forLevel(unsigned level, unsigned room) { return {room, level}; }

    bool operator==(const LevelIndexPath&) const = default;
};

/// A level address or none (no next level, level not found).
using OptionalLevelIndexPath = std::optional<LevelIndexPath>;
