/*
 * Checks the player's saved progress: best scores, last level, lifetime counts and a few flags,
 * from the call or game event that changes them to the file they end up in. Most tests install a
 * counting file store in UserData, drive it through a UserData object or published events, then
 * compare memory, the number of writes and flushes, and what a second backend reads from the same
 * path. UserData holds one store for the whole program and owns it, so a store has to be released
 * before another can take its place. Further tests merge a second copy into the live store,
 * restart over the game's own store with a damaged file, and use UserData with no store at all.
 */
#include "core/storage/conflict_resolution.h"
#include "core/storage/file_backend.h"
#include "core/storage/hashed_verification_backend.h"
#include "core/storage/merge.h"
#include "gameplay/game.h"
#include "gameplay/user_data.h"
#include "gameplay/user_data_store.h"
#include "platform/private_file.h"
#include "support/temp_dir.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using platform::plist::Dictionary;
using platform::plist::Value;
using zd2::UserData;

// A file store with merge rules that counts what reaches it, and says when it is deleted.
class RecordingStore : public storage::FileBackend, public storage::ConflictResolutionSupportMixin {
public:
    // The flag behind `deleted` must outlive the store, since the destructor writes to it; without
    // one, deletion goes unreported.
    RecordingStore(const std::string& path, bool* deleted = nullptr)
        : FileBackend(path, true), m_deleted(deleted) {}
    ~RecordingStore() override {
        if (m_deleted) {
            *m_deleted = true;
        }
    }

    // Each overload the tests count is overridden: one left out would be hidden by these and,
    // called through the base, would reach the file uncounted.
    void write(bool v, const char* k, const char* g) override { ++writes, FileBackend::write(v, k, g); }
    void write(int v, const char* k, const char* g) override { ++writes, FileBackend::write(v, k, g); }
    void write(double v, const char* k, const char* g) override { ++writes, FileBackend::write(v, k, g); }
    void write(const char* v, const char* k, const char* g) override {
        ++writes, FileBackend::write(v, k, g);
    }
    void write(const std::vector<unsigned char>& v, const char* k, const char* g) override {
        ++writes, FileBackend::write(v, k, g);
    }
    // Counts calls, whether or not anything was waiting to be saved.
    void flush() override { ++flushes, FileBackend::flush(); }

    int writes = 0;
    int flushes = 0;

private:
    bool* m_deleted;
};

// Counts one event by name while alive.
class EventCounter {
public:
    // Registers the object's own address, so a counter has to stay where it was built.
    explicit EventCounter(const char* name) : m_sub(name, evt::Callback::fromFunction(count, this)) {}
    int count() const { return m_count; }

private:
    static void count(void* self, void*) { ++static_cast<EventCounter*>(self)->m_count; }
    int m_count = 0;
    // Declared after the count: it is subscribed once the count is 0 and ends before the count
    // goes away.
    evt::Subscription m_sub;
};

// Gives each test a fresh store in its own directory. `store` looks behind UserData's back at the
// counters and raw contents; it dangles once a test calls release(), until the test assigns it
// again.
class UserDataTest : public testing::Test {
protected:
    void SetUp() override {
        store = new RecordingStore(dir.file("user.plist"));
        UserData::init(store);
    }
    // Needed between tests: init() keeps a store that is already installed and deletes the new
    // one, so without this the next SetUp would be left with a pointer to a deleted store.
    void TearDown() override { UserData::release(); }

    test::TempDir dir;
    RecordingStore* store = nullptr; ///< owned by UserData
    UserData data;
};

