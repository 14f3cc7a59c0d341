/*
 * Builds the credits' labels from a vertical position, a font and text. The font is measured
 * before a label is made, because the frame's height comes from the text; the caller can then
 * stack the next entry at the bottom of the last. The builders finish with the same colours and
 * shadow from setCreditsDefaults.
 */
#include "menus/about/about_labels.h"

#include "menus/about/underline_label.h"

namespace ui = platform::ui;

namespace {
constexpr float kCreditsWidth = 282;
constexpr float kRoleWidth = 136;
// Leaves 10 points after the role column, which ends at 136; the names column ends at 146 + 136 =
// 282, the credits' width.
constexpr float kNamesLeft = 146;
constexpr float kRowWidth = 400;

// The bounds are far larger than a credits text, so long lines are measured without wrapping.
float textHeight(const ui::Font& font, const std::string& text) {
    return font.sizeOfText(text, {99999, 99999}).height;
}

// Adds up lines measured one by one: three lines of 17 points give 51, an empty list gives 0.
float linesHeight(const ui::Font& font, const std::vector<std::string>& lines) {
    float height = 0;
    for (const std::string& line : lines)
        height += textHeight(font, line);
    return height;
}

// The last line gets a newline too: "A" and "B" become "A\nB\n". The labels take their line count
// from the vector, here 2, not from the newlines.
std::string linesText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}
} // namespace

void setCreditsDefaults(ui::Label& label) {
    label.setBackgroundColor(ui::Color::clear());
    label.setOpaque(false);
    label.setTextColor(ui::Color::white());
    label.setShadowColor(ui::Color::black());
    label.setShadowOffset({0, 2});
}

std::shared_ptr<ui::Label> centeredLabel(float y, const ui::Font& font, const std::string& text, bool underlined) {
    // Measured with the same font that is set below; a different one would make the frame too tall
    // or too short.
    const ui::Rect frame(0, y, kCreditsWidth, textHeight(font, text));
    std::shared_ptr<ui::Label> label =
        underlined ? std::make_shared<UnderlineLabel>(frame) : std::make_shared<ui::Label>(frame);
    label->setFont(font);
    label->setText(text);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setBaselineAdjustment(ui::BaselineAdjustment::AlignCenters);
    setCreditsDefaults(*label);
    return label;
}

std::shared_ptr<ui::View> justifiedLabel(float y, const ui::Font& font, const std::string& role,
                                         const std::vector<std::string>& names) {
    const float height = linesHeight(font, names);
    auto row = std::make_shared<ui::View>(ui::Rect(0, y, kRowWidth, height));
    row->setBackgroundColor(ui::Color::clear());
    row->setOpaque(false);

    // Only as tall as the role itself and placed at the row's top, so the role stands beside the
    // first name, however many names follow.
    auto roleLabel = std::make_shared<ui::Label>(ui::Rect(0, 0, kRoleWidth, textHeight(font, role)));
    roleLabel->setFont(font);
    roleLabel->setText(role);
    roleLabel->setTextAlignment(ui::TextAlignment::Right);
    roleLabel->setBaselineAdjustment(ui::BaselineAdjustment::None);
    setCreditsDefaults(*roleLabel);
    row->addSubview(roleLabel);

    auto namesLabel = std::make_shared<ui::Label>(ui::Rect(kNamesLeft, 0, kRoleWidth, height));
    namesLabel->setFont(font);
    namesLabel->setNumberOfLines(int(names.size()));
    namesLabel->setText(linesText(names));
    namesLabel->setTextAlignment(ui::TextAlignment::Left);
    namesLabel->setBaselineAdjustment(ui::BaselineAdjustment::AlignBaselines);
    setCreditsDefaults(*namesLabel);
    row->addSubview(namesLabel);
    return row;
}

std::shared_ptr<ui::Label> centeredMultiLabel(float y, const ui::Font& font, const std::vector<std::string>& lines) {
    auto label = std::make_shared<ui::Label>(ui::Rect(0, y, kCreditsWidth, linesHeight(font, lines)));
    label->setFont(font);
    label->setNumberOfLines(int(lines.size()));
    label->setText(linesText(lines));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setBaselineAdjustment(ui::BaselineAdjustment::None);
    setCreditsDefaults(*label);
    return label;
}
