#pragma once
// Debug builds check every wrapped GL call, ZD_GL(glSomething(...)), and report the GL error it raised
// with the call, file and line; release builds make the bare call. The engine, the UI toolkit and the
// shell all wrap their GL calls in it.

#include <GLES/gl.h>

namespace platform {

/// Reports (through the log, at debug level, "Error: " first) and drains the errors GL raised since the
/// last check; returns how many.
int checkGLError(const char* call, const char* file, int line);
/// The name of a GL error code ("GL_INVALID_ENUM"), or "unknown GL error".
const char* glErrorName(GLenum error);
/// How many GL errors the checks have reported since the program started (debug builds only).
int reportedGLErrors();

} // namespace platform

#ifndef NDEBUG
#define ZD_GL(call)                                                                                          \
    do {                                                                                                     \
        call;                                                                                                \
        ::platform::checkGLError(#call, __FILE__, __LINE__);                                                 \
    } while (0)
#else
#define ZD_GL(call)                                                                                          \
    do {                                                                                                     \
        call;                                                                                                \
    } while (0)
#endif
