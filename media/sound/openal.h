#pragma once
// The process's one OpenAL device and context, set up lazily by the first sound call and never closed.

#include <AL/al.h>
#include <AL/alc.h>
#include <cstdint>

namespace sound {

/// Set-up has been attempted (successful or not); it is never retried.
extern bool openal_intialized;
/// Null until set-up, and when set-up failed.
extern ALCdevice* g_alc_device;
extern ALCcontext* g_alc_context;

/// One-time set-up on the default device; prints "OpenAL initialized successfully" or
/// "error initializing OpenAL".
void initOpenAL();

/// Tests: sets OpenAL up on a loopback device that renders only when asked (stereo 16-bit at the
/// given rate), so that output can be measured deterministically. Must come before anything else
/// sets OpenAL up; true when the loopback device is (already) the one in use.
bool initOpenALLoopback(int sampleRate);
/// Renders `frames` stereo frames of the loopback device into out (2 × frames samples); false when
/// OpenAL runs on a real device.
bool renderOpenALLoopback(std::int16_t* out, int frames);

/// Debug builds: reports a pending OpenAL error with the call, file and line through `dbg::print`.
void checkOpenALError(const char* call, const char* file, int line);

} // namespace sound

#ifdef NDEBUG
#define AL_CHECK(call) call
#else
#define AL_CHECK(call)                                                                                       \
    do {                                                                                                     \
        call;                                                                                                \
        ::sound::checkOpenALError(#call, __FILE__, __LINE__);                                                \
    } while (0)
#endif
