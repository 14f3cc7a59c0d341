/*
 * Keeps a test's time in a shared double that its readers look up on each call.
 */
#include "support/manual_clock.h"

#include "platform/clock.h"

namespace test {

ManualClock::ManualClock(double start) : m_now(std::make_shared<double>(start)) {}

ManualClock::~ManualClock() {
    if (m_replacesPlatformClock)
        platform::setClockHook(nullptr);
}

std::function<double()> ManualClock::reader() const {
    // Captures the shared pointer and not `this`, so the reader can outlive the clock.
    return [now = m_now] { return *now; };
}

void ManualClock::replacePlatformClock() {
    platform::setClockHook(reader());
    m_replacesPlatformClock = true;
}

} // namespace test
