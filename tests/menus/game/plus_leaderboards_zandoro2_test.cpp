// The game's own submissions: every complete room with a leaderboard, in order, and the total score
// once the game is complete, into the local kit's leaderboards; a room whose leaderboard number is the
// total score's (or not a number at all) never posts there.

#include "../catalogue/catalogue_fixture.h"
#include "../catalogue/fake_level_data_source.h"
#include "menus/game/plus_leaderboards_zandoro2.h"
#include "online/plus/local_kit.h"
#include "online/plus/plus_leaderboards.h"
#include "platform/ui/run_loop.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace {

using catalogue_test::FakeRoom;
using catalogue_test::FixturePlayer;

/// Rooms with the leaderboard numbers the test gives (none: no leaderboard).
class BoardCatalogue : public catalogue_test::FakeLevelDataSource {
public:
    BoardCatalogue(std::vector<FakeRoom> rooms, std::vector<std::optional<int>> boards)
        : FakeLevelDataSource(std::move(rooms)), m_boards(std::move(boards)) {}
    bool roomHasLeaderboard(unsigned room) const override { return m_boards.at(room).has_value(); }
    std::optional<int> leaderboardIndexForRoom(unsigned room) const override { return m_boards.at(room); }

private:
    std::vector<std::optional<int>> m_boards;
};

class ZandoroLeaderboardsTest : public testing::Test {
protected:
    void SetUp() override {
        platform::ui::RunLoop::main().reset();
        kit = std::make_shared<plus::LocalKit>(dir.file("plus"));
        plus::Kit::setShared(kit);
        PlusLeaderboards::setConnectivityForTesting([] { return true; });
        bool done = false;
        kit->login({"Ann", "", true}, [&](const plus::KitResult&) { done = true; });
        pump();
        ASSERT_TRUE(done && kit->isLoggedIn());
    }
    void TearDown() override {
        PlusLeaderboards::setConnectivityForTesting(nullptr);
        plus::Kit::setShared(nullptr);
        platform::ui::RunLoop::main().reset();
    }
    static void pump() {
        for (int i = 0; i < 3; ++i)
            platform::ui::RunLoop::main().runPass();
    }
    /// The best score of each leaderboard the test uses, as the kit keeps them.
    std::map<unsigned, std::uint64_t> boards() {
        std::map<unsigned, std::uint64_t> out;
        for (unsigned board : {0u, 1u, 2u, 3u, 4u, 7u, 9u, 500u})
            kit->fetchTopScores(board, 1, 0, [&out, board](const plus::ScoresAnswer& answer) {
                if (!answer.items.empty())
                    out[board] = answer.items.front().points;
            });
        pump();
        return out;
    }

    test::TempDir dir;
    FixturePlayer player;
    std::shared_ptr<plus::LocalKit> kit;
};

TEST_F(ZandoroLeaderboardsTest, CompleteRoomsWithAUsableLeaderboardPostTheirScores) {
    BoardCatalogue catalogue({{"A", {"a1", "a2"}},
                              {"B", {"b1"}},
                              {"C", {"c1"}},
                              {"D", {"d1"}},
                              {"E", {"e1"}},
                              {"F", {"f1"}}},
                             {7, 9, std::nullopt, 500, -3, 4});
    PlusLeaderboards leaderboards;
    setScoresForCompletedRooms(leaderboards, catalogue);
    updateTotalScoreLeaderboard(leaderboards, catalogue);
    pump();
    EXPECT_TRUE(boards().empty()) << "nothing complete";

    player.win("A", "a1", 2);
    player.win("A", "a2", 3);
    player.win("C", "c1", 1); // no leaderboard
    player.win("D", "d1", 4); // the total's number: refused
    player.win("E", "e1", 5); // not a number a board can have
    setScoresForCompletedRooms(leaderboards, catalogue);
    updateTotalScoreLeaderboard(leaderboards, catalogue);
    pump();
    EXPECT_EQ(boards(), (std::map<unsigned, std::uint64_t>{{7, 5}})) << "room B and F are not complete";

    player.win("B", "b1", 6);
    player.win("F", "f1", 1);
    setScoresForCompletedRooms(leaderboards, catalogue);
    updateTotalScoreLeaderboard(leaderboards, catalogue);
    pump();
    EXPECT_EQ(boards(), (std::map<unsigned, std::uint64_t>{{4, 1}, {7, 5}, {9, 6}, {500, 22}}))
        << "the game is complete: the total goes up too";
}

TEST_F(ZandoroLeaderboardsTest, NoRoomsPostNothing) {
    BoardCatalogue catalogue({}, {});
    PlusLeaderboards leaderboards;
    setScoresForCompletedRooms(leaderboards, catalogue);
    pump();
    EXPECT_TRUE(boards().empty());
}

} // namespace
