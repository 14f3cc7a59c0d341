#pragma once
// A GoogleTest fixture for tests that draw: a current offscreen OpenGL ES 1.1 context on Mesa (SDL's
// offscreen driver), with helpers to read pixels back and save the frame for a person to look at.

#include "platform/gl_context.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test {

/// Every test gets the program's one offscreen context (480 x 320 pixels, made on first use), current,
/// with the viewport on the whole frame, identity projection and model-view matrices, blending off,
/// client arrays off, white current colour, the frame cleared to opaque black and no GL error pending.
/// A test that leaves a GL error pending, or during which a checked GL call (ZD_GL, debug builds)
/// reported one, fails in TearDown.
class GLFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// The context; valid between SetUp and TearDown.
    platform::GLContext& context() const { return *m_context; }
    int width() const;  ///< frame width in pixels
    int height() const; ///< frame height in pixels

    /// RGBA of one pixel in GL window coordinates (origin at the bottom left).
    std::array<int, 4> pixelAt(int x, int y) const;
    /// The whole frame as RGBA, top row first.
    std::vector<std::uint8_t> readPixels() const;
    /// Saves the frame as <$ZD_TEST_OUTPUT_DIR>/<name>.png; returns the path, empty on failure.
    std::string savePNG(const std::string& name) const;

    /// Drains GL's error flags and returns the first one found (GL_NO_ERROR, 0, when none).
    static unsigned takeGLError();
    /// Clears the frame to the colour (components 0..1).
    void clear(float r, float g, float b, float a = 1.0f) const;
    /// The test raised `count` checked GL errors on purpose: TearDown does not hold them against it.
    void acceptReportedGLErrors(int count) { m_reported_before += count; }
    /// Projection that maps GL window pixels one to one: (0, 0) bottom left, (width, height) top right.
    void usePixelProjection() const;

private:
    platform::GLContext* m_context = nullptr;
    int m_reported_before = 0;
};

/// $ZD_TEST_OUTPUT_DIR (or the current folder when unset) joined with the file name.
std::string testOutputPath(const std::string& file_name);

/// Whether two pixels differ by at most `tolerance` in every channel (for filtered or blended colours).
bool pixelNear(const std::array<int, 4>& actual, const std::array<int, 4>& expected, int tolerance);

} // namespace test
