// The integrity check: levels and rooms compared with the digests of the content as shipped, and the
// shipped tables compared with the files in data/rooms.

#include "catalogue_fixture.h"
#include "menus/catalogue/advanced_bundle_level_data_source.h"
#include "platform/paths.h"
#include "support/command.h"
#include "support/temp_dir.h"

#include <filesystem>

namespace catalogue_test {
namespace {

// Each test starts with one room of two levels and with tables that match it. A test then changes
// files on disk while the installed tables keep the old digests.
class IntegrityTablesTest : public testing::Test {
protected:
    void SetUp() override {
        m_rooms.addBundle("Room", roomInfo("Room", 1),
                          {{"Alpha", 1, "-- alpha\n"}, {"Beta", 2, "-- beta\n"}});
        // Has to follow addBundle: the digests are taken from the files as they are at this
        // moment, and later writes do not alter them.
        m_tables = m_rooms.vouch();
    }

    FixturePlayer m_player;
    FixtureRooms m_rooms;
    // Declared after m_rooms so that it is destroyed first: the names in the installed tables
    // point into strings that m_rooms owns.
    std::unique_ptr<integrity::ScopedTables> m_tables;
};

TEST_F(IntegrityTablesTest, AnUnchangedRoomAndItsLevelsPass) {
    EXPECT_TRUE(AdvancedBundleLevelDataSource::roomBundleAtPathIsUnmodified(m_rooms.bundle("Room")));
    // A path ending in a slash has an empty last component in std::filesystem, yet the room must
    // still be found by its name.
    EXPECT_TRUE(AdvancedBundleLevelDataSource::roomBundleAtPathIsUnmodified(m_rooms.bundle("Room") + "/"));
    AdvancedBundleLevelDataSource source(m_rooms.folder());
    ASSERT_EQ(source.roomCount(), 1u);
    // Levels follow their order numbers: Alpha with 1 is level 0, Beta with 2 is level 1.
    EXPECT_TRUE(source.levelIsUnmodified(0, 0));
    EXPECT_TRUE(source.levelIsUnmodified(1, 0));
}

TEST_F(IntegrityTablesTest, ALevelWithOneByteChangedStillLoadsButFailsTheLevelCheck) {
    // One letter differs and the length stays the same, so a comparison of sizes would not notice;
    // the digest does.
    m_rooms.write("Room.bundle/Contents/Resources/levels/Beta.lvl", "-- bets\n");
    AdvancedBundleLevelDataSource source(m_rooms.folder());
    ASSERT_EQ(source.roomCount(), 1u) << "the room check does not read level files";
    EXPECT_TRUE(source.levelIsUnmodified(0, 0));
    EXPECT_FALSE(source.levelIsUnmodified(1, 0));
}

TEST_F(IntegrityTablesTest, UnknownNamesAndUnreadableFilesFail) {
    // A readable file does not help when its name is not in the tables; the next two lines turn
    // this round, with a known name and no file to read.
    EXPECT_FALSE(integrity::levelFileIsUnmodified("Gamma", m_rooms.levelFile("Room", "Alpha")));
    EXPECT_FALSE(integrity::levelFileIsUnmodified("Alpha", m_rooms.levelFile("Room", "Missing")));
    EXPECT_FALSE(integrity::levelFileIsUnmodified("Alpha", ""));
    // The same name with its own file passes, so each failure above is due to the one argument
    // that was changed.
    EXPECT_TRUE(integrity::levelFileIsUnmodified("Alpha", m_rooms.levelFile("Room", "Alpha")));
    EXPECT_FALSE(integrity::roomBundleIsUnmodified(m_rooms.bundle("Other")));
    EXPECT_FALSE(integrity::roomBundleIsUnmodified(""));
}

TEST_F(IntegrityTablesTest, AChangedOrderOrRoomFileFailsTheRoomCheck) {
    const std::string order = "Room.bundle/Contents/Resources/levels/metadata.plist";
    // The fixture gave Alpha 1 and Beta 2. Swapping them leaves both level files as they were, so
    // only the digest of the order file can tell.
    Dictionary swapped;
    swapped["Alpha"] = integer(2);
    swapped["Beta"] = integer(1);
    m_rooms.write(order, xmlPlist(swapped));
    EXPECT_FALSE(integrity::roomBundleIsUnmodified(m_rooms.bundle("Room")));
    // A missing order file must fail just as a changed one does.
    std::filesystem::remove(m_rooms.bundle("Room") + "/Contents/Resources/levels/metadata.plist");
    EXPECT_FALSE(integrity::roomBundleIsUnmodified(m_rooms.bundle("Room")));
}

// The class does not override levelIsUnmodified, so this tests the base answer. Its level has a
// path that can be opened but a name that is not in the tables.
TEST_F(IntegrityTablesTest, ALevelOfAnotherSourceNeverPasses) {
    class Elsewhere : public LevelDataSource {
        unsigned roomCount() const override { return 1; }
        unsigned levelCountForRoom(unsigned) const override { return 1; }
        std::string levelName(unsigned, unsigned) const override { return "Added"; }
        std::string levelPath(unsigned, unsigned) const override { return "/dev/null"; }
    } elsewhere;
    EXPECT_FALSE(elsewhere.levelIsUnmodified(0, 0));
}

TEST_F(IntegrityTablesTest, TheTablesGeneratorFailsOnABundleItCannotReadInsteadOfWritingZeroDigests) {
    // The generator is a separate program, found relative to the folder of the test executable, so
    // it must have been built beforehand.
    const std::string generator = platform::executableDir() + "/../tools/integrity/zd_integrity_tables";
    ASSERT_TRUE(std::filesystem::exists(generator)) << generator;
    test::TempDir out;
    const std::string output = out.path() + "/tables.cpp";
    auto generate = [&] {
        // The quotes keep paths with spaces in one piece, and 2>&1 joins the error output to the
        // text that is searched for messages below.
        return test::runCommand("'" + generator + "' '" + m_rooms.folder() + "' '" + output + "' 2>&1");
    };
    const test::CommandResult whole = generate();
    // The intact folder has to succeed first; otherwise the failures below could have any cause.
    ASSERT_EQ(whole.status, 0) << whole.out;

    const std::string contents = m_rooms.bundle("Room") + "/Contents";
    const std::string levels = contents + "/Resources/levels";
    struct Case {
        const char* what;
        // Both paths lie inside the same bundle, so a rename is enough, and a file from the levels
        // folder is parked outside it.
        std::string from, aside; ///< moved aside for the case, then back
        const char* message;
    } cases[] = {
        {"Info.plist", contents + "/Info.plist", contents + "/Info.aside", "cannot read"},
        {"metadata.plist", levels + "/metadata.plist", contents + "/metadata.aside", "cannot read"},
        {"levels folder", levels, contents + "/levels.aside", "cannot list"},
    };
    for (const Case& c : cases) {
        std::filesystem::rename(c.from, c.aside);
        const test::CommandResult r = generate();
        // EXPECT and not ASSERT: after a failure the loop must still go on to move the file back,
        // or the next case would start with two things missing.
        EXPECT_NE(r.status, 0) << c.what;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << ": " << r.out;
        std::filesystem::rename(c.aside, c.from);
    }
    // A level that is no readable file (here a folder named like one) stops it too.
    std::filesystem::create_directory(levels + "/Gamma.lvl");
    // The folder has the extension of a level and is listed as one, but it has no bytes to read.
    EXPECT_NE(generate().status, 0) << "unreadable level";
}

TEST(ShippedIntegrityTablesTest, MatchTheRoomsAsTheyAreNow) {
    // Built from data/rooms by the build; stale when a room changed since, and then rebuilding fixes it.
    const integrity::Tables& shipped = integrity::shippedTables();
    ComputedTables now(platform::resourceDir() + "/rooms");
    // The loops below use one index for both tables, so unequal sizes must end the test here.
    ASSERT_EQ(shipped.rooms.size(), now.tables().rooms.size()) << "rebuild: rooms were added or removed";
    ASSERT_EQ(shipped.levels.size(), now.tables().levels.size()) << "rebuild: levels were added or removed";
    for (std::size_t i = 0; i < shipped.rooms.size(); ++i) {
        const integrity::RoomHash& a = shipped.rooms[i];
        const integrity::RoomHash& b = now.tables().rooms[i];
        // Both tables are sorted by name, so equal positions should hold the same room. A renamed
        // room leaves the sizes equal and shows up here.
        EXPECT_STREQ(a.name, b.name);
        EXPECT_EQ(a.levelCount, b.levelCount) << a.name;
        EXPECT_EQ(std::memcmp(a.infoDigest, b.infoDigest, 16), 0)
            << a.name << ": Info.plist changed; rebuild";
        EXPECT_EQ(std::memcmp(a.orderDigest, b.orderDigest, 16), 0)
            << a.name << ": metadata.plist changed; rebuild";
    }
    for (std::size_t i = 0; i < shipped.levels.size(); ++i) {
        EXPECT_STREQ(shipped.levels[i].name, now.tables().levels[i].name);
        EXPECT_EQ(std::memcmp(shipped.levels[i].digest, now.tables().levels[i].digest, 16), 0)
            << shipped.levels[i].name << " changed; rebuild";
    }
}

TEST(ShippedIntegrityTablesTest, AreSortedUniqueAndAddUp) {
    const integrity::Tables& shipped = integrity::shippedTables();
    long levels = 0;
    for (std::size_t i = 0; i < shipped.rooms.size(); ++i) {
        levels += shipped.rooms[i].levelCount;
        if (i > 0) {
            // Strictly less covers two rules at once: a wrong order fails, and so does a name that
            // occurs twice.
            EXPECT_LT(std::strcmp(shipped.rooms[i - 1].name, shipped.rooms[i].name), 0);
        }
    }
    for (std::size_t i = 1; i < shipped.levels.size(); ++i) {
        // The level table is one list for all rooms, so a name may not be used again even in a
        // different room.
        EXPECT_LT(std::strcmp(shipped.levels[i - 1].name, shipped.levels[i].name), 0)
            << "level names are unique and in byte order";
    }
    // Each level belongs to exactly one room's count: rooms with 3 and 4 levels, for example, need
    // 7 entries in the level table.
    EXPECT_EQ(levels, long(shipped.levels.size()));
    EXPECT_GE(shipped.rooms.size(), 1u) << "the tutorial at least";
}

TEST(ShippedIntegrityTablesTest, EveryShippedRoomLoads) {
    FixturePlayer player;
    // Must exist before the source is built, as it records only what is published during its
    // lifetime.
    AnalyticsRecorder analytics;
    AdvancedBundleLevelDataSource source;
    // Equal counts mean that no room listed in the tables was left out on loading; the empty
    // analytics list then shows that loading reported nothing.
    EXPECT_EQ(source.roomCount(), integrity::shippedTables().rooms.size());
    EXPECT_TRUE(analytics.texts().empty());
    for (unsigned room = 0; room < source.roomCount(); ++room)
        for (unsigned level = 0; level < source.levelCountForRoom(room); ++level)
            EXPECT_TRUE(source.levelIsUnmodified(level, room)) << source.levelName(level, room);
}

} // namespace
} // namespace catalogue_test
