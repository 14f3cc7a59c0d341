// The shipped catalogue's source over a folder of fixture bundles: which rooms load, their order, and
// the unlock rules with the metadata they are judged by.

#include "catalogue_fixture.h"
#include "menus/catalogue/advanced_bundle_level_data_source.h"
#include "menus/catalogue/memoizing_level_data_source.h"
#include "menus/catalogue/room_unlock_condition_registry.h"
#include "platform/log.h"

#include <unistd.h>

namespace catalogue_test {
namespace {

// Each source test writes fixture bundles into a folder, vouches for them, and then builds a
// source over that folder and compares its answers. The order matters: vouch() records the bundles
// as they are at that moment, so a room added or altered afterwards is left out. Wins go in
// through the player fixture, and the source turns them into totals, completed rooms and the
// metadata the unlock rules are judged by. The registry tests at the end need no folder: they hand
// metadata straight to the rules.
class AdvancedBundleLevelDataSourceTest : public testing::Test {
protected:
    // An empty rule or a null type leaves its key out altogether, so the room is tested with the
    // entry absent rather than blank. The type goes into a fresh extraAttributes dictionary; a
    // test that needs other extra attributes sets that dictionary itself.
    Dictionary room(const std::string& id, int priority, Dictionary rule = {}, const char* type = nullptr) {
        Dictionary info = roomInfo(id, priority);
        if (!rule.empty())
            info["unlockCondition"] = Value::dictionary(std::move(rule));
        if (type) {
            Dictionary extra;
            extra["type"] = text(type);
            info["extraAttributes"] = Value::dictionary(extra);
        }
        return info;
    }

    // Reads the ids in index order, so one comparison checks both which rooms loaded and where
    // they landed.
    std::vector<std::string> ids(const LevelDataSource& source) {
        std::vector<std::string> out;
        for (unsigned r = 0; r < source.roomCount(); ++r)
            out.push_back(source.roomId(r));
        return out;
    }

