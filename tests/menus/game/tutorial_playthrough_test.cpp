// The tutorial played through on one game screen as a player plays it: each level's recorded
// solution fired after its intro, the next level following in place, until the room's end sends the
// game back to the screen below with every level's best score stored.

#include "core/random.h"
#include "game_fixture.h"

namespace game_test {
namespace {

struct Tap {
    int frame; ///< frames of play (after the intro) before the tap
    float x;   ///< screen point, origin bottom left
    float y;
};

struct Solution {
    std::string level;
    std::vector<std::vector<Tap>> alternatives; ///< each a complete solution
    int budget = 250; ///< frames after the last tap within which the level must be won
};

/// The tutorial's recorded solutions (tests/gameplay/content): a level lists a few next to each other,
/// all with the same number of shots; the first that wins counts.
const std::vector<Solution>& tutorialSolutions() {
    static const std::vector<Solution> all = {
        {"First Shot", {{{20, 360, 192}}, {{20, 360, 200}}}},
        {"Walls Are Meant to Fall",
         {{{20, 375, 180}}, {{20, 380, 185}}, {{20, 370, 175}}, {{20, 330, 190}}, {{20, 390, 175}}}},
        {"Swing Time", {{{20, 410, 250}}, {{20, 160, 190}}, {{20, 390, 220}}, {{20, 180, 190}}}},
        {"Remote Control", {{{20, 180, 250}, {140, 320, 160}}, {{20, 180, 250}, {140, 320, 180}}}},
        {"Handle With Care", {{{20, 345, 145}}, {{20, 360, 130}}, {{20, 330, 160}}}},
        {"Warp Zone", {{{20, 135, 295}}, {{20, 120, 310}}, {{20, 150, 310}}}},
    };
    return all;
}

/// Seeds the random source each time the game screen starts loading a level (its "stopSimulation"
/// comes first), as the recorded solutions were played.
class SeedOnLoad {
public:
    SeedOnLoad() : m_subscription("stopSimulation", evt::Callback::fromFunction(&SeedOnLoad::seed, nullptr)) {}

private:
    static void seed(void*, void*) { rnd::seed(20261214); }
    evt::Subscription m_subscription;
};

TEST_F(GameScreenTest, TheTutorialPlaysLevelAfterLevelToTheRoomsEnd) {
    SeedOnLoad seeding;
    EventLog log({"levelComplete", "levelRemoved", "gameCompleted"}, {"sendAnalyticsEvent"});
    auto game = pushGame(0);
    std::weak_ptr<GameViewController> weak = game;
    game.reset(); // the navigation stack alone holds the screen, as in the program

    for (const Solution& solution : tutorialSolutions()) {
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
            for (const Tap& tap : solution.alternatives[n]) {
                passes(tap.frame - frame);
                frame = tap.frame;
                shoot(tap.x, tap.y);
            }
            won = passUntil([&] { return log.starting("levelComplete").size() > wins; }, solution.budget);
        }
        ASSERT_TRUE(won) << "no recorded solution won " << solution.level;
        EXPECT_EQ(zd2::g_game.m_ragdolls_fired, int(solution.alternatives.front().size()));
        // The outro, then the next level in place (or the end of the room).
        ASSERT_TRUE(passUntil([&] { return log.starting("levelRemoved").size() == wins + 1; }));
        EXPECT_EQ(zd2::UserData().getBestScore("Tutorial", solution.level),
                  int(solution.alternatives.front().size()));
    }

    // The room's end: nothing follows the tutorial's last level here, so the game leaves.
    passes(20);
    EXPECT_EQ(top(), below.get());
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(log.starting("gameCompleted").size(), 1u) << "the only room, so the game too";
    EXPECT_EQ(log.starting("sendAnalyticsEvent: COMPLETE_LEVEL").size(), 6u);
    EXPECT_EQ(log.starting("sendAnalyticsEvent: START_LEVEL").size(), 6u);
    EXPECT_TRUE(levelData->roomIsComplete(0));
    EXPECT_EQ(zd2::UserData().getLastLevel().second, "Warp Zone");
}

} // namespace
} // namespace game_test
