// The overlay's pages drawn offscreen over a game background, saved for a person to look at.
#include "kit_fixture.h"
#include "online/plus/corner_button.h"
#include "online/plus/kit_ui.h"
#include "online/plus/local_kit.h"
#include "online/plus/login_page.h"
#include "online/plus/overlay_view.h"
#include "platform/paths.h"
#include "platform/ui/animator.h"
#include "platform/ui/compositor.h"
#include "platform/ui/image_view.h"
#include "platform/ui/window.h"
#include "support/ui_gl_fixture.h"
#include "support/temp_dir.h"

namespace {

using namespace platform::ui;

class KitUiRenderTest : public test::UiGLFixture {
protected:
    void SetUp() override {
        UiGLFixture::SetUp();
        auto background = std::make_shared<ImageView>(Image::fromFile(platform::resourceDir() + "/img/bg_workshop.png"));
        background->setFrame({0, 0, 480, 320});
        // Added before the kit's UI gets the window, so the button and the overlay come on top of
        // it.
        window->addSubview(background);
        kit = std::make_shared<plus::LocalKit>(dir.file("plus"));
        kit->setDelegate(delegate);
        kit->launch();
        ui = std::make_unique<plus::KitUI>();
        ui->setKit(kit);
        ui->setDelegate(delegate);
        ui->setWindow(window);
    }
    void TearDown() override {
        // The UI goes first, while the window, the kit and the base fixture it worked with are
        // still there.
        ui.reset();
        UiGLFixture::TearDown();
    }
    // Gives queued answers and running animations 40 frames to finish before a page is used or
    // drawn.
    void settle() { runFrames(40); }
    std::string shoot(const std::string& name) {
        window->layoutIfNeeded(); // the application's layout stage
        Compositor compositor;
        compositor.render(*window, width(), height());
        return savePNG(name);
    }
    /// RGBA at a window point (top-left origin).
    std::array<int, 4> at(int x, int y) const { return pixelAt(x * width() / 480, height() - 1 - y * height() / 320); }

    test::TempDir dir;
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<kit_test::TestDelegate> delegate = std::make_shared<kit_test::TestDelegate>();
    std::shared_ptr<plus::LocalKit> kit;
    std::unique_ptr<plus::KitUI> ui;
};

TEST_F(KitUiRenderTest, LoginPageProfileAndLeaderboard) {
    ui->showCornerButton(false);
    settle();
    EXPECT_FALSE(shoot("plus_corner_button").empty());
    // The point is in the window's 480 by 320 units and is scaled to the picture, whose rows count
    // from the bottom. In a 960 by 640 picture (452, 28) becomes x = 904 and y = 639 - 56 = 583.
    const auto badge = at(452, 28);
    // Three channels of 0 to 255 can add up to 765; asking for more than 200 wants a lit pixel
    // without fixing its exact colour.
    EXPECT_GT(badge[0] + badge[1] + badge[2], 200) << "the cream plus of the badge";

    // Makes two known players, so that the login page has someone to offer.
    for (const char* name : {"Ann", "Bob"}) {
        kit->login({name, "", false}, [](const plus::KitResult&) {});
        settle();
    }
    // The home path shows the login page only when nobody is logged in; with Bob still logged in
    // the cast below would give null.
    kit->logout();
    ui->openOverlay(plus::homePath());
    auto login = std::dynamic_pointer_cast<plus::LoginPage>(ui->overlay()->page());
    ASSERT_TRUE(login);
    // Typed text goes to the first responder, so the field needs the focus before the window gets
    // the text.
    login->nameField()->becomeFirstResponder();
    window->textInput("Cid");
    settle();
    EXPECT_FALSE(shoot("plus_overlay_login").empty());
    const auto board = at(240, 200);
    EXPECT_GT(board[1], board[0]) << "the teal board covers the screen";

    login->submit(false);
    settle();
    ASSERT_TRUE(kit->isLoggedIn());
    // Filed under Cid, who has just logged in, so that board 4 has a row in the last picture.
    kit->submitScore(*kit->currentUser(), 4, 3);
    EXPECT_FALSE(shoot("plus_overlay_profile").empty());

    ui->openOverlay(plus::leaderboardPath(4));
    settle();
    EXPECT_FALSE(shoot("plus_overlay_leaderboard").empty());
}

} // namespace
