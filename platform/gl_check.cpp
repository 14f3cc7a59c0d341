/*
 * Drains GL's pending errors after a wrapped call, logs each with its name and place, and adds
 * them to a count for the whole process.
 */
#include "platform/gl_check.h"

#include "platform/log.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<int> g_reported_errors{0};
} // namespace

const char* glErrorName(GLenum error) {
    switch (error) {
    case GL_NO_ERROR:
        return "GL_NO_ERROR";
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW:
        return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW:
        return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY:
        return "GL_OUT_OF_MEMORY";
    default:
        return "unknown GL error";
    }
}

// An error raised earlier by an unchecked call is still pending, and is reported against this one.
int checkGLError(const char* call, const char* file, int line) {
    int count = 0;
    // Bounded: a lost context may keep reporting errors.
    for (int i = 0; i < 16; ++i) {
        // Each read returns one recorded error and clears it, so several reads may be needed
        // before GL_NO_ERROR.
        GLenum error = glGetError();
        if (error == GL_NO_ERROR) {
            break;
        }
        log(LogLevel::Debug, "Error: %s (0x%04x) from %s at %s:%d\n", glErrorName(error), unsigned(error), call,
            file, line);
        ++count;
    }
    g_reported_errors += count;
    return count;
}

int reportedGLErrors() {
    return g_reported_errors;
}

} // namespace platform
