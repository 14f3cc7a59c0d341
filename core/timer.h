#pragma once
// Seconds since start-up from the monotonic platform clock (platform/clock.h), in whole milliseconds.
// 64-bit throughout, so the clock does not wrap.

#include <cstdint>

namespace timer {

/// The platform clock's reading at `init`, in nanoseconds.
extern std::uint64_t start_time;

/// Restarts the clock from zero.
void init();
/// Seconds since `init`, a multiple of 0.001.
double getTime();

} // namespace timer
