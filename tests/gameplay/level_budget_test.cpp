// What the level budget counts as a level's frame: the processor time from the start of its update to
// the end of its presentation, by the budget's clock; never the time between frames, a redraw, a load
// or a frame with no level. And the heap's growth since the level started.

#include "core/lua/limits.h"
#include "gameplay/level_budget.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>
#include <string>

namespace zd2 {
namespace {

using Overrun = LevelBudget::Overrun;

class LevelBudgetUnitTest : public ::testing::Test {
protected:
    void SetUp() override {
        LevelBudget::setClock(m_clock.reader());
        LevelBudget::levelLoading();
        LevelBudget::levelLoaded();
    }

    void TearDown() override {
        LevelBudget::levelCleared();
        LevelBudget::setClock(nullptr);
        g_levelGrowthLimit = defaultLevelGrowthLimit();
    }

    /// A frame as the frame driver makes it: the update, the world step, the drawing and the
    /// presentation, each taking its seconds of processor time. Answers what the end of the update judged.
    Overrun frame(double update, double step, double drawing, double presentation = 0.0) {
        EXPECT_EQ(LevelBudget::beginFrame(), Overrun::None);
        m_clock.advance(update);
        const Overrun afterUpdate = LevelBudget::endUpdate();
        m_clock.advance(step + drawing + presentation);
        LevelBudget::endFrame();
        return afterUpdate;
    }

    test::ManualClock m_clock{10.0};
};

TEST_F(LevelBudgetUnitTest, TheUpdateTheWorldStepAndTheDrawingMakeOneFrame) {
    const struct {
        double update, step, drawing, presentation;
        Overrun afterUpdate, atTheNextFrame; ///< what the second such frame in a row is judged
    } cases[] = {
        {1.2, 1.2, 1.2, 1.2, Overrun::None, Overrun::None},
        {1.5, 1.5, 1.5, 1.5, Overrun::None, Overrun::FrameTime},
        {0.0, 6.0, 0.0, 0.0, Overrun::None, Overrun::FrameTime},
        {0.0, 0.0, 6.0, 0.0, Overrun::None, Overrun::FrameTime},
        {0.0, 0.0, 0.0, 6.0, Overrun::None, Overrun::FrameTime},
        {6.0, 0.0, 0.0, 0.0, Overrun::FrameTime, Overrun::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.update) + " " + std::to_string(c.step) + " " +
                     std::to_string(c.drawing) + " " + std::to_string(c.presentation));
        // One such frame is only noted: the machine may have stretched it.
        EXPECT_EQ(frame(c.update, c.step, c.drawing, c.presentation), Overrun::None);
        EXPECT_EQ(frame(c.update, c.step, c.drawing, c.presentation), c.afterUpdate);
        if (c.afterUpdate == Overrun::None) {
            EXPECT_EQ(LevelBudget::beginFrame(), c.atTheNextFrame);
        }
        // Each frame on its own: a level that took 4 seconds a frame for ever never ends.
        LevelBudget::levelLoaded();
    }
    EXPECT_DOUBLE_EQ(LevelBudget::peaks().frameSeconds, 6.0);
}

// A level ends at its second frame past the limit however much play lies between the two, whichever
// part of each frame took the time: only one frame of a level's run is taken for one the machine
// stretched. A new level, or the same one loaded again (a restart), starts with nothing noted.
TEST_F(LevelBudgetUnitTest, ASecondFramePastTheLimitInTheSameRunEndsTheLevel) {
    const struct {
        const char* name;
        int between;   ///< frames within the limit between the two past it
        bool reloaded; ///< the level loaded again (a restart, another level) just before the second
        bool ends;
    } cases[] = {
        {"one after the other", 0, false, true},
        {"with a few frames between", 10, false, true},
        {"59 frames between", 59, false, true},
        {"a second of play between", 60, false, true},
        {"ten seconds of play between", 600, false, true},
        {"a restart right after the first", 0, true, false},
        {"a restart a few frames later", 10, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LevelBudget::levelLoading();
        LevelBudget::levelLoaded();
        EXPECT_EQ(frame(0, 6.0, 0), Overrun::None);
        for (int i = 0; i < c.between; ++i)
            EXPECT_EQ(frame(0.01, 0.01, 0.01), Overrun::None);
        if (c.reloaded) {
            LevelBudget::levelCleared();
            LevelBudget::levelLoading();
            LevelBudget::levelLoaded();
        }
        // The second one ends the level, once the frame is over, at the next update's start.
        EXPECT_EQ(frame(0, 0, 6.0), Overrun::None);
        EXPECT_EQ(LevelBudget::beginFrame(), c.ends ? Overrun::FrameTime : Overrun::None);
        LevelBudget::endFrame();
    }
}

TEST_F(LevelBudgetUnitTest, TimeOutsideTheLevelsFramesNeverCounts) {
    for (int i = 0; i < 3; ++i) {
        frame(1.0, 1.0, 1.0, 1.0);
        // Time between frames: the drawing again (a screenshot, a paused screen), the menus, the sound
        // mixer while the game waits for its next frame.
        m_clock.advance(100.0);
    }
    // A frame nobody ends (an update without the frame driver) lasts until the next update.
    EXPECT_EQ(LevelBudget::beginFrame(), Overrun::None);
    m_clock.advance(6.0);
    EXPECT_EQ(LevelBudget::beginFrame(), Overrun::None);
    m_clock.advance(6.0);
    EXPECT_EQ(LevelBudget::beginFrame(), Overrun::FrameTime);
    // A level loaded from within an update: the frame starts over once it has loaded.
    EXPECT_EQ(LevelBudget::beginFrame(), Overrun::None);
    m_clock.advance(3.0);
    LevelBudget::levelLoading();
    m_clock.advance(100.0);
    LevelBudget::levelLoaded();
    m_clock.advance(1.0);
    EXPECT_EQ(LevelBudget::endUpdate(), Overrun::None);
    // No level: nothing to measure.
    LevelBudget::levelCleared();
    EXPECT_EQ(LevelBudget::beginFrame(), Overrun::None);
    m_clock.advance(100.0);
    EXPECT_EQ(LevelBudget::endUpdate(), Overrun::None);
    EXPECT_EQ(LevelBudget::beginFrame(), Overrun::None);
}

TEST_F(LevelBudgetUnitTest, TheHeapsGrowthCountsFromTheLevelsStart) {
    g_levelGrowthLimit = std::size_t(16) << 20;
    const std::string before(std::size_t(32) << 20, 'x');
    LevelBudget::levelLoading();
    LevelBudget::levelLoaded();
    LevelBudget::resetPeaks();
    EXPECT_EQ(frame(0, 0, 0), Overrun::None) << "what the game held before the level";
    const std::string grown(std::size_t(24) << 20, 'x');
    EXPECT_EQ(frame(0, 0, 0), Overrun::Memory);
    EXPECT_GE(LevelBudget::peaks().growth, std::size_t(20) << 20);
    EXPECT_STREQ(LevelBudget::message(Overrun::Memory),
                 "the level grew the game's memory by more than 16 MB");
    EXPECT_STREQ(LevelBudget::message(Overrun::FrameTime),
                 "the level took more than 5 seconds in two of its frames");
}

} // namespace
} // namespace zd2
