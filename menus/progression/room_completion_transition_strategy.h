#pragma once
// The game screen's strategy: after a won level, a chain of new awards, the room score (when the room
// has just been completed, or a complete room is left) and the game-over screens (when the game has
// just been completed, or a complete game's last level is won), ending in the next level.

#include "core/event.h"
#include "menus/progression/simple_room_traversal_transition_strategy.h"
#include "menus/screen_routes.h"

#include <memory>
#include <vector>

class PlusAwards;
class PlusAwardsCheckpoint;

/// "gameCompleted": the game was beaten for the first time for the current player; no payload.
extern evt::Event<void> g_gameCompleteEvent;

class RoomCompletionTransitionStrategy : public SimpleRoomTraversalTransitionStrategy {
public:
    /// Takes its awards checkpoint over `awards` (by default Awards::sharedAwards()) at once, and makes
    /// screens with the chain routes of `routes` (by default the table installed now).
    explicit RoomCompletionTransitionStrategy(std::shared_ptr<LevelDataSource> levelData);
    RoomCompletionTransitionStrategy(std::shared_ptr<LevelDataSource> levelData, PlusAwards& awards,
                                     ScreenRoutes routes);
    ~RoomCompletionTransitionStrategy() override;

    /// Remembers whether the level's room and the game were complete, and checkpoints the awards.
    void started(const LevelIndexPath& level) override;
    /// The chain after a won level; publishes "gameCompleted" when this level completed the game.
    GameTransitionResult completedLevel(const LevelIndexPath& level) override;
    /// The next level, behind a new-awards screen when awards were unlocked since the level started.
    GameTransitionResult skippingLevel(const LevelIndexPath& level) override;
    /// The next level: no screens, no event.
    GameTransitionResult nextLevelFrom(const LevelIndexPath& level) override;

    ScreenRoutes::ChainScreen newAwardsIntersitital(const std::vector<unsigned>& awards) const;
    /// Null when the level's room has no leaderboard.
    ScreenRoutes::ChainScreen roomSummaryInterstitialForLevel(const LevelIndexPath& level) const;
    ScreenRoutes::ChainScreen createGameOverViewController() const;

private:
    bool m_roomWasAlreadyComplete = false;
    bool m_gameWasAlreadyComplete = false;
    std::unique_ptr<PlusAwardsCheckpoint> m_awardsCheckpoint; ///< owned
    ScreenRoutes m_routes;
};