// Lower is better and 0 stands for no score yet, so the first score above 0 is taken whatever its
// size, and later ones only if they are smaller.
TEST_F(UserDataTest, BestScoreOnlyImprovesAndIsAnnounced) {
    std::vector<UserData::LevelId> announced;
    // The callback writes into `announced` through a bare pointer, so the vector is declared first
    // and outlives the subscription.
    evt::Subscription sub(UserData::onBestScoreChanged.getEvt(),
                          evt::Event<UserData::LevelId>::functionCallback(
                              [](void* out, const UserData::LevelId& level) {
                                  static_cast<std::vector<UserData::LevelId>*>(out)->push_back(level);
                              },
                              &announced));
    struct Step {
        int score;
        int best;      ///< best score afterwards
        bool announce; ///< a new best
    };
    // Scores in order: 0 and -2 are no scores, 3 is the first best, 5 is worse, 2 improves on 3,
    // and 2 again is equal and so not new.
    const Step steps[] = {{0, 0, false}, {-2, 0, false}, {3, 3, true},
                          {5, 3, false}, {2, 2, true},   {2, 2, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.score);
        // Both counts are taken before the call, so that each step is judged by its own difference
        // and not by the running totals.
        const std::size_t before = announced.size();
        const int flushes = store->flushes;
        data.setBestScore("room1", "bridge", step.score);
        EXPECT_EQ(data.getBestScore("room1", "bridge"), step.best);
        EXPECT_EQ(announced.size() - before, step.announce ? 1u : 0u);
        EXPECT_EQ(store->flushes - flushes, step.announce ? 1 : 0) << "a new best is saved at once";
    }
    EXPECT_EQ(announced, (std::vector<UserData::LevelId>{{"room1", "bridge"}, {"room1", "bridge"}}));
    EXPECT_EQ(data.getBestScore("any other room", "bridge"), 2) << "scores are kept by level name";
    EXPECT_EQ(data.getBestScore("room1", "never played"), 0);

    // A second backend reads the file itself, so this passes only if the score left the memory of
    // the installed store.
    storage::FileBackend onDisk(dir.file("user.plist"), true);
    EXPECT_EQ(onDisk.read(0, "bridge", "scores"), 2);
}

// Statistics or scores stored as a single value instead of a group were never saved again; they start
// over (the rest of the store is kept) and the store is saved.
TEST_F(UserDataTest, GroupsOfTheWrongKindStartOverAndAreSaved) {
    // The fixture's store has to go first, or init() would discard the one opened over the
    // prepared file.
    UserData::release();
    const std::string path = dir.file("mistyped.plist");
    dir.write("mistyped.plist", "<plist><dict><key>statistics</key><string>x</string><key>scores</key>"
                                "<integer>3</integer><key>lastLevel</key><dict><key>roomId</key>"
                                "<string>room1</string></dict></dict></plist>");
    UserData::init(new RecordingStore(path));
    // The shot comes before the score: a statistic waits for a flush, and the new best brings one.
    evt::publish("ragdollFired");
    data.setBestScore("room1", "bridge", 4);
    UserData::release();
    storage::FileBackend saved(path, true);
    EXPECT_EQ(saved.read(0, "totalRagdollsFired", "statistics"), 1);
    EXPECT_EQ(saved.read(0, "bridge", "scores"), 4);
    EXPECT_EQ(saved.read("", "roomId", "lastLevel"), "room1") << "the rest is kept";
    UserData::init(new RecordingStore(dir.file("user.plist")));
}

// The room and the level name are two keys, so one change costs two writes but a single flush.
TEST_F(UserDataTest, LastLevelIsWrittenOnlyWhenItChanges) {
    EXPECT_FALSE(data.haveLastLevel());
    EXPECT_EQ(data.getLastLevel(), (UserData::LevelId{"", ""}));

    data.setLastLevel("room1", "bridge");
    EXPECT_TRUE(data.haveLastLevel());
    EXPECT_EQ(data.getLastLevel(), (UserData::LevelId{"room1", "bridge"}));
    EXPECT_EQ(store->writes, 2);
    EXPECT_EQ(store->flushes, 1);

    data.setLastLevel("room1", "bridge");
    EXPECT_EQ(store->writes, 2) << "the stored pair again writes nothing";
    EXPECT_EQ(store->flushes, 1);

    data.setLastLevel("room1", "tower");
    EXPECT_EQ(store->writes, 4) << "a change of one name writes both";
    EXPECT_EQ(store->flushes, 2);
    EXPECT_EQ(data.getLastLevel(), (UserData::LevelId{"room1", "tower"}));
}

