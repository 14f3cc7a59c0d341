#pragma once
// Debug builds check every wrapped OpenAL call, AL_CHECK(alSomething(...)), and report the OpenAL error
// it raised with the call, file and line; release builds make the bare call.

namespace platform {

/// Reports a pending OpenAL error with the call, file and line through the log (debug level, "Error: "
/// first) and clears it; returns whether there was one.
bool checkOpenALError(const char* call, const char* file, int line);

} // namespace platform

#ifdef NDEBUG
#define AL_CHECK(call) call
#else
#define AL_CHECK(call)                                                                                       \
    do {                                                                                                     \
        call;                                                                                                \
        ::platform::checkOpenALError(#call, __FILE__, __LINE__);                                             \
    } while (0)
#endif
