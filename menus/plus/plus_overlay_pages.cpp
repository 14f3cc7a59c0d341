#include "menus/plus/plus_overlay_pages.h"

#include "menus/catalogue/level_data_source.h"
#include "menus/plus/plus_awards_page.h"
#include "menus/plus/plus_leaderboards_page.h"
#include "menus/progression/awards.h"
#include "online/plus/kit_ui.h"

namespace ui = platform::ui;

void registerPlusOverlayPages(std::weak_ptr<const LevelDataSource> levelData, const Awards* awards) {
    plus::KitUI& kit = plus::KitUI::shared();
    kit.registerPage(plus::achievementsPath(), [awards](const std::string&, const ui::Rect& frame) {
        return std::make_shared<PlusAwardsPage>(frame, awards ? *awards : Awards::sharedAwards());
    });
    // Exactly the overview: a path with a leaderboard's number is longer and stays the kit's page.
    kit.registerPage(plus::leaderboardsPath(),
                     [levelData](const std::string& path, const ui::Rect& frame) -> std::shared_ptr<ui::View> {
                         auto catalogue = levelData.lock();
                         if (path != plus::leaderboardsPath() || !catalogue)
                             return nullptr;
                         return PlusLeaderboardsPage::make(frame, *catalogue);
                     });
}
