/*
 * Holds the default answers of a catalogue without rooms and the rules for scores, completion and
 * look-ups that are derived from them. The rules call the virtual primitives, so a source that
 * overrides counts, ids and names gets matching totals without further code. Scores flow from the
 * stored user data through scoreForLevel into the room sums and from there into the game total.
 * Apart from the cached default title picture, no state is kept here, so each question walks the
 * rooms and levels again.
 */
#include "menus/catalogue/level_data_source.h"

#include "gameplay/user_data.h"
#include "platform/paths.h"
#include "platform/ui/image.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>
#include <string>

unsigned LevelDataSource::roomCount() const {
    return 0;
}

unsigned LevelDataSource::levelCountForRoom(unsigned) const {
    return 0;
}

bool LevelDataSource::roomHasLeaderboard(unsigned) const {
    return false;
}

std::optional<int> LevelDataSource::leaderboardIndexForRoom(unsigned) const {
    return std::nullopt;
}

bool LevelDataSource::roomIsUnlocked(unsigned) const {
    return true;
}

std::string LevelDataSource::labelForLockedRoom(unsigned) const {
    return "";
}

std::string LevelDataSource::levelName(unsigned, unsigned) const {
    return "";
}

std::string LevelDataSource::levelPath(unsigned, unsigned) const {
    return "";
}

std::string LevelDataSource::roomId(unsigned) const {
    return "default_room_id";
}

std::string LevelDataSource::localizedRoomName(unsigned) const {
    return "";
}

unsigned LevelDataSource::numberOfCompletedRooms() const {
    return 0;
}

bool LevelDataSource::roomCountsTowardsGameComplete(unsigned) const {
    return true;
}

bool LevelDataSource::roomCountsTowardsTotalScore(unsigned) const {
    return true;
}

unsigned LevelDataSource::parScoreForRoom(unsigned) const {
    return 0;
}

std::string LevelDataSource::levelNumberDescription(unsigned level, unsigned) const {
    return std::to_string(level + 1) + ".";
}

// Every header of a room without a logo of its own asks for this title, each time the list shows
// one: the picture is read once and shared for as long as something shows it.
std::shared_ptr<platform::ui::Image> LevelDataSource::roomLogo(unsigned) const {
    // Guards the three cache variables below. It is also held while the file is read, so two
    // callers cannot load the same picture at once.
    static std::mutex mutex;
    static std::string cachedPath;
    static int cachedScale = 0;
    // Weak, so the cache does not keep the picture alive: once the last user lets go, the next
    // call reads the file again.
    static std::weak_ptr<platform::ui::Image> cached;
    const std::string path = platform::resourceDir() + "/img/UI/levelselect_defaultroomtitle.png";
    const int scale = platform::ui::Image::preferredScale();
    std::lock_guard lock(mutex);
    // Path and scale together form the key; a change of either makes the cached picture unusable
    // even while it is still shown.
    if (path == cachedPath && scale == cachedScale)
        if (auto image = cached.lock())
            return image;
    auto image = platform::ui::Image::fromFile(path, scale);
    cachedPath = path;
    cachedScale = scale;
    // After a load that gave null, lock() above finds nothing, so the next call tries the file
    // again.
    cached = image;
    return image;
}

std::string LevelDataSource::localizedLevelName(unsigned level, unsigned room) const {
    // Goes through the virtual levelName, so a source without display texts shows its own level
    // names.
    return levelName(level, room);
}

int LevelDataSource::scoreForLevel(unsigned level, unsigned room) const {
    // The key is the room id and level name, not the indices, so reordering rooms or levels keeps
    // their scores. Two rooms with the same id share the scores of equally named levels.
    return zd2::UserData().getBestScore(roomId(room), levelName(level, room));
}

bool LevelDataSource::levelIsBeaten(unsigned level, unsigned room) const {
    return scoreForLevel(level, room) > 0;
}

// Stops at the first level with score 0, so an unfinished room seldom needs all its look-ups. A
// room without levels never enters the loop and counts as complete.
bool LevelDataSource::roomIsComplete(unsigned room) const {
    const unsigned levels = levelCountForRoom(room);
    for (unsigned level = 0; level < levels; ++level)
        if (scoreForLevel(level, room) == 0)
            return false;
    return true;
}

