// The multi-line text view: typing, deleting and moving by code points, the selection with shift,
// changes offered to the delegate first, control characters dropped, and the keyboard notices.

#include "platform/ui/notification_center.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/window.h"
#include "support/ui_fixture.h"

#include <string>
#include <vector>

using namespace platform::ui;

namespace {

// Stands in for an application's delegate. Each proposed change is recorded before the answer is
// given, so refused ones show up in offered as well, while changes counts only those that went
// through.
class Gate : public TextViewDelegate {
public:
    bool textViewShouldChangeTextInRange(TextView&, TextRange range, const std::string& text) override {
        offered.push_back({range, text});
        return allow;
    }
    void textViewDidChange(TextView&) override { ++changes; }
    bool allow = true;
    std::vector<std::pair<TextRange, std::string>> offered;
    int changes = 0;
};

class TextViewTest : public ui_test::UiFixture {
protected:
    // The members below are built before SetUp runs, so the view can be put in the window and
    // given its delegate here. Each test then only has to set text and make the view first
    // responder.
    void SetUp() override {
        UiFixture::SetUp();
        window->makeKeyAndVisible();
        window->addSubview(view);
        view->setDelegate(gate);
    }
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<TextView> view = std::make_shared<TextView>(Rect{10, 10, 300, 100});
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

TEST_F(TextViewTest, KeysEditAtTheCaretAndTheSelectionByCodePoints) {
    view->setText("h\xc3\xa9llo"); // 5 code points, 6 bytes
    EXPECT_EQ(view->length(), 5u);
    EXPECT_EQ(view->selectedRange(), (TextRange{5, 0}));
    view->becomeFirstResponder();
    // Three steps move the caret from 5 to 2; the fourth, with shift, selects the single code
    // point between 1 and 2.
    window->keyDown(Window::Key::Left);
    window->keyDown(Window::Key::Left);
    window->keyDown(Window::Key::Left);
    window->keyDown(Window::Key::Left, true); // selects the é
    EXPECT_EQ(view->selectedRange(), (TextRange{1, 1}));
    window->textInput("e");
    EXPECT_EQ(view->text(), "hello");
    // The delegate is offered the range as it was before the edit. Afterwards the caret is at 2,
    // which is why Home with shift selects {0, 2} next.
    EXPECT_EQ(gate->offered.back().first, (TextRange{1, 1}));
    window->keyDown(Window::Key::Home, true);
    EXPECT_EQ(view->selectedRange(), (TextRange{0, 2}));
    window->keyDown(Window::Key::Backspace);
    EXPECT_EQ(view->text(), "llo");
    window->keyDown(Window::Key::End);
    window->keyDown(Window::Key::Delete); // nothing after the caret
    window->keyDown(Window::Key::Backspace);
    EXPECT_EQ(view->text(), "ll");
    window->textInput("\x01\x7f!\n");
    EXPECT_EQ(view->text(), "ll!\n") << "control characters dropped, the line break kept";
    // The four are the "e", the Backspace over "he", the Backspace at the end and the "!" with its
    // line break, which came in one call. Neither setText nor the Delete at the end adds one.
    EXPECT_EQ(gate->changes, 4);
}

TEST_F(TextViewTest, ARefusedChangeLeavesTextCaretAndSelectionAlone) {
    view->setText("abc");
    view->setSelectedRange({1, 1});
    gate->allow = false;
    EXPECT_FALSE(view->insertText("X"));
    EXPECT_FALSE(view->deleteBackward());
    EXPECT_EQ(view->text(), "abc");
    EXPECT_EQ(view->selectedRange(), (TextRange{1, 1}));
    EXPECT_EQ(gate->changes, 0);
    // The range would end at 7 in a text of 3. The gate refuses everything here, so the false
    // result alone proves little; the count staying at the two earlier offers shows that it was
    // not asked.
    EXPECT_FALSE(view->replace({2, 5}, "")) << "a range past the end is never offered";
    EXPECT_EQ(gate->offered.size(), 2u);
}

TEST_F(TextViewTest, TheKeyboardNoticesFollowTheResponderAndATextFieldTakesItOver) {
    std::vector<std::string> notices;
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(this, kKeyboardWillShowNotification,
                       [&](const Notification&) { notices.push_back("show"); });
    center.addObserver(this, kKeyboardWillHideNotification,
                       [&](const Notification&) { notices.push_back("hide"); });
    view->becomeFirstResponder();
    // A view that already has the keyboard posts no second "show".
    view->becomeFirstResponder();
    auto field = std::make_shared<TextField>(Rect{0, 200, 100, 30});
    window->addSubview(field);
    field->becomeFirstResponder();
    view->becomeFirstResponder();
    EXPECT_FALSE(field->isFirstResponder()) << "one responder at a time";
    window->textInput("z");
    EXPECT_EQ(view->text(), "z");
    EXPECT_TRUE(field->text().empty());
    view->removeFromSuperview();
    EXPECT_FALSE(view->isFirstResponder());
    // The observers write to a vector local to this test, while the default center is shared, so
    // they must go before the test returns. They go after the removal above so that its notice is
    // still recorded.
    center.removeObserver(this);
    EXPECT_EQ(notices, (std::vector<std::string>{"show", "hide", "show", "hide"}));
}

} // namespace
