// The content check: silent over the shipped rooms, and each kind of mistake in a fixture room found.

#include "catalogue_fixture.h"
#include "menus/catalogue/room_content_check.h"
#include "platform/paths.h"
#include "platform/ui/image.h"

namespace catalogue_test {
namespace {

// Runs checkRoomBundles over a folder of room bundles and reads the problem strings it returns, an
// empty list meaning that the folder passed. The shipped rooms are checked first, then rooms
// written on the spot. Those start from goodInfo, a test may spoil an entry, and addGood writes
// the rest of the bundle around it. The mistakes share one folder and one run, after which found()
// picks out the problems belonging to one bundle.
TEST(RoomContentCheckTest, TheShippedRoomsPass) {
    for (const std::string& problem : checkRoomBundles(platform::resourceDir() + "/rooms"))
        ADD_FAILURE() << problem;
}

class RoomContentCheckFixtureTest : public testing::Test {
protected:
    /// A room that passes every check.
    Dictionary goodInfo(const std::string& id, int board) {
        // Each call builds its dictionaries afresh, so a test can spoil one room without touching
        // another. The board must differ from room to room, as a shared one is itself reported.
        Dictionary info = roomInfo(id, 1);
        info["leaderboardIndex"] = integer(board);
        Dictionary extra;
        extra["type"] = text("ordinary");
        extra["levelNumberPrefix"] = text("1");
        extra["parScore"] = integer(10);
        info["extraAttributes"] = Value::dictionary(extra);
        info["unlockCondition"] = Value::dictionary(unlockRule("RoomAlwaysUnlocked"));
        return info;
    }

    // Completes the bundle around the info it is given, spoiled or not, so that a missing string
    // or logo does not add problems of its own.
    void addGood(const std::string& bundle, const Dictionary& info, std::vector<FixtureLevel> levels) {
        std::string strings = "\"Room Name\" = \"" + bundle + "\";\n";
        for (const FixtureLevel& level : levels)
            strings += "\"" + level.name + "\" = \"" + level.name + "\";\n";
        m_rooms.addBundle(bundle, info, levels, strings);
        auto logo = platform::ui::Image::fromPremultiplied(1, 1, {0, 0, 0, 255});
        // ASSERT_TRUE needs a function returning void, and a failure leaves only this helper: the
        // calling test goes on.
        ASSERT_TRUE(logo->savePNG(m_rooms.bundle(bundle) + "/Contents/Resources/logo.png"));
    }

    /// Whether some problem of the given bundle contains the text.
    bool found(const std::string& bundle, const std::string& what) {
        // A problem counts only if it starts with the bundle's own name: one starting
        // "SameBoard.bundle: " that mentions Good.bundle is not held against Good.
        for (const std::string& problem : m_problems)
            if (problem.rfind(bundle + ".bundle: ", 0) == 0 && problem.find(what) != std::string::npos)
                return true;
        return false;
    }

