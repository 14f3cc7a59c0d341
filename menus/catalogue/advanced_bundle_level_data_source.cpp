/*
 * Loads the room bundles of a folder once, at construction, keeps the accepted ones in a sorted
 * list and answers catalogue queries by position in it. Each pack is treated as holding a single
 * room, so a query picks the pack by the outer index and then asks it about room 0; an index past
 * the end gets a default answer. Unlock rules also need facts about the whole catalogue, which are
 * computed on demand, cached, and dropped when the player's data changes.
 */
#include "menus/catalogue/advanced_bundle_level_data_source.h"

#include "gameplay/user_data.h"
#include "menus/catalogue/data_folder_listing.h"
#include "menus/catalogue/integrity_tables.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/ui/image.h"
#include "shell/analytics_event.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

AdvancedBundleLevelDataSource::AdvancedBundleLevelDataSource()
    : AdvancedBundleLevelDataSource(platform::resourceDir() + "/rooms") {}

AdvancedBundleLevelDataSource::AdvancedBundleLevelDataSource(const std::string& roomsFolder) {
    populateLevelPacks(roomsFolder);
    subscribe();
}

AdvancedBundleLevelDataSource::~AdvancedBundleLevelDataSource() = default;

void AdvancedBundleLevelDataSource::subscribe() {
    // Before the memoizer that wraps this source, so the metadata is gone when its caches refill.
    m_reloadSubscription =
        evt::Subscription(zd2::UserData::onUserDataReloaded.getEvt(),
                          evt::memberCallback(this, &AdvancedBundleLevelDataSource::clearMetadata));
    // The cached count of completed rooms and the tutorial flag follow the player's progress, so a
    // new best score makes them stale just as a reload does.
    m_bestScoreSubscription =
        evt::Subscription(zd2::UserData::onBestScoreChanged.getEvt(),
                          evt::memberCallback(this, &AdvancedBundleLevelDataSource::clearMetadata));
}

bool AdvancedBundleLevelDataSource::roomBundleAtPathIsUnmodified(const std::string& path) {
    return integrity::roomBundleIsUnmodified(path);
}

void AdvancedBundleLevelDataSource::populateLevelPacks(const std::string& roomsFolder) {
    // Name order first, so rooms of equal priority keep it (a directory lists in no fixed order).
    const fs::path given = fs::path(roomsFolder).lexically_normal();
    // A path with a trailing slash has an empty last component. Without this step "data/rooms/"
    // would give "data/rooms" as its parent instead of "data", and the listing would be handed the
    // wrong data folder.
    const fs::path folder = given.filename().empty() ? given.parent_path() : given;
    const std::vector<fs::path> bundles =
        catalogue::listDataEntries(folder, ".bundle", catalogue::EntryKind::Folder, folder.parent_path());

    for (const fs::path& bundle : bundles) {
        const std::string name = bundle.stem().string();
        // Checked on the path alone, before a LevelPack is built, so nothing of a rejected bundle
        // is loaded as a room.
        if (!roomBundleAtPathIsUnmodified(bundle.string())) {
            sendAnalyticsEvent("USER_MODIFIED_ROOM?NAME=%s", name.c_str());
            zd2::UserData().incrementUserTriedToModifyLevelCount();
            continue;
        }
        auto pack = std::make_shared<LevelPack>(bundle.string());
        // The id can only be asked of a built pack; one without it is simply dropped here, as the
        // list does not own it yet.
        if (pack->roomId(0).empty()) {
            platform::log(platform::LogLevel::Warning, "Room %s has no \"id\" and is left out", name.c_str());
            continue;
        }
        m_levelPacks.push_back(std::move(pack));
    }
    // Priorities 2, 1, 2 for bundles a, b, c give the order b, a, c. Room indexes are positions in
    // this list, so sorting has to be finished before anything asks for a room.
    std::stable_sort(m_levelPacks.begin(), m_levelPacks.end(),
                     [](const auto& a, const auto& b) { return a->priority() < b->priority(); });

    // Scores and the level check know a level by its name alone.
    std::map<std::string, std::string> rooms;
    for (const auto& pack : m_levelPacks)
        for (unsigned level = 0; level < pack->levelCountForRoom(0); ++level) {
            // A failed emplace keeps the earlier entry, so a name found in three rooms is reported
            // twice, each time against the first of them. Both rooms stay in the catalogue; this
            // pass only logs.
            auto [it, added] = rooms.emplace(pack->levelName(level, 0), pack->roomId(0));
            if (!added)
                platform::log(platform::LogLevel::Warning,
                              "Level \"%s\" is in room %s and in room %s; the two share one best score",
                              it->first.c_str(), it->second.c_str(), pack->roomId(0).c_str());
        }
}

// The bounds check that the room queries share. The list keeps ownership and is not changed after
// construction, so the pointer is good for as long as this object lives.
const LevelPack* AdvancedBundleLevelDataSource::pack(unsigned room) const {
    return room < m_levelPacks.size() ? m_levelPacks[room].get() : nullptr;
}

