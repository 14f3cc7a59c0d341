// Taps on buttons in the game program at the frames around a shot and around a screen's entrance,
// driven headless with --touch as a player would: a tap on a button is taken by that button, or refused
// while its screen is visibly on the move, and never reaches the level below (no ragdoll fires). What
// happened is read from the statistics the program saved (ragdolls fired, resets) and the last frame.
//
// Frames are 0.025 s: the menu has come in by frame 140; Continue (a new game) then plays the first
// tutorial level, whose intro ends before frame 290.

#include "core/storage/storage_backend.h"
#include "headless_program.h"

#include <memory>

namespace {

constexpr int kContinueX = 240, kContinueY = 185; // "New Game" on the main menu
constexpr int kResetX = 360, kResetY = 300;       // the HUD's reset button
constexpr int kMenuX = 432, kMenuY = 300;         // the HUD's menu button
constexpr int kAimX = 100, kAimY = 40;            // a shot up and away from the target
constexpr long kShot = 300;                       // the shot goes down; it is released two frames later

class ButtonTapsProgramTest : public app_test::HeadlessProgramTest {
protected:
    /// Runs the program for a new player (nothing saved by earlier runs counts).
    int runFresh(long frames, const std::vector<std::string>& input, const std::string& shot) {
        std::filesystem::remove_all(m_data.path() + "/zandoro2");
        return run(frames, input, shot);
    }
    /// A new game from the main menu, then the taps.
    std::vector<std::string> newGameThen(const std::vector<std::vector<std::string>>& taps) const {
        std::vector<std::string> input = tap(kContinueX, kContinueY, 140);
        for (const auto& more : taps)
            add(input, more);
        return input;
    }
    /// A statistic the program saved ("totalRagdollsFired", "totalResets"); 0 when none.
    int statistic(const char* key) const {
        std::unique_ptr<storage::StorageBackend> store(zd2::createLocalUserDataStore(m_data.path() + "/zandoro2"));
        return store->read(0, key, "statistics");
    }
    int fired() const { return statistic("totalRagdollsFired"); }
    int resets() const { return statistic("totalResets"); }
    /// The pause menu is up: its Continue plate's wood where the game shows sky.
    bool showsPauseMenu() const {
        const auto plate = at(240, 165);
        return plate[0] > plate[2] + 60;
    }
};

TEST_F(ButtonTapsProgramTest, AButtonTappedWhileTheAimIsHeldTakesTheTouchAndNothingFires) {
    // The second press goes down while the shot's is held: the button's tap wins, the aim is dropped.
    ASSERT_EQ(runFresh(kShot + 40, newGameThen({tap(kAimX, kAimY, kShot), tap(kResetX, kResetY, kShot + 1)}),
                  "zandoro2_reset_while_aiming"),
              0);
    EXPECT_EQ(resets(), 1) << "the reset answered its tap";
    EXPECT_EQ(fired(), 0) << "a tap on a button fires no ragdoll";

    ASSERT_EQ(runFresh(kShot + 40, newGameThen({tap(kAimX, kAimY, kShot), tap(kMenuX, kMenuY, kShot + 1)}),
                  "zandoro2_menu_while_aiming"),
              0);
    ASSERT_TRUE(m_shot);
    EXPECT_TRUE(showsPauseMenu()) << "the menu button answered its tap";
    EXPECT_EQ(fired(), 0) << "a tap on a button fires no ragdoll";
}

TEST_F(ButtonTapsProgramTest, ButtonsTappedRightAfterAShotAnswerTheFirstTap) {
    // The reset goes down in the pass that releases the shot; the menu one frame later.
    ASSERT_EQ(runFresh(kShot + 40, newGameThen({tap(kAimX, kAimY, kShot), tap(kResetX, kResetY, kShot + 2)}),
                  "zandoro2_reset_after_shot"),
              0);
    EXPECT_EQ(fired(), 1);
    EXPECT_EQ(resets(), 1);

    ASSERT_EQ(runFresh(kShot + 40, newGameThen({tap(kAimX, kAimY, kShot), tap(kMenuX, kMenuY, kShot + 3)}),
                  "zandoro2_menu_after_shot"),
              0);
    ASSERT_TRUE(m_shot);
    EXPECT_TRUE(showsPauseMenu());
    EXPECT_EQ(fired(), 1);
}

TEST_F(ButtonTapsProgramTest, ThePauseMenuTakesTapsOnceItIsInAndNoneReachesTheGameBelow) {
    // The menu comes up as the menu button is released (kShot + 5) and flies in for 16 frames: a tap on
    // Continue meanwhile (the second click of a double click) is refused, as is one on the veil.
    const long menuUp = kShot + 5;
    ASSERT_EQ(runFresh(menuUp + 40,
                  newGameThen({tap(kAimX, kAimY, kShot), tap(kMenuX, kMenuY, kShot + 3), tap(240, 165, menuUp),
                               tap(kAimX, kAimY, menuUp + 6)}),
                  "zandoro2_pause_flying_in"),
              0);
    ASSERT_TRUE(m_shot);
    EXPECT_TRUE(showsPauseMenu()) << "taps while the menu flies in are refused";
    EXPECT_EQ(fired(), 1) << "and reach nothing in the game below";

    // Once in, Continue is taken at once, the veil is tapped while the menu flies out, and the menu
    // button again as soon as the game is back.
    const long menuIn = menuUp + 20;
    ASSERT_EQ(runFresh(menuIn + 60,
                  newGameThen({tap(kAimX, kAimY, kShot), tap(kMenuX, kMenuY, kShot + 3), tap(240, 165, menuIn),
                               tap(kAimX, kAimY, menuIn + 6)}),
                  "zandoro2_pause_continue"),
              0);
    ASSERT_TRUE(m_shot);
    EXPECT_FALSE(showsPauseMenu()) << "Continue closed the menu";
    EXPECT_EQ(fired(), 1) << "taps on the pause menu, even as it leaves, fire nothing in the game below";

    ASSERT_EQ(runFresh(menuIn + 60,
                  newGameThen({tap(kAimX, kAimY, kShot), tap(kMenuX, kMenuY, kShot + 3), tap(240, 165, menuIn),
                               tap(kMenuX, kMenuY, menuIn + 20)}),
                  "zandoro2_pause_again"),
              0);
    ASSERT_TRUE(m_shot);
    EXPECT_TRUE(showsPauseMenu()) << "the menu button answers as soon as the game is back";
    EXPECT_EQ(fired(), 1);
}

TEST_F(ButtonTapsProgramTest, DuringTheLevelsIntroTheMenuAndShotsAreRefusedAndResetAnswers) {
    // Frame 270: the level is still flying in and the HUD fading in (the menu button answers only once
    // the level plays, a documented refusal); the reset answers in every state.
    ASSERT_EQ(runFresh(310, newGameThen({tap(kMenuX, kMenuY, 270), tap(kAimX, kAimY, 274), tap(kResetX, kResetY, 278)}),
                  "zandoro2_intro_taps"),
              0);
    ASSERT_TRUE(m_shot);
    EXPECT_FALSE(showsPauseMenu());
    EXPECT_EQ(fired(), 0);
    EXPECT_EQ(resets(), 1);
}

TEST_F(ButtonTapsProgramTest, TheMainMenusAboutAnswersOnceItHasComeToRest) {
    // Frame 80: About is still sliding in and refuses; by frame 108 it has stood still for a few frames.
    ASSERT_EQ(runFresh(240, tap(430, 295, 80), "zandoro2_about_sliding"), 0);
    ASSERT_TRUE(m_shot);
    auto tube = at(240, 230);
    EXPECT_GT(tube[0] + tube[1] + tube[2], 300) << "the menu, not About's dark picture tube";

    ASSERT_EQ(runFresh(268, tap(430, 295, 108), "zandoro2_about_at_rest"), 0);
    ASSERT_TRUE(m_shot);
    tube = at(240, 230);
    EXPECT_LT(tube[0] + tube[1] + tube[2], 200) << "About opened on the first tap";
}

} // namespace
