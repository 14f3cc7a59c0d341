#pragma once
// The look every menu shares: the menu font, label and button styles, the click sound, and helpers
// of buttons, screens and string tables.

#include "platform/localization.h"
#include "platform/ui/button.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"

#include <memory>
#include <string>
#include <vector>

/// The click every menu button makes.
inline constexpr const char* kClickSoundPath = "snd/click_button.wav";

/// The menu font "TimesNewRomanPS-BoldMT" at `size` points.
platform::ui::Font menuFontOfSize(float size);

/// Menu label style: clear background, white text with a black shadow at (2, 2), gray when
/// highlighted, shrinking to fit the width with centres aligned.
void setMenuDefaults(platform::ui::Label& label);
/// The menu defaults for a label set straight on the slide-in panel's light board, where white text
/// does not read: dark ink with a faint light edge below it, as if pressed into the board.
void setBoardLabelDefaults(platform::ui::Label& label);
/// The ink of labels on the panel's board.
platform::ui::Color boardInkColor();

/// Menu button style: the title in `font`, `background` as the normal background image, a gray title
/// when highlighted, a black title shadow, `setMenuDefaults` on every label directly inside the button,
/// then the click sound.
void setButtonDefaultsWithBackground(platform::ui::Button& button, platform::ui::Image::Ptr background,
                                     const platform::ui::Font& font);

/// The button plays the click sound on every touch up inside.
void enableClickSound(platform::ui::Button& button);
/// Plays the click sound once, at the listener, at gain 0.8. Nothing when no source is free.
void playClickSound();
/// Asks the sound manager to play a screen's enter or exit sound (a path under "snd/") once.
void playScreenSound(const char* path);

/// The first label directly inside the view (a button's own title label included), or null.
std::shared_ptr<platform::ui::Label> findLabel(const platform::ui::View& view);

/// Implemented by the game screen, so that `isInGame` can find it on a navigation stack.
class InGameScreen {
public:
    virtual ~InGameScreen() = default;
};

/// Whether a game screen is on the navigation stack of `controller` (a pause menu over the game: yes;
/// the main menu: no).
bool isInGame(const platform::ui::ViewController& controller);

/// A picture of the controller's view at its bounds size; null without a GL context.
platform::ui::Image::Ptr getScreenshot(platform::ui::ViewController& controller);

/// The texts of the keys `format` makes with 1, 2, 3, … ("Credits %d"), up to the first key without
/// a text of its own. `format` takes one integer; any other format gives nothing.
std::vector<std::string> arrayOfLocalizedStringsWithFormat(const platform::StringsBundle& bundle,
                                                           const std::string& format);
/// The same over the game's main table.
std::vector<std::string> arrayOfLocalizedStringsWithFormat(const std::string& format);