// Fills the cache on the first call after construction or after clearMetadata(). The reference
// points into that cache, so it must not be held across a change of the player's data.
const RoomUnlockMetadata& AdvancedBundleLevelDataSource::getMetadata() const {
    if (!m_metadataCache) {
        RoomUnlockMetadata metadata;
        metadata.completedRooms = static_cast<int>(numberOfCompletedRooms());
        // Starts true, so a catalogue with no tutorial room counts as having it done; a single
        // incomplete tutorial room is enough to turn it false.
        metadata.tutorialComplete = true;
        for (unsigned room = 0; room < m_levelPacks.size(); ++room)
            if (m_levelPacks[room]->packType() == LevelPack::kTutorial && !roomIsComplete(room)) {
                metadata.tutorialComplete = false;
                break;
            }
        m_metadataCache = metadata;
    }
    return *m_metadataCache;
}

// Only empties the cache; the next getMetadata() does the recount, so several events in a row cost
// one computation.
void AdvancedBundleLevelDataSource::clearMetadata() {
    m_metadataCache.reset();
}

unsigned AdvancedBundleLevelDataSource::roomCount() const {
    return static_cast<unsigned>(m_levelPacks.size());
}

unsigned AdvancedBundleLevelDataSource::levelCountForRoom(unsigned room) const {
    const LevelPack* p = pack(room);
    return p ? p->levelCountForRoom(0) : 0;
}

std::string AdvancedBundleLevelDataSource::levelName(unsigned level, unsigned room) const {
    const LevelPack* p = pack(room);
    return p ? p->levelName(level, 0) : std::string();
}

std::string AdvancedBundleLevelDataSource::levelPath(unsigned level, unsigned room) const {
    const LevelPack* p = pack(room);
    return p ? p->levelPath(level, 0) : std::string();
}

std::string AdvancedBundleLevelDataSource::localizedLevelName(unsigned level, unsigned room) const {
    const LevelPack* p = pack(room);
    return p ? p->localizedLevelName(level, 0) : std::string();
}

std::string AdvancedBundleLevelDataSource::roomId(unsigned room) const {
    const LevelPack* p = pack(room);
    return p ? p->roomId(0) : std::string();
}

std::string AdvancedBundleLevelDataSource::localizedRoomName(unsigned room) const {
    const LevelPack* p = pack(room);
    return p ? p->localizedRoomName(0) : std::string();
}

std::shared_ptr<platform::ui::Image> AdvancedBundleLevelDataSource::roomLogo(unsigned room) const {
    const LevelPack* p = pack(room);
    return p ? p->roomLogo(0) : nullptr;
}

bool AdvancedBundleLevelDataSource::roomHasLeaderboard(unsigned room) const {
    const LevelPack* p = pack(room);
    return p && p->roomHasLeaderboard(0);
}

std::optional<int> AdvancedBundleLevelDataSource::leaderboardIndexForRoom(unsigned room) const {
    const LevelPack* p = pack(room);
    return p ? p->leaderboardIndexForRoom(0) : std::nullopt;
}

unsigned AdvancedBundleLevelDataSource::parScoreForRoom(unsigned room) const {
    const LevelPack* p = pack(room);
    return p ? p->parScore() : 0;
}

// Only a pack known to be a bonus room is excluded; an index outside the catalogue answers true,
// here and in roomCountsTowardsGameComplete().
bool AdvancedBundleLevelDataSource::roomCountsTowardsTotalScore(unsigned room) const {
    const LevelPack* p = pack(room);
    return !p || p->packType() != LevelPack::kBonus;
}

bool AdvancedBundleLevelDataSource::roomCountsTowardsGameComplete(unsigned room) const {
    const LevelPack* p = pack(room);
    return !p || p->packType() != LevelPack::kBonus;
}

// Level indexes start at 0 and the displayed numbers at 1, so prefix "3" and index 0 give "3.1".
// For a room outside the catalogue the prefix is empty and the result is ".1".
std::string AdvancedBundleLevelDataSource::levelNumberDescription(unsigned level, unsigned room) const {
    const LevelPack* p = pack(room);
    return (p ? p->levelNumberPrefix() : std::string()) + "." + std::to_string(level + 1);
}

// The pack brings its own condition, and the metadata supplies what it cannot know about the other
// rooms. An index outside the catalogue counts as unlocked.
bool AdvancedBundleLevelDataSource::roomIsUnlocked(unsigned room) const {
    const LevelPack* p = pack(room);
    return !p || p->unlockCondition().levelPackMeetsCondition(*p, getMetadata());
}

std::string AdvancedBundleLevelDataSource::labelForLockedRoom(unsigned room) const {
    const LevelPack* p = pack(room);
    return p ? p->unlockCondition().labelForLevelSelectHeader(*p) : std::string();
}

// The qualified call runs the base class's completeness rule directly, passing over any override
// in the pack. getMetadata() calls this method while its cache is still empty, so reading the
// metadata from here would recurse without end.
unsigned AdvancedBundleLevelDataSource::numberOfCompletedRooms() const {
    unsigned complete = 0;
    for (const auto& p : m_levelPacks)
        complete += p->LevelDataSource::roomIsComplete(0) ? 1 : 0;
    return complete;
}
