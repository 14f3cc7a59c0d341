#pragma once
// Debug builds check every wrapped GL call and report the GL error it raised with the call, file and line.

#include <GLES/gl.h>

namespace opengl {

/// Reports (through dbg::print) and drains the errors GL raised since the last check; returns how many.
int checkGLError(const char* call, const char* file, int line);
/// The name of a GL error code ("GL_INVALID_ENUM"), or "unknown GL error".
const char* glErrorName(GLenum error);
/// How many GL errors the checks have reported since the program started (debug builds only).
int reportedGLErrors();

} // namespace opengl

#ifndef NDEBUG
#define ZD_GL(call)                                                                                          \
    do {                                                                                                     \
        call;                                                                                                \
        ::opengl::checkGLError(#call, __FILE__, __LINE__);                                                   \
    } while (0)
#else
#define ZD_GL(call)                                                                                          \
    do {                                                                                                     \
        call;                                                                                                \
    } while (0)
#endif
