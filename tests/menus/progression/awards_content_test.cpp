// The shipped award list and icons: 36 awards in English, one per row of the condition table, each with
// its texts and its icon, and the rooms and levels the conditions name present in the shipped rooms.

#include "../catalogue/catalogue_fixture.h"
#include "menus/catalogue/advanced_bundle_level_data_source.h"
#include "menus/progression/award_conditions.h"
#include "menus/progression/awards.h"
#include "platform/paths.h"
#include "platform/ui/image.h"

#include <set>

namespace progression_test {
namespace {

class AwardsContentTest : public testing::Test {
protected:
    test::TempDir m_dir;
    Awards m_awards{platform::resourceDir() + "/awards.plist", m_dir.path()};
};

TEST_F(AwardsContentTest, TheListHoldsOneAwardPerRowWithItsTexts) {
    ASSERT_EQ(m_awards.count(), kAwardCount);
    EXPECT_EQ(m_awards.language(), "en");
    std::set<unsigned> indices;
    std::set<std::string> names;
    for (unsigned position = 0; position < m_awards.count(); ++position) {
        const std::string name = m_awards.localizedNameForAward(position);
        SCOPED_TRACE(name);
        const std::optional<unsigned> index = m_awards.plusIndexForAward(position);
        ASSERT_TRUE(index.has_value());
        EXPECT_LT(*index, kAwardCount);
        EXPECT_TRUE(indices.insert(*index).second) << "index used twice";
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(names.insert(name).second) << "awards are found by name";
        EXPECT_FALSE(m_awards.localizedDescriptionForAward(position).empty());
        EXPECT_FALSE(m_awards.localizedFacebookShareForAward(position).empty());
        EXPECT_FALSE(m_awards.iconNameForAward(position).empty());
    }
    const std::optional<unsigned> poke = m_awards.findAwardIndexByName("Stop Poking Me");
    ASSERT_TRUE(poke.has_value()) << "the main menu's ragdoll unlocks it by this name";
    EXPECT_EQ(m_awards.plusIndexForAward(*poke), 31u);
}

TEST_F(AwardsContentTest, EveryRowHasItsIcon) {
    for (const AwardInfo& row : g_awards_info) {
        auto icon = platform::ui::Image::fromFile(platform::resourceDir() + "/img/awards/" + row.icon);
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
        if (!row.args.roomId || !shipped.roomFromId(row.args.roomId))
            continue;
        ++checked;
        if (row.args.levelName) {
            EXPECT_TRUE(shipped.findPathForRoomId(row.args.roomId, row.args.levelName).has_value())
                << row.args.levelName << " in " << row.args.roomId;
        }
    }
    EXPECT_GE(checked, 3) << "the tutorial's awards at least";
}

} // namespace
} // namespace progression_test
