#include "menus/plus/plus_overlay_pages.h"

#include "menus/catalogue/level_data_source.h"
#include "menus/plus/plus_awards_page.h"
#include "menus/plus/plus_leaderboards_page.h"
#include "menus/progression/awards.h"
#include "online/plus/kit_ui.h"

namespace ui = platform::ui;

std::shared_ptr<ui::View> plusOverlayPage(const std::string& path, const ui::Rect& frame,
                                          const LevelDataSource& levelData, const Awards& awards) {
    if (path.starts_with(plus::achievementsPath()))
        return std::make_shared<PlusAwardsPage>(frame, awards);
    // Exactly the overview: a path with a leaderboard's number is longer and stays the kit's page.
    if (path == plus::leaderboardsPath())
        return PlusLeaderboardsPage::make(frame, levelData);
    return nullptr;
}
