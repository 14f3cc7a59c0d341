// The processor-time alarm fires on the thread that armed it, once that thread has worked the time,
// for every thread that arms it in turn: also a thread that the C library gave an ended thread's handle.

#include "platform/processor_alarm.h"
#include "support/processor_work.h"

#include <csignal>
#include <gtest/gtest.h>
#include <pthread.h>
#include <thread>

namespace {

volatile std::sig_atomic_t s_fired = 0;

void onFired() {
    s_fired = 1;
}

/// Arms the alarm for 20 ms of the calling thread's processor time and works 400 ms at most:
/// whether it fired.
bool firesOnThisThread() {
    s_fired = 0;
    if (!platform::armProcessorAlarm(0.02, &onFired))
        return false;
    for (int i = 0; i < 40 && !s_fired; ++i)
        test::takeProcessorTime(0.01);
    platform::disarmProcessorAlarm();
    return s_fired != 0;
}

TEST(ProcessorAlarmTest, FiresForEachThreadThatArmsItInTurn) {
    EXPECT_TRUE(firesOnThisThread()) << "the test's own thread";
    // Threads started one after another, each once the last has ended: the C library hands the next
    // the ended one's handle (seen: every time), which must not leave it with the ended thread's timer.
    pthread_t previous{};
    int reused = 0;
    for (int i = 0; i < 4; ++i) {
        bool fired = false;
        pthread_t self{};
        std::thread worker([&] {
            self = pthread_self();
            fired = firesOnThisThread();
        });
        worker.join();
        EXPECT_TRUE(fired) << "thread " << i;
        reused += i > 0 && pthread_equal(self, previous);
        previous = self;
    }
    EXPECT_TRUE(firesOnThisThread()) << "the first thread again";
    if (reused == 0)
        GTEST_LOG_(INFO) << "the C library gave every thread a new handle here";
}

TEST(ProcessorAlarmTest, ADisarmedAlarmStaysSilent) {
    s_fired = 0;
    ASSERT_TRUE(platform::armProcessorAlarm(0.02, &onFired));
    platform::disarmProcessorAlarm();
    test::takeProcessorTime(0.1);
    EXPECT_EQ(s_fired, 0);
}

} // namespace
