// The room score and new awards screens drawn offscreen over a picture of the menu, as a player sees
// them, saved for a person to look at: test-output/room_score_screen.png (a complete room, the best
// score in), room_score_sliding_in.png (its panel on the way in), new_awards_screen.png and
// new_awards_dragging.png (the strip pulled towards the next award, its labels faded),
// room_score_not_available.png (the alert of posting with nothing set up, at two pixels a point), and
// panel_room_score.png, panel_new_awards.png, panel_network_introduction.png, panel_network_thanks.png
// and panel_options.png (the panel screens one after the other at two pixels a point, as a player flips
// between them: heading and arrow stand still).

#include "core/file_mgr.h"
#include "core/storage/file_backend.h"
#include "gameplay/game_options.h"
#include "gameplay/user_data.h"
#include "menus/new_awards/new_awards_view_controller.h"
#include "menus/new_awards/page_dots_view.h"
#include "menus/options/options_view_controller.h"
#include "menus/plus/plus_virgin_view_controller.h"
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
#include "shell/kit/slide_in_view.h"
#include "support/temp_dir.h"
#include "support/ui_gl_fixture.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace score_screens_test;

class ScoreScreensRenderTest : public test::UiGLFixture {
protected:
    void SetUp() override {
        UiGLFixture::SetUp();
        file::FileMgr::init();
        zd2::UserData::init(new storage::FileBackend(dir.file("userdata.plist"), true));
        zd2::GameOptions::init(new storage::FileBackend(dir.file("options.plist"), true));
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
    auto plate = at(354, 155); // the cream window of the best score's plate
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

// The panel screens as a player meets them one after the other, over the menu's picture at two pixels a
// point: the room score and new awards after a level (next shown), the network introduction and its
// thanks page, then the options. In the pictures the heading's teal plate, or the introduction's dark
// sheet, is centred alike on all, and so is the wide wooden button under it; the next arrow ends as far
// from the window's edge on every page that has one; and no button's wood or brass lies on the bottom rail.
TEST_F(ScoreScreensRenderTest, ThePanelScreensOneAfterTheOther) {
    window->makeKeyAndVisible();
    LocalNetwork network(dir.file("plus"), window);
    auto roomScore = RoomScoreViewController::create(rooms, 0);
    roomScore->setBackButtonHidden(true);
    auto newAwards = NewAwardsViewController::create({0, 12, 30});
    newAwards->setBackButtonHidden(true);
    auto introduction = PlusVirginViewController::create();
    auto options = OptionsViewController::create();
    options->setBackgroundImage(AssetProvider::assetProvider().imageAtPath("img/UI/menu_bg.png"));
    for (const auto& screen :
         std::vector<std::shared_ptr<GameTransitionViewControllerTarget>>{roomScore, newAwards, introduction})
        screen->setBackgroundImage(AssetProvider::assetProvider().imageAtPath("img/UI/menu_bg.png"));
    enum class Heading { Plate, Sheet };
    const struct {
        const char* file;
        std::shared_ptr<ui::ViewController> screen;
        Heading heading;
        bool hasNext;
        bool hasBigButton;
        bool signUpFirst; ///< the page shows once the player has joined
    } shots[] = {{"panel_room_score.png", roomScore, Heading::Plate, true, true, false},
                 {"panel_new_awards.png", newAwards, Heading::Plate, true, true, false},
                 {"panel_network_introduction.png", introduction, Heading::Sheet, false, false, false},
                 {"panel_network_thanks.png", introduction, Heading::Sheet, true, false, true},
                 {"panel_options.png", options, Heading::Plate, false, false, false}};
    // Pixels of a shot, two a point; columns left of the network's corner button and right of the
    // options' back button.
    const int left = 100, right = 850, rail = int(2 * SlideInView::kBottomRailTop);
    std::vector<float> headingMiddles, bigButtonMiddles;
    std::vector<int> nextRightEdges;
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.file);
        if (shot.signUpFirst) {
            introduction->signUpButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
            ASSERT_TRUE(network.signUp("Ann"));
            runFor(2.2); // the thanks page fades in
            ASSERT_TRUE(introduction->showsThanks());
        } else {
            navigation->pushViewController(shot.screen, false);
            runFor(1.0);
        }
        ui::Compositor compositor;
        auto picture = compositor.snapshot(*window, {480, 320}, 2);
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->width(), 960);
        EXPECT_TRUE(picture->savePNG(test::testOutputPath(shot.file)));
        auto rgb = [&](int x, int y) {
            const std::uint8_t* p = &picture->pixels()[(std::size_t(y) * 960 + std::size_t(x)) * 4];
            return std::array<int, 3>{p[0], p[1], p[2]};
        };
        if (shot.heading == Heading::Plate) {
            // The heading plate: the widest run of teal on a row through the top fifth.
            int from = 0, to = -1;
            for (int y = 20; y < 130; ++y) {
                int first = -1, last = -1;
                for (int x = left; x < right; ++x) {
                    const auto c = rgb(x, y);
                    if (c[1] > c[0] + 25 && c[2] > c[0] + 15) {
                        first = first < 0 ? x : first;
                        last = x;
                    }
                }
                if (first >= 0 && last - first > to - from) {
                    from = first;
                    to = last;
                }
            }
            EXPECT_GT(to - from, 400) << "the heading's plate";
            headingMiddles.push_back(float(from + to) / 2);
        } else {
            // The sheet on the teal board: its grey-brown outline, the first met from either side on a
            // row through its middle (clear of the border's shade and of the ragdoll on Sign Up).
            auto outline = [&](int x, int y) {
                const auto c = rgb(x, y);
                return c[1] < c[0] + 12 && c[0] + c[1] + c[2] < 200;
            };
            const int y = 300;
            int from = 60, to = 959;
            while (from < to && !outline(from, y))
                ++from;
            while (to > from && !outline(to, y))
                --to;
            EXPECT_GT(to - from, 600) << "the sheet";
            headingMiddles.push_back(float(from + to) / 2);
        }
        // The wide button under the heading: the run of its wood through the window's middle column,
        // on a row below its title.
        if (shot.hasBigButton) {
            auto wood = [&](int x) {
                const auto c = rgb(x, 580);
                return c[0] > 120 && c[0] > c[2] + 60 && c[1] < c[0] - 30;
            };
            int from = int(SlideInView::kBorderWidth + 480), to = from; // two pixels a point: the middle
            ASSERT_TRUE(wood(from)) << "the wide button";
            while (from > 0 && wood(from - 1))
                --from;
            while (to < 959 && wood(to + 1))
                ++to;
            EXPECT_GT(to - from, 300) << "the wide button";
            bigButtonMiddles.push_back(float(from + to) / 2);
        }
        // The next arrow: the rightmost pixel of its gold ring in the bottom row, right of the middle.
        if (shot.hasNext) {
            int edge = -1;
            for (int y = 500; y < rail; ++y)
                for (int x = 740; x < 960; ++x) {
                    const auto c = rgb(x, y);
                    if (c[0] > 150 && c[1] > 100 && c[2] < 110 && c[0] > c[2] + 80)
                        edge = std::max(edge, x);
                }
            EXPECT_GT(edge, 0) << "the next arrow";
            nextRightEdges.push_back(edge);
        }
        // The rail's first rows show only the rail's gray: no button's warm wood or brass.
        int warm = 0;
        for (int y = rail; y < rail + 8; ++y)
            for (int x = 60; x < 940; ++x) {
                const auto c = rgb(x, y);
                warm += c[0] > c[2] + 50 && c[0] > 120 ? 1 : 0;
            }
        EXPECT_EQ(warm, 0) << "button pixels on the bottom rail";
        if (!shot.signUpFirst && shot.screen == introduction)
            continue; // its thanks page comes next, on the same screen
        navigation->popViewController(false);
        runFor(0.1);
    }
    ASSERT_EQ(headingMiddles.size(), 5u);
    for (std::size_t i = 0; i < headingMiddles.size(); ++i)
        EXPECT_NEAR(headingMiddles[i], headingMiddles[1], 1.f) << shots[i].file << " and new awards headings";
    ASSERT_EQ(bigButtonMiddles.size(), 2u);
    for (float middle : bigButtonMiddles)
        EXPECT_NEAR(middle, headingMiddles[1], 1.f) << "the wide button under the heading";
    ASSERT_EQ(nextRightEdges.size(), 3u);
    for (std::size_t i = 0; i < nextRightEdges.size(); ++i)
        EXPECT_NEAR(nextRightEdges[i], nextRightEdges[1], 1) << "next arrows, " << i << " and new awards";
}

} // namespace
