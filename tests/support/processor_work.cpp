#include "support/processor_work.h"

#include <sys/resource.h>

namespace test {

namespace {

/// The thread's processor time as its resource usage counts it. Not its processor clock: every read of
/// that clock makes the scheduler account the running slice there and then, which on a busy machine
/// switches the thread out between two of the kernel's ticks, and the kernel looks at timers on a
/// thread's processor time only at a tick that finds the thread running. A spin that read the clock
/// without pause held off the scripts' time alarm for up to a second at a load of 60, where the game's
/// own long steps, which read no clock, meet it within a tick.
double usedSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

} // namespace

void takeProcessorTime(double seconds) {
    const double end = usedSeconds() + seconds;
    while (usedSeconds() < end) {
    }
}

} // namespace test
