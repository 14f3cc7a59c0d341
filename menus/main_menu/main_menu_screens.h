#pragma once
// The screens the main menu opens that live elsewhere: the level select, the game screen, the game
// library and the award screen of the menu's ragdoll. The program installs their makers at start-up
// (tests install their own); a maker that is not installed opens nothing, and the menu stays usable.

#include "menus/catalogue/level_data_source.h"
#include "menus/catalogue/level_index_path.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::ui {
class ViewController;
}
class GameTransitionViewControllerTarget;

struct MainMenuScreens {
    using Screen = std::shared_ptr<platform::ui::ViewController>;

    /// A level select over the catalogue; `startImmediately` starts the last level at once.
    std::function<Screen(LevelDataSource::Ptr levelData, bool startImmediately)> levelSelect;
    /// A game screen playing `level` of the catalogue.
    std::function<Screen(LevelIndexPath level, LevelDataSource::Ptr levelData)> game;
    /// The game library (More Games).
    std::function<Screen()> gameLibrary;
    /// How many new games the game library's last update brought; none when it holds no count.
    std::function<std::optional<int>()> newGamesCount;
    /// A new-awards screen for these award list positions with its back button shown and its next
    /// button hidden (the ragdoll's award).
    std::function<std::shared_ptr<GameTransitionViewControllerTarget>(const std::vector<unsigned>& awards)>
        newAwards;

    /// The makers the program installed; empty until it does.
    static MainMenuScreens& installed();
};
