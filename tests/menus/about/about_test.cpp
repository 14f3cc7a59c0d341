// The about screen on a manual clock: the 2.1 s entrance, the credits scrolling 7 points every 0.2 s
// up to their end, the pause after a drag, the licence in and out, and an exit after which nothing of
// the screen runs.

#include "menus/about/about_view_controller.h"
#include "menus/about/licenses.h"
#include "platform/log.h"
#include "platform/ui/button.h"
#include "platform/ui/run_loop.h"
#include "platform/ui/scroll_view.h"
#include "support/ends_in_a_child.h"
#include "support/menus/menu_screen_test.h"
#include "support/name_swapper.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace {

namespace ui = platform::ui;
using menus_test::TextRecorder;
using About = AboutViewController;

class AboutTest : public menus_test::MenuScreenTest {
protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        navigation->pushViewController(menu, false);
        navigation->pushViewController(about, false);
    }
    std::string nameOf(const ui::ViewController& c) const override {
        return dynamic_cast<const About*>(&c) ? "about" : "screen";
    }

    std::shared_ptr<ui::ScrollView> credits() {
        return std::static_pointer_cast<ui::ScrollView>(about->view()->viewWithTag(About::kCreditsTag));
    }
    std::shared_ptr<ui::View> tagged(int tag) { return about->view()->viewWithTag(tag); }
    /// The button's action, wherever the button stands and whatever the screen's touches.
    static void press(ui::View& button) {
        static_cast<ui::Control&>(button).sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    }
    /// The screen as its credits' scroll view tells it.
    ui::ScrollViewDelegate& scrolls() { return *about; }
    float offset() { return credits()->contentOffset().y; }
    /// Runs in small steps so that chained animation steps follow each other closely.
    void run(double seconds) { runUntil(clock.now() + seconds, 1.0 / 240); }
    /// Lets the entrance end and the first scroll step start (at 2.5 s).
    void enter() { run(2.5 - clock.now()); }

    std::shared_ptr<menus_test::NamedScreen> menu = std::make_shared<menus_test::NamedScreen>("menu");
    std::shared_ptr<About> about = About::create();
    TextRecorder sounds{"playSound"};
};

TEST_F(AboutTest, TheEntranceTakesTwoPointOneSecondsAndLocksTheBackButtonMeanwhile) {
    auto arm = tagged(About::kArmTag);
    auto back = tagged(About::kBackButtonTag);
    EXPECT_EQ(arm->bounds().size, (ui::Size{1038, 320}));
    EXPECT_EQ(arm->center(), (ui::Point{-39, 160})) << "the model values are the end values";
    EXPECT_EQ(arm->presentation().center, (ui::Point{-89, 160}));
    EXPECT_NEAR(arm->presentation().transform.decompose().angle, -2.6179938f, 1e-4f);
    EXPECT_TRUE(credits()->isHidden() == false && credits()->presentation().alpha == 0);
    EXPECT_FALSE(back->isUserInteractionEnabled());

    run(1.0);
    tap({22, 21});
    EXPECT_EQ(sounds.count("snd/exit_about_screen.wav"), 0) << "the back button is locked";
    run(1.69 - clock.now());
    EXPECT_EQ(credits()->presentation().alpha, 0) << "the credits wait for the television";
    run(2.11 - clock.now());
    EXPECT_NEAR(arm->presentation().transform.decompose().angle, 0, 1e-4f);
    EXPECT_EQ(tagged(About::kTelevisionTag)->frame().origin, (ui::Point{519 + 39 + 21 + 23, 0}));
    EXPECT_EQ(credits()->presentation().alpha, 1);
    EXPECT_TRUE(back->isUserInteractionEnabled());
    EXPECT_EQ(back->frame(), ui::Rect(0, 0, 44, 42));
    // On screen: the television from x 44, its picture tube where the credits are.
    EXPECT_EQ(credits()->convertRectToView(credits()->bounds(), nullptr), ui::Rect(108, 54, 282, 212));
}

