// The awards: each condition of the table true and false over a small catalogue and player data, the
// loan of the catalogue, and unlocking through the award list kept on this computer.

#include "../catalogue/catalogue_fixture.h"
#include "../catalogue/fake_level_data_source.h"
#include "gameplay/game.h"
#include "menus/progression/award_conditions.h"
#include "menus/progression/awards.h"
#include "progression_fixture.h"

#include <filesystem>

namespace progression_test {
namespace {

using catalogue_test::AnalyticsRecorder;
using catalogue_test::FakeLevelDataSource;
using catalogue_test::FakeRoom;
using catalogue_test::FixturePlayer;

// Numbers the names from zero: levels("p", 3) gives p0, p1 and p2. A count of zero gives an empty
// list.
std::vector<std::string> levels(const std::string& prefix, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back(prefix + std::to_string(i));
    return out;
}

/// The rooms and levels the award table names, plus plain rooms for counting.
std::vector<FakeRoom> awardRooms() {
    // The order matters, as tests address rooms by number: Tutorial 0, Zinc Room 1, Plain 2, More
    // 3, Bonus 4. Tutorial has to be first for the test about room zero. The false on Bonus keeps
    // it out of the game's completion and total, which leaves 2 + 3 + 20 + 20 = 45 levels.
    return {{"Tutorial", {"Walls Are Meant to Fall", "Remote Control"}},
            {"Zinc Room", {"Ball Drop", "Geared Up", "Table Cloth"}},
            {"Plain", levels("p", 20)},
            {"More", levels("m", 20)},
            {"Bonus", levels("x", 2), false}};
}

// Asks one table row directly, with no award list or unlock record involved. The row is not
// range-checked and must be under kAwardCount. The catalogue may be null, which is how the tests
// show which conditions need one.
bool holds(unsigned row, const LevelDataSource* levelData) {
    return g_awards_info[row].condition(zd2::UserData(), levelData, g_awards_info[row].args);
}

// Fixture for the bare condition functions. Tests write scores and statistics through m_player,
// the store or events, and holds() reads them back through zd2::UserData, so a test changes the
// data and simply asks again.
class AwardConditionsTest : public testing::Test {
protected:
    // Both arguments must name the same room: the number finds the level names in m_source, the id
    // is what the win is recorded under.
    void winAll(const std::string& roomId, unsigned room, int score) {
        for (unsigned l = 0; l < m_source.levelCountForRoom(room); ++l)
            m_player.win(roomId, m_source.levelName(l, room), score);
    }

