#pragma once
// Several catalogue sources seen as one room list: the rooms of the first source, then those of the
// second, and so on. Derived rules come from LevelDataSource and so see the whole list.

#include "menus/catalogue/level_data_source.h"

#include <vector>

class CompositeLevelDataSource : public LevelDataSource {
public:
    /// With exactly one source every operation goes straight to it.
    explicit CompositeLevelDataSource(std::vector<LevelDataSource::Ptr> sources);

    unsigned roomCount() const override;
    unsigned numberOfCompletedRooms() const override;
    unsigned parScoreForRoom(unsigned room) const override;
    bool roomCountsTowardsTotalScore(unsigned room) const override;
    bool roomCountsTowardsGameComplete(unsigned room) const override;
    std::string levelNumberDescription(unsigned level, unsigned room) const override;
    std::string localizedRoomName(unsigned room) const override;
    std::string roomId(unsigned room) const override;
    std::shared_ptr<platform::ui::Image> roomLogo(unsigned room) const override;
    std::string levelPath(unsigned level, unsigned room) const override;
    std::string localizedLevelName(unsigned level, unsigned room) const override;
    std::string levelName(unsigned level, unsigned room) const override;
    std::string labelForLockedRoom(unsigned room) const override;
    bool roomIsUnlocked(unsigned room) const override;
    std::optional<int> leaderboardIndexForRoom(unsigned room) const override;
    bool roomHasLeaderboard(unsigned room) const override;
    unsigned levelCountForRoom(unsigned room) const override;

private:
    /// The source holding the room and the room's index within it; null when no source holds it.
    const LevelDataSource* sourceFor(unsigned room, unsigned& local) const;
    /// The holding source's answer for its own room index; `missing` when no source holds the room.
    template <class Result, class Call> Result forwardRoom(unsigned room, Result missing, Call call) const {
        unsigned local = 0;
        const LevelDataSource* source = sourceFor(room, local);
        return source ? Result(call(*source, local)) : missing;
    }

    std::vector<LevelDataSource::Ptr> m_sources; ///< used when there is not exactly one source
    LevelDataSource::Ptr m_singleSourceOverride; ///< the source when exactly one was given
};
