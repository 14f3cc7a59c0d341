#include "platform/pending_writes.h"

#include "platform/log.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace platform::pending_writes {
namespace {

struct Entry {
    std::string bytes;
    Writer write = nullptr;
    std::uint64_t generation = 0; // which hand-over the bytes came from
    bool queued = false;          // waiting in the queue (not only being written)
};

class Queue {
public:
    ~Queue() {
        // The worker writes everything still queued before it ends: nothing handed over is lost.
        std::thread worker;
        {
            std::lock_guard<std::timed_mutex> lock(m_mutex);
            worker = std::move(m_worker);
        }
        if (worker.joinable())
            worker.join();
    }

    void add(const std::string& path, std::string bytes, Writer write) {
        {
            std::lock_guard<std::timed_mutex> lock(m_mutex);
            Entry& entry = m_entries[path];
            entry.bytes = std::move(bytes);
            entry.write = write;
            entry.generation = ++m_generation;
            if (!entry.queued) {
                entry.queued = true;
                m_queue.push_back(path);
            }
            if (!m_running) {
                // A worker that ended has left the lock for good: the join is immediate.
                if (m_worker.joinable())
                    m_worker.join();
                m_running = true;
                m_worker = std::thread([this] { run(); });
            }
        }
        m_changed.notify_all();
    }

    bool find(const std::string& path, std::string& bytes) {
        std::lock_guard<std::timed_mutex> lock(m_mutex);
        auto it = m_entries.find(path);
        if (it == m_entries.end())
            return false;
        bytes = it->second.bytes;
        return true;
    }

    bool has(const std::string& path) {
        std::lock_guard<std::timed_mutex> lock(m_mutex);
        return m_entries.find(path) != m_entries.end();
    }

    void waitFor(const std::string& path) {
        std::unique_lock<std::timed_mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_entries.find(path) == m_entries.end(); });
    }

    void waitForAll() {
        std::unique_lock<std::timed_mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_entries.empty(); });
    }

    bool waitForAll(double seconds) {
        const auto limit = std::chrono::duration<double>(seconds);
        std::unique_lock<std::timed_mutex> lock(m_mutex, std::defer_lock);
        return lock.try_lock_for(limit) && m_changed.wait_for(lock, limit, [&] { return m_entries.empty(); });
    }

    bool waitUntilIdle(double seconds) {
        const auto limit = std::chrono::duration<double>(seconds);
        std::unique_lock<std::timed_mutex> lock(m_mutex, std::defer_lock);
        if (!lock.try_lock_for(limit) || !m_changed.wait_for(lock, limit, [&] { return !m_running; }))
            return false;
        std::thread worker = std::move(m_worker);
        lock.unlock();
        if (worker.joinable())
            worker.join();
        return true;
    }

private:
    // Runs while there is something to write, then ends: a process without pending writes has no worker,
    // so a child forked from it finds no lock of the worker's held and starts a worker of its own.
    void run() {
        std::unique_lock<std::timed_mutex> lock(m_mutex);
        while (!m_queue.empty()) {
            const std::string path = std::move(m_queue.front());
            m_queue.pop_front();
            Entry& entry = m_entries[path];
            entry.queued = false;
            const Entry taken = entry;
            lock.unlock();
            std::string error;
            if (!taken.write(path, taken.bytes, &error))
                log(LogLevel::Warning, "cannot write a file: %s", error.c_str());
            lock.lock();
            // Bytes handed over while these were written stay until their own turn.
            auto it = m_entries.find(path);
            if (it != m_entries.end() && it->second.generation == taken.generation)
                m_entries.erase(it);
            m_changed.notify_all();
        }
        m_running = false;
        m_changed.notify_all();
    }

    // Timed, so that a crash can wait a bounded time even if it struck while the lock was held.
    std::timed_mutex m_mutex;
    std::condition_variable_any m_changed;
    std::map<std::string, Entry> m_entries;
    std::deque<std::string> m_queue;
    std::uint64_t m_generation = 0;
    bool m_running = false; // a worker is writing; it ends when the queue is empty
    std::thread m_worker;   // the last worker started, joined by whoever starts the next one
};

Queue& queue() {
    // Made on first use, so drained at exit before the statics made earlier (the log's) are destroyed.
    static Queue instance;
    return instance;
}

} // namespace

void add(const std::string& path, std::string bytes, Writer write) {
    queue().add(path, std::move(bytes), write);
}

bool find(const std::string& path, std::string& bytes) {
    return queue().find(path, bytes);
}

bool has(const std::string& path) {
    return queue().has(path);
}

void waitFor(const std::string& path) {
    queue().waitFor(path);
}

void waitForAll() {
    queue().waitForAll();
}

bool waitForAll(double seconds) {
    return queue().waitForAll(seconds);
}

bool waitUntilIdle(double seconds) {
    return queue().waitUntilIdle(seconds);
}

} // namespace platform::pending_writes
