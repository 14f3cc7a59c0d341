/*
 * Checks how the bar turns sections, percentages and slider positions into one another, and how
 * taps and drags move it. The fixture feeds the bar from a source of evenly spread sections and
 * records its delegate calls as text, so one comparison covers both what was sent and in which
 * order. Touches go through the window and animations run on the fixture's clock. The later tests
 * take away the source, the sections, the room or the owner, and expect finite positions and reads
 * that stay within the tables.
 */
#include "platform/ui/window.h"
#include "shell/kit/section_scrollbar_control.h"
#include "shell/kit/weak_action.h"
#include "support/ui_fixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace ui = platform::ui;

// Sections evenly spread over the list, with an overflow.
struct EvenSections {
    unsigned count = 11;
    float overflow = 0;
    // The callbacks point straight at this object, so it has to outlive their use. They read count
    // and overflow when called, so a later change shows at the next load.
    SectionScrollbarControlDataSource dataSource() {
        return {
            .countSections = [this](SectionScrollbarControl&) { return count; },
            .locateSection = [this](SectionScrollbarControl&,
                                    unsigned s) { return count > 1 ? float(s) / float(count - 1) : 0; },
            .measureOverflow = [this](SectionScrollbarControl&) { return overflow; },
        };
    }
};

// Turns each delegate call into a line of text. Percentages are kept as rounded thousandths, which
// makes them comparable as strings: 20/221 = 0.0905 becomes "percent 90".
struct Recorder {
    std::vector<std::string> calls;
    SectionScrollbarControlDelegate delegate() {
        return {
            .willChangeToSection = [this](SectionScrollbarControl&,
                                          unsigned s) { calls.push_back("section " + std::to_string(s)); },
            .didScrollToPercent =
                [this](SectionScrollbarControl&, float p) {
                    calls.push_back("percent " + std::to_string(std::lround(p * 1000)));
                },
            .willScrollToEnd = [this](SectionScrollbarControl&) { calls.push_back("end"); },
        };
    }
};

class ScrollbarTest : public ui_test::UiFixture {
protected:
    // The source's values are set before the bar gets it, so its tables are built from them.
    // Without a source the bar is left with no sections at all. Each call makes a new bar and adds
    // it to the same window.
    void make(float height, unsigned count, float overflow, bool withSource = true) {
        bar = std::make_shared<SectionScrollbarControl>(ui::Rect(0, 0, 56, height));
        source->count = count;
        source->overflow = overflow;
        bar->setDelegate(recorder->delegate());
        if (withSource)
            bar->setDataSource(source->dataSource());
        window->addSubview(bar);
    }
    // The model position, which is at its target as soon as a jump starts; the position shown
    // during an animation comes from presentation().
    float sliderY() const { return bar->sliderView()->frame().y(); }
    void tap(float y) {
        window->touchDown({30, y});
        window->touchUp({30, y});
        step(0.5); // the jump's animation ends; the next tap is not a double tap
    }

    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<EvenSections> source = std::make_shared<EvenSections>();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<SectionScrollbarControl> bar;
};

// With travel 221, section s of 11 lies at 22.1 × s. The overflow of 0.2 raises the highest
// percentage to 1.2 and takes a fifth of the height away from the travel.
TEST_F(ScrollbarTest, GeometryTable) {
    make(320, 11, 0.2f);
    // Usable height 320 − 64 = 256; the 35-point slider travels 221 points.
    EXPECT_FLOAT_EQ(bar->adjustedFrameHeight(), 256);
    struct PercentCase {
        float percent, y;
    } percents[] = {{0, 0}, {0.5f, 110.5f}, {1, 221}, {1.2f, 265.2f}};
    for (auto c : percents) {
        EXPECT_FLOAT_EQ(bar->sliderYPosFromPercent(c.percent), c.y) << c.percent;
        EXPECT_FLOAT_EQ(bar->scrollPercentForY(c.y), c.percent) << c.y;
    }
    EXPECT_FLOAT_EQ(bar->clampPercent(-0.5f), 0);
    EXPECT_FLOAT_EQ(bar->clampPercent(1.5f), 1.2f);
    ASSERT_EQ(bar->sectionYPositions().size(), 11u);
    EXPECT_FLOAT_EQ(bar->sectionYPositions()[1], 22.1f);
    EXPECT_FLOAT_EQ(bar->sectionPercentages()[10], 1);
    // closestSection takes the nearer neighbour, and the lower one on a tie: 11.05 is halfway
    // between 0 and 22.1 and gives 0. From the last position on it gives the count, 11, which is
    // no valid index; clampSection brings that back to 10.
    struct SectionCase {
        float y;
        unsigned closest;
    } sections[] = {{-5, 0}, {0, 0}, {11.05f, 0}, {11.1f, 1}, {22.1f, 1}, {200, 9}, {221, 11}, {300, 11}};
    for (auto c : sections)
        EXPECT_EQ(bar->closestSection(c.y), c.closest) << c.y;
    EXPECT_EQ(bar->clampSection(11), 10u);
    EXPECT_EQ(bar->clampSection(3), 3u);
    EXPECT_FLOAT_EQ(bar->scrollPositionForSection(10), 221);
    bar->setCurrentSection(4, false);
    EXPECT_FLOAT_EQ(sliderY(), 88.4f);
    EXPECT_EQ(bar->currentSection(), 4u);
    bar->setScrollPercent(2, false);
    EXPECT_FLOAT_EQ(sliderY(), 265.2f);
    EXPECT_EQ(bar->currentSection(), 10u); // past the last section still reads as the last one
}

