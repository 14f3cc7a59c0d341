#pragma once
// The one table through which a screen opens another screen, the after-level chains get theirs, and the
// screens reach the online services they hand posts to. The program fills it (app/game_routes.h: the
// one place that knows every screen) and its application controller installs it for its life; a test
// installs its own (`ScreenRoutes::Installed`) with the routes it watches. A route left empty opens
// nothing, and the step that needs it is left out: the screen stays usable.

#include "menus/catalogue/level_data_source.h"
#include "menus/catalogue/level_index_path.h"
#include "online/facebook/facebook_story.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {
class View;
class ViewController;
} // namespace platform::ui
class CustomAnimationSupport;
class GameMenuViewController;
class GameOverCreditsViewController;
class GameTransitionViewControllerTarget;

struct ScreenRoutes {
    using Screen = std::shared_ptr<platform::ui::ViewController>;
    /// A screen of an after-level chain (it reports to the game screen when it is done).
    using ChainScreen = std::shared_ptr<GameTransitionViewControllerTarget>;
    /// The screen's sliding contents when it is a screen of that kind; null otherwise.
    using Kind = std::function<CustomAnimationSupport*(platform::ui::ViewController&)>;

    // Start-up and the stack.
    /// The main menu over the catalogue.
    std::function<Screen(LevelDataSource::Ptr levelData)> mainMenu;
    /// Main menus and level selects on the stack: logouts and the pause menu walk back to them.
    Kind asMainMenu;
    Kind asLevelSelect;
    /// Whether a screen plays levels on the game view.
    std::function<bool(const platform::ui::ViewController&)> isGameScreen;

    // From the main menu.
    /// A level select over the catalogue; `startImmediately` starts the last level at once.
    std::function<Screen(LevelDataSource::Ptr levelData, bool startImmediately)> levelSelect;
    /// A game screen playing `level` of the catalogue (the level select opens it too).
    std::function<Screen(LevelIndexPath level, LevelDataSource::Ptr levelData)> game;
    std::function<Screen()> about;
    /// The options over `background` (the paused game's picture; null from the main menu).
    std::function<Screen(platform::ui::Image::Ptr background)> options;
    /// The game library (More Games), and how many new games its last update brought.
    std::function<Screen()> gameLibrary;
    std::function<std::optional<int>()> newGamesCount;
    /// The award screen of the menu's ragdoll: back button shown, next button hidden.
    std::function<ChainScreen(const std::vector<unsigned>& awards)> ragdollAward;

    // From the level select.
    /// A room's score screen opened from its header: back button shown, next button hidden.
    std::function<ChainScreen(LevelDataSource::Ptr levelData, unsigned room)> roomDetails;

    // From the game screen.
    /// The pause menu for the current level; `next` is where skipping leads (none disables Skip Level).
    std::function<std::shared_ptr<GameMenuViewController>(
        OptionalLevelIndexPath current, OptionalLevelIndexPath next, LevelDataSource::Ptr levelData)>
        pauseMenu;
    /// The network's introduction, put second in a chain for a player who has never seen it.
    std::function<ChainScreen()> networkIntroduction;

    // The after-level chains (their back buttons hidden).
    std::function<ChainScreen(const std::vector<unsigned>& awards)> newAwards;
    std::function<ChainScreen(LevelDataSource::Ptr levelData, unsigned room)> roomScore;
    /// The end of the game: the end movie, then the credits (also replayed from the level select).
    std::function<ChainScreen()> gameOver;

    // From the ending.
    /// The playable credits the end movie hands over to (empty: the ending leads straight on).
    std::function<std::shared_ptr<GameOverCreditsViewController>()> credits;
    /// The credits' own pause menu over the credits' catalogue.
    std::function<std::shared_ptr<GameMenuViewController>(LevelDataSource::Ptr credits)> creditsMenu;

    // The network's overlay.
    /// The game's page for an overlay path, over the catalogue; null leaves the overlay its own page.
    std::function<std::shared_ptr<platform::ui::View>(
        const std::string& path, const platform::ui::Rect& frame, const LevelDataSource& levelData)>
        overlayPage;

    // What the screens hand to the online services.
    std::function<void(const FacebookStory& story)> publishFeedStory;
    std::function<void(const std::string& text, const std::string& suffixUrl)> publishTweet;

    /// The table installed now; an empty one when none is.
    static const ScreenRoutes& current();

    /// Puts the network's introduction second in the chain that starts at `first` (its next becomes
    /// what followed `first`); nothing happens without the route.
    void introduceNetwork(const ChainScreen& first) const;

    /// Points the network overlay's game pages at the installed table's `overlayPage`, over `levelData`
    /// (held weakly: once it has gone, the overlay shows its own pages again).
    static void serveOverlayPages(std::weak_ptr<const LevelDataSource> levelData);

    /// Installs a table for its own life (below).
    class Installed;
};

/// Installs a table for its own life; the one installed before comes back after it. Main thread only.
class ScreenRoutes::Installed {
public:
    explicit Installed(ScreenRoutes routes);
    ~Installed();
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;
    /// The installed table; changes show to the screens at once.
    ScreenRoutes& routes() { return m_routes; }
    const ScreenRoutes& routes() const { return m_routes; }

private:
    ScreenRoutes m_routes;
    const ScreenRoutes* m_previous;
};
