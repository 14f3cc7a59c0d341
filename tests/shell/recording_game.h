#pragma once
// Stand-ins that record what a game frame calls, in order, and on which thread.

#include "shell/game_frame.h"

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace shell_test {

/// A shared, thread-safe log of calls.
class CallLog {
public:
    void add(std::string call) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    std::vector<std::string> calls() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

/// A game that records its calls; `render` may draw something real.
class RecordingGame : public FrameGame {
public:
    explicit RecordingGame(CallLog& log) : m_log(log) {}

    bool ready = true;
    bool worldStep = true;         ///< what hasWorldStep answers
    std::function<void()> drawing; ///< what render draws, if anything
    std::function<void()> physics; ///< extra work of the world step, if any

    bool isReady() const override { return ready; }
    bool hasWorldStep() const override { return worldStep; }
    void update(double step) override { m_log.add("update " + std::to_string(step).substr(0, 4)); }
    void performPhysics() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_physicsThreads.push_back(std::this_thread::get_id());
        }
        if (physics)
            physics();
        m_log.add("physics");
    }
    void prepareRender(bool removed) override {
        m_log.add(removed ? "prepareRender true" : "prepareRender false");
    }
    void render() override {
        m_log.add("render");
        if (drawing)
            drawing();
    }
    void framePresented() override { m_log.add("presented"); }
    std::vector<std::thread::id> physicsThreads() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_physicsThreads;
    }

private:
    CallLog& m_log;
    mutable std::mutex m_mutex;
    std::vector<std::thread::id> m_physicsThreads;
};

} // namespace shell_test
