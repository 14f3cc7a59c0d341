#pragma once
// The offscreen context with textures and renderers set up as the game sets them, the start-up camera,
// an empty render queue without a draw observer at its own bound of screens, and no cannon smoke; all of
// it put back after the test.

#include "support/media/media_gl_test.h"

namespace test {

/// The game's services back at their start: camera, render queue, smoke.
void resetServices();

class ServicesGLTest : public MediaGLTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace test
