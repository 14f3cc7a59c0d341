/*
 * Keeps one flag under a mutex and derives the operation's readiness from it.
 */
#include "app/splash_finished_operation.h"

bool SplashFinishedOperation::isReady() const {
    std::lock_guard lock(m_lock);
    return !m_splashVisible;
}

bool SplashFinishedOperation::splashVisible() const {
    std::lock_guard lock(m_lock);
    return m_splashVisible;
}

void SplashFinishedOperation::setSplashVisible(bool visible) {
    {
        std::lock_guard lock(m_lock);
        m_splashVisible = visible;
    }
    // Called with the lock released, because isReady() takes the same non-recursive mutex.
    readinessChanged();
}
