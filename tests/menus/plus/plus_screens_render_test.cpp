// The network introduction and the overlay's awards and leaderboards pages drawn offscreen over a game
// picture with the shipped catalogue and award list, saved for a person to look at.

#include "core/storage/file_backend.h"
#include "gameplay/user_data.h"
#include "menus/catalogue/advanced_bundle_level_data_source.h"
#include "menus/catalogue/memoizing_level_data_source.h"
#include "menus/plus/plus_overlay_pages.h"
#include "menus/screen_routes.h"
#include "menus/plus/plus_virgin_view_controller.h"
#include "menus/progression/awards.h"
#include "online/plus/kit_ui.h"
#include "online/plus/local_kit.h"
#include "online/plus/login_page.h"
#include "online/plus/overlay_view.h"
#include "online/plus/plus_leaderboards.h"
#include "platform/paths.h"
#include "platform/ui/animator.h"
#include "platform/ui/compositor.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "support/ui_gl_fixture.h"
#include "support/temp_dir.h"

namespace {

using namespace platform::ui;

class RootScreen : public ViewController {};

class PlusScreensRenderTest : public test::UiGLFixture {
protected:
    void SetUp() override {
        UiGLFixture::SetUp();
        zd2::UserData::init(new storage::FileBackend(dir.file("userdata.plist"), true));
        kit = std::make_shared<plus::LocalKit>(dir.file("plus"));
        kit->launch();
        plus::Kit::setShared(kit);
        plus::KitUI::shared().setKit(kit);
        plus::KitUI::shared().setWindow(window);
        PlusLeaderboards::setConnectivityForTesting([] { return true; });
        window->setRootViewController(navigation);
    }
    void TearDown() override {
        window->setRootViewController(nullptr);
        PlusLeaderboards::setConnectivityForTesting(nullptr);
        plus::KitUI::resetShared();
        plus::Kit::setShared(nullptr);
        zd2::UserData::release();
        UiGLFixture::TearDown();
    }
    void settle(double seconds = 1.5) { runFor(seconds); }
    std::string shoot(const std::string& name) {
        window->layoutIfNeeded();
        Compositor compositor;
        compositor.render(*window, width(), height());
        // And as the game's 960 x 640 window shows it, where thin shadows and tight margins show.
        sharp = Compositor().snapshot(*window, {480, 320}, 2);
        if (sharp)
            sharp->savePNG(test::testOutputPath(name + "_960x640.png"));
        return savePNG(name);
    }
    /// RGB of a pixel of the last 960 x 640 shot (top-left origin).
    std::array<int, 3> sharpAt(int x, int y) const {
        const std::uint8_t* p =
            &sharp->pixels()[(std::size_t(y) * std::size_t(sharp->width()) + std::size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    /// RGBA at a window point (top-left origin).
    std::array<int, 4> at(int x, int y) const { return pixelAt(x * width() / 480, height() - 1 - y * height() / 320); }
    void loginAs(const std::string& name) {
        if (kit->isLoggedIn())
            kit->logout();
        kit->login({name, "", true}, [](const plus::KitResult&) {});
        settle(0.05);
    }

    test::TempDir dir;
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<NavigationController> navigation =
        std::make_shared<NavigationController>(std::make_shared<RootScreen>());
    std::shared_ptr<plus::LocalKit> kit;
    Image::Ptr sharp; ///< the last shot at two pixels a point
};

TEST_F(PlusScreensRenderTest, TheIntroductionAndItsThanksPage) {
    auto screen = PlusVirginViewController::create();
    screen->setBackgroundImage(Image::fromFile(platform::resourceDir() + "/img/bg_workshop.png"));
    navigation->pushViewController(screen, false);
    settle(1.2);
    ASSERT_FALSE(shoot("plus_introduction_counting").empty());
    // The panel is in: its teal board shows right of the border strip, the game picture nowhere.
    const auto board = at(470, 160);
    EXPECT_LT(board[0], board[1]) << "teal, not the picture behind";

    settle(3.2);
    ASSERT_FALSE(shoot("plus_introduction").empty());
    // The title beside the emblem at the top left of the board: gold lettering some 20 points tall,
    // not a bare gold rule of three.
    auto panel = screen->view()->viewWithTag(PlusVirginViewController::kPanelTag);
    ASSERT_TRUE(panel);
    const Point origin = panel->convertPointToView({0, 0}, nullptr);
    int goldRows = 0;
    for (int y = 14; y < 54; ++y) {
        bool gold = false;
        for (int x = 112; x < 200 && !gold; ++x) {
            const auto p = at(int(origin.x) + x, int(origin.y) + y);
            gold = p[0] > 150 && p[1] > 100 && p[2] < 110 && p[0] > p[2] + 80;
        }
        goldRows += gold ? 1 : 0;
    }
    EXPECT_GE(goldRows, 14) << "the network's name as the screen's title";

    screen->signUpButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    auto overlay = plus::KitUI::shared().overlay();
    ASSERT_TRUE(overlay);
    auto login = std::dynamic_pointer_cast<plus::LoginPage>(overlay->page());
    ASSERT_TRUE(login);
    login->nameField()->setText("Ann");
    login->submit(true);
    settle(2.5);
    ASSERT_TRUE(screen->showsThanks());
    ASSERT_FALSE(shoot("plus_introduction_thanks").empty());
    ASSERT_TRUE(sharp && sharp->width() == 960);
    // The sheet's dark outline runs along its top where the page lays its rows out, and "your home" and
    // its arrow stand clear under it: no letter's white nor the arrow's gold within three points of it
    // (from the left of the network's emblem, which stands just above, to the sheet's right end).
    const Rect sheet =
        screen->panel()->contentView()->convertRectToView(PlusVirginViewController::kSheet, nullptr);
    const int top = int(2 * sheet.minY()), from = 200, to = int(2 * sheet.maxX()) - 20;
    int outline = -1, darkest = 3 * 256;
    for (int y = top - 8; y <= top + 8; ++y) {
        const auto c = sharpAt(from, y);
        if (c[0] + c[1] + c[2] < darkest) {
            darkest = c[0] + c[1] + c[2];
            outline = y;
        }
    }
    EXPECT_NEAR(outline, top, 1) << "the sheet's top edge in the picture";
    int letters = 0, arrow = 0;
    for (int y = top - 6; y <= top + 6; ++y)
        for (int x = from; x < to; ++x) {
            const auto c = sharpAt(x, y);
            letters += c[0] > 235 && c[1] > 235 && c[2] > 235 ? 1 : 0;
            arrow += c[0] > 150 && c[1] > 100 && c[2] < 110 && c[0] > c[2] + 80 ? 1 : 0;
        }
    EXPECT_EQ(letters, 0) << "white letters on the sheet's top edge";
    EXPECT_EQ(arrow, 0) << "gold of an arrow on the sheet's top edge";
}

TEST_F(PlusScreensRenderTest, TheOverlaysAwardsAndLeaderboardsPages) {
    auto catalogue = std::make_shared<MemoizingLevelDataSource>(
        std::vector<LevelDataSource::Ptr>{std::make_shared<AdvancedBundleLevelDataSource>()});
    Awards awards(platform::resourceDir() + "/awards.plist", dir.file("unlocks"));
    ASSERT_GT(awards.count(), 3u);
    for (unsigned position : {0u, 2u, 3u})
        awards.unlockAward(position);
    ScreenRoutes::Installed routes{ScreenRoutes{}};
    routes.routes().overlayPage = [&awards](const std::string& path, const Rect& frame,
                                            const LevelDataSource& levelData) {
        return plusOverlayPage(path, frame, levelData, awards);
    };
    ScreenRoutes::serveOverlayPages(catalogue);

    // Scores by two players on the first room's board and the total's.
    std::optional<int> firstBoard;
    for (unsigned room = 0; room < catalogue->roomCount() && !firstBoard; ++room)
        if (catalogue->roomHasLeaderboard(room))
            firstBoard = catalogue->leaderboardIndexForRoom(room);
    ASSERT_TRUE(firstBoard);
    PlusLeaderboards leaderboards;
    loginAs("Ann");
    leaderboards.setScore(14, unsigned(*firstBoard));
    settle(0.05);
    loginAs("Bob");
    leaderboards.setScore(11, unsigned(*firstBoard));
    leaderboards.setScore(212, PlusLeaderboards::kTotalScoreLeaderboardIndex);
    settle(0.05);

    auto background = std::make_shared<ImageView>(Image::fromFile(platform::resourceDir() + "/img/bg_workshop.png"));
    background->setFrame({0, 0, 480, 320});
    window->addSubview(background);
    plus::KitUI::shared().openOverlay(plus::achievementsPath());
    settle(1);
    ASSERT_FALSE(shoot("plus_overlay_awards").empty());
    plus::KitUI::shared().openOverlay(plus::leaderboardsPath());
    settle(1);
    ASSERT_FALSE(shoot("plus_overlay_leaderboards").empty());
    plus::KitUI::shared().closeOverlay(false);
}

} // namespace
