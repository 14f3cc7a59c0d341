// The playable credits: the "GameOver" bundle beside the rooms, in the room-bundle layout. Its levels
// load and play like any level, their names say "Credits" (the credits menu shows that title for them)
// and a recorded shot wins each, so the credits can always be played to their end.

#include "level_player.h"
#include "platform/paths.h"
#include "platform/plist/serialization.h"
#include "platform/plist/value.h"
#include "world/object_manager.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <set>

namespace content_test {
namespace {

namespace fs = std::filesystem;
using platform::plist::Value;

fs::path creditsBundle() {
    return fs::path(platform::resourceDir()) / "GameOver.bundle";
}

// Takes the level's name as metadata.plist spells it, spaces included and without the extension.
fs::path creditsLevel(const std::string& name) {
    return creditsBundle() / "Contents/Resources/levels" / (name + ".lvl");
}

// A file that does not parse fails the test with its path and the parser's message, but does not
// stop it: the caller still gets a value back and has to check that it holds a dictionary.
Value readPlist(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Value value = Value::string("");
    std::string error;
    EXPECT_TRUE(platform::plist::parse(bytes.data(), bytes.size(), value, &error)) << path << ": " << error;
    return value;
}

/// The credits levels in play order, from the bundle's metadata.plist.
std::vector<std::string> creditsLevels() {
    Value order = readPlist(creditsBundle() / "Contents/Resources/levels/metadata.plist");
    // The plist maps name to number; turning it round lets the map sort by number. Two levels with
    // the same number would leave just one name here, which the comparison with the files on disk
    // then shows up.
    std::map<int, std::string> byNumber;
    if (const auto* d = order.dictionaryValue())
        for (const auto& [name, number] : *d)
            byNumber[number.intValue()] = name;
    std::vector<std::string> out;
    for (const auto& [number, name] : byNumber)
        out.push_back(name);
    return out;
}

// Checks the bundle's own description first, then holds the play order against the level files
// actually present.
TEST(CreditsBundleTest, HasTheRoomBundleLayoutAndOrdersExactlyItsCreditsLevels) {
    Value info = readPlist(creditsBundle() / "Contents/Info.plist");
    // An assertion, not an expectation, because the lines below dereference the dictionary.
    ASSERT_NE(info.dictionaryValue(), nullptr);
    auto id = info.dictionaryValue()->find("id");
    ASSERT_NE(id, info.dictionaryValue()->end());
    EXPECT_EQ(*id->second.stringValue(), "GameOver");
    EXPECT_FALSE(info.dictionaryValue()->count("leaderboardIndex")) << "the credits post no scores";
    EXPECT_TRUE(fs::exists(creditsBundle() / "Contents/Resources/logo.png"));
    EXPECT_TRUE(fs::exists(creditsBundle() / "Contents/Resources/en.lproj/Localizable.strings"));

    std::set<std::string> files;
    for (const auto& e : fs::directory_iterator(creditsBundle() / "Contents/Resources/levels"))
        if (e.path().extension() == ".lvl")
            files.insert(e.path().stem().string());
    const std::vector<std::string> levels = creditsLevels();
    EXPECT_GE(levels.size(), 3u);
    // Compared as sets, so a level file missing from the order fails just as an ordered name
    // without a file does.
    EXPECT_EQ(std::set<std::string>(levels.begin(), levels.end()), files) << "ordered names and files agree";
    std::set<std::string> unique(levels.begin(), levels.end());
    EXPECT_EQ(unique.size(), levels.size()) << "no two levels share an order number's name";
    for (const std::string& name : levels)
        EXPECT_NE(name.find("Credits"), std::string::npos) << name << ": the credits menu's title needs it";
}

TEST(CreditsBundleTest, TheEndMovieIsShippedBesideIt) {
    const fs::path movie = fs::path(platform::resourceDir()) / "GameOver.m4v";
    ASSERT_TRUE(fs::exists(movie));
    // The lower bound fails a movie that exists but is next to empty.
    EXPECT_GT(fs::file_size(movie), 10'000u);
    EXPECT_LT(fs::file_size(movie), 2'000'000u) << "keep the movie small";
}

struct Shot {
    std::string level;
    std::vector<std::pair<float, float>> taps; ///< screen points (origin bottom left), each one winning alone
};

// Built on the first call and kept for the whole run, so references into it stay valid. The same
// table feeds the parameterised test and the check that no level lacks a shot.
const std::vector<Shot>& shots() {
    static const std::vector<Shot> all = {
        {"Credits Roll", {{340, 180}, {320, 180}, {360, 200}}},
        {"Credits Workshop", {{260, 160}, {320, 160}, {240, 160}}},
        {"Credits Art and Sound", {{320, 160}, {300, 160}, {340, 180}}},
        {"Credits Thank You", {{330, 200}, {315, 200}, {345, 215}}},
    };
    return all;
}

class CreditsLevelTest : public LevelPlayer, public ::testing::WithParamInterface<Shot> {};

// Test names may not contain spaces, so everything but letters and digits is dropped: "Credits Art
// and Sound" becomes "CreditsArtandSound". Two levels differing only in punctuation would clash.
std::string testName(const std::string& level) {
    std::string out;
    for (char c : level)
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += c;
    return out;
}

// Plays the level twice over: once untouched, to show that it does not win by itself, then once
// per recorded tap until one of them wins.
TEST_P(CreditsLevelTest, LoadsCleanlyStaysUnwonAndARecordedShotWinsIt) {
    const Shot& shot = GetParam();
    const std::string path = creditsLevel(shot.level).string();
    ASSERT_TRUE(fs::exists(path)) << path;

    startLevel(path);
    EXPECT_GE(m_metadata->count(), 2) << "the header names at least a title and an author";
    EXPECT_EQ(zd2::g_game.m_level_name, shot.level)
        << "the credits compare the loaded level's name with the bundle's to know it is already playing";
    EXPECT_NE(zd2::g_object_mgr.m_active_cannon, nullptr);
    ASSERT_TRUE(playIntro());
    snapshot("credits_" + testName(shot.level));
    frames(150);
    EXPECT_EQ(m_complete->count(), 0) << "the level won without a shot";

    std::string tried;
    bool won = false;
    // Later taps are fallbacks: each gets a freshly started level, and the loop ends at the first
    // win.
    for (std::size_t n = 0; n < shot.taps.size() && !won; ++n) {
        // Both counters belong to a single attempt, so events of an earlier one cannot count as
        // this one's win.
        EventCounter complete("levelComplete");
        EventCounter removed("levelRemoved");
        startLevel(path);
        ASSERT_TRUE(playIntro());
        frames(20);
        tap(shot.taps[n].first, shot.taps[n].second);
        for (int i = 0; i < 250 && complete.count() == 0; ++i)
            frames(1);
        // A win takes exactly one completion and exactly one ragdoll fired, so a level that
        // completes without the tap having fired does not pass.
        won = complete.count() == 1 && zd2::g_game.m_ragdolls_fired == 1;
        // Kept for the failure message. With three taps, "0 1 0" says the second completed the
        // level, but with a ragdoll count other than one.
        tried += " " + std::to_string(complete.count());
        if (won) {
            // The credits turn the page on "levelRemoved", which follows the outro of a won level.
            for (int i = 0; i < 400 && removed.count() == 0; ++i)
                frames(1);
            EXPECT_EQ(removed.count(), 1) << "the outro ends";
        }
    }
    EXPECT_TRUE(won) << shot.level << " was not won by any recorded shot (wins:" << tried << ")";
    // Each problem becomes its own failure, so one run lists them all.
    for (const std::string& problem : problems())
        ADD_FAILURE() << shot.level << ": " << problem;
}

INSTANTIATE_TEST_SUITE_P(Credits, CreditsLevelTest, ::testing::ValuesIn(shots()),
                         [](const ::testing::TestParamInfo<Shot>& info) { return testName(info.param.level); });

// The parameterised test plays only what the table lists, so a level added to the bundle without a
// shot would go unplayed; here it fails. The opposite slip, a shot for a level that is gone, fails
// in the parameterised test when its file is not found.
TEST(CreditsShotTableTest, EveryCreditsLevelHasAShot) {
    std::set<std::string> shot;
    for (const Shot& s : shots())
        shot.insert(s.level);
    for (const std::string& level : creditsLevels())
        EXPECT_TRUE(shot.count(level)) << level << " has no recorded shot";
}

} // namespace
} // namespace content_test