TEST_F(UserDataTest, LastLevelNeedsBothNames) {
    // Written straight to the store, because setLastLevel stores both names together and can't
    // leave half a pair.
    store->write("room1", "roomId", "lastLevel");
    EXPECT_FALSE(data.haveLastLevel());
    // The getter still hands out the half that exists; callers that need a playable level have to
    // ask haveLastLevel first.
    EXPECT_EQ(data.getLastLevel(), (UserData::LevelId{"room1", ""}));
}

// Three shots before the reset and one after it give a total of 4, so a reset leaves the total
// alone; the reset count of the current level goes back to 0 when a level starts.
TEST_F(UserDataTest, CountersFollowTheGameEvents) {
    for (int i = 0; i < 3; ++i) {
        evt::publish("ragdollFired");
    }
    evt::publish("onResetButton");
    EXPECT_EQ(data.getCurrentLevelResetCount(), 1);
    evt::publish("ragdollFired");

    EXPECT_EQ(data.totalRagdollsFired(), 4);
    EXPECT_EQ(store->read(0, "totalResets", "statistics"), 1);
    EXPECT_EQ(store->flushes, 0) << "statistics wait for the next flush point";

    evt::publish("startLevel");
    EXPECT_EQ(data.getCurrentLevelResetCount(), 0);
    EXPECT_EQ(data.totalRagdollsFired(), 4) << "a new level keeps the totals";
}

