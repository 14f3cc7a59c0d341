/*
 * Walks the level catalogue in order to answer what comes after a level. Completing, skipping and
 * asking for the next level all end in `nextLevelByTraversal`, which keeps no state and reads the
 * catalogue afresh on every call.
 */
#include "menus/progression/simple_room_traversal_transition_strategy.h"

#include "menus/catalogue/level_data_source.h"

SimpleRoomTraversalTransitionStrategy::SimpleRoomTraversalTransitionStrategy(
    std::shared_ptr<LevelDataSource> levelData)
    : m_levelData(std::move(levelData)) {}

OptionalLevelIndexPath
SimpleRoomTraversalTransitionStrategy::nextLevelByTraversal(const LevelIndexPath& level) const {
    const unsigned rooms = m_levelData->roomCount();
    LevelIndexPath next = LevelIndexPath::forLevel(level.level + 1, level.room);
    // After level 2 of a room with 3 levels, 3 >= 3 starts the search at the following room.
    if (next.level >= m_levelData->levelCountForRoom(level.room)) {
        // Locked rooms are passed over, and rooms without levels (level 0 of one is no level); complete
        // rooms are not.
        next.level = 0;
        for (next.room = level.room + 1; next.room < rooms; ++next.room)
            if (m_levelData->roomIsUnlocked(next.room) && m_levelData->levelCountForRoom(next.room) > 0)
                break;
    }
    // The search ran off the end without a break, so there is no next level.
    if (next.room >= rooms)
        return std::nullopt;
    return next;
}

GameTransitionResult SimpleRoomTraversalTransitionStrategy::completedLevel(const LevelIndexPath& level) {
    return nextLevelByTraversal(level);
}

GameTransitionResult SimpleRoomTraversalTransitionStrategy::skippingLevel(const LevelIndexPath& level) {
    // A virtual call: a subclass that overrides only `completedLevel` changes this answer too.
    return completedLevel(level);
}

GameTransitionResult SimpleRoomTraversalTransitionStrategy::nextLevelFrom(const LevelIndexPath& level) {
    return completedLevel(level);
}
