#include "shell/physics_thread.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

constexpr double kLongEnough = 5.0; ///< seconds; a correct thread answers at once
constexpr double kNoSignal = 0.005;

TEST(PhysicsThreadTest, StartSignalGivenBeforeTheFirstWaitIsNotLost) {
    ThreadLock start, done, gate;
    std::atomic<int> steps{0};
    // The thread is held in its start-up until the signal has been given.
    PhysicsThread thread(
        start, done, [&] { ++steps; }, [&] { gate.wait(); });
    start.signal();
    gate.signal();
    ASSERT_TRUE(done.waitFor(kLongEnough));
    EXPECT_EQ(steps.load(), 1);
    EXPECT_FALSE(done.waitFor(kNoSignal)) << "one step per start signal";
}

TEST(PhysicsThreadTest, OneStepPerSignalOnItsOwnThread) {
    ThreadLock start, done;
    std::atomic<int> steps{0};
    std::thread::id stepThread;
    PhysicsThread thread(start, done, [&] {
        stepThread = std::this_thread::get_id();
        ++steps;
    });
    for (int i = 0; i < 50; ++i) {
        start.signal();
        ASSERT_TRUE(done.waitFor(kLongEnough));
        EXPECT_EQ(steps.load(), i + 1);
    }
    EXPECT_NE(stepThread, std::this_thread::get_id());
}

TEST(PhysicsThreadTest, StopJoinsAndRunsNoFurtherStep) {
    ThreadLock start, done;
    std::atomic<int> steps{0};
    std::atomic<bool> initialised{false};
    {
        PhysicsThread thread(
            start, done, [&] { ++steps; }, [&] { initialised = true; });
        start.signal();
        ASSERT_TRUE(done.waitFor(kLongEnough));
        EXPECT_TRUE(thread.isRunning());
        thread.stop();
        EXPECT_FALSE(thread.isRunning());
        thread.stop(); // again: nothing
        EXPECT_TRUE(initialised.load());
        // Unprivileged users cannot raise it; the thread runs either way.
        (void)thread.priorityRaised();
    }
    EXPECT_EQ(steps.load(), 1);

    // A thread destroyed while waiting is stopped and joined, not left to abort the process.
    {
        PhysicsThread idle(start, done, [&] { ++steps; });
    }
    EXPECT_EQ(steps.load(), 1);
}

} // namespace
