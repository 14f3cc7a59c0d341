// The level select's list flung and pulled past its ends by hand: however hard, the list never leaves
// the screen empty; the first or the last room stays on most of it, and the list comes back to its end.
#include "level_select_fixture.h"

#include "support/ui_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace level_select_test;

class LevelSelectBounceTest : public ui_test::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        stage.show();
        runUntil(clock.now() + 1.0);
    }
    /// A finger moved from y0 to y1 over the list in `steps` moves 1/60 s apart, then lifted.
    void drag(float y0, float y1, int steps) {
        stage.window->touchDown({200, y0});
        for (int i = 1; i <= steps; ++i) {
            step(1.0 / 60);
            stage.window->touchMove({200, y0 + (y1 - y0) * float(i) / float(steps)});
        }
        stage.window->touchUp({200, y1});
    }
    /// Points of the screen the section covers at the list's offset `y`.
    float shownOf(int section, float y) {
        const ui::Rect room = stage.table()->rectForSection(section);
        const float height = stage.table()->frame().height();
        return std::max(0.f, std::min(room.maxY(), y + height) - std::max(room.minY(), y));
    }

    Stage stage{sixRooms()};
};

TEST_F(LevelSelectBounceTest, FlingsAndPullsPastEitherEndKeepTheEndRoomOnMostOfTheScreen) {
    auto table = stage.table();
    const float top = table->minimumContentOffset().y, bottom = table->maximumContentOffset().y;
    const int last = table->numberOfSections() - 1;
    const float height = table->frame().height();
    float lowest = top, highest = bottom;
    table->addContentOffsetObserver([&](ui::Point now, ui::Point) {
        lowest = std::min(lowest, now.y);
        highest = std::max(highest, now.y);
    });

    table->setContentOffset({0, bottom});
    for (int flick = 0; flick < 4; ++flick) // hard flicks upwards, one after another, at the end
        drag(310, 10, 3);
    drag(310, 0, 40); // and a long pull
    EXPECT_GT(highest, bottom + 20) << "the list still bounces";
    EXPECT_GE(shownOf(last, highest), height / 2) << "past the last room by " << highest - bottom;
    runUntil(clock.now() + 3);
    EXPECT_EQ(table->contentOffset().y, bottom);

    table->setContentOffset({0, top});
    for (int flick = 0; flick < 4; ++flick)
        drag(10, 310, 3);
    EXPECT_LT(lowest, top - 20);
    EXPECT_GE(shownOf(0, lowest), height / 2) << "above the first room by " << top - lowest;
    runUntil(clock.now() + 3);
    EXPECT_EQ(table->contentOffset().y, top);
}

} // namespace
