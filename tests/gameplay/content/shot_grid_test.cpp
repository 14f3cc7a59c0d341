// Level bugs found by brute force: every room level is played with each shot of a grid around its cannon
// (every direction, short to long drags, as far as the screen reaches).
// A level whose metadata does not call it a one-shot level must not be won by any single shot; a
// one-shot level that names the objects its shot needs must not be won by a single shot that still
// wins with those objects taken out: both are shortcuts that skip what the level is about.
// The grid has its blind spots, so the shortcuts found once are kept shut one by one as well: some won
// only within a pixel or two of their aim, between the grid's points, and one-shot levels that name no
// objects (a moving target, a belt, a windmill in the way) are played by the grid for nothing.

#include "level_metadata.h"
#include "level_player.h"
#include "levels_still_to_mend.h"
#include "recorded_solutions.h"
#include "shipped_levels.h"
#include "gameplay/game_world.h"
#include "services/camera.h"

#include <cmath>

#include <gtest/gtest.h>
#include <sstream>

namespace content_test {
namespace {

std::vector<ShippedLevel> roomLevels() {
    std::vector<ShippedLevel> out;
    for (const ShippedLevel& level : shippedLevels())
        if (level.room != "bench")
            out.push_back(level);
    return out;
}

int budgetOf(const ShippedLevel& level) {
    for (const Solution& solution : recordedSolutions())
        if (solution.room == level.room && solution.level == level.name)
            return solution.budget;
    return 250;
}

class ShotGridTest : public LevelPlayer, public ::testing::WithParamInterface<ShippedLevel> {
protected:
    static constexpr int kDirections = 48;
    /// Screen points from the cannon: a ragdoll leaves as fast as the drag is long, up to the screen's
    /// diagonal (577), so the longest drags reach for full power where the screen leaves room.
    static constexpr float kDrags[] = {45, 80, 120, 170, 230, 300, 380, 460, 560};

    /// Screen points around the level's active cannon at its first frame of play: kDirections
    /// directions by the drag lengths, those on the screen.
    static std::vector<Vector2<float>> shotGrid(const std::string& path) {
        startLevel(path);
        std::vector<Vector2<float>> out;
        if (!playIntro(400, false))
            return out;
        const Vector2<float> cannon =
            zd2::calcScreenCoord(zd2::game_world::cannonPosition(zd2::game_world::activeCannon()));
        for (int d = 0; d < kDirections; ++d) {
            const float angle = 2.0f * 3.14159265f * float(d) / float(kDirections);
            for (float drag : kDrags) {
                const Vector2<float> p{cannon.x + drag * std::cos(angle), cannon.y + drag * std::sin(angle)};
                if (p.x >= 2 && p.x <= 478 && p.y >= 2 && p.y <= 318)
                    out.push_back({std::round(p.x), std::round(p.y)});
            }
        }
        return out;
    }
};

TEST_P(ShotGridTest, NoSingleShotTakesAShortcut) {
    const ShippedLevel& level = GetParam();
    const auto metadata = levelMetadata(level.path);
    const std::vector<std::string> needs = neededObjects(metadata);
    const bool oneShot = isOneShotLevel(metadata);
    if (oneShot && needs.empty())
        GTEST_SKIP() << "a one-shot level: any single shot may win " << level.name;
    if (!needs.empty()) {
        startLevel(level.path);
        ASSERT_TRUE(playIntro(400, false));
        for (const std::string& name : needs)
            EXPECT_TRUE(removeObjectsNamed(name)) << level.name << " has no object named " << name;
    }

    const int budget = budgetOf(level);
    std::ostringstream shortcuts;
    int count = 0;
    for (const Vector2<float>& point : shotGrid(level.path)) {
        const std::vector<Tap> shot = {{20, point.x, point.y}};
        if (!wins(level.path, shot, budget))
            continue;
        if (oneShot && !wins(level.path, shot, budget, needs))
            continue;
        ++count;
        shortcuts << " (" << point.x << ", " << point.y << ")";
    }
    const std::string what = oneShot ? " that also wins without the objects it is meant to need"
                                     : " though it is no one-shot level";
    if (stillToMend(level.room, level.name, LevelCheck::Shortcut)) {
        EXPECT_GT(count, 0) << level.name << " has no shortcut now: take it out of the levels still to mend";
        GTEST_SKIP() << level.name << " is listed among the levels still to mend; shortcuts at" << shortcuts.str();
    }
    EXPECT_EQ(count, 0) << level.name << " in " << level.room << " is won by a single shortcut shot at"
                        << shortcuts.str() << what;
}

INSTANTIATE_TEST_SUITE_P(Rooms, ShotGridTest, ::testing::ValuesIn(roomLevels()),
                         [](const ::testing::TestParamInfo<ShippedLevel>& info) { return testName(info.param); });

/// A single shot that once won a level past its idea, at the frame of play where it was fired.
struct KnownShortcut {
    std::string room;
    std::string level;
    std::vector<Tap> shots; ///< each a single shot that must not win
    std::string how;        ///< what the shots skipped
};

void PrintTo(const KnownShortcut& shortcut, std::ostream* out) {
    *out << shortcut.room << "/" << shortcut.level;
}

const std::vector<KnownShortcut>& knownShortcuts() {
    static const std::vector<KnownShortcut> table = {
        {"Tutorial", "Remote Control", {{20, 383, 267}, {20, 381, 266}},
         "a lob from the first cannon high over the wall onto the bullseye, without the second cannon"},
        {"Tutorial", "Swing Time", {{20, 140, 162}, {20, 150, 164}, {20, 160, 190}, {20, 125, 183}, {20, 152, 162}},
         "a gentle lob over the windmill, whatever its sails do"},
        {"Nickel Room", "Elevator", {{20, 20, 125}, {10, 20, 125}},
         "a flat shot at once, as the car starts up past the window, without waiting for it"},
        {"Copper Room", "Pressure Valve", {{20, 11, 97}, {20, 10, 58}, {20, 13, 20}, {20, 14, 125}},
         "a shot at full power through the steam, before the valve is knocked"},
        {"Steel Room", "Conveyor",
         {{20, 436, 112}, {20, 180, 216}, {20, 108, 232}, {20, 163, 151}, {20, 160, 160}, {20, 230, 220}},
         "a ragdoll dropped on the belt at once, whichever way it ran, or a fast shot under the roof "
         "straight into the bullseye"},
    };
    return table;
}

class KnownShortcutTest : public LevelPlayer, public ::testing::WithParamInterface<KnownShortcut> {};

TEST_P(KnownShortcutTest, StaysShut) {
    const KnownShortcut& shortcut = GetParam();
    const std::string path = shippedLevelPath(shortcut.room, shortcut.level);
    ASSERT_FALSE(path.empty()) << "no level " << shortcut.level << " in " << shortcut.room;
    const int budget = budgetOf({shortcut.level, shortcut.room, path});
    for (const Tap& shot : shortcut.shots)
        EXPECT_FALSE(wins(path, {shot}, budget))
            << shortcut.level << " is won again by the shot at (" << shot.x << ", " << shot.y << ") at frame "
            << shot.frame << ": " << shortcut.how;
}

INSTANTIATE_TEST_SUITE_P(Rooms, KnownShortcutTest, ::testing::ValuesIn(knownShortcuts()),
                         [](const ::testing::TestParamInfo<KnownShortcut>& info) {
                             return testName({info.param.level, info.param.room, ""});
                         });

} // namespace
} // namespace content_test