    FixturePlayer m_player;
    FakeLevelDataSource m_source{awardRooms()};
};

TEST_F(AwardConditionsTest, LevelsBeatenInOneShotCountsAcrossRooms) {
    for (int i = 0; i < 14; ++i)
        m_player.win("Plain", "p" + std::to_string(i), 1);
    // A beaten level that took two shots. If any win counted, this would be the fifteenth and the
    // next check would fail.
    m_player.win("Plain", "p19", 2);
    EXPECT_FALSE(holds(0, &m_source)) << "14 levels in one shot";
    m_player.win("More", "m0", 1);
    EXPECT_TRUE(holds(0, &m_source)) << "the fifteenth";
    EXPECT_FALSE(holds(1, &m_source));
}

TEST_F(AwardConditionsTest, ALevelBeatenInFewShotsCountsItsBestScore) {
    EXPECT_FALSE(holds(5, &m_source)) << "Ball Drop unbeaten";
    m_player.win("Zinc Room", "Ball Drop", 2);
    EXPECT_FALSE(holds(5, &m_source));
    m_player.win("Zinc Room", "Ball Drop", 1);
    EXPECT_TRUE(holds(5, &m_source)) << "the later, better win";

    // Row 9: "Geared Up" in at most 3.
    const struct {
        int score;
        bool earned;
    } cases[] = {{4, false}, {3, true}, {2, true}, {1, true}};
    // Nothing stored reads as 0, which is also "at most 3", so the condition has to rule out zero
    // separately.
    EXPECT_FALSE(holds(9, &m_source)) << "score 0 is unbeaten";
    for (const auto& c : cases) {
        // Written straight to the store, where a score is keyed by the level's name alone, so each
        // case replaces the one before.
        zd2::UserData::getStore()->write(c.score, "Geared Up", "scores");
        EXPECT_EQ(holds(9, &m_source), c.earned) << "best score " << c.score;
    }
}

TEST_F(AwardConditionsTest, ALevelTheCatalogueDoesNotHoldEarnsNothing) {
    // "Fan-tastic" lies in "Aluminum Room", which this catalogue lacks: its score alone earns nothing.
    zd2::UserData::getStore()->write(1, "Fan-tastic", "scores");
    EXPECT_FALSE(holds(4, &m_source));
}

TEST_F(AwardConditionsTest, PersistenceCountsResetsAndRagdollsOfTheLevelLastPlayed) {
    zd2::UserData data;
    data.setLastLevel("Plain", "p3");
    evt::publish("startLevel");
    for (int i = 0; i < 9; ++i)
        evt::publish("onResetButton");
    // The shots are the game's own count of the level being played; the fired events only add to the
    // lifetime total.
    zd2::g_game.m_ragdolls_fired = 99;
    // 150 is well over the 100 that row 30 asks for, so the award would show as earned below if
    // the condition counted these events instead of m_ragdolls_fired.
    for (int i = 0; i < 150; ++i)
        evt::publish("ragdollFired");
    m_player.win("Plain", "p3", 40);
    EXPECT_FALSE(holds(12, &m_source)) << "9 resets";
    EXPECT_FALSE(holds(30, &m_source)) << "99 ragdolls";
    evt::publish("onResetButton");
    EXPECT_TRUE(holds(12, &m_source)) << "10 resets";
    // The limit is inclusive: 99 was too few and 100 is enough. The stored score of 40 has no part
    // in it.
    zd2::g_game.m_ragdolls_fired = 100;
    EXPECT_TRUE(holds(30, &m_source)) << "100 ragdolls";

    // The 10 resets and 100 ragdolls still stand; only the last level changes, so an unbeaten
    // level alone turns both awards off.
    data.setLastLevel("Plain", "p4");
    EXPECT_FALSE(holds(12, &m_source)) << "the level last played is not beaten";
    EXPECT_FALSE(holds(30, &m_source));
    data.setLastLevel("Gone", "p3");
    EXPECT_FALSE(holds(30, &m_source)) << "a last level the catalogue does not hold";
    // g_game is global and would carry the count into later tests. The checks above are all
    // EXPECT, so this line is reached even after a failure.
    zd2::g_game.m_ragdolls_fired = 0;
}

TEST_F(AwardConditionsTest, RoomCompleteNeedsThatRoomAndNeverRoomZero) {
    winAll("Tutorial", 0, 3);
    EXPECT_TRUE(holds(13, &m_source)) << "Tutorial complete";
    EXPECT_FALSE(holds(18, &m_source)) << "Zinc Room not complete";
    // Tutorial is room 0 and complete, so a lookup that fell back to 0 for an unknown id would
    // wrongly earn this award.
    EXPECT_FALSE(holds(14, &m_source))
        << "Tin Room is missing, and room 0's completion does not answer for it";
}

TEST_F(AwardConditionsTest, TheGameCompleteAwardsWeighTheTotalScore) {
    EXPECT_FALSE(holds(23, &m_source));
    // 45 levels count; 44 with 17 ragdolls and one with 52 make a total of exactly 800.
    for (unsigned room = 0; room < 4; ++room)
        winAll(m_source.roomId(room), room, 17);
    zd2::UserData::getStore()->write(52, "m0", "scores");
    // 44 x 17 = 748, plus 52 is 800. ASSERT, because the limits below are tested to the exact
    // ragdoll and mean nothing from another total.
    ASSERT_EQ(m_source.totalScore(), 800);
    EXPECT_TRUE(holds(23, &m_source));
    EXPECT_FALSE(holds(24, &m_source)) << "550";
    EXPECT_TRUE(holds(25, &m_source)) << "800";
    EXPECT_TRUE(holds(26, &m_source)) << "1200";
    zd2::UserData::getStore()->write(53, "m0", "scores");
    EXPECT_FALSE(holds(25, &m_source)) << "801";
    // Zero marks the level unbeaten and drops the total to 748, under both 800 and 1200. A check
    // of the total alone would now pass, so completion must be tested as well.
    zd2::UserData::getStore()->write(0, "m0", "scores");
    EXPECT_FALSE(holds(23, &m_source)) << "one level unbeaten";
    EXPECT_FALSE(holds(26, &m_source));
}

TEST_F(AwardConditionsTest, LifetimeRagdollsAndMenuPokesCountFromThePlayersData) {
    // Starts one short of row 27's 500, so a single event crosses the limit.
    zd2::UserData::getStore()->write(499, "totalRagdollsFired", "statistics");
    EXPECT_FALSE(holds(27, nullptr));
    evt::publish("ragdollFired");
    EXPECT_TRUE(holds(27, nullptr)) << "500, and no catalogue needed";
    EXPECT_FALSE(holds(28, nullptr));

    zd2::UserData data;
    for (int i = 0; i < 19; ++i)
        data.incrementRagdollPokeCount();
    EXPECT_FALSE(holds(31, nullptr));
    data.incrementRagdollPokeCount();
    EXPECT_TRUE(holds(31, nullptr));
}

TEST_F(AwardConditionsTest, WithoutACatalogueEveryConditionThatNeedsOneIsFalse) {
    // With a catalogue these wins would earn rows 3, 13 and 33, so the missing catalogue is what
    // makes them false here.
    winAll("Tutorial", 0, 1);
    for (unsigned row = 0; row < kAwardCount; ++row) {
        // Leaves out rows 27 to 29, the lifetime ragdoll counts, and row 31, the menu pokes, which
        // read the player's data alone.
        if (row < 27 || row == 30 || row > 31) {
            EXPECT_FALSE(holds(row, nullptr)) << "row " << row;
        }
    }
}

// Fixture for Awards itself: a four-award list, an unlock folder and the small catalogue.
// Positions 0 to 3 carry network indices 3, 31, 13 and 40, and the last lies outside the 36-row
// table on purpose.
class AwardsTest : public testing::Test {
protected:
    std::string list() {
        return writeAwardList(
            m_dir, {{"Walls Fell", 3}, {"Stop Poking Me", 31}, {"Tutorial Done", 13}, {"Far Off", 40}});
    }

