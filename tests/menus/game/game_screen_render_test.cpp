// The game screen and the pause menu drawn as a player sees them, saved for a person to look at:
// test-output/game_screen_intro.png, game_screen_playing.png, pause_menu.png and
// pause_menu_last_level.png.

#include "game_fixture.h"
#include "menus/game/game_menu_view_controller.h"

namespace game_test {
namespace {

/// Brightness of a pixel of the saved frame, (x, y) from the top left.
int brightness(const std::vector<std::uint8_t>& rgba, int width, int x, int y) {
    const std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
    return rgba[i] + rgba[i + 1] + rgba[i + 2];
}

/// How many pixels of a band of rows differ clearly from the band's first pixel (something is drawn).
int detailIn(const std::vector<std::uint8_t>& rgba, int width, int top, int bottom) {
    int count = 0;
    const int reference = brightness(rgba, width, 0, top);
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < width; ++x)
            count += std::abs(brightness(rgba, width, x, y) - reference) > 60 ? 1 : 0;
    return count;
}

TEST_F(GameScreenTest, TheLevelsTitleShowsDuringTheIntroAndThePauseMenuVeilsTheGame) {
    auto game = pushGame(0);
    passes(24); // 0.6 s into the intro
    ASSERT_EQ(zd2::g_game.getState(), zd2::Game::LEVEL_INTRO);
    ASSERT_FALSE(saveWindow("game_screen_intro").empty());
    const std::vector<std::uint8_t> intro = readPixels();
    // The title sits across the upper middle of the screen while the level flies in.
    EXPECT_GT(detailIn(intro, width(), 60, 160), 500);

    ASSERT_TRUE(passUntil([] { return zd2::g_game.getState() == zd2::Game::PLAYING; }));
    passes(10);
    ASSERT_FALSE(saveWindow("game_screen_playing").empty());
    const std::vector<std::uint8_t> playing = readPixels();

    tapMenuButton();
    passes(20);
    ASSERT_NE(dynamic_cast<GameMenuViewController*>(top()), nullptr);
    ASSERT_FALSE(saveWindow("pause_menu").empty());
    const std::vector<std::uint8_t> menu = readPixels();
    // Under the veil the game is darker but still there; the buttons and the title are bright.
    int darker = 0, samples = 0;
    for (int y = 170; y < 200; y += 3)
        for (int x = 380; x < 470; x += 3) {
            ++samples;
            darker += brightness(menu, width(), x, y) < brightness(playing, width(), x, y) ? 1 : 0;
        }
    EXPECT_GT(darker, samples * 3 / 4);
    EXPECT_GT(detailIn(menu, width(), 60, 100), 300) << "the level's title";

    // The frozen picture under the menu shows the HUD's menu button as it stood before the press: a
    // pressed button is drawn with its red and green halved.
    auto* pause = dynamic_cast<GameMenuViewController*>(top());
    ASSERT_TRUE(pause && pause->backgroundImage());
    const ui::Image& frozen = *pause->backgroundImage();
    const ui::Point button = hudButton(true);
    long frozenRed = 0, playingRed = 0;
    for (int dy = -6; dy <= 6; dy += 2)
        for (int dx = -12; dx <= 12; dx += 2) {
            const float x = button.x + float(dx), y = button.y + float(dy);
            const std::size_t f = (std::size_t(y * float(frozen.height()) / 320) * std::size_t(frozen.width()) +
                                   std::size_t(x * float(frozen.width()) / 480)) * 4;
            const std::size_t w = (std::size_t(y * float(height()) / 320) * std::size_t(width()) +
                                   std::size_t(x * float(width()) / 480)) * 4;
            frozenRed += frozen.pixels()[f];
            playingRed += playing[w];
        }
    EXPECT_NEAR(double(frozenRed), double(playingRed), 0.08 * double(playingRed)) << "the menu button is not lit";
}

TEST_F(GameScreenTest, OnTheLastLevelThePauseMenusSkipIsGray) {
    auto game = pushGame(5);
    ASSERT_TRUE(passUntil([] { return zd2::g_game.getState() == zd2::Game::PLAYING; }));
    tapMenuButton();
    passes(20);
    auto* menu = dynamic_cast<GameMenuViewController*>(top());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->nextLevel(), std::nullopt);
    ASSERT_FALSE(saveWindow("pause_menu_last_level").empty());
}

} // namespace
} // namespace game_test
