#include "platform/ui/activity_indicator.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/compositor.h"
#include "platform/ui/gl_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/layer.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"
#include "support/stencil_framebuffer.h"
#include "support/ui_gl_fixture.h"

#include <GLES/gl.h>
#include <GLES/glext.h>
#include <SDL.h>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>

using namespace platform::ui;

namespace {

/// Draws a test picture: a blue-to-purple ramp with a light grid, standing in for a menu background.
Image::Ptr makeBackground() {
    Canvas c({480, 320});
    c.drawLinearGradient({Color(0.10f, 0.20f, 0.45f), Color(0.35f, 0.12f, 0.40f)}, {0, 1}, {0, 0}, {0, 320});
    c.setStrokeColor(Color(1, 1, 1, 0.08f));
    c.setLineWidth(1);
    for (int x = 0; x <= 480; x += 40) {
        c.beginPath();
        c.moveTo({float(x) + 0.5f, 0});
        c.lineTo({float(x) + 0.5f, 320});
        c.strokePath();
    }
    return c.makeImage();
}

/// A rounded, shaded button picture with 12-point caps.
Image::Ptr makeButtonImage(Color fill) {
    Canvas c({60, 44});
    c.setShadow({0, -2}, 4, Color(0, 0, 0, 0.6f));
    c.setFillColor(fill);
    c.beginPath();
    c.addRoundedRect(Rect(3, 2, 54, 38), 12);
    c.fillPath();
    c.clearShadow();
    c.saveState();
    c.beginPath();
    c.addRoundedRect(Rect(3, 2, 54, 38), 12);
    c.clip();
    c.drawLinearGradient({Color(1, 1, 1, 0.45f), Color(1, 1, 1, 0.05f)}, {0, 1}, {0, 2}, {0, 21});
    c.restoreState();
    return c.makeImage()->stretchable(14, 20);
}

class RenderTest : public test::UiGLFixture {};

class KeptFramesTest;
/// A check of frames the compositor keeps from one frame to the next.
struct KeptFramesCheck {
    const char* name;
    void (KeptFramesTest::*run)(bool boundKeepsFrames);
};
void PrintTo(const KeptFramesCheck& check, std::ostream* out) {
    *out << check.name;
}

/// Each check with the frame kept in the compositor's own framebuffer (copied out each frame) and in
/// the bound framebuffer itself (a window that keeps its back buffer, here a framebuffer with a stencil).
class KeptFramesTest : public RenderTest,
                       public ::testing::WithParamInterface<std::tuple<KeptFramesCheck, bool>> {
public:
    void checkFramesFromDamage(bool boundKeepsFrames);
    void checkFramesOverBackdrop(bool boundKeepsFrames);
    void checkTurningPictureUnderAButton(bool boundKeepsFrames);
};

TEST_F(RenderTest, SampleScreen) {
    auto window = std::make_shared<Window>();
    auto background = std::make_shared<ImageView>(makeBackground());
    window->addSubview(background);

    auto title = std::make_shared<Label>(Rect(40, 20, 400, 50));
    title->setText("Zandoro 2");
    title->setFont(Font::named("TimesNewRomanPS-BoldMT", 40));
    title->setTextColor(Color::white());
    title->setShadowColor(Color::black());
    title->setShadowOffset({2, 2});
    title->setTextAlignment(TextAlignment::Center);
    title->setBackgroundColor(Color::clear());
    window->addSubview(title);

    const char* names[] = {"Continue", "Options"};
    for (int i = 0; i < 2; ++i) {
        auto button = std::make_shared<Button>(Rect(30, 100 + 70.f * i, 181, 50));
        button->setBackgroundImage(
            makeButtonImage(i == 0 ? Color(0.85f, 0.45f, 0.1f) : Color(0.2f, 0.6f, 0.3f)),
            ControlState::Normal);
        button->setTitle(names[i], ControlState::Normal);
        button->setTitleColor(Color::gray(), ControlState::Highlighted);
        button->setTitleShadowColor(Color::black(), ControlState::Normal);
        button->titleLabel()->setShadowOffset({2, 2});
        button->titleLabel()->setFont(Font::named("TimesNewRomanPS-BoldMT", 24));
        window->addSubview(button);
    }

    auto scroll = std::make_shared<ScrollView>(Rect(250, 90, 200, 200));
    scroll->setBackgroundColor(Color(0, 0, 0, 0.35f));
    scroll->layer().setCornerRadius(10);
    scroll->setContentSize({200, 600});
    for (int i = 0; i < 10; ++i) {
        auto row = std::make_shared<Label>(Rect(10, 10 + 50.f * i, 180, 40));
        row->setText("Level " + std::to_string(i + 1));
        row->setFont(Font::boldSystemFont(18));
        row->setTextColor(Color::white());
        row->setBackgroundColor(Color(0.2f + 0.06f * float(i), 0.3f, 0.6f, 0.9f));
        row->setTextAlignment(TextAlignment::Center);
        scroll->addSubview(row);
    }
    scroll->setContentOffset({0, 65});
    window->addSubview(scroll);

    auto badge = std::make_shared<View>(Rect(0, 0, 50, 50));
    badge->setBackgroundColor(Color(0.9f, 0.1f, 0.1f));
    badge->layer().setCornerRadius(25);
    badge->setCenter({120, 290});
    window->addSubview(badge);
    // A gloss over the top of the screen, as the loading box has.
    auto gloss = std::make_shared<GradientLayer>();
    gloss->frame = Rect(0, 0, 480, 30);
    gloss->colors = {Color(1, 1, 1, 0.5f), Color(1, 1, 1, 0)};
    background->layer().addSublayer(gloss);
    // Halfway through a slide to the right and a fade.
    View::beginAnimations("slide");
    View::setAnimationDuration(1);
    View::setAnimationCurve(AnimationCurve::Linear);
    badge->setCenter({200, 290});
    badge->setAlpha(0.5f);
    View::commitAnimations();
    step(0.5);

    Compositor compositor;
    compositor.render(*window, width(), height());
    std::string path = savePNG("ui_sample_screen");
    EXPECT_FALSE(path.empty());

    // The badge is drawn where the animation has it now (x 160), at alpha 0.75.
    auto px = pixelAtTop(160, 300);
    EXPECT_GT(px[0], 150);
    EXPECT_LT(px[1], 90);
    // The scroll view clips its content: nothing of it shows below its bottom edge.
    auto below = pixelAtTop(350, 300);
    auto bgBelow = pixelAtTop(470, 300);
    EXPECT_TRUE(test::pixelNear(below, bgBelow, 12));
    // The gloss lightens the top rows.
    EXPECT_GT(pixelAtTop(5, 2)[0], pixelAtTop(5, 40)[0] + 40);
    EXPECT_LT(compositor.quadsDrawn(), 200);
}

TEST_F(RenderTest, SnapshotOfASubtreeIsUpright) {
    auto view = std::make_shared<View>(Rect(100, 50, 200, 100));
    view->setBackgroundColor(Color::red());
    auto top = std::make_shared<View>(Rect(0, 0, 200, 20));
    top->setBackgroundColor(Color(0, 0, 1));
    view->addSubview(top);
    Compositor compositor;
    auto image = compositor.snapshot(*view, {200, 100});
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width(), 200);
    auto at = [&](int x, int y) { return &image->pixels()[std::size_t(y * 200 + x) * 4]; };
    EXPECT_EQ(at(100, 5)[2], 255);  // blue strip at the top
    EXPECT_EQ(at(100, 60)[0], 255); // red below
    EXPECT_EQ(at(100, 60)[3], 255);
    image->savePNG(test::testOutputPath("ui_snapshot.png"));
}

