/*
 * Runs operations on a fixed set of worker threads that share one QueueState: a mutex, a condition
 * variable and the pending and running lists. A worker takes the first pending operation that is
 * ready or cancelled, runs it with the lock released, marks it finished and wakes the others,
 * since that may make dependants ready. Completions, and the work of a MainThreadOperation, are
 * posted to the main run loop. Cancelling sets a flag and wakes whoever waits; running work is not
 * interrupted.
 */
#include "platform/ui/operation_queue.h"

#include "platform/log.h"
#include "platform/ui/run_loop.h"

#include <algorithm>
#include <chrono>

namespace platform::ui {

/// What the queue and its workers share; the workers hold it, so a worker that outlives the queue
/// still finds it.
struct Operation::QueueState {
    mutable std::mutex mutex;
    // Workers, the destructor and waitUntilAllOperationsAreFinished sleep on this with different
    // conditions, hence notify_all throughout.
    std::condition_variable changed;
    std::vector<std::shared_ptr<Operation>> pending;
    std::vector<std::shared_ptr<Operation>> running;
    bool stopping = false;
    int workers = 0; ///< workers that have not returned
};

void Operation::addDependency(std::shared_ptr<Operation> other) {
    std::lock_guard lock(m_mutex);
    m_dependencies.push_back(std::move(other));
}

bool Operation::isReady() const {
    std::lock_guard lock(m_mutex);
    // True without dependencies. A cancelled dependency counts only once a worker has marked it
    // finished.
    return std::all_of(m_dependencies.begin(), m_dependencies.end(), [](auto& d) { return d->isFinished(); });
}

void Operation::cancel() {
    // Set before didCancel, so an operation woken there already sees itself cancelled. The wake-up
    // that follows lets a worker finish a pending operation without waiting for its dependencies.
    m_cancelled = true;
    didCancel();
    readinessChanged();
}

void Operation::readinessChanged() {
    // Does nothing for an operation not yet queued or whose queue state is gone. Must not be
    // called from isReady, which workers evaluate while holding the mutex locked below.
    if (auto state = m_queue.lock()) {
        // A worker checks readiness under the queue's lock and then sleeps on it: taking the lock first
        // keeps this wake-up from falling between the two, where it would be lost until the worker's
        // next poll, 50 ms later (the splash's hand-over to the menu waits on it).
        { std::lock_guard lock(state->mutex); }
        state->changed.notify_all();
    }
}

MainThreadOperation::MainThreadOperation(std::function<void()> fn, bool wait)
    : m_shared(std::make_shared<Shared>()), m_wait(wait) {
    m_shared->fn = std::move(fn);
}

void MainThreadOperation::main() {
    // The posted work holds the shared state only: it may run after this operation is gone.
    RunLoop::main().postToMain([shared = m_shared] {
        std::function<void()> fn;
        {
            std::lock_guard lock(shared->mutex);
            if (shared->cancelled)
                return;
            // Taken under the lock but run without it, so that didCancel can get the mutex while
            // the work runs.
            fn = std::move(shared->fn);
        }
        if (fn)
            fn();
        std::lock_guard lock(shared->mutex);
        shared->finished = true;
        shared->done.notify_all();
    });
    std::unique_lock lock(m_shared->mutex);
    // Set after posting, so a main thread released by waitUntilHandedOver finds the work already
    // in its run loop.
    m_shared->handedOver = true;
    m_shared->done.notify_all();
    if (m_wait)
        m_shared->done.wait(lock, [this] { return m_shared->finished || m_shared->cancelled; });
}

bool MainThreadOperation::waitUntilHandedOver(double seconds) {
    std::unique_lock lock(m_shared->mutex);
    m_shared->done.wait_for(lock, std::chrono::duration<double>(seconds),
                            [this] { return m_shared->handedOver || m_shared->cancelled; });
    // Stays true if the operation was cancelled after the hand-over; false means a timeout or an
    // earlier cancel.
    return m_shared->handedOver;
}

void MainThreadOperation::didCancel() {
    std::lock_guard lock(m_shared->mutex);
    // Work already started on the main thread finishes; the waiting worker stops waiting for it.
    m_shared->cancelled = true;
    m_shared->done.notify_all();
}

OperationQueue::OperationQueue(int maxConcurrent) : m_state(std::make_shared<Operation::QueueState>()) {
    // Counted before the threads start, as each takes itself off on leaving. A limit of 0 still
    // gives one worker.
    m_state->workers = std::max(1, maxConcurrent);
    for (int i = 0; i < m_state->workers; ++i)
        m_threads.emplace_back([state = m_state] { worker(state); });
}

OperationQueue::~OperationQueue() {
    std::vector<std::shared_ptr<Operation>> ops;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        // Copied so that cancel runs without the lock, which readinessChanged takes itself.
        ops = m_state->pending;
        ops.insert(ops.end(), m_state->running.begin(), m_state->running.end());
    }
    for (auto& op : ops)
        op->cancel();
    m_state->changed.notify_all();
    bool stopped = false;
    {
        std::unique_lock lock(m_state->mutex);
        stopped = m_state->changed.wait_for(lock, std::chrono::duration<double>(kStopTimeout),
                                            [this] { return m_state->workers == 0; });
    }
    // Joining is possible only once all workers have left their loop; otherwise all are detached,
    // each keeping the state alive through its own pointer.
    for (auto& t : m_threads) {
        if (stopped)
            t.join();
        else
            t.detach();
    }
    if (!stopped)
        platform::log(LogLevel::Warning,
                      "OperationQueue: an operation did not return in time; left to end on its own");
}

