#include "platform/ui/image_view.h"
#include "platform/ui/window.h"
#include "shell/kit/option_switch.h"
#include "support/ui_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

namespace ui = platform::ui;

// The options screen's switch: 254 × 69 at (100, 110), its scroll view inset to a 71 × 37 window over a
// 110-point content (on part, knob, off part), so the off page is 39 points along.
class OptionSwitchTest : public ui_test::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        control = OptionSwitch::create(ui::Rect(100, 110, 254, 69));
        control->setContentInset({16, 153, 16, 30});
        control->setTitleInset({13, 16, 18, 108});
        auto content = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 110, 37));
        control->setContentView(content);
        control->addTarget(this,
                           [this](ui::Control&) {
                               values.push_back(control->isOn());
                               offsets.push_back(offset());
                           },
                           ui::ControlEventValueChanged);
        window->addSubview(control);
    }

    float offset() const { return control->scrollView()->contentOffset().x; }
    /// A finger from the middle of the switch's window moved left by `distance` points, five points every
    /// 50 ms, held still for a moment (no flick) and lifted.
    void drag(float distance) {
        ui::Point p{288, 144};
        window->touchDown(p);
        step(0.05);
        for (float moved = 5; moved <= distance; moved += 5) {
            window->touchMove({p.x - moved, p.y});
            step(0.05);
        }
        step(0.2);
        window->touchMove({p.x - distance, p.y});
        window->touchUp({p.x - distance, p.y});
    }

    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    OptionSwitch::Ptr control;
    std::vector<bool> values;    ///< isOn at each value-changed action
    std::vector<float> offsets;  ///< the page's offset at each value-changed action
};

TEST_F(OptionSwitchTest, PagesAndInsets) {
    EXPECT_EQ(control->scrollView()->frame(), ui::Rect(153, 16, 71, 37));
    EXPECT_EQ(control->contentInset(), (ui::EdgeInsets{16, 153, 16, 30}));
    EXPECT_EQ(control->titleInset(), (ui::EdgeInsets{13, 16, 18, 108}));
    EXPECT_EQ(control->pageCount(), 2u);
    EXPECT_FLOAT_EQ(control->pageStride(), 39);
    struct Case {
        float offset;
        unsigned page;
    } cases[] = {{0, 0}, {0.5f, 1}, {20, 1}, {39, 1}};
    for (auto c : cases) {
        control->scrollView()->setContentOffset({c.offset, 0});
        EXPECT_EQ(control->currentPage(), c.page) << c.offset;
    }
}

TEST_F(OptionSwitchTest, SetOnFromCodeShowsThePageAtOnceAndAlwaysSendsTheAction) {
    EXPECT_TRUE(control->isOn());
    control->setOn(false);
    EXPECT_FLOAT_EQ(offset(), 39);
    control->setOn(true);
    EXPECT_FLOAT_EQ(offset(), 0);
    control->setOn(true); // unchanged, still announced
    EXPECT_EQ(values, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(offsets, (std::vector<float>{39, 0, 0})) << "announced after the page has moved";
}

TEST_F(OptionSwitchTest, AnimatedSetOnIsAnnouncedAtOnceAndStoredAgainWhenTheAnimationEnds) {
    control->setOn(false, true);
    EXPECT_EQ(values, (std::vector<bool>{false}));
    runUntil(1);
    EXPECT_FLOAT_EQ(offset(), 39);
    EXPECT_EQ(values, (std::vector<bool>{false, false}));
    EXPECT_FLOAT_EQ(offsets.back(), 39);
}

TEST_F(OptionSwitchTest, TapFlipsWithAnAnimationAndDecidesWhenItEnds) {
    window->touchDown({288, 144});
    step(0.05);
    EXPECT_TRUE(control->isHighlighted());
    window->touchUp({288, 144});
    EXPECT_FALSE(control->isHighlighted());
    step(0.1);
    EXPECT_TRUE(values.empty()); // still scrolling
    EXPECT_TRUE(control->isOn());
    runUntil(1);
    EXPECT_FLOAT_EQ(offset(), 39);
    EXPECT_EQ(values, (std::vector<bool>{false}));
    // And back.
    window->touchDown({288, 144});
    window->touchUp({288, 144});
    runUntil(2);
    EXPECT_FLOAT_EQ(offset(), 0);
    EXPECT_EQ(values, (std::vector<bool>{false, true}));
}

TEST_F(OptionSwitchTest, ShortDragSettlesBackWithoutTurningOffAndOnAgain) {
    drag(15); // released over page 1's side of offset 0, nearer to page 0
    EXPECT_TRUE(values.empty());
    runUntil(3);
    EXPECT_FLOAT_EQ(offset(), 0);
    EXPECT_TRUE(control->isOn());
    EXPECT_TRUE(values.empty()); // no off-then-on: nothing changed
    EXPECT_FALSE(control->isHighlighted());
}

TEST_F(OptionSwitchTest, LongDragSettlesOnTheOffPageAndDecidesOnce) {
    drag(30); // nearer to page 0 in the scroll view's own page width: back to on, nothing sent
    runUntil(2);
    EXPECT_TRUE(values.empty());
    drag(45); // to the off end
    runUntil(3);
    EXPECT_FLOAT_EQ(offset(), 39);
    EXPECT_FALSE(control->isOn());
    EXPECT_EQ(values, (std::vector<bool>{false}));
}

TEST_F(OptionSwitchTest, HighlightReachesTheContent) {
    auto content = std::static_pointer_cast<ui::ImageView>(control->contentView());
    window->touchDown({288, 144});
    step(0.05);
    EXPECT_TRUE(content->isHighlighted());
    window->touchUp({288, 144});
    EXPECT_FALSE(content->isHighlighted());
}

TEST_F(OptionSwitchTest, BackgroundGoesBehindEverything) {
    auto bg = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 254, 69));
    control->setBackgroundView(bg);
    EXPECT_EQ(control->subviews().front(), bg);
    EXPECT_EQ(control->subviews().back(), control->titleLabel());
}

} // namespace