// A label as tall as its lines says they fit: at every scale the last line keeps its descenders, as
// much ink as the first line.
TEST_F(RenderTest, AMultiLineLabelSizedForItsTextShowsItsLastLineWholeAtEveryScale) {
    const Font font = Font::systemFont(15);
    const std::string text = "gypsy jug\ngypsy jug\ngypsy jug";
    const Size size = font.sizeOfText(text, {300, 0});
    for (int scale : {1, 2, 3}) {
        auto root = std::make_shared<View>(Rect(0, 0, 300, size.height));
        root->setBackgroundColor(Color::black());
        auto label = std::make_shared<Label>(Rect(0, 0, 300, size.height));
        label->setFont(font);
        label->setNumberOfLines(0);
        label->setText(text);
        label->setTextColor(Color::white());
        label->setBackgroundColor(Color::clear());
        root->addSubview(label);
        Compositor compositor;
        auto image = compositor.snapshot(*root, {300, size.height}, scale);
        ASSERT_TRUE(image);
        const int lineRows = int(std::lround(font.lineHeight() * float(scale)));
        auto ink = [&](int line) {
            long sum = 0;
            for (int y = line * lineRows; y < std::min(image->height(), (line + 1) * lineRows); ++y)
                for (int x = 0; x < image->width(); ++x)
                    sum += image->pixels()[std::size_t(y * image->width() + x) * 4];
            return sum;
        };
        EXPECT_NEAR(double(ink(2)), double(ink(0)), 0.03 * double(ink(0))) << "at " << scale << "x";
    }
}

TEST_F(RenderTest, RoundedAndRotatedClips) {
    auto box = std::make_shared<View>(Rect(0, 0, 110, 110));
    box->layer().setCornerRadius(15);
    box->setClipsToBounds(true);
    auto fill = std::make_shared<View>(Rect(0, 0, 110, 30)); // a strip across the rounded top
    fill->setBackgroundColor(Color::white());
    box->addSubview(fill);
    auto inner = std::make_shared<View>(Rect(30, 40, 50, 50)); // a turned box clipping a wide child
    inner->setClipsToBounds(true);
    inner->setTransform(AffineTransform::rotation(float(M_PI / 4)));
    auto wide = std::make_shared<View>(Rect(-100, -100, 300, 300));
    wide->setBackgroundColor(Color(0, 0, 1));
    inner->addSubview(wide);
    box->addSubview(inner);
    Compositor compositor;
    auto image = compositor.snapshot(*box, {110, 110});
    ASSERT_TRUE(image);
    image->savePNG(test::testOutputPath("ui_rounded_clip.png"));
    auto alpha = [&](int x, int y) { return image->pixels()[std::size_t(y * 110 + x) * 4 + 3]; };
    auto blue = [&](int x, int y) { return image->pixels()[std::size_t(y * 110 + x) * 4 + 2]; };
    EXPECT_EQ(alpha(1, 1), 0);     // cut off by the rounded corner
    EXPECT_EQ(alpha(55, 10), 255); // inside
    EXPECT_EQ(blue(55, 65), 255);  // the turned box's centre
    EXPECT_EQ(alpha(32, 42), 0);   // a corner of its unturned frame lies outside the turned clip
}

TEST_F(RenderTest, CanvasShadowsAndTransparencyLayer) {
    Canvas canvas({100, 60});
    EXPECT_TRUE(canvas.isUntouched());
    canvas.setShadow({0, -4}, 0, Color::black()); // falls 4 points down
    canvas.beginTransparencyLayer();
    canvas.setFillColor(Color::white());
    canvas.fillRect(Rect(10, 10, 40, 20));
    canvas.fillRect(Rect(30, 10, 40, 20)); // overlaps: one shadow for the layer
    canvas.endTransparencyLayer();
    auto image = canvas.makeImage();
    ASSERT_TRUE(image);
    auto at = [&](int x, int y) { return &image->pixels()[std::size_t(y * 100 + x) * 4]; };
    EXPECT_EQ(at(40, 20)[0], 255); // the fill
    EXPECT_EQ(at(40, 32)[3], 255); // the shadow below it
    EXPECT_EQ(at(40, 32)[0], 0);
    EXPECT_EQ(at(40, 8)[3], 0); // nothing above
}