// A new image changes the travel, so the slider has to be placed again for the same percentage:
// 285 × 0.5 = 142.5 with the 35-point slider becomes 130. Its x is 56 − 40 = 16.
TEST_F(ScrollbarTest, SliderImageTakesItsSizeOnTheRightEdgeAndKeepsTheSection) {
    make(320, 11, 0);
    bar->setCurrentSection(5, false);
    auto image = ui::Image::fromPremultiplied(40, 60, std::vector<std::uint8_t>(40 * 60 * 4, 255));
    bar->setSliderImage(image);
    EXPECT_EQ(bar->sliderImage(), image);
    EXPECT_EQ(bar->sliderView()->frame(), ui::Rect(16, 130, 40, 60)); // (320 − 60) × 0.5
    EXPECT_EQ(bar->currentSection(), 5u);
}

TEST_F(ScrollbarTest, TapJumpsBySectionsThatGrowWithTheDistance) {
    make(320, 11, 0);
    bar->setCurrentSection(0, false); // slider 0…35, centre 17.5; a section is 28.5 points
    tap(117.5f); // 100 points below: lroundf(11 ÷ 2.5 × 100 ÷ 320) = 1
    EXPECT_EQ(bar->currentSection(), 1u);
    // Read again after each jump, since the distance is measured from where the slider's centre is
    // now: 28.5 + 17.5 = 46, so this tap lands at 246.
    float centre = bar->sliderView()->frame().midY();
    tap(centre + 200); // lroundf(2.75) = 3
    EXPECT_EQ(bar->currentSection(), 4u);
    // Ten points would round to no sections at all (4.4 × 10 ÷ 320 = 0.14), hence the minimum of
    // one.
    tap(bar->sliderView()->frame().midY() - 10); // above: at least one section up
    EXPECT_EQ(bar->currentSection(), 3u);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"section 1", "section 4", "section 3"}));
}

TEST_F(ScrollbarTest, TapAboveTheFirstSectionStaysThereAndBelowTheLastGoesToTheEnd) {
    make(320, 11, 0.2f);
    bar->setCurrentSection(0, false);
    tap(2); // level with the slider: one up from 0 is still 0, no wrap round
    EXPECT_EQ(bar->currentSection(), 0u);
    bar->setCurrentSection(10, false);
    // Drops whatever the first tap recorded. The next tap asks for a section beyond the tenth, so
    // the bar reports the end instead of a section and goes to 1.2 × 221 = 265.2.
    recorder->calls.clear();
    tap(300);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"end"}));
    EXPECT_FLOAT_EQ(sliderY(), 265.2f);
}

TEST_F(ScrollbarTest, TapAnimatesOverThreeTenthsOfASecond) {
    make(320, 11, 0);
    window->touchDown({30, 117.5f});
    window->touchUp({30, 117.5f});
    EXPECT_FLOAT_EQ(sliderY(), 28.5f); // the model value is there at once
    step(0.15);
    // Half the 35-point slider turns the centre into a top edge. Halfway through, the bounds only
    // ask for a place strictly between start and target, whatever the curve.
    float shown = bar->sliderView()->presentation().center.y - 17.5f;
    EXPECT_GT(shown, 1);
    EXPECT_LT(shown, 28);
    step(0.2);
    EXPECT_NEAR(bar->sliderView()->presentation().center.y - 17.5f, 28.5f, 0.01f);
}

TEST_F(ScrollbarTest, DragMovesBySliderPercentUpToTheOverflow) {
    make(320, 11, 0.2f);
    std::vector<std::string> announced;
    // The observer is called twice for a change: "?" marks the call before it, "!" the one after.
    bar->setChangeObserver([&](const char* key, bool done) { announced.push_back(std::string(key) + (done ? "!" : "?")); });
    window->touchDown({30, 10});
    // 20 points down is nearer to section 1 at 22.1 than to section 0, so this one move changes
    // the section as well as the percentage.
    window->touchMove({30, 30});
    window->touchMove({30, 60}); // 50 points down in all
    EXPECT_FLOAT_EQ(sliderY(), 50);
    EXPECT_NEAR(bar->scrollPercent(), 50 / 221.f, 1e-6);
    window->touchMove({30, 600}); // far past the bottom
    EXPECT_FLOAT_EQ(bar->scrollPercent(), 1.2f);
    EXPECT_FLOAT_EQ(sliderY(), 265.2f);
    window->touchUp({30, 600}); // the end of a drag is no tap
    EXPECT_EQ(recorder->calls,
              (std::vector<std::string>{"percent 90", "percent 226", "percent 1200"}));
    // The first move changes both: announced before and after, the section outermost.
    ASSERT_GE(announced.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(announced.begin(), announced.begin() + 4),
              (std::vector<std::string>{"currentSection?", "scrollPercent?", "scrollPercent!", "currentSection!"}));
}

