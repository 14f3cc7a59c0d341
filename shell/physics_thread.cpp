/*
 * Runs a step function on a thread of its own, in lockstep with whoever holds the two locks: each
 * start signal lets one step run, and the done signal answers it. The optional init function runs
 * on the new thread before the first wait.
 */
#include "shell/physics_thread.h"

#include "core/debug.h"

#include <cstring>
#include <pthread.h>
#include <sched.h>

PhysicsThread* g_physics_thread = nullptr;
ThreadLock* g_physics_start = nullptr;
ThreadLock* g_physics_done = nullptr;

namespace {

/// The highest real-time priority; ordinary users may not have it, and the game runs fine without.
bool raiseOwnPriority() {
    sched_param param{};
    param.sched_priority = sched_get_priority_max(SCHED_RR);
    int error = pthread_setschedparam(pthread_self(), SCHED_RR, &param);
    if (error != 0) {
        dbg::print("physics thread: priority not raised (%s)\n", std::strerror(error));
        return false;
    }
    return true;
}

} // namespace

PhysicsThread::PhysicsThread(ThreadLock& start, ThreadLock& done, Function step, Function threadInit)
    : m_start(start), m_done(done), m_step(std::move(step)), m_threadInit(std::move(threadInit)) {
    m_thread = std::thread([this] { run(); });
}

PhysicsThread::~PhysicsThread() {
    stop();
}

void PhysicsThread::stop() {
    if (!m_thread.joinable())
        return;
    // The flag must be set before the signal, so that the thread finds it when it wakes and leaves
    // without another step or done signal.
    m_stopping = true;
    m_start.signal();
    m_thread.join();
}

void PhysicsThread::run() {
    m_priorityRaised = raiseOwnPriority();
    if (m_threadInit)
        m_threadInit();
    for (;;) {
        m_start.wait();
        if (m_stopping)
            break;
        if (m_step)
            m_step();
        // Signalled even when there is no step function, so a caller waiting for the answer is
        // released either way.
        m_done.signal();
    }
}
