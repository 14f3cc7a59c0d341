#pragma once
// What the screens may read of the running game and the operations through which they change it. The
// screens never write the game's fields: the level to play, its best score and the backdrop of a screen
// that borrows the game view go through here, and each operation publishes the game's own event, so
// that everyone else who listens to the game hears it as before.

#include "core/event.h"

#include <optional>
#include <string>

namespace image {
class Image;
}

namespace zd2 {

class PlayedGame {
public:
    virtual ~PlayedGame() = default;

    // Reading.
    /// The level the game holds ("Untitled" when none).
    virtual std::string levelName() const = 0;
    /// Whether the last level load failed (see Game::levelLoadFailed).
    virtual bool levelLoadFailed() const = 0;
    /// Ragdolls fired in the level being played: its score (fewer is better).
    virtual int ragdollsFired() const = 0;
    /// The level's title (or `text`) rendered in the game's title font; valid until the next call.
    virtual const image::Image& titleImage(const char* text) const = 0;
    virtual const image::Image& titleImageWithPrefix(const char* prefix) const = 0;

    // Playing a level.
    /// Stops play, loads the level file at `path`, shows `bestScore` (0: none) on the HUD.
    virtual void loadLevel(const std::string& path, int bestScore) = 0;
    /// Starts the loaded level's intro.
    virtual void startLevel() = 0;
    /// Stops play and loads the level at `path` again, playing at once (the HUD's reset) unless the load
    /// failed.
    virtual void restartLevel(const std::string& path) = 0;
    /// Clears the level.
    virtual void clearLevel() = 0;

    // The game view under a screen that borrows it.
    /// Nothing of the last level's backdrop shows through the next one's transition.
    virtual void forgetLastBackdrop() = 0;
    /// A plain white backdrop with nothing of the last level's behind it, the HUD hidden.
    virtual void showBlankBackdrop() = 0;
    /// The credits' backdrop: black over white, with no best score on the HUD.
    virtual void showCreditsBackdrop() = 0;

    // What the game tells the screen on top.
    virtual const evt::Event<void>& menuButtonEvent() const = 0;
    virtual const evt::Event<void>& resetButtonEvent() const = 0;
    virtual const evt::Event<void>& levelCompleteEvent() const = 0;
    virtual const evt::Event<void>& levelRemovedEvent() const = 0;
    /// The level's script went past its limits while it played: the level is gone (levelLoadFailed).
    virtual const evt::Event<void>& levelFailedEvent() const = 0;
};

/// The running game as the screens see it.
PlayedGame& playedGame();

/// The seed the level tests play with; headless runs of the game and the runner seed every level
/// load with it, so that a level takes the tests' course there (sparks, the spin of what breaks off).
inline constexpr unsigned kHeadlessLevelSeed = 20261214;

/// A seed for the random source at every level load through `PlayedGame` (loadLevel, restartLevel);
/// none (the default): the game seeds the source once, from the time of day, when it initialises.
void setLevelSeed(std::optional<unsigned> seed);

} // namespace zd2
