#pragma once
// Decides what follows a level that was won or skipped, and which level the pause menu's skip leads to.
// The game screen holds one strategy and carries out its answers (GameTransitionResult).

#include "menus/catalogue/level_index_path.h"
#include "menus/progression/game_transition_result.h"

class GameTransitionStrategy {
public:
    virtual ~GameTransitionStrategy() = default;

    /// The player skips `level` from the pause menu (pending awards were unlocked just before).
    virtual GameTransitionResult skippingLevel(const LevelIndexPath& level) = 0;
    /// `level` was won and has left the screen (its best score is stored, pending awards unlocked).
    virtual GameTransitionResult completedLevel(const LevelIndexPath& level) = 0;
    /// The level after `level`, with no screens and no side effect (the pause menu's skip button).
    virtual GameTransitionResult nextLevelFrom(const LevelIndexPath& level) = 0;
    /// `level` starts playing.
    virtual void started(const LevelIndexPath& level) = 0;
};