TEST_F(RenderTest, GameViewUnderAnAlertWithASpinner) {
    auto window = std::make_shared<Window>();
    auto game = std::make_shared<GLView>();
    window->addSubview(game);
    // The "game" draws a green frame with a yellow square near its top-left corner.
    game->setDrawHandler([] {
        glClearColor(0.1f, 0.6f, 0.2f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(20, 320 - 60, 40, 40); // GL rows count from the bottom
        glClearColor(1, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    });
    game->drawView();
    auto shot = game->screenshot();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->pixels()[std::size_t(40 * 480 + 40) * 4 + 2], 0); // yellow: upright, near the top

    auto spinner = std::make_shared<ActivityIndicator>(ActivityIndicator::Style::WhiteLarge);
    spinner->setCenter({440, 40});
    window->addSubview(spinner);
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());

    struct Choice : AlertViewDelegate {
        int clicked = -1, dismissed = -1;
        void alertViewClickedButton(AlertView&, int i) override { clicked = i; }
        void alertViewDidDismiss(AlertView&, int i) override { dismissed = i; }
    };
    auto choice = std::make_shared<Choice>();
    auto alert = std::make_shared<AlertView>("Plus+ Connection Error", "The network could not be reached.",
                                             choice, "Cancel", std::vector<std::string>{"Retry"});
    alert->show(window.get());
    step(0.3);
    Compositor compositor;
    compositor.render(*window, width(), height());
    savePNG("ui_game_view_alert");
    EXPECT_TRUE(test::pixelNear(pixelAtTop(40, 40), {140, 140, 0, 255}, 30)); // yellow under the dimming
    // Tap "Retry".
    auto retry = alert->buttonAtIndex(1);
    ASSERT_TRUE(retry);
    Point p = retry->convertPointToView(retry->bounds().center(), nullptr);
    window->touchDown(p);
    window->touchUp(p);
    EXPECT_EQ(choice->clicked, 1);
    step(0.3);
    EXPECT_EQ(choice->dismissed, 1);
    EXPECT_EQ(alert->superview(), nullptr);
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
}

// The alert's box is a solid panel: what is under it, here white or a black-and-white stripe of text-like
// bars, changes no pixel inside it.
TEST_F(RenderTest, NothingUnderAnAlertShowsThroughItsPanel) {
    auto panelPixels = [&](bool striped, Rect& box) {
        auto window = std::make_shared<Window>();
        window->setBackgroundColor(Color::white());
        if (striped)
            for (float y = 0; y < 320; y += 8) {
                auto bar = std::make_shared<View>(Rect(0, y, 480, 4));
                bar->setBackgroundColor(Color::black());
                window->addSubview(bar);
            }
        auto alert = std::make_shared<AlertView>("Not Available", "Posting is not set up on this computer.",
                                                 std::weak_ptr<AlertViewDelegate>(), "OK");
        alert->show(window.get());
        step(0.3);
        Compositor compositor;
        compositor.render(*window, width(), height());
        const auto& panel = alert->subviews().front();
        box = panel->convertRectToView(panel->bounds(), nullptr);
        std::vector<std::array<int, 4>> inside;
        // Inside the rounded corners: every pixel of the panel's face.
        for (int y = int(box.minY()) + 10; y < int(box.maxY()) - 10; ++y)
            for (int x = int(box.minX()) + 10; x < int(box.maxX()) - 10; ++x)
                inside.push_back(pixelAtTop(x, y));
        alert->dismissWithClickedButtonIndex(0, false);
        return inside;
    };
    Rect plainBox, stripedBox;
    const auto plain = panelPixels(false, plainBox);
    const auto striped = panelPixels(true, stripedBox);
    EXPECT_EQ(plainBox, stripedBox);
    ASSERT_EQ(plain.size(), striped.size());
    int differing = 0;
    for (std::size_t i = 0; i < plain.size(); ++i)
        differing += test::pixelNear(plain[i], striped[i], 2) ? 0 : 1;
    EXPECT_EQ(differing, 0) << "of " << plain.size() << " pixels";
}

} // namespace

namespace {

/// Draws an underline after whatever its base class draws, and nothing while its text is empty.
class Underlined : public Label {
public:
    using Label::Label;
    void drawRect(Canvas& canvas, const Rect& rect) override {
        Label::drawRect(canvas, rect);
        if (text().empty())
            return;
        canvas.setFillColor(Color(1, 0, 0));
        canvas.fillRect(Rect(0, rect.height() - 4, rect.width(), 4));
    }
};

TEST_F(RenderTest, ATextFieldShowsItsSelectionBehindTheTextAndItsCaretOnlyWithoutOne) {
    auto window = std::make_shared<Window>();
    auto field = std::make_shared<TextField>(Rect(0, 0, 220, 36));
    window->addSubview(field);
    field->setText("Selected here");
    field->becomeFirstResponder();
    field->setSelectedRange({0, 8});
    field->layoutIfNeeded();
    Compositor compositor;
    auto image = compositor.snapshot(*field, {220, 36});
    ASSERT_TRUE(image);
    image->savePNG(test::testOutputPath("ui_text_field_selection.png"));
    auto at = [&](int x, int y) { return &image->pixels()[std::size_t(y * 220 + x) * 4]; };
    auto isHighlight = [&](int x, int y) { return at(x, y)[2] > 200 && at(x, y)[0] > 120 && at(x, y)[0] < 200; };
    int highlighted = 0;
    for (int x = 10; x < 60; ++x)
        highlighted += isHighlight(x, 18) ? 1 : 0;
    EXPECT_GT(highlighted, 10) << "the selected word sits on the highlight";
    EXPECT_FALSE(isHighlight(200, 18)) << "no highlight past the text";

    field->moveToEnd();
    field->layoutIfNeeded();
    image = compositor.snapshot(*field, {220, 36});
    ASSERT_TRUE(image);
    image->savePNG(test::testOutputPath("ui_text_field_caret.png"));
    highlighted = 0;
    for (int x = 10; x < 60; ++x)
        highlighted += isHighlight(x, 18) ? 1 : 0;
    EXPECT_EQ(highlighted, 0) << "no selection, no highlight";
}

TEST_F(RenderTest, DrawRectThatCallsItsBaseAndDrawsLater) {
    auto label = std::make_shared<Underlined>(Rect(0, 0, 100, 30));
    label->setBackgroundColor(Color::clear());
    Compositor compositor;
    auto before = compositor.snapshot(*label, {100, 30});
    ASSERT_TRUE(before);
    EXPECT_EQ(before->pixels()[std::size_t(28 * 100 + 50) * 4 + 3], 0); // empty text: nothing drawn
    label->setText("Credits");
    label->setNeedsDisplay();
    auto after = compositor.snapshot(*label, {100, 30});
    ASSERT_TRUE(after);
    EXPECT_EQ(after->pixels()[std::size_t(28 * 100 + 50) * 4 + 0], 255); // the underline
}

} // namespace

