#include "gameplay/user_data.h"

#include "core/debug.h"
#include "core/storage/conflict_resolution.h"
#include "core/storage/storage_backend.h"
#include "gameplay/played_game.h"
#include "gameplay/store_group_repair.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace zd2 {

evt::Event<UserData> UserData::onUserDataReloaded(
    "userDataReloaded",
    "Event for when user data is cleared and reloaded, e.g. when a new plus+ user logs in");
evt::Event<UserData::LevelId>
    UserData::onBestScoreChanged("userDataBestScoreChanged",
                                 "Event for when a user beats their high score for a level");

namespace {

const char* const kScores = "scores";
const char* const kLastLevel = "lastLevel";
const char* const kRoomId = "roomId";
const char* const kLevelName = "levelName";
const char* const kStatistics = "statistics";
const char* const kTotalRagdollsFired = "totalRagdollsFired";
const char* const kTotalResets = "totalResets";
const char* const kPlusExplanationSeen = "plusExplanationSeen";
const char* const kTamperGroup = "reticulated_splines";
const char* const kTamperCount = "count";

std::unique_ptr<storage::StorageBackend> g_store;

// Live only while the program runs.
int g_current_level_resets = 0;
int g_ragdoll_pokes = 0;

// The operations answer defaults and store nothing before `init` rather than dereference nothing.
storage::StorageBackend* store(const char* what) {
    if (!g_store) {
        dbg::print("UserData: %s before init\n", what);
    }
    return g_store.get();
}

std::string readText(const char* key, const char* group) {
    storage::StorageBackend* s = store(key);
    return s ? s->read("", key, group) : std::string();
}

// Read whole: a wider integer must not pass as its low 32 bits.
int readCount(const char* key, const char* group) {
    storage::StorageBackend* s = store(key);
    const double count = s ? s->read(0.0, key, group) : 0.0;
    return count >= 0 && count <= UserData::kMaxCount && count == std::floor(count) ? int(count) : 0;
}

// A level's best score, or 0 when what is stored is none.
int readScore(storage::StorageBackend& s, const std::string& levelName) {
    const double score = s.read(0.0, levelName.c_str(), kScores);
    return UserData::isBestScore(score) ? int(score) : 0;
}

// One more, up to the largest count kept.
void addToCount(storage::StorageBackend& s, const char* key, const char* group) {
    s.write(std::min(readCount(key, group) + 1, UserData::kMaxCount), key, group);
}

void addToStatistic(const char* key) {
    if (storage::StorageBackend* s = store(key)) {
        addToCount(*s, key, kStatistics);
    }
}

void onBackendReloaded(void*, const storage::StorageBackend& reloaded) {
    if (g_store && &reloaded == g_store.get()) {
        UserData data;
        UserData::onUserDataReloaded.publish(data);
    }
}

// Statistics are written now and saved at the next flush point.
void onRagdollFired(void*, void*) {
    addToStatistic(kTotalRagdollsFired);
}

void onResetButton(void*, void*) {
    ++g_current_level_resets;
    addToStatistic(kTotalResets);
}

void onStartLevel(void*, void*) {
    g_current_level_resets = 0;
}

void flushBackend(void*, void*) {
    if (g_store) {
        g_store->flush();
    }
}

evt::Callback reloadCallback() {
    return evt::Event<storage::StorageBackend>::functionCallback(onBackendReloaded, nullptr);
}

// In subscription order; "shutdown" comes after the game's own handlers, which subscribed earlier.
struct NamedHandler {
    const char* event;
    evt::Callback::PfnInfo::Function handler;
};
const NamedHandler kGameHandlers[] = {
    {"ragdollFired", onRagdollFired}, {"onResetButton", onResetButton}, {"startLevel", onStartLevel},
    {"levelRemoved", flushBackend},   {"onMenuButton", flushBackend},   {"shutdown", flushBackend},
};

} // namespace

