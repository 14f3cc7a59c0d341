#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::ui {

class OperationQueue;

/// A unit of work for an operation queue. Subclasses override `main` (run on a worker thread) and may
/// override `isReady` (then call `readinessChanged` when it may have changed). The completion runs on
/// the main thread through the main run loop once the operation has finished (also when cancelled).
/// An operation that blocks in `main` must end its wait when it is cancelled (see `didCancel`).
class Operation : public std::enable_shared_from_this<Operation> {
public:
    virtual ~Operation() = default;

    /// Waits for `other` to finish (or be cancelled) before this one is ready.
    void addDependency(std::shared_ptr<Operation> other);
    /// Ready when every dependency has finished; thread-safe.
    virtual bool isReady() const;
    /// Marks the operation cancelled (also while it runs), then calls `didCancel`; thread-safe.
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    bool isExecuting() const { return m_executing; }
    bool isFinished() const { return m_finished; }
    void setCompletion(std::function<void()> fn) { m_completion = std::move(fn); }
    /// Tells the queue to look at this operation's readiness again.
    void readinessChanged();

protected:
    virtual void main() {}
    /// Called by `cancel`, on the cancelling thread: an operation waiting in `main` wakes up here.
    virtual void didCancel() {}

private:
    friend class OperationQueue;
    struct QueueState;
    std::vector<std::shared_ptr<Operation>> m_dependencies;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_executing{false};
    std::atomic<bool> m_finished{false};
    std::function<void()> m_completion;
    std::weak_ptr<QueueState> m_queue;
    mutable std::mutex m_mutex;
};

/// An operation made of a function.
class BlockOperation : public Operation {
public:
    explicit BlockOperation(std::function<void()> fn) : m_fn(std::move(fn)) {}

protected:
    void main() override {
        if (m_fn)
            m_fn();
    }

private:
    std::function<void()> m_fn;
};

/// An operation whose work runs on the main thread (through the main run loop). With `wait` the
/// operation lasts until that work is done, like a worker that blocks on it; cancelling ends the wait
/// at once and the work, if it has not started, never runs.
class MainThreadOperation : public Operation {
public:
    MainThreadOperation(std::function<void()> fn, bool wait);

    /// Blocks until a worker has handed the work to the main run loop, the operation was cancelled or
    /// `seconds` went by; whether the work was handed over. A main thread that waits for this before
    /// its next run-loop pass has the work run first in that pass.
    bool waitUntilHandedOver(double seconds);

protected:
    void main() override;
    void didCancel() override;

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        bool handedOver = false;
        bool finished = false;
        bool cancelled = false;
        std::function<void()> fn;
    };
    std::shared_ptr<Shared> m_shared;
    bool m_wait;
};

/// Runs operations on worker threads as they become ready (at most `maxConcurrent` at once).
/// Cancelled operations that have not started are finished without running. Destruction cancels every
/// operation, waits up to `kStopTimeout` for the running ones to return and leaves a worker that is
/// still blocked to end on its own (with a log line) instead of waiting for it forever.
class OperationQueue {
public:
    static constexpr double kStopTimeout = 5.0; ///< seconds

    explicit OperationQueue(int maxConcurrent = 2);
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void addOperation(std::shared_ptr<Operation> op);
    void addOperation(std::function<void()> fn);
    /// The operations added and not finished, running ones included.
    std::vector<std::shared_ptr<Operation>> operations() const;
    /// Cancels every operation not finished, the running ones included.
    void cancelAllOperations();
    /// Blocks until the queue is empty (completions still go through the main run loop).
    void waitUntilAllOperationsAreFinished();
    std::size_t operationCount() const;
    /// Whether an operation is running or ready to start: work is under way that does not wait for
    /// anything outside the queue.
    bool isBusy() const;
    void wake();

private:
    static void worker(std::shared_ptr<Operation::QueueState> state);
    static void finish(const std::shared_ptr<Operation>& op);

    std::shared_ptr<Operation::QueueState> m_state; ///< shared with the workers, which may outlive the queue
    std::vector<std::thread> m_threads;
};

} // namespace platform::ui
