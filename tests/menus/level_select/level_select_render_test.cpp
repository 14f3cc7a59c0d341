// The level select drawn offscreen at the top of its list, in the middle of a scroll and on a locked
// room, saved for a person to look at: test-output/level_select_top.png, level_select_mid_scroll.png,
// level_select_locked_room.png and level_select_total_score.png.
#include "level_select_fixture.h"

#include "platform/ui/animator.h"
#include "platform/ui/compositor.h"
#include "platform/ui/run_loop.h"
#include "support/ui_gl_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace level_select_test;

class LevelSelectRenderTest : public test::UiGLFixture {
protected:
    std::string render(Stage& stage, const std::string& name) {
        ui::Compositor compositor;
        compositor.render(*stage.window, width(), height());
        return savePNG(name);
    }

};

TEST_F(LevelSelectRenderTest, TopOfTheListMidScrollAndALockedRoom) {
    Stage stage(sixRooms());
    stage.player.win("Tut 1", 1);
    stage.player.win("Tut 2", 3);
    stage.player.win("Tut 4", 1200);
    stage.player.lastPlayed("Tutorial", "Tut 2");
    stage.show();
    runFor(1.0);
    EXPECT_FALSE(render(stage, "level_select_top").empty());

    stage.table()->setContentOffset({0, stage.table()->rectForSection(1).y() - 120});
    stage.screen->updateSectionScrollBarAnimated(false);
    runFor(0.2);
    EXPECT_FALSE(render(stage, "level_select_mid_scroll").empty());

    stage.table()->setContentOffset({0, stage.table()->rectForSection(4).y() - 6});
    stage.screen->updateSectionScrollBarAnimated(false);
    runFor(0.2);
    EXPECT_FALSE(render(stage, "level_select_locked_room").empty());
}

TEST_F(LevelSelectRenderTest, TheFinishedGamesTotalScore) {
    Stage stage({{"Tutorial", levels("Tut", 2), true, true, "", "T"}, {"Wood", levels("Wood", 1)}});
    stage.player.win("Tut 1", 2);
    stage.player.win("Tut 2", 4);
    stage.player.win("Wood 1", 7);
    stage.show();
    runFor(1.0);
    stage.table()->setContentOffset({0, stage.table()->maximumContentOffset().y});
    runFor(0.2);
    EXPECT_FALSE(render(stage, "level_select_total_score").empty());
}

} // namespace
