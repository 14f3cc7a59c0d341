// The game's pages in the network overlay, in the program driven headless: the main menu's corner
// button, then the overlay's Awards tab shows the game's award list with an award kept on this computer
// in full colour and the others dimmed; the Leaderboards tab shows the game's rooms.
// Frames are 0.025 s; the menu is up and settled by frame 140.

#include "headless_program.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class PlusPagesProgramTest : public app_test::HeadlessProgramTest {
protected:
    /// Runs the program headless: the corner button at frame 140, then a tap at (x, y) at frame 220.
    bool run(int x, int y, const std::string& shot) {
        std::vector<std::string> input = tap(452, 27, 140);
        add(input, tap(x, y, 220));
        return HeadlessProgramTest::run(300, input, shot) == 0 && m_shot;
    }
    /// How far the colours of a patch of points spread from grey: high for a coloured icon.
    int colourfulness(int x0, int y0, int size) const {
        int most = 0;
        for (int y = y0; y < y0 + size; ++y)
            for (int x = x0; x < x0 + size; ++x) {
                auto c = at(x, y);
                most = std::max(most, std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}));
            }
        return most;
    }
};

TEST_F(PlusPagesProgramTest, TheAwardsTabShowsTheGamesAwardsAndTheLeaderboardsTabItsRooms) {
    // "Sure Shot" (the list's first, network number 0) was earned while nobody was logged in.
    std::filesystem::create_directories(m_data.path() + "/zandoro2/plus");
    std::ofstream(m_data.path() + "/zandoro2/plus/pending.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>achievements</key>"
           "<array><integer>0</integer></array></dict></plist>\n";
    ASSERT_TRUE(run(242, 34, "zandoro2_plus_awards"));
    // The first row's icon in colour, the second's dimmed into the board's teal.
    const int earned = colourfulness(36, 100, 36);
    const int locked = colourfulness(36, 152, 36);
    EXPECT_GT(earned, locked + 40) << earned << " vs " << locked;
    auto tab = at(242, 26);
    EXPECT_GT(tab[0], tab[2] + 80) << "the Awards tab is the selected, gold one";

    ASSERT_TRUE(run(340, 34, "zandoro2_plus_leaderboards"));
    tab = at(300, 26);
    EXPECT_GT(tab[0], tab[2] + 80) << "the Leaderboards tab is the selected one";
    // A View button on every row (a kit plate, lighter than the board) down the right of the page.
    auto button = at(412, 110);
    auto board = at(330, 110);
    EXPECT_GT(button[1], board[1] + 10);
}

} // namespace
