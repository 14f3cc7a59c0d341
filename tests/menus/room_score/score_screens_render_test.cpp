// The room score and new awards screens drawn offscreen over a picture of the menu, as a player sees
// them, saved for a person to look at: test-output/room_score_screen.png (a complete room, the best
// score in), room_score_sliding_in.png (its panel on the way in), new_awards_screen.png and
// new_awards_dragging.png (the strip pulled towards the next award, its labels faded), and
// room_score_not_available.png (the alert of posting with nothing set up, at two pixels a point).

#include "core/file_mgr.h"
#include "core/storage/file_backend.h"
#include "gameplay/user_data.h"
#include "menus/new_awards/new_awards_view_controller.h"
#include "menus/new_awards/page_dots_view.h"
#include "menus/room_score/room_score_view_controller.h"
#include "menus/room_score/score_view.h"
#include "menus/room_score/screen_connectivity.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/animator.h"
#include "platform/ui/button.h"
#include "platform/ui/compositor.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/run_loop.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/window.h"
#include "score_screens_fixture.h"
#include "shell/kit/asset_provider.h"
#include "support/ui_gl_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using namespace score_screens_test;

class ScoreScreensRenderTest : public test::UiGLFixture {
protected:
    void SetUp() override {
        UiGLFixture::SetUp();
        file::FileMgr::init();
        zd2::UserData::init(new storage::FileBackend(dir.file("userdata.plist"), true));
        setScreenConnectivitySource([] { return 1; });
        window->setRootViewController(navigation);
    }
    void TearDown() override {
        window->setRootViewController(nullptr);
        setScreenConnectivitySource(nullptr);
        zd2::UserData::release();
        UiGLFixture::TearDown();
    }
    std::string draw(const std::string& name) {
        ui::Compositor compositor;
        compositor.render(*window, width(), height());
        return savePNG(name);
    }
    std::array<int, 4> at(int x, int y) const {
        return pixelAt(x * width() / 480, height() - 1 - y * height() / 320);
    }
    template <class T> void show(const std::shared_ptr<T>& screen) {
        screen->setBackgroundImage(AssetProvider::assetProvider().imageAtPath("img/UI/menu_bg.png"));
        navigation->pushViewController(screen, false);
    }

    test::TempDir dir;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<ui::NavigationController> navigation =
        std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    std::shared_ptr<Rooms> rooms = std::make_shared<Rooms>(
        std::vector<Room>{{"Tutorial", {"Tut 1", "Tut 2", "Tut 3"}, 0, 8, "Tutorial"}});
};

TEST_F(ScoreScreensRenderTest, TheRoomScoreOfACompleteRoom) {
    zd2::UserData().setBestScore("Tutorial", "Tut 1", 1);
    zd2::UserData().setBestScore("Tutorial", "Tut 2", 3);
    zd2::UserData().setBestScore("Tutorial", "Tut 3", 2);
    auto screen = RoomScoreViewController::create(rooms, 0);
    screen->setBackButtonHidden(true);
    show(screen);
    runFor(0.2);
    EXPECT_FALSE(draw("room_score_sliding_in").empty());
    runFor(0.7);
    static_cast<PlusLeaderboardsDelegate&>(*screen).plusLeaderboardRetrievedTopScore(5, 0);
    runFor(0.1);
    EXPECT_FALSE(draw("room_score_screen").empty());
    auto plate = at(400, 155); // the cream window of the best score's plate
    EXPECT_GT(plate[0], 200);
    EXPECT_GT(plate[1], 180);

    // The captions stand on the light board in dark ink: their letters are dark, with nothing white
    // around them (white letters on cream hardly read).
    for (int tag : {RoomScoreViewController::kBestScoreTag, RoomScoreViewController::kParScoreTag}) {
        auto box = std::dynamic_pointer_cast<ScoreView>(screen->view()->viewWithTag(tag));
        ASSERT_TRUE(box);
        auto caption = box->captionLabel();
        const ui::Rect r = caption->convertRectToView(caption->bounds(), nullptr);
        int dark = 0, white = 0;
        for (int y = int(r.minY()); y < int(r.maxY()); ++y)
            for (int x = int(r.minX()); x < int(r.maxX()); ++x) {
                const auto p = at(x, y);
                dark += p[0] + p[1] + p[2] < 250 ? 1 : 0;
                white += p[0] > 250 && p[1] > 250 && p[2] > 250 ? 1 : 0;
            }
        EXPECT_GT(dark, 40) << caption->text();
        EXPECT_LT(white, dark / 10) << caption->text();
    }
}