void UserData::init(storage::StorageBackend* newStore) {
    if (!newStore) {
        dbg::print("UserData::init: no store given\n");
        return;
    }
    if (g_store) {
        // The first store stays; the same store passed twice must not be deleted under its owner.
        if (newStore != g_store.get()) {
            delete newStore;
        }
        return;
    }
    g_store.reset(newStore);
    for (const char* group : {kStatistics, kScores}) {
        resetMistypedGroup(*newStore, group);
    }

    if (auto* merge = dynamic_cast<storage::ConflictResolutionSupport*>(newStore)) {
        merge->setDefaultResolutionStrategy(storage::ConflictResolutionStrategyNewest);
        merge->setResolutionStrategy(nullptr, storage::ConflictResolutionStrategyNewest);
        // Counts only grow, and a lower score is a better one: merging keeps the best of both copies.
        merge->setResolutionStrategy(kStatistics, storage::ConflictResolutionStrategyHighest);
        merge->setResolutionStrategy(kScores, storage::ConflictResolutionStrategyLowest);
        // A score is the whole number of shots that beat a level; 0 (or nothing) means not beaten. A copy
        // from outside may hold anything: only numbers that read as scores take part (the check of every
        // read), so that "lowest wins" never lets a 0, a negative or a fraction un-beat a level.
        merge->setMergeValueCheck(kScores, [](const platform::plist::Value& v) {
            return (v.isInteger() || v.isFloating()) && isBestScore(v.doubleValue());
        });
        // Likewise only real counts take part in "highest wins".
        merge->setMergeValueCheck(kStatistics, [](const platform::plist::Value& v) {
            return v.isInteger() && v.int64Value() >= 0 && v.int64Value() <= kMaxCount;
        });
    }

    storage::StorageBackend::onStorageReloaded.subscribe(reloadCallback());
    for (const NamedHandler& h : kGameHandlers) {
        evt::subscribe(h.event, evt::Callback::fromFunction(h.handler, nullptr));
    }
}

void UserData::release() {
    if (g_store) {
        storage::StorageBackend::onStorageReloaded.unsubscribe(reloadCallback());
        for (const NamedHandler& h : kGameHandlers) {
            evt::unsubscribe(h.event, evt::Callback::fromFunction(h.handler, nullptr));
        }
    }
    g_store.reset();
    g_current_level_resets = 0;
    g_ragdoll_pokes = 0;
}

storage::StorageBackend* UserData::getStore() {
    return g_store.get();
}

bool UserData::isBestScore(double stored) {
    return stored >= 1 && stored <= kMaxBestScore && stored == std::floor(stored);
}

int UserData::getBestScore(const std::string&, const std::string& levelName) const {
    storage::StorageBackend* s = store("getBestScore");
    return s ? readScore(*s, levelName) : 0;
}

void UserData::setBestScore(const std::string& roomId, const std::string& levelName, int score) {
    if (score <= 0) {
        return;
    }
    storage::StorageBackend* s = store("setBestScore");
    if (!s) {
        return;
    }
    if (score > kMaxBestScore) {
        return;
    }
    const int stored = readScore(*s, levelName);
    if (stored > 0 && stored <= score) {
        return;
    }
    s->write(score, levelName.c_str(), kScores);
    s->flush();
    const LevelId level(roomId, levelName);
    onBestScoreChanged.publish(level);
}

bool UserData::haveLastLevel() const {
    storage::StorageBackend* s = store("haveLastLevel");
    return s && s->keyExists(kRoomId, kLastLevel) && s->keyExists(kLevelName, kLastLevel);
}

UserData::LevelId UserData::getLastLevel() const {
    return {readText(kRoomId, kLastLevel), readText(kLevelName, kLastLevel)};
}

void UserData::setLastLevel(const std::string& roomId, const std::string& levelName) {
    storage::StorageBackend* s = store("setLastLevel");
    if (!s ||
        (s->read("", kRoomId, kLastLevel) == roomId && s->read("", kLevelName, kLastLevel) == levelName)) {
        return;
    }
    s->write(roomId.c_str(), kRoomId, kLastLevel);
    s->write(levelName.c_str(), kLevelName, kLastLevel);
    s->flush();
}

int UserData::totalRagdollsFired() const {
    return readCount(kTotalRagdollsFired, kStatistics);
}

bool UserData::plusExplanationSeen() const {
    storage::StorageBackend* s = store(kPlusExplanationSeen);
    return s && s->read(false, kPlusExplanationSeen, nullptr);
}

void UserData::setPlusExplanationSeen(bool seen) {
    if (storage::StorageBackend* s = store(kPlusExplanationSeen)) {
        s->write(seen, kPlusExplanationSeen, nullptr);
        s->flush();
    }
}

void UserData::incrementUserTriedToModifyLevelCount() {
    if (storage::StorageBackend* s = store(kTamperGroup)) {
        addToCount(*s, kTamperCount, kTamperGroup);
        s->flush();
    }
}

int UserData::totalRagdollPokeCount() const {
    return g_ragdoll_pokes;
}

void UserData::incrementRagdollPokeCount() {
    ++g_ragdoll_pokes;
}

int UserData::getCurrentLevelResetCount() const {
    return g_current_level_resets;
}

int UserData::getCurrentLevelRagdollsFired() const {
    return playedGame().ragdollsFired();
}

} // namespace zd2
