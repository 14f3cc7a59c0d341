#pragma once
// The two sides of a chain of interstitial screens: a screen in the chain
// (GameTransitionViewControllerTarget: new awards, room score, game over, end credits, the network
// introduction) and whoever presents it (GameTransitionViewControllerDelegate: the game screen, the
// level select, the main menu and its ragdoll).
//
// Presenting a result: a level is played; a screen gets the presenter as its transition delegate and a
// background image and is shown on top; nothing means the presenter goes back. A screen that is done
// calls transitionViewControllerFinished(itself, its next) once; the presenter removes it and presents
// `next`, handing the finished screen's background image on to a following screen.

#include "menus/progression/game_transition_result.h"

#include <memory>

namespace platform::ui {
class Image;
class ViewController;
} // namespace platform::ui

class GameTransitionViewControllerTarget;

class GameTransitionViewControllerDelegate {
public:
    virtual ~GameTransitionViewControllerDelegate() = default;
    /// `screen` is done; present `next` in its place.
    virtual void transitionViewControllerFinished(GameTransitionViewControllerTarget& screen,
                                                  GameTransitionResult next) = 0;
};

/// Mixed into a screen class (beside platform::ui::ViewController). Holds the three properties every
/// chained screen has.
class GameTransitionViewControllerTarget {
public:
    virtual ~GameTransitionViewControllerTarget() = default;

    /// The screen itself, for the presenter to push and pop.
    virtual std::shared_ptr<platform::ui::ViewController> transitionViewController() = 0;

    /// What follows this screen (owned). A screen that hands over to a screen of its own (the end movie
    /// to its credits) answers that one and passes what is set on to it.
    virtual const GameTransitionResult& next() const { return m_next; }
    virtual void setNext(GameTransitionResult next) { m_next = std::move(next); }

    /// Who presents the screen (not owned: a screen never keeps its presenter alive).
    std::shared_ptr<GameTransitionViewControllerDelegate> transitionDelegate() const {
        return m_transitionDelegate.lock();
    }
    void setTransitionDelegate(std::weak_ptr<GameTransitionViewControllerDelegate> delegate) {
        m_transitionDelegate = std::move(delegate);
    }

    /// The picture behind the screen, normally a screenshot of what it covers. A screen that draws the
    /// game itself answers a picture of its own view instead and ignores what is set.
    virtual std::shared_ptr<platform::ui::Image> backgroundImage() const { return m_backgroundImage; }
    virtual void setBackgroundImage(std::shared_ptr<platform::ui::Image> image) {
        m_backgroundImage = std::move(image);
    }

private:
    GameTransitionResult m_next;
    std::weak_ptr<GameTransitionViewControllerDelegate> m_transitionDelegate;
    std::shared_ptr<platform::ui::Image> m_backgroundImage;
};
