#include "platform/ui/canvas.h"
#include "shell/kit/badge_view.h"
#include "shell/kit/glowing_text_view.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

namespace ui = platform::ui;

TEST(BadgeView, ExtraSizeAndBodyInsetTable) {
    struct Case {
        float blur;
        ui::Size shadow;
        float stroke;
        ui::Size extra;
        ui::Point inset;
    } cases[] = {
        {10, {0, 4}, 4, {10, 23}, {5, 4}},   // the standard badge
        {10, {0, 0}, 4, {10, 14}, {5, 9}},   // no shadow offset: blur on both sides
        {10, {3, -2}, 4, {18, 17}, {0, 21}}, // offsets right and up
        {10, {-3, 0}, 2, {12, 12}, {18, 7}}, // the offset itself, not its size, counts in the width
        {5, {0, 4}, 4, {6, 17}, {3, 4}},     // 2.5 rounds away from zero
        {0, {0, 0}, 0, {0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.blur << " (" << c.shadow.width << ", " << c.shadow.height << ") "
                                        << c.stroke);
        EXPECT_EQ(BadgeView::additionalSize(c.blur, c.shadow, c.stroke), c.extra);
        EXPECT_EQ(BadgeView::bodyInset(c.blur, c.shadow, c.stroke), c.inset);
    }
}

TEST(BadgeView, SizeTable) {
    struct Case {
        ui::Size text;
        ui::Size badge;
    } cases[] = {
        {{0, 0}, {34, 47}},    // never smaller than a circle of the corner radius
        {{9.5f, 20}, {34, 47}}, // one digit
        {{19, 20}, {41, 47}},  // two digits widen it
        {{40, 30}, {62, 53}},  // a tall text grows it downwards
    };
    for (const auto& c : cases)
        EXPECT_EQ(BadgeView::badgeSize(c.text, 12, {10, 23}), c.badge) << c.text.width << " × " << c.text.height;
}

TEST(BadgeView, ResizesAroundItsCentreWhenTheTextChanges) {
    auto badge = BadgeView::standardBadgeWithText("1");
    EXPECT_GE(badge->frame().width(), 34);
    EXPECT_GE(badge->frame().height(), 47);
    badge->setCenter({100, 85});
    badge->setText("12");
    EXPECT_EQ(badge->center(), (ui::Point{100, 85}));
    ui::Size text = badge->font().sizeOfLine("12");
    EXPECT_FLOAT_EQ(badge->frame().width(), std::max(24.f, text.width + 12) + 10);
    EXPECT_FLOAT_EQ(badge->frame().height(), std::max(24.f, text.height) + 23);
    badge->setText("123");
    EXPECT_GT(badge->frame().width(), BadgeView::standardBadgeWithText("12")->frame().width());
    EXPECT_EQ(badge->center(), (ui::Point{100, 85}));
}

TEST(BadgeView, DrawsARedBodyUnderItsShadowAndAWhiteStroke) {
    auto badge = BadgeView::standardBadgeWithText("7");
    ui::Size size = badge->bounds().size;
    ui::Canvas canvas(size);
    badge->drawRect(canvas, ui::Rect(0, 0, size.width, size.height));
    auto image = canvas.makeImage();
    ASSERT_TRUE(image);
    auto px = [&](int x, int y) { return &image->pixels()[std::size_t(y * image->width() + x) * 4]; };
    // Body (5, 4) to (29, 28): red low down in the body, white on the stroke, shadow below it.
    const std::uint8_t* body = px(10, 20);
    EXPECT_GT(body[0], 200);
    EXPECT_LT(body[1], 60);
    const std::uint8_t* stroke = px(17, 4);
    EXPECT_GT(stroke[1], 200);
    EXPECT_GT(px(17, 34)[3], 20); // the shadow falls 4 points below the body
    EXPECT_EQ(px(0, 0)[3], 0);
}

TEST(GlowingTextView, EmptyTextDrawsNothingAndNewTextRedraws) {
    GlowingTextView view(ui::Rect(0, 0, 52, 28), ui::Font::named("TimesNewRomanPS-BoldMT", 28));
    EXPECT_FALSE(view.isUserInteractionEnabled());
    EXPECT_EQ(view.blur(), 5);
    ui::Canvas empty({52, 28});
    view.drawRect(empty, view.bounds());
    EXPECT_TRUE(empty.isUntouched());
    view.clearNeedsDisplay();
    view.setText("42");
    EXPECT_TRUE(view.needsDisplay());
    ui::Canvas drawn({52, 28});
    view.drawRect(drawn, view.bounds());
    EXPECT_FALSE(drawn.isUntouched());
    view.clearNeedsDisplay();
    view.setBlur(8); // takes effect at the next redraw only
    EXPECT_FALSE(view.needsDisplay());
}

} // namespace
