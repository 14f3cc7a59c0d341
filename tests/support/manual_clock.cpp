#include "support/manual_clock.h"

#include "platform/clock.h"

namespace test {

ManualClock::ManualClock(double start) : m_now(start) {
    platform::setClockHook([this] { return m_now; });
}

ManualClock::~ManualClock() {
    platform::setClockHook(nullptr);
}

} // namespace test
