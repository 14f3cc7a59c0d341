// Several sources as one room list, and the memoizer's caches with their two invalidating events.

#include "catalogue_fixture.h"
#include "fake_level_data_source.h"
#include "menus/catalogue/composite_level_data_source.h"
#include "menus/catalogue/memoizing_level_data_source.h"
#include "platform/ui/image.h"

#include <climits>

namespace catalogue_test {
namespace {

// Scores, completion and totals are read from zd2::UserData and not from the sources, so a store
// has to exist while a test runs. gtest builds a new fixture for each test, so each one starts
// with its own temporary file and no scores.
class CompositeLevelDataSourceTest : public testing::Test {
protected:
    FixturePlayer m_player;
};

// Rooms are numbered straight through the sources in the order given: A is room 0, then B and C,
// rooms 0 and 1 of the second source, become rooms 1 and 2.
TEST_F(CompositeLevelDataSourceTest, TwoSourcesMakeOneRoomList) {
    auto first = std::make_shared<FakeLevelDataSource>(std::vector<FakeRoom>{{"A", {"a1"}}});
    auto second = std::make_shared<FakeLevelDataSource>(
        std::vector<FakeRoom>{{"B", {"b1", "b2"}}, {"C", {}, false, false}});
    CompositeLevelDataSource composite({first, second});

    EXPECT_EQ(composite.roomCount(), 3u);
    EXPECT_EQ(composite.roomId(1), "B") << "room 1 is the second source's room 0";
    EXPECT_EQ(composite.levelCountForRoom(1), 2u);
    // The level comes first and the room second in these calls: this is level 1 of room 1.
    EXPECT_EQ(composite.levelName(1, 1), "b2");
    EXPECT_EQ(composite.levelPath(0, 0), "/levels/a1.lvl");
    // The fake answers 10 plus the room number it was given. So 10 and 11 for rooms 1 and 2 prove
    // that the number was translated; passed on unchanged, 1 and 2 would have given 11 and 12.
    EXPECT_EQ(composite.parScoreForRoom(1), 10u) << "asked of the second source for its room 0";
    EXPECT_EQ(composite.parScoreForRoom(2), 11u);
    EXPECT_FALSE(composite.roomIsUnlocked(2));
    EXPECT_FALSE(composite.roomCountsTowardsGameComplete(2));

    // Derived rules see the whole list.
    EXPECT_EQ(composite.roomFromId("C"), 2u);
    EXPECT_EQ(composite.findPathForRoomId("B", "b2"), LevelIndexPath::forLevel(1, 1));
    EXPECT_TRUE(composite.isLastLevel(1, 1)) << "room C does not count";
    // The score is stored under the room's id and the level's name, with no room number, and still
    // reaches the total of the joined list.
    m_player.win("B", "b1", 2);
    EXPECT_EQ(composite.totalScore(), 2);
}

// Scores come from a file anyone can edit: numbers out of range once overflowed a room's total
// (undefined behaviour). They read as no score, and sums cannot overflow.
TEST_F(CompositeLevelDataSourceTest, ScoresOutOfRangeReadAsNoneAndTotalsCannotOverflow) {
    auto source = std::make_shared<FakeLevelDataSource>(
        std::vector<FakeRoom>{{"A", {"a1", "a2", "a3"}}, {"B", {"b1", "b2"}}});
    CompositeLevelDataSource composite({source});
    // writeQuietly puts the number into the store under the level's name without passing through
    // setBestScore. Two values lie above the accepted range and one below it; added up as they
    // stand, the first two would exceed an int.
    m_player.writeQuietly("a1", INT_MAX);
    m_player.writeQuietly("a2", INT_MAX - 1);
    m_player.writeQuietly("a3", -7);
    // The limit itself still counts as a score. Room B therefore adds up to twice the limit, and
    // since room A contributes 0 the grand total is the same number.
    m_player.writeQuietly("b1", zd2::UserData::kMaxBestScore);
    m_player.writeQuietly("b2", zd2::UserData::kMaxBestScore);
    EXPECT_EQ(composite.scoreForLevel(0, 0), 0);
    EXPECT_EQ(composite.scoreForLevel(2, 0), 0);
    EXPECT_FALSE(composite.levelIsBeaten(0, 0));
    EXPECT_EQ(composite.scoreForRoom(0), 0);
    EXPECT_EQ(composite.scoreForRoom(1), 2 * zd2::UserData::kMaxBestScore);
    EXPECT_EQ(composite.totalScore(), 2 * zd2::UserData::kMaxBestScore);

    // A hostile stored score never blocks a real one from being kept.
    m_player.win("A", "a1", 12);
    // 12 is far below the stored INT_MAX, but that value reads as no score, so 12 is the better
    // one and is kept.
    EXPECT_EQ(composite.scoreForLevel(0, 0), 12);
}

TEST_F(CompositeLevelDataSourceTest, ARoomNoSourceHoldsGetsNeutralAnswers) {
    auto only = std::make_shared<FakeLevelDataSource>(std::vector<FakeRoom>{{"A", {"a1"}}});
    // The second source has no rooms, so it adds nothing to the count and room 0 is the only valid
    // number.
    CompositeLevelDataSource composite(
        {only, std::make_shared<FakeLevelDataSource>(std::vector<FakeRoom>{})});
    EXPECT_EQ(composite.roomCount(), 1u);
    // The fake looks rooms up with at(), which throws for room 5. A plain answer here shows that
    // the composite stopped the number before it reached a source.
    EXPECT_EQ(composite.levelCountForRoom(5), 0u);
    // The id is empty here, unlike the "default_room_id" which the base class gives for any room.
    EXPECT_EQ(composite.roomId(5), "");
    EXPECT_EQ(composite.levelName(0, 5), "");
    EXPECT_EQ(composite.roomLogo(5), nullptr);
    EXPECT_EQ(composite.leaderboardIndexForRoom(5), std::nullopt);
    // The fake says true for any room and would give a par score of 15 for room 5, so false here
    // and 0 below cannot have come from it.
    EXPECT_FALSE(composite.roomHasLeaderboard(5));
    EXPECT_TRUE(composite.roomIsUnlocked(5));
    EXPECT_TRUE(composite.roomCountsTowardsTotalScore(5));
    EXPECT_TRUE(composite.roomCountsTowardsGameComplete(5));
    EXPECT_EQ(composite.parScoreForRoom(5), 0u);
}

TEST_F(CompositeLevelDataSourceTest, OneSourceIsAskedDirectly) {
    auto only = std::make_shared<FakeLevelDataSource>(std::vector<FakeRoom>{{"A", {"a1"}}, {"B", {"b1"}}});
    CompositeLevelDataSource composite({only});
    EXPECT_EQ(composite.roomCount(), 2u);
    EXPECT_EQ(composite.roomId(1), "B");
    // The text is the level index plus one. Room B has a single level, so the index is not checked
    // against the room.
    EXPECT_EQ(composite.levelNumberDescription(4, 1), "5.");
}

// Member order matters: the memoizer is declared last and so destroyed first, ending its
// subscriptions while the store still exists. The source is held here as well so that tests can
// read its question counter.
class MemoizingLevelDataSourceTest : public testing::Test {
protected:
    FixturePlayer m_player;
    std::shared_ptr<FakeLevelDataSource> m_source = std::make_shared<FakeLevelDataSource>(
        std::vector<FakeRoom>{{"A", {"a1", "a2"}}, {"B", {"b1"}}, {"C", {"c1"}}});
    MemoizingLevelDataSource m_memo{{m_source}};
};

TEST_F(MemoizingLevelDataSourceTest, PrimedAnswersAreKeptUntilTheScoresChange) {
    m_memo.primeCache();
    // Priming asks once for each of the three rooms, hence three unlock questions.
    EXPECT_EQ(m_source->unlockQuestions, 3);
    EXPECT_FALSE(m_memo.roomIsComplete(1));
    EXPECT_TRUE(m_memo.roomIsUnlocked(2));
    EXPECT_EQ(m_source->unlockQuestions, 3) << "answered from the cache";

    // Scores written behind the catalogue's back are not seen: the answers are cached.
    m_player.writeQuietly("b1", 1);
    m_player.writeQuietly("c1", 1);
    EXPECT_FALSE(m_memo.roomIsComplete(1));
    EXPECT_EQ(m_memo.numberOfCompletedRooms(), 0u);
    // This limit was not asked about before the quiet writes, so the count sees b1 and c1, both at
    // 1.
    EXPECT_EQ(m_memo.countLevelsBeatenWithScore(1), 2u) << "not asked before, so computed now";
    m_player.writeQuietly("a1", 1);
    EXPECT_EQ(m_memo.countLevelsBeatenWithScore(1), 2u) << "kept per limit";
    // Limit 5 has no kept answer yet and finds a1, b1 and c1, while limit 1 still says 2.
    EXPECT_EQ(m_memo.countLevelsBeatenWithScore(5), 3u);
}

TEST_F(MemoizingLevelDataSourceTest, ANewBestScoreDropsItsRoomsCompletionEveryUnlockAnswerAndEveryCount) {
    m_memo.primeCache();
    EXPECT_EQ(m_memo.countLevelsBeatenWithScore(2), 0u);
    // c1 is written without an event and b1 with one, so the test can tell what the event for room
    // B drops from what it leaves.
    m_player.writeQuietly("c1", 1);
    m_player.win("B", "b1", 2);

    EXPECT_TRUE(m_memo.roomIsComplete(1)) << "the room of the new score is asked again";
    EXPECT_FALSE(m_memo.roomIsComplete(2)) << "other rooms keep their answers";
    // Rooms B and C are both counted although the kept answer for C is still false, so the recount
    // does not rely on the kept answers for single rooms.
    EXPECT_EQ(m_memo.numberOfCompletedRooms(), 2u) << "recounted";
    EXPECT_EQ(m_memo.countLevelsBeatenWithScore(2), 2u) << "the levels beaten are counted again";

    // Only the growth of the counter matters: three more questions for three rooms mean that no
    // old unlock answer was left.
    const int before = m_source->unlockQuestions;
    for (unsigned room = 0; room < 3; ++room)
        m_memo.roomIsUnlocked(room);
    EXPECT_EQ(m_source->unlockQuestions, before + 3) << "a new score can unlock any room";
}

TEST_F(MemoizingLevelDataSourceTest, AScoreForAnUnknownRoomDropsNoRoomsCompletion) {
    m_memo.primeCache();
    // With a1 and a2 beaten, room A is complete in the store. Were the unknown id taken for room
    // 0, its kept answer would be dropped and the check below would read true.
    m_player.writeQuietly("a1", 1);
    m_player.writeQuietly("a2", 1);
    m_player.win("Elsewhere", "x1", 1);
    EXPECT_FALSE(m_memo.roomIsComplete(0)) << "room 0 is not the unknown room";
}

TEST_F(MemoizingLevelDataSourceTest, AReloadOfThePlayersDataStartsEveryCacheOver) {
    m_memo.primeCache();
    EXPECT_EQ(m_memo.countLevelsBeatenWithScore(1), 0u);
    m_player.writeQuietly("a1", 1);
    m_player.writeQuietly("a2", 1);
    // A score of 3 completes room C but lies above limit 1, so the count below finds only a1 and
    // a2.
    m_player.writeQuietly("c1", 3);
    zd2::UserData data;
    // The event is published by hand and nothing is read from a file; the quiet scores are already
    // in the store, and only the caches are behind.
    zd2::UserData::onUserDataReloaded.publish(data);

    EXPECT_TRUE(m_memo.roomIsComplete(0));
    EXPECT_TRUE(m_memo.roomIsComplete(2));
    EXPECT_EQ(m_memo.numberOfCompletedRooms(), 2u);
    EXPECT_EQ(m_memo.countLevelsBeatenWithScore(1), 2u);
    const int before = m_source->unlockQuestions;
    m_memo.roomIsUnlocked(1);
    EXPECT_EQ(m_source->unlockQuestions, before + 1);
}

TEST_F(MemoizingLevelDataSourceTest, ADestroyedMemoizerHearsNoMoreEvents) {
    evt::Evt& scores = zd2::UserData::onBestScoreChanged.getEvt();
    evt::Evt& reloads = zd2::UserData::onUserDataReloaded.getEvt();
    // The fixture's own memoizer is already subscribed, so the test compares with the counts taken
    // here and not with zero.
    const std::size_t scoreListeners = scores.subscriberCount();
    const std::size_t reloadListeners = reloads.subscriberCount();
    {
        MemoizingLevelDataSource shortLived({m_source});
        shortLived.primeCache();
        EXPECT_EQ(scores.subscriberCount(), scoreListeners + 1);
        EXPECT_EQ(reloads.subscriberCount(), reloadListeners + 1);
    }
    EXPECT_EQ(scores.subscriberCount(), scoreListeners) << "a new score would reach freed caches";
    EXPECT_EQ(reloads.subscriberCount(), reloadListeners) << "a reload would reach freed caches";
    // Both events are published once more after the inner memoizer is gone: a callback left behind
    // would run on a destroyed object.
    m_player.win("A", "a1", 1);
    zd2::UserData data;
    zd2::UserData::onUserDataReloaded.publish(data);
}

} // namespace
} // namespace catalogue_test
