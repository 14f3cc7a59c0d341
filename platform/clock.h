#pragma once
// The monotonic clock everything timed reads. Tests replace it with a hand-set time
// (tests/support/manual_clock.h).

#include <cstdint>
#include <functional>

namespace platform {

/// Seconds since an arbitrary fixed origin; never goes back.
double clockSeconds();
/// The same reading in whole nanoseconds.
std::uint64_t clockNanoseconds();

/// Replaces the clock with a function answering seconds (null restores the real clock). Main thread;
/// install before the code under test reads the clock.
void setClockHook(std::function<double()> hook);
bool hasClockHook();

} // namespace platform
