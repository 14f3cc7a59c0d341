#pragma once
// A GLFixture for tests that draw views and screens: the main run loop on a manual clock starting
// at 0 and the toolkit's animator cleared, before and after each test.

#include "support/gl_fixture.h"
#include "support/ui_fixture.h"

#include <array>

namespace test {

class UiGLFixture : public GLFixture {
protected:
    void SetUp() override {
        GLFixture::SetUp();
        ui_test::startToolkit(clock);
    }
    void TearDown() override {
        ui_test::stopToolkit();
        GLFixture::TearDown();
    }
    /// Advances the clock by `dt` seconds and runs one pass of the main run loop.
    void step(double dt) {
        clock.advance(dt);
        platform::ui::RunLoop::main().runPass();
    }
    /// Passes of 1/60 s until `seconds` have gone by.
    void runFor(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60)
            step(1.0 / 60);
    }
    /// `count` passes of 1/60 s.
    void runFrames(int count) {
        for (int i = 0; i < count; ++i)
            step(1.0 / 60);
    }
    /// RGBA of a pixel counted from the top left of the frame.
    std::array<int, 4> pixelAtTop(int x, int y) const { return pixelAt(x, height() - 1 - y); }

    ManualClock clock;
};

} // namespace test
