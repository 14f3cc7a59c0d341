/*
 * Shares one job between two threads: main() posts a closure to the main run loop, then sleeps
 * until that closure sets finished or didCancel() sets cancelled. The flags and the work are
 * guarded by one mutex, and each change of a flag wakes the waiters.
 */
#include "app/heavy_initialization_operation.h"

#include "platform/ui/run_loop.h"

#include <chrono>

HeavyInitializationOperation::HeavyInitializationOperation(std::function<void()> work)
    : m_shared(std::make_shared<Shared>()) {
    m_shared->work = std::move(work);
}

bool HeavyInitializationOperation::waitUntilHandedOver(double seconds) {
    std::unique_lock lock(m_shared->mutex);
    m_shared->changed.wait_for(lock, std::chrono::duration<double>(seconds),
                               [this] { return m_shared->handedOver || m_shared->cancelled; });
    // Cancelling or running out of time also ends the wait, so the flag itself is returned.
    return m_shared->handedOver;
}

void HeavyInitializationOperation::main() {
    platform::ui::RunLoop::main().postToMain([shared = m_shared] {
        std::function<void()> work;
        {
            std::lock_guard lock(shared->mutex);
            if (shared->cancelled)
                return;
            // Taken out under the lock but run after its release; otherwise didCancel() would
            // block until the work ended.
            work = std::move(shared->work);
        }
        if (work)
            work();
        std::lock_guard lock(shared->mutex);
        shared->finished = true;
        shared->changed.notify_all();
    });
    std::unique_lock lock(m_shared->mutex);
    // Set after posting, so a caller that sees it knows the work is already queued.
    m_shared->handedOver = true;
    m_shared->changed.notify_all();
    m_shared->changed.wait(lock, [this] { return m_shared->finished || m_shared->cancelled; });
}

void HeavyInitializationOperation::didCancel() {
    // Work already started on the main thread finishes; the waiting worker stops waiting for it.
    std::lock_guard lock(m_shared->mutex);
    m_shared->cancelled = true;
    m_shared->changed.notify_all();
}
