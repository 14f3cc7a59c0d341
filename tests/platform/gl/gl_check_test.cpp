// The GL check every layer wraps its GL calls in: in debug builds it reports the error a call raised
// with the call and its place and counts it; release builds make the bare call.

#include "platform/gl_check.h"
#include "platform/log.h"
#include "support/gl_fixture.h"

#include <gtest/gtest.h>

namespace {

class GLCheckTest : public test::GLFixture {};

TEST_F(GLCheckTest, AFailingCallIsReportedWithItsPlaceInDebugBuilds) {
    platform::LogCapture log;
    const int before = platform::reportedGLErrors();
    ZD_GL(glEnable(GLenum(0x7fff))); // no such capability
#ifndef NDEBUG
    EXPECT_EQ(platform::reportedGLErrors(), before + 1);
    EXPECT_TRUE(log.contains("GL_INVALID_ENUM")) << "the error by name";
    EXPECT_TRUE(log.contains("glEnable(GLenum(0x7fff))")) << "the call";
    EXPECT_TRUE(log.contains("gl_check_test.cpp")) << "the file";
    EXPECT_EQ(takeGLError(), unsigned(GL_NO_ERROR)) << "the check drained it";
#else
    EXPECT_EQ(platform::reportedGLErrors(), before);
    EXPECT_EQ(takeGLError(), unsigned(GL_INVALID_ENUM)) << "the bare call, its error left to GL";
#endif
    acceptReportedGLErrors(platform::reportedGLErrors() - before);
    ZD_GL(glDisable(GL_BLEND));
    EXPECT_EQ(takeGLError(), unsigned(GL_NO_ERROR));
}

TEST(GLCheck, ErrorNames) {
    EXPECT_STREQ(platform::glErrorName(GL_INVALID_VALUE), "GL_INVALID_VALUE");
    EXPECT_STREQ(platform::glErrorName(GL_OUT_OF_MEMORY), "GL_OUT_OF_MEMORY");
    EXPECT_STREQ(platform::glErrorName(0x1234), "unknown GL error");
}

} // namespace
