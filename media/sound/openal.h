#pragma once
// The process's one OpenAL device and context, set up lazily by the first sound call and closed at exit
// (after every source and buffer made through here is deleted). On a machine without sound output the
// set-up takes OpenAL's silent backend and says so in one log line.

#include "platform/audio/al_check.h"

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
/// "error initializing OpenAL". Without sound output (platform::soundOutputAvailable) and with no
/// backend chosen in ALSOFT_DRIVERS it logs one warning and opens the silent backend instead of letting
/// every real one fail aloud.
void initOpenAL();

/// Starts opening the default device and making its context on a worker thread, so that initOpenAL
/// finds them ready instead of waiting for them (the program calls this before it makes its window,
/// which takes longer). The silent backend is chosen here as initOpenAL would, on the calling thread.
/// Nothing is made current until initOpenAL; does nothing once set-up has begun.
void openOpenALAhead();

/// A new source or buffer name, noted for closeOpenAL; 0 when OpenAL refuses (no context, a limit).
ALuint makeSource();
ALuint makeBuffer();
/// Deletes a buffer made by makeBuffer (0 is ignored).
void deleteBuffer(ALuint buffer);
/// Stops and deletes every source, deletes every buffer, then releases the context and closes the
/// device; runs at exit once set-up has happened. Sound stays off afterwards.
void closeOpenAL();

/// Tests: sets OpenAL up on a loopback device that renders only when asked (stereo 16-bit at the
/// given rate), so that output can be measured deterministically. Must come before anything else
/// sets OpenAL up; true when the loopback device is (already) the one in use.
bool initOpenALLoopback(int sampleRate);
/// Renders `frames` stereo frames of the loopback device into out (2 × frames samples); false when
/// OpenAL runs on a real device.
bool renderOpenALLoopback(std::int16_t* out, int frames);

} // namespace sound
