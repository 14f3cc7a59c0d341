// The scripted input the game program and the runner take from their command lines: what the options
// accept and refuse, and the timeline they make, delivered to a real window.

#include "platform/ui/automation.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"
#include "support/ui_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace platform::ui;

namespace {

TEST(AutomationOptionsTest, GoodAndBadArguments) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::string error; ///< part of the message when refused
    };
    // Frame numbers may not be negative, and a run needs at least one frame. A missing value and a
    // malformed one give different messages.
    const Case cases[] = {
        {{"--headless", "--frames", "40", "--touch", "10,20@5", "--drag", "1,2:3,4@6"}, true, ""},
        {{"--type", "Ada@12", "--type", "user@example.org@30"}, true, ""},
        {{"--type", "Ada"}, false, "--type needs TEXT@FRAME"},
        {{"--type", "Ada@-1"}, false, "--type needs TEXT@FRAME"},
        {{"--type"}, false, "--type needs a value"},
        {{"--frames", "0"}, false, "--frames needs"},
        {{"--touch", "10@5"}, false, "--touch needs"},
        {{"--drag", "1,2@5"}, false, "--drag needs"},
        {{"--bogus"}, false, "unknown option --bogus"},
    };
    for (const Case& c : cases) {
        AutomationOptions options;
        std::string error;
        EXPECT_EQ(parseAutomationOptions(c.args, options, error), c.ok) << c.args.front();
        // Looks for a part of the message only. An empty string is found in any text, so accepted
        // rows are decided by ok.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    AutomationOptions options;
    std::string error;
    ASSERT_TRUE(parseAutomationOptions({"--type", "user@example.org@30"}, options, error));
    // Stops the test here if nothing was parsed, before typing[0] is read.
    ASSERT_EQ(options.typing.size(), 1u);
    EXPECT_EQ(options.typing[0].text, "user@example.org") << "the frame follows the last @";
    EXPECT_EQ(options.typing[0].frame, 30);
}

class ScriptedInputTest : public ui_test::UiFixture {};

// The tap at (50, 28) falls inside the field, which spans 10 to 210 across and 10 to 46 down. It
// must give the field focus before frame 6, when the first text arrives.
TEST_F(ScriptedInputTest, ATapFocusesAFieldAndTypingArrivesOnItsFrame) {
    auto window = std::make_shared<Window>();
    auto field = std::make_shared<TextField>(Rect{10, 10, 200, 36});
    window->addSubview(field);

    AutomationOptions options;
    std::string error;
    // The text is UTF-8: \xc3\xab is one character of two bytes, and the @ after it ends the
    // escape because it is no hex digit.
    ASSERT_TRUE(parseAutomationOptions({"--touch", "50,28@1", "--type", "Zo\xc3\xab@6", "--type", "!@9"},
                                       options, error));
    ScriptedInput input(options);
    // Stops at frame 8, one short of the last step, so that isDone() can be seen false while "!"
    // is still due.
    for (long frame = 0; frame <= 8; ++frame) {
        input.deliver(*window, frame);
        step(0.025);
    }
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(field->text(), "Zo\xc3\xab");
    EXPECT_FALSE(input.isDone());
    input.deliver(*window, 9);
    EXPECT_EQ(field->text(), "Zo\xc3\xab!");
    EXPECT_TRUE(input.isDone());
}

} // namespace

namespace {

/// Records what it hears of touches and when they happened.
class Recorder : public View {
public:
    using View::View;
    std::vector<std::string> log;
    void touchesBegan(const TouchSet& t, const Event&) override { record("began", *t.front()); }
    void touchesEnded(const TouchSet& t, const Event&) override { record("ended", *t.front()); }
    void touchesCancelled(const TouchSet& t, const Event&) override { record("cancelled", *t.front()); }

private:
    void record(const char* what, const Touch& touch) {
        const Point p = touch.locationInWindow();
        // Adding 0.5 before the cut to int rounds to the nearest millisecond; a time stored just
        // under 1.075 s would otherwise be logged as 1074.
        log.push_back(std::string(what) + " " + std::to_string(int(p.x)) + " at " +
                      std::to_string(int(touch.timestamp() * 1000 + 0.5)) + " ms");
    }
};

// Late steps are delivered in order, each stamped with the time of the frame it was meant for and
// not with the time of the pass.
TEST_F(ScriptedInputTest, EachPressIsAFingerAndKeepsTheTimesOfItsFramesWhenFramesRunLate) {
    auto window = std::make_shared<Window>();
    auto recorder = std::make_shared<Recorder>(Rect{0, 0, 480, 320});
    window->addSubview(recorder);
    AutomationOptions options;
    std::string error;
    // The second press goes down while the first is held.
    ASSERT_TRUE(parseAutomationOptions({"--touch", "100,50@2", "--touch", "300,50@3"}, options, error));
    ScriptedInput input(options);
    // Gives 1.050 s for frame 2, 1.075 s for frame 3 and 1.125 s for frame 5.
    auto timeOfFrame = [](long frame) { return 1.0 + 0.025 * double(frame); };
    // Brings the clock to the time of frame 9, so that every scripted time already lies in the
    // past.
    step(1.0 + 0.025 * 9);
    // The frames ran late: every step is due in this one pass.
    input.deliver(*window, 9, timeOfFrame);
    EXPECT_TRUE(input.isDone());
    // A press is released two frames after it goes down: the second, from frame 3, ends on frame
    // 5. The first would end on frame 4, at 1100 ms, but the second press cancelled it at 1075 ms,
    // so nothing is logged for that time.
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"began 100 at 1050 ms", "cancelled 100 at 1075 ms",
                                                       "began 300 at 1075 ms", "ended 300 at 1125 ms"}))
        << "the first press's release finds its touch taken over and does nothing";
}

} // namespace
