// The credits read their levels through the catalogue's one-room source, over the bundle the game
// ships beside the rooms: what that source answers for it is what the credits play and show.

#include "menus/catalogue/basic_bundle_level_data_source.h"
#include "platform/paths.h"
#include "platform/ui/image.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

TEST(CreditsBundleSourceTest, TheShippedCreditsReadAsOneRoomOfCreditsLevelsInOrder) {
    const std::string path = platform::resourceDir() + "/GameOver.bundle";
    BasicBundleLevelDataSource credits(path);
    EXPECT_EQ(credits.roomId(0), "GameOver");
    EXPECT_EQ(credits.localizedRoomName(0), "Credits");
    EXPECT_FALSE(credits.roomHasLeaderboard(0));
    ASSERT_EQ(credits.levelCountForRoom(0), 4u);
    const char* order[] = {"Credits Roll", "Credits Workshop", "Credits Art and Sound", "Credits Thank You"};
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(credits.levelName(i, 0), order[i]);
        EXPECT_TRUE(std::filesystem::exists(credits.levelPath(i, 0))) << credits.levelPath(i, 0);
        EXPECT_NE(credits.localizedLevelName(i, 0).find("Credits"), std::string::npos);
    }
    auto logo = credits.roomLogo(0);
    ASSERT_TRUE(logo) << "the credits menu shows it";
    EXPECT_EQ(logo->width(), 256);
    EXPECT_EQ(logo->height(), 64);
}

TEST(CreditsBundleSourceTest, AMissingCreditsBundleHasNoLevels) {
    BasicBundleLevelDataSource credits(platform::resourceDir() + "/NoSuchCredits.bundle");
    EXPECT_EQ(credits.levelCountForRoom(0), 0u);
}

} // namespace
