#pragma once

#include <any>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::ui {

class RunLoop;

/// A one-shot or repeating timer scheduled on a run loop. The run loop holds it until it is
/// invalidated (or, one-shot, until it has fired); callers may keep a shared_ptr to invalidate it.
class Timer {
public:
    using Callback = std::function<void(Timer&)>;

    void invalidate() { m_valid = false; }
    bool isValid() const { return m_valid; }
    double interval() const { return m_interval; } ///< seconds
    bool repeats() const { return m_repeats; }
    double fireDate() const { return m_fire; } ///< run-loop clock seconds of the next firing
    const std::any& userInfo() const { return m_userInfo; }

private:
    friend class RunLoop;
    double m_interval = 0;
    double m_fire = 0;
    bool m_repeats = false;
    bool m_valid = true;
    std::uint64_t m_order = 0;
    std::any m_userInfo;
    Callback m_callback;
};

/// The main thread's loop. One pass runs, in this order: functions posted from any thread; the input
/// stage (window events and touches); due timers and delayed performs; the animation stage; the layout
/// stage; the display stage; then `run` waits for the next due time or event. Everything reads time from
/// one clock, which tests replace with a hand-stepped one.
class RunLoop {
public:
    enum class Stage { Input, Animation, Layout, Display };
    using Clock = std::function<double()>; ///< seconds, monotonic

    /// The process-wide main run loop.
    static RunLoop& main();

    RunLoop();
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    /// Replaces the clock (tests: a manual clock); an empty function restores the monotonic one.
    void setClock(Clock clock);
    double now() const;

    /// Schedules `fn` every `interval` seconds (or once); a non-positive interval means "next pass".
    std::shared_ptr<Timer> scheduleTimer(double interval, bool repeats, Timer::Callback fn,
                                         std::any userInfo = {});

    /// Calls `fn` after `delay` seconds; a delay of 0 runs it on the next pass, never during the pass
    /// that scheduled it. The (target, name) key lets callers cancel it; an empty key cannot be cancelled.
    void performAfter(double delay, std::function<void()> fn, const void* target = nullptr,
                      std::string name = {});
    /// Cancels the pending performs of `target` (with `name`, or every name when `name` is empty).
    void cancelPerforms(const void* target, const std::string& name = {});
    /// Number of pending performs of `target` with `name` (any name when empty).
    int pendingPerforms(const void* target, const std::string& name = {}) const;

    /// Runs `fn` on the main thread at the start of the next pass. Safe from any thread. With `wait`
    /// the caller blocks until it has run (called on the main thread, it runs at once).
    void postToMain(std::function<void()> fn, bool wait = false);

    /// Adds a stage handler; handlers of one stage run in the order added. Returns an id for removal.
    int addStageHandler(Stage stage, std::function<void()> fn);
    void removeStageHandler(int id);

    /// One pass (see the class comment) without waiting.
    void runPass();
    /// Passes until `stop`; between passes waits for the next timer (at most `maxWait` seconds) through
    /// the wait function (the application's event wait; a sleep when none is set).
    void run();
    void stop() { m_stopped = true; }
    /// The function `run` waits with: it gets the longest wait in seconds and returns early on input.
    void setWaitFunction(std::function<void(double)> wait) { m_wait = std::move(wait); }
    /// Wakes a waiting `run` (posted work); set by the application to push a wake-up event. Posting
    /// threads call it under the posting lock, so it must not post; once this returns, no thread is still
    /// in or will enter the function it replaced.
    void setWakeFunction(std::function<void()> wake);

    /// While this answers true (something is moving on screen), `run` draws on a fixed grid of
    /// `kFrameInterval` (the game's frame period), whatever each pass costs: a pass between two points
    /// of the grid (for a timer, posted work or input) runs everything but the animation, layout and
    /// display stages, which wait for the next point.
    void setFrameDemand(std::function<bool()> demand) { m_frameDemand = std::move(demand); }
    static constexpr double kFrameInterval = 0.025; ///< seconds

    /// Seconds until the earliest timer or perform is due (0 if one is due, a large number if none).
    double timeUntilNextDue() const;
    bool isMainThread() const { return std::this_thread::get_id() == m_mainThread; }
    /// Forgets every timer, perform and posted function and restores the monotonic clock (stage
    /// handlers stay: they belong to the toolkit's long-lived parts).
    void reset();

private:
    struct Perform {
        double due = 0;
        std::uint64_t order = 0;
        const void* target = nullptr;
        std::string name;
        std::function<void()> fn;
    };
    struct Handler {
        int id;
        Stage stage;
        std::function<void()> fn;
    };
    /// A timer or perform that is due in this pass.
    struct DueItem {
        double due;
        std::uint64_t order;
        std::shared_ptr<Timer> timer;
        bool perform;
    };

    /// A pass's first stages: posted functions, input, due timers and performs.
    void runWork();
    void runPosted();
    void runDue();
    void runStage(Stage stage);

    Clock m_clock;
    std::vector<std::shared_ptr<Timer>> m_timers;
    std::vector<Perform> m_performs;
    std::vector<Handler> m_handlers;
    std::uint64_t m_order = 0;
    std::uint64_t m_passStartOrder = 0;
    int m_nextHandlerId = 1;
    bool m_stopped = false;
    std::thread::id m_mainThread;
    std::function<void(double)> m_wait;
    std::function<void()> m_wake; ///< under m_postMutex: set on the main thread, called by posters
    std::function<bool()> m_frameDemand;
    /// How early a pass may start and still count as the grid's point (a wait never ends early).
    static constexpr double kGridSlack = 0.0002;
    bool m_onFrameGrid = false; ///< the last pass ran on the frame grid
    double m_nextFrame = 0;     ///< the grid's next point
    // The lists a pass builds, kept between passes so that a steady frame allocates nothing. A pass
    // run from inside another (a modal loop) takes empty ones.
    std::vector<DueItem> m_dueScratch;
    std::vector<int> m_stageScratch;

    mutable std::mutex m_postMutex;
    std::condition_variable m_postDone;
    std::vector<std::pair<std::function<void()>, std::shared_ptr<bool>>> m_posted;
};

} // namespace platform::ui