// The game alone counts the shots of the level being played (its score); the player data reads that
// count and keeps only the lifetime total.
// Counts read from a save are range-checked like scores: a number the game never writes (negative,
// past the largest count, a wider integer) reads as 0. A count stops at the largest one kept: a save at
// the integer limit once turned into -2147483648 on the next shot and was saved so.
TEST_F(UserDataTest, CountsAreRangeCheckedAndStopAtTheLargest) {
    struct Case {
        const char* name;
        Value stored;
        int read;  ///< what the game reads
        int after; ///< after one more, as saved
    };
    // Lies below INT32_MAX, which is why the integer limit counts as out of range here and reads
    // as 0.
    const int max = UserData::kMaxCount;
    // A refused number reads as 0 and so becomes 1 after one more event, while the largest stays
    // where it is. The wide case is 2^32 + 7: cut to 32 bits it would pass as an ordinary 7.
    const Case cases[] = {
        {"ordinary", Value::int32(41), 41, 42},
        {"the largest", Value::int32(max), max, max},
        {"one below", Value::int32(max - 1), max - 1, max},
        {"the integer limit", Value::int32(INT32_MAX), 0, 1},
        {"negative", Value::int32(-5), 0, 1},
        {"the lowest integer", Value::int32(INT32_MIN), 0, 1},
        {"wider, low bits small", Value::int64((int64_t(1) << 32) + 7), 0, 1},
        {"whole, as a real", Value::real64(41.0), 41, 42},
        {"a fraction", Value::real64(41.5), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserData::release();
        // One file for each case, so nothing carries over from the case before.
        const std::string path = dir.file(std::string(c.name) + ".plist");
        {
            // The inner scope closes this backend before UserData opens the same file.
            storage::FileBackend save(path, true);
            // Placed directly in the tree, since the typed write() calls can't store some of these
            // kinds, such as a 64-bit integer. The same value goes under all three counters, so
            // that each one's range check is tested.
            save.m_data->m_root["statistics"] =
                Value::dictionary({{"totalRagdollsFired", c.stored}, {"totalResets", c.stored}});
            save.m_data->m_root["reticulated_splines"] = Value::dictionary({{"count", c.stored}});
            // Set by hand because the tree was changed without write(); flush() has to see that
            // there is something to save.
            save.m_dirty = true;
            save.flush();
        }
        UserData::init(new RecordingStore(path));
        EXPECT_EQ(data.totalRagdollsFired(), c.read);
        evt::publish("ragdollFired");
        evt::publish("onResetButton");
        data.incrementUserTriedToModifyLevelCount();
        // The two statistics reach the file at a flush point, and this event is one.
        evt::publish("shutdown");
        storage::FileBackend saved(path, true);
        EXPECT_EQ(saved.read(0, "totalRagdollsFired", "statistics"), c.after);
        EXPECT_EQ(saved.read(0, "totalResets", "statistics"), c.after);
        EXPECT_EQ(saved.read(0, "count", "reticulated_splines"), c.after);
    }

    // Under "highest wins" a copy from outside takes part only with real counts.
    UserData::release();
    // Assigned to `store` again, as the merge below needs the live store and the fixture's first
    // one is gone.
    UserData::init(store = new RecordingStore(dir.file("merged.plist")));
    for (int i = 0; i < 10; ++i)
        evt::publish("ragdollFired");
    // Each of these is out of range; under "highest wins" the large ones would replace the 10
    // shots if they were compared unchecked.
    for (const Value& remoteCount : {Value::int32(INT32_MAX), Value::int32(-1), Value::int64(int64_t(1) << 40),
                                     Value::real64(1e12)}) {
        Dictionary remote;
        remote.emplace("statistics", Value::dictionary({{"totalRagdollsFired", remoteCount}}));
        // Merges straight into the live tree of the installed store with the store's own rules, so
        // the getter sees the result without a reload.
        storage::_mergeDataSources(remote, store->m_data->m_root, nullptr, true, false, store, store->m_delegate);
        EXPECT_EQ(data.totalRagdollsFired(), 10);
    }
}

// Scores read from a save are range-checked like counts and read whole: a number the game never writes
// (0 or less, past the largest score, a fraction, a wider integer, not a number) is no score, and the
// next win saves the real one. A First Shot best of 4294967297 once read as its low 32 bits, 1, and a
// 1-shot win was never saved.
TEST_F(UserDataTest, ScoresAreReadWholeAndRangeChecked) {
    struct Case {
        const char* name;
        Value stored;
        int read;  ///< what the game reads
        int won;   ///< the score of a win afterwards
        int after; ///< the best saved then
    };
    const int max = UserData::kMaxBestScore;
    // Where the stored value is refused, the win is saved whatever it is: 2^32 + 5 cut to 32 bits
    // would be 5 and would turn away the win of 7. Where it is valid, the smaller of the two
    // stays, so 3 survives a win of 4 and gives way to 2.
    const Case cases[] = {
        {"ordinary, not beaten", Value::int32(3), 3, 4, 3},
        {"ordinary, beaten", Value::int32(3), 3, 2, 2},
        {"whole, as a real", Value::real64(4.0), 4, 5, 4},
        {"the largest", Value::int32(max), max, max, max},
        {"past the largest", Value::int32(max + 1), 0, max, max},
        {"wider, low bits 1", Value::int64((int64_t(1) << 32) + 1), 0, 1, 1},
        {"wider, low bits 5", Value::int64((int64_t(1) << 32) + 5), 0, 7, 7},
        {"negative", Value::int32(-3), 0, 2, 2},
        {"a fraction", Value::real64(2.5), 0, 3, 3},
        {"a fraction below 1", Value::real32(0.5f), 0, 3, 3},
        {"not a number", Value::real64(std::nan("")), 0, 3, 3},
        {"text", Value::string("2"), 0, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserData::release();
        const std::string path = dir.file(std::string(c.name) + ".plist");
        {
            storage::FileBackend save(path, true);
            save.m_data->m_root["scores"] = Value::dictionary({{"First Shot", c.stored}});
            save.m_dirty = true;
            save.flush();
        }
        UserData::init(new RecordingStore(path));
        EXPECT_EQ(data.getBestScore("room1", "First Shot"), c.read);
        data.setBestScore("room1", "First Shot", c.won);
        UserData::release();
        storage::FileBackend saved(path, true);
        // Read as a real number: the 4.0 that a win of 5 leaves in place compares equal to 4,
        // while a 2.5 left behind would show up instead of being cut to a whole number.
        EXPECT_EQ(saved.read(0.0, "First Shot", "scores"), c.after);
    }
    // Leaves a live store behind `store` again after the loop's releases.
    UserData::init(store = new RecordingStore(dir.file("user.plist")));
}

TEST_F(UserDataTest, TheCurrentLevelsRagdollsAreTheGamesScore) {
    // Set by hand, as no level is being played; the getter reads this field of the global game
    // object.
    zd2::g_game.m_ragdolls_fired = 3;
    EXPECT_EQ(data.getCurrentLevelRagdollsFired(), 3);
    evt::publish("ragdollFired");
    evt::publish("onResetButton");
    evt::publish("startLevel");
    EXPECT_EQ(data.getCurrentLevelRagdollsFired(), 3) << "the events alone count nothing twice";
    EXPECT_EQ(data.totalRagdollsFired(), 1);
    // Puts the shared game object back for later tests, and shows that the getter follows it at
    // once.
    zd2::g_game.m_ragdolls_fired = 0;
    EXPECT_EQ(data.getCurrentLevelRagdollsFired(), 0);
}

TEST_F(UserDataTest, FlushPointsSaveTheStatistics) {
    // Each pass fires one more shot first, so the file has to show 1, 2 and then 3; a flush that
    // saved nothing new would fail the comparison.
    for (const char* point : {"levelRemoved", "onMenuButton", "shutdown"}) {
        SCOPED_TRACE(point);
        evt::publish("ragdollFired");
        const int flushes = store->flushes;
        evt::publish(point);
        EXPECT_EQ(store->flushes, flushes + 1);
        storage::FileBackend onDisk(dir.file("user.plist"), true);
        EXPECT_EQ(onDisk.read(0, "totalRagdollsFired", "statistics"), data.totalRagdollsFired());
    }
}

TEST_F(UserDataTest, PokesAreCountedButNeverStored) {
    data.incrementRagdollPokeCount();
    data.incrementRagdollPokeCount();
    // The count is shared by the whole program, so an exact 2 relies on it starting from 0 again
    // when the store is released and installed anew between tests.
    EXPECT_EQ(data.totalRagdollPokeCount(), 2);
    EXPECT_EQ(UserData().totalRagdollPokeCount(), 2) << "the count belongs to the program, not the object";
    EXPECT_EQ(store->writes, 0);
}

TEST_F(UserDataTest, FlagAndTamperCountAreSavedAtOnce) {
    EXPECT_FALSE(data.plusExplanationSeen());
    data.setPlusExplanationSeen(true);
    data.incrementUserTriedToModifyLevelCount();
    data.incrementUserTriedToModifyLevelCount();
    EXPECT_TRUE(data.plusExplanationSeen());

    // No flush point was published before this, so what the file holds was saved by the calls
    // themselves.
    storage::FileBackend onDisk(dir.file("user.plist"), true);
    EXPECT_TRUE(onDisk.read(false, "plusExplanationSeen", nullptr)) << "a root key";
    EXPECT_EQ(onDisk.read(0, "count", "reticulated_splines"), 2);
}

// init() takes ownership either way: a store it doesn't install is deleted, and the caller must
// not use it afterwards.
TEST_F(UserDataTest, ASecondInitKeepsTheFirstStore) {
    bool deleted = false;
    UserData::init(new RecordingStore(dir.file("other.plist"), &deleted));
    EXPECT_TRUE(deleted);
    EXPECT_EQ(UserData::getStore(), store);

    UserData::init(store); // the installed store again: neither deleted nor subscribed twice
    EXPECT_EQ(UserData::getStore(), store);
    // One shot has to count as 1; a second subscription from the repeated init would make it 2.
    evt::publish("ragdollFired");
    EXPECT_EQ(data.totalRagdollsFired(), 1);
}

// The reload event is shared by all stores, the options' included, so UserData has to tell its own
// store from the others before it passes the news on.
TEST_F(UserDataTest, OnlyTheUserDataStoreReloadingIsAnnounced) {
    EventCounter reloaded("userDataReloaded");
    // Gives both unstored counters a value other than 0, so that the checks at the end would
    // notice a reload clearing them.
    evt::publish("onResetButton");
    data.incrementRagdollPokeCount();

    storage::FileBackend options(dir.file("options.plist"), true);
    storage::StorageBackend::onStorageReloaded.publish(static_cast<storage::StorageBackend&>(options));
    EXPECT_EQ(reloaded.count(), 0);

    storage::StorageBackend::onStorageReloaded.publish(static_cast<storage::StorageBackend&>(*store));
    EXPECT_EQ(reloaded.count(), 1);
    EXPECT_EQ(data.getCurrentLevelResetCount(), 1) << "counters that are not stored stay";
    EXPECT_EQ(data.totalRagdollPokeCount(), 1);
}

TEST_F(UserDataTest, MergeKeepsTheBestOfBothCopies) {
    using storage::ConflictResolutionStrategy;
    // Matches the meaning of the values: fewer shots make a better score, while lifetime counts
    // only grow.
    EXPECT_EQ(store->getConflictStrategyForGroup("scores", false), storage::ConflictResolutionStrategyLowest);
    EXPECT_EQ(store->getConflictStrategyForGroup("statistics", false),
              storage::ConflictResolutionStrategyHighest);
    // The cast lets the list settle on one element type, which a bare nullptr among the strings
    // would prevent; null stands for the root.
    for (const char* group : {"lastLevel", "reticulated_splines", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(store->getConflictStrategyForGroup(group, false), storage::ConflictResolutionStrategyNewest)
            << (group ? group : "(root)");
    }

    // This copy holds bridge 6, tower 3, 10 shots, 1 reset and tower as the last level; each group
    // differs from the other copy, so the rule that was applied shows in the result.
    data.setBestScore("room1", "bridge", 6);
    data.setBestScore("room1", "tower", 3);
    data.setLastLevel("room1", "tower");
    for (int i = 0; i < 10; ++i) {
        evt::publish("ragdollFired");
    }
    evt::publish("onResetButton");

    // The player's other copy: a better score on one level, a worse one on another, a level only it
    // has, fewer ragdolls but more resets, and a newer last level.
    Dictionary scores, statistics, lastLevel, remote;
    scores.emplace("bridge", Value::int32(4));
    scores.emplace("tower", Value::int32(5));
    scores.emplace("cave", Value::int32(7));
    statistics.emplace("totalRagdollsFired", Value::int32(8));
    statistics.emplace("totalResets", Value::int32(5));
    lastLevel.emplace("roomId", Value::string("room2"));
    lastLevel.emplace("levelName", Value::string("cave"));
    remote.emplace("scores", Value::dictionary(scores));
    remote.emplace("statistics", Value::dictionary(statistics));
    remote.emplace("lastLevel", Value::dictionary(lastLevel));

    ASSERT_TRUE(storage::_mergeDataSources(remote, store->m_data->m_root, nullptr, true, false, store,
                                           store->m_delegate));
    // The lower score wins on each level: 4 over 6 from the other copy, 3 over 5 from this one,
    // and cave's 7 has no rival. Below, 10 shots beat 8 and 5 resets beat 1.
    EXPECT_EQ(data.getBestScore("", "bridge"), 4);
    EXPECT_EQ(data.getBestScore("", "tower"), 3);
    EXPECT_EQ(data.getBestScore("", "cave"), 7);
    EXPECT_EQ(data.totalRagdollsFired(), 10);
    EXPECT_EQ(store->read(0, "totalResets", "statistics"), 5);
    // Both names come from the same copy; a mixed pair such as room1 and cave would name a level
    // that neither copy had.
    EXPECT_EQ(data.getLastLevel(), (UserData::LevelId{"room2", "cave"}));
}

// A copy from outside (a server) may hold anything under "scores". 0 means "not beaten", so under
// "lowest wins" a 0, a negative or a fraction would un-beat the level: only whole numbers above 0 take
// part, and a local value that is no real score gives way to one that is.
TEST_F(UserDataTest, AMergeNeverUnbeatsALevel) {
    // Six valid scores, each of which meets an invalid value of a different kind under the same
    // name.
    data.setBestScore("room1", "bridge", 6);
    data.setBestScore("room1", "tower", 3);
    data.setBestScore("room1", "fraction", 5);
    data.setBestScore("room1", "text", 5);
    data.setBestScore("room1", "huge", 5);
    data.setBestScore("room1", "nested", 5);
    // This and the negative one go around setBestScore, which refuses scores of 0 and below.
    store->write(0, "zeroHere", "scores"); // left by an older merge
    store->write(-2, "negativeHere", "scores");

    Dictionary scores, remote;
    scores.emplace("bridge", Value::int32(0));
    scores.emplace("tower", Value::int32(-4));
    scores.emplace("fraction", Value::real64(2.5));
    scores.emplace("text", Value::string("1"));
    scores.emplace("huge", Value::int64(int64_t(1) << 40));
    scores.emplace("nested", Value::dictionary({{"x", Value::int32(1)}}));
    scores.emplace("newZero", Value::int32(0));
    scores.emplace("newFraction", Value::real32(1.5f));
    // Valid scores for the two broken local entries: compared as plain numbers, 0 and -2 would win
    // as the lowest and the levels would stay unbeaten.
    scores.emplace("zeroHere", Value::int32(9));
    scores.emplace("negativeHere", Value::int32(8));
    // The kind of number doesn't matter as long as it is whole and in range: a 64-bit 4 and a real
    // 6.0 are both taken in.
    scores.emplace("fresh", Value::int64(4));
    scores.emplace("freshReal", Value::real64(6.0));
    scores.emplace("newTooBig", Value::int32(UserData::kMaxBestScore + 1));
    remote.emplace("scores", Value::dictionary(scores));

    storage::_mergeDataSources(remote, store->m_data->m_root, nullptr, true, false, store, store->m_delegate);
    const struct {
        const char* level;
        int score;
    } expected[] = {{"bridge", 6}, {"tower", 3},     {"fraction", 5},    {"text", 5},     {"huge", 5},
                    {"nested", 5}, {"newZero", 0},   {"newFraction", 0}, {"zeroHere", 9}, {"negativeHere", 8},
                    {"fresh", 4},  {"freshReal", 6}, {"newTooBig", 0}};
    for (const auto& e : expected)
        EXPECT_EQ(data.getBestScore("", e.level), e.score) << e.level;
    // The getter answers 0 for a missing score as well as for an invalid one, so the keys
    // themselves are looked up.
    for (const char* invalid : {"newFraction", "newTooBig"})
        EXPECT_FALSE(store->keyExists(invalid, "scores")) << invalid << ": nothing invalid is taken in";
}

// A plain FileBackend lacks the merge mixin that RecordingStore adds, so UserData must manage
// without it, both when installing the store and when saving.
TEST_F(UserDataTest, AStoreWithoutMergeRulesWorksAlike) {
    UserData::release();
    UserData::init(new storage::FileBackend(dir.file("plain.plist"), true));
    data.setBestScore("room1", "bridge", 3);
    EXPECT_EQ(data.getBestScore("room1", "bridge"), 3);
}

// The local store of the player's data, as the game makes it, over a restart and a tampered file.
class UserDataFileTest : public testing::Test {
protected:
    void TearDown() override { UserData::release(); }

    // Has to match the place createLocalUserDataStore picks below the directory it is given.
    std::string file() const { return dir.file("plusbackend2/default.data.plist"); }

    void start() { UserData::init(zd2::createLocalUserDataStore(dir.path())); }
    // Stands in for closing and opening the game: what is read afterwards comes from the file.
    void restart() {
        UserData::release();
        start();
    }

    // Leaves a known state: score 3, 2 shots, 1 reset, the flag set and one poke. The shutdown
    // event comes last because the shots and the reset are saved at a flush point.
    void play() {
        start();
        data.setBestScore("room1", "bridge", 3);
        data.setLastLevel("room1", "bridge");
        data.setPlusExplanationSeen(true);
        evt::publish("ragdollFired");
        evt::publish("ragdollFired");
        evt::publish("onResetButton");
        data.incrementRagdollPokeCount();
        evt::publish("shutdown");
    }

    test::TempDir dir;
    UserData data;
};

TEST_F(UserDataFileTest, ProgressSurvivesARestart) {
    play();
    ASSERT_TRUE(std::filesystem::exists(file()));
    restart();
    EXPECT_EQ(data.getBestScore("room1", "bridge"), 3);
    EXPECT_EQ(data.getLastLevel(), (UserData::LevelId{"room1", "bridge"}));
    EXPECT_TRUE(data.plusExplanationSeen());
    EXPECT_EQ(data.totalRagdollsFired(), 2);
    // Goes through the store, where the lifetime resets are kept; getCurrentLevelResetCount covers
    // just the level being played.
    EXPECT_EQ(UserData::getStore()->read(0, "totalResets", "statistics"), 1);
    EXPECT_EQ(data.totalRagdollPokeCount(), 0) << "counted since start-up only";
    EXPECT_EQ(data.getCurrentLevelResetCount(), 0);
}

TEST_F(UserDataFileTest, TamperedFileStartsEmptyAndIsReplacedByTheNextSave) {
    play();
    UserData::release();
    std::vector<unsigned char> bytes;
    ASSERT_EQ(platform::readFileContents(file(), bytes), platform::ReadStatus::Ok);
    std::string text(bytes.begin(), bytes.end());
    // The score is the one 3 that play() stores, the counts being 2 and 1, so the search finds the
    // score.
    const std::size_t at = text.find("<integer>3</integer>");
    ASSERT_NE(at, std::string::npos);
    // 20 is the length of the whole element: 9 for the opening tag, 1 for the digit and 10 for the
    // closing tag.
    text.replace(at, 20, "<integer>1</integer>"); // a better score, without the checksum to match
    dir.write("plusbackend2/default.data.plist", text);

    start();
    // Neither the edited 1 nor the earlier 3: a checksum mismatch discards the whole file, the
    // last level and the totals included.
    EXPECT_EQ(data.getBestScore("room1", "bridge"), 0);
    EXPECT_FALSE(data.haveLastLevel());
    EXPECT_EQ(data.totalRagdollsFired(), 0);

    // Worse than the 3 from before, yet accepted because the store is empty. Reading it back after
    // the restart shows that the new file has a checksum that fits.
    data.setBestScore("room1", "bridge", 5);
    restart();
    EXPECT_EQ(data.getBestScore("room1", "bridge"), 5);
}

TEST_F(UserDataFileTest, GarbageFileStartsEmpty) {
    // The length is passed because the text begins with a zero byte and would otherwise be empty;
    // 23 covers its 22 characters and the closing zero of the literal.
    dir.write("plusbackend2/default.data.plist", std::string("\0\xff not a property list", 23));
    start();
    EXPECT_EQ(data.getBestScore("room1", "bridge"), 0);
    // Saved at once, so the restart finds a readable file in place of the garbage.
    data.setLastLevel("room1", "bridge");
    restart();
    EXPECT_TRUE(data.haveLastLevel());
}

// Uses no fixture, so no store is installed. It can run after the other tests because their
// TearDown releases the store and, with it, the event subscriptions.
TEST(UserDataBeforeInit, AnswersDefaultsAndStoresNothing) {
    UserData data;
    data.setBestScore("room1", "bridge", 3);
    data.setLastLevel("room1", "bridge");
    evt::publish("ragdollFired");
    EXPECT_EQ(data.getBestScore("room1", "bridge"), 0);
    EXPECT_FALSE(data.haveLastLevel());
    EXPECT_EQ(data.totalRagdollsFired(), 0) << "not subscribed before init";
}

} // namespace
