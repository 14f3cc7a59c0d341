// Posting from the room score screen in the game program, driven headless as a player would: a player
// who finished the tutorial opens its scores from the level select and taps Twitter or Facebook, with
// the two services set up in online.conf at fake services on this computer. The Twitter dialog opens on
// the service's authorisation page, the Facebook login dialog on its login page. Screenshots:
// test-output/zandoro2_twitter_dialog.png and zandoro2_facebook_dialog.png.

#include "gameplay/user_data.h"
#include "gameplay/user_data_store.h"
#include "platform/paths.h"
#include "platform/ui/image.h"
#include "support/fake_server.h"
#include "support/gl_fixture.h"
#include "support/temp_dir.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

class PostingProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_program = platform::executableDir() + "/../app/zandoro2";
        if (!std::filesystem::exists(m_program))
            GTEST_SKIP() << "the program is not built: " << m_program;
        zd2::UserData::init(zd2::createLocalUserDataStore(m_data.path() + "/zandoro2"));
        zd2::UserData data;
        const char* tutorial[] = {"First Shot",     "Walls Are Meant to Fall", "Swing Time",
                                  "Remote Control", "Handle With Care",        "Warp Zone"};
        int score = 2;
        for (const char* level : tutorial)
            data.setBestScore("Tutorial", level, score++);
        zd2::UserData::release();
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
        std::string command = "XDG_DATA_HOME='" + m_data.path() + "' XDG_CONFIG_HOME='" + m_data.path() +
                              "/config' '" + m_program + "' --headless --frames " + std::to_string(frames) +
                              " --screenshot '" + test::testOutputPath(shot + ".png") + "'" +
                              " --touch 240,239@140 --touch 330,130@200 --touch " + std::to_string(x) + "," +
                              std::to_string(y) + "@260 >/dev/null 2>&1";
        std::filesystem::remove(test::testOutputPath(shot + ".png"));
        const int status = std::system(command.c_str());
        m_shot = platform::ui::Image::fromFile(test::testOutputPath(shot + ".png"));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::array<int, 3> at(int x, int y) const {
        const auto& p = m_shot->pixels();
        const std::size_t i = (std::size_t(y * 2) * std::size_t(m_shot->width()) + std::size_t(x * 2)) * 4;
        return {p[i], p[i + 1], p[i + 2]};
    }
    static std::vector<std::string> args(const std::string& service) {
        return {"--service", service, "--client-key", "ck",        "--client-secret",
                "cs",        "--log", "{dir}/log",    "--control", "{dir}/control"};
    }

    std::string m_program;
    test::TempDir m_data;
    test::FakeServer m_twitter{"fake_posting_server.py", args("twitter")};
    test::FakeServer m_facebook{"fake_posting_server.py", args("facebook")};
    platform::ui::Image::Ptr m_shot;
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
