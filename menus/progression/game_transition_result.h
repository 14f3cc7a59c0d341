#pragma once
// What follows a level: play a level next, nothing, or the first screen of a chain of interstitial
// screens (new awards, room score, end of game) whose last `next` is a level or nothing.

#include "menus/catalogue/level_index_path.h"

#include <memory>
#include <utility>
#include <variant>

class GameTransitionViewControllerTarget;

class GameTransitionResult {
public:
    /// Nothing follows: the presenter goes back.
    GameTransitionResult() = default;
    GameTransitionResult(std::nullopt_t) {}
    GameTransitionResult(LevelIndexPath level) : m_value(level) {}
    GameTransitionResult(OptionalLevelIndexPath level) {
        if (level)
            m_value = *level;
    }
    /// A null screen is nothing.
    GameTransitionResult(std::shared_ptr<GameTransitionViewControllerTarget> screen) {
        if (screen)
            m_value = std::move(screen);
    }

    bool isNone() const { return m_value.index() == 0; }
    bool isLevel() const { return m_value.index() == 1; }
    bool isScreen() const { return m_value.index() == 2; }

    /// The level to play, or none when this is no level.
    OptionalLevelIndexPath level() const {
        if (const LevelIndexPath* path = std::get_if<1>(&m_value))
            return *path;
        return std::nullopt;
    }
    /// The first screen of the chain, or null when this is no screen.
    std::shared_ptr<GameTransitionViewControllerTarget> screen() const {
        if (const auto* screen = std::get_if<2>(&m_value))
            return *screen;
        return nullptr;
    }

private:
    std::variant<std::monostate, LevelIndexPath, std::shared_ptr<GameTransitionViewControllerTarget>> m_value;
};
