#pragma once
// The game's own pages in the network's overlay: the awards page (the shared award list) and the
// leaderboards page over the level catalogue, registered with the kit's user interface for the
// overlay's awards and leaderboards paths. A single leaderboard stays the overlay's own page.

#include <memory>

class LevelDataSource;
class Awards;

/// Registers both pages with `plus::KitUI::shared()`. The catalogue is held weakly: once it has gone
/// the overlay shows its own pages again. `awards` must outlive the registration (null: the game's).
void registerPlusOverlayPages(std::weak_ptr<const LevelDataSource> levelData, const Awards* awards = nullptr);
