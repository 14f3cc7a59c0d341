#pragma once
// Plays the rooms in order: the next level of the room, then level 0 of the next unlocked room.

#include "menus/progression/game_transition_strategy.h"

#include <memory>

class LevelDataSource;

class SimpleRoomTraversalTransitionStrategy : public GameTransitionStrategy {
public:
    explicit SimpleRoomTraversalTransitionStrategy(std::shared_ptr<LevelDataSource> levelData);

    /// The next level by room traversal: (room, level + 1), else level 0 of the first unlocked room with
    /// levels after it (complete rooms are not passed over); none after the last room.
    GameTransitionResult completedLevel(const LevelIndexPath& level) override;
    GameTransitionResult skippingLevel(const LevelIndexPath& level) override;
    GameTransitionResult nextLevelFrom(const LevelIndexPath& level) override;
    void started(const LevelIndexPath&) override {}

    /// The traversal alone, for subclasses.
    OptionalLevelIndexPath nextLevelByTraversal(const LevelIndexPath& level) const;

protected:
    std::shared_ptr<LevelDataSource> m_levelData; ///< shared with the game screen; never null
};
