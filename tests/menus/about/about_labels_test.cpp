// The credits' labels: their frames from their texts' sizes, and the underline's span.

#include "menus/about/about_labels.h"
#include "menus/about/underline_label.h"

#include <gtest/gtest.h>

namespace {

namespace ui = platform::ui;

// Expected sizes are measured with the same font the labels get, so the tests hold whatever its
// metrics are.
const ui::Font kFont = ui::Font::named("TimesNewRomanPS-BoldMT", 14);

float heightOf(const std::string& text) {
    // The huge box keeps the text from wrapping, so this is the height without a width limit.
    return kFont.sizeOfText(text, {99999, 99999}).height;
}

TEST(AboutLabelsTest, FramesFollowTheTexts) {
    // The last argument chooses the underlined kind of label.
    auto line = centeredLabel(40, kFont, "Vantrel Studios", true);
    EXPECT_EQ(line->frame(), ui::Rect(0, 40, 282, heightOf("Vantrel Studios")));
    EXPECT_TRUE(dynamic_cast<UnderlineLabel*>(line.get()));
    EXPECT_FALSE(dynamic_cast<UnderlineLabel*>(centeredLabel(0, kFont, "Zandoro 2", false).get()));
    EXPECT_EQ(line->textAlignment(), ui::TextAlignment::Center);
    EXPECT_EQ(line->shadowOffset(), (ui::Size{0, 2}));

    const std::vector<std::string> names{"Clementine Rowe", "Dario Pellegrini", "Hana Sorensen"};
    auto row = justifiedLabel(100, kFont, "Level Design:", names);
    const float height = heightOf(names[0]) + heightOf(names[1]) + heightOf(names[2]);
    EXPECT_EQ(row->frame(), ui::Rect(0, 100, 400, height));
    // Must stop the test on failure, since the two subviews are indexed next.
    ASSERT_EQ(row->subviews().size(), 2u);
    auto role = std::static_pointer_cast<ui::Label>(row->subviews()[0]);
    auto people = std::static_pointer_cast<ui::Label>(row->subviews()[1]);
    EXPECT_EQ(role->frame(), ui::Rect(0, 0, 136, heightOf("Level Design:")));
    EXPECT_EQ(role->textAlignment(), ui::TextAlignment::Right);
    // The names start 10 points after the role's 136, and 146 + 136 ends at 282, the width of the
    // centred labels, though the row's own frame is 400 wide.
    EXPECT_EQ(people->frame(), ui::Rect(146, 0, 136, height));
    EXPECT_EQ(people->numberOfLines(), 3);
    // Each name ends in a newline, the last one too, and that final one is not counted as a fourth
    // line.
    EXPECT_EQ(people->text(), "Clementine Rowe\nDario Pellegrini\nHana Sorensen\n");

    auto two = centeredMultiLabel(10, kFont, {"Zandoro 2 uses the", "Open Dynamics Engine"});
    EXPECT_EQ(two->frame(), ui::Rect(0, 10, 282, heightOf("Zandoro 2 uses the") + heightOf("Open Dynamics Engine")));
    EXPECT_EQ(two->numberOfLines(), 2);
}

TEST(AboutLabelsTest, TheUnderlineSpansTheTextCentredOrFromTheLeft) {
    UnderlineLabel label(ui::Rect(0, 0, 282, 20));
    label.setFont(kFont);
    label.setText("Vantrel Studios");
    const ui::Size text = kFont.sizeOfText("Vantrel Studios", {99999, 99999});
    label.setTextAlignment(ui::TextAlignment::Center);
    // The rectangle has no height: it is a line just under the text. A text 100 wide would start
    // at (282 - 100) / 2 = 91.
    EXPECT_EQ(label.underline(), ui::Rect((282 - text.width) / 2, text.height, text.width, 0));
    label.setTextAlignment(ui::TextAlignment::Left);
    EXPECT_EQ(label.underline(), ui::Rect(0, text.height, text.width, 0));
    // It draws: a line in the text colour across the span.
    label.setTextColor(ui::Color::white());
    ui::Canvas canvas(label.bounds().size);
    label.drawRect(canvas, label.bounds());
    // Shows only that something was painted, not where.
    EXPECT_FALSE(canvas.isUntouched());
}

} // namespace