    // Both fixtures outlive the sources, which are locals of the test bodies.
    FixturePlayer m_player;
    FixtureRooms m_rooms;
};

// The bundles are added out of order, so neither the order of creation nor the room ids can
// produce the expected list by chance. A, M and Z share priority 1 and fall back to their bundle
// names Alpha, Middle, Zeta.
TEST_F(AdvancedBundleLevelDataSourceTest, RoomsSortByPriorityThenByBundleName) {
    m_rooms.addBundle("Zeta", room("Z", 1), {{"z1", 1}});
    m_rooms.addBundle("Alpha", room("A", 1), {{"a1", 1}});
    m_rooms.addBundle("First", room("F", 0), {{"f1", 1}});
    Dictionary noPriority = room("Last", 0);
    // The key has to go, not just be 0: with priority 0 this room would tie with F and come first,
    // as Aardvark sorts before First. Without the key it sorts behind the numbered rooms.
    noPriority.erase("priority");
    m_rooms.addBundle("Aardvark", noPriority, {{"l1", 1}});
    m_rooms.addBundle("Middle", room("M", 1), {{"m1", 1}});
    auto tables = m_rooms.vouch();
    AdvancedBundleLevelDataSource source(m_rooms.folder());
    EXPECT_EQ(ids(source), (std::vector<std::string>{"F", "A", "M", "Z", "Last"}));
    // The level index comes first and the room index second: level 0 of room 3, which is Z.
    EXPECT_EQ(source.levelName(0, 3), "z1");
    EXPECT_EQ(source.findPathForRoomId("M", "m1"), LevelIndexPath::forLevel(0, 2));
}

// Sorted by priority, First Room is index 0, Second Room 1 and Bonus Room 2, although Second was
// added first. The expectations below use these indices.
TEST_F(AdvancedBundleLevelDataSourceTest, AnswersComeFromThePackAtTheRoomIndex) {
    Dictionary info = room("Second Room", 2);
    Dictionary extra;
    extra["levelNumberPrefix"] = text("2");
    extra["parScore"] = integer(12);
    info["extraAttributes"] = Value::dictionary(extra);
    // The leaderboard index sits at the top level of the room's attributes, while the prefix and
    // the par score sit inside extraAttributes.
    info["leaderboardIndex"] = integer(7);
    m_rooms.addBundle("Second", info, {{"s1", 1}, {"s2", 2}, {"s3", 3}, {"s4", 4}, {"s5", 5}});
    m_rooms.addBundle("First", room("First Room", 1), {{"f1", 1}});
    m_rooms.addBundle("Extra", room("Bonus Room", 3, {}, "bonus"), {{"x1", 1}});
    auto tables = m_rooms.vouch();
    AdvancedBundleLevelDataSource source(m_rooms.folder());

    ASSERT_EQ(source.roomCount(), 3u);
    // The text is the room's prefix, a dot and the level index plus one: index 4 in room 1 gives
    // "2" + "." + "5". Room 0 has a single level and still answers for index 4, so the index is
    // not checked against the level count here.
    EXPECT_EQ(source.levelNumberDescription(4, 1), "2.5");
    EXPECT_EQ(source.levelNumberDescription(4, 0), ".5") << "an empty prefix still has its dot";
    EXPECT_EQ(source.parScoreForRoom(1), 12u);
    EXPECT_EQ(source.leaderboardIndexForRoom(1), 7);
    EXPECT_TRUE(source.roomHasLeaderboard(1));
    EXPECT_FALSE(source.roomHasLeaderboard(0));
    EXPECT_EQ(source.levelCountForRoom(1), 5u);
    EXPECT_EQ(source.levelPath(0, 0), m_rooms.levelFile("First", "f1"));
    EXPECT_EQ(source.localizedRoomName(2), "Bonus Room");
    EXPECT_FALSE(source.roomCountsTowardsTotalScore(2));
    EXPECT_FALSE(source.roomCountsTowardsGameComplete(2));
    EXPECT_TRUE(source.roomCountsTowardsGameComplete(1));
    // Index 4 is s5, the last of the five levels in room 1. Room 2 follows, but as a bonus room it
    // doesn't count towards completing the game, so it can't hold the last level.
    EXPECT_TRUE(source.isLastLevel(4, 1)) << "the bonus room after it does not count";

    // The bonus score of 3 stays out of the total, which is 2 and not 5. Both won rooms have a
    // single level and so are complete; Second Room has no wins, which makes two.
    m_player.win("Bonus Room", "x1", 3);
    m_player.win("First Room", "f1", 2);
    EXPECT_EQ(source.totalScore(), 2);
    EXPECT_EQ(source.numberOfCompletedRooms(), 2u) << "bonus rooms count among the completed rooms";
}

TEST_F(AdvancedBundleLevelDataSourceTest, ModifiedRoomsAreLeftOutReportedAndCounted) {
    m_rooms.addBundle("Kept", room("Kept", 1), {{"k1", 1}});
    m_rooms.addBundle("Edited", room("Edited", 2), {{"e1", 1}});
    m_rooms.addBundle("Extra", room("Extra", 3), {{"x1", 1}});
    m_rooms.addBundle("Short", room("Short", 4), {{"s1", 1}, {"s2", 2}});
    // Vouching comes before the changes, so the tables describe the rooms as they were first
    // written.
    auto tables = m_rooms.vouch();
    // The same attributes in other formatting, a level file more, a level file less.
    m_rooms.write("Edited.bundle/Contents/Info.plist", xmlPlist(room("Edited", 2)) + "\n");
    // The added file leaves the existing x1 untouched, so a check of the known files alone would
    // not notice it.
    m_rooms.write("Extra.bundle/Contents/Resources/levels/x2.lvl", "-- more\n");
    // The remaining s1 is still as vouched for; the room is dropped whole rather than loaded with
    // one level.
    std::filesystem::remove(m_rooms.levelFile("Short", "s2"));

    // The recorder has to be in place before the source loads, or the reports would be missed.
    AnalyticsRecorder analytics;
    AdvancedBundleLevelDataSource source(m_rooms.folder());
    EXPECT_EQ(ids(source), (std::vector<std::string>{"Kept"}));
    // One report for each dropped room, in order. Bundle name and room id are the same in these
    // fixtures, so the test doesn't tell which of the two is sent.
    EXPECT_EQ(analytics.texts(),
              (std::vector<std::string>{"USER_MODIFIED_ROOM?NAME=Edited", "USER_MODIFIED_ROOM?NAME=Extra",
                                        "USER_MODIFIED_ROOM?NAME=Short"}));
    EXPECT_EQ(m_player.tamperCount(), 3);
}

TEST_F(AdvancedBundleLevelDataSourceTest, ARoomNotInTheTablesIsLeftOut) {
    // The tables are made while the folder is still empty, so New is intact but unknown to them.
    auto tables = m_rooms.vouch();
    m_rooms.addBundle("New", room("New", 1), {{"n1", 1}});
    AdvancedBundleLevelDataSource source(m_rooms.folder());
    EXPECT_EQ(source.roomCount(), 0u);
}

// The nameless bundle is vouched for like the other one, so it is the lack of an id that drops it
// and not the tables.
TEST_F(AdvancedBundleLevelDataSourceTest, ARoomWithoutAnIdIsLeftOutWithALogLine) {
    Dictionary nameless = room("x", 1);
    nameless.erase("id");
    m_rooms.addBundle("Nameless", nameless, {{"n1", 1}});
    m_rooms.addBundle("Named", room("Named", 2), {{"d1", 1}});
    auto tables = m_rooms.vouch();
    platform::LogCapture log;
    AdvancedBundleLevelDataSource source(m_rooms.folder());
    EXPECT_EQ(ids(source), (std::vector<std::string>{"Named"}));
    EXPECT_TRUE(log.contains("Nameless")) << "the log names the bundle";
}

// Two bundles linking to each other once aborted the game at start (an uncaught exception of the
// listing). A loop, a dangling link and a link out of the data folder each skip their bundle with one
// log line; the other rooms load.
TEST_F(AdvancedBundleLevelDataSourceTest, BundlesThatAreLoopingDanglingOrOutsideLinksAreSkipped) {
    m_rooms.addBundle("Good", room("G", 1), {{"g1", 1}});
    auto tables = m_rooms.vouch();
    // A symlink may be made before its target exists, so LoopA can point at LoopB first and the
    // next line closes the loop.
    ASSERT_EQ(::symlink(m_rooms.bundle("LoopB").c_str(), m_rooms.bundle("LoopA").c_str()), 0);
    ASSERT_EQ(::symlink(m_rooms.bundle("LoopA").c_str(), m_rooms.bundle("LoopB").c_str()), 0);
    ASSERT_EQ(::symlink((m_rooms.folder() + "/nowhere").c_str(), m_rooms.bundle("Dangling").c_str()), 0);
    test::TempDir outside;
    // This bundle has attributes and a level of its own, and its priority 0 would put it ahead of
    // G if the link were followed.
    outside.write("Out.bundle/Contents/Info.plist", xmlPlist(room("Out", 0)));
    outside.write("Out.bundle/Contents/Resources/levels/o1.lvl", "");
    ASSERT_EQ(::symlink(outside.file("Out.bundle").c_str(), m_rooms.bundle("Out").c_str()), 0);

    platform::LogCapture log;
    AdvancedBundleLevelDataSource source(m_rooms.folder());
    EXPECT_EQ(ids(source), (std::vector<std::string>{"G"}));
    for (const char* name : {"LoopA.bundle", "LoopB.bundle", "Dangling.bundle", "Out.bundle"})
        EXPECT_EQ(log.count(name), 1) << name;
}

// A shared level name is logged but drops neither room. It matters because a score is written to
// the store under the level name without a room, as the metadata test below does for t1.
TEST_F(AdvancedBundleLevelDataSourceTest, ALevelNameUsedByTwoRoomsIsReported) {
    m_rooms.addBundle("One", room("One", 1), {{"Same", 1}});
    m_rooms.addBundle("Two", room("Two", 2), {{"Same", 1}});
    auto tables = m_rooms.vouch();
    platform::LogCapture log;
    AdvancedBundleLevelDataSource source(m_rooms.folder());
    EXPECT_EQ(source.roomCount(), 2u);
    // The pair is reported once, with the room of lower priority number named first.
    EXPECT_EQ(log.count("Level \"Same\" is in room One and in room Two"), 1);
}

// One room for each kind of rule, plus a room without a rule and an empty bonus room. The bundle
// letters follow the priorities, so A to H are room indices 0 to 7 and also the digit positions in
// the strings below.
TEST_F(AdvancedBundleLevelDataSourceTest, EachUnlockRuleLocksAndUnlocks) {
    m_rooms.addBundle("A_Tutorial", room("Tutorial", 0, unlockRule("RoomAlwaysUnlocked"), "tutorial"),
                      {{"t1", 1}, {"t2", 2}});
    m_rooms.addBundle("B_AfterTutorial", room("After", 1, unlockRule("TutorialCompleteUnlock")), {{"a1", 1}});
    Dictionary three;
    three["completedRooms"] = integer(3);
    m_rooms.addBundle("C_Three", room("Three", 2, unlockRule("OtherRoomsUnlocked", three)), {{"c1", 1}});
    Dictionary one;
    one["completedRooms"] = integer(1);
    m_rooms.addBundle("D_One", room("One", 3, unlockRule("OtherRoomsUnlocked", one)), {{"d1", 1}});
    m_rooms.addBundle("E_Never", room("Never", 4, unlockRule("RoomAlwaysLocked")), {{"e1", 1}});
    m_rooms.addBundle("F_Base", room("Base", 5, unlockRule("RoomUnlocked")), {{"f1", 1}});
    m_rooms.addBundle("G_Free", room("Free", 6), {{"g1", 1}});
    m_rooms.addBundle("H_Bonus", room("Bonus", 7, {}, "bonus"), {});
    auto tables = m_rooms.vouch();
    auto source = std::make_shared<AdvancedBundleLevelDataSource>(m_rooms.folder());
    // The rules are queried through the memoizing source, primed before any win, so the test also
    // shows that a lock state is not frozen by the cache.
    MemoizingLevelDataSource catalogue({source});
    catalogue.primeCache();

    auto unlocked = [&] {
        std::string out;
        for (unsigned r = 0; r < catalogue.roomCount(); ++r)
            out += catalogue.roomIsUnlocked(r) ? '1' : '0';
        return out;
    };
    // The empty bonus room is complete from the start: one complete room.
    EXPECT_EQ(unlocked(), "10010011");
    // The tutorial has two levels, so one win doesn't complete it and nothing changes.
    m_player.win("Tutorial", "t1", 1);
    EXPECT_EQ(unlocked(), "10010011");
    // Tutorial and Bonus make two complete rooms: enough for the follower's rule, one short for
    // room 2.
    m_player.win("Tutorial", "t2", 1);
    EXPECT_EQ(unlocked(), "11010011") << "the tutorial opens its follower on the next query";
    m_player.win("After", "a1", 2);
    EXPECT_EQ(unlocked(), "11110011") << "three rooms complete, bonus rooms included";
    // These wins bring the complete rooms to seven, locked ones included. Rooms 4 and 5 stay shut,
    // so their rules don't depend on progress.
    m_player.win("Three", "c1", 2);
    m_player.win("One", "d1", 2);
    m_player.win("Never", "e1", 2);
    m_player.win("Base", "f1", 2);
    EXPECT_EQ(unlocked(), "11110011") << "these two never open";

    // Rooms 1 to 3 are open by now and still return their text: the label follows the rule, not
    // the current lock state.
    EXPECT_EQ(catalogue.labelForLockedRoom(6), "") << "always open: no label";
    EXPECT_EQ(catalogue.labelForLockedRoom(5), "") << "the base rule has no label";
    EXPECT_EQ(catalogue.labelForLockedRoom(4), "Coming soon");
    EXPECT_EQ(catalogue.labelForLockedRoom(1), "Finish the Tutorial to unlock");
    EXPECT_EQ(catalogue.labelForLockedRoom(2), "Complete three other rooms to unlock");
    EXPECT_EQ(catalogue.labelForLockedRoom(3), "Complete one other room to unlock");
}

TEST_F(AdvancedBundleLevelDataSourceTest, TheUnlockMetadataIsKeptUntilThePlayersDataChanges) {
    m_rooms.addBundle("Tutorial", room("Tutorial", 0, {}, "tutorial"), {{"t1", 1}});
    m_rooms.addBundle("Other", room("Other", 1), {{"o1", 1}});
    auto tables = m_rooms.vouch();
    AdvancedBundleLevelDataSource source(m_rooms.folder());
    // These first calls fill the kept metadata, which the quiet write below must not disturb.
    EXPECT_EQ(source.getMetadata().completedRooms, 0);
    EXPECT_FALSE(source.getMetadata().tutorialComplete);

    // The score is stored without the announcement that win() makes, so the source goes on
    // answering from what it kept.
    m_player.writeQuietly("t1", 1);
    EXPECT_FALSE(source.getMetadata().tutorialComplete) << "kept";
    // The announced win makes the source count again, and it then finds the earlier t1 as well:
    // two complete rooms, not one.
    m_player.win("Other", "o1", 1);
    EXPECT_TRUE(source.getMetadata().tutorialComplete);
    EXPECT_EQ(source.getMetadata().completedRooms, 2);

    // Writing 0 takes the tutorial's completion back, but it is the reload event published below
    // that makes the source drop its kept metadata. One complete room, Other, remains.
    zd2::UserData::getStore()->write(0, "t1", "scores");
    zd2::UserData data;
    zd2::UserData::onUserDataReloaded.publish(data);
    EXPECT_FALSE(source.getMetadata().tutorialComplete);
    EXPECT_EQ(source.getMetadata().completedRooms, 1);
}

// If this were false, a room waiting for the tutorial could never open in a catalogue that has
// none.
TEST_F(AdvancedBundleLevelDataSourceTest, WithoutATutorialRoomTheTutorialCountsAsComplete) {
    m_rooms.addBundle("Other", room("Other", 1), {{"o1", 1}});
    auto tables = m_rooms.vouch();
    AdvancedBundleLevelDataSource source(m_rooms.folder());
    EXPECT_TRUE(source.getMetadata().tutorialComplete);
}

TEST(RoomUnlockConditionRegistryTest, RulesAreMadeOnlyFromTheFiveKinds) {
    platform::LogCapture log;
    // No such bundle exists; the rules in this table are told apart by the metadata alone.
    const LevelPack pack("/no/such/room.bundle");
    const RoomUnlockMetadata none{0, false};
    const RoomUnlockMetadata lots{100, true};
    struct Case {
        const char* what;
        // An absent rule is passed to forRoom() as a null pointer, which is a different case from
        // a dictionary that names no kind.
        std::optional<Dictionary> rule;
        bool lockedWithNothing;
        bool lockedWithLots;
    };
    Dictionary noPrefix;
    noPrefix["arguments"] = Value::dictionary();
    // A room with no rule is open, but one with an unknown kind is locked even with lots of
    // progress, so a misspelt rule can't open a room. Without a count, OtherRoomsUnlocked asks for
    // zero rooms and is open from the start.
    const Case cases[] = {
        {"no rule", std::nullopt, false, false},
        {"no prefix", noPrefix, false, false},
        {"always", unlockRule("RoomAlwaysUnlocked"), false, false},
        {"never", unlockRule("RoomAlwaysLocked"), true, true},
        {"base", unlockRule("RoomUnlocked"), true, true},
        {"tutorial", unlockRule("TutorialCompleteUnlock"), true, false},
        {"other rooms, no count", unlockRule("OtherRoomsUnlocked"), false, false},
        {"unknown kind", unlockRule("Typo"), true, true},
        {"a class that is no rule", unlockRule("LevelPack"), true, true},
    };
    for (const Case& c : cases) {
        const Value value = Value::dictionary(c.rule.value_or(Dictionary()));
        auto rule = RoomUnlockConditionRegistry::forRoom(c.rule ? &value : nullptr, "Room");
        // Unknown kinds get a rule object too. The assertion stops the test here because the next
        // lines dereference the result.
        ASSERT_NE(rule, nullptr) << c.what;
        EXPECT_EQ(!rule->levelPackMeetsCondition(pack, none), c.lockedWithNothing) << c.what;
        EXPECT_EQ(!rule->levelPackMeetsCondition(pack, lots), c.lockedWithLots) << c.what;
    }
    // The two are Typo and LevelPack; the rows without a rule or a prefix are not logged as
    // unknown.
    EXPECT_EQ(log.count("unknown unlock condition"), 2) << "each unknown kind is logged";
    // make() takes the full class name, ending in Condition, and returns null for a name it
    // doesn't know, where forRoom() returns a locking rule.
    EXPECT_EQ(RoomUnlockConditionRegistry::make("OtherRoomsUnlockedCondition") != nullptr, true);
    EXPECT_EQ(RoomUnlockConditionRegistry::make("NSObject"), nullptr);
}

TEST(RoomUnlockConditionRegistryTest, OtherRoomsNeedsItsCountAndSaysSo) {
    Dictionary three;
    three["completedRooms"] = integer(3);
    OtherRoomsUnlockedCondition rule;
    rule.setArguments(three);
    EXPECT_EQ(rule.requiredCompletedRooms(), 3);
    const LevelPack pack("/no/such/room.bundle");
    // The bound is inclusive and the tutorial flag has no part in it: 2 rooms fail with the
    // tutorial complete, 3 pass without it.
    EXPECT_FALSE(rule.levelPackMeetsCondition(pack, {2, true}));
    EXPECT_TRUE(rule.levelPackMeetsCondition(pack, {3, false}));
    EXPECT_EQ(rule.labelForLevelSelectHeader(pack), "Complete three other rooms to unlock");
    Dictionary one;
    one["completedRooms"] = integer(1);
    // Setting the arguments again replaces the count, and the label changes to the singular
    // "room".
    rule.setArguments(one);
    EXPECT_EQ(rule.labelForLevelSelectHeader(pack), "Complete one other room to unlock");
}

} // namespace
} // namespace catalogue_test
