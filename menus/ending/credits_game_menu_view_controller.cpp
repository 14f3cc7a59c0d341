/*
 * Adapts the pause menu to the playable credits by replacing its two pictures and hiding one
 * button, while the taps, flights and pops stay those of the base class.
 */
#include "menus/ending/credits_game_menu_view_controller.h"

#include "gameplay/played_game.h"
#include "platform/localization.h"

namespace ui = platform::ui;

CreditsGameMenuViewController::Ptr CreditsGameMenuViewController::create(LevelDataSource::Ptr credits) {
    return std::make_shared<CreditsGameMenuViewController>(std::move(credits));
}

// With no current level the base menu ignores a skip and has no room to take a logo from, hence
// the fixed room 0 below.
CreditsGameMenuViewController::CreditsGameMenuViewController(LevelDataSource::Ptr credits)
    : GameMenuViewController(std::nullopt, std::nullopt, std::move(credits)) {}

void CreditsGameMenuViewController::loadView() {
    GameMenuViewController::loadView();
    // The button exists only once the base loadView has run.
    if (auto skip = skipButton())
        skip->setHidden(true);
}

ui::Image::Ptr CreditsGameMenuViewController::getRoomLogoImage() {
    return levelData() ? levelData()->roomLogo(0) : nullptr;
}

ui::Image::Ptr CreditsGameMenuViewController::getLevelTitleImage() {
    const zd2::PlayedGame& game = zd2::playedGame();
    // Any level name containing the word counts.
    const bool credits = game.levelName().find("Credits") != std::string::npos;
    if (!credits)
        return imageFromGameText(game.titleImage(nullptr));
    const std::string title = platform::localized("GM Credits");
    return imageFromGameText(game.titleImage(title.c_str()));
}
