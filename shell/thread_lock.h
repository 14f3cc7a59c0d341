#pragma once
// The hand-off between the main thread and the physics thread.

#include <condition_variable>
#include <mutex>

/// A semaphore between two threads that remembers at most one signal: a signal given before anybody
/// waits is kept for the next wait, and two signals without a wait between them count as one.
class ThreadLock {
public:
    ThreadLock() = default;
    ThreadLock(const ThreadLock&) = delete;
    ThreadLock& operator=(const ThreadLock&) = delete;

    void signal();
    /// Blocks until a signal is there, then takes it.
    void wait();
    /// `wait` for at most `seconds`; false (and no signal taken) when none came in time.
    bool waitFor(double seconds);

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_predicate = false;
};
