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
class Operation : public std::enable_shared_from_this<Operation> {
public:
    virtual ~Operation() = default;

    /// Waits for `other` to finish (or be cancelled) before this one is ready.
    void addDependency(std::shared_ptr<Operation> other);
    /// Ready when every dependency has finished; thread-safe.
    virtual bool isReady() const;
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    bool isExecuting() const { return m_executing; }
    bool isFinished() const { return m_finished; }
    void setCompletion(std::function<void()> fn) { m_completion = std::move(fn); }
    /// Tells the queue to look at this operation's readiness again.
    void readinessChanged();

protected:
    virtual void main() {}

private:
    friend class OperationQueue;
    std::vector<std::shared_ptr<Operation>> m_dependencies;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_executing{false};
    std::atomic<bool> m_finished{false};
    std::function<void()> m_completion;
    OperationQueue* m_queue = nullptr;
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

/// Runs operations on worker threads as they become ready (at most `maxConcurrent` at once).
/// Cancelled operations that have not started are finished without running.
class OperationQueue {
public:
    explicit OperationQueue(int maxConcurrent = 2);
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void addOperation(std::shared_ptr<Operation> op);
    void addOperation(std::function<void()> fn);
    void cancelAllOperations();
    /// Blocks until the queue is empty (completions still go through the main run loop).
    void waitUntilAllOperationsAreFinished();
    std::size_t operationCount() const;
    void wake();

private:
    void worker();
    void finish(const std::shared_ptr<Operation>& op);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::shared_ptr<Operation>> m_pending;
    int m_running = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace platform::ui
