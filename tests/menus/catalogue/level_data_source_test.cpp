// The catalogue's derived rules, computed through the primitives of a source: scores, completion,
// look-ups by id and the last level, over small in-memory rooms and the player's stored scores.

#include "catalogue_fixture.h"
#include "fake_level_data_source.h"
#include "platform/ui/image.h"
#include "support/temp_dir.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace catalogue_test {
namespace {

// Gives each test an empty store of its own. The sources hold only rooms and names, and whatever
// is said about scores comes from what the test stores through m_player.
class LevelDataSourceTest : public testing::Test {
protected:
    FixturePlayer m_player;
};

TEST_F(LevelDataSourceTest, ACatalogueWithoutRoomsGivesTheBaseAnswers) {
    // The base class can be used as it is, so its own answers are tested here without any
    // override.
    LevelDataSource empty;
    EXPECT_EQ(empty.roomCount(), 0u);
    EXPECT_EQ(empty.totalScore(), 0);
    // No room that counts is incomplete, which is enough for the game to be complete.
    EXPECT_TRUE(empty.gameIsComplete());
    EXPECT_EQ(empty.roomFromId("Tutorial"), std::nullopt);
    // roomId answers "default_room_id" for any number, but the look-up goes only through rooms
    // that exist, and here there are none.
    EXPECT_EQ(empty.roomFromId("default_room_id"), std::nullopt) << "no room, not even room 0";
    EXPECT_EQ(empty.findPathForRoomId("Tutorial", "First Shot"), std::nullopt);
    EXPECT_FALSE(empty.isLastLevel(0, 0));
    EXPECT_EQ(empty.countLevelsBeatenWithScore(5), 0u);
    EXPECT_EQ(empty.numberOfCompletedRooms(), 0u);

    // The primitives' answers for any room.
    EXPECT_EQ(empty.levelCountForRoom(3), 0u);
    EXPECT_FALSE(empty.roomHasLeaderboard(0));
    EXPECT_EQ(empty.leaderboardIndexForRoom(0), std::nullopt);
    EXPECT_TRUE(empty.roomIsUnlocked(0));
    EXPECT_EQ(empty.labelForLockedRoom(0), "");
    EXPECT_EQ(empty.roomId(0), "default_room_id");
    EXPECT_EQ(empty.localizedRoomName(0), "");
    EXPECT_TRUE(empty.roomCountsTowardsGameComplete(0));
    EXPECT_TRUE(empty.roomCountsTowardsTotalScore(0));
    EXPECT_EQ(empty.parScoreForRoom(0), 0u);
    EXPECT_EQ(empty.levelNumberDescription(2, 0), "3.");
    // The text depends on the level index alone: index 0 gives "1." in room 7 as in any other.
    EXPECT_EQ(empty.levelNumberDescription(0, 7), "1.");
    EXPECT_EQ(empty.levelName(0, 0), "");
    EXPECT_EQ(empty.levelPath(0, 0), "");
    EXPECT_EQ(empty.localizedLevelName(0, 0), "");
}

TEST_F(LevelDataSourceTest, ScoresAndCompletionComeFromTheStoredBestScores) {
    // Room A keeps one level unbeaten, Empty has none to beat, and B is beaten in full: the three
    // cases of completion.
    FakeLevelDataSource source({{"A", {"a1", "a2", "a3"}}, {"Empty", {}}, {"B", {"b1", "b2"}}});
    m_player.win("A", "a1", 3);
    m_player.win("A", "a3", 1);
    m_player.win("B", "b1", 1);
    m_player.win("B", "b2", 2);

    EXPECT_EQ(source.scoreForLevel(0, 0), 3);
    EXPECT_EQ(source.scoreForLevel(1, 0), 0) << "never beaten";
    EXPECT_TRUE(source.levelIsBeaten(2, 0));
    EXPECT_FALSE(source.levelIsBeaten(1, 0));

    EXPECT_FALSE(source.roomIsComplete(0));
    EXPECT_TRUE(source.roomIsComplete(1)) << "a room without levels is complete";
    EXPECT_TRUE(source.roomIsComplete(2));
    EXPECT_EQ(source.numberOfLevelsBeatenInRoom(0), 2);
    EXPECT_EQ(source.numberOfLevelsBeatenInRoom(1), 0);
    EXPECT_EQ(source.scoreForRoom(0), 4);
    EXPECT_EQ(source.scoreForRoom(1), 0);
    // Room A gives 3 + 1, Empty 0 and B 1 + 2, so 7 in all.
    EXPECT_EQ(source.totalScore(), 7);
    EXPECT_FALSE(source.gameIsComplete());

    // a2 was the one level holding the game back; its 5 raises the total from 7 to 12.
    m_player.win("A", "a2", 5);
    EXPECT_TRUE(source.gameIsComplete());
    EXPECT_EQ(source.totalScore(), 12);
}

TEST_F(LevelDataSourceTest, CountingLevelsBeatenWithinAScoreSkipsUnbeatenLevels) {
    FakeLevelDataSource source({{"A", {"a1", "a2", "a3", "a4"}}, {"B", {"b1"}}});
    m_player.win("A", "a1", 1);
    m_player.win("A", "a2", 2);
    m_player.win("B", "b1", 1);
    const struct {
        int limit;
        unsigned count;
    } cases[] = {{0, 0}, {1, 2}, {2, 3}, {100, 3}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(source.countLevelsBeatenWithScore(c.limit), c.count) << "limit " << c.limit;
}

TEST_F(LevelDataSourceTest, RoomsThatDoNotCountStayOutOfTotalAndCompletion) {
    FakeLevelDataSource source({{"A", {"a1"}}, {"Bonus", {"x1", "x2"}, false}});
    m_player.win("A", "a1", 4);
    m_player.win("Bonus", "x1", 9);
    // x2 is not beaten, so Bonus is incomplete, and its 9 is missing from the total below, which
    // is 4 and not 13.
    EXPECT_TRUE(source.gameIsComplete()) << "an incomplete bonus room does not hold the game back";
    EXPECT_EQ(source.totalScore(), 4);
}

TEST_F(LevelDataSourceTest, LookUpsByIdFindTheFirstMatchAndAnswerNothingForUnknownIds) {
    FakeLevelDataSource source({{"A", {"a1"}}, {"Twin", {"t1"}}, {"Twin", {"t2"}}});
    EXPECT_EQ(source.roomFromId("A"), 0u);
    EXPECT_EQ(source.roomFromId("Twin"), 1u);
    EXPECT_EQ(source.roomFromId("twin"), std::nullopt) << "ids compare exactly";
    EXPECT_EQ(source.roomFromId("Nowhere"), std::nullopt) << "never room 0";

    EXPECT_EQ(source.findPathForRoomId("Twin", "t1"), LevelIndexPath::forLevel(0, 1));
    // t2 does exist, but in room 2; the search stops at room 1, the first with this id, and does
    // not go on when the level is not there.
    EXPECT_EQ(source.findPathForRoomId("Twin", "t2"), std::nullopt)
        << "only the first room with the id is searched";
    EXPECT_EQ(source.findPathForRoomId("A", "t1"), std::nullopt);
    EXPECT_EQ(source.findPathForRoomId("Nowhere", "a1"), std::nullopt);
}

TEST_F(LevelDataSourceTest, TheLastLevelIsTheLastOfTheLastRoomThatCounts) {
    FakeLevelDataSource source({{"A", {"a1", "a2"}}, {"B", {"b1", "b2", "b3"}}, {"Bonus", {"x1"}, false}});
    // B, room 1, is the last room that counts, and its three levels make index 2 the last.
    EXPECT_TRUE(source.isLastLevel(2, 1));
    EXPECT_FALSE(source.isLastLevel(1, 1));
    EXPECT_FALSE(source.isLastLevel(2, 0)) << "the same level index in another room";
    EXPECT_FALSE(source.isLastLevel(0, 2)) << "a bonus room never ends the game";

    FakeLevelDataSource noneCounts({{"Bonus", {"x1"}, false}});
    EXPECT_FALSE(noneCounts.isLastLevel(0, 0));
    FakeLevelDataSource emptyLast({{"A", {"a1"}}, {"Empty", {}}});
    // Empty counts towards the game and so is the last room that counts, though it has no level.
    // Taking 1 from its count of 0 would wrap to 0xffffffff, and adding 1 to that index would wrap
    // to 0; neither may make a match.
    EXPECT_FALSE(emptyLast.isLastLevel(0, 1)) << "an empty last room has no last level";
    EXPECT_FALSE(emptyLast.isLastLevel(0xffffffffu, 1)) << "no wrap below level 0";
    // a1 is the only level there is, but the rule does not fall back to an earlier room when the
    // last one is empty.
    EXPECT_FALSE(emptyLast.isLastLevel(0, 0));
}

// Every header of a room without its own logo asks for the default title: it is read once while
// something holds it, and always from the resource folder in use.
TEST_F(LevelDataSourceTest, TheDefaultRoomTitleIsReadOnceWhileHeldAndFromTheFolderInUse) {
    test::TempDir first, second;
    // The width serves as a mark that tells which file a picture was read from. Each picture is
    // one row high with four bytes per pixel.
    auto writeTitle = [](const test::TempDir& folder, int width) {
        folder.mkdir("img/UI");
        auto picture = platform::ui::Image::fromPremultiplied(width, 1, std::vector<std::uint8_t>(width * 4, 255));
        ASSERT_TRUE(picture->savePNG(folder.file("img/UI/levelselect_defaultroomtitle.png")));
    };
    writeTitle(first, 2);
    writeTitle(second, 3);
    const char* data = std::getenv("ZD_DATA_DIR");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    const std::optional<std::string> previous = data ? std::optional<std::string>(data) : std::nullopt;
    LevelDataSource source;

    ::setenv("ZD_DATA_DIR", first.path().c_str(), 1);
    auto title = source.roomLogo(0);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->width(), 2);
    // This compares pointers: it must be the same object and not merely an equal picture.
    EXPECT_EQ(source.roomLogo(4), title) << "another room's header shares the picture";
    // A temporary catalogue gets the same object, so the sharing does not depend on one instance.
    EXPECT_EQ(LevelDataSource().roomLogo(0), title) << "so does another catalogue";

    ::setenv("ZD_DATA_DIR", second.path().c_str(), 1);
    // The first title is still held here, so a picture kept without regard to its folder would
    // come back with width 2.
    auto other = source.roomLogo(0);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->width(), 3) << "another resource folder, its own title";

    // Once nothing shows it the picture goes, and the file as it is now is read.
    title.reset();
    other.reset();
    // Same path as before but a new width, so 4 proves a fresh read and 2 would mean the old
    // picture had survived.
    writeTitle(first, 4);
    ::setenv("ZD_DATA_DIR", first.path().c_str(), 1);
    auto again = source.roomLogo(0);
    // The variable is put back before the last ASSERT, which returns from the test on failure and
    // would otherwise leave later tests with a temporary folder.
    if (previous)
        ::setenv("ZD_DATA_DIR", previous->c_str(), 1);
    else
        ::unsetenv("ZD_DATA_DIR");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->width(), 4);
}

} // namespace
} // namespace catalogue_test
