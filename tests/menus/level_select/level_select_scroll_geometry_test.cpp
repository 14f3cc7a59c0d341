// Where the rooms lie in the scrollbar's range, for one, two and many rooms, with and without the total
// score, and for lists with nothing to scroll.
#include "menus/level_select/level_select_scroll_geometry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr float kChains = 180;
constexpr float kTable = 320;

/// The geometry of a list whose sections have these heights, measured as the level select's list is:
/// the chains above the first section and below the last, both outside the scroll range.
LevelSelectScrollGeometry listOf(const std::vector<float>& heights, bool complete) {
    LevelSelectScrollGeometry g;
    g.insetTop = kChains;
    g.tableHeight = kTable;
    g.gameIsComplete = complete;
    float y = kChains;
    for (float h : heights) {
        g.sectionTops.push_back(y);
        y += h;
    }
    g.maximumOffset = std::max(kChains, y - kTable); // content y + 180, inset −180 at the bottom
    const std::size_t rooms = heights.size() - (complete ? 1 : 0);
    if (rooms > 0) {
        g.lastRoomTop = g.sectionTops[rooms - 1];
        g.lastRoomHeight = heights[rooms - 1];
    }
    return g;
}

float room(int levels) {
    return 205 + 54 * float(levels) + 105;
}

TEST(LevelSelectScrollGeometry, SectionPercentsOverflowAndOffsetsForOneTwoAndManyRooms) {
    struct Case {
        std::string what;
        std::vector<float> heights;
        bool complete;
        std::vector<float> percents;
        float overflow;
    };
    const float r6 = room(6), r15 = room(15), r3 = room(3);
    const std::vector<Case> cases{
        // One room: nothing below it to measure against, so the range is the room's own scroll range.
        {"one room", {r6}, false, {0}, 0},
        {"one short locked room", {309}, false, {0}, 0},
        // Two rooms: the second at 1; the list scrolls on to the second room's end less a table height.
        {"two rooms", {r6, r15}, false, {0, 1}, (r6 + r15 - kTable) / r6 - 1},
        // A last room shorter than the table: the list ends before reaching it, a negative overflow.
        {"two rooms, the last locked", {r6, 309}, false, {0, 1}, (r6 + 309 - kTable) / r6 - 1},
        {"many rooms", {r6, r15, r3, 309}, false,
         {0, r6 / (r6 + r15 + r3), (r6 + r15) / (r6 + r15 + r3), 1}, (r6 + r15 + r3 + 309 - kTable) / (r6 + r15 + r3) - 1},
        // The finished game: the total score is the last section and there is no overflow.
        {"one room and the total", {r6, 205}, true, {0, 1}, 0},
        {"many rooms and the total", {r6, r15, 205}, true, {0, r6 / (r6 + r15), 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LevelSelectScrollGeometry g = listOf(c.heights, c.complete);
        for (unsigned s = 0; s < c.percents.size(); ++s)
            EXPECT_NEAR(g.sectionPercent(s), c.percents[s], 1e-5) << "section " << s;
        EXPECT_NEAR(g.scrollOverflow(), c.overflow, 1e-5);
        EXPECT_TRUE(std::isfinite(g.range()));
        EXPECT_GE(g.range(), 0);
        EXPECT_EQ(g.range() > 0, g.maximumOffset > kChains); // only a list that cannot scroll has none
        // Percent and offset are each other's inverse, and percent 0 is the first room at the top.
        EXPECT_FLOAT_EQ(g.offsetForPercent(0), kChains);
        for (float p : {0.0f, 0.25f, 1.0f, 1.1f})
            EXPECT_NEAR(g.percentForOffset(g.offsetForPercent(p)), g.range() > 0 ? p : 0, 1e-5);
        // A section's percent puts the list at that section's top.
        for (unsigned s = 0; s < c.percents.size(); ++s)
            EXPECT_NEAR(g.offsetForPercent(g.sectionPercent(s)),
                        c.heights.size() == 1 ? kChains : g.sectionTops[s], 1e-3);
        // The end: 1 + overflow reaches the list's last offset while a room is last.
        if (!c.complete && c.heights.size() > 1) {
            EXPECT_NEAR(g.offsetForPercent(1 + g.scrollOverflow()), g.maximumOffset, 1e-2);
        }
    }
}

TEST(LevelSelectScrollGeometry, OneRoomScrollsItsWholeLengthAndOneSectionOfNothingStaysAtTheTop) {
    const float r6 = room(6);
    LevelSelectScrollGeometry one = listOf({r6}, false);
    EXPECT_FLOAT_EQ(one.range(), r6 - kTable);
    EXPECT_FLOAT_EQ(one.offsetForPercent(1), one.maximumOffset);
    EXPECT_FLOAT_EQ(one.percentForOffset(one.maximumOffset), 1);

    // A catalogue without rooms once the game counts as complete: one total-score section shorter
    // than the table. Nothing scrolls: every percent is 0 and every offset the top.
    LevelSelectScrollGeometry total = listOf({205}, true);
    EXPECT_EQ(total.range(), 0);
    EXPECT_EQ(total.sectionPercent(0), 0);
    EXPECT_EQ(total.percentForOffset(400), 0);
    EXPECT_EQ(total.offsetForPercent(0.7f), kChains);
    EXPECT_EQ(total.scrollOverflow(), 0);
}

TEST(LevelSelectScrollGeometry, NoSectionsAtAllAndSectionsOutsideTheListAnswerZero) {
    LevelSelectScrollGeometry empty;
    empty.insetTop = kChains;
    empty.maximumOffset = kChains;
    empty.tableHeight = kTable;
    EXPECT_EQ(empty.range(), 0);
    EXPECT_EQ(empty.sectionPercent(0), 0);
    EXPECT_EQ(empty.sectionPercent(3), 0);
    EXPECT_EQ(empty.scrollOverflow(), 0);
    EXPECT_EQ(empty.offsetForPercent(1), kChains);

    LevelSelectScrollGeometry two = listOf({room(2), room(2)}, false);
    EXPECT_EQ(two.sectionPercent(2), 0);
    EXPECT_EQ(two.sectionPercent(unsigned(-1)), 0);
}

} // namespace
