#pragma once
// How the transition strategy makes the screens it chains. The screens live above this folder's
// classes (new awards, room score, game over), so their makers are installed at start-up by the
// application; tests give their own. A maker that is not installed makes no screen, and that step of
// the chain is left out.

#include <functional>
#include <memory>
#include <vector>

class GameTransitionViewControllerTarget;
class LevelDataSource;

struct TransitionScreenFactory {
    using Screen = std::shared_ptr<GameTransitionViewControllerTarget>;

    /// A new-awards screen for these award list positions, its back button hidden.
    std::function<Screen(const std::vector<unsigned>& awards)> newAwards;
    /// A room-score screen for a room of the catalogue, its back button hidden.
    std::function<Screen(std::shared_ptr<LevelDataSource> levelData, unsigned room)> roomScore;
    /// The game-over screen (the end movie, then the credits).
    std::function<Screen()> gameOver;

    /// The makers the application installed; empty until it does.
    static TransitionScreenFactory& installed();
};
