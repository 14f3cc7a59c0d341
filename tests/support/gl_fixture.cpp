/*
 * Gives each test the same GL starting state on a context shared by the whole program, and checks
 * for GL errors when the test ends. SetUp borrows the context, resets the state a previous test
 * may have changed and notes the count of reported errors; TearDown compares against that count.
 * The helpers in between draw on and read from the frame of that context.
 */
#include "gl_fixture.h" // beside this file; tests include it as "support/gl_fixture.h"

#include "platform/gl_check.h"

#include <GLES/gl.h>
#include <cstdlib>
#include <memory>

namespace test {

namespace {

// One context per test program: creating an SDL window and a Mesa context per test would be slow, and
// GL objects made by one test never outlive the program.
platform::GLContext* sharedContext() {
    // The initialiser runs on the first call only, so a failed creation stays null and every later
    // test stops at the assertion in SetUp.
    static std::unique_ptr<platform::GLContext> context = [] {
        platform::GLContext::Options options;
        options.headless = true;
        options.title = "Zandoro 2 tests";
        return platform::GLContext::create(options);
    }();
    return context.get();
}

} // namespace

void GLFixture::SetUp() {
    m_context = sharedContext();
    ASSERT_NE(m_context, nullptr) << "no offscreen OpenGL ES 1.1 context (SDL_VIDEODRIVER=offscreen, Mesa)";
    m_context->makeCurrent();
    glViewport(0, 0, width(), height());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    // Starts at 1 so that unit 0 is still handled if the query leaves the value alone.
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    for (GLint i = 0; i < units; ++i) {
        // The texture coordinate array is switched per client texture unit, so each unit has to be
        // selected in turn; unit 0 is selected again after the loop.
        glClientActiveTexture(GLenum(GL_TEXTURE0 + i));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glClientActiveTexture(GL_TEXTURE0);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    clear(0.0f, 0.0f, 0.0f, 1.0f);
    takeGLError();
    // Taken last, so that errors reported by earlier tests or by this set-up are not held against
    // the test.
    m_reported_before = platform::reportedGLErrors();
}

void GLFixture::TearDown() {
    // Null when SetUp found no context; there is then no GL to ask.
    if (m_context != nullptr) {
        EXPECT_EQ(takeGLError(), unsigned(GL_NO_ERROR)) << "the test left a GL error pending";
        EXPECT_EQ(platform::reportedGLErrors(), m_reported_before) << "a checked GL call raised an error";
    }
    m_context = nullptr;
}

int GLFixture::width() const {
    return m_context != nullptr ? m_context->width() : 0;
}

int GLFixture::height() const {
    return m_context != nullptr ? m_context->height() : 0;
}

std::array<int, 4> GLFixture::pixelAt(int x, int y) const {
    // Zeroed, so a read that raises a GL error returns 0, 0, 0, 0 and not stray bytes.
    GLubyte rgba[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

std::vector<std::uint8_t> GLFixture::readPixels() const {
    return m_context->readPixelsRGBA();
}

std::string GLFixture::savePNG(const std::string& name) const {
    const std::string path = testOutputPath(name + ".png");
    return m_context->savePNG(path) ? path : std::string();
}

unsigned GLFixture::takeGLError() {
    GLenum first = GL_NO_ERROR;
    // Bounded: a lost context can report errors for ever.
    for (int i = 0; i < 32; ++i) {
        GLenum e = glGetError();
        if (e == GL_NO_ERROR) {
            break;
        }
        // Later errors are often consequences of the first, so only the first is kept while the
        // rest are drained.
        if (first == GL_NO_ERROR) {
            first = e;
        }
    }
    return first;
}

void GLFixture::clear(float r, float g, float b, float a) const {
    glClearColor(r, g, b, a);
    // glClear obeys the scissor box and the colour mask, so a test that sets either may clear only
    // part of the frame.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GLFixture::usePixelProjection() const {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // On a 480 x 320 frame, (240, 160) falls in the centre. The model-view matrix is left as the
    // current one for the test's own transforms.
    glOrthof(0.0f, float(width()), 0.0f, float(height()), -1.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

std::string testOutputPath(const std::string& file_name) {
    const char* dir = std::getenv("ZD_TEST_OUTPUT_DIR");
    // An empty variable counts as unset; with "out", "a.png" becomes "out/a.png".
    if (dir == nullptr || *dir == '\0') {
        return file_name;
    }
    return std::string(dir) + "/" + file_name;
}

bool pixelNear(const std::array<int, 4>& actual, const std::array<int, 4>& expected, int tolerance) {
    for (int i = 0; i < 4; ++i) {
        // The limit is inclusive: 250 against 255 passes with a tolerance of 5 and fails with 4.
        if (std::abs(actual[i] - expected[i]) > tolerance) {
            return false;
        }
    }
    return true;
}

} // namespace test
