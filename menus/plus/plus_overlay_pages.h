#pragma once
// The game's own pages in the network's overlay: the awards page over an award list and the
// leaderboards page over the level catalogue, for the overlay's awards and leaderboards paths. A single
// leaderboard stays the overlay's own page. The overlay reaches them through the screen routes.

#include "platform/ui/geometry.h"

#include <memory>
#include <string>

namespace platform::ui {
class View;
}
class LevelDataSource;
class Awards;

/// The game's page for the overlay's `path` inside `frame`; null where the overlay shows its own.
std::shared_ptr<platform::ui::View> plusOverlayPage(const std::string& path, const platform::ui::Rect& frame,
                                                    const LevelDataSource& levelData, const Awards& awards);
