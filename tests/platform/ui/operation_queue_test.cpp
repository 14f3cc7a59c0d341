// Operations that hand work to the main thread, and what cancelling and destroying a queue does to
// operations that are running.

#include "platform/ui/operation_queue.h"
#include "platform/ui/run_loop.h"
#include "support/ui_fixture.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace platform::ui;

namespace {

class OperationQueueTest : public ui_test::UiFixture {
protected:
    /// Runs main-loop passes until `done` answers true (at most a few seconds of real time).
    template <class Done> bool passUntil(Done done) {
        // Workers run in real time, so the limit uses the steady clock and not the fixture's.
        // step(0) runs posted work without moving the test's clock, and the short sleep gives the
        // workers a turn.
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < limit) {
            step(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asks once more, so a condition that came true just as the time ran out still counts.
        return done();
    }
};

TEST_F(OperationQueueTest, MainThreadWorkRunsOnTheMainThreadAndAWaitingOperationLastsUntilItIsDone) {
    OperationQueue queue;
    std::atomic<bool> onMain{false};
    std::atomic<int> runs{0};
    auto waiting = std::make_shared<MainThreadOperation>(
        [&] {
            // Written before the count goes up, so once the test sees a count of 1 this answer is
            // in place.
            onMain = RunLoop::main().isMainThread();
            ++runs;
        },
        true);
    auto after = std::make_shared<BlockOperation>([] {});
    // The dependency is added before either operation is queued, or a worker could start the
    // second one early.
    after->addDependency(waiting);
    queue.addOperation(waiting);
    queue.addOperation(after);
    ASSERT_TRUE(passUntil([&] { return runs == 1; }));
    EXPECT_TRUE(onMain);
    // The second operation can finish just after the first, so this shows that the worker was
    // released once its work had run on the main thread.
    ASSERT_TRUE(passUntil([&] { return after->isFinished(); }));
    EXPECT_TRUE(waiting->isFinished());
    EXPECT_EQ(runs, 1);
}

TEST_F(OperationQueueTest, CancellingReleasesAnOperationWaitingOnTheMainThreadAndItsWorkNeverRuns) {
    bool ran = false;
    auto waiting = std::make_shared<MainThreadOperation>([&] { ran = true; }, true);
    {
        OperationQueue queue;
        queue.addOperation(waiting);
        // The worker is now blocked: the main loop runs no pass while the queue is cancelled.
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Waits by sleeping and not with passUntil, whose passes would run the posted work before
        // the cancel.
        while (!waiting->isExecuting() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(waiting->isExecuting());
        queue.cancelAllOperations();
        EXPECT_TRUE(waiting->isCancelled()) << "running operations are cancelled too";
        // Returns although no main-loop pass has run, so it is the cancel that frees the blocked
        // worker.
        queue.waitUntilAllOperationsAreFinished();
    }
    step(0); // the posted work arrives after the cancel
    EXPECT_FALSE(ran);
}

TEST_F(OperationQueueTest, DestroyingTheQueueCancelsWhatRunsAndReturnsWithoutAPass) {
    auto start = std::chrono::steady_clock::now();
    auto waiting = std::make_shared<MainThreadOperation>([] {}, true);
    {
        OperationQueue queue;
        queue.addOperation(waiting);
        // The operation must be running when the scope ends, so that the queue is destroyed with a
        // worker blocked on the main thread.
        while (!waiting->isExecuting())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(waiting->isFinished());
    // Staying under the stop timeout shows that the destructor released the worker and did not
    // wait the time out.
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::duration<double>(OperationQueue::kStopTimeout));
}

TEST_F(OperationQueueTest, BusyOnlyWhileSomethingRunsOrIsReady) {
    // Its readiness depends on a flag the queue cannot watch. The flag is atomic because worker
    // threads may ask for it while the test sets it.
    struct Gate : Operation {
        std::atomic<bool> open{false};
        bool isReady() const override { return open; }
    };
    OperationQueue queue;
    auto gate = std::make_shared<Gate>();
    queue.addOperation(gate);
    EXPECT_FALSE(queue.isBusy()) << "an operation waiting for something outside is not work under way";
    gate->open = true;
    // The flag is opened first and the queue told second, so that it finds the operation ready
    // when it looks again.
    gate->readinessChanged();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_FALSE(queue.isBusy());
    EXPECT_EQ(queue.operationCount(), 0u);
}

} // namespace
