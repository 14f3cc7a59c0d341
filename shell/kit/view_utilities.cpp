/*
 * Gives the menus their shared look and click, and holds small lookups over views, screens and
 * string tables. The styles build on each other: the button style runs the label style over the
 * button's labels and then attaches the click, and the board style starts from the menu style and
 * overrides part of it. A click takes its source straight from the sound manager and adjusts it,
 * whereas a screen sound is only handed on as a request.
 */
#include "shell/kit/view_utilities.h"

#include "media/sound/sound_mgr.h"
#include "media/sound/sound_requests.h"
#include "media/sound/sound_source.h"
#include "platform/checked_format.h"
#include "platform/ui/application.h"
#include "platform/ui/compositor.h"
#include "platform/ui/navigation_controller.h"


namespace ui = platform::ui;

namespace {
/// Identifies the click action among a button's targets, so that styling a button twice still clicks once.
const char kClickSoundTarget = 0;
/// More keys than any table holds: a format whose keys repeat cannot loop for ever.
constexpr int kMaxLocalizedSeries = 10000;
} // namespace

ui::Font menuFontOfSize(float size) {
    return ui::Font::named("TimesNewRomanPS-BoldMT", size);
}

void setMenuDefaults(ui::Label& label) {
    label.setBackgroundColor(ui::Color::clear());
    label.setTextColor(ui::Color::white());
    label.setShadowColor(ui::Color::black());
    label.setShadowOffset({2, 2});
    label.setHighlightedTextColor(ui::Color::gray());
    label.setAdjustsFontSizeToFitWidth(true);
    label.setBaselineAdjustment(ui::BaselineAdjustment::AlignCenters);
}

ui::Color boardInkColor() {
    return {0.24f, 0.15f, 0.08f, 1};
}

// The menu defaults must come first: they set the text colour and shadow too, and would overwrite
// the board's values if applied last.
void setBoardLabelDefaults(ui::Label& label) {
    setMenuDefaults(label);
    label.setTextColor(boardInkColor());
    label.setShadowColor(ui::Color::white(1, 0.55f));
    label.setShadowOffset({0, 1});
}

void setButtonDefaultsWithBackground(ui::Button& button, ui::Image::Ptr background, const ui::Font& font) {
    button.titleLabel()->setFont(font);
    button.setBackgroundImage(std::move(background), ui::ControlState::Normal);
    button.setTitleColor(ui::Color::gray(), ui::ControlState::Highlighted);
    button.setTitleShadowColor(ui::Color::black(), ui::ControlState::Normal);
    // Only direct subviews are visited, so a label nested deeper inside the button keeps its own
    // style.
    for (const auto& sub : button.subviews())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(sub))
            setMenuDefaults(*label);
    enableClickSound(button);
}

void enableClickSound(ui::Button& button) {
    // The address of kClickSoundTarget serves as the key, so this takes off the earlier click
    // action and leaves targets registered under other keys alone.
    button.removeTarget(&kClickSoundTarget, ui::ControlEventTouchUpInside);
    button.addTarget(&kClickSoundTarget, [](ui::Control&) { playClickSound(); }, ui::ControlEventTouchUpInside);
}

void playClickSound() {
    sound::SoundSource* source = sound::SoundMgr::playSound(kClickSoundPath, false, true);
    if (source == nullptr)
        return;
    // The game moves the listener with the camera; a source left at the origin would be heard from
    // wherever the level's camera last was. At the listener it is heard unattenuated.
    source->setPosition(sound::SoundMgr::listenerPosition());
    source->setVolume(0.8f);
}

void playScreenSound(const char* path) {
    // The game's own sound: it plays from a data folder installed with links out of it.
    sound::requestGameSound(path);
}

std::shared_ptr<ui::Label> findLabel(const ui::View& view) {
    for (const auto& sub : view.subviews())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(sub))
            return label;
    return nullptr;
}

// The whole stack is searched, not just its top, so a menu pushed over the game still counts as in
// game. A controller outside any navigation stack is judged by its own type alone.
bool isInGame(const ui::ViewController& controller) {
    const ui::NavigationController* navigation = controller.navigationController();
    if (navigation == nullptr)
        return dynamic_cast<const InGameScreen*>(&controller) != nullptr;
    for (const auto& c : navigation->viewControllers())
        if (dynamic_cast<const InGameScreen*>(c.get()) != nullptr)
            return true;
    return false;
}

ui::Image::Ptr getScreenshot(ui::ViewController& controller) {
    auto view = controller.view();
    ui::Size size = view->bounds().size;
    // The running application's compositor is used when there is one; otherwise a temporary one is
    // made for this single picture.
    if (ui::Application* app = ui::Application::shared())
        return app->compositor().snapshot(*view, size);
    ui::Compositor compositor;
    return compositor.snapshot(*view, size);
}

std::vector<std::string> arrayOfLocalizedStringsWithFormat(const platform::StringsBundle& bundle,
                                                           const std::string& format) {
    std::vector<std::string> texts;
    // This check has to precede the loop, which dereferences the result of formatChecked without
    // testing it.
    if (!platform::formatMatches(format, {platform::FormatArg::Kind::Integer}))
        return texts;
    // A lookup that returns the key itself counts as missing and ends the series. With texts for
    // "Credits 1", "Credits 2" and "Credits 4", the loop stops at 3 and returns two texts; the one
    // after the gap is not reached.
    for (int i = 1; i <= kMaxLocalizedSeries; ++i) {
        std::string key = *platform::formatChecked(format, {i});
        std::string text = bundle.localizedString(key);
        if (text == key)
            break;
        texts.push_back(std::move(text));
    }
    return texts;
}

std::vector<std::string> arrayOfLocalizedStringsWithFormat(const std::string& format) {
    return arrayOfLocalizedStringsWithFormat(platform::mainStringsBundle(), format);
}
