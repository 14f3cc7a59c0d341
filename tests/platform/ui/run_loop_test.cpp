#include "platform/ui/application.h"
#include "platform/ui/notification_center.h"
#include "platform/ui/operation_queue.h"
#include "platform/ui/run_loop.h"
#include "support/ui_fixture.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace platform::ui;

namespace {

class RunLoopTest : public ui_test::UiFixture {};

TEST_F(RunLoopTest, TimersAndDelayedPerformsFireAtTheirTimes) {
    std::vector<std::string> log;
    auto& loop = RunLoop::main();
    auto repeating = loop.scheduleTimer(
        0.025, true,
        [&](Timer& t) { log.push_back("frame " + std::to_string(std::any_cast<int>(t.userInfo()))); }, 7);
    loop.scheduleTimer(0.06, false, [&](Timer&) { log.push_back("once"); });
    loop.performAfter(
        0.05, [&] { log.push_back("perform"); }, this, "startScrolling");
    loop.performAfter(
        0.05, [&] { log.push_back("cancelled"); }, this, "other");
    loop.cancelPerforms(this, "other");
    EXPECT_EQ(loop.pendingPerforms(this), 1);
    step(0.02);
    EXPECT_TRUE(log.empty());
    step(0.005); // 0.025
    EXPECT_EQ(log, (std::vector<std::string>{"frame 7"}));
    step(0.04); // 0.065: one frame (late ones are not queued up), the perform, the one-shot
    EXPECT_EQ(log, (std::vector<std::string>{"frame 7", "frame 7", "perform", "once"}));
    repeating->invalidate();
    step(1);
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(RunLoopTest, ZeroDelayPerformRunsOnTheNextPass) {
    int runs = 0;
    auto& loop = RunLoop::main();
    loop.performAfter(0, [&] {
        ++runs;
        loop.performAfter(0, [&] { ++runs; }); // scheduled during a pass: waits for the next one
    });
    step(0);
    EXPECT_EQ(runs, 1);
    step(0);
    EXPECT_EQ(runs, 2);
}

// Passes that cost 7, 24 and 31 ms (the last overruns its frame): while something moves, passes
// start on the 25 ms grid (an overrun frame is skipped), never drifting by what a pass costs or by
// a wait that ends late.
TEST_F(RunLoopTest, MovingScreensRunPassesOnAFixedFrameGrid) {
    auto& loop = RunLoop::main();
    const std::vector<double> costs = {0.007, 0.024, 0.007, 0.031, 0.007, 0.007};
    std::vector<double> starts;
    int handler = loop.addStageHandler(RunLoop::Stage::Input, [&] {
        starts.push_back(clock.now());
        clock.advance(costs[std::min(starts.size(), costs.size()) - 1]);
        if (starts.size() == costs.size())
            loop.stop();
    });
    loop.setFrameDemand([] { return true; });
    loop.setWaitFunction([&](double seconds) { clock.advance(seconds + 0.0004); }); // wakes a bit late
    loop.run();
    loop.setFrameDemand(nullptr);
    loop.setWaitFunction(nullptr);
    loop.removeStageHandler(handler);
    const std::vector<double> grid = {0, 0.025, 0.05, 0.075, 0.125, 0.15};
    ASSERT_EQ(starts.size(), grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i)
        EXPECT_NEAR(starts[i], grid[i], 0.0005) << "pass " << i;
}

// A timer due between two points of the frame grid fires on time, but the frame it changes is drawn
// at the next point: no frame is drawn off the grid.
TEST_F(RunLoopTest, TimersBetweenFramesFireOnTimeAndDrawOnTheGrid) {
    auto& loop = RunLoop::main();
    std::vector<double> fired, drawn;
    auto timer = loop.scheduleTimer(0.01, false, [&](Timer&) { fired.push_back(clock.now()); });
    auto ticks = loop.scheduleTimer(0.06, true, [&](Timer&) { fired.push_back(clock.now()); });
    int handler = loop.addStageHandler(RunLoop::Stage::Display, [&] {
        drawn.push_back(clock.now());
        if (drawn.size() == 6)
            loop.stop();
    });
    loop.setFrameDemand([] { return true; });
    loop.setWaitFunction([&](double seconds) { clock.advance(seconds); });
    loop.run();
    loop.setFrameDemand(nullptr);
    loop.setWaitFunction(nullptr);
    loop.removeStageHandler(handler);
    ticks->invalidate();
    const std::vector<double> timers = {0.01, 0.06, 0.12};
    ASSERT_EQ(fired.size(), timers.size());
    for (std::size_t i = 0; i < timers.size(); ++i)
        EXPECT_NEAR(fired[i], timers[i], 1e-6) << "timer " << i;
    ASSERT_EQ(drawn.size(), 6u);
    for (std::size_t i = 0; i < drawn.size(); ++i)
        EXPECT_NEAR(drawn[i], 0.025 * double(i), 1e-6) << "frame " << i;
}

TEST_F(RunLoopTest, PostToMainFromAnotherThreadWaits) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        RunLoop::main().postToMain([&] { done = true; }, true);
        EXPECT_TRUE(done);
    });
    while (!done)
        step(0);
    worker.join();
}

