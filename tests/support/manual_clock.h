#pragma once
// Replaces the platform clock (platform/clock.h) with a hand-set time while it lives.

namespace test {

class ManualClock {
public:
    /// Installs the clock reading `start` seconds.
    explicit ManualClock(double start = 0.0);
    /// Restores the real clock.
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void set(double seconds) { m_now = seconds; }
    void advance(double seconds) { m_now += seconds; }
    double now() const { return m_now; }

private:
    double m_now;
};

} // namespace test
