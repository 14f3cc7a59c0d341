#pragma once
// The application's catalogue: a composite that remembers the answers the menus ask for every room
// header and row (completion, unlock state, completed rooms, levels beaten within a score) and forgets
// them when the player's data changes. Forgetting only marks answers unset; nothing is recomputed until
// asked.

#include "core/event.h"
#include "menus/catalogue/composite_level_data_source.h"

#include <map>
#include <optional>
#include <vector>

namespace zd2 {
class UserData;
}

class MemoizingLevelDataSource : public CompositeLevelDataSource {
public:
    /// Subscribes to "userDataBestScoreChanged" and "userDataReloaded". Create the sources first: they
    /// subscribe to the same events and so drop their own caches before this one does.
    explicit MemoizingLevelDataSource(std::vector<LevelDataSource::Ptr> sources);
    ~MemoizingLevelDataSource() override;

    /// Asks every room's completion and unlock state, then the completed-room count, so that the first
    /// screen finds them cached.
    void primeCache();

    bool roomIsComplete(unsigned room) const override;
    bool roomIsUnlocked(unsigned room) const override;
    unsigned numberOfCompletedRooms() const override;
    unsigned countLevelsBeatenWithScore(int limit) const override;

    /// A level's best score improved: its room's completion, every room's unlock state, the completed
    /// rooms and the score counts are forgotten.
    void onBestScoreChanged(const std::pair<std::string, std::string>& level);
    /// The player's data was replaced: everything is forgotten.
    void onUserDataReloaded();

private:
    void setupCaches();
    void removeCaches();

    mutable std::vector<std::optional<bool>> m_roomIsCompleteCache; ///< one entry per room
    mutable std::vector<std::optional<bool>> m_roomisUnlockedCache; ///< one entry per room
    mutable std::optional<unsigned> m_numberOfCompletedRooms;
    mutable std::map<int, unsigned> m_levelsBeatenWithScore; ///< score limit -> level count
    evt::Subscription m_bestScoreSubscription;
    evt::Subscription m_reloadSubscription;
};
