/*
 * Drives single-line text fields the way a user would: taps, typed text and keys go into a Window,
 * and the checks read the field's text, its selected range and its editing events. Fields are
 * added to the fixture's window first, because the window passes typed text on to whichever field
 * is first responder. Selections are counted in characters but the length cap in UTF-8 bytes, so
 * several strings mix one-byte and two-byte letters to tell the two apart.
 */
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"
#include "support/ui_fixture.h"

#include <string>
#include <vector>

using namespace platform::ui;

namespace {

class TextFieldTest : public ui_test::UiFixture {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<TextField> field(const Rect& frame) {
        auto f = std::make_shared<TextField>(frame);
        window->addSubview(f);
        return f;
    }
    // Down and up land on the same point 0.05 s apart, so a field under the point sees a plain tap
    // and takes the keyboard.
    void tap(Point p) {
        window->touchDown(p);
        step(0.05);
        window->touchUp(p);
    }
};

TEST_F(TextFieldTest, ATapGivesTheKeyboardAndTypingGoesToThatFieldOnly) {
    auto name = field({10, 10, 200, 36});
    auto other = field({10, 60, 200, 36});
    std::vector<std::string> events;
    name->addTarget(this, [&](Control&) { events.push_back("begin"); }, ControlEventEditingDidBegin);
    name->addTarget(this, [&](Control&) { events.push_back("changed"); }, ControlEventEditingChanged);
    name->addTarget(this, [&](Control&) { events.push_back("end"); }, ControlEventEditingDidEnd);
    name->addTarget(this, [&](Control&) { events.push_back("exit"); }, ControlEventEditingDidEndOnExit);

    window->textInput("lost");
    EXPECT_EQ(name->text(), "") << "nothing has the keyboard yet";
    tap({50, 28});
    EXPECT_TRUE(name->isFirstResponder());
    // The last letter takes two bytes, so Backspace must remove both to leave "Zo". The "e!" that
    // follows arrives in one call and counts as one change.
    window->textInput("Zo\xc3\xab");
    window->keyDown(Window::Key::Backspace);
    window->textInput("e!");
    EXPECT_EQ(name->text(), "Zoe!") << "backspace removes a whole character";
    tap({50, 78});
    EXPECT_FALSE(name->isFirstResponder());
    window->textInput("x");
    window->keyDown(Window::Key::Return);
    EXPECT_EQ(other->text(), "x");
    EXPECT_EQ(name->text(), "Zoe!");
    EXPECT_EQ(TextField::firstResponder(), nullptr) << "return gives the keyboard up";
    // The three changes are the typed word, the Backspace and "e!". No "exit" appears, because
    // this field lost the keyboard to a tap and not to Return.
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "changed", "changed", "changed", "end"}));

    tap({50, 28});
    window->keyDown(Window::Key::Return);
    EXPECT_EQ(events.back(), "end");
    // Return raises both events, the exit one before the plain end.
    EXPECT_EQ(events[events.size() - 2], "exit");
}

TEST_F(TextFieldTest, ControlCharactersNeverGoInAndTheLengthIsCappedAtCharacterBoundaries) {
    auto f = field({0, 0, 200, 36});
    f->setMaxLength(5);
    f->becomeFirstResponder();
    // The final two bytes are one control character, U+0085, so a filter that looked only at
    // single bytes would let it in.
    window->textInput("a\nb\tc\x1b\x7f\xc2\x85");
    EXPECT_EQ(f->text(), "abc");
    // "abc" uses 3 of the 5 bytes. The first é brings it to 5, and the second would need 7.
    window->textInput("\xc3\xa9\xc3\xa9");
    EXPECT_EQ(f->text(), "abc\xc3\xa9") << "a character that would not fit is left out whole";
    f->setText("\xff\xfeok");
    EXPECT_EQ(f->text(), "ok") << "malformed bytes are dropped";
    // The cap of 5 still holds, and the k is the eighth byte of the input, so dropped bytes must
    // not count towards it.
    f->setText("\xe0\x80\xafo\xed\xa0\x80k\xf8\x80\x80");
    EXPECT_EQ(f->text(), "ok")
        << "so are overlong forms, encoded surrogates and bytes that start no character";
}

