/*
 * Reads time from the steady clock unless a hook is installed, which then drives clockNanoseconds
 * and clockSeconds alike. steadySeconds and the processor times do not consult the hook.
 */
#include "platform/clock.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace platform {

namespace {

std::function<double()>& hook() {
    static std::function<double()> h;
    return h;
}

} // namespace

std::uint64_t clockNanoseconds() {
    if (hook()) {
        double s = hook()();
        // The hook counts in seconds, so 1.5 becomes 1500000000. A negative time has no unsigned
        // form and becomes 0.
        return s <= 0.0 ? 0 : static_cast<std::uint64_t>(std::llround(s * 1e9));
    }
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

double clockSeconds() {
    if (hook()) {
        // Returned as it is, so negative values survive here.
        return hook()();
    }
    return static_cast<double>(clockNanoseconds()) * 1e-9;
}

void setClockHook(std::function<double()> h) {
    hook() = std::move(h);
}

bool hasClockHook() {
    return static_cast<bool>(hook());
}

double steadySeconds() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count();
}

namespace {

double processorSeconds(clockid_t clock) {
    // Zeroed first, so a clock that cannot be read gives 0 seconds.
    timespec time{};
    clock_gettime(clock, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

} // namespace

double threadProcessorSeconds() {
    return processorSeconds(CLOCK_THREAD_CPUTIME_ID);
}

double processProcessorSeconds() {
    return processorSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

} // namespace platform
