#include "platform/ui/operation_queue.h"

#include "platform/ui/run_loop.h"

#include <algorithm>

namespace platform::ui {

void Operation::addDependency(std::shared_ptr<Operation> other) {
    std::lock_guard lock(m_mutex);
    m_dependencies.push_back(std::move(other));
}

bool Operation::isReady() const {
    std::lock_guard lock(m_mutex);
    return std::all_of(m_dependencies.begin(), m_dependencies.end(), [](auto& d) { return d->isFinished(); });
}

void Operation::cancel() {
    m_cancelled = true;
    readinessChanged();
}

void Operation::readinessChanged() {
    if (m_queue)
        m_queue->wake();
}

OperationQueue::OperationQueue(int maxConcurrent) {
    for (int i = 0; i < std::max(1, maxConcurrent); ++i)
        m_threads.emplace_back([this] { worker(); });
}

OperationQueue::~OperationQueue() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (auto& op : m_pending)
            op->m_cancelled = true;
    }
    m_changed.notify_all();
    for (auto& t : m_threads)
        t.join();
}

void OperationQueue::wake() {
    m_changed.notify_all();
}

void OperationQueue::addOperation(std::shared_ptr<Operation> op) {
    if (!op)
        return;
    {
        std::lock_guard lock(m_mutex);
        op->m_queue = this;
        m_pending.push_back(std::move(op));
    }
    m_changed.notify_all();
}

void OperationQueue::addOperation(std::function<void()> fn) {
    addOperation(std::make_shared<BlockOperation>(std::move(fn)));
}

void OperationQueue::cancelAllOperations() {
    std::vector<std::shared_ptr<Operation>> ops;
    {
        std::lock_guard lock(m_mutex);
        ops = m_pending;
    }
    for (auto& op : ops)
        op->cancel();
    m_changed.notify_all();
}

std::size_t OperationQueue::operationCount() const {
    std::lock_guard lock(m_mutex);
    return m_pending.size() + std::size_t(m_running);
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_pending.empty() && m_running == 0; });
}

void OperationQueue::finish(const std::shared_ptr<Operation>& op) {
    op->m_executing = false;
    op->m_finished = true;
    if (op->m_completion) {
        auto completion = op->m_completion;
        RunLoop::main().postToMain(completion);
    }
}

void OperationQueue::worker() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        std::shared_ptr<Operation> next;
        m_changed.wait_for(lock, std::chrono::milliseconds(50), [&] {
            if (m_stopping)
                return true;
            for (auto& op : m_pending)
                if (op->isCancelled() || op->isReady()) {
                    next = op;
                    return true;
                }
            return false;
        });
        if (m_stopping && !next)
            return;
        if (!next)
            continue;
        std::erase(m_pending, next);
        ++m_running;
        lock.unlock();
        if (!next->isCancelled()) {
            next->m_executing = true;
            next->main();
        }
        finish(next);
        lock.lock();
        --m_running;
        // Finishing may make others ready.
        m_changed.notify_all();
    }
}

} // namespace platform::ui
