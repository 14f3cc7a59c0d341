#pragma once

#include "platform/ui/animator.h"
#include "platform/ui/run_loop.h"
#include "platform/ui/view.h"

#include <gtest/gtest.h>
#include <memory>

namespace ui_test {

/// A hand-stepped clock for the main run loop: every timer, delayed call and animation of the UI
/// toolkit sees exactly the times a test sets.
class ManualClock {
public:
    double now() const { return *m_time; }
    void set(double t) { *m_time = t; }
    void advance(double dt) { *m_time += dt; }
    platform::ui::RunLoop::Clock function() const {
        auto t = m_time;
        return [t] { return *t; };
    }

private:
    std::shared_ptr<double> m_time = std::make_shared<double>(0.0);
};

/// Clears the toolkit's global state (run loop, animations) and puts the main run loop on `clock`.
inline void startToolkit(const ManualClock& clock) {
    auto& loop = platform::ui::RunLoop::main();
    loop.reset();
    loop.setClock(clock.function());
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

    ManualClock clock;
};

} // namespace ui_test
