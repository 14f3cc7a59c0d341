/*
 * Serves rooms from a vector, so catalogue rules can be tested without bundles on disk. It
 * overrides just the primitive questions and the count of completed rooms; scores, completion and
 * look-ups stay with LevelDataSource, which calls back into these overrides and reads the player's
 * store.
 */
#pragma once
// An in-memory catalogue source: rooms with ids and level names, each with a leaderboard, counting the
// unlock questions asked.

#include "menus/catalogue/level_data_source.h"

#include <string>
#include <vector>

namespace catalogue_test {

struct FakeRoom {
    std::string id;
    std::vector<std::string> levels;
    bool counts = true; ///< towards the total score and game completion
    bool unlocked = true;
};

class FakeLevelDataSource : public LevelDataSource {
public:
    explicit FakeLevelDataSource(std::vector<FakeRoom> rooms) : m_rooms(std::move(rooms)) {}

    unsigned roomCount() const override { return unsigned(m_rooms.size()); }
    // at() throws on a room or level that does not exist, so a wrong number fails the test instead
    // of reading past the vector.
    unsigned levelCountForRoom(unsigned room) const override {
        return unsigned(m_rooms.at(room).levels.size());
    }
    std::string levelName(unsigned level, unsigned room) const override {
        return m_rooms.at(room).levels.at(level);
    }
    std::string levelPath(unsigned level, unsigned room) const override {
        return "/levels/" + levelName(level, room) + ".lvl";
    }
    std::string roomId(unsigned room) const override { return m_rooms.at(room).id; }
    bool roomCountsTowardsGameComplete(unsigned room) const override { return m_rooms.at(room).counts; }
    bool roomCountsTowardsTotalScore(unsigned room) const override { return m_rooms.at(room).counts; }
    bool roomIsUnlocked(unsigned room) const override {
        ++unlockQuestions;
        return m_rooms.at(room).unlocked;
    }
    // The par differs by room, so the answer reveals which number this source was asked about: 10
    // for room 0, 11 for room 1.
    unsigned parScoreForRoom(unsigned room) const override { return 10 + room; }
    bool roomHasLeaderboard(unsigned) const override { return true; }
    // Counted anew on each call, so it follows the store at once and any stale number comes from a
    // cache above.
    unsigned numberOfCompletedRooms() const override {
        unsigned complete = 0;
        for (unsigned room = 0; room < roomCount(); ++room)
            complete += roomIsComplete(room) ? 1 : 0;
        return complete;
    }

    std::vector<FakeRoom> m_rooms;
    // Mutable because the question it counts is a const method.
    mutable int unlockQuestions = 0;
};

} // namespace catalogue_test