TEST_F(AboutTest, CreditsScrollSevenPointsEveryFifthOfASecondFromZeroPointFourSecondsAfterTheEntrance) {
    run(2.49);
    EXPECT_EQ(offset(), 0);
    run(0.01);
    run(1.0);
    EXPECT_NEAR(offset(), 35, 7.5) << "35 points a second";
    run(2.0);
    EXPECT_NEAR(offset(), 105, 7.5);
}

TEST_F(AboutTest, ADragPausesTheScrollForTwoSecondsAfterItEnds) {
    enter();
    run(1.0);
    const ui::Point from{250, 200};
    window->touchDown(from);
    run(0.05);
    for (float y = 195; y >= 150; y -= 5) {
        window->touchMove({from.x, y});
        run(0.02);
    }
    EXPECT_TRUE(credits()->isDragging());
    run(0.5);
    window->touchMove({from.x, 150});
    window->touchUp({from.x, 150});
    run(0.05);
    const float released = offset();
    run(1.9);
    EXPECT_NEAR(offset(), released, 0.5f) << "waiting";
    run(0.3);
    EXPECT_GT(offset(), released + 3) << "scrolling again 2 s after the drag";
}

TEST_F(AboutTest, TheScrollEndsWithTheLegalLine110PointsDownAndDoesNotRestartBeyond) {
    enter();
    auto legal = credits()->viewWithTag(About::kLegalNoticeTag);
    ASSERT_TRUE(legal);
    EXPECT_FLOAT_EQ(about->scrollEnd(), legal->center().y - 110);
    EXPECT_FLOAT_EQ(credits()->contentSize().height, legal->frame().maxY() + 91);
    credits()->setContentOffset({0, about->scrollEnd() - 20});
    run(1.5);
    const float end = offset();
    EXPECT_GE(end, about->scrollEnd());
    EXPECT_LT(end, about->scrollEnd() + 7.01f);
    run(1.0);
    EXPECT_EQ(offset(), end) << "stopped";
    // Pushed further by hand and let go: no scrolling beyond the end.
    credits()->setContentOffset({0, end + 30});
    scrolls().scrollViewDidEndDragging(*credits(), false);
    run(3);
    EXPECT_EQ(offset(), end + 30);
}

TEST_F(AboutTest, TheLicenceReplacesTheCreditsAndTheScrollResumesWhereItStopped) {
    enter();
    run(1.0);
    ASSERT_TRUE(about->infoButton());
    press(*about->infoButton());
    press(*about->infoButton()); // a second tap while fading: nothing more
    run(0.55);
    auto license = tagged(About::kLicenseTag);
    ASSERT_TRUE(license);
    EXPECT_TRUE(credits()->isHidden());
    const float stopped = offset();
    run(0.5);
    EXPECT_EQ(offset(), stopped) << "no scrolling under the licence";
    EXPECT_EQ(license->presentation().alpha, 1);
    const auto& parts = license->subviews();
    ASSERT_FALSE(parts.empty());
    const auto* text = dynamic_cast<const ui::Label*>(parts.front().get());
    ASSERT_TRUE(text);
    // The engine's licence, then the scripting language's.
    const std::size_t engine = text->text().find("Redistribution and use in source and binary forms");
    const std::size_t language = text->text().find("Copyright (C) 1994-2012 Lua.org, PUC-Rio.");
    EXPECT_NE(engine, std::string::npos);
    EXPECT_NE(language, std::string::npos);
    EXPECT_LT(engine, language);
    EXPECT_EQ(text->frame().origin, (ui::Point{11, 10}));
    EXPECT_LE(text->frame().width(), 270);
    EXPECT_FLOAT_EQ(std::static_pointer_cast<ui::ScrollView>(license)->contentSize().height,
                    text->frame().height() + 18);
    auto close = std::dynamic_pointer_cast<ui::Button>(parts.back());
    ASSERT_TRUE(close);
    EXPECT_EQ(close->center(), (ui::Point{268, 15}));

    press(*close);
    press(*close);
    run(0.55);
    EXPECT_FALSE(tagged(About::kLicenseTag)) << "removed";
    EXPECT_FALSE(credits()->isHidden());
    run(0.5);
    EXPECT_NEAR(offset(), stopped, 7.5) << "resumes from where it stopped";
    run(1.0);
    EXPECT_GT(offset(), stopped + 20);
}

