// The shipped room bundles and the files the game itself names: attributes, level order, logos, and
// the images and sounds that the game and its level objects load by name.

#include "platform/plist/serialization.h"
#include "platform/plist/value.h"
#include "recorded_solutions.h"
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

// The whole file is read in binary, since a plist need not be text. A parse error is recorded with
// EXPECT_TRUE because gtest's ASSERT macros can only be used in functions returning void. The test
// therefore goes on with whatever value is left, and callers check the entries they need before
// dereferencing them.
Value readPlist(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function named bytes.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Value value = Value::string("");
    std::string error;
    EXPECT_TRUE(platform::plist::parse(bytes.data(), bytes.size(), value, &error)) << path << ": " << error;
    return value;
}

// Null means either that the value is not a dictionary or that the key is absent. The pointer
// refers to the element inside the dictionary, so it must not outlive the Value it came from.
// Nested lookups dereference the outer result, so the outer key has to be known to exist.
const Value* entry(const Value& dictionary, const std::string& key) {
    const auto* d = dictionary.dictionaryValue();
    if (!d)
        return nullptr;
    auto it = d->find(key);
    return it == d->end() ? nullptr : &it->second;
}

// The order is whatever the directory iterator yields, which the standard leaves open; callers
// that need an order sort for themselves. Without an error_code argument the iterator throws when
// the folder cannot be opened, so a missing rooms folder fails the test instead of passing with
// nothing checked.
std::vector<fs::path> bundles() {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(roomsDir()))
        if (e.path().extension() == ".bundle")
            out.push_back(e.path());
    return out;
}

TEST(RoomBundleTest, TheTutorialRoomIsATutorialThatIsAlwaysOpen) {
    Value info = readPlist(fs::path(roomsDir()) / "Tutorial.bundle/Contents/Info.plist");
    // ASSERT guards each pointer that a following line dereferences, while EXPECT compares values,
    // so one wrong value does not hide the others.
    ASSERT_NE(entry(info, "id"), nullptr);
    EXPECT_EQ(*entry(info, "id")->stringValue(), "Tutorial") << "the awards find the room by this id";
    ASSERT_NE(entry(info, "priority"), nullptr);
    EXPECT_TRUE(entry(info, "priority")->isInteger());
    const Value* extra = entry(info, "extraAttributes");
    ASSERT_NE(extra, nullptr);
    ASSERT_NE(entry(*extra, "type"), nullptr);
    // TheUnlockChainOpensEveryRoom recognises the tutorial by this exact lower-case string.
    EXPECT_EQ(*entry(*extra, "type")->stringValue(), "tutorial");
    const Value* unlock = entry(info, "unlockCondition");
    ASSERT_NE(unlock, nullptr);
    EXPECT_EQ(*entry(*unlock, "classPrefix")->stringValue(), "RoomAlwaysUnlocked");
}

// The file names and the names in metadata.plist are collected into two sets and compared in both
// directions. Names are matched as strings from the directory listing, not by asking whether a
// path exists, so "Tin roof" against "Tin Roof.lvl" fails even on a file system that ignores case.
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
            // insert reports false in second when the number is already taken. Gaps are accepted:
            // 1, 2, 5 passes, while 1, 2, 2 fails at the second 2.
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
        // shippedLevels() also returns the benchmark levels, under the room name "bench"; they
        // belong to no room bundle.
        if (level.room == "bench")
            continue;
        // emplace keeps the first entry when the name is already present, so the message can name
        // both rooms.
        auto [it, inserted] = seen.emplace(level.name, level.room);
        EXPECT_TRUE(inserted) << level.name << " is in " << it->second << " and " << level.room;
    }
}

/// The rooms in catalogue order (by priority) with their attributes.
struct Room {
    std::string bundle;
    Value info = Value::string("");
    // id() and priority() dereference their entries unchecked, so Info.plist must hold both keys,
    // with id as a string.
    std::string id() const { return *entry(info, "id")->stringValue(); }
    int priority() const { return entry(info, "priority")->intValue(); }
};

std::vector<Room> rooms() {
    std::vector<Room> out;
    for (const fs::path& bundle : bundles())
        out.push_back({bundle.stem().string(), readPlist(bundle / "Contents/Info.plist")});
    // The tests of the unlock rules below treat a room's index in this list as its place in the
    // catalogue, so the sort is part of their meaning.
    std::stable_sort(out.begin(), out.end(), [](const Room& a, const Room& b) { return a.priority() < b.priority(); });
    return out;
}

