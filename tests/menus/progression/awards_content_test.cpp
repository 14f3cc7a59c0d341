// The shipped award list and icons: 36 awards in English, one per row of the condition table, each with
// its texts and its icon, and the rooms and levels the conditions name present in the shipped rooms.

#include "../catalogue/catalogue_fixture.h"
#include "menus/catalogue/advanced_bundle_level_data_source.h"
#include "menus/progression/award_conditions.h"
#include "menus/progression/awards.h"
#include "platform/paths.h"
#include "platform/ui/image.h"

#include <iterator>
#include <set>
#include <string>

namespace progression_test {
namespace {

// Fixture over the shipped award list. Two numberings meet in these tests: a position is an
// award's place in the list, while a network index is a row of g_awards_info. Awards translates
// from the first to the second through plusIndexForAward.
class AwardsContentTest : public testing::Test {
protected:
    // Must stay declared before m_awards: members are initialised in declaration order, and the
    // initialiser of m_awards calls m_dir.path(). The unlocks kept in this temporary folder are
    // therefore apart from a player's own.
    test::TempDir m_dir;
    Awards m_awards{platform::resourceDir() + "/awards.plist", m_dir.path()};
};

TEST_F(AwardsContentTest, TheListHoldsOneAwardPerRowWithItsTexts) {
    // Stops here on a mismatch, because the argument below needs equal sizes: kAwardCount awards,
    // each with an index under kAwardCount and none used twice, leave no table row without its
    // award.
    ASSERT_EQ(m_awards.count(), kAwardCount);
    EXPECT_EQ(m_awards.language(), "en");
    std::set<unsigned> indices;
    std::set<std::string> names;
    for (unsigned position = 0; position < m_awards.count(); ++position) {
        const std::string name = m_awards.localizedNameForAward(position);
        SCOPED_TRACE(name);
        const std::optional<unsigned> index = m_awards.plusIndexForAward(position);
        // ASSERT rather than EXPECT, since the lines below dereference the optional.
        ASSERT_TRUE(index.has_value());
        EXPECT_LT(*index, kAwardCount);
        // insert() reports false in second when the value was already in the set, so the second
        // award with an index is the one that fails, under its own name from the trace.
        EXPECT_TRUE(indices.insert(*index).second) << "index used twice";
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(names.insert(name).second) << "awards are found by name";
        EXPECT_FALSE(m_awards.localizedDescriptionForAward(position).empty());
        EXPECT_FALSE(m_awards.localizedFacebookShareForAward(position).empty());
        EXPECT_FALSE(m_awards.iconNameForAward(position).empty());
    }
    // Ties three things together: the name used for the lookup, the position found for it, and row
    // 31 of the table, which is menuRagdollPokedTooMuch<20>. Renaming the award or moving the row
    // breaks this check.
    const std::optional<unsigned> poke = m_awards.findAwardIndexByName("Stop Poking Me");
    ASSERT_TRUE(poke.has_value()) << "the main menu's ragdoll unlocks it by this name";
    EXPECT_EQ(m_awards.plusIndexForAward(*poke), 31u);
}

// Pins the order of g_awards_info as well as its contents. A row's place is its network number, so
// inserting or swapping rows would hand players the wrong award even though each row by itself
// still looked right.
TEST(AwardTable, EveryRowHasItsConditionItsNumberItsIconAndItsArguments) {
    using Condition = decltype(AwardInfo::condition);
    // One expected table row. The kind repeats the condition as text because a function pointer
    // says nothing readable in a failure message. The two names are null where a condition takes
    // no such argument: roomComplete has a room and no level, gameComplete has neither.
    struct Row {
        Condition condition; ///< the kind and its N: each instance is a function of its own
        const char* kind;
        const char* icon;
        const char* roomId;
        const char* levelName;
    };
    // Row i is network award number i.
    const Row expected[] = {
        {levelsBeatenInOneShot<15>, "levelsBeatenInOneShot<15>", "CrackShot.png", nullptr, nullptr},
        {levelsBeatenInOneShot<30>, "levelsBeatenInOneShot<30>", "Marksman.png", nullptr, nullptr},
        {levelsBeatenInOneShot<50>, "levelsBeatenInOneShot<50>", "Sniper.png", nullptr, nullptr},
        {levelBeatenInShots<1>, "levelBeatenInShots<1>", "WallsMeantToFall.png", "Tutorial", "Walls Are Meant to Fall"},
        {levelBeatenInShots<1>, "levelBeatenInShots<1>", "Fantastic.png", "Aluminum Room", "Fan-tastic"},
        {levelBeatenInShots<1>, "levelBeatenInShots<1>", "BallDrop.png", "Zinc Room", "Ball Drop"},
        {levelBeatenInShots<2>, "levelBeatenInShots<2>", "SpaceOddity.png", "Iron Room", "Space Oddity"},
        {levelBeatenInShots<5>, "levelBeatenInShots<5>", "Freezer.png", "Aluminum Room", "The Freezer"},
        {levelBeatenInShots<2>, "levelBeatenInShots<2>", "UnderPressure.png", "Copper Room", "Under Pressure"},
        {levelBeatenInShots<3>, "levelBeatenInShots<3>", "GearedUp.png", "Zinc Room", "Geared Up"},
        {levelBeatenInShots<4>, "levelBeatenInShots<4>", "PlumbersNightmare.png", "Silver Room", "Plumbers Nightmare"},
        {levelBeatenInShots<3>, "levelBeatenInShots<3>", "TableCloth.png", "Zinc Room", "Table Cloth"},
        {levelBeatenInConsecutiveTries<10>, "levelBeatenInConsecutiveTries<10>", "DontSucceed.png", nullptr, nullptr},
        {roomComplete, "roomComplete", "TutorialDone.png", "Tutorial", nullptr},
        {roomComplete, "roomComplete", "TinMan.png", "Tin Room", nullptr},
        {roomComplete, "roomComplete", "AluminumWonder.png", "Aluminum Room", nullptr},
        {roomComplete, "roomComplete", "ShowSomeBrass.png", "Brass Room", nullptr},
        {roomComplete, "roomComplete", "SaintNickelus.png", "Nickel Room", nullptr},
        {roomComplete, "roomComplete", "Zinctastic.png", "Zinc Room", nullptr},
        {roomComplete, "roomComplete", "Conductor.png", "Copper Room", nullptr},
        {roomComplete, "roomComplete", "ASilverofHope.png", "Silver Room", nullptr},
        {roomComplete, "roomComplete", "IronClad.png", "Iron Room", nullptr},
        {roomComplete, "roomComplete", "SteelYourself.png", "Steel Room", nullptr},
        {gameComplete, "gameComplete", "KingOTRagdolls.png", nullptr, nullptr},
        {gameCompleteUsingMaxRagdolls<550>, "gameCompleteUsingMaxRagdolls<550>", "EvenPossible.png", nullptr, nullptr},
        {gameCompleteUsingMaxRagdolls<800>, "gameCompleteUsingMaxRagdolls<800>", "Conservationist.png", nullptr, nullptr},
        {gameCompleteUsingMaxRagdolls<1200>, "gameCompleteUsingMaxRagdolls<1200>", "ThriftyCompletionist.png", nullptr, nullptr},
        {totalRagdollsFired<500>, "totalRagdollsFired<500>", "RagdollGrenadier.png", nullptr, nullptr},
        {totalRagdollsFired<2000>, "totalRagdollsFired<2000>", "RagdollBombadier.png", nullptr, nullptr},
        {totalRagdollsFired<5000>, "totalRagdollsFired<5000>", "RagdollCannoneer.png", nullptr, nullptr},
        {levelBeatenUsingMoreThanXRagdolls<100>, "levelBeatenUsingMoreThanXRagdolls<100>", "WhateverItTakes.png", nullptr, nullptr},
        {menuRagdollPokedTooMuch<20>, "menuRagdollPokedTooMuch<20>", "StopPokingMe.png", nullptr, nullptr},
        {levelBeatenInShots<1>, "levelBeatenInShots<1>", "WoodPile.png", "Tin Room", "Wood Pile"},
        {levelBeatenInShots<2>, "levelBeatenInShots<2>", "RemoteControl.png", "Tutorial", "Remote Control"},
        {levelBeatenInShots<1>, "levelBeatenInShots<1>", "Clogged.png", "Tin Room", "Clogged"},
        {levelBeatenInShots<2>, "levelBeatenInShots<2>", "WeedWhacker.png", "Brass Room", "Weed Wacker"},
    };
    // The loop below indexes this array up to kAwardCount, so a row added to one table and not the
    // other stops the build instead of reading past the end.
    static_assert(std::size(expected) == kAwardCount);
    // Compares by text, as equal literals in two files need not share an address. Two nulls are
    // equal; a null and a name are not, so a row that gains or loses an argument fails.
    auto same = [](const char* a, const char* b) { return (!a && !b) || (a && b && std::string(a) == b); };
    for (std::size_t i = 0; i < kAwardCount; ++i) {
        const AwardInfo& row = g_awards_info[i];
        SCOPED_TRACE(testing::Message() << "row " << i << ": " << expected[i].kind);
        EXPECT_EQ(row.condition, expected[i].condition) << "condition or its N";
        EXPECT_STREQ(row.icon, expected[i].icon);
        EXPECT_TRUE(same(row.args.roomId, expected[i].roomId)) << (row.args.roomId ? row.args.roomId : "null");
        EXPECT_TRUE(same(row.args.levelName, expected[i].levelName))
            << (row.args.levelName ? row.args.levelName : "null");
    }
}

TEST_F(AwardsContentTest, EveryRowHasItsIcon) {
    for (const AwardInfo& row : g_awards_info) {
        auto icon = platform::ui::Image::fromFile(platform::resourceDir() + "/img/awards/" + row.icon);
        // ASSERT ends the test at a picture that did not load, before its size is read through a
        // null pointer.
        ASSERT_NE(icon, nullptr) << row.icon;
        EXPECT_EQ(icon->width(), 100) << row.icon;
        EXPECT_EQ(icon->height(), 100) << row.icon;
    }
}

TEST_F(AwardsContentTest, TheLevelsTheConditionsNameAreInTheirShippedRooms) {
    // Rooms still to come are skipped; a room that ships must hold the levels its awards name.
    catalogue_test::FixturePlayer player;
    AdvancedBundleLevelDataSource shipped;
    int checked = 0;
    for (const AwardInfo& row : g_awards_info) {
        // The null test comes first, so roomFromId is never given a null id. Rows without a room,
        // such as the one-shot counts, have nothing to look up.
        if (!row.args.roomId || !shipped.roomFromId(row.args.roomId))
            continue;
        // Counts the rows really looked at. Without it a catalogue that loaded no rooms would skip
        // each row and the test would still pass.
        ++checked;
        // A roomComplete row names no level: finding its room was the whole check, and it still
        // counts.
        if (row.args.levelName) {
            EXPECT_TRUE(shipped.findPathForRoomId(row.args.roomId, row.args.levelName).has_value())
                << row.args.levelName << " in " << row.args.roomId;
        }
    }
    // The tutorial alone gives three: row 3 (Walls Are Meant to Fall), row 13 (the whole room) and
    // row 33 (Remote Control).
    EXPECT_GE(checked, 3) << "the tutorial's awards at least";
}

} // namespace
} // namespace progression_test
