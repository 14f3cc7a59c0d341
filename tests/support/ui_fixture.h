#pragma once

#include "platform/ui/animator.h"
#include "platform/ui/run_loop.h"
#include "platform/ui/view.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>
#include <memory>

namespace ui_test {

/// Clears the toolkit's global state (run loop, animations) and puts the main run loop on `clock`: every
/// timer, delayed call and animation of the UI toolkit sees exactly the times the test sets.
inline void startToolkit(const ::test::ManualClock& clock) {
    auto& loop = platform::ui::RunLoop::main();
    loop.reset();
    loop.setClock(clock.reader());
    platform::ui::Animator::shared().reset();
    platform::ui::View::setAnimationsEnabled(true);
}

/// Clears the toolkit's global state after a test.
inline void stopToolkit() {
    platform::ui::Animator::shared().reset();
    platform::ui::RunLoop::main().reset();
}

/// Puts the main run loop on a manual clock starting at 0 and clears the toolkit's global state
/// before and after each test.
class UiFixture : public ::testing::Test {
protected:
    void SetUp() override { startToolkit(clock); }
    void TearDown() override { stopToolkit(); }
    /// Advances the clock by `dt` seconds and runs one pass of the main run loop.
    void step(double dt = 0) {
        clock.advance(dt);
        platform::ui::RunLoop::main().runPass();
    }
    /// Runs passes every `dt` seconds until the clock reaches `t`.
    void runUntil(double t, double dt = 1.0 / 60) {
        while (clock.now() + dt <= t + 1e-9)
            step(dt);
        if (clock.now() < t) {
            clock.set(t);
            platform::ui::RunLoop::main().runPass();
        }
    }

    ::test::ManualClock clock;
};

} // namespace ui_test
