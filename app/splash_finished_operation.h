#pragma once
// The start-up operation that waits for the splash.

#include "platform/ui/operation_queue.h"

#include <mutex>

/// Ready exactly when the splash is no longer visible; its work is empty. The splash's controller
/// clears `splashVisible` on the main thread while the queue's workers read it.
class SplashFinishedOperation : public platform::ui::Operation {
public:
    SplashFinishedOperation() = default;

    bool isReady() const override;
    bool splashVisible() const;
    /// Sets the field under the operation's lock, then has the queue look at the readiness again.
    void setSplashVisible(bool visible);

protected:
    void main() override {}

private:
    mutable std::mutex m_lock;
    bool m_splashVisible = true;
};