TEST_F(TextFieldTest, TheCaretKeysMoveAndSelectByCharactersAndTypingReplacesTheSelection) {
    auto f = field({10, 10, 200, 36});
    int changes = 0;
    f->addTarget(this, [&](Control&) { ++changes; }, ControlEventEditingChanged);
    f->setText("h\xc3\xa9llo"); // 5 characters, 6 bytes
    tap({50, 28});
    EXPECT_EQ(f->selectedRange(), (TextRange{5, 0})) << "the caret starts at the end";
    // Three steps take the caret from 5 to 2, just after the é.
    for (int i = 0; i < 3; ++i)
        window->keyDown(Window::Key::Left);
    window->keyDown(Window::Key::Left, true);
    EXPECT_EQ(f->selectedRange(), (TextRange{1, 1})) << "shift selects the whole \xc3\xa9";
    window->textInput("e");
    EXPECT_EQ(f->text(), "hello");
    EXPECT_EQ(f->selectedRange(), (TextRange{2, 0}));
    // The caret stands at 2, so this selects "he", and Delete then removes the selection rather
    // than the character after it.
    window->keyDown(Window::Key::Home, true);
    window->keyDown(Window::Key::Delete);
    EXPECT_EQ(f->text(), "llo");
    window->keyDown(Window::Key::End);
    window->keyDown(Window::Key::Delete); // nothing after the caret: no change
    window->keyDown(Window::Key::Left, true);
    window->keyDown(Window::Key::Left, true);
    EXPECT_EQ(f->selectedRange(), (TextRange{1, 2}));
    window->keyDown(Window::Key::Right);
    EXPECT_EQ(f->selectedRange(), (TextRange{3, 0})) << "an arrow without shift collapses to that side";
    window->keyDown(Window::Key::Home);
    window->keyDown(Window::Key::Backspace); // nothing before the caret: no change
    window->textInput(">");
    EXPECT_EQ(f->text(), ">llo");
    // The three are the typed "e", the Delete over "he" and the ">". Setting the text from code
    // raises no change event.
    EXPECT_EQ(changes, 3);
}

TEST_F(TextFieldTest, TypingOverASelectionMayUseTheRoomItFrees) {
    auto f = field({0, 0, 200, 36});
    f->setMaxLength(6);
    f->setText("abcdef");
    f->becomeFirstResponder();
    window->textInput("x");
    EXPECT_EQ(f->text(), "abcdef") << "a full field takes nothing more";
    f->setSelectedRange({1, 3});
    window->textInput("\x01");
    EXPECT_EQ(f->text(), "abcdef") << "nothing typable: the selection stays";
    EXPECT_EQ(f->selectedRange(), (TextRange{1, 3}));
    // Replacing "bcd" leaves "aef", with 3 of 6 bytes free. The first é takes two. The x would fit
    // in the last byte but stays out too: insertion stops at the first character that does not
    // fit.
    window->textInput("\xc3\xa9\xc3\xa9xyz");
    // The literal is split so that the hex escape does not swallow the "e" and "f" as further
    // digits.
    EXPECT_EQ(f->text(), "a\xc3\xa9""ef") << "three bytes freed: one \xc3\xa9 fits, the second is left out whole";
    EXPECT_EQ(f->selectedRange(), (TextRange{2, 0}));
    // The text is 4 characters in 5 bytes, so the clamp must count characters.
    f->setSelectedRange({0, 99});
    EXPECT_EQ(f->selectedRange(), (TextRange{0, 4})) << "clamped to the text";
}

TEST_F(TextFieldTest, SecureFieldsShowBulletsAndEmptyFieldsThePlaceholder) {
    auto f = field({0, 0, 200, 36});
    f->setPlaceholder("Password");
    EXPECT_EQ(f->displayedText(), "Password");
    f->setSecureTextEntry(true);
    f->setText("p\xc3\xa4ss");
    // One bullet stands for each character, not each byte: the text has 4 characters in 5 bytes.
    EXPECT_EQ(f->displayedText(), "\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2");
    EXPECT_EQ(f->text(), "p\xc3\xa4ss");
}

TEST_F(TextFieldTest, AFieldLeavingTheWindowGivesTheKeyboardUp) {
    auto f = field({0, 0, 200, 36});
    f->becomeFirstResponder();
    ASSERT_TRUE(f->isFirstResponder());
    // The test still holds the field, so its text can show whether later typing reaches it.
    f->removeFromSuperview();
    EXPECT_FALSE(f->isFirstResponder());
    window->textInput("x");
    EXPECT_EQ(f->text(), "");
}

} // namespace
