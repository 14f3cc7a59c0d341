#include "app/zandoro2_screens.h"

#include "menus/ending/game_over_view_controller.h"
#include "menus/game/game_screens.h"
#include "menus/game/game_view_controller.h"
#include "menus/level_select/level_select_screens.h"
#include "menus/level_select/level_select_view_controller.h"
#include "menus/main_menu/main_menu_screens.h"
#include "menus/main_menu/main_menu_view_controller.h"
#include "menus/new_awards/new_awards_view_controller.h"
#include "menus/options/options_view_controller.h"
#include "menus/plus/plus_overlay_pages.h"
#include "menus/plus/plus_virgin_view_controller.h"
#include "menus/progression/transition_screen_factory.h"
#include "online/library/vantrel_library_application_addon.h"
#include "online/library/vantrel_library_view_controller.h"
#include "menus/progression/transition_screen_factory.h"
#include "menus/room_score/room_score_view_controller.h"
#include "menus/room_score/social_posts.h"
#include "online/facebook/facebook_application_addon.h"
#include "online/twitter/twitter_application_addon.h"

namespace ui = platform::ui;

void installZandoro2Screens(Zandoro2ApplicationController::Parts& parts) {
    auto isMainMenu = [](const ui::ViewController& screen) {
        return dynamic_cast<const MainMenuViewController*>(&screen) != nullptr;
    };
    parts.makeMainMenu = [](std::shared_ptr<LevelDataSource> levelData) {
        // The network overlay's awards and leaderboards pages show the game over the same catalogue.
        registerPlusOverlayPages(levelData);
        return MainMenuViewController::create(std::move(levelData));
    };
    parts.isMainMenu = isMainMenu;
    parts.isGameScreen = [](const ui::ViewController& screen) {
        return dynamic_cast<const GameViewController*>(&screen) != nullptr;
    };

    // What the main menu opens. The new-awards screen installs its maker here as it joins the program;
    // until then the menu opens nothing for it.
    MainMenuScreens& menu = MainMenuScreens::installed();
    menu.gameLibrary = [] { return VantrelLibraryViewController::create(); };
    menu.newGamesCount = [] { return VantrelLibraryApplicationAddon::sharedAddon()->newContentCount(); };
    menu.levelSelect = [](LevelDataSource::Ptr levelData, bool startImmediately) {
        return LevelSelectViewController::create(std::move(levelData), startImmediately);
    };
    menu.game = [](LevelIndexPath level, LevelDataSource::Ptr levelData) {
        return GameViewController::create(level, std::move(levelData));
    };
    // The level select plays its levels on the game screen too.
    LevelSelectScreens::installed().game = [](LevelIndexPath level, LevelDataSource::Ptr levelData) {
        return GameViewController::create(level, std::move(levelData));
    };

    // The screens chained after a level: new awards and the room's score, their back buttons hidden. The
    // level select opens a room's score with its back button and without next; the main menu's ragdoll
    // shows its award with the back button and without next.
    TransitionScreenFactory& chain = TransitionScreenFactory::installed();
    chain.newAwards = [](const std::vector<unsigned>& awards) {
        auto screen = NewAwardsViewController::create(awards);
        screen->setBackButtonHidden(true);
        return screen;
    };
    chain.roomScore = [](LevelDataSource::Ptr levelData, unsigned room) {
        auto screen = RoomScoreViewController::create(std::move(levelData), room);
        screen->setBackButtonHidden(true);
        return screen;
    };
    LevelSelectScreens::installed().roomDetails = [](LevelDataSource::Ptr levelData, unsigned room) {
        auto screen = RoomScoreViewController::create(std::move(levelData), room);
        screen->setNextButtonHidden(true);
        return screen;
    };
    menu.newAwards = [](const std::vector<unsigned>& awards) {
        auto screen = NewAwardsViewController::create(awards);
        screen->setNextButtonHidden(true);
        return screen;
    };

    // What the pause menu opens and looks for.
    GameScreens& game = GameScreens::installed();
    game.options = [](ui::Image::Ptr background) {
        auto options = OptionsViewController::create();
        options->setBackgroundImage(std::move(background));
        return options;
    };
    game.networkIntroduction = [] { return PlusVirginViewController::create(); };
    game.isMainMenu = isMainMenu;
    game.isLevelSelect = [](const ui::ViewController& screen) {
        return dynamic_cast<const LevelSelectViewController*>(&screen) != nullptr;
    };

    // The end of the game: after the level that completes it, and replayed from the level select.
    TransitionScreenFactory::installed().gameOver = [] { return GameOverViewController::create(); };

    // Posting from the room score and new awards screens: the Facebook and Twitter add-ons (each says
    // itself when its service is not set up in the settings).
    SocialPosting& posting = SocialPosting::installed();
    posting.publishFeedStory = [](const FacebookStory& story) { FacebookApplicationAddon::sharedAddon()->publishFeedStory(story); };
    posting.publishTweet = [](const std::string& text, const std::string& suffixURL) {
        TwitterApplicationAddon::sharedAddon()->publishTweet(text, suffixURL);
    };
}
