#pragma once
// The start-up operation that has the main thread do the heavy initialisation.

#include "platform/ui/operation_queue.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

/// Hands its work to the main run loop and lasts until the work is done there, like a worker that
/// blocks on it; cancelling ends the wait at once and the work, if it has not started, never runs.
/// The launch waits until the work is handed over, so that the first run-loop pass begins with it: the
/// window's first frame, the slowest the software renderer draws, then falls inside the splash's time
/// instead of before it, and the cover is never drawn only to be taken away.
class HeavyInitializationOperation : public platform::ui::Operation {
public:
    explicit HeavyInitializationOperation(std::function<void()> work);

    /// Blocks until a worker has handed the work to the main run loop, the operation was cancelled or
    /// `seconds` went by; whether the work was handed over.
    bool waitUntilHandedOver(double seconds);

protected:
    void main() override;
    void didCancel() override;

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        bool handedOver = false;
        bool finished = false;
        bool cancelled = false;
        std::function<void()> work;
    };
    std::shared_ptr<Shared> m_shared; ///< the posted work holds it: it may run after the operation is gone
};
