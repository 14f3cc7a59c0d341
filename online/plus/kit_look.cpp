/*
 * Gives the kit's screens one look: their images, fonts, colours and ready-made labels and
 * buttons. The paragraph is built from the label and changes only how long text is fitted, so a
 * change to the label's colour or shadow reaches both.
 */
#include "online/plus/kit_look.h"

#include "shell/kit/asset_provider.h"

namespace plus {

using namespace platform::ui;

// The name is a bare file name: "button" loads "img/plus/button.png". The result can be null,
// which callers have to check.
Image::Ptr kitImage(const std::string& name) {
    return AssetProvider::assetProvider().imageAtPath("img/plus/" + name + ".png");
}

Font kitFont(float size) {
    return Font::systemFont(size);
}

Font kitBoldFont(float size) {
    return Font::boldSystemFont(size);
}

Color kitTextColor() {
    return Color(0.984f, 0.945f, 0.863f, 1); // cream
}

Color kitDimTextColor() {
    return Color(0.81f, 0.93f, 0.96f, 0.85f); // pale ice
}

Color kitErrorColor() {
    return Color(1.0f, 0.72f, 0.45f, 1); // warm orange, readable on teal
}

// One line of text that shrinks to fit the frame, down to size 9.
std::shared_ptr<Label> makeKitLabel(const Rect& frame, const std::string& text, const Font& font) {
    auto label = std::make_shared<Label>(frame);
    label->setBackgroundColor(Color::clear());
    label->setFont(font);
    label->setTextColor(kitTextColor());
    label->setText(text);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumFontSize(9);
    label->setShadowColor(Color(0, 0, 0, 0.45f));
    label->setShadowOffset({0, 1});
    return label;
}

// Shrinking is switched off again because this text wraps at words over `lines` lines and keeps
// its font size.
std::shared_ptr<Label> makeKitParagraph(const Rect& frame, const std::string& text, const Font& font, int lines) {
    auto label = makeKitLabel(frame, text, font);
    label->setAdjustsFontSizeToFitWidth(false);
    label->setNumberOfLines(lines);
    label->setLineBreakMode(LineBreakMode::WordWrap);
    return label;
}

std::shared_ptr<Button> makeKitButton(const Rect& frame, const std::string& title) {
    auto button = std::make_shared<Button>(frame);
    // Without the image the button simply has no plate; its title still shows.
    if (auto plate = kitImage("button"))
        button->setBackgroundImage(plate->stretchable(12, 12), ControlState::Normal);
    if (auto plate = kitImage("button_selected"))
        button->setBackgroundImage(plate->stretchable(12, 12), ControlState::Selected);
    button->setTitle(title, ControlState::Normal);
    button->setTitleColor(Color::white(), ControlState::Normal);
    button->setTitleColor(Color(1, 1, 1, 0.4f), ControlState::Disabled);
    // Dark, where the normal title is white, to go with the selected plate.
    button->setTitleColor(Color(0.2f, 0.15f, 0.1f, 1), ControlState::Selected);
    // The title keeps clear of the plate's rim, shrinking rather than touching it.
    button->setTitleEdgeInsets({0, 8, 0, 8});
    // On a button 100 wide the insets leave 84 for the title, which starts at size 15 and shrinks
    // to 9 at the least.
    button->titleLabel()->setFont(kitBoldFont(15));
    button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    button->titleLabel()->setMinimumFontSize(9);
    return button;
}

} // namespace plus
