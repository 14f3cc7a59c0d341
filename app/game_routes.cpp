/*
 * Fills a table of callables that create screens, recognise them or pass posts on to the online
 * services. No lambda here captures anything, so the table holds no screen or level data of its
 * own: whoever calls a route passes in what the screen needs. Screens are created when a route is
 * called, not while the table is built. Two screen classes serve two routes each, and the route
 * decides which of their navigation buttons is hidden.
 */
#include "app/game_routes.h"

#include "menus/about/about_view_controller.h"
#include "menus/ending/credits_game_menu_view_controller.h"
#include "menus/ending/game_over_credits_view_controller.h"
#include "menus/ending/game_over_view_controller.h"
#include "menus/game/game_menu_view_controller.h"
#include "menus/game/game_view_controller.h"
#include "menus/level_select/level_select_view_controller.h"
#include "menus/main_menu/main_menu_view_controller.h"
#include "menus/new_awards/new_awards_view_controller.h"
#include "menus/options/options_view_controller.h"
#include "menus/plus/plus_overlay_pages.h"
#include "menus/plus/plus_virgin_view_controller.h"
#include "menus/progression/awards.h"
#include "menus/room_score/room_score_view_controller.h"
#include "online/facebook/facebook_application_addon.h"
#include "online/library/vantrel_library_application_addon.h"
#include "online/library/vantrel_library_view_controller.h"
#include "online/twitter/twitter_application_addon.h"

namespace ui = platform::ui;

namespace {

// Gives the screen's animation interface if it is a T, and null otherwise. The cast goes to T
// first and the result then converts to its CustomAnimationSupport base, so another screen that
// also has that interface still yields null. The pointer does not own the screen and must not
// outlive it.
template <class T> CustomAnimationSupport* asKind(ui::ViewController& screen) {
    return dynamic_cast<T*>(&screen);
}

} // namespace

ScreenRoutes gameRoutes() {
    ScreenRoutes routes;
    routes.mainMenu = [](LevelDataSource::Ptr levelData) {
        // The network overlay's awards and leaderboards pages show the game over the same catalogue.
        ScreenRoutes::serveOverlayPages(levelData);
        // The pointer is moved only here because the call above still needs it; swapping the two
        // would hand the overlay a moved-from pointer.
        return MainMenuViewController::create(std::move(levelData));
    };
    routes.asMainMenu = asKind<MainMenuViewController>;
    routes.asLevelSelect = asKind<LevelSelectViewController>;
    // Only a yes or no is needed here, so this takes a const screen and does not go through
    // asKind. A class derived from GameViewController would also count.
    routes.isGameScreen = [](const ui::ViewController& screen) {
        return dynamic_cast<const GameViewController*>(&screen) != nullptr;
    };

    routes.levelSelect = [](LevelDataSource::Ptr levelData, bool startImmediately) {
        return LevelSelectViewController::create(std::move(levelData), startImmediately);
    };
    routes.game = [](LevelIndexPath level, LevelDataSource::Ptr levelData) {
        return GameViewController::create(level, std::move(levelData));
    };
    routes.about = [] { return AboutViewController::create(); };
    routes.options = [](ui::Image::Ptr background) {
        auto options = OptionsViewController::create();
        // Without a picture the setter is skipped, and the screen keeps the background it was
        // created with.
        if (background)
            options->setBackgroundImage(std::move(background));
        return options;
    };
    routes.gameLibrary = [] { return VantrelLibraryViewController::create(); };
    // The add-on is asked on each call, so the count is the one it reports at that moment.
    routes.newGamesCount = [] { return VantrelLibraryApplicationAddon::sharedAddon()->newContentCount(); };
    routes.ragdollAward = [](const std::vector<unsigned>& awards) {
        auto screen = NewAwardsViewController::create(awards);
        // The same screen class as in newAwards, which hides the back button instead; a change to
        // the class affects both routes.
        screen->setNextButtonHidden(true);
        return screen;
    };

    routes.roomDetails = [](LevelDataSource::Ptr levelData, unsigned room) {
        auto screen = RoomScoreViewController::create(std::move(levelData), room);
        screen->setNextButtonHidden(true);
        return screen;
    };

    routes.pauseMenu = [](OptionalLevelIndexPath current, OptionalLevelIndexPath next,
                          LevelDataSource::Ptr levelData) {
        return GameMenuViewController::create(current, next, std::move(levelData));
    };
    routes.networkIntroduction = [] { return PlusVirginViewController::create(); };

    routes.newAwards = [](const std::vector<unsigned>& awards) {
        auto screen = NewAwardsViewController::create(awards);
        screen->setBackButtonHidden(true);
        return screen;
    };
    routes.roomScore = [](LevelDataSource::Ptr levelData, unsigned room) {
        auto screen = RoomScoreViewController::create(std::move(levelData), room);
        screen->setBackButtonHidden(true);
        return screen;
    };
    routes.gameOver = [] { return GameOverViewController::create(); };
    routes.credits = [] { return GameOverCreditsViewController::create(); };
    // The stated return type converts the credits menu to a pointer to its base class, so callers
    // handle it like the pause menu.
    routes.creditsMenu = [](LevelDataSource::Ptr credits) -> std::shared_ptr<GameMenuViewController> {
        return CreditsGameMenuViewController::create(std::move(credits));
    };

    routes.overlayPage = [](const std::string& path, const ui::Rect& frame,
                            const LevelDataSource& levelData) {
        return plusOverlayPage(path, frame, levelData, Awards::sharedAwards());
    };

    // Each service says itself when it is not set up in the settings.
    routes.publishFeedStory = [](const FacebookStory& story) {
        // The shared add-on is looked up when a story is posted, so building the table does not
        // touch the service.
        FacebookApplicationAddon::sharedAddon()->publishFeedStory(story);
    };
    routes.publishTweet = [](const std::string& text, const std::string& suffixUrl) {
        TwitterApplicationAddon::sharedAddon()->publishTweet(text, suffixUrl);
    };
    return routes;
}