    FixtureRooms m_rooms;
    // Empty until a test stores the check's result here; found() reads only this list, so the
    // check has to run first.
    std::vector<std::string> m_problems;
};

TEST_F(RoomContentCheckFixtureTest, AGoodRoomHasNoProblems) {
    addGood("Good", goodInfo("Good", 1), {{"g1", 1}, {"g2", 2}});
    EXPECT_EQ(checkRoomBundles(m_rooms.folder()), std::vector<std::string>{});
}

TEST_F(RoomContentCheckFixtureTest, EachMistakeIsFound) {
    addGood("Good", goodInfo("Good", 1), {{"g1", 1}});

    Dictionary noId = goodInfo("x", 2);
    noId.erase("id");
    addGood("NoId", noId, {{"n1", 1}});
    addGood("SameId", goodInfo("Good", 3), {{"s1", 1}});
    Dictionary textPriority = goodInfo("TextPriority", 4);
    textPriority["priority"] = text("4");
    addGood("TextPriority", textPriority, {{"p1", 1}});
    addGood("SameBoard", goodInfo("SameBoard", 1), {{"b1", 1}});
    addGood("TotalBoard", goodInfo("TotalBoard", 500), {{"t1", 1}});
    Dictionary wordBoard = goodInfo("WordBoard", 6);
    wordBoard["leaderboardIndex"] = text("six");
    addGood("WordBoard", wordBoard, {{"w1", 1}});
    Dictionary badRule = goodInfo("BadRule", 7);
    badRule["unlockCondition"] = Value::dictionary(unlockRule("RoomAlwaysUnlock"));
    addGood("BadRule", badRule, {{"r1", 1}});
    Dictionary noTutorial = goodInfo("NoTutorial", 8);
    noTutorial["unlockCondition"] = Value::dictionary(unlockRule("TutorialCompleteUnlock"));
    addGood("NoTutorial", noTutorial, {{"u1", 1}});
    Dictionary tooMany = goodInfo("TooMany", 9);
    Dictionary count;
    // The folder ends up with sixteen bundles, so forty completed rooms are out of reach.
    count["completedRooms"] = integer(40);
    tooMany["unlockCondition"] = Value::dictionary(unlockRule("OtherRoomsUnlocked", count));
    addGood("TooMany", tooMany, {{"m1", 1}});
    Dictionary negativePar = goodInfo("NegativePar", 10);
    (*negativePar["extraAttributes"].dictionaryValue())["parScore"] = integer(-1);
    addGood("NegativePar", negativePar, {{"np1", 1}});
    addGood("Twin", goodInfo("Twin", 11), {{"g1", 1}});
    // "Case" is given no order number, while "listed" has one.
    addGood("Unlisted", goodInfo("Unlisted", 12), {{"listed", 1}, {"Case", std::nullopt}});
    addGood("SharedNumber", goodInfo("SharedNumber", 13), {{"sn1", 1}, {"sn2", 1}});
    // Goes round addGood, so no strings are passed and no logo is saved.
    m_rooms.addBundle("Bare", goodInfo("Bare", 14), {{"bare1", 1}});
    // Written file by file to get an order entry without its level file, and a logo.png that holds
    // plain text.
    m_rooms.write("Ghost.bundle/Contents/Info.plist", xmlPlist(goodInfo("Ghost", 15)));
    m_rooms.write("Ghost.bundle/Contents/Resources/levels/metadata.plist", xmlPlist({{"ghost", integer(1)}}));
    m_rooms.write("Ghost.bundle/Contents/Resources/logo.png", "not a picture");

    m_problems = checkRoomBundles(m_rooms.folder());
    // The empty text matches any problem of Good. SameId, SameBoard and Twin each clash with it,
    // and the clash must be reported against them alone.
    EXPECT_FALSE(found("Good", "")) << "a good room is not blamed for others";
    EXPECT_TRUE(found("NoId", "\"id\""));
    EXPECT_TRUE(found("SameId", "room id \"Good\""));
    EXPECT_TRUE(found("TextPriority", "\"priority\""));
    EXPECT_TRUE(found("SameBoard", "is also Good.bundle's"));
    EXPECT_TRUE(found("TotalBoard", "total score"));
    EXPECT_TRUE(found("WordBoard", "\"leaderboardIndex\""));
    EXPECT_TRUE(found("BadRule", "unknown unlock condition RoomAlwaysUnlockCondition"));
    EXPECT_TRUE(found("NoTutorial", "tutorial"));
    EXPECT_TRUE(found("TooMany", "waits for 40"));
    EXPECT_TRUE(found("NegativePar", "\"parScore\""));
    EXPECT_TRUE(found("Twin", "level name \"g1\""));
    EXPECT_TRUE(found("Unlisted", "\"Case.lvl\" is missing"));
    EXPECT_TRUE(found("SharedNumber", "shares its order number"));
    EXPECT_TRUE(found("Bare", "missing logo.png"));
    EXPECT_TRUE(found("Bare", "Localizable.strings"));
    EXPECT_TRUE(found("Ghost", "\"ghost\" is ordered but has no level file"));
    EXPECT_TRUE(found("Ghost", "no level files"));
    EXPECT_TRUE(found("Ghost", "logo.png does not decode"));
}

} // namespace
} // namespace catalogue_test
