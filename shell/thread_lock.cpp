/*
 * Passes a wake-up between threads through a mutex-guarded flag and a condition variable.
 */
#include "shell/thread_lock.h"

#include <chrono>

void ThreadLock::signal() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_predicate = true;
    }
    m_condition.notify_one();
}

void ThreadLock::wait() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Testing the flag catches a signal sent before the wait and ignores spurious wake-ups.
    m_condition.wait(lock, [this] { return m_predicate; });
    m_predicate = false;
}

bool ThreadLock::waitFor(double seconds) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_condition.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_predicate; }))
        return false;
    m_predicate = false;
    return true;
}
