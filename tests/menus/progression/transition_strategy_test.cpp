// What follows a level: room traversal, and the chain of new awards, room score and game over after a
// won or skipped level.

#include "../catalogue/catalogue_fixture.h"
#include "../catalogue/fake_level_data_source.h"
#include "menus/progression/room_completion_transition_strategy.h"
#include "online/plus/plus_awards.h"
#include "progression_fixture.h"

namespace progression_test {
namespace {

using catalogue_test::FakeLevelDataSource;
using catalogue_test::FakeRoom;
using catalogue_test::FixturePlayer;

// Checks which screens and which level follow a finished or skipped level, by flattening the
// returned chain into a string with describe and comparing it. The chain tests set up fake rooms,
// earlier wins and awards, then call started, record the win and call completedLevel, or call
// skippingLevel. That order matters because new awards and a newly completed game are judged
// against the state at the start. Paths written in braces put the room first, while describe
// prints the level first, so {0, 3} leads to "L(4,0)".
std::vector<std::string> levels(const std::string& prefix, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back(prefix + std::to_string(i));
    return out;
}

/// Counts "gameCompleted".
class GameCompletedCounter {
public:
    // Registers this object's address with the global event, so the counter sees only events
    // published while it exists and must be made before the win under test.
    GameCompletedCounter()
        : m_subscription(g_gameCompleteEvent.getEvt(), evt::Callback::fromFunction(&count, this)) {}
    int count() const { return m_count; }

private:
    // Static so that it fits a plain callback; the first argument is the pointer given at
    // registration, and the event's own argument is ignored.
    static void count(void* self, void*) { ++static_cast<GameCompletedCounter*>(self)->m_count; }
    int m_count = 0;
    // Declared after m_count, so the count is zeroed before the callback is registered and
    // outlives the subscription.
    evt::Subscription m_subscription;
};

class TransitionStrategyTest : public testing::Test {
protected:
    // Must run before winAllBut or playAndWin, which both dereference m_source.
    void makeCatalogue(std::vector<FakeRoom> rooms) {
        m_source = std::make_shared<FakeLevelDataSource>(std::move(rooms));
        m_strategy = std::make_unique<RoomCompletionTransitionStrategy>(m_source, m_awards, fakeScreens());
    }
    // Wins every level of the room but one. An index past the end, such as 99, leaves none out.
    // The id and the index must name the same room, since the names come from the index and the
    // wins are stored under the id.
    void winAllBut(const std::string& roomId, unsigned room, unsigned except) {
        for (unsigned l = 0; l < m_source->levelCountForRoom(room); ++l)
            if (l != except)
                m_player.win(roomId, m_source->levelName(l, room), 2);
    }
    /// Plays a level as the game screen does: started, won, then asked what follows.
    GameTransitionResult playAndWin(unsigned level, unsigned room, int score = 1) {
        // forLevel takes the level first, the reverse of the brace form.
        const LevelIndexPath path = LevelIndexPath::forLevel(level, room);
        m_strategy->started(path);
        // The win is recorded between started and completedLevel, so the strategy can tell a room
        // or game completed now from one that was complete before.
        m_player.win(m_source->roomId(room), m_source->levelName(level, room), score);
        return m_strategy->completedLevel(path);
    }

