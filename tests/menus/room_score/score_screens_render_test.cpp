// The room score and new awards screens drawn offscreen over a picture of the menu, as a player sees
// them, saved for a person to look at: test-output/room_score_screen.png (a complete room, the best
// score in), room_score_sliding_in.png (its panel on the way in), new_awards_screen.png and
// new_awards_dragging.png (the strip pulled towards the next award, its labels faded).

#include "core/file_mgr.h"
#include "core/storage/file_backend.h"
#include "gameplay/user_data.h"
#include "menus/new_awards/new_awards_view_controller.h"
#include "menus/room_score/room_score_view_controller.h"
#include "menus/room_score/screen_connectivity.h"
#include "platform/ui/animator.h"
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
    screen->plusLeaderboardRetrievedTopScore(5, 0);
    runFor(0.1);
    EXPECT_FALSE(draw("room_score_screen").empty());
    auto plate = at(400, 155); // the cream window of the best score's plate
    EXPECT_GT(plate[0], 200);
    EXPECT_GT(plate[1], 180);
}

TEST_F(ScoreScreensRenderTest, TheNewAwardsStripAtRestAndWhileDragged) {
    auto screen = NewAwardsViewController::create({0, 12, 30});
    screen->setBackButtonHidden(true);
    show(screen);
    runFor(1.0);
    EXPECT_FALSE(draw("new_awards_screen").empty());

    // Pulled half a page towards the second award and held: the labels have faded.
    screen->scrollViewWillBeginDragging(*screen->strip());
    screen->strip()->setContentOffset({100, 0});
    runFor(0.6);
    EXPECT_FALSE(draw("new_awards_dragging").empty());
}

} // namespace
