// One room read from a room bundle: level order, texts, logo, and the room attributes of a LevelPack.

#include "catalogue_fixture.h"
#include "menus/catalogue/level_pack.h"
#include "platform/log.h"
#include "platform/ui/image.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace catalogue_test {
namespace {

// Each test writes a bundle, opens it directly by its path and checks what is read from it; no
// vouching is needed at this level. A source made this way holds one room, so the room index is 0
// throughout. BasicBundleLevelDataSource covers level order, texts and the logo, while LevelPack
// turns the raw attributes into typed values with defaults. Missing or malformed input is expected
// to give empty values or defaults rather than a failure.
class BundleLevelDataSourceTest : public testing::Test {
protected:
    FixtureRooms m_rooms;
};

// c has number 1 and comes first; A and b share 2 and are ordered by name. The path at index 1
// must belong to the same level as the name at index 1.
TEST_F(BundleLevelDataSourceTest, LevelsPlayInTheirOrderNumbersThenByName) {
    m_rooms.addBundle("Order", roomInfo("Order", 1), {{"b", 2}, {"A", 2}, {"c", 1}});
    BasicBundleLevelDataSource source(m_rooms.bundle("Order"));
    ASSERT_EQ(source.levelCountForRoom(0), 3u);
    EXPECT_EQ(source.levelName(0, 0), "c");
    EXPECT_EQ(source.levelName(1, 0), "A") << "equal numbers: by name, regardless of case";
    EXPECT_EQ(source.levelName(2, 0), "b");
    EXPECT_EQ(source.levelPath(1, 0), m_rooms.levelFile("Order", "A"));
    EXPECT_EQ(source.roomCount(), 1u);
}

// A level file linked out of the data folder is never read; a link inside it is followed.
TEST_F(BundleLevelDataSourceTest, LevelsLinkedOutOfTheDataFolderAreLeftOut) {
    m_rooms.addBundle("Links", roomInfo("Links", 1), {{"a", 1}, {"b", 2}});
    test::TempDir outside;
    const std::string secret = outside.write("secret.lvl", "print('outside')");
    // The link sits in the levels folder under a proper level name; it is where it leads that
    // rules it out.
    ASSERT_EQ(::symlink(secret.c_str(), m_rooms.levelFile("Links", "leak").c_str()), 0);
    ASSERT_EQ(::symlink(m_rooms.levelFile("Links", "a").c_str(), m_rooms.levelFile("Links", "again").c_str()), 0);
    // Opening a pipe for reading blocks until something writes to it, so a source that tried to
    // read this entry would hang the test.
    ASSERT_EQ(::mkfifo(m_rooms.levelFile("Links", "fifo").c_str(), 0600), 0);
    platform::LogCapture log;
    BasicBundleLevelDataSource source(m_rooms.bundle("Links"));
    std::vector<std::string> names;
    for (unsigned i = 0; i < source.levelCountForRoom(0); ++i)
        names.push_back(source.levelName(i, 0));
    // The followed link appears under its own name, not its target's. It has no order number, so
    // it plays after b although its name sorts before it.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "again"}));
    EXPECT_TRUE(log.contains("leak.lvl"));
}

// Alpha is written without an order number. By name it would be first, but it lands at index 3,
// behind the three numbered levels.
TEST_F(BundleLevelDataSourceTest, AnUnlistedLevelPlaysLastAndIsReportedOnce) {
    platform::LogCapture log;
    m_rooms.addBundle("Case", roomInfo("Case", 1),
                      {{"zeta", 1}, {"Alpha", std::nullopt}, {"beta", 2}, {"gamma", 3}});
    BasicBundleLevelDataSource source(m_rooms.bundle("Case"));
    ASSERT_EQ(source.levelCountForRoom(0), 4u);
    EXPECT_EQ(source.levelName(3, 0), "Alpha");
    // The message is matched as it stands, spelling included, so rewording the log line breaks
    // this test.
    EXPECT_EQ(log.count("***WARNING*** Level Alpha has a case-mismatch in it's name!!!"), 1);
}

// No order numbers are given, so names alone decide. Ignoring case puts a before B, where a plain
// byte comparison would not. B and b then tie, and the exact comparison settles it with the
// capital first; without that step the result could follow the directory listing.
TEST_F(BundleLevelDataSourceTest, NamesEqualButForCaseKeepOneOrderWhateverTheListing) {
    const auto sorted = BasicBundleLevelDataSource::sortLevelNames({"b", "B", "a"}, {});
    const auto reversed = BasicBundleLevelDataSource::sortLevelNames({"a", "B", "b"}, {});
    EXPECT_EQ(sorted, reversed);
    EXPECT_EQ(sorted, (std::vector<std::string>{"a", "B", "b"}));
}

// The bundle is made without a string table, so both texts have to fall back. The bundle name is
// the folder's name without its .bundle ending.
TEST_F(BundleLevelDataSourceTest, TextsFallBackToTheIdAndTheLevelName) {
    m_rooms.addBundle("Plain", roomInfo("Plain Room", 1), {{"One", 1}});
    BasicBundleLevelDataSource source(m_rooms.bundle("Plain"));
    EXPECT_EQ(source.roomId(0), "Plain Room");
    EXPECT_EQ(source.localizedRoomName(0), "Plain Room") << "no Room Name text: the id";
    EXPECT_EQ(source.localizedLevelName(0, 0), "One") << "no title: the level name";
    EXPECT_EQ(source.bundleName(), "Plain");
}

// The table has entries for the room and for level one but none for two, so the fallback works per
// text and not per table.
TEST_F(BundleLevelDataSourceTest, TextsComeFromTheBundlesStringTable) {
    m_rooms.addBundle("Named", roomInfo("named_room", 1), {{"one", 1}, {"two", 2}},
                      "/* titles */\n\"Room Name\" = \"The Named Room\";\n\"one\" = \"Number One\";\n");
    BasicBundleLevelDataSource source(m_rooms.bundle("Named"));
    EXPECT_EQ(source.localizedRoomName(0), "The Named Room");
    EXPECT_EQ(source.localizedLevelName(0, 0), "Number One");
    EXPECT_EQ(source.localizedLevelName(1, 0), "two");
    EXPECT_EQ(source.levelName(0, 0), "one") << "the stable name stays the file name";
}

TEST_F(BundleLevelDataSourceTest, TheLogoIsTheBundlesPngOrNothing) {
    m_rooms.addBundle("NoLogo", roomInfo("NoLogo", 1), {{"One", 1}});
    m_rooms.addBundle("Logo", roomInfo("Logo", 1), {{"Two", 1}});
    auto image = platform::ui::Image::fromPremultiplied(2, 1, {255, 0, 0, 255, 0, 0, 255, 255});
    // Asserted so that a failed save is not mistaken for a source that can't find its logo.
    ASSERT_TRUE(image->savePNG(m_rooms.bundle("Logo") + "/Contents/Resources/logo.png"));

    EXPECT_EQ(BasicBundleLevelDataSource(m_rooms.bundle("NoLogo")).roomLogo(0), nullptr);
    // The source is a temporary that is gone after this statement, so the returned image must stay
    // valid without it.
    auto logo = BasicBundleLevelDataSource(m_rooms.bundle("Logo")).roomLogo(0);
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->width(), 2);
}

