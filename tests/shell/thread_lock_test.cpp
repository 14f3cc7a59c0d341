/*
 * Checks that ThreadLock keeps at most one pending signal, which one wait uses up, and that a pair
 * of locks can pass control back and forth between two threads.
 */
#include "shell/thread_lock.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

constexpr double kNoSignal = 0.005; ///< seconds a wait that must time out is given

TEST(ThreadLockTest, SignalBeforeWaitIsKeptOnce) {
    ThreadLock lock;
    lock.signal();
    EXPECT_TRUE(lock.waitFor(0));
    EXPECT_FALSE(lock.waitFor(kNoSignal)) << "a signal is taken by one wait";

    lock.signal();
    lock.signal();
    lock.wait();
    EXPECT_FALSE(lock.waitFor(kNoSignal)) << "two signals without a wait between them count as one";
}

TEST(ThreadLockTest, WaitReturnsWhenAnotherThreadSignals) {
    // One lock for each direction, so neither thread can take the signal it gave itself.
    ThreadLock start, done;
    std::atomic<int> rounds{0};
    std::thread other([&] {
        for (int i = 0; i < 100; ++i) {
            start.wait();
            ++rounds;
            done.signal();
        }
    });
    for (int i = 0; i < 100; ++i) {
        start.signal();
        done.wait();
        // The other thread is back at start.wait() or on its way there, so the count is exact.
        EXPECT_EQ(rounds.load(), i + 1);
    }
    other.join();
}

} // namespace
