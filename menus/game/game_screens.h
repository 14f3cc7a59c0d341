#pragma once
// The screens the game screen and the pause menu open that live elsewhere or come later: the network's
// introduction, the options screen, and the questions the pause menu asks of the navigation stack. The
// program installs them at start-up; tests install their own. A maker that is not
// installed makes nothing, and the step that needs it is left out.

#include "platform/ui/image.h"

#include <functional>
#include <memory>

namespace platform::ui {
class ViewController;
}
class GameTransitionViewControllerTarget;

struct GameScreens {
    using Screen = std::shared_ptr<platform::ui::ViewController>;
    using Test = std::function<bool(const platform::ui::ViewController&)>;

    /// The network's introduction, put second in a chain for a player who has never seen it.
    std::function<std::shared_ptr<GameTransitionViewControllerTarget>()> networkIntroduction;
    /// The options screen over a picture of the paused game.
    std::function<Screen(platform::ui::Image::Ptr background)> options;
    /// Whether a screen of the stack is the main menu; the pause menu's Main Menu pops back to it.
    Test isMainMenu;
    /// Whether a screen of the stack is the level select; the pause menu's Level Select pops back to it.
    Test isLevelSelect;

    /// The makers the program installed; empty until it does.
    static GameScreens& installed();
};