namespace {

TEST_F(RenderTest, ImageViewFrameSequenceAndHighlight) {
    auto solid = [](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::vector<std::uint8_t> px(8 * 8 * 4);
        for (std::size_t i = 0; i < px.size(); i += 4) {
            px[i] = r;
            px[i + 1] = g;
            px[i + 2] = b;
            px[i + 3] = 255;
        }
        return Image::fromPremultiplied(8, 8, std::move(px));
    };
    auto view = std::make_shared<ImageView>(Rect(0, 0, 8, 8));
    view->setImage(solid(255, 0, 0));
    view->setHighlightedImage(solid(0, 255, 0));
    Compositor compositor;
    auto red = [&] { return compositor.snapshot(*view, {8, 8})->pixels()[0]; };
    EXPECT_EQ(red(), 255);
    view->setHighlighted(true);
    EXPECT_EQ(red(), 0);
    view->setHighlighted(false);
    // Three frames over 0.3 s, twice: blue, green, red, then back to the still image.
    view->setAnimationImages({solid(0, 0, 255), solid(0, 255, 0), solid(255, 0, 0)});
    view->setAnimationDuration(0.3);
    view->setAnimationRepeatCount(2);
    view->startAnimating();
    auto shown = [&] {
        auto p = compositor.snapshot(*view, {8, 8})->pixels();
        return p[0] ? 'r' : p[1] ? 'g' : 'b';
    };
    std::string seen;
    for (int i = 0; i < 6; ++i) {
        step(i == 0 ? 0.05 : 0.1);
        seen += shown();
    }
    EXPECT_EQ(seen, "bgrbgr");
    step(0.2);
    EXPECT_FALSE(view->isAnimating());
    EXPECT_EQ(shown(), 'r');
}

TEST_F(RenderTest, AViewHeldAsTheToolkitGLViewDrawsAndAnimatesAsItsOwnClass) {
    // A game view that draws its frame itself rather than through a draw handler.
    struct OwnDrawing : GLView {
        int frames = 0;
        void drawView() override { ++frames; }
    };
    auto own = std::make_shared<OwnDrawing>();
    GLView& held = *own;
    held.drawView();
    EXPECT_EQ(own->frames, 1);
    held.startAnimation(0.025);
    for (int i = 0; i < 4; ++i) {
        clock.advance(0.025);
        RunLoop::main().runPass();
    }
    EXPECT_EQ(own->frames, 5) << "the frame driver calls the class's own drawView";
    held.stopAnimation();
}

} // namespace

namespace {

/// Clips its own drawing to rounded bounds, without clipping its subviews: nothing in the view tree
/// says a stencil is wanted.
class RoundedPainter : public View {
public:
    using View::View;
    void drawContent(Compositor& compositor, float alpha) override {
        compositor.pushClip(bounds(), 12);
        compositor.fillRect(bounds(), Color(1, 0.5f, 0), alpha);
        compositor.popClip();
    }
};

} // namespace

// Only frames with rounded or turned clips go through the compositor's own framebuffer; the others
// are drawn straight into the window and come out the same, pixel for pixel. A clip that nothing in
// the views announced still gets its stencil: the frame is drawn again the other way.
TEST_F(RenderTest, OnlyFramesThatClipWithAStencilAreDrawnOffscreenAndBothWaysLookTheSame) {
    auto root = std::make_shared<View>(Rect(0, 0, 480, 320));
    root->setBackgroundColor(Color(0.1f, 0.2f, 0.3f));
    auto background = std::make_shared<ImageView>(makeBackground());
    root->addSubview(background);
    auto button = std::make_shared<ImageView>(makeButtonImage(Color(0.8f, 0.3f, 0.2f)));
    button->setFrame(Rect(40, 40, 160, 44));
    root->addSubview(button);
    auto panel = std::make_shared<View>(Rect(220, 100, 200, 120));
    panel->setBackgroundColor(Color(1, 1, 1, 0.4f));
    panel->setClipsToBounds(true);
    auto label = std::make_shared<Label>(Rect(-20, 10, 260, 30));
    label->setText("Straight to the window");
    label->setTextColor(Color::white());
    label->setBackgroundColor(Color::clear());
    panel->addSubview(label);
    root->addSubview(panel);

    Compositor compositor;
    EXPECT_FALSE(Compositor::needsStencil(*root));
    compositor.render(*root, width(), height());
    EXPECT_FALSE(compositor.usedOwnTarget());
    const std::vector<std::uint8_t> straight = readPixels();

    // A rounded clip far off the screen changes no pixel but needs the stencil.
    auto offscreen = std::make_shared<View>(Rect(600, 400, 50, 50));
    offscreen->layer().setCornerRadius(10);
    offscreen->setClipsToBounds(true);
    root->addSubview(offscreen);
    EXPECT_TRUE(Compositor::needsStencil(*root));
    compositor.render(*root, width(), height());
    EXPECT_TRUE(compositor.usedOwnTarget());
    EXPECT_TRUE(readPixels() == straight) << "the same frame either way";
    offscreen->removeFromSuperview();

    auto painter = std::make_shared<RoundedPainter>(Rect(300, 240, 100, 60));
    root->addSubview(painter);
    EXPECT_FALSE(Compositor::needsStencil(*root));
    compositor.render(*root, width(), height());
    EXPECT_TRUE(compositor.usedOwnTarget()) << "drawn again with the stencil";
    EXPECT_TRUE(test::pixelNear(pixelAtTop(350, 270), {255, 128, 0, 255}, 1));
    EXPECT_FALSE(test::pixelNear(pixelAtTop(300, 240), {255, 128, 0, 255}, 40)) << "the corner is cut";
}