    FixturePlayer m_player;
    // Has to stay above m_awards, whose initialiser writes the award list into this folder.
    test::TempDir m_dir;
    // Every condition holds: an award unlocks when the test unlocks it by position.
    PlusAwards m_awards{writeAwardList(m_dir, {{"First", 0}, {"Second", 1}, {"Third", 2}}),
                        [](unsigned) { return true; }, m_dir.file("unlocks")};
    std::shared_ptr<FakeLevelDataSource> m_source;
    std::unique_ptr<RoomCompletionTransitionStrategy> m_strategy;
};

TEST_F(TransitionStrategyTest, RoomTraversalPassesOverLockedAndEmptyRooms) {
    auto source =
        std::make_shared<FakeLevelDataSource>(std::vector<FakeRoom>{{"R0", levels("a", 15)},
                                                                    {"R1", levels("b", 3), true, false},
                                                                    {"R2", levels("c", 3), true, false},
                                                                    {"R3", {}, true, true},
                                                                    {"R4", levels("e", 2)}});
    // Given only the catalogue, so no awards or screens can enter its chains.
    SimpleRoomTraversalTransitionStrategy simple(source);
    EXPECT_EQ(describe(simple.completedLevel({0, 3})), "L(4,0)");
    // Level 14 is the last of fifteen, so the search moves on to the first room that is unlocked
    // and has levels, room 4.
    EXPECT_EQ(describe(simple.completedLevel({0, 14})), "L(0,4)") << "locked rooms 1 and 2, empty room 3";
    EXPECT_EQ(describe(simple.completedLevel({4, 1})), "none") << "the last level of the last room";
    EXPECT_EQ(describe(simple.skippingLevel({4, 0})), "L(1,4)");
    EXPECT_EQ(describe(simple.nextLevelFrom({4, 0})), "L(1,4)");
}

TEST_F(TransitionStrategyTest, AnOrdinaryWinLeadsToTheNextLevelWithoutScreens) {
    makeCatalogue({{"R0", levels("a", 15)}, {"R1", levels("b", 2)}});
    GameCompletedCounter completed;
    EXPECT_EQ(describe(playAndWin(3, 0)), "L(4,0)");
    EXPECT_EQ(completed.count(), 0);
}

TEST_F(TransitionStrategyTest, CompletingARoomShowsNewAwardsThenTheRoomScoreThenTheNextLevel) {
    makeCatalogue({{"R0", levels("a", 3)}, {"R1", levels("b", 2)}});
    // Leaves a1 as the only unbeaten level, so the next win completes the room.
    winAllBut("R0", 0, 1);
    const LevelIndexPath path{0, 1};
    // The steps of playAndWin are written out here because the award has to unlock between the
    // start and the completion.
    m_strategy->started(path);
    m_player.win("R0", "a1", 1);
    m_awards.unlockAward(2);
    const GameTransitionResult result = m_strategy->completedLevel(path);
    EXPECT_EQ(describe(result), "awards > room > L(2,0)") << "the room is complete, play stays in it";
    auto& awards = static_cast<FakeScreen&>(*result.screen());
    EXPECT_EQ(awards.awards, std::vector<unsigned>{2});
    // A FakeScreen made without a room holds -1, so 0 shows that the room's index was passed on.
    EXPECT_EQ(static_cast<FakeScreen&>(*awards.next().screen()).room, 0);
}

TEST_F(TransitionStrategyTest, CompletingTheGameEndsTheChainWithTheGameOverScreenOnce) {
    // The third value, false, keeps the bonus room out of game completion: x0 is never won, yet
    // the ending appears below.
    makeCatalogue({{"R0", levels("a", 2)}, {"R1", levels("b", 2)}, {"Bonus", levels("x", 1), false}});
    winAllBut("R0", 0, 99);
    winAllBut("R1", 1, 0);
    GameCompletedCounter completed;
    // b0 was the last level missing, so this win completes both the room and the game.
    EXPECT_EQ(describe(playAndWin(0, 1)), "room > gameover > L(1,1)")
        << "the next level goes on to the credits";
    EXPECT_EQ(completed.count(), 1);

    EXPECT_EQ(describe(playAndWin(1, 1)), "room > gameover > L(0,2)")
        << "an already complete game's last level shows the ending again";
    EXPECT_EQ(completed.count(), 1) << "published only when the game was not complete at the start";
    // Level 1 is also the index of R1's last level, so the ending must depend on the room as well.
    EXPECT_EQ(describe(playAndWin(1, 0)), "room > L(0,1)") << "the same level index elsewhere: no ending";
}

TEST_F(TransitionStrategyTest, ReplayingACompleteRoomShowsItsScoreOnlyWhenLeavingIt) {
    makeCatalogue({{"R0", levels("a", 3)}, {"R1", levels("b", 2)}});
    winAllBut("R0", 0, 99);
    EXPECT_EQ(describe(playAndWin(0, 0)), "L(1,0)") << "play stays in the room";
    EXPECT_EQ(describe(playAndWin(2, 0)), "room > L(0,1)");
}

TEST_F(TransitionStrategyTest, AReplayedWinWithNoNextLevelShowsTheRoomScoreInRoomZero) {
    // The bonus room is locked, so nothing follows the last level of the first room.
    makeCatalogue({{"Only", levels("a", 2)}, {"Bonus", levels("x", 1), false, false}});
    winAllBut("Only", 0, 99);
    EXPECT_EQ(describe(playAndWin(1, 0)), "room > gameover > none")
        << "no next level is not room 0: the room is left, so its score shows";
    EXPECT_EQ(describe(playAndWin(0, 0)), "L(1,0)");
}

TEST_F(TransitionStrategyTest, ARoomWithoutALeaderboardGetsNoScoreScreen) {
    class NoBoards : public FakeLevelDataSource {
    public:
        using FakeLevelDataSource::FakeLevelDataSource;
        // Takes the leaderboard from every room, the one difference from the catalogues of the
        // other tests.
        bool roomHasLeaderboard(unsigned) const override { return false; }
    };
    m_source =
        std::make_shared<NoBoards>(std::vector<FakeRoom>{{"R0", levels("a", 2)}, {"R1", levels("b", 2)}});
    m_strategy = std::make_unique<RoomCompletionTransitionStrategy>(m_source, m_awards, fakeScreens());
    winAllBut("R0", 0, 1);
    // This win both completes R0 and leaves it, so only the missing leaderboard can hold the score
    // screen back.
    EXPECT_EQ(describe(playAndWin(1, 0)), "L(0,1)");
}

TEST_F(TransitionStrategyTest, SkippingShowsOnlyTheAwardsEarnedSinceTheLevelStarted) {
    makeCatalogue({{"R0", levels("a", 3)}});
    m_awards.unlockAward(0);
    m_strategy->started({0, 1});
    EXPECT_EQ(describe(m_strategy->skippingLevel({0, 1})), "L(2,0)") << "award 0 came before the start";
    // No new call to started: award 1 is compared with the same starting state that already held
    // award 0.
    m_awards.unlockAward(1);
    const GameTransitionResult result = m_strategy->skippingLevel({0, 1});
    EXPECT_EQ(describe(result), "awards > L(2,0)");
    EXPECT_EQ(static_cast<FakeScreen&>(*result.screen()).awards, std::vector<unsigned>{1});
    EXPECT_EQ(describe(m_strategy->nextLevelFrom({0, 1})), "L(2,0)")
        << "the pause menu's question: no screens";
}

TEST_F(TransitionStrategyTest, AScreenWithNoMakerIsLeftOutOfTheChain) {
    // A single level makes one win complete the room and the game with no level after it, so both
    // screens would be due.
    m_source = std::make_shared<FakeLevelDataSource>(std::vector<FakeRoom>{{"R0", levels("a", 1)}});
    ScreenRoutes partial = fakeScreens();
    // Calling an empty std::function throws, so the strategy has to test the route before using
    // it.
    partial.roomScore = nullptr;
    m_strategy = std::make_unique<RoomCompletionTransitionStrategy>(m_source, m_awards, partial);
    EXPECT_EQ(describe(playAndWin(0, 0)), "gameover > none");
}

} // namespace
} // namespace progression_test