// Covers no source, no sections, a bar lower than its slider, one with no height, and an overflow
// that leaves less than no usable height. Divisions by the count or the travel must not leak an
// infinity or NaN into the results.
TEST_F(ScrollbarTest, WithoutSourceSectionsOrRoomItStillWorks) {
    struct Case {
        float height;
        unsigned count;
        float overflow;
        bool withSource;
    } cases[] = {{320, 0, 0, false}, {320, 0, 0, true}, {20, 11, 0, true}, {0, 3, 0, true}, {320, 4, 1.5f, true}};
    for (auto c : cases) {
        make(c.height, c.count, c.overflow, c.withSource);
        recorder->calls.clear();
        SCOPED_TRACE(testing::Message() << c.height << " " << c.count << " " << c.withSource);
        // Every section's position lies at or above 100 (a bar too short for its slider puts them at
        // negative y): all of them are passed, so the answer is the count, 0 without sections.
        EXPECT_EQ(bar->closestSection(100), c.count);
        // The count is raised to 1 before subtracting, because 0u − 1 would wrap to a huge limit
        // and the check would pass for anything.
        EXPECT_LE(bar->currentSection(), std::max(1u, c.count) - 1);
        EXPECT_TRUE(std::isfinite(bar->scrollPercent()));
        bar->setCurrentSection(7, true);
        tap(std::max(1.f, c.height - 1));
        EXPECT_TRUE(std::isfinite(sliderY()));
        EXPECT_TRUE(std::isfinite(bar->scrollPercent()));
        window->touchDown({30, 5});
        window->touchMove({30, 50});
        window->touchUp({30, 50});
        EXPECT_TRUE(std::isfinite(sliderY()));
        if (c.count == 0) {
            EXPECT_EQ(recorder->calls.front(), "end"); // with no sections a tap goes to the end
        }
        // Leaves the window to the next case's bar, which has the same origin.
        bar->removeFromSuperview();
    }
}

// The list's owner hands over calls that hold it weakly: once it has gone the bar reads no sections
// and its moves tell nobody.
TEST_F(ScrollbarTest, AnOwnerThatHasGoneAnswersNoSectionsAndHearsNothing) {
    auto owner = std::make_shared<EvenSections>();
    owner->count = 5;
    auto heard = std::make_shared<Recorder>();
    make(320, 0, 0, false);
    bar->setDataSource({
        .countSections = weakCall(owner, [](EvenSections& o, SectionScrollbarControl& c) {
            return o.dataSource().countSections(c);
        }),
        .locateSection = weakCall(owner, [](EvenSections& o, SectionScrollbarControl& c, unsigned s) {
            return o.dataSource().locateSection(c, s);
        }),
        .measureOverflow = weakCall(owner, [](EvenSections& o, SectionScrollbarControl& c) {
            return o.dataSource().measureOverflow(c);
        }),
    });
    SectionScrollbarControlDelegate tell;
    tell.willScrollToEnd =
        weakCall(heard, [](Recorder& r, SectionScrollbarControl& c) { r.delegate().willScrollToEnd(c); });
    bar->setDelegate(tell);
    ASSERT_EQ(bar->sectionCount(), 5u);
    EXPECT_FLOAT_EQ(bar->sectionPercentages()[4], 1);

    owner.reset();
    // The bar keeps the tables it loaded, so it has to be told to ask again before the owner's
    // absence shows.
    bar->reloadData();
    EXPECT_EQ(bar->sectionCount(), 0u);
    EXPECT_TRUE(bar->sectionPercentages().empty());
    // Expiring below proves that the delegate's call did not keep the recorder alive.
    std::weak_ptr<Recorder> gone = heard;
    heard.reset();
    tap(300); // to the end, with nobody to tell
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(std::isfinite(sliderY()));
}

TEST_F(ScrollbarTest, SectionCountSetByHandNeverReadsPastTheTable) {
    make(320, 3, 0);
    // Changes the count but not the tables, which still hold three entries. Lookups go by the
    // tables: 3 when all are passed, and the last position for section 40.
    bar->setSectionCount(50);
    EXPECT_EQ(bar->closestSection(1000), 3u);
    EXPECT_FLOAT_EQ(bar->scrollPositionForSection(40), bar->sectionYPositions().back());
}

} // namespace