// Frames drawn from their damage alone (the compositor keeps the last frame and draws again only
// where something changed) come out pixel for pixel as frames drawn whole, whatever the change: a
// move, a fade, a turn, new text, a picture spilling over its view's bounds further than before, a
// view gone, one slipped in behind the others, one hidden. A frame where nothing changed draws nothing.
void KeptFramesTest::checkFramesFromDamage(bool boundKeepsFrames) {
    auto root = std::make_shared<View>(Rect(0, 0, 480, 320));
    root->setBackgroundColor(Color(0.1f, 0.2f, 0.3f));
    root->addSubview(std::make_shared<ImageView>(makeBackground()));
    auto button = std::make_shared<ImageView>(makeButtonImage(Color(0.8f, 0.3f, 0.2f)));
    button->setFrame(Rect(40, 40, 120, 44));
    root->addSubview(button);
    auto panel = std::make_shared<View>(Rect(260, 150, 180, 120));
    panel->setBackgroundColor(Color(1, 1, 1, 0.4f));
    panel->setClipsToBounds(true);
    panel->layer().setCornerRadius(12);
    auto label = std::make_shared<Label>(Rect(10, 10, 160, 30));
    label->setText("Score 10");
    label->setTextColor(Color::white());
    label->setBackgroundColor(Color::clear());
    panel->addSubview(label);
    root->addSubview(panel);
    auto spill = std::make_shared<ImageView>(makeButtonImage(Color(0.2f, 0.7f, 0.3f)));
    spill->setFrame(Rect(60, 200, 20, 20));
    spill->setContentMode(ContentMode::Center);
    root->addSubview(spill);

    Compositor kept, whole;
    kept.setBoundFramebufferKeepsFrames(boundKeepsFrames);
    std::vector<std::uint8_t> shown;
    // Every pixel that differs from the frame before lies in the rectangles said to be drawn: a window
    // sent those parts alone shows the new frame.
    auto changesInsideDrawnRects = [&](const std::vector<std::uint8_t>& now) {
        const float s = float(width()) / 480;
        int outside = 0;
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x) {
                const std::size_t i = (std::size_t(y) * std::size_t(width()) + std::size_t(x)) * 4;
                if (std::equal(&now[i], &now[i] + 4, &shown[i]))
                    continue;
                const Point centre{(float(x) + 0.5f) / s, (float(y) + 0.5f) / s};
                const auto& rects = kept.lastDrawnRects();
                outside += std::none_of(rects.begin(), rects.end(),
                                        [&](const Rect& r) { return r.contains(centre); });
            }
        return outside;
    };
    auto check = [&](const char* what, bool small) {
        ASSERT_TRUE(kept.renderChanges(*root, width(), height())) << what;
        if (small) {
            EXPECT_LT(kept.lastDamagedFraction(), 0.5f) << what << ": drawn from its damage";
        }
        const std::vector<std::uint8_t> fromDamage = readPixels();
        if (!shown.empty()) {
            EXPECT_EQ(changesInsideDrawnRects(fromDamage), 0)
                << what << ": changed pixels outside the drawn parts";
        }
        whole.render(*root, width(), height());
        EXPECT_TRUE(readPixels() == fromDamage) << what;
        shown = fromDamage;
    };
    check("first frame", false);
    EXPECT_FALSE(kept.renderChanges(*root, width(), height())) << "nothing changed";

    button->setCenter(button->center() + Point{7.5f, 3});
    check("moved", true);
    panel->setAlpha(0.6f);
    check("faded", true);
    button->setTransform(AffineTransform::rotation(0.3f));
    check("turned", true);
    // Something else drew into the framebuffer between two frames and left its stencil dirty.
    glDisable(GL_SCISSOR_TEST);
    glClearStencil(3);
    glClear(GL_STENCIL_BUFFER_BIT);
    glClearStencil(0);
    label->setText("Score 12340");
    check("new text in a rounded clip, over a dirty stencil", true);
    spill->setImage(makeBackground());
    spill->setBounds(Rect(0, 0, 10, 10));
    check("spilling further", false);
    spill->setImage(makeButtonImage(Color(0.2f, 0.7f, 0.3f)));
    check("spilling less", false); // the big picture it showed is damage
    button->removeFromSuperview();
    check("gone", true);
    auto behind = std::make_shared<View>(Rect(300, 20, 60, 60));
    behind->setBackgroundColor(Color(0.9f, 0.1f, 0.1f));
    root->insertSubview(behind, 1);
    check("slipped in behind", false);
    label->setHidden(true);
    check("hidden", true);
    EXPECT_FALSE(kept.renderChanges(*root, width(), height())) << "nothing changed";
}