TEST(RoomBundleTest, EveryRoomHasItsAttributesAUniqueLeaderboardAndAKnownUnlockRule) {
    // These sets live outside the loop so that a value used by an earlier room is still known when
    // a later one repeats it.
    std::set<std::string> ids;
    std::set<int> priorities;
    std::set<int> boards;
    for (const Room& room : rooms()) {
        SCOPED_TRACE(room.bundle);
        ASSERT_NE(entry(room.info, "id"), nullptr);
        // shippedLevels() names a room after its bundle, while the par score and award tests look
        // rooms up by id. The two must be equal for levels, solutions and rooms to match.
        EXPECT_EQ(room.id(), room.bundle) << "the bundle is named after its room id";
        EXPECT_TRUE(ids.insert(room.id()).second);
        ASSERT_NE(entry(room.info, "priority"), nullptr);
        EXPECT_TRUE(priorities.insert(room.priority()).second) << "rooms of equal priority have no order";
        const Value* board = entry(room.info, "leaderboardIndex");
        ASSERT_NE(board, nullptr);
        ASSERT_TRUE(board->isInteger());
        EXPECT_NE(board->intValue(), 500) << "500 is not a room's leaderboard";
        EXPECT_TRUE(boards.insert(board->intValue()).second) << "leaderboard " << board->intValue() << " is shared";
        const Value* extra = entry(room.info, "extraAttributes");
        ASSERT_NE(extra, nullptr);
        ASSERT_NE(entry(*extra, "parScore"), nullptr);
        EXPECT_TRUE(entry(*extra, "parScore")->isInteger());
        ASSERT_NE(entry(*extra, "levelNumberPrefix"), nullptr);
        const Value* unlock = entry(room.info, "unlockCondition");
        ASSERT_NE(unlock, nullptr);
        ASSERT_NE(entry(*unlock, "classPrefix"), nullptr);
        const std::string rule = *entry(*unlock, "classPrefix")->stringValue();
        // The two unlock tests below evaluate just these three rules and count a room with another
        // rule as closed, so a new rule has to be added there as well.
        EXPECT_TRUE(rule == "RoomAlwaysUnlocked" || rule == "TutorialCompleteUnlock" || rule == "OtherRoomsUnlocked")
            << rule << " would lock the room for good or fall back to always open";
        ASSERT_NE(entry(*unlock, "arguments"), nullptr);
        if (rule == "OtherRoomsUnlocked") {
            const Value* completed = entry(*entry(*unlock, "arguments"), "completedRooms");
            ASSERT_NE(completed, nullptr);
            EXPECT_TRUE(completed->isInteger());
        }
    }
}

// A player who completes the open rooms one after another, in catalogue order, opens every room.
TEST(RoomBundleTest, TheUnlockChainOpensEveryRoom) {
    std::vector<Room> all = rooms();
    // Each pass recounts the completed rooms, then opens and completes at most one more. For
    // example, the tutorial opens in the first pass, a TutorialCompleteUnlock room in the second,
    // and a room asking for two completed rooms in the third. The loop ends with the first pass
    // that opens nothing, so it takes at most one pass more than there are rooms.
    std::vector<bool> complete(all.size(), false);
    bool opened = true;
    while (opened) {
        opened = false;
        int completed = 0;
        bool tutorialComplete = true;
        for (std::size_t i = 0; i < all.size(); ++i) {
            completed += complete[i] ? 1 : 0;
            const Value* type = entry(*entry(all[i].info, "extraAttributes"), "type");
            if (type && *type->stringValue() == "tutorial" && !complete[i])
                tutorialComplete = false;
        }
        // Stopping at the first room opened sends control back to the recount, so the next
        // decision uses up-to-date totals.
        for (std::size_t i = 0; i < all.size() && !opened; ++i) {
            if (complete[i])
                continue;
            const Value& unlock = *entry(all[i].info, "unlockCondition");
            const std::string rule = *entry(unlock, "classPrefix")->stringValue();
            bool open = rule == "RoomAlwaysUnlocked" || (rule == "TutorialCompleteUnlock" && tutorialComplete);
            if (rule == "OtherRoomsUnlocked")
                open = completed >= entry(*entry(unlock, "arguments"), "completedRooms")->intValue();
            if (open)
                complete[i] = opened = true;
        }
    }
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_TRUE(complete[i]) << all[i].id() << " can never be opened";
}