TEST_F(BundleLevelDataSourceTest, AMissingOrBrokenBundleIsAnEmptyRoom) {
    // The property list breaks off after a key, with no value and no closing tags.
    m_rooms.write("Broken.bundle/Contents/Info.plist", "<plist><dict><key>id</key>");
    BasicBundleLevelDataSource broken(m_rooms.bundle("Broken"));
    EXPECT_EQ(broken.roomId(0), "");
    EXPECT_EQ(broken.levelCountForRoom(0), 0u);
    BasicBundleLevelDataSource missing(m_rooms.bundle("Missing"));
    EXPECT_EQ(missing.levelCountForRoom(0), 0u);
    // The room has no levels, so index 0 is already out of range; the answer is an empty name.
    EXPECT_EQ(missing.levelName(0, 0), "");
}

// Room attributes: each case is one Info.plist entry and what the pack makes of it.
struct AttributeCase {
    const char* what;
    Dictionary info;
    // No value means that the pack reports no leaderboard, whether the entry is absent or
    // unusable.
    std::optional<int> leaderboard;
    // Zero stands both for no par score and for one that was rejected.
    unsigned par;
    // Rows that write 1 here set no type, just like the first row, which expects kOrdinary; the
    // two must be equal for the table to pass.
    int type;
    int priority;
};