// While one view moves every frame, the views drawn before it stay the same: after a few frames they
// are drawn once into a backdrop and copied under the moving view. Frames drawn that way come out pixel
// for pixel as frames drawn whole, including through a rounded clip whose view the backdrop holds and
// whose subview moves, and when a view the backdrop holds changes, goes, or a view slips in among them
// (then the backdrop is dropped and made again for the new run of steady views). A backdrop that still
// holds is made again for a longer run only once that has lasted a while, not for a short lull.
void KeptFramesTest::checkFramesOverBackdrop(bool boundKeepsFrames) {
    auto root = std::make_shared<View>(Rect(0, 0, 480, 320));
    root->setBackgroundColor(Color(0.1f, 0.2f, 0.3f));
    auto background = std::make_shared<ImageView>(makeBackground());
    root->addSubview(background);
    auto button = std::make_shared<ImageView>(makeButtonImage(Color(0.8f, 0.3f, 0.2f)));
    button->setFrame(Rect(40, 40, 120, 44));
    root->addSubview(button);
    auto panel = std::make_shared<View>(Rect(200, 120, 200, 150));
    panel->setBackgroundColor(Color(1, 1, 1, 0.4f));
    panel->setClipsToBounds(true);
    panel->layer().setCornerRadius(16);
    auto wheel = std::make_shared<ImageView>(makeButtonImage(Color(0.2f, 0.7f, 0.3f)));
    wheel->setFrame(Rect(-20, -10, 90, 60));
    panel->addSubview(wheel);
    root->addSubview(panel);
    auto cover = std::make_shared<View>(Rect(120, 60, 160, 90));
    cover->setBackgroundColor(Color(0.9f, 0.8f, 0.2f, 0.5f));
    root->addSubview(cover);

    Compositor kept, whole;
    kept.setBoundFramebufferKeepsFrames(boundKeepsFrames);
    int turn = 0;
    auto frame = [&](const std::string& what) {
        wheel->setTransform(AffineTransform::rotation(0.1f * float(++turn)));
        wheel->setCenter(wheel->center() + Point{5.5f, 2.25f});
        ASSERT_TRUE(kept.renderChanges(*root, width(), height())) << what;
        const std::vector<std::uint8_t> fromDamage = readPixels();
        whole.render(*root, width(), height());
        EXPECT_TRUE(readPixels() == fromDamage) << what << " (frame " << turn << ")";
    };
    auto steady = [&](const std::string& what, int backdropViews) {
        for (int i = 0; i < 4; ++i)
            frame(what);
        EXPECT_EQ(kept.lastBackdropViews(), backdropViews) << what;
    };
    // Root, background, button and panel stay; the wheel (and the cover drawn after it) do not.
    steady("steady", 4);
    button->setCenter(button->center() + Point{3, 1});
    frame("a held view moved");
    EXPECT_EQ(kept.lastBackdropViews(), 0) << "dropped at once";
    steady("steady again", 4);
    auto behind = std::make_shared<View>(Rect(300, 20, 60, 60));
    behind->setBackgroundColor(Color(0.9f, 0.1f, 0.1f));
    root->insertSubview(behind, 2);
    frame("slipped in among the held views");
    EXPECT_EQ(kept.lastBackdropViews(), 0);
    steady("steady with it", 5);
    button->removeFromSuperview();
    frame("a held view gone");
    EXPECT_EQ(kept.lastBackdropViews(), 0);
    steady("steady without it", 4);
    cover->setAlpha(0.5f);
    frame("faded over the moving view");
    EXPECT_EQ(kept.lastBackdropViews(), 4) << "views after the moving one are no part of it";

    // Lulls in which the wheel rests and only the cover over it moves: a short one keeps the backdrop
    // as it is for when the wheel turns again; a long one has it hold the wheel too.
    auto lull = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            cover->setCenter(cover->center() + Point{1.5f, 0.5f});
            ASSERT_TRUE(kept.renderChanges(*root, width(), height()));
            const std::vector<std::uint8_t> fromDamage = readPixels();
            whole.render(*root, width(), height());
            EXPECT_TRUE(readPixels() == fromDamage) << "lull of " << frames << " frames (frame " << i << ")";
        }
    };
    for (int frames : {1, 3, 6}) {
        lull(frames);
        EXPECT_EQ(kept.lastBackdropViews(), 4) << "through a lull of " << frames << " frames";
        frame("turning after a short lull");
        EXPECT_EQ(kept.lastBackdropViews(), 4) << "kept through a lull of " << frames << " frames";
    }
    lull(12);
    EXPECT_EQ(kept.lastBackdropViews(), 5) << "a long lull has the resting wheel held too";
}

/// A wheel with an off-centre spoke, shaded from one side: it looks different at every angle, and the
/// corners of its square are transparent.
Image::Ptr makeWheel() {
    Canvas c({100, 100});
    c.beginPath();
    c.addEllipseInRect(Rect(4, 4, 92, 92));
    c.clip();
    c.drawLinearGradient({Color(0.9f, 0.7f, 0.2f), Color(0.4f, 0.2f, 0.1f)}, {0, 1}, {0, 0}, {100, 60});
    c.clearRect(Rect(30, 30, 40, 40));
    c.setFillColor(Color(0.2f, 0.3f, 0.9f, 0.8f));
    c.fillRect(Rect(45, 10, 12, 80));
    return c.makeImage();
}

