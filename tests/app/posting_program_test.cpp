// Posting from the room score screen in the game program, driven headless as a player would: a player
// who finished the tutorial opens its scores from the level select and taps Twitter or Facebook, with
// the two services set up in online.conf at fake services on this computer. The Twitter dialog opens on
// the service's authorisation page, the Facebook login dialog on its login page. Screenshots:
// test-output/zandoro2_twitter_dialog.png and zandoro2_facebook_dialog.png.

#include "headless_program.h"
#include "support/fake_server.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

class PostingProgramTest : public app_test::HeadlessProgramTest {
protected:
    void SetUp() override {
        HeadlessProgramTest::SetUp();
        if (IsSkipped())
            return;
        tutorialFinished();
        m_data.write("config/zandoro2/online.conf", "[twitter]\nbase_url = " + m_twitter.url("") +
                                                        "\nconsumer_key = ck\nconsumer_secret = cs\n"
                                                        "[facebook]\nbase_url = " +
                                                        m_facebook.url("") +
                                                        "\napp_key = ck\napp_secret = cs\n");
        std::filesystem::permissions(m_data.file("config/zandoro2/online.conf"),
                                     std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write);
    }

    /// Level Select on the menu, the tutorial's Scores, then a tap at (x, y) at frame 260; the
    /// screenshot at `frames`. Exit status.
    int run(int x, int y, long frames, const std::string& shot) {
        std::vector<std::string> input = tap(240, 239, 140);
        add(input, tap(330, 130, 200));
        add(input, tap(x, y, 260));
        return HeadlessProgramTest::run(frames, input, shot);
    }
    static std::vector<std::string> args(const std::string& service) {
        return {"--service", service, "--client-key", "ck",        "--client-secret",
                "cs",        "--log", "{dir}/log",    "--control", "{dir}/control"};
    }

    test::FakeServer m_twitter{"fake_posting_server.py", args("twitter")};
    test::FakeServer m_facebook{"fake_posting_server.py", args("facebook")};
};

TEST_F(PostingProgramTest, TheRoomScoresTwitterButtonOpensTheTwitterDialog) {
    ASSERT_EQ(run(141, 283, 320, "zandoro2_twitter_dialog"), 0);
    ASSERT_TRUE(m_shot);
    const auto titleBar = at(240, 22); // the dialog's pale blue title bar over the score screen
    EXPECT_NEAR(titleBar[0], 142, 16);
    EXPECT_NEAR(titleBar[1], 192, 16);
    EXPECT_NEAR(titleBar[2], 219, 16);
    bool asked = false;
    for (const auto& line : m_twitter.lines("log"))
        asked = asked || line.find("/oauth/request_token") != std::string::npos;
    EXPECT_TRUE(asked) << "the engine asked for a request token";
}

TEST_F(PostingProgramTest, TheRoomScoresFacebookButtonOpensTheLoginDialog) {
    ASSERT_EQ(run(79, 283, 320, "zandoro2_facebook_dialog"), 0);
    ASSERT_TRUE(m_shot);
    const auto titleBar = at(240, 25);
    EXPECT_NEAR(titleBar[0], 59, 16);
    EXPECT_NEAR(titleBar[1], 89, 16);
    EXPECT_NEAR(titleBar[2], 153, 16);
}

} // namespace
