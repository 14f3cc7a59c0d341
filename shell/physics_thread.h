#pragma once
// The thread that runs the world step of each frame while the main thread draws it.

#include "shell/thread_lock.h"

#include <atomic>
#include <functional>
#include <thread>

/// Runs `step` once after every signal of `start` and signals `done` when it is finished, so that the
/// world step of a frame overlaps its rendering but never the game update. Stopped and joined when
/// destroyed: a thread still running at exit would end the process.
class PhysicsThread {
public:
    using Function = std::function<void()>;

    /// Starts the thread. It raises its own priority as far as the system allows (not an error when it
    /// may not), calls `threadInit` once, then waits for start signals. Both locks outlive the thread.
    PhysicsThread(ThreadLock& start, ThreadLock& done, Function step, Function threadInit = {});
    ~PhysicsThread();
    PhysicsThread(const PhysicsThread&) = delete;
    PhysicsThread& operator=(const PhysicsThread&) = delete;

    /// Ends the thread after the step in progress, if any, and joins it. Idempotent. Main thread, between
    /// frames (never between a start signal and the wait for its done signal).
    void stop();
    bool isRunning() const { return m_thread.joinable(); }
    /// Whether the thread got the raised priority; known once it has started.
    bool priorityRaised() const { return m_priorityRaised; }

private:
    void run();

    ThreadLock& m_start;
    ThreadLock& m_done;
    Function m_step;
    Function m_threadInit;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_priorityRaised{false};
    std::thread m_thread;
};

/// The physics thread of the game view; null means the world step runs inline on the main thread.
extern PhysicsThread* g_physics_thread;
/// Signalled by the main thread to start one world step; null while there is no physics thread.
extern ThreadLock* g_physics_start;
/// Signalled by the physics thread when the step is finished; null while there is no physics thread.
extern ThreadLock* g_physics_done;
