// The main menu in the game program, driven headless as a player would: the menu after the splash,
// its screens opened and left, the options kept over a restart and the ragdoll's award for pokes.
// Frames are 0.025 s; the menu is up and settled by frame 140.

#include "headless_program.h"
#include "platform/paths.h"
#include "platform/ui/image.h"
#include "support/gl_fixture.h"
#include "support/temp_dir.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

class MainMenuProgramTest : public app_test::HeadlessProgramTest {
protected:
    bool showsMenu() const {
        auto logo = at(300, 95); // the title plate's teal
        auto plate = at(200, 230); // Level Select's wood
        return logo[1] > logo[0] + 40 && plate[0] > plate[2] + 60;
    }
    /// The network kit's unlocks kept on this computer while nobody is logged in.
    std::string awardsUnlocked() const {
        std::ifstream in(m_data.path() + "/zandoro2/plus/pending.plist");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(MainMenuProgramTest, TheMenuComesAfterTheSplashAndEachButtonOpensItsScreenAndBackReturns) {
    ASSERT_EQ(run(140, {}, "zandoro2_main_menu"), 0);
    ASSERT_TRUE(m_shot);
    EXPECT_TRUE(showsMenu());

    // Options, then its back button.
    std::vector<std::string> input = tap(240, 295, 140);
    ASSERT_EQ(run(200, input, "zandoro2_options"), 0);
    auto sound = at(48 + 76 + 153 + 5, 90 + 16 + 32);
    EXPECT_GT(sound[1], sound[0] + 30) << "the sound switch shows on (green)";
    EXPECT_FALSE(showsMenu());
    add(input, tap(22, 21, 200));
    ASSERT_EQ(run(320, input, "zandoro2_options_back"), 0);
    EXPECT_TRUE(showsMenu());

    // About: the television swings in; its back button swings it out.
    input = tap(430, 295, 140);
    ASSERT_EQ(run(300, input, "zandoro2_about"), 0);
    auto tube = at(240, 230);
    EXPECT_LT(tube[0] + tube[1] + tube[2], 200) << "the dark picture tube";
    add(input, tap(22, 21, 300));
    ASSERT_EQ(run(420, input, "zandoro2_about_back"), 0);
    EXPECT_TRUE(showsMenu());
}

TEST_F(MainMenuProgramTest, TheOptionsSurviveARestart) {
    std::vector<std::string> input = tap(240, 295, 140);
    add(input, tap(48 + 76 + 153 + 35, 160 + 34, 200)); // the music switch
    ASSERT_EQ(run(260, input, "zandoro2_options_music_off"), 0);
    auto music = at(48 + 76 + 153 + 36, 160 + 16 + 32);
    EXPECT_GT(music[0], music[1] + 50) << "off (red) at once";

    ASSERT_EQ(run(200, tap(240, 295, 140), "zandoro2_options_after_restart"), 0);
    music = at(48 + 76 + 153 + 36, 160 + 16 + 32);
    EXPECT_GT(music[0], music[1] + 50) << "still off after a restart";
    auto sound = at(48 + 76 + 153 + 5, 90 + 16 + 32);
    EXPECT_GT(sound[1], sound[0] + 30) << "sound still on";
}

TEST_F(MainMenuProgramTest, PokingTheRagdollEarnsItsAwardOnce) {
    // Taps during one of its waves do not count, so 19 taps are at most 19 pokes.
    std::vector<std::string> input;
    for (long i = 0; i < 19; ++i)
        add(input, tap(98, 240, 150 + i * 24));
    ASSERT_EQ(run(150 + 19 * 24, input, "zandoro2_pokes"), 0);
    EXPECT_EQ(awardsUnlocked().find("<integer>31</integer>"), std::string::npos);

    // Enough taps for twenty pokes between the waves; the award is recorded, once.
    input.clear();
    for (long i = 0; i < 45; ++i)
        add(input, tap(98, 240, 150 + i * 24));
    ASSERT_EQ(run(150 + 45 * 24, input, "zandoro2_pokes"), 0);
    const std::string unlocked = awardsUnlocked();
    const auto first = unlocked.find("<integer>31</integer>");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(unlocked.find("<integer>31</integer>", first + 1), std::string::npos);
}

TEST_F(MainMenuProgramTest, TheCornerButtonLogsANewPlayerInToTheKitKeptOnThisComputer) {
    // The corner button (top right), the overlay's name field, a typed name and Play.
    std::vector<std::string> input = tap(452, 27, 140);
    add(input, tap(172, 133, 200));
    add(input, {"--type", "Ada@210"});
    add(input, tap(387, 134, 220));
    ASSERT_EQ(run(300, input, "zandoro2_corner_login"), 0);
    ASSERT_TRUE(m_shot);
    EXPECT_FALSE(showsMenu()) << "the overlay covers the menu";
    auto overlay = at(240, 250);
    EXPECT_GT(overlay[1], overlay[0] + 40) << "the overlay's teal board";

    std::ifstream in(m_data.path() + "/zandoro2/plus/players.plist");
    const std::string players((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(players.find("<string>Ada</string>"), std::string::npos) << players;
    EXPECT_NE(players.find("<key>current</key>"), std::string::npos) << "Ada is the player now";
}

} // namespace
