/*
 * Checks the helpers that style menu labels and buttons, carry a value on a button, tell whether a
 * controller belongs to a running game, and read a numbered series of localized strings. The
 * styling tests pass a plain control through a helper and read its properties back. The in-game
 * test builds a navigation stack and asks about it as it changes, and the series test loads a
 * strings table from a temporary folder.
 */
#include "platform/ui/navigation_controller.h"
#include "shell/kit/context_button.h"
#include "shell/kit/room_button.h"
#include "shell/kit/view_utilities.h"
#include "support/temp_dir.h"
#include "support/ui_fixture.h"

#include <gtest/gtest.h>

namespace {

namespace ui = platform::ui;

TEST(ViewUtilities, MenuLabelDefaults) {
    ui::Label label;
    setMenuDefaults(label);
    EXPECT_TRUE(label.backgroundColor().isClear());
    EXPECT_EQ(label.textColor(), ui::Color::white());
    EXPECT_EQ(label.shadowColor(), ui::Color::black());
    EXPECT_EQ(label.shadowOffset(), (ui::Size{2, 2}));
    EXPECT_EQ(label.highlightedTextColor(), ui::Color::gray());
    EXPECT_TRUE(label.adjustsFontSizeToFitWidth());
    EXPECT_EQ(label.baselineAdjustment(), ui::BaselineAdjustment::AlignCenters);
    EXPECT_EQ(menuFontOfSize(24).pointSize(), 24);
    EXPECT_TRUE(menuFontOfSize(24).isValid());
}

TEST(ViewUtilities, MenuButtonDefaults) {
    ui::Button button(ui::Rect(0, 0, 181, 58));
    auto extra = std::make_shared<ui::Label>();
    button.addSubview(extra);
    auto background = ui::Image::fromPremultiplied(1, 1, {0, 0, 0, 255});
    setButtonDefaultsWithBackground(button, background, menuFontOfSize(24));
    EXPECT_EQ(button.backgroundImageForState(ui::ControlState::Normal), background);
    EXPECT_EQ(button.titleColorForState(ui::ControlState::Highlighted), ui::Color::gray());
    EXPECT_EQ(button.titleLabel()->font().pointSize(), 24);
    EXPECT_EQ(extra->shadowOffset(), (ui::Size{2, 2})); // every label directly inside
    EXPECT_EQ(button.actionCount(ui::ControlEventTouchUpInside), 1);
    EXPECT_EQ(findLabel(button), button.titleLabel());
    EXPECT_EQ(findLabel(ui::View()), nullptr);
}

TEST(ViewUtilities, ButtonsThatCarryValues) {
    RoomButton room;
    room.setRoom(4);
    EXPECT_EQ(room.room(), 4u);
    ContextButton context;
    context.setContext(std::string("award"));
    EXPECT_EQ(std::any_cast<std::string>(context.context()), "award");
}

// The menu and pause controllers in the test are plain ones, so the InGameScreen base is what sets
// this one apart on the stack.
struct Game : ui::ViewController, InGameScreen {};

class IsInGameTest : public ui_test::UiFixture {};

TEST_F(IsInGameTest, PauseMenuOverTheGameIsInGameTheMainMenuIsNot) {
    auto menu = std::make_shared<ui::ViewController>();
    auto nav = std::make_shared<ui::NavigationController>(menu);
    EXPECT_FALSE(isInGame(*menu));
    auto game = std::make_shared<Game>();
    auto pause = std::make_shared<ui::ViewController>();
    nav->pushViewController(game, false);
    nav->pushViewController(pause, false);
    EXPECT_TRUE(isInGame(*pause));
    EXPECT_TRUE(isInGame(*menu)); // the same stack
    // Takes both game and pause off the stack. The same menu controller now gives the other
    // answer, so the result follows the stack as it is at the call.
    nav->popToRootViewController(false);
    EXPECT_FALSE(isInGame(*menu));
    // A controller that was never pushed has no stack to look through and counts as not in game.
    EXPECT_FALSE(isInGame(ui::ViewController()));
}

TEST(ViewUtilities, LocalizedSeriesStopsAtTheFirstKeyWithoutItsOwnText) {
    test::TempDir dir;
    // "Credits 3" maps to its own key, which counts as having no text, so the series ends at two
    // entries although "Credits 4" has text. "Thanks" has no entry for 1, where counting starts,
    // so its second entry is not found.
    dir.write("en.lproj/Localizable.strings", R"(
"Credits 1" = "Design";
"Credits 2" = "Code";
"Credits 3" = "Credits 3";
"Credits 4" = "never reached";
"Thanks 2" = "no first key";
)");
    platform::StringsBundle bundle(dir.path(), {"en"});
    EXPECT_EQ(arrayOfLocalizedStringsWithFormat(bundle, "Credits %d"), (std::vector<std::string>{"Design", "Code"}));
    EXPECT_TRUE(arrayOfLocalizedStringsWithFormat(bundle, "Thanks %d").empty());
    EXPECT_TRUE(arrayOfLocalizedStringsWithFormat(bundle, "Credits %s").empty()); // takes no integer
    EXPECT_TRUE(arrayOfLocalizedStringsWithFormat(bundle, "Credits").empty());
}

} // namespace