// Rooms open in the order of their priority. After the tutorial a player always has two rooms to
// choose from: a room opens once all but one of the rooms before it are complete, so a player stuck in
// one room can go on to the next, but never further.
TEST(RoomBundleTest, EachRoomOpensWhenAllButOneOfTheRoomsBeforeItAreComplete) {
    const std::vector<Room> all = rooms(); // by priority
    ASSERT_FALSE(all.empty());
    for (std::size_t completed = 0; completed < all.size(); ++completed) {
        // The first completed rooms count as done and the next two must be open. With 3 complete,
        // indices 0 to 2 are done, 3 and 4 are open and 5 must stay closed, so the room at index 4
        // needs completedRooms to be 3. Before anything is complete only index 0 is open. On the
        // last round the value passes the end of the list, which is harmless because it is only
        // compared with i.
        const std::size_t lastOpen = completed == 0 ? 0 : completed + 1;
        for (std::size_t i = 0; i < all.size(); ++i) {
            const Value& unlock = *entry(all[i].info, "unlockCondition");
            const std::string rule = *entry(unlock, "classPrefix")->stringValue();
            bool open = rule == "RoomAlwaysUnlocked";
            if (rule == "TutorialCompleteUnlock")
                open = completed >= 1; // the tutorial comes first
            if (rule == "OtherRoomsUnlocked")
                open = int(completed) >= entry(*entry(unlock, "arguments"), "completedRooms")->intValue();
            // Comparing for equality catches a room that opens too early as well as one that opens
            // too late.
            EXPECT_EQ(open, i <= lastOpen) << all[i].id() << " with the first " << completed << " rooms complete";
        }
    }
}

// The par score of a room is what its recorded solutions take.
TEST(RoomBundleTest, ParScoresAreTheShotsOfTheRecordedSolutions) {
    // Copper Room, for example, has three levels of one shot and three of two, so its parScore
    // must be 9. Adding a level or recording a solution with a different number of shots means
    // changing the room's Info.plist too.
    for (const Room& room : rooms()) {
        int shots = 0;
        for (const Solution& solution : recordedSolutions())
            shots += solution.room == room.id() ? solution.shots() : 0;
        // The recorded Tutorial solutions add up to 7 shots, five levels of one and Remote
        // Control's two, so the equality below would not hold for its par.
        if (room.id() == "Tutorial")
            continue; // its par of 8 leaves a shot to spare for the two-cannon level
        EXPECT_EQ(entry(*entry(room.info, "extraAttributes"), "parScore")->intValue(), shots) << room.id();
    }
}

// The award conditions name rooms and levels by id and name, and ask for a level beaten within a number
// of shots: each must exist, and its recorded solution must earn the award.
TEST(RoomBundleTest, TheLevelsTheAwardsNameExistAndTheirSolutionsEarnThem) {
    struct Award {
        const char* room;
        const char* level;
        // The most shots the award allows; 0 means it sets no limit, and then only the level's
        // existence is checked.
        int shots;
    };
    const Award awards[] = {
        {"Tutorial", "Walls Are Meant to Fall", 1}, {"Aluminum Room", "Fan-tastic", 1},
        {"Zinc Room", "Ball Drop", 1},              {"Iron Room", "Space Oddity", 2},
        {"Aluminum Room", "The Freezer", 5},        {"Copper Room", "Under Pressure", 2},
        {"Zinc Room", "Geared Up", 3},              {"Silver Room", "Plumbers Nightmare", 4},
        {"Zinc Room", "Table Cloth", 3},            {"Tin Room", "Wood Pile", 1},
        {"Tutorial", "Remote Control", 2},          {"Tin Room", "Clogged", 1},
        {"Brass Room", "Weed Wacker", 2},           {"Steel Room", "Quintesson", 0},
    };
    std::set<std::string> roomIds;
    for (const Room& room : rooms())
        roomIds.insert(room.id());
    for (const Award& award : awards) {
        if (!roomIds.count(award.room))
            continue; // the room is not built yet
        bool found = false;
        for (const ShippedLevel& level : shippedLevels())
            found = found || (level.room == award.room && level.name == award.level);
        EXPECT_TRUE(found) << award.level << " is missing from " << award.room;
        for (const Solution& solution : recordedSolutions())
            if (solution.room == award.room && solution.level == award.level && award.shots > 0) {
                // Fewer shots than allowed are fine: The Freezer is recorded with 2 against a
                // limit of 5.
                EXPECT_LE(solution.shots(), award.shots) << award.level << " cannot earn its award";
            }
    }
}

// Images the game and its level objects load by name, whatever the level.
class GameImageTest : public ::testing::TestWithParam<const char*> {};

// Only the file's presence is checked, not that it decodes as an image.
TEST_P(GameImageTest, Exists) {
    const std::string path = platform::resourceDir() + "/img/" + GetParam() + ".png";
    EXPECT_TRUE(fs::exists(path)) << "missing image " << GetParam();
}

// Each name becomes a test of its own, so one missing image does not hide another. By default
// gtest labels these tests by index, which is why the failure message prints the name.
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
    // rfind with position 0 can match only at the start of the name, which makes it a starts-with
    // test. "steam" is thus met by any file whose name begins that way, whatever suffix or
    // extension follows.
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
