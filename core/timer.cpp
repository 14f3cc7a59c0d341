#include "core/timer.h"

#include "platform/clock.h"

namespace timer {

std::uint64_t start_time = 0;

void init() {
    start_time = platform::clockNanoseconds();
}

double getTime() {
    const std::uint64_t now = platform::clockNanoseconds();
    const std::uint64_t elapsed = now >= start_time ? now - start_time : 0;
    // Whole milliseconds, kept in 64 bits: no wrap after 2^32 ms.
    const std::uint64_t ms = elapsed / 1000000u;
    return static_cast<double>(ms) / 1000.0;
}

} // namespace timer
