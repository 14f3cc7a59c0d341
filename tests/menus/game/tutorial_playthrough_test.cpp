// The tutorial played through on one game screen as a player plays it: each level's recorded
// solution (tests/gameplay/content) fired after its intro, the next level following in place, to the
// room's end, every level's best score stored on the way.

#include "game_fixture.h"
#include "gameplay/content/recorded_solutions.h"

namespace game_test {
namespace {

TEST_F(GameScreenTest, TheTutorialPlaysLevelAfterLevelToTheRoomsEnd) {
    EventLog log({"levelComplete", "levelRemoved"}, {"sendAnalyticsEvent"});
    auto game = pushGame(0);
    std::weak_ptr<GameViewController> weak = game;
    game.reset(); // the navigation stack alone holds the screen, as in the program

    std::vector<content_test::Solution> tutorial;
    for (const content_test::Solution& solution : content_test::recordedSolutions())
        if (solution.room == "Tutorial")
            tutorial.push_back(solution);
    ASSERT_EQ(tutorial.size(), 6u);
    for (const content_test::Solution& solution : tutorial) {
        SCOPED_TRACE(solution.level);
        ASSERT_TRUE(passUntil([] { return zd2::g_game.getState() == zd2::Game::PLAYING; }));
        ASSERT_EQ(zd2::g_game.m_level_name, solution.level);
        const std::size_t wins = log.starting("levelComplete").size();
        bool won = false;
        for (std::size_t n = 0; n < solution.alternatives.size() && !won; ++n) {
            if (n > 0) {
                tapResetButton(); // the next recorded solution from a fresh start
                pass();
            }
            int frame = 0;
            for (const content_test::Tap& tap : solution.alternatives[n]) {
                passes(tap.frame - frame);
                frame = tap.frame;
                shoot(tap.x, tap.y);
            }
            won = passUntil([&] { return log.starting("levelComplete").size() > wins; }, solution.budget);
        }
        ASSERT_TRUE(won) << "no recorded solution won " << solution.level;
        EXPECT_EQ(zd2::g_game.m_ragdolls_fired, solution.shots());
        // The outro, then the next level in place (or the end of the room).
        ASSERT_TRUE(passUntil([&] { return log.starting("levelRemoved").size() == wins + 1; }));
        EXPECT_EQ(zd2::UserData().getBestScore("Tutorial", solution.level), solution.shots());
    }

    // The room's end unlocks the next room, whose first level follows in place (the room-score and
    // award screens are not installed here, so nothing comes between).
    ASSERT_GT(levelData->roomCount(), 1u);
    EXPECT_TRUE(levelData->roomIsComplete(0));
    ASSERT_TRUE(levelData->roomIsUnlocked(1));
    const std::string next = levelData->levelName(0, 1);
    EXPECT_EQ(top(), weak.lock().get());
    EXPECT_EQ(zd2::g_game.m_level_name, next);
    EXPECT_EQ(zd2::UserData().getLastLevel().second, next);
    EXPECT_EQ(log.starting("sendAnalyticsEvent: COMPLETE_LEVEL").size(), 6u);
    EXPECT_EQ(log.starting("sendAnalyticsEvent: START_LEVEL").size(), 7u);
}

} // namespace
} // namespace game_test
