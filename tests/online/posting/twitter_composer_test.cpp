// The tweet composer's rules: what may be typed, pasted and deleted around the prefilled text, the
// limit of 140 characters (code points) with the address and its space, the counter, the return key,
// and Post refusing a text over the limit instead of cutting it.

#include "online/twitter/twitter_auth_dialog.h"
#include "online/twitter/twitter_dialog_delegate.h"
#include "platform/ui/label.h"
#include "platform/ui/text_view.h"
#include "platform/ui/window.h"
#include "support/ui_fixture.h"

#include <string>
#include <vector>

namespace ui = platform::ui;

namespace {

// Stands in for the add-on behind the dialog. It keeps every posted text in order and counts
// cancels, so a test can tell "nothing sent" from "sent once" and read the exact text.
class RecordingDelegate : public TwitterDialogDelegate {
public:
    void twitterDialogReadyToPost(TwitterDialog&, const std::string& text) override {
        posted.push_back(text);
    }
    void twitterDialogCanceled(TwitterDialog&) override { ++cancels; }
    std::vector<std::string> posted;
    int cancels = 0;
};

class TwitterComposerTest : public ui_test::UiFixture {
protected:
    // Builds a dialog that is not shown in a window. Text rules and counter work without one;
    // tests that need key events or the keyboard call show() themselves.
    std::shared_ptr<TwitterAuthDialog> make(const std::string& text, const std::string& address) {
        auto dialog = TwitterAuthDialog::make(nullptr, delegate);
        dialog->setTweetContent(text);
        dialog->setTweetURL(address);
        return dialog;
    }
    // googletest builds a new fixture for each test, so posts recorded in one test never reach the
    // next.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

// Repeats the piece whole, so a two-byte character repeated 120 times gives 120 code points in 240
// bytes. A count of zero or less gives an empty string.
std::string repeat(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += piece;
    return out;
}

// Each row gets its own dialog and makes a single change, so no row depends on the one before it.
TEST_F(TwitterComposerTest, EditRules) {
    struct Case {
        const char* name;
        std::string prefilled;
        std::string before; ///< the text when the change comes ("" : the prefilled text)
        std::string address;
        // Start and length: {7, 0} is the caret after "Beat it", while {6, 1} selects its final
        // "t".
        ui::TextRange range;
        std::string replacement;
        bool accepted;
    };
    const std::string tweet = "Beat it";                  // 7 code points
    const std::string address20 = "https://zd.example/a"; // 20 code points
    // With "Oh " typed in front, the guarded text covers positions 3 to 9. So {2, 2} takes the
    // space and the guarded "B" and is refused, while {1, 1} takes only the "h" and is accepted.
    // The limit is judged on the text before the change: 139 accepts one more, 140 accepts none,
    // and 100 accepts a paste of 60 that ends at 160.
    const std::vector<Case> cases = {
        {"typing after the prefilled text", tweet, "", "", {7, 0}, "!", true},
        {"typing before it", tweet, "", "", {0, 0}, "Wow ", true},
        {"typing at its end (not inside)", tweet, "", "", {7, 0}, "x", true},
        {"typing inside it", tweet, "", "", {3, 0}, "x", false},
        {"deleting inside it", tweet, "", "", {2, 1}, "", false},
        {"deleting its last character", tweet, "", "", {6, 1}, "", false},
        {"deleting from before into its start", tweet, "Oh " + tweet, "", {2, 2}, "", false},
        {"deleting just before it", tweet, "Oh " + tweet, "", {1, 1}, "", true},
        {"deleting what was typed after it", tweet, tweet + "!!", "", {8, 1}, "", true},
        {"the return key", tweet, "", "", {7, 0}, "\n", false},
        {"typing below the limit with an address", "", repeat("a", 118), address20, {118, 0}, "b", true},
        {"typing at the limit with an address (119 + 21 = 140)",
         "",
         repeat("a", 119),
         address20,
         {119, 0},
         "b",
         false},
        {"deleting at the limit", "", repeat("a", 119), address20, {118, 1}, "", true},
        {"typing at 139 without an address", "", repeat("a", 139), "", {139, 0}, "b", true},
        {"typing at 140 without an address", "", repeat("a", 140), "", {140, 0}, "b", false},
        {"a paste below the limit may go past it", "", repeat("a", 100), "", {100, 0}, repeat("b", 60), true},
        {"limits count code points, not bytes", "", repeat("\xc3\xa9", 120), "", {120, 0}, "\xc3\xa9", true},
        {"an empty prefilled text guards nothing", "", "", "", {0, 0}, "a", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = make(c.prefilled, c.address);
        if (!c.before.empty())
            dialog->textView()->setText(c.before);
        // Read back from the view because c.before is empty in the rows that start from the
        // prefilled text.
        const std::string before = dialog->textView()->text();
        const bool accepted = dialog->textView()->replace(c.range, c.replacement);
        EXPECT_EQ(accepted, c.accepted);
        if (!accepted) {
            EXPECT_EQ(dialog->textView()->text(), before) << "a refused change leaves the text alone";
        }
    }
}

TEST_F(TwitterComposerTest, TheCounterShowsWhatIsLeftWithTheAddressAndItsSpace) {
    auto dialog = make("Beat it", "https://zd.example/a");
    // The address costs 21, its 20 code points and the space before it, so "Beat it" leaves 112.
    EXPECT_EQ(dialog->charCount()->text(), std::to_string(140 - 7 - 21));
    // Six more code points bring the text to 13 and the counter to 106.
    dialog->textView()->insertText(" again");
    EXPECT_EQ(dialog->charCount()->text(), std::to_string(140 - 13 - 21));
    auto plain = make("\xe2\x9c\x93 done", "");
    EXPECT_EQ(plain->charCount()->text(), "134") << "six code points, eight bytes";
}

// Follows one text through the limit: typed up to it, pasted past it, refused at Post, shortened
// and then sent from the same dialog.
TEST_F(TwitterComposerTest, TypingStopsAtTheLimitAndAPasteOverItIsRefusedAtPostWithTheCountShown) {
    auto window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    auto dialog = make("", "https://zd.example/a");
    dialog->show(window.get());
    dialog->tweetView()->setHidden(false); // the composer, as after an authorisation
    dialog->textView()->becomeFirstResponder();
    // 130 keystrokes are more than can fit: 119 are taken and the last 11 are refused.
    for (int i = 0; i < 130; ++i)
        window->textInput("a");
    EXPECT_EQ(dialog->textView()->length(), 119u) << "typing stops when text, space and address reach 140";
    EXPECT_EQ(dialog->charCount()->text(), "0");

    // Frees one place first, since at the limit even a paste would be refused. 118 and 21 make
    // 139, just below it.
    dialog->textView()->setSelectedRange({0, 0});
    dialog->textView()->deleteForward();
    EXPECT_EQ(dialog->textView()->length(), 118u);
    EXPECT_TRUE(dialog->textView()->insertText(std::string(30, 'p')))
        << "one paste below the limit goes past it";
    // 118 typed and 30 pasted make 148, and 140 - 148 - 21 is -29.
    EXPECT_EQ(dialog->charCount()->text(), "-29");
    dialog->postButtonClicked();
    EXPECT_TRUE(delegate->posted.empty()) << "never sent over the limit, never cut";
    EXPECT_TRUE(dialog->window()) << "the dialog stays for the player to shorten the text";
    EXPECT_EQ(dialog->charCount()->alpha(), 1.0f) << "the count shows";

    // Removing 29 of the 148 leaves 119, exactly the limit with the address. Deleting has to work
    // while the text is over the limit, or the player could not get back under it.
    dialog->textView()->setSelectedRange({0, 29});
    window->keyDown(ui::Window::Key::Backspace);
    EXPECT_EQ(dialog->charCount()->text(), "0");
    dialog->postButtonClicked();
    ASSERT_EQ(delegate->posted.size(), 1u);
    EXPECT_EQ(delegate->posted[0], dialog->textView()->text() + " https://zd.example/a");
    // 119 for the text, 1 for the space and 20 for the address.
    EXPECT_EQ(ui::codePointCount(delegate->posted[0]), 140u);
}

TEST_F(TwitterComposerTest, TheReturnKeyPutsTheKeyboardAwayAndTheCounterFollowsIt) {
    auto window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    auto dialog = make("Beat it", "");
    dialog->show(window.get());
    runUntil(1);
    dialog->tweetView()->setHidden(false);
    // The panel's frame without the keyboard, taken before the text view gets the focus; the panel
    // must come back to exactly this frame at the end.
    const ui::Rect panel = dialog->tweetView()->frame();
    dialog->textView()->becomeFirstResponder();
    EXPECT_TRUE(dialog->isShowingKeyboard());
    const float T = dialog->titleLabel()->bounds().height();
    // The panel grows by 20 on the left and right, and by T + 20 at the top and bottom, so its
    // centre stays put. With T at 30, y drops by 50 and the height gains 100.
    EXPECT_EQ(dialog->tweetView()->frame(), (ui::Rect{panel.x() - 20, panel.y() - T - 20, panel.width() + 40,
                                                      panel.height() + 2 * (T + 20)}));
    // runUntil takes a point in time, not a duration, hence clock.now(). The extra 0.05 carries it
    // past the end of the fade, when the presented alpha has reached 1.
    runUntil(clock.now() + TwitterAuthDialog::kCounterFade + 0.05);
    EXPECT_FLOAT_EQ(dialog->charCount()->presentation().alpha, 1);

    window->keyDown(ui::Window::Key::Return);
    EXPECT_EQ(dialog->textView()->text(), "Beat it") << "no line break";
    EXPECT_FALSE(dialog->textView()->isFirstResponder());
    EXPECT_FALSE(dialog->isShowingKeyboard());
    EXPECT_EQ(dialog->tweetView()->frame(), panel);
    // This reads the alpha that was set, not the presented one, so there is no fade to wait for.
    EXPECT_FLOAT_EQ(dialog->charCount()->alpha(), 0);
}

} // namespace
