// A sample screen built from the kit, rendered offscreen and saved for a person to look at:
// test-output/kit_sample_screen.png and test-output/kit_loading_overlay.png.
#include "platform/ui/animator.h"
#include "platform/ui/compositor.h"
#include "platform/ui/image_view.h"
#include "platform/ui/run_loop.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "shell/kit/asset_provider.h"
#include "shell/kit/badge_view.h"
#include "shell/kit/glowing_text_view.h"
#include "shell/kit/loading_overlay_view.h"
#include "shell/kit/option_switch.h"
#include "shell/kit/section_scrollbar_control.h"
#include "shell/kit/slide_in_view.h"
#include "shell/kit/texture_view.h"
#include "shell/kit/view_utilities.h"
#include "support/ui_gl_fixture.h"

#include <gtest/gtest.h>

namespace {

namespace ui = platform::ui;

/// Eleven rooms evenly down the list, with a tenth of overflow.
SectionScrollbarControlDataSource rooms() {
    // Section s sits at s/10: section 0 at 0, section 3 at 0.3 and section 10 at 1. The lambdas
    // capture nothing, so they stay valid however long the bar keeps them.
    return {
        .countSections = [](SectionScrollbarControl&) { return 11u; },
        .locateSection = [](SectionScrollbarControl&, unsigned s) { return float(s) / 10; },
        .measureOverflow = [](SectionScrollbarControl&) { return 0.1f; },
    };
}

class KitScreenRenderTest : public test::UiGLFixture {
protected:
    /// An option switch dressed as the options screen dresses it.
    static OptionSwitch::Ptr makeSwitch(const ui::Rect& frame, const std::string& title, bool on) {
        AssetProvider& assets = AssetProvider::assetProvider();
        auto control = OptionSwitch::create(frame);
        control->setBackgroundView(std::make_shared<ui::ImageView>(assets.imageAtPath("img/UI/switch_bg.png")));
        auto content = std::make_shared<ui::ImageView>(assets.imageAtPath("img/UI/switch_fg.png"));
        content->setHighlightedImage(assets.imageAtPath("img/UI/switch_fg_highlighted.png"));
        content->sizeToFit();
        control->setContentView(content);
        // Insets run top, left, bottom, right. In a 254 × 69 switch they leave a window 254 − 153
        // − 30 = 71 wide and 69 − 16 − 16 = 37 high. The title runs from x 16 to 254 − 108 = 146,
        // so it ends before the window starts at 153.
        control->setContentInset({16, 153, 16, 30});
        control->setTitleInset({13, 16, 18, 108});
        control->titleLabel()->setFont(menuFontOfSize(36));
        control->titleLabel()->setText(title);
        setMenuDefaults(*control->titleLabel());
        // setOn sends its action even when called from code; no target is attached yet, so nobody
        // hears it here.
        control->setOn(on);
        return control;
    }

};

// Builds everything while the panel is still parked off screen, slides it in, renders once and
// then samples single pixels. The checks compare colour channels loosely: they show that a part is
// in its place and state, and leave the look to the saved picture.
TEST_F(KitScreenRenderTest, SampleScreenWithPanelSwitchesBadgeGlowingTextAndScrollbar) {
    AssetProvider& assets = AssetProvider::assetProvider();
    auto window = std::make_shared<ui::Window>();
    auto backdrop = std::make_shared<ui::ImageView>(assets.imageAtPath("img/bg_workshop.png"));
    backdrop->setFrame(ui::Rect(0, 0, 480, 320));
    window->addSubview(backdrop);

    auto panel = SlideInView::create([](SlideInView&) {});
    window->addSubview(panel);
    // Everything added to the content is placed in its own coordinates. Once the panel is in,
    // their origin lies at x 48 on the screen: 22 for the border strip plus 26 for the content's
    // inset. The y origin stays at 0.
    auto content = panel->contentView();

    auto title = std::make_shared<GlowingTextView>(ui::Rect(20, 18, 300, 48), menuFontOfSize(40));
    title->setText("Options");
    title->setTextColor(ui::Color(0.23f, 0.16f, 0.13f));
    title->setShadowColor(ui::Color(0.95f, 0.75f, 0.31f));
    title->setBlur(8);
    content->addSubview(title);

    content->addSubview(makeSwitch(ui::Rect(30, 78, 254, 69), "Sound", true));
    content->addSubview(makeSwitch(ui::Rect(30, 152, 254, 69), "Music", false));

    auto play = std::make_shared<ui::Button>(ui::Rect(40, 240, 116, 58));
    setButtonDefaultsWithBackground(*play, assets.imageAtPath("img/UI/menu_smallbutton.png"), menuFontOfSize(24));
    play->setTitle("Play", ui::ControlState::Normal);
    content->addSubview(play);
    auto badge = BadgeView::standardBadgeWithText("12");
    // Centres the badge 6 points inside the button's top right corner: x 40 + 116 − 6 = 150, y 240
    // + 6 = 246. It is added after the button so that it draws over it.
    badge->setCenter({play->frame().maxX() - 6, play->frame().minY() + 6});
    content->addSubview(badge);

    auto score = std::make_shared<GlowingTextView>(ui::Rect(180, 252, 110, 36), menuFontOfSize(28));
    score->setText("128");
    content->addSubview(score);

    auto track = std::make_shared<TextureView>(assets.imageAtPath("img/UI/levelselect_trackright.png"));
    track->setFrame(ui::Rect(350, 0, 71, 320));
    track->setTiles(true);
    content->addSubview(track);
    // Shares the track's right edge, 365 + 56 = 350 + 71 = 421, and lies over it because it is
    // added later.
    auto bar = std::make_shared<SectionScrollbarControl>(ui::Rect(350 + 15, 0, 56, 320));
    bar->setDataSource(rooms());
    bar->setSliderImage(assets.imageAtPath("img/UI/levelselect_scroller.png"));
    bar->setCurrentSection(3, false);
    content->addSubview(bar);

    panel->animateIn();
    // The slide takes about three quarters of a second, so after one second everything is at rest.
    // Rendered earlier, the parts would not yet be where the samples below look for them.
    runFor(1.0);
    ui::Compositor compositor;
    compositor.render(*window, width(), height());
    std::string path = savePNG("kit_sample_screen");
    EXPECT_FALSE(path.empty());

    // The border strip is in at the left edge: brass, not the backdrop.
    auto border = pixelAtTop(4, 200);
    EXPECT_GT(border[0], 150);
    EXPECT_GT(border[0], border[2] + 60);
    // The back button (teal) is down in its corner.
    auto back = pixelAtTop(22, 32);
    EXPECT_GT(back[1], back[0]);
    // The first switch is on (green window), the second off (red window): content x 48, slot at 153.
    auto on = pixelAtTop(48 + 30 + 153 + 10, 78 + 16 + 30);
    // On is read at (241, 124), 10 points into the first switch's window; off at (291, 198), 60
    // points into the second's. The on part shows at the left of the 71-point window and the off
    // part at the right.
    auto off = pixelAtTop(48 + 30 + 153 + 60, 152 + 16 + 30);
    EXPECT_GT(on[1], on[0]);
    EXPECT_GT(off[0], off[1] + 50);
    // The badge's red body.
    auto red = pixelAtTop(int(48 + badge->frame().minX() + 9), int(badge->frame().minY() + 20));
    EXPECT_GT(red[0], 180);
    EXPECT_LT(red[1], 90);
    // The track repeats downwards: one tile's rivet row looks like the next one's.
    EXPECT_TRUE(test::pixelNear(pixelAtTop(48 + 350 + 24, 16), pixelAtTop(48 + 350 + 24, 80), 3));
    // The two lower samples are 64 and 256 points below the first, so the pattern has to match
    // after one step of 64 and again after four.
    EXPECT_TRUE(test::pixelNear(pixelAtTop(48 + 350 + 24, 16), pixelAtTop(48 + 350 + 24, 272), 3));
}

TEST_F(KitScreenRenderTest, LoadingOverlayBoxOverAScreen) {
    auto window = std::make_shared<ui::Window>();
    auto backdrop = std::make_shared<ui::ImageView>(AssetProvider::assetProvider().imageAtPath("img/bg_sky.png"));
    backdrop->setFrame(ui::Rect(0, 0, 480, 320));
    window->addSubview(backdrop);
    auto overlay = std::make_shared<LoadingOverlayView>(window->bounds());
    window->addSubview(overlay);
    EXPECT_TRUE(overlay->activity()->isAnimating());
    runFor(0.3);
    ui::Compositor compositor;
    compositor.render(*window, width(), height());
    EXPECT_FALSE(savePNG("kit_loading_overlay").empty());
    // The dark box in the middle, the backdrop around it.
    auto box = pixelAtTop(240 - 45, 160 + 40);
    EXPECT_LT(box[0] + box[1] + box[2], 150);
    auto outside = pixelAtTop(100, 160);
    EXPECT_GT(outside[0] + outside[1] + outside[2], 300);
    // It takes the touches over its whole frame.
    EXPECT_EQ(window->hitTest({20, 20}, nullptr), overlay.get());
    // The local pointer keeps the overlay alive after its removal, so its activity can still be
    // asked.
    overlay->removeFromSuperview();
    EXPECT_FALSE(overlay->activity()->isAnimating());
}

TEST_F(KitScreenRenderTest, ScreenshotOfAScreenIsItsViewAtItsBoundsSize) {
    auto screen = std::make_shared<ui::ViewController>();
    screen->view()->setBackgroundColor(ui::Color(0, 0, 1));
    auto stripe = std::make_shared<ui::View>(ui::Rect(0, 0, 480, 20));
    stripe->setBackgroundColor(ui::Color::red());
    screen->view()->addSubview(stripe);
    auto shot = getScreenshot(*screen);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->size(), (ui::Size{480, 320}));
    // Four bytes to a pixel, red first, rows from the top: (240, 5) starts at byte (5 × 480 + 240)
    // × 4 = 10560.
    auto at = [&](int x, int y) { return &shot->pixels()[std::size_t(y * shot->width() + x) * 4]; };
    EXPECT_EQ(at(240, 5)[0], 255); // upright: the red stripe is at the top
    EXPECT_EQ(at(240, 200)[2], 255);
}

} // namespace
