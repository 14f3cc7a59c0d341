// The level select drawn offscreen at the top of its list, in the middle of a scroll and on a locked
// room, saved for a person to look at: test-output/level_select_top.png, level_select_mid_scroll.png,
// level_select_locked_room.png and level_select_total_score.png.
#include "level_select_fixture.h"

#include "platform/ui/animator.h"
#include "platform/ui/compositor.h"
#include "platform/ui/run_loop.h"
#include "support/stencil_framebuffer.h"
#include "support/ui_gl_fixture.h"

#include <array>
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
    /// RGBA at a point of the 480 × 320 screen (top-left origin).
    std::array<int, 4> at(int x, int y) const { return pixelAt(x * width() / 480, height() - 1 - y * height() / 320); }
    static bool teal(const std::array<int, 4>& p) { return p[1] > p[0] + 30 && p[2] > p[0] + 20 && p[1] > 80; }
    static bool gold(const std::array<int, 4>& p) { return p[0] > 170 && p[1] > 120 && p[2] < 120 && p[0] > p[2] + 80; }
    static bool red(const std::array<int, 4>& p) { return p[0] > 140 && p[1] < 90 && p[2] < 90; }
    static bool cream(const std::array<int, 4>& p) { return p[0] > 215 && p[1] > 200 && p[2] > 160; }
    /// Whether any pixel of the box (points) passes `test`.
    template <class Test> bool anyIn(int x0, int y0, int x1, int y1, Test test) const {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (test(at(x, y)))
                    return true;
        return false;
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
    // The room's teal title plate, the cream plates of its scores, the scrollbar's weight at the top.
    EXPECT_TRUE(anyIn(100, 50, 300, 95, teal)) << "title plate";
    EXPECT_FALSE(anyIn(100, 165, 270, 215, teal)) << "the first level's row";
    EXPECT_TRUE(cream(at(340, 232))) << "first level's score plate, beside its figure";
    EXPECT_TRUE(anyIn(460, 15, 470, 35, gold)) << "the weight at the top of its track";
    EXPECT_FALSE(anyIn(460, 55, 470, 70, gold));

    stage.table()->setContentOffset({0, stage.table()->rectForSection(1).y() - 120});
    stage.screen->updateSectionScrollBarAnimated(false);
    runFor(0.2);
    EXPECT_FALSE(render(stage, "level_select_mid_scroll").empty());
    EXPECT_TRUE(anyIn(100, 165, 270, 215, teal)) << "the next room's title plate, 120 points down";
    EXPECT_TRUE(anyIn(460, 55, 470, 70, gold)) << "the weight followed the list";
    EXPECT_FALSE(anyIn(460, 15, 470, 30, gold));

    stage.table()->setContentOffset({0, stage.table()->rectForSection(4).y() - 6});
    stage.screen->updateSectionScrollBarAnimated(false);
    runFor(0.2);
    EXPECT_FALSE(render(stage, "level_select_locked_room").empty());
    EXPECT_TRUE(anyIn(215, 130, 245, 170, gold)) << "the padlock";
    EXPECT_TRUE(cream(at(230, 222))) << "the label telling how to unlock the room";
    EXPECT_TRUE(anyIn(460, 245, 470, 275, gold)) << "the weight near the bottom";
}

// While the list moves, frames drawn from their damage (the steady backdrop copied only where no row
// covers it, the gears only where they show past the rows) come out pixel for pixel as frames drawn whole:
// on whole pixels and between them, over rows, a room's header and a locked room, and while the list
// fades out.
TEST_F(LevelSelectRenderTest, FramesDrawnWhileTheListScrollsLookLikeWholeFrames) {
    Stage stage(sixRooms());
    stage.player.win("Tut 1", 1);
    stage.show();
    runFor(1.0);
    // A window that keeps its frames, as the game's does.
    test::StencilFramebuffer target(width(), height());
    ASSERT_TRUE(target.complete());
    ui::Compositor kept, whole;
    kept.setBoundFramebufferKeepsFrames(true);
    const float start = stage.table()->contentOffset().y;
    const float end = stage.table()->rectForSection(4).y() + 40;
    int frames = 0;
    auto frame = [&](float y) {
        stage.table()->setContentOffset({0, y});
        stage.window->layoutIfNeeded();
        ASSERT_TRUE(kept.renderChanges(*stage.window, width(), height())) << "offset " << y;
        const std::vector<std::uint8_t> fromDamage = readPixels();
        whole.render(*stage.window, width(), height());
        ASSERT_TRUE(readPixels() == fromDamage) << "offset " << y << " (frame " << frames << ")";
        ++frames;
    };
    for (float y = start; y < end; y += 23)
        frame(y);
    EXPECT_GT(kept.lastBackdropViews(), 0) << "the views under the list were held in a backdrop";
    for (float step : {7.5f, 0.25f, 13.75f, 1.5f})
        frame(stage.table()->contentOffset().y - step);
    stage.table()->setAlpha(0.5f);
    frame(stage.table()->contentOffset().y - 20);
    frame(stage.table()->contentOffset().y - 20);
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
    EXPECT_TRUE(red(at(200, 175))) << "the band of stars";
    EXPECT_TRUE(anyIn(110, 200, 140, 240, gold)) << "the trophy";
    EXPECT_TRUE(cream(at(200, 240))) << "the total's plate";
    // The total, 13, in dark figures on the plate.
    EXPECT_TRUE(anyIn(225, 230, 250, 252, [](const std::array<int, 4>& p) { return p[0] < 90 && p[1] < 90; }));
}

} // namespace
