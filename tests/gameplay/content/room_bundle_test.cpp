// The shipped room bundles and the files the game itself names: attributes, level order, logos, and
// the images and sounds that the game and its level objects load by name.

#include "platform/plist/serialization.h"
#include "platform/plist/value.h"
#include "shipped_levels.h"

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

Value readPlist(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Value value = Value::string("");
    std::string error;
    EXPECT_TRUE(platform::plist::parse(bytes.data(), bytes.size(), value, &error)) << path << ": " << error;
    return value;
}

const Value* entry(const Value& dictionary, const std::string& key) {
    const auto* d = dictionary.dictionaryValue();
    if (!d)
        return nullptr;
    auto it = d->find(key);
    return it == d->end() ? nullptr : &it->second;
}

std::vector<fs::path> bundles() {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(roomsDir()))
        if (e.path().extension() == ".bundle")
            out.push_back(e.path());
    return out;
}

TEST(RoomBundleTest, TheTutorialRoomIsATutorialThatIsAlwaysOpen) {
    Value info = readPlist(fs::path(roomsDir()) / "Tutorial.bundle/Contents/Info.plist");
    ASSERT_NE(entry(info, "id"), nullptr);
    EXPECT_EQ(*entry(info, "id")->stringValue(), "Tutorial") << "the awards find the room by this id";
    ASSERT_NE(entry(info, "priority"), nullptr);
    EXPECT_TRUE(entry(info, "priority")->isInteger());
    const Value* extra = entry(info, "extraAttributes");
    ASSERT_NE(extra, nullptr);
    ASSERT_NE(entry(*extra, "type"), nullptr);
    EXPECT_EQ(*entry(*extra, "type")->stringValue(), "tutorial");
    const Value* unlock = entry(info, "unlockCondition");
    ASSERT_NE(unlock, nullptr);
    EXPECT_EQ(*entry(*unlock, "classPrefix")->stringValue(), "RoomAlwaysUnlocked");
}

TEST(RoomBundleTest, EveryBundleOrdersExactlyItsLevelsAndHasALogo) {
    for (const fs::path& bundle : bundles()) {
        SCOPED_TRACE(bundle.filename().string());
        const fs::path levels = bundle / "Contents/Resources/levels";
        std::set<std::string> files;
        for (const auto& e : fs::directory_iterator(levels))
            if (e.path().extension() == ".lvl")
                files.insert(e.path().stem().string());
        Value order = readPlist(levels / "metadata.plist");
        ASSERT_NE(order.dictionaryValue(), nullptr);
        std::set<std::string> listed;
        std::set<int> numbers;
        for (const auto& [name, number] : *order.dictionaryValue()) {
            listed.insert(name);
            EXPECT_TRUE(number.isInteger()) << name;
            EXPECT_TRUE(numbers.insert(number.intValue()).second) << name << " shares its order number";
            EXPECT_TRUE(files.count(name)) << name << " is ordered but has no level file (case matters)";
        }
        for (const std::string& name : files)
            EXPECT_TRUE(listed.count(name)) << name << ".lvl is missing from metadata.plist";
        EXPECT_TRUE(fs::exists(bundle / "Contents/Resources/logo.png"));
        EXPECT_TRUE(fs::exists(bundle / "Contents/Info.plist"));
    }
}

TEST(RoomBundleTest, LevelNamesAreUniqueAcrossTheCatalogue) {
    std::map<std::string, std::string> seen;
    for (const ShippedLevel& level : shippedLevels()) {
        if (level.room == "bench")
            continue;
        auto [it, inserted] = seen.emplace(level.name, level.room);
        EXPECT_TRUE(inserted) << level.name << " is in " << it->second << " and " << level.room;
    }
}

TEST(RoomBundleTest, TheLevelsTheAwardsNameAreInTheTutorial) {
    std::set<std::string> tutorial;
    for (const ShippedLevel& level : shippedLevels())
        if (level.tutorial())
            tutorial.insert(level.name);
    EXPECT_TRUE(tutorial.count("Walls Are Meant to Fall"));
    EXPECT_TRUE(tutorial.count("Remote Control"));
}

// Images the game and its level objects load by name, whatever the level.
class GameImageTest : public ::testing::TestWithParam<const char*> {};

TEST_P(GameImageTest, Exists) {
    const std::string path = platform::resourceDir() + "/img/" + GetParam() + ".png";
    EXPECT_TRUE(fs::exists(path)) << "missing image " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(
    Named, GameImageTest,
    ::testing::Values("RD_Head", "RD_Torso", "RD_limb_Base", "RD_limb_Tip", "joint", "joint_base", "Cannon_Shoot",
                      "CannonPoof_ss", "explosion", "FireWork_ss", "gravity_particle", "gravity_region", "crosshair",
                      "laser", "Smoke_puff", "New_Hud", "Hud_RD", "Hud_Best", "Menu_btn", "Reset_icn", "locked_body",
                      "ghost_geom"));

// Sounds played by bare name or picked by a name pattern: at least one file must match each.
class GameSoundTest : public ::testing::TestWithParam<const char*> {};

TEST_P(GameSoundTest, HasAFile) {
    const std::string prefix = GetParam();
    int matches = 0;
    for (const auto& e : fs::directory_iterator(platform::resourceDir() + "/sound_to_preload/snd"))
        if (e.path().filename().string().rfind(prefix, 0) == 0)
            ++matches;
    EXPECT_GT(matches, 0) << "no sound named " << prefix << "*";
}

INSTANTIATE_TEST_SUITE_P(
    Named, GameSoundTest,
    ::testing::Values("collision_ragdoll_environment", "collision_environment_environment_0",
                      "collision_environment_environment_metal", "cannon_small", "cannon_medium", "cannon_large",
                      "explosion_large", "use_gravity_well", "portal_warp", "spring", "steam", "suck_in",
                      "complete_level", "ragdolls_cheer", "Ragdoll_VO_Canon_Fire_"));

} // namespace
} // namespace content_test