// The application sets the loop's wake function as it starts and clears it as it ends, on the main
// thread, while other threads post (a download finishing, a save): every posted function runs once,
// whether it was posted before, during or after an application's life.
TEST_F(RunLoopTest, PostingWhileApplicationsStartAndEndLosesNothing) {
    std::atomic<bool> stop{false}, stopped{false};
    std::atomic<int> posted{0}, ran{0};
    std::thread worker([&] {
        while (!stop) {
            // Now and then a post that waits for its function to run.
            const bool wait = posted % 16 == 0;
            ++posted;
            RunLoop::main().postToMain([&] { ++ran; }, wait);
        }
        stopped = true;
    });
    for (int i = 0; i < 12; ++i) {
        // Each start and end meets posts: the worker has posted since the last one (a waiting post is
        // served by the passes).
        const int seen = posted;
        while (posted == seen)
            step(0);
        Application app(nullptr, {1, true, "posting test"});
        if (!app.start()) {
            ADD_FAILURE() << "no application";
            break;
        }
        step(0);
    }
    stop = true;
    while (!stopped) // a waiting post is served by the passes
        step(0);
    worker.join();
    step(0);
    EXPECT_EQ(ran, posted);
}

// Once the wake function is replaced (an application ending), no thread is still inside the old one.
TEST_F(RunLoopTest, ReplacingTheWakeFunctionWaitsForTheCallsInProgress) {
    auto& loop = RunLoop::main();
    struct Gate {
        std::mutex m;
        std::condition_variable changed;
        bool entered = false, open = false, left = false;
    } gate;
    // The function holds nothing of its own: replaced while it runs, it must not read freed captures.
    static Gate* current;
    current = &gate;
    loop.setWakeFunction([] {
        Gate& g = *current;
        std::unique_lock lock(g.m);
        g.entered = true;
        g.changed.notify_all();
        g.changed.wait(lock, [&] { return g.open; });
        g.left = true;
    });
    std::atomic<bool> ran{false};
    std::thread poster([&] { loop.postToMain([&] { ran = true; }); });
    {
        std::unique_lock lock(gate.m);
        gate.changed.wait(lock, [&] { return gate.entered; });
    }
    std::thread opener([&] {
        std::lock_guard lock(gate.m);
        gate.open = true;
        gate.changed.notify_all();
    });
    loop.setWakeFunction(nullptr);
    {
        std::lock_guard lock(gate.m);
        EXPECT_TRUE(gate.left) << "the old wake function was still running";
    }
    opener.join();
    poster.join();
    step(0);
    EXPECT_TRUE(ran);
}

TEST_F(RunLoopTest, OperationsHonourDependenciesReadinessAndCancel) {
    struct Gate : Operation {
        std::atomic<bool> open{false};
        bool isReady() const override { return open && Operation::isReady(); }
    };
    OperationQueue queue(2);
    std::vector<std::string> ran;
    std::mutex m;
    auto a = std::make_shared<BlockOperation>([&] {
        std::lock_guard l(m);
        ran.push_back("a");
    });
    auto gate = std::make_shared<Gate>();
    auto c = std::make_shared<BlockOperation>([&] {
        std::lock_guard l(m);
        ran.push_back("c");
    });
    c->addDependency(a);
    c->addDependency(gate);
    bool completed = false;
    c->setCompletion([&] { completed = true; });
    auto never = std::make_shared<BlockOperation>([&] { ran.push_back("never"); });
    never->addDependency(gate);
    queue.addOperation(c);
    queue.addOperation(a);
    queue.addOperation(gate);
    queue.addOperation(never);
    never->cancel();
    while (!a->isFinished())
        std::this_thread::yield();
    {
        std::lock_guard l(m);
        EXPECT_EQ(ran, (std::vector<std::string>{"a"}));
    }
    gate->open = true;
    gate->readinessChanged();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(never->isFinished());
    EXPECT_FALSE(completed); // completions arrive through the main run loop
    step(0);
    EXPECT_TRUE(completed);
}

TEST_F(RunLoopTest, NotificationsByNameAndSender) {
    NotificationCenter center;
    std::vector<std::string> log;
    int owner = 0, sender = 0;
    center.addObserver(&owner, "a", [&](const Notification& n) {
        log.push_back("a " + std::any_cast<std::string>(n.userInfo.at("k")));
    });
    center.addObserver(
        &owner, "b", [&](const Notification&) { log.push_back("b from sender"); }, &sender);
    int id = center.addObserver(&log, {}, [&](const Notification& n) { log.push_back("any " + n.name); });
    center.post("a", nullptr, {{"k", std::string("v")}});
    center.post("b");
    center.post("b", &sender);
    center.removeObserver(id);
    center.removeObserver(&owner, "a");
    center.post("a");
    EXPECT_EQ(log, (std::vector<std::string>{"a v", "any a", "any b", "b from sender", "any b"}));
}

} // namespace