TEST_F(AboutTest, BackSwingsOutPopsAfterOnePointSevenSecondsAndNothingRunsAfterwards) {
    enter();
    // A drag has just ended: a restart of the scroll is pending for 2 s.
    scrolls().scrollViewDidEndDragging(*credits(), false);
    EXPECT_EQ(ui::RunLoop::main().pendingPerforms(about.get()), 1);
    tap({22, 21});
    const double pressed = clock.now();
    press(*tagged(About::kBackButtonTag)); // a stray action past the held touches
    EXPECT_EQ(sounds.count("snd/exit_about_screen.wav"), 1);
    EXPECT_EQ(ui::RunLoop::main().pendingPerforms(about.get()), 0) << "the pending restart is cancelled";
    EXPECT_TRUE(credits()->isHidden());
    const float stopped = offset();
    run(pressed + 1.69 - clock.now());
    EXPECT_EQ(stack(), (std::vector<std::string>{"splash", "menu", "about"}));
    EXPECT_EQ(tagged(About::kBackButtonTag)->frame(), ui::Rect(0, -60, 44, 42));
    run(0.05);
    EXPECT_EQ(stack(), (std::vector<std::string>{"splash", "menu"}));
    EXPECT_NEAR(tagged(About::kArmTag)->presentation().transform.decompose().angle, -2.6179938f, 1e-4f);

    // The closed screen: its scroll view's callbacks and follow-ups do nothing.
    scrolls().scrollViewDidEndDecelerating(*credits());
    scrolls().scrollViewDidEndDragging(*credits(), false);
    EXPECT_EQ(ui::RunLoop::main().pendingPerforms(about.get()), 0);
    credits()->setHidden(false);
    press(*about->infoButton());
    run(3);
    EXPECT_FALSE(tagged(About::kLicenseTag)) << "no licence on a closed screen";
    EXPECT_EQ(offset(), stopped);
    std::weak_ptr<About> weak = about;
    about.reset();
    EXPECT_TRUE(weak.expired()) << "nothing keeps it";
    run(3);
}

TEST_F(AboutTest, LeavingDuringTheLicenceRunsNoFollowUp) {
    enter();
    press(*about->infoButton());
    run(0.1);
    press(*tagged(About::kBackButtonTag));
    run(0.6);
    EXPECT_FALSE(tagged(About::kLicenseTag)) << "the licence never opens on a leaving screen";
    run(1.2);
    EXPECT_EQ(stack(), (std::vector<std::string>{"splash", "menu"}));
}

/// Every text of the credits, wherever it sits in the scroll view.
void collectLabels(const ui::View& view, std::vector<const ui::Label*>& out) {
    for (const auto& child : view.subviews()) {
        if (const auto* label = dynamic_cast<const ui::Label*>(child.get()))
            out.push_back(label);
        collectLabels(*child, out);
    }
}

TEST_F(AboutTest, EveryCreditLineFitsItsLabelAndTheScreen) {
    std::vector<const ui::Label*> labels;
    collectLabels(*credits(), labels);
    ASSERT_GT(labels.size(), 20u);
    const float screenWidth = credits()->bounds().width();
    for (const ui::Label* label : labels) {
        const ui::Rect onScreen = label->convertRectToView(label->bounds(), credits().get());
        EXPECT_LE(onScreen.maxX(), screenWidth) << label->text();
        std::istringstream lines(label->text());
        for (std::string line; std::getline(lines, line);) {
            const float width = label->font().sizeOfText(line, {99999, 99999}).width;
            EXPECT_LE(width, label->bounds().width()) << "cut: \"" << line << "\"";
        }
    }
}

