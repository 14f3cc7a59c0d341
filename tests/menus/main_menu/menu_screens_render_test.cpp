// The main menu, the options and the about screen drawn offscreen as a player sees them, saved for a
// person to look at: test-output/main_menu.png, options_screen.png, about_screen.png, about_licence.png.

#include "../catalogue/fake_level_data_source.h"
#include "core/file_mgr.h"
#include "core/storage/file_backend.h"
#include "gameplay/game_options.h"
#include "gameplay/user_data.h"
#include "menus/about/about_view_controller.h"
#include "menus/main_menu/main_menu_view_controller.h"
#include "menus/options/options_view_controller.h"
#include "menus/screen_routes.h"
#include "platform/ui/animator.h"
#include "platform/ui/compositor.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/run_loop.h"
#include "platform/ui/window.h"
#include "support/temp_dir.h"
#include "support/ui_gl_fixture.h"

#include <gtest/gtest.h>

namespace {

namespace ui = platform::ui;
using Menu = MainMenuViewController;

class MenuScreensRenderTest : public test::UiGLFixture {
protected:
    void SetUp() override {
        UiGLFixture::SetUp();
        file::FileMgr::init();
        zd2::UserData::init(new storage::FileBackend(dir.file("userdata.plist"), true));
        zd2::GameOptions::init(new storage::FileBackend(dir.file("options.plist"), true));
        zd2::GameOptions().setMusicOn(false);
        m_routes.routes().newGamesCount = [] { return std::optional<int>(2); };
        window->setRootViewController(navigation);
        menu = Menu::create(std::make_shared<catalogue_test::FakeLevelDataSource>(
            std::vector<catalogue_test::FakeRoom>{{"Tutorial", {"First"}}}));
        navigation->pushViewController(menu, false);
    }
    void TearDown() override {
        window->setRootViewController(nullptr);
        zd2::UserData::release();
        UiGLFixture::TearDown();
    }
    std::string draw(const std::string& name) {
        ui::Compositor compositor;
        compositor.render(*window, width(), height());
        return savePNG(name);
    }
    /// RGBA at a window point (top-left origin).
    std::array<int, 4> at(int x, int y) const { return pixelAt(x, height() - 1 - y); }
    static bool orange(const std::array<int, 4>& p) { return p[0] > 180 && p[1] > 70 && p[1] < 170 && p[2] < 110; }

    test::TempDir dir;
    ScreenRoutes::Installed m_routes{ScreenRoutes{}};
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<ui::ViewController> splash = std::make_shared<ui::ViewController>();
    std::shared_ptr<ui::NavigationController> navigation = std::make_shared<ui::NavigationController>(splash);
    std::shared_ptr<Menu> menu;
};

TEST_F(MenuScreensRenderTest, TheMainMenu) {
    runFor(3.2); // slid in, and the ragdoll's first wave under way
    EXPECT_FALSE(draw("main_menu").empty());
    // The buttons' white titles on their plates, the ragdoll's orange suit on the More Games plate.
    int white = 0;
    for (int y = 175; y < 196; ++y)
        for (int x = 170; x < 310; ++x) {
            auto p = at(x, y);
            white += p[0] > 220 && p[1] > 220 && p[2] > 220;
        }
    EXPECT_GT(white, 100) << "the first button's title";
    bool suit = false;
    for (int y = 215; y < 265 && !suit; ++y)
        for (int x = 78; x < 120 && !suit; ++x)
            suit = orange(at(x, y));
    EXPECT_TRUE(suit) << "the ragdoll sits on the left plate";
}

TEST_F(MenuScreensRenderTest, TheOptionsScreen) {
    runFor(1.5);
    navigation->pushViewController(OptionsViewController::create(), false);
    runFor(1.2);
    EXPECT_FALSE(draw("options_screen").empty());
    // Sound on (green window), music off (red window): the panel's content starts at x 48.
    auto on = at(48 + 76 + 153 + 5, 90 + 16 + 32);
    auto off = at(48 + 76 + 153 + 36, 160 + 16 + 32);
    EXPECT_GT(on[1], on[0]) << "sound on";
    EXPECT_GT(off[0], off[1] + 50) << "music off";
}

TEST_F(MenuScreensRenderTest, TheAboutScreenAndItsLicence) {
    runFor(1.5);
    auto about = AboutViewController::create();
    navigation->pushViewController(about, false);
    runFor(1.0);
    EXPECT_FALSE(draw("about_screen_swinging").empty());
    // Still swinging in: the set's dark tube high on the left, the wall still bare in the middle.
    EXPECT_LT(at(100, 40)[0], 80) << "the tube on its way in";
    EXPECT_GT(at(240, 170)[0], 200) << "the wall where the set comes to rest";
    runFor(4.0);
    EXPECT_FALSE(draw("about_screen").empty());
    EXPECT_LT(at(110, 200)[0], 80) << "the set at rest, its tube over the middle";
    EXPECT_GT(at(437, 70)[0], 180) << "its gold knobs on the right";
    // White credit text somewhere on the dark tube.
    int white = 0;
    for (int y = 60; y < 260; y += 2)
        for (int x = 110; x < 388; x += 2) {
            auto p = at(x, y);
            white += p[0] > 220 && p[1] > 220 && p[2] > 220;
        }
    EXPECT_GT(white, 40);
    about->infoButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    runFor(1.2);
    EXPECT_FALSE(draw("about_licence").empty());
    // The licence's red close button in the tube's corner, its white text over the tube.
    bool close = false;
    for (int y = 58; y < 80 && !close; ++y)
        for (int x = 365; x < 388 && !close; ++x) {
            auto p = at(x, y);
            close = p[0] > 170 && p[1] < 90 && p[2] < 90;
        }
    EXPECT_TRUE(close) << "the close button";
    int licenceText = 0;
    for (int y = 90; y < 260; y += 2)
        for (int x = 110; x < 388; x += 2) {
            auto p = at(x, y);
            licenceText += p[0] > 220 && p[1] > 220 && p[2] > 220;
        }
    EXPECT_GT(licenceText, 200) << "the licence fills the tube";
}

} // namespace
