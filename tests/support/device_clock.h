#pragma once
// How much an OpenAL device has mixed (ALC_SOFT_device_clock), for tests that watch whether its mixing
// thread runs.

#include <AL/alc.h>
#include <AL/alext.h>

namespace test {

/// The device's clock: how much it has mixed, in nanoseconds; 0 when the device has no such clock.
ALCint64SOFT deviceClock(ALCdevice* device);

/// Whether the device's clock moves within `seconds` of the steady clock (a busy machine may leave the
/// mixing thread waiting for a while).
bool deviceClockMoves(ALCdevice* device, double seconds);

} // namespace test