TEST_F(AboutTest, TheLicenceTextIsTheEnginesFromItsPackage) {
    const std::string text = odeLicenseText();
    EXPECT_EQ(text.rfind("Open Dynamics Engine", 0), 0u);
    EXPECT_NE(text.find("Russell L. Smith"), std::string::npos);
    EXPECT_NE(text.find("Neither the names of the copyright owner"), std::string::npos);
    EXPECT_NE(text.find("EVEN IF ADVISED OF THE POSSIBILITY OF SUCH DAMAGE."), std::string::npos);
}

TEST_F(AboutTest, TheLanguagesLicenceIsLuasFromItsPackage) {
    const std::string text = luaLicenseText();
    EXPECT_EQ(text.rfind("Lua 5.1\n\nCopyright (C) 1994-2012 Lua.org, PUC-Rio.\n\n", 0), 0u);
    EXPECT_NE(
        text.find("Permission is hereby granted, free of charge, to any person obtaining a copy of this "
                  "software"),
        std::string::npos)
        << "paragraphs on one line each, for the screen to wrap";
    EXPECT_NE(
        text.find("The above copyright notice and this permission notice shall be included in all copies "
                  "or substantial portions of the Software."),
        std::string::npos);
    EXPECT_NE(text.find("OTHER DEALINGS IN THE SOFTWARE.\n"), std::string::npos);
}

// The screen shows what can be read, one licence after the other with two blank lines between, and leaves
// out one that is missing.
TEST(Licenses, TheScreensTextIsTheEnginesThenTheLanguagesLeavingOutAMissingOne) {
    const struct {
        const char* ode; ///< the engine's file; null: missing
        const char* lua;
        const char* shown;
    } cases[] = {
        {"ODE\n", "Lua\n", "ODE\n\n\nLua\n"}, {"ODE", "Lua", "ODE\n\n\nLua"}, {"ODE\n", nullptr, "ODE\n"},
        {nullptr, "Lua\n", "Lua\n"},          {nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ode ? c.ode : "-") + " / " + (c.lua ? c.lua : "-"));
        test::TempDir data;
        const test::ScopedEnv dataDir("ZD_DATA_DIR", data.path().c_str());
        if (c.ode)
            data.write(kOdeLicensePath, c.ode);
        if (c.lua)
            data.write(kLuaLicensePath, c.lua);
        const platform::LogCapture silent;
        EXPECT_EQ(licensesText(), c.shown);
    }
}

// The licence file is checked (a regular file of at most 64 KiB) and read through the same open: a FIFO
// or an oversized file put in its place by name is never read, and never waited on. The name is swapped
// back and forth all along, so that code that checks one file and then opens the name again is shown the
// other file between the two.
TEST(OdeLicense, AFileSwappedAfterItsCheckIsNeverRead) {
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "an oversized file");
        test::TempDir data;
        const test::ScopedEnv dataDir("ZD_DATA_DIR", data.path().c_str());
        const std::string licence = data.write(kOdeLicensePath, "Open Dynamics Engine");
        const std::string other =
            fifo ? data.file("other") : data.write("other", std::string(65 * 1024, 'x'));
        if (fifo) {
            ASSERT_EQ(::mkfifo(other.c_str(), 0600), 0);
        }
        const test::ChildEnd end = test::endsInAChild(
            [&]() -> std::string {
                const platform::LogCapture silent;
                test::NameSwapper swapper(licence, other);
                for (int i = 0; i < 2000 || swapper.exchanges() < 2000; ++i) {
                    const std::string text = odeLicenseText();
                    if (!text.empty() && text != "Open Dynamics Engine")
                        return "read what was put in its place";
                    if (!swapper.working())
                        return "the names stopped being swapped";
                }
                return "";
            },
            30);
        EXPECT_EQ(end, test::ChildEnd::Passed) << "it neither waits on nor reads what was put in its place";
    }
}

} // namespace