// Posting with no posting set up: the "Not Available" alert over the room score, drawn as on a
// 960 x 640 window (room_score_not_available.png). Its panel hides the screen under it.
TEST_F(ScoreScreensRenderTest, TheNotAvailableAlertOverTheRoomScore) {
    window->makeKeyAndVisible();
    auto screen = RoomScoreViewController::create(rooms, 0);
    screen->setBackButtonHidden(true);
    show(screen);
    runFor(1.0);
    ASSERT_TRUE(screen->facebookButton());
    screen->facebookButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    runFor(0.3);
    std::shared_ptr<ui::AlertView> alert;
    for (const auto& view : window->subviews())
        if (auto shown = std::dynamic_pointer_cast<ui::AlertView>(view))
            alert = shown;
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Not Available");
    ui::Compositor compositor;
    auto shot = compositor.snapshot(*window, {480, 320}, 2);
    ASSERT_TRUE(shot);
    EXPECT_TRUE(shot->savePNG(test::testOutputPath("room_score_not_available.png")));
    alert->dismissWithClickedButtonIndex(0, false);
}

TEST_F(ScoreScreensRenderTest, TheNewAwardsStripAtRestAndWhileDragged) {
    auto screen = NewAwardsViewController::create({0, 12, 30});
    screen->setBackButtonHidden(true);
    show(screen);
    runFor(1.0);
    EXPECT_FALSE(draw("new_awards_screen").empty());
    // The description reads as one dark text: no light-gray copy beside a black one.
    {
        auto description = screen->descriptionLabel();
        const ui::Rect r = description->convertRectToView(description->bounds(), nullptr);
        int dark = 0, gray = 0;
        for (int y = int(r.minY()); y < int(r.maxY()); ++y)
            for (int x = int(r.minX()); x < int(r.maxX()); ++x) {
                const auto p = at(x, y);
                dark += p[0] + p[1] + p[2] < 330 ? 1 : 0;
                gray += p[0] > 140 && p[0] < 200 && std::abs(p[0] - p[2]) < 14 && std::abs(p[0] - p[1]) < 14 ? 1 : 0;
            }
        EXPECT_GT(dark, 40);
        EXPECT_LT(gray, dark / 10);
    }
    // Three awards: the page dots under the strip, the first one lit.
    auto dots = screen->pageDots();
    ASSERT_TRUE(dots && !dots->isHidden());
    auto brightnessAt = [&](unsigned page) {
        const ui::Point c = dots->convertPointToView(dots->dotCenter(page), nullptr);
        const auto p = at(int(c.x), int(c.y));
        return p[0] + p[1] + p[2];
    };
    EXPECT_LT(brightnessAt(0) + 150, brightnessAt(1)) << "the current award's dot is the dark one";
    EXPECT_LT(brightnessAt(1), 3 * 235) << "the others still show on the board";

    // Pulled half a page towards the second award and held: the labels have faded.
    static_cast<ui::ScrollViewDelegate&>(*screen).scrollViewWillBeginDragging(*screen->strip());
    screen->strip()->setContentOffset({100, 0});
    runFor(0.6);
    EXPECT_FALSE(draw("new_awards_dragging").empty());
}

} // namespace
