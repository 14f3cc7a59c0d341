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

/// The real monotonic clock in seconds, whatever the hook: for bounds on work, which a clock set by hand
/// (a headless run's, standing still through a frame) must not lift. Read without a system call.
double steadySeconds();
/// Processor seconds the calling thread has used: what limits on work read, since a busy machine or a
/// stopped process stretches the monotonic clock and leaves this alone. Not hooked. A system call of
/// about half a microsecond, ten times the monotonic clock's cost: code that looks often reads
/// steadySeconds first, which this never outruns.
double threadProcessorSeconds();
/// Processor seconds the whole process has used, every thread of it. Not hooked.
double processProcessorSeconds();

} // namespace platform
