/*
 * Checks the geometry and hierarchy of views, then the classes built on them: labels and their
 * fonts, buttons and image views. Many tests need no window and work on bare objects, calling
 * layoutSubviews themselves where a layout is needed. Expected numbers are worked out by hand from
 * frames, insets and transforms, with tolerances where a rotation, a division or font measuring
 * brings in fractions.
 */
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/window.h"
#include "support/ui_fixture.h"

#include <cmath>

using namespace platform::ui;

namespace {

class ViewTest : public ui_test::UiFixture {};

TEST_F(ViewTest, FrameCenterBoundsAndTransform) {
    View v(Rect(10, 20, 100, 50));
    // The centre is the origin plus half the size: 10 + 50 and 20 + 25.
    EXPECT_EQ(v.center(), (Point{60, 45}));
    EXPECT_EQ(v.bounds(), Rect(0, 0, 100, 50));
    v.setCenter({240, 160});
    EXPECT_EQ(v.frame(), Rect(190, 135, 100, 50));
    // Scaling works about the centre, which stays at (240, 160), so the doubled box starts at 240
    // - 100 and 160 - 50.
    v.setTransform(AffineTransform::scale(2, 2));
    EXPECT_EQ(v.frame(), Rect(140, 110, 200, 100)); // the frame is the transformed box
    // A new transform replaces the old one. The quarter turn applies to the original 100 by 50,
    // giving 50 by 100; if the scale were kept it would be 100 by 200.
    v.setTransform(AffineTransform::rotation(float(M_PI / 2)));
    Rect f = v.frame();
    EXPECT_NEAR(f.width(), 50, 1e-3);
    EXPECT_NEAR(f.height(), 100, 1e-3);
}

TEST_F(ViewTest, ConvertPointThroughOffsetsTransformsAndScrolledBounds) {
    auto window = std::make_shared<Window>();
    auto a = std::make_shared<View>(Rect(100, 50, 200, 200));
    auto b = std::make_shared<View>(Rect(10, 10, 50, 50));
    window->addSubview(a);
    a->addSubview(b);
    // A null view means the window's coordinates, so the offsets of both views add up: 100 + 10
    // and 50 + 10.
    EXPECT_EQ(b->convertPointToView({0, 0}, nullptr), (Point{110, 60}));
    EXPECT_EQ(a->convertPointFromView({110, 60}, nullptr), (Point{10, 10}));
    // Moving a's bounds origin (a scroll) moves its content the other way.
    Rect bounds = a->bounds();
    bounds.origin = {0, 30};
    // The scroll by 30 is taken off the child's position: 50 + 10 - 30 = 30.
    a->setBounds(bounds);
    EXPECT_EQ(b->convertPointToView({0, 0}, nullptr), (Point{110, 30}));
    // A half turn of a about its centre.
    a->setTransform(AffineTransform::rotation(float(M_PI)));
    // The centre of a is at (200, 150) in the window. A half turn about it carries (110, 30) to
    // (400 - 110, 300 - 30).
    Point p = b->convertPointToView({0, 0}, nullptr);
    EXPECT_NEAR(p.x, 290, 1e-3);
    EXPECT_NEAR(p.y, 270, 1e-3); // about the centre of the scrolled bounds
    // Converting to the direct parent involves only b's own position, so the scroll and half turn
    // of a leave the result equal to b's frame.
    EXPECT_EQ(b->convertRectToView(b->bounds(), a.get()), b->frame());
}

TEST_F(ViewTest, SubviewOrderTagsAndWindowMoves) {
    struct Watch : View {
        int moves = 0;
        void didMoveToWindow() override { ++moves; }
    };
    auto window = std::make_shared<Window>();
    auto root = std::make_shared<View>(Rect(0, 0, 480, 320));
    auto a = std::make_shared<Watch>(), b = std::make_shared<Watch>(), c = std::make_shared<Watch>();
    a->setTag(1);
    b->setTag(2);
    c->setTag(3);
    root->addSubview(a);
    root->addSubview(b);
    b->addSubview(c);
    EXPECT_EQ(c->moves, 0);
    window->addSubview(root);
    EXPECT_EQ(c->window(), window.get());
    // Only root was added to the window, so the callback has to travel down through b to reach c.
    EXPECT_EQ(c->moves, 1);
    EXPECT_EQ(root->viewWithTag(3), c);
    EXPECT_EQ(window->viewWithTag(7), nullptr);
    root->sendSubviewToBack(b.get());
    EXPECT_EQ(root->subviews().front(), b);
    root->bringSubviewToFront(b.get());
    EXPECT_EQ(root->subviews().back(), b);
    auto d = std::make_shared<View>();
    // The order is now a, b, so going in just below a puts d first.
    root->insertSubviewBelow(d, a.get());
    EXPECT_EQ(root->subviews().front(), d);
    // Adding a view that already has a superview moves it. Both places are in the same window, so
    // the count stays at 1, while leaving the window with root further down raises it to 2.
    a->addSubview(c); // moving inside the window keeps it in the window
    EXPECT_EQ(c->superview(), a.get());
    EXPECT_EQ(c->moves, 1);
    root->removeFromSuperview();
    EXPECT_EQ(c->window(), nullptr);
    EXPECT_EQ(c->moves, 2);
}

TEST_F(ViewTest, AutoresizingSharesTheChange) {
    struct Case {
        unsigned mask;
        Rect expected;
    };
    // A 100×50 view at (100, 100) in a 400×300 superview that grows to 600×400.
    const Case cases[] = {
        {AutoresizingNone, Rect(100, 100, 100, 50)},
        {FlexibleWidth, Rect(100, 100, 300, 50)},
        {FlexibleLeftMargin | FlexibleTopMargin, Rect(300, 200, 100, 50)},
        {FlexibleLeftMargin | FlexibleRightMargin, Rect(100 + 200 * 100.f / 300, 100, 100, 50)},
        {FlexibleWidth | FlexibleHeight, Rect(100, 100, 300, 150)},
    };
    for (const auto& c : cases) {
        auto parent = std::make_shared<View>(Rect(0, 0, 400, 300));
        auto child = std::make_shared<View>(Rect(100, 100, 100, 50));
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        // The child must already be in the superview at this point, since it is this change of
        // size that adjusts it.
        parent->setFrame(Rect(0, 0, 600, 400));
        Rect f = child->frame();
        EXPECT_NEAR(f.x(), c.expected.x(), 1e-3) << c.mask;
        EXPECT_NEAR(f.y(), c.expected.y(), 1e-3) << c.mask;
        EXPECT_NEAR(f.width(), c.expected.width(), 1e-3) << c.mask;
        EXPECT_NEAR(f.height(), c.expected.height(), 1e-3) << c.mask;
    }
}

TEST_F(ViewTest, LabelShrinksToFitAndMeasures) {
    Label label(Rect(0, 0, 100, 30));
    label.setFont(Font::named("TimesNewRomanPS-BoldMT", 24));
    label.setText("A rather long title");
    // Until shrinking is turned on the font keeps its size, even though the title is too wide for
    // the label.
    EXPECT_EQ(label.drawnFontSize(), 24);
    label.setAdjustsFontSizeToFitWidth(true);
    label.setMinimumFontSize(8);
    float shrunk = label.drawnFontSize();
    EXPECT_LT(shrunk, 24);
    EXPECT_GE(shrunk, 8);
    EXPECT_LE(label.font().withSize(shrunk).sizeOfLine(label.text()).width, 100);
    Size fit = label.sizeThatFits({0, 0});
    EXPECT_LE(fit.width, 101);
    // Unknown font names fall back to the system font rather than to nothing.
    EXPECT_TRUE(Font::named("NoSuchFont-Anywhere", 12).isValid());
    Font f = Font::systemFont(14);
    // A line limit of 0 means as many lines as the text needs; the call further down passes 1 and
    // gets a single shortened line.
    auto lines = f.layout("one two three four five six seven", 80, LineBreakMode::WordWrap, 0);
    EXPECT_GT(lines.size(), 2u);
    for (auto& l : lines)
        EXPECT_LE(f.sizeOfLine(l).width, 80);
    auto cut = f.layout("one two three four five six seven", 80, LineBreakMode::TruncateTail, 1);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_LE(f.sizeOfLine(cut[0]).width, 80);
    // The three bytes are the UTF-8 form of the ellipsis character.
    EXPECT_NE(cut[0].find("\xE2\x80\xA6"), std::string::npos);
}

// A single line hundreds of kilobytes long once kept the main thread truncating it for minutes, one
// character at a time: truncation now tries only what could fit the width.
TEST_F(ViewTest, TruncatingAHugeLineLooksOnlyAtWhatFits) {
    Font f = Font::systemFont(14);
    std::string huge;
    // Each word takes 7 bytes, as é needs two, so the line grows to 280,000 bytes.
    for (int i = 0; i < 40000; ++i)
        huge += "Room\xC3\xA9 ";
    for (LineBreakMode mode : {LineBreakMode::TruncateTail, LineBreakMode::TruncateHead, LineBreakMode::TruncateMiddle}) {
        auto cut = f.layout(huge, 200, mode, 1);
        ASSERT_EQ(cut.size(), 1u);
        EXPECT_LE(f.sizeOfLine(cut[0]).width, 200);
        // A lone ellipsis would pass the other checks, so this lower bound makes sure real text is
        // kept around it.
        EXPECT_GT(f.sizeOfLine(cut[0]).width, 100) << "the line is filled, not emptied";
        EXPECT_NE(cut[0].find("\xE2\x80\xA6"), std::string::npos);
    }
    // 20,000 is 7 × 2857 + 1, so the cut falls just after an "R" and splits no é.
    auto wrapped = f.layout(huge.substr(0, 20000), 200, LineBreakMode::CharacterWrap, 0);
    EXPECT_GT(wrapped.size(), 10u);
}

TEST_F(ViewTest, ButtonStatesFallBackToNormal) {
    Button button(Rect(0, 0, 181, 58));
    button.setTitle("MM Options", ControlState::Normal);
    button.setTitleColor(Color::white(), ControlState::Normal);
    button.setTitleColor(Color::gray(), ControlState::Highlighted);
    EXPECT_EQ(button.titleLabel()->text(), "MM Options");
    button.setHighlighted(true);
    EXPECT_EQ(button.titleLabel()->textColor(), Color::gray());
    EXPECT_EQ(button.currentTitle(), "MM Options"); // no highlighted title: the normal one
    // The highlight goes off first, so that the state compared below is Disabled alone.
    button.setHighlighted(false);
    button.setEnabled(false);
    EXPECT_EQ(button.state(), ControlState::Disabled);
    EXPECT_EQ(button.titleLabel()->textColor(), Color::white());
    // Title insets place the label inside the button.
    button.setTitleEdgeInsets({15, 19, 18, 25});
    button.layoutSubviews();
    EXPECT_EQ(button.titleLabel()->frame(), Rect(19, 15, 181 - 19 - 25, 58 - 15 - 18));
}

TEST_F(ViewTest, AButtonTitleWrappedOntoMoreLinesThanItsAreaHoldsKeepsThemAllCentred) {
    Button button(Rect(0, 0, 116, 83));
    button.titleLabel()->setFont(Font::named("TimesNewRomanPS-BoldMT", 24));
    button.titleLabel()->setNumberOfLines(2);
    button.titleLabel()->setLineBreakMode(LineBreakMode::WordWrap);
    button.setTitle("Main Menu", ControlState::Normal);
    button.setTitleEdgeInsets({16, 19, 21, 25});
    button.layoutSubviews();
    // The title area is 72 by 46. The label may grow taller than this to hold both lines, but must
    // do so evenly above and below, with its left edge and width unchanged.
    const Rect area(19, 16, 116 - 19 - 25, 83 - 16 - 21);
    const Rect label = button.titleLabel()->frame();
    EXPECT_GE(label.height(), 2 * button.titleLabel()->font().lineHeight() - 0.5f);
    EXPECT_FLOAT_EQ(label.midY(), area.midY());
    EXPECT_FLOAT_EQ(label.x(), area.x());
    EXPECT_FLOAT_EQ(label.width(), area.width());
    // Measuring again at the label's own size must give the same height, which shows that the
    // frame is just tall enough for the wrapped text.
    EXPECT_EQ(button.titleLabel()->sizeThatFits(label.size).height, label.height()) << "both lines drawn";
}

TEST_F(ViewTest, ImageViewsTakeNoTouchesAndSizeToTheirImage) {
    // The buffer holds four bytes for each of the 600 pixels.
    auto image = Image::fromPremultiplied(30, 20, std::vector<std::uint8_t>(30 * 20 * 4, 255));
    ImageView view(image);
    EXPECT_EQ(view.frame(), Rect(0, 0, 30, 20));
    EXPECT_FALSE(view.isUserInteractionEnabled());
    // The crop asks for 10 columns from 25 on, but the image ends at 30, so only 5 are left.
    EXPECT_EQ(image->crop(Rect(25, 15, 10, 10))->width(), 5);
    auto caps = image->stretchable(10, 5);
    // The caps leave a single pixel to stretch: the right one is 30 - 10 - 1 = 19 and the bottom
    // one 20 - 5 - 1 = 14.
    EXPECT_EQ(caps->capInsets(), (EdgeInsets{5, 10, 14, 19}));
}

} // namespace