    FixturePlayer m_player;
    test::TempDir m_dir;
    FakeLevelDataSource m_source{awardRooms()};
};

TEST_F(AwardsTest, AnAwardIsUnlockedOnceRememberedAndAnnouncedOnce) {
    AnalyticsRecorder analytics;
    int announced = 0;
    // The callback writes through the address of announced, which is declared first and so
    // outlives the subscription.
    evt::Subscription counter(
        plus::onAwardAwarded.getEvt(),
        evt::Callback::fromFunction([](void* n, void*) { ++*static_cast<int*>(n); }, &announced));
    {
        Awards awards(list(), m_dir.file("unlocks"));
        ASSERT_EQ(awards.count(), 4u);
        // Meets row 3 only in part of the room: Remote Control is still unbeaten, so Tutorial Done
        // at position 2 stays locked.
        m_player.win("Tutorial", "Walls Are Meant to Fall", 1);
        awards.unlockAnyPendingAwards(m_source);
        EXPECT_TRUE(awards.awardIsUnlocked(0));
        EXPECT_FALSE(awards.awardIsUnlocked(2));
        // The condition is still met on this second pass; only the remembered unlock keeps the
        // count at one.
        awards.unlockAnyPendingAwards(m_source);
        EXPECT_EQ(announced, 1);
        EXPECT_EQ(analytics.texts(),
                  std::vector<std::string>{"AWARD_UNLOCKED?NAME=Walls%20Fell&PLUS_INDEX=3"});
    }
    // The first Awards is gone with its scope, so what this one knows of the unlock comes from the
    // folder they share.
    Awards restarted(list(), m_dir.file("unlocks"));
    EXPECT_TRUE(restarted.awardIsUnlocked(0)) << "kept across a restart";
    restarted.unlockAnyPendingAwards(m_source);
    EXPECT_EQ(announced, 1) << "not announced again";
}

TEST_F(AwardsTest, AnUnlockThatCannotBeRecordedIsNotAnnounced) {
    // A plain file takes the folder's path, so no unlock can be stored under it.
    m_dir.write("blocked", "a file where the unlock folder should be");
    Awards awards(list(), m_dir.file("blocked"));
    AnalyticsRecorder analytics;
    m_player.win("Tutorial", "Walls Are Meant to Fall", 1);
    awards.unlockAnyPendingAwards(m_source);
    // The condition is met, yet the award stays locked in memory too, so what is shown and what is
    // stored agree.
    EXPECT_FALSE(awards.awardIsUnlocked(0));
    EXPECT_TRUE(analytics.texts().empty());
}

TEST_F(AwardsTest, AnIndexOutsideTheTableIsNeverMet) {
    Awards awards(list(), m_dir.file("unlocks"));
    // The last row is 35, so 36 is the first index outside; the largest unsigned value catches a
    // check that wraps or turns negative.
    EXPECT_FALSE(awards.conditionsMetForAwardAtPlusIndex(36));
    EXPECT_FALSE(awards.conditionsMetForAwardAtPlusIndex(40));
    EXPECT_FALSE(awards.conditionsMetForAwardAtPlusIndex(0xffffffffu));
    awards.unlockAnyPendingAwards(m_source);
    EXPECT_FALSE(awards.awardIsUnlocked(3));
    // The icon comes from the table, not the list: position 3 leads to index 40 and gives an empty
    // name, position 1 leads to row 31 and its picture.
    EXPECT_EQ(awards.iconNameForAward(3), "");
    EXPECT_EQ(awards.iconNameForAward(1), "StopPokingMe.png");
}

TEST_F(AwardsTest, ConditionsAskedOutsideAnUnlockHaveNoCatalogue) {
    Awards awards(list(), m_dir.file("unlocks"));
    // This win would meet row 3 with a catalogue at hand, so the false below comes from the lack
    // of one.
    m_player.win("Tutorial", "Walls Are Meant to Fall", 1);
    EXPECT_FALSE(awards.conditionsMetForAwardAtPlusIndex(3))
        << "no catalogue lent: false, never a read of one";
    awards.unlockAnyPendingAwards(m_source);
    EXPECT_FALSE(awards.conditionsMetForAwardAtPlusIndex(13)) << "the loan ended with the call";
}

TEST_F(AwardsTest, TheTwentiethPokeUnlocksStopPokingMeByName) {
    Awards awards(list(), m_dir.file("unlocks"));
    zd2::UserData data;
    for (int i = 0; i < 19; ++i) {
        data.incrementRagdollPokeCount();
        // True is returned only by the call that unlocks the award. An unmet condition, an earlier
        // unlock and an unknown name all give false.
        EXPECT_FALSE(awards.unlockPendingAwardByName("Stop Poking Me", m_source));
    }
    data.incrementRagdollPokeCount();
    EXPECT_TRUE(awards.unlockPendingAwardByName("Stop Poking Me", m_source));
    EXPECT_FALSE(awards.unlockPendingAwardByName("Stop Poking Me", m_source)) << "already unlocked";
    EXPECT_FALSE(awards.unlockPendingAwardByName("No Such Award", m_source));
}

TEST_F(AwardsTest, TheCheckpointListsAwardsUnlockedSinceIt) {
    Awards awards(list(), m_dir.file("unlocks"));
    // Unlocked before the checkpoint is made, so position 2 is missing from its locked set and
    // never reported as new. unlockAward does not ask the condition: nothing has been won here.
    awards.unlockAward(2);
    PlusAwardsCheckpoint checkpoint(awards);
    EXPECT_EQ(checkpoint.getCurrentLockedAwards(), (std::set<unsigned>{0, 1, 3}));
    awards.unlockAward(0);
    awards.unlockAward(1);
    EXPECT_EQ(checkpoint.awardsSinceCheckpoint(), (std::vector<unsigned>{0, 1}));
    // Takes the locked set afresh, so the two awards just reported are no longer news.
    checkpoint.checkpoint();
    EXPECT_TRUE(checkpoint.awardsSinceCheckpoint().empty());
}

TEST_F(AwardsTest, TextsComeFromTheListInEnglish) {
    Awards awards(list(), m_dir.file("unlocks"));
    EXPECT_EQ(awards.language(), "en");
    EXPECT_EQ(awards.findAwardIndexByName("Tutorial Done"), 2u);
    EXPECT_EQ(awards.localizedNameForAward(2), "Tutorial Done");
    EXPECT_EQ(awards.localizedDescriptionForAward(2), "About Tutorial Done");
    EXPECT_EQ(awards.localizedFacebookShareForAward(2), "I earned Tutorial Done");
    EXPECT_EQ(awards.plusIndexForAward(2), 13u);
    EXPECT_EQ(awards.localizedNameForAward(9), "") << "no such position";

    // A list that cannot be found gives an empty Awards, and the unlock pass over it must simply
    // do nothing.
    Awards missing(m_dir.file("none.plist"), m_dir.file("unlocks"));
    EXPECT_EQ(missing.count(), 0u);
    missing.unlockAnyPendingAwards(m_source);
}

} // namespace
} // namespace progression_test
