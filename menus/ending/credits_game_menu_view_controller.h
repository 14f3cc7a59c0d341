#pragma once
// The pause menu of the playable credits: the credits bundle's logo, the title "Credits" while a credits
// level is loaded, and no Skip Level (the credits are played, not skipped). Continue returns to the
// same credits level; Level Select and Main Menu leave the credits.

#include "menus/game/game_menu_view_controller.h"

class CreditsGameMenuViewController : public GameMenuViewController {
public:
    using Ptr = std::shared_ptr<CreditsGameMenuViewController>;

    /// The menu over the credits' source (one room: the credits bundle).
    static Ptr create(LevelDataSource::Ptr credits);
    explicit CreditsGameMenuViewController(LevelDataSource::Ptr credits);

    /// The pause menu's view with its Skip Level hidden.
    void loadView() override;
    /// The credits bundle's logo.
    platform::ui::Image::Ptr getRoomLogoImage() override;
    /// "Credits" in the game's title font while a credits level is loaded, else the level's own name.
    platform::ui::Image::Ptr getLevelTitleImage() override;
};