// Takes the dictionary by value, so the shared base stays unchanged from row to row.
Dictionary with(Dictionary info, const std::string& key, Value value) {
    info[key] = std::move(value);
    return info;
}

// Puts the entry inside extraAttributes, on a room with the same priority 4 as the base.
Dictionary extra(const std::string& key, Value value) {
    Dictionary attributes;
    attributes[key] = std::move(value);
    Dictionary info = roomInfo("Room", 4);
    info["extraAttributes"] = Value::dictionary(attributes);
    return info;
}

// Numbers are accepted as numbers or as text: 3 and "3" give the same leaderboard. A par of -5
// becomes 0 and does not wrap round to a huge unsigned value. The type is matched with its case,
// so "Tutorial" is an ordinary room. A missing priority reads as INT_MAX, which sorts the room
// last.
TEST_F(BundleLevelDataSourceTest, RoomAttributesAreReadWithTheirDefaults) {
    const Dictionary base = roomInfo("Room", 4);
    Dictionary noPriority = base;
    noPriority.erase("priority");
    const AttributeCase cases[] = {
        {"nothing set", base, std::nullopt, 0, LevelPack::kOrdinary, 4},
        {"no priority: last", noPriority, std::nullopt, 0, LevelPack::kOrdinary, INT_MAX},
        {"leaderboard number", with(base, "leaderboardIndex", integer(3)), 3, 0, 1, 4},
        {"leaderboard as text", with(base, "leaderboardIndex", text("3")), 3, 0, 1, 4},
        {"leaderboard not a number", with(base, "leaderboardIndex", text("three")), std::nullopt, 0, 1, 4},
        {"leaderboard a dictionary", with(base, "leaderboardIndex", Value::dictionary()), std::nullopt, 0, 1,
         4},
        {"par as text", extra("parScore", text("120")), std::nullopt, 120, 1, 4},
        {"par as number", extra("parScore", integer(120)), std::nullopt, 120, 1, 4},
        {"par below zero", extra("parScore", integer(-5)), std::nullopt, 0, 1, 4},
        {"par text below zero", extra("parScore", text("-5")), std::nullopt, 0, 1, 4},
        {"par not a number", extra("parScore", text("lots")), std::nullopt, 0, 1, 4},
        {"tutorial", extra("type", text("tutorial")), std::nullopt, 0, LevelPack::kTutorial, 4},
        {"Tutorial is ordinary", extra("type", text("Tutorial")), std::nullopt, 0, LevelPack::kOrdinary, 4},
        {"bonus", extra("type", text("bonus")), std::nullopt, 0, LevelPack::kBonus, 4},
    };
    int n = 0;
    for (const AttributeCase& c : cases) {
        // Each row gets a bundle and a level name of its own, Case0 with LCase0 and so on, so no
        // row reads another's files.
        const std::string name = "Case" + std::to_string(n++);
        m_rooms.addBundle(name, c.info, {{"L" + name, 1}});
        LevelPack pack(m_rooms.bundle(name));
        EXPECT_EQ(pack.leaderboardIndexForRoom(0), c.leaderboard) << c.what;
        EXPECT_EQ(pack.roomHasLeaderboard(0), c.leaderboard.has_value()) << c.what;
        EXPECT_EQ(pack.parScore(), c.par) << c.what;
        EXPECT_EQ(pack.packType(), c.type) << c.what;
        EXPECT_EQ(pack.priority(), c.priority) << c.what;
    }
}

// The basic source asks whether the key is present, while a pack wants a value it can read as a
// number; "soon" satisfies the first and not the second.
TEST_F(BundleLevelDataSourceTest, ABasicSourceHasALeaderboardWheneverTheKeyIsThere) {
    m_rooms.addBundle("Board", with(roomInfo("Board", 1), "leaderboardIndex", text("soon")), {{"One", 1}});
    EXPECT_TRUE(BasicBundleLevelDataSource(m_rooms.bundle("Board")).roomHasLeaderboard(0));
    EXPECT_FALSE(LevelPack(m_rooms.bundle("Board")).roomHasLeaderboard(0)) << "a pack needs a number";
}

} // namespace
} // namespace catalogue_test
