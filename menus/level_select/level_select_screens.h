#pragma once
// The screens the level select opens that live elsewhere: the game screen for a level and a room's
// score screen. The program installs their makers at start-up (tests install their own); a maker that is
// not installed opens nothing and the level select stays usable. The ending it replays comes from the
// transition strategy's makers (menus/progression/transition_screen_factory.h).

#include "menus/catalogue/level_data_source.h"
#include "menus/catalogue/level_index_path.h"

#include <functional>
#include <memory>

namespace platform::ui {
class ViewController;
}
class GameTransitionViewControllerTarget;

struct LevelSelectScreens {
    using Screen = std::shared_ptr<platform::ui::ViewController>;

    /// A game screen playing `level` of the catalogue.
    std::function<Screen(LevelIndexPath level, LevelDataSource::Ptr levelData)> game;
    /// The score screen of a room opened from its header: its back button shown, its next button hidden.
    std::function<std::shared_ptr<GameTransitionViewControllerTarget>(LevelDataSource::Ptr levelData,
                                                                      unsigned room)>
        roomDetails;

    /// The makers the program installed; empty until it does.
    static LevelSelectScreens& installed();
};