void OperationQueue::wake() {
    m_state->changed.notify_all();
}

void OperationQueue::addOperation(std::shared_ptr<Operation> op) {
    if (!op)
        return;
    {
        std::lock_guard lock(m_state->mutex);
        // Linked before a worker can see the operation, so that a readiness change finds the
        // queue.
        op->m_queue = m_state;
        m_state->pending.push_back(std::move(op));
    }
    m_state->changed.notify_all();
}

void OperationQueue::addOperation(std::function<void()> fn) {
    addOperation(std::make_shared<BlockOperation>(std::move(fn)));
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const {
    std::lock_guard lock(m_state->mutex);
    std::vector<std::shared_ptr<Operation>> ops = m_state->running;
    ops.insert(ops.end(), m_state->pending.begin(), m_state->pending.end());
    return ops;
}

void OperationQueue::cancelAllOperations() {
    for (auto& op : operations())
        op->cancel();
    m_state->changed.notify_all();
}

std::size_t OperationQueue::operationCount() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->pending.size() + m_state->running.size();
}

bool OperationQueue::isBusy() const {
    std::lock_guard lock(m_state->mutex);
    if (!m_state->running.empty())
        return true;
    // An operation still waiting for a dependency does not count.
    return std::any_of(m_state->pending.begin(), m_state->pending.end(),
                       [](auto& op) { return op->isCancelled() || op->isReady(); });
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
    std::unique_lock lock(m_state->mutex);
    m_state->changed.wait(lock, [this] { return m_state->pending.empty() && m_state->running.empty(); });
}

void OperationQueue::finish(const std::shared_ptr<Operation>& op) {
    op->m_executing = false;
    // Set before the completion is posted, so the completion sees the operation as finished.
    op->m_finished = true;
    if (op->m_completion) {
        auto completion = op->m_completion;
        RunLoop::main().postToMain(completion);
    }
}

void OperationQueue::worker(std::shared_ptr<Operation::QueueState> state) {
    std::unique_lock lock(state->mutex);
    for (;;) {
        std::shared_ptr<Operation> next;
        // The time limit makes the worker look again every 50 ms, for operations whose readiness
        // changed without a notice.
        state->changed.wait_for(lock, std::chrono::milliseconds(50), [&] {
            for (auto& op : state->pending)
                if (op->isCancelled() || op->isReady()) {
                    next = op;
                    return true;
                }
            return state->stopping;
        });
        // A stopping queue still hands out its cancelled operations, so they are finished and
        // their completions posted before the worker leaves.
        if (state->stopping && !next)
            break;
        if (!next)
            continue;
        // Both lists change under one lock, so a waiter never sees them empty while an operation
        // moves between them.
        std::erase(state->pending, next);
        state->running.push_back(next);
        lock.unlock();
        if (!next->isCancelled()) {
            next->m_executing = true;
            next->main();
        }
        finish(next);
        lock.lock();
        std::erase(state->running, next);
        // Finishing may make others ready.
        state->changed.notify_all();
    }
    --state->workers;
    state->changed.notify_all();
}

} // namespace platform::ui
