/*
 * Checks the fixture's GL context: its version, size and extensions, the row order of pixels read
 * back, and saving a frame as PNG. The image tests draw green over the top half of a red frame, so
 * a vertical flip would swap the expected colours. The last test creates contexts directly, to see
 * bad options refused.
 */
#include "platform/gl_context.h"
#include "platform/png_codec.h"
#include "support/gl_fixture.h"

#include <GLES/gl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

using GLContextTest = test::GLFixture;

TEST_F(GLContextTest, IsOpenGLES11AtTheLogicalScreenSize) {
    EXPECT_NE(context().versionName().find("OpenGL ES-CM 1.1"), std::string::npos) << context().versionName();
    EXPECT_EQ(width(), 480);
    EXPECT_EQ(height(), 320);
    EXPECT_NE(context().window(), nullptr);
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    EXPECT_GE(units, 2);
    EXPECT_TRUE(context().hasExtension("GL_OES_point_sprite"));
    EXPECT_FALSE(context().hasExtension("GL_OES_point")); // a prefix is not a name
    EXPECT_FALSE(context().hasExtension(""));
}

// Fills the top half of the frame with green by drawing, so that the row order of the read-back shows.
void drawTopHalfGreen() {
    // In clip coordinates this spans the full width and y from 0 to 1, the upper half, provided
    // the matrices are identity.
    const GLfloat quad[] = {-1, 0, 1, 0, 1, 1, -1, 1};
    glColor4f(0, 1, 0, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    // GL keeps only the pointer to this local array and reads it at the draw call, so the draw
    // must happen before the function returns.
    glVertexPointer(2, GL_FLOAT, 0, quad);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
}

TEST_F(GLContextTest, ReadsPixelsTopRowFirst) {
    clear(1, 0, 0);
    drawTopHalfGreen();
    // pixelAt counts rows from the bottom, as GL does: y = 319 is the top row. readPixelsRGBA
    // below starts at the top instead.
    EXPECT_EQ(pixelAt(10, height() - 1), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(10, 0), (std::array<int, 4>{255, 0, 0, 255}));
    auto rgba = context().readPixelsRGBA();
    ASSERT_EQ(rgba.size(), std::size_t(width()) * std::size_t(height()) * 4);
    EXPECT_EQ(rgba[1], 255);               // top-left pixel is green
    EXPECT_EQ(rgba[rgba.size() - 4], 255); // bottom-right pixel is red
    EXPECT_EQ(rgba[rgba.size() - 3], 0);
}

TEST_F(GLContextTest, SavesTheFrameAsPNG) {
    clear(1, 0, 0);
    drawTopHalfGreen();
    const std::string path = savePNG("gl_context_top_green_bottom_red");
    ASSERT_FALSE(path.empty());
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    platform::RasterImage image;
    ASSERT_TRUE(platform::decodePNG(bytes.data(), bytes.size(), image));
    EXPECT_EQ(image.width, 480);
    EXPECT_EQ(image.height, 320);
    EXPECT_EQ(image.channels, 4);
    EXPECT_EQ(image.pixels[1], 255);                       // top row green
    EXPECT_EQ(image.pixels[image.pixels.size() - 4], 255); // bottom row red
    EXPECT_FALSE(context().savePNG("/nonexistent-folder/frame.png"));
}

TEST(GLContextCreate, RefusesInvalidSizes) {
    platform::GLContext::Options options;
    options.headless = true;
    options.width = 0;
    EXPECT_EQ(platform::GLContext::create(options), nullptr);
    // A valid width again, so that the zero scale alone accounts for the second refusal.
    options.width = 480;
    options.scale = 0;
    EXPECT_EQ(platform::GLContext::create(options), nullptr);
}

} // namespace
