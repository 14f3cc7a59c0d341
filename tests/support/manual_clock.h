#pragma once
// A hand-set time for tests: whatever reads it sees exactly the times the test sets. One clock serves
// both of the program's clock seams, one of them or both at once:
// - the main run loop (timers, delayed calls, animations): `ui_test::startToolkit` puts the loop on it
//   (or hand `reader()` to `RunLoop::setClock`);
// - the platform clock (platform/clock.h) that the core timer and the audio mixer read:
//   `replacePlatformClock()`, until the clock goes.

#include <functional>
#include <memory>

namespace test {

class ManualClock {
public:
    /// A clock reading `start` seconds.
    explicit ManualClock(double start = 0.0);
    /// Restores the real platform clock when this clock replaced it.
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void set(double seconds) { *m_now = seconds; }
    void advance(double seconds) { *m_now += seconds; }
    double now() const { return *m_now; }

    /// Reads this clock; a reader kept after the clock has gone reads the clock's last time.
    std::function<double()> reader() const;
    /// The platform clock reads this clock until it goes.
    void replacePlatformClock();

private:
    std::shared_ptr<double> m_now;
    bool m_replacesPlatformClock = false;
};

} // namespace test
