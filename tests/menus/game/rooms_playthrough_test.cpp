// Every room after the tutorial played through on one game screen as a player plays it: the earlier
// rooms already complete, each level's recorded solution (tests/gameplay/content) fired after its intro,
// the next level following in place to the room's end with every best score stored, and the next room's
// first level after it.

#include "game_fixture.h"
#include "gameplay/content/recorded_solutions.h"

namespace game_test {
namespace {

class RoomPlaythroughTest : public GameScreenTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(RoomPlaythroughTest, TheRoomPlaysLevelAfterLevelIntoTheNextRoom) {
    const std::string roomId = GetParam();
    unsigned room = 0;
    while (room < levelData->roomCount() && levelData->roomId(room) != roomId)
        ++room;
    ASSERT_LT(room, levelData->roomCount()) << "no room " << roomId;
    // Every earlier room complete, as a player who got here has it.
    {
        zd2::UserData data;
        for (unsigned r = 0; r < room; ++r)
            for (unsigned l = 0; l < levelData->levelCountForRoom(r); ++l)
                data.setBestScore(levelData->roomId(r), levelData->levelName(l, r), 1);
    }
    ASSERT_TRUE(levelData->roomIsUnlocked(room));

    EventLog log({"levelComplete", "levelRemoved"}, {});
    auto game = std::make_shared<GameViewController>(LevelIndexPath{room, 0}, levelData);
    navigation->pushViewController(game, false);
    std::weak_ptr<GameViewController> weak = game;
    game.reset(); // the navigation stack alone holds the screen, as in the program

    for (unsigned l = 0; l < levelData->levelCountForRoom(room); ++l) {
        const std::string level = levelData->levelName(l, room);
        SCOPED_TRACE(level);
        const content_test::Solution* solution = nullptr;
        for (const content_test::Solution& s : content_test::recordedSolutions())
            if (s.room == roomId && s.level == level)
                solution = &s;
        ASSERT_NE(solution, nullptr);
        ASSERT_TRUE(passUntil([] { return zd2::g_game.getState() == zd2::Game::PLAYING; }));
        ASSERT_EQ(zd2::g_game.m_level_name, level);
        const std::size_t wins = log.starting("levelComplete").size();
        bool won = false;
        for (std::size_t n = 0; n < solution->alternatives.size() && !won; ++n) {
            if (n > 0) {
                tapResetButton(); // the next recorded solution from a fresh start
                pass();
            }
            int frame = 0;
            for (const content_test::Tap& tap : solution->alternatives[n]) {
                passes(tap.frame - frame);
                frame = tap.frame;
                shoot(tap.x, tap.y);
            }
            // A little longer than the solution needs alone: the screen's own passes come in between.
            won = passUntil([&] { return log.starting("levelComplete").size() > wins; }, solution->budget + 50);
        }
        ASSERT_TRUE(won) << "no recorded solution won " << level;
        EXPECT_EQ(zd2::g_game.m_ragdolls_fired, solution->shots());
        ASSERT_TRUE(passUntil([&] { return log.starting("levelRemoved").size() == wins + 1; }));
        EXPECT_EQ(zd2::UserData().getBestScore(roomId, level), solution->shots());
    }

    EXPECT_TRUE(levelData->roomIsComplete(room));
    if (room + 1 < levelData->roomCount()) {
        ASSERT_TRUE(levelData->roomIsUnlocked(room + 1));
        EXPECT_EQ(top(), weak.lock().get());
        EXPECT_EQ(zd2::g_game.m_level_name, levelData->levelName(0, room + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Rooms, RoomPlaythroughTest,
                         ::testing::Values("Tin Room", "Aluminum Room", "Brass Room", "Nickel Room", "Zinc Room",
                                           "Copper Room", "Silver Room", "Iron Room", "Steel Room", "Mercury Room"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string out;
                             for (char c : info.param)
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     out += c;
                             return out;
                         });

} // namespace
} // namespace game_test