// A picture that only turns about its centre changes no more than the disc its pixels sweep, and under
// a button's opaque middle nothing changes at all: frames drawn from that damage alone come out pixel
// for pixel as frames drawn whole, and leave the square the turning picture covers and the button's
// middle undrawn. A disabled button (drawn at half alpha) hides nothing; a picture that moves as well
// as turns is damaged as before.
void KeptFramesTest::checkTurningPictureUnderAButton(bool boundKeepsFrames) {
    auto root = std::make_shared<View>(Rect(0, 0, 480, 320));
    root->setBackgroundColor(Color(0.1f, 0.2f, 0.3f));
    root->addSubview(std::make_shared<ImageView>(makeBackground()));
    auto wheel = std::make_shared<ImageView>(makeWheel());
    wheel->setFrame(Rect(0, 0, 150, 150)); // scaled up, and partly off the screen
    wheel->setCenter({400, 290});
    root->addSubview(wheel);
    auto button = std::make_shared<Button>(Rect(330, 250, 140, 60));
    button->setBackgroundImage(makeButtonImage(Color(0.8f, 0.3f, 0.2f)), ControlState::Normal);
    root->addSubview(button);
    auto cover = std::make_shared<View>(Rect(300, 200, 60, 40));
    cover->setBackgroundColor(Color(0.9f, 0.8f, 0.2f, 0.5f));
    root->addSubview(cover);

    Compositor kept, whole;
    kept.setBoundFramebufferKeepsFrames(boundKeepsFrames);
    float angle = 0;
    auto drawn = [&](Point p) {
        const auto& rects = kept.lastDrawnRects();
        return std::any_of(rects.begin(), rects.end(), [&](const Rect& r) { return r.contains(p); });
    };
    auto frame = [&](const std::string& what) {
        angle += 0.37f;
        wheel->setTransform(AffineTransform::rotation(angle));
        ASSERT_TRUE(kept.renderChanges(*root, width(), height())) << what;
        const std::vector<std::uint8_t> fromDamage = readPixels();
        whole.render(*root, width(), height());
        EXPECT_TRUE(readPixels() == fromDamage) << what << " (angle " << angle << ")";
    };
    ASSERT_TRUE(kept.renderChanges(*root, width(), height()));
    for (int i = 0; i < 5; ++i)
        frame("turning");
    EXPECT_FALSE(drawn({330, 220})) << "a corner of the turned square, outside the disc";
    EXPECT_FALSE(drawn({400, 285})) << "under the button's opaque middle";
    EXPECT_TRUE(drawn({395, 245})) << "the disc above the button";
    button->setEnabled(false);
    for (int i = 0; i < 3; ++i)
        frame("under a disabled button");
    EXPECT_TRUE(drawn({400, 285})) << "seen through the button";
    button->setEnabled(true);
    frame("the button enabled again");
    wheel->setCenter({380, 280});
    frame("moved and turned");
    for (int i = 0; i < 3; ++i)
        frame("turning in its new place");
    EXPECT_FALSE(drawn({300, 300})) << "a corner of the turned square in its new place";
}

TEST_P(KeptFramesTest, Check) {
    const auto& [check, boundKeepsFrames] = GetParam();
    if (!boundKeepsFrames) {
        (this->*check.run)(false);
        return;
    }
    test::StencilFramebuffer target(width(), height());
    ASSERT_TRUE(target.complete());
    (this->*check.run)(true);
}

const KeptFramesCheck kKeptFramesChecks[] = {
    {"FramesDrawnFromTheirDamageLookLikeWholeFrames", &KeptFramesTest::checkFramesFromDamage},
    {"FramesOverABackdropOfTheSteadyViewsLookLikeWholeFrames", &KeptFramesTest::checkFramesOverBackdrop},
    {"FramesOfATurningPictureUnderAButtonDrawOnlyWhatChanges",
     &KeptFramesTest::checkTurningPictureUnderAButton},
};

INSTANTIATE_TEST_SUITE_P(RenderTest, KeptFramesTest,
                         ::testing::Combine(::testing::ValuesIn(kKeptFramesChecks), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<KeptFramesTest::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_KeptInTheBoundFramebuffer"
                                                             : "_KeptInTheCompositorsFramebuffer");
                         });

// A picture drawn texel for pixel samples nearest; drawn again scaled or turned it must sample linear
// as a picture never drawn 1:1 does, whatever the order of the draws.
TEST_F(RenderTest, APictureDrawnOneToOneThenScaledLooksLikeOneOnlyEverScaled) {
    auto picture = makeButtonImage(Color(0.8f, 0.3f, 0.2f));
    auto twin = makeButtonImage(Color(0.8f, 0.3f, 0.2f));
    auto shown = [&](const Image::Ptr& image, bool oneToOneFirst) {
        auto root = std::make_shared<View>(Rect(0, 0, 480, 320));
        auto view = std::make_shared<ImageView>(image);
        view->setFrame(Rect(40, 40, 60, 44)); // the picture's own size: 1:1 at one pixel a point
        root->addSubview(view);
        Compositor compositor;
        if (oneToOneFirst)
            compositor.render(*root, width(), height());
        view->setTransform(AffineTransform::rotation(0.2f).concat(AffineTransform::scale(1.7f, 1.3f)));
        compositor.render(*root, width(), height());
        return readPixels();
    };
    ASSERT_EQ(width(), 480) << "the fixture draws one pixel a point";
    EXPECT_TRUE(shown(picture, true) == shown(twin, false));
    EXPECT_TRUE(shown(picture, false) == shown(twin, false)) << "and back";
}

