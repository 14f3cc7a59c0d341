// The later rooms played through on one game screen as a player plays them: each level's recorded
// solution (tests/gameplay/content) fired after its intro, the next level following in place, to the
// room's end, every level's best score stored on the way.

#include "game_fixture.h"
#include "gameplay/content/recorded_solutions.h"

namespace game_test {
namespace {

// Replays recorded taps against a real game screen, one room per test parameter. The room's id is
// turned into an index, its solutions are gathered, and each level is then matched to its solution
// by the name the running game reports. The event log ties the steps together: a level counts as
// won, and then as gone, when the counts of its events pass what earlier levels left.
class RoomPlaythroughTest : public GameScreenTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RoomPlaythroughTest, TheRoomPlaysLevelAfterLevelToItsEnd) {
    const std::string room = GetParam();
    unsigned index = 0;
    // An unknown id leaves index equal to roomCount(), which the skip below relies on.
    while (index < levelData->roomCount() && levelData->roomId(index) != room)
        ++index;
    if (index == levelData->roomCount())
        GTEST_SKIP() << room << " is not shipped";

    EventLog log({"levelComplete", "levelRemoved"}, {});
    auto game = std::make_shared<GameViewController>(LevelIndexPath{index, 0}, levelData, nullptr);
    navigation->pushViewController(game, false);
    game.reset(); // the navigation stack alone holds the screen, as in the program

    std::vector<content_test::Solution> solutions;
    for (const content_test::Solution& solution : content_test::recordedSolutions())
        if (solution.room == room)
            solutions.push_back(solution);
    ASSERT_EQ(solutions.size(), levelData->levelCountForRoom(index));
    for (unsigned level = 0; level < levelData->levelCountForRoom(index); ++level) {
        ASSERT_TRUE(passUntil([] { return zd2::g_game.getState() == zd2::Game::PLAYING; }));
        const std::string name = zd2::g_game.m_level_name;
        SCOPED_TRACE(name);
        const content_test::Solution* solution = nullptr;
        for (const content_test::Solution& s : solutions)
            solution = s.level == name ? &s : solution;
        ASSERT_NE(solution, nullptr) << "the room plays a level without a recorded solution";
        EXPECT_EQ(name, levelData->levelName(level, index)) << "levels follow in the room's order";
        // The log spans the whole room, so earlier wins are counted first: with two levels won,
        // this one waits for the third levelComplete and then the third levelRemoved.
        const std::size_t wins = log.starting("levelComplete").size();
        bool won = false;
        for (std::size_t n = 0; n < solution->alternatives.size() && !won; ++n) {
            if (n > 0) {
                tapResetButton(); // the next recorded solution from a fresh start
                pass();
            }
            // Tap frames count from the start of the alternative, so only the difference is run:
            // taps at 10 and 25 wait 10 passes, then 15.
            int frame = 0;
            for (const content_test::Tap& tap : solution->alternatives[n]) {
                passes(tap.frame - frame);
                frame = tap.frame;
                shoot(tap.x, tap.y);
            }
            won = passUntil([&] { return log.starting("levelComplete").size() > wins; }, solution->budget + 50);
        }
        ASSERT_TRUE(won) << "no recorded solution won " << name;
        // Checked before waiting for the removal, because a next level loaded in place sets the
        // count back to zero. shots() is one figure for all alternatives, whichever of them won.
        EXPECT_EQ(zd2::g_game.m_ragdolls_fired, solution->shots());
        ASSERT_TRUE(passUntil([&] { return log.starting("levelRemoved").size() == wins + 1; }));
        EXPECT_EQ(zd2::UserData().getBestScore(room, name), solution->shots());
    }
    EXPECT_TRUE(levelData->roomIsComplete(index));
}

INSTANTIATE_TEST_SUITE_P(LaterRooms, RoomPlaythroughTest,
                         ::testing::Values("Silver Room", "Iron Room", "Steel Room", "Mercury Room"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // GoogleTest allows no spaces in parameter names, so "Silver Room"
                             // becomes "SilverRoom".
                             std::string out;
                             for (const char* c = info.param; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     out += *c;
                             return out;
                         });

} // namespace
} // namespace game_test
