// The game library in the program, driven headless as a player would: More Games on the main menu
// opens it with our covers, a drag scrolls to another game, a tap on it opens its details, Back and
// the close button return to the menu. Frames are 0.025 s; the menu is up and settled by frame 140.

#include "headless_program.h"
#include "platform/base64.h"
#include "platform/paths.h"
#include "platform/private_file.h"
#include "platform/plist/serialization.h"
#include "platform/png_codec.h"
#include "platform/ui/image.h"
#include "support/fake_server.h"
#include "support/gl_fixture.h"
#include "support/temp_dir.h"

#include <fstream>
#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

class LibraryProgramTest : public app_test::HeadlessProgramTest {
protected:
    static bool near(std::array<int, 3> a, std::array<int, 3> b, int tolerance = 24) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(a[i] - b[i]) > tolerance)
                return false;
        return true;
    }
    bool showsMenu() const {
        auto logo = at(300, 95);
        auto plate = at(200, 230);
        return logo[1] > logo[0] + 40 && plate[0] > plate[2] + 60;
    }
    bool showsLibrary() const { return near(at(240, 5), {255, 255, 255}, 6) && near(at(470, 300), {255, 255, 255}, 6); }
};

TEST_F(LibraryProgramTest, MoreGamesOpensOurCoversThatScrollShowDetailsAndClose) {
    // Opened on the catalogue's selection, Orbit Gardener, with its cover (the planet's green) in the
    // middle and Cannon Circus (its red tent) to the left.
    std::vector<std::string> input = tap(55, 280, 140);
    ASSERT_EQ(run(220, input, "zandoro2_library"), 0);
    ASSERT_TRUE(m_shot);
    EXPECT_TRUE(showsLibrary());
    auto planet = at(240, 120);
    EXPECT_GT(planet[1], planet[0] + 30) << "the middle cover is Orbit Gardener's planet";
    auto tent = at(100, 110);
    EXPECT_GT(tent[0], tent[2] + 80) << "Cannon Circus beside it";

    // A drag to the left by two covers, then a tap on the cover that settled in the middle.
    add(input, drag(400, 130, 190, 130, 220));
    add(input, tap(240, 128, 300));
    ASSERT_EQ(run(360, input, "zandoro2_library_details"), 0);
    ASSERT_TRUE(m_shot);
    EXPECT_TRUE(showsLibrary());
    EXPECT_TRUE(near(at(470, 300), {255, 255, 255}, 6));
    auto corner = at(84, 79);
    EXPECT_FALSE(near(corner, {255, 255, 255}, 20)) << "the chosen cover rests in the corner";
    auto closeButton = at(453, 24);
    EXPECT_TRUE(near(closeButton, {255, 255, 255}, 10)) << "the close button is hidden in detail mode";
    auto storeButton = at(85, 165);
    EXPECT_FALSE(near(storeButton, {255, 255, 255}, 4)) << "the store button shows";

    // Back, then the close button: the main menu again.
    add(input, tap(85, 285, 360));
    add(input, tap(453, 24, 420));
    ASSERT_EQ(run(480, input, "zandoro2_library_closed"), 0);
    ASSERT_TRUE(m_shot);
    EXPECT_TRUE(showsMenu());
}

// With a content host configured, the start-up downloads a catalogue with two more games, and the library
// opens on a new game whose cover comes from the host.
TEST_F(LibraryProgramTest, AnUpdateFromTheContentHostBringsNewGamesAndTheirCovers) {
    namespace plist = platform::plist;
    test::FakeServer server("fake_http_server.py", {"--routes", "{dir}/routes.json", "--log", "{dir}/log.jsonl"});
    ASSERT_TRUE(server.running());

    // The shipped catalogue with two games of ours added, opening on the first of them.
    std::vector<unsigned char> bytes;
    ASSERT_EQ(platform::readFileContents(platform::resourceDir() + "/VantrelLibrary.bundle/Info.plist", bytes),
              platform::ReadStatus::Ok);
    plist::Value root;
    ASSERT_TRUE(plist::parse(bytes.data(), bytes.size(), root));
    plist::Dictionary& english = *root.dictionaryValue()->at("items").dictionaryValue()->at("en").dictionaryValue();
    plist::Array& games = *english.at("items").arrayValue();
    const std::size_t shipped = games.size();
    for (const char* name : {"Pebble Pilots", "Kite Couriers"}) {
        plist::Value game = games.front();
        (*game.dictionaryValue())["name"] = plist::Value::string(name);
        (*game.dictionaryValue())["imageName"] = plist::Value::string(std::string(name).substr(0, 4) + ".png");
        games.push_back(game);
    }
    english["imageURLPrefix"] = plist::Value::string(server.url("/covers"));
    english["initialSelectedIndex"] = plist::Value::int32(int(shipped));
    std::vector<unsigned char> catalogue;
    ASSERT_TRUE(plist::serialize(root, plist::Format::Xml, catalogue));
    platform::RasterImage green{180, 180, 4, {}};
    for (int i = 0; i < 180 * 180; ++i)
        green.pixels.insert(green.pixels.end(), {40, 200, 60, 255});
    std::vector<std::uint8_t> cover;
    ASSERT_TRUE(platform::encodePNGToMemory(green, cover));
    std::ofstream(server.dir().file("routes.json"))
        << R"([{"path": "/vantrellibrary/zandoro2/Info.plist", "body_base64": ")"
        << platform::base64Encode(catalogue) << R"("}, {"path": "/covers/Pebb.png", "body_base64": ")"
        << platform::base64Encode(cover) << R"("}])";
    const std::string config = m_data.path() + "/config/zandoro2";
    std::filesystem::create_directories(config);
    ::chmod(config.c_str(), 0700);
    std::ofstream(config + "/online.conf") << "[library]\nupdate_host = " << server.url("") << "\n";
    ::chmod((config + "/online.conf").c_str(), 0600);

    // The first run downloads the catalogue into the cache. (The menu reads the new-games count when its
    // view loads, so whether this run's menu shows the badge depends on how soon the download ends: the
    // badge itself is the main menu's tests' business.)
    ASSERT_EQ(run(400, {}, "zandoro2_library_new_games_menu"), 0);
    ASSERT_TRUE(m_shot);
    EXPECT_TRUE(showsMenu());
    ASSERT_TRUE(std::filesystem::exists(m_data.path() + "/zandoro2/VantrelLibrary/library.plist"));

    // The next run's library shows the cached catalogue and fetches the new cover. Frames run back to
    // back while the cover comes on a worker: a long run leaves it time even on a loaded machine.
    ASSERT_EQ(run(900, tap(55, 280, 140), "zandoro2_library_new_game"), 0);
    ASSERT_TRUE(m_shot);
    EXPECT_TRUE(near(at(240, 120), {40, 200, 60}, 16)) << "the new game's cover, from the host";
    bool catalogueAsked = false, coverAsked = false;
    for (const std::string& line : server.lines("log.jsonl")) {
        catalogueAsked |= line.find("/vantrellibrary/zandoro2/Info.plist") != std::string::npos;
        coverAsked |= line.find("/covers/Pebb.png") != std::string::npos;
    }
    EXPECT_TRUE(catalogueAsked);
    EXPECT_TRUE(coverAsked);
    std::ifstream cached(m_data.path() + "/zandoro2/VantrelLibrary/Pebb.png");
    EXPECT_TRUE(cached.good()) << "the cover is kept in the cache";
}

} // namespace