// A picture drawn texel for pixel lands exactly where its frame says, texel for pixel, and blends over
// what is under it. Every texel here is fully opaque or fully clear, so each pixel is exactly the
// texel's or the background's: a picture placed a pixel off, a texel sampled from its neighbour, clear
// texels drawn unblended, a clip ignored or a half-transparent picture drawn opaque all show.
TEST_F(RenderTest, APictureDrawnTexelForPixelBlendsExactlyOverWhatIsUnderIt) {
    struct Case {
        const char* name;
        int scale;    // pixels a point, of the frame and of the picture
        float alpha;  // the picture's view
        bool clipped; // a superview's bounds cut through the picture's middle
    };
    const Case cases[] = {
        {"one pixel a point", 1, 1, false},
        {"two pixels a point", 2, 1, false},
        {"cut by a clipping superview", 2, 1, true},
        {"half transparent, blended whole", 1, 0.5f, false},
    };
    const Rect placed(40, 30, 120, 90);
    const float clipRight = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int s = c.scale, pw = int(placed.width()) * s, ph = int(placed.height()) * s;
        const int border = 8 * s;
        // A colour ramp, so that a texel out of place shows, in an opaque middle; the frame around it is
        // clear but for opaque dots.
        std::vector<std::uint8_t> texels(std::size_t(pw) * std::size_t(ph) * 4, 0);
        auto texel = [&](int x, int y) {
            return texels.data() + (std::size_t(y) * std::size_t(pw) + std::size_t(x)) * 4;
        };
        for (int y = 0; y < ph; ++y) {
            for (int x = 0; x < pw; ++x) {
                const bool frame = x < border || x >= pw - border || y < border || y >= ph - border;
                if (frame && (x / (2 * s) + y / (2 * s)) % 3 != 0)
                    continue;
                std::uint8_t* t = texel(x, y);
                t[0] = std::uint8_t(x * 7);
                t[1] = std::uint8_t(y * 5);
                t[2] = std::uint8_t(x + y);
                t[3] = 255;
            }
        }
        auto picture = Image::fromPremultiplied(pw, ph, texels, float(s));
        ASSERT_TRUE(picture);
        auto root = std::make_shared<View>(Rect(0, 0, 480, 320));
        root->setBackgroundColor(Color(0.2f, 0.4f, 0.6f));
        auto holder = std::make_shared<View>(c.clipped ? Rect(0, 0, clipRight, 320) : Rect(0, 0, 480, 320));
        holder->setClipsToBounds(c.clipped);
        auto view = std::make_shared<ImageView>(picture);
        view->setFrame(placed);
        view->setAlpha(c.alpha);
        holder->addSubview(view);
        root->addSubview(holder);

        const int w = 480 * s, h = 320 * s;
        test::StencilFramebuffer target(w, h);
        ASSERT_TRUE(target.complete());
        Compositor compositor;
        compositor.render(*root, w, h);
        std::vector<std::uint8_t> frame(std::size_t(w) * std::size_t(h) * 4);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
        auto at = [&](int x, int y) { // from the top left
            const std::uint8_t* p =
                frame.data() + (std::size_t(h - 1 - y) * std::size_t(w) + std::size_t(x)) * 4;
            return std::array<int, 4>{p[0], p[1], p[2], p[3]};
        };
        const std::array<int, 4> background = at(0, 0);
        int wrong = 0;
        for (int y = 0; y < ph; ++y) {
            for (int x = 0; x < pw; ++x) {
                const int fx = int(placed.x()) * s + x, fy = int(placed.y()) * s + y;
                const std::uint8_t* t = texel(x, y);
                std::array<int, 4> expected = background;
                int tolerance = 0;
                if (t[3] == 255 && !(c.clipped && fx >= int(clipRight) * s)) {
                    for (int k = 0; k < 4; ++k)
                        expected[std::size_t(k)] =
                            int(std::lround(t[k] * c.alpha + background[std::size_t(k)] * (1 - c.alpha)));
                    tolerance = c.alpha < 1 ? 2 : 0;
                }
                if (!test::pixelNear(at(fx, fy), expected, tolerance) && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << " of the picture: " << at(fx, fy)[0] << " "
                                  << at(fx, fy)[1] << " " << at(fx, fy)[2] << " " << at(fx, fy)[3]
                                  << ", wanted " << expected[0] << " " << expected[1] << " " << expected[2]
                                  << " " << expected[3];
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Quads the scissor box cuts away whole are left out. The box is whole pixels rounded out from the
// clip, so a view starting beyond a clip's fractional edge may still own the pixel that edge cuts into,
// and one beyond the rounded edge owns none: both at the right and bottom edges, in a frame drawn to
// the screen and in a snapshot (drawn bottom row first), at one and two pixels a point.
TEST_F(RenderTest, AViewJustBeyondAClipsFractionalEdgeDrawsWhereTheScissorLetsIt) {
    struct Case {
        const char* name;
        int scale;
        bool snapshot;
    };
    const Case cases[] = {{"frame", 1, false},
                          {"frame, two pixels a point", 2, false},
                          {"snapshot", 1, true},
                          {"snapshot, two pixels a point", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int s = c.scale;
        auto root = std::make_shared<View>(Rect(0, 0, 480, 320));
        root->setBackgroundColor(Color(0, 0, 1));
        // The clip ends a quarter pixel into pixel 100 (and 60): a pixel's centre decides, so pixel 100
        // (60) shows what lies beyond the clip's edge there, and pixel 101 (61) nothing.
        auto clip = std::make_shared<View>(Rect(0, 0, 100.25f / float(s), 60.25f / float(s)));
        clip->setClipsToBounds(true);
        auto right = std::make_shared<View>(Rect(100.4f / float(s), 0, 20, 20));
        right->setBackgroundColor(Color::red());
        auto below = std::make_shared<View>(Rect(0, 60.4f / float(s), 20, 20));
        below->setBackgroundColor(Color(0, 1, 0));
        auto beyond = std::make_shared<View>(Rect(101.2f / float(s), 30 / float(s), 20, 20));
        beyond->setBackgroundColor(Color(1, 1, 0));
        clip->addSubview(right);
        clip->addSubview(below);
        clip->addSubview(beyond);
        root->addSubview(clip);
        Compositor compositor;
        std::function<std::array<int, 4>(int, int)> at; // pixels from the top left
        Image::Ptr image;
        std::vector<std::uint8_t> frame;
        test::StencilFramebuffer target(480 * s, 320 * s);
        ASSERT_TRUE(target.complete());
        if (c.snapshot) {
            image = compositor.snapshot(*root, {480, 320}, s);
            ASSERT_TRUE(image);
            at = [&](int x, int y) {
                const std::uint8_t* p =
                    &image->pixels()[(std::size_t(y) * std::size_t(480 * s) + std::size_t(x)) * 4];
                return std::array<int, 4>{p[0], p[1], p[2], p[3]};
            };
        } else {
            compositor.render(*root, 480 * s, 320 * s);
            frame.resize(std::size_t(480 * s) * std::size_t(320 * s) * 4);
            glReadPixels(0, 0, 480 * s, 320 * s, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
            at = [&](int x, int y) {
                const std::uint8_t* p =
                    &frame[(std::size_t(320 * s - 1 - y) * std::size_t(480 * s) + std::size_t(x)) * 4];
                return std::array<int, 4>{p[0], p[1], p[2], p[3]};
            };
        }
        const std::array<int, 4> red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
        EXPECT_EQ(at(100, 5), red) << "the pixel the clip's right edge cuts into";
        EXPECT_EQ(at(101, 5), blue);
        EXPECT_EQ(at(5, 60), green) << "the pixel the clip's bottom edge cuts into";
        EXPECT_EQ(at(5, 61), blue);
        EXPECT_EQ(at(101, 35), blue) << "nothing beyond the rounded edge";
    }
}
