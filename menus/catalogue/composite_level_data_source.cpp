/*
 * Joins several sources into one room list by translating a list-wide room index into a source and
 * an index within it. Questions about one room go through forwardRoom, which asks sourceFor for
 * that pair and calls the same method on the source found, or returns a fixed fallback. Counts are
 * summed over the sources instead. Nothing is cached, so each answer follows the sources' current
 * room counts.
 */
#include "menus/catalogue/composite_level_data_source.h"

#include "platform/ui/image.h"

// Exactly one of the two members is filled, depending on the number of sources. An empty list
// leaves m_sources empty, so the catalogue has no rooms and look-ups give their fallbacks.
CompositeLevelDataSource::CompositeLevelDataSource(std::vector<LevelDataSource::Ptr> sources) {
    if (sources.size() == 1)
        m_singleSourceOverride = std::move(sources.front());
    else
        m_sources = std::move(sources);
}

// Walks the sources while `before` counts the rooms already passed. With sources of 3 and 2 rooms,
// room 4 fails 4 - 0 < 3, then passes 4 - 3 < 2 and becomes room 1 of the second source; room 5 is
// in neither and gives null. A source without rooms is passed over, since no difference is below
// 0.
const LevelDataSource* CompositeLevelDataSource::sourceFor(unsigned room, unsigned& local) const {
    if (m_singleSourceOverride) {
        // The index goes through unchecked, so for a room out of range the lone source's own
        // answer applies, not the fallback of forwardRoom.
        local = room;
        return m_singleSourceOverride.get();
    }
    unsigned before = 0;
    for (const LevelDataSource::Ptr& source : m_sources) {
        const unsigned rooms = source->roomCount();
        if (room - before < rooms) { // room >= before holds here, so no wrap
            local = room - before;
            return source.get();
        }
        // Subtracting `before` in the next round cannot wrap: the failed test means the room index
        // is at least the new sum.
        before += rooms;
    }
    return nullptr;
}

unsigned CompositeLevelDataSource::roomCount() const {
    if (m_singleSourceOverride)
        return m_singleSourceOverride->roomCount();
    unsigned count = 0;
    for (const LevelDataSource::Ptr& source : m_sources)
        count += source->roomCount();
    return count;
}

unsigned CompositeLevelDataSource::numberOfCompletedRooms() const {
    if (m_singleSourceOverride)
        return m_singleSourceOverride->numberOfCompletedRooms();
    // Summed here because the inherited answer is a constant 0, whatever the sources report.
    unsigned count = 0;
    for (const LevelDataSource::Ptr& source : m_sources)
        count += source->numberOfCompletedRooms();
    return count;
}

unsigned CompositeLevelDataSource::parScoreForRoom(unsigned room) const {
    return forwardRoom(room, 0u, [](const LevelDataSource& source, unsigned local) {
        return source.parScoreForRoom(local);
    });
}

bool CompositeLevelDataSource::roomCountsTowardsTotalScore(unsigned room) const {
    return forwardRoom(room, true, [](const LevelDataSource& source, unsigned local) {
        return source.roomCountsTowardsTotalScore(local);
    });
}

bool CompositeLevelDataSource::roomCountsTowardsGameComplete(unsigned room) const {
    // The fallback true equals the base class answer. gameIsComplete and isLastLevel reach this
    // with indices below roomCount, so they get a source's own answer.
    return forwardRoom(room, true, [](const LevelDataSource& source, unsigned local) {
        return source.roomCountsTowardsGameComplete(local);
    });
}

std::string CompositeLevelDataSource::levelNumberDescription(unsigned level, unsigned room) const {
    // Capturing `level` by reference is fine because forwardRoom runs the call before it returns.
    // A room that no source holds gives "", not the base class's numbered text.
    return forwardRoom(room, std::string(), [&](const LevelDataSource& source, unsigned local) {
        return source.levelNumberDescription(level, local);
    });
}

std::string CompositeLevelDataSource::localizedRoomName(unsigned room) const {
    return forwardRoom(room, std::string(), [](const LevelDataSource& source, unsigned local) {
        return source.localizedRoomName(local);
    });
}

std::string CompositeLevelDataSource::roomId(unsigned room) const {
    // The fallback is "", unlike the base class's "default_room_id", so an index outside the list
    // does not pass for a room with that default id.
    return forwardRoom(room, std::string(),
                       [](const LevelDataSource& source, unsigned local) { return source.roomId(local); });
}

std::shared_ptr<platform::ui::Image> CompositeLevelDataSource::roomLogo(unsigned room) const {
    // A room outside the list gets null; the default title picture appears when the holding source
    // itself inherits the base roomLogo.
    return forwardRoom(room, std::shared_ptr<platform::ui::Image>(),
                       [](const LevelDataSource& source, unsigned local) { return source.roomLogo(local); });
}

std::string CompositeLevelDataSource::levelPath(unsigned level, unsigned room) const {
    return forwardRoom(room, std::string(), [&](const LevelDataSource& source, unsigned local) {
        return source.levelPath(level, local);
    });
}

std::string CompositeLevelDataSource::localizedLevelName(unsigned level, unsigned room) const {
    return forwardRoom(room, std::string(), [&](const LevelDataSource& source, unsigned local) {
        return source.localizedLevelName(level, local);
    });
}

std::string CompositeLevelDataSource::levelName(unsigned level, unsigned room) const {
    return forwardRoom(room, std::string(), [&](const LevelDataSource& source, unsigned local) {
        return source.levelName(level, local);
    });
}

std::string CompositeLevelDataSource::labelForLockedRoom(unsigned room) const {
    return forwardRoom(room, std::string(), [](const LevelDataSource& source, unsigned local) {
        return source.labelForLockedRoom(local);
    });
}

bool CompositeLevelDataSource::roomIsUnlocked(unsigned room) const {
    return forwardRoom(room, true, [](const LevelDataSource& source, unsigned local) {
        return source.roomIsUnlocked(local);
    });
}

std::optional<int> CompositeLevelDataSource::leaderboardIndexForRoom(unsigned room) const {
    return forwardRoom(room, std::optional<int>(), [](const LevelDataSource& source, unsigned local) {
        return source.leaderboardIndexForRoom(local);
    });
}

bool CompositeLevelDataSource::roomHasLeaderboard(unsigned room) const {
    return forwardRoom(room, false, [](const LevelDataSource& source, unsigned local) {
        return source.roomHasLeaderboard(local);
    });
}

unsigned CompositeLevelDataSource::levelCountForRoom(unsigned room) const {
    // With the fallback 0, loops over the levels of a room outside the list do not run.
    return forwardRoom(room, 0u, [](const LevelDataSource& source, unsigned local) {
        return source.levelCountForRoom(local);
    });
}