int LevelDataSource::numberOfLevelsBeatenInRoom(unsigned room) const {
    int beaten = 0;
    const unsigned levels = levelCountForRoom(room);
    for (unsigned level = 0; level < levels; ++level)
        beaten += levelIsBeaten(level, room) ? 1 : 0;
    return beaten;
}

// Sums are taken wide and held at the integer limit: a source may hold any number of levels, each with
// any score it was given.
int LevelDataSource::scoreForRoom(unsigned room) const {
    // At least 64 bits wide, so adding one int to a sum held at INT_MAX cannot overflow before
    // std::min cuts it back: 2147483000 + 1000 becomes 2147483647. Negative scores are raised to 0
    // and cannot lower the sum.
    long long score = 0;
    const unsigned levels = levelCountForRoom(room);
    for (unsigned level = 0; level < levels; ++level)
        score = std::min<long long>(score + std::max(scoreForLevel(level, room), 0), INT_MAX);
    return static_cast<int>(score);
}

int LevelDataSource::totalScore() const {
    long long total = 0;
    const unsigned rooms = roomCount();
    // Rooms that do not count are skipped before their levels are read. Each room sum is already
    // limited, and the total is limited again in the same way.
    for (unsigned room = 0; room < rooms; ++room)
        if (roomCountsTowardsTotalScore(room))
            total = std::min<long long>(total + std::max(scoreForRoom(room), 0), INT_MAX);
    return static_cast<int>(total);
}

bool LevelDataSource::gameIsComplete() const {
    const unsigned rooms = roomCount();
    // roomIsComplete is virtual, so an override that caches it is used here too. Testing first
    // whether the room counts avoids walking the levels of rooms that do not matter.
    for (unsigned room = 0; room < rooms; ++room)
        if (roomCountsTowardsGameComplete(room) && !roomIsComplete(room))
            return false;
    return true;
}

unsigned LevelDataSource::countLevelsBeatenWithScore(int limit) const {
    unsigned count = 0;
    const unsigned rooms = roomCount();
    for (unsigned room = 0; room < rooms; ++room) {
        const unsigned levels = levelCountForRoom(room);
        for (unsigned level = 0; level < levels; ++level) {
            const int score = scoreForLevel(level, room);
            // A low score is a good one, but 0 means unbeaten and must be shut out. With limit 3,
            // scores 0, 2, 3 and 5 count as 2 levels; a limit of 0 or less counts none.
            count += (score > 0 && score <= limit) ? 1 : 0;
        }
    }
    return count;
}

std::optional<unsigned> LevelDataSource::roomFromId(const std::string& id) const {
    const unsigned rooms = roomCount();
    // Ids need not be unique for this to work: the lowest index wins, and an id of "" finds the
    // first room without one.
    for (unsigned room = 0; room < rooms; ++room)
        if (roomId(room) == id)
            return room;
    return std::nullopt;
}

OptionalLevelIndexPath LevelDataSource::findPathForRoomId(const std::string& id,
                                                          const std::string& name) const {
    // The room is settled before any level is looked at, so a name that exists in another room
    // alone gives none.
    const std::optional<unsigned> room = roomFromId(id);
    if (!room)
        return std::nullopt;
    const unsigned levels = levelCountForRoom(*room);
    for (unsigned level = 0; level < levels; ++level)
        if (levelName(level, *room) == name)
            return LevelIndexPath::forLevel(level, *room);
    return std::nullopt;
}

bool LevelDataSource::isLastLevel(unsigned level, unsigned room) const {
    // Walk down from the last room; the walk stops at index 0 without wrapping below it.
    for (unsigned candidate = roomCount(); candidate > 0; --candidate) {
        // `candidate` is one above the index, so the unsigned counter can end at 0. With 3 rooms
        // it takes 3, 2, 1 for the indices 2, 1, 0.
        const unsigned index = candidate - 1;
        if (!roomCountsTowardsGameComplete(index))
            continue;
        const unsigned levels = levelCountForRoom(index);
        // Returns for the first counting room met, whatever the result; lower rooms are not tried.
        // If room 2 of 0 to 2 does not count and room 1 has 10 levels, the answer is true just for
        // level 9 of room 1. Testing levels > 0 first keeps levels - 1 from wrapping to the
        // largest unsigned value.
        return index == room && levels > 0 && level == levels - 1;
    }
    return false;
}
