// The room score screen in the game program, driven headless as a player would: a player who finished
// the tutorial opens the level select from the main menu and taps the tutorial's Scores button. Frames
// are 0.025 s: the menu is settled by frame 140, the level select has slid in by frame 200, and the score
// screen's panel by frame 240. The screenshot is test-output/zandoro2_room_score.png. (The screens that
// follow a level in the program are in game_program_test.)

#include "headless_program.h"

namespace {

class ScoreScreensProgramTest : public app_test::HeadlessProgramTest {};

TEST_F(ScoreScreensProgramTest, TheTutorialsScoresFromTheLevelSelect) {
    tutorialFinished();
    // Level Select on the menu, then the tutorial header's Scores button.
    std::vector<std::string> input = tap(240, 239, 140);
    add(input, tap(330, 130, 200));
    ASSERT_EQ(run(245, input, "zandoro2_room_score"), 0);
    ASSERT_TRUE(m_shot);
    const auto plate = at(354, 94); // the cream window of the my-score plate
    EXPECT_GT(plate[0], 200);
    EXPECT_GT(plate[1], 180);
    const auto next = at(10, 21); // the panel's back button: the way back to the list
    EXPECT_TRUE(next[1] > next[0] + 30 && next[2] > next[0] + 20);
}

} // namespace
