#include "platform/ui/run_loop.h"

#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace platform::ui {

namespace {

double monotonicSeconds() {
    return platform::clockSeconds();
}

} // namespace

RunLoop& RunLoop::main() {
    // Never destroyed: objects that outlive main() (the player data store, held for the whole run) cancel
    // their pending calls from their destructors at exit, after a function-local loop would be gone.
    static RunLoop* const loop = new RunLoop;
    return *loop;
}

RunLoop::RunLoop() : m_mainThread(std::this_thread::get_id()) {}

RunLoop::~RunLoop() = default;

void RunLoop::setClock(Clock clock) {
    m_clock = std::move(clock);
}

double RunLoop::now() const {
    return m_clock ? m_clock() : monotonicSeconds();
}

std::shared_ptr<Timer> RunLoop::scheduleTimer(double interval, bool repeats, Timer::Callback fn,
                                              std::any userInfo) {
    auto timer = std::make_shared<Timer>();
    timer->m_interval = std::max(0.0, interval);
    timer->m_repeats = repeats;
    timer->m_fire = now() + timer->m_interval;
    timer->m_order = m_order++;
    timer->m_userInfo = std::move(userInfo);
    timer->m_callback = std::move(fn);
    m_timers.push_back(timer);
    return timer;
}

void RunLoop::performAfter(double delay, std::function<void()> fn, const void* target, std::string name) {
    m_performs.push_back({now() + std::max(0.0, delay), m_order++, target, std::move(name), std::move(fn)});
}

void RunLoop::cancelPerforms(const void* target, const std::string& name) {
    std::erase_if(m_performs, [&](const Perform& p) {
        return p.target == target && target != nullptr && (name.empty() || p.name == name);
    });
}

int RunLoop::pendingPerforms(const void* target, const std::string& name) const {
    return int(std::count_if(m_performs.begin(), m_performs.end(), [&](const Perform& p) {
        return p.target == target && (name.empty() || p.name == name);
    }));
}

void RunLoop::postToMain(std::function<void()> fn, bool wait) {
    if (wait && isMainThread()) {
        fn();
        return;
    }
    auto done = std::make_shared<bool>(false);
    {
        std::lock_guard lock(m_postMutex);
        m_posted.emplace_back(std::move(fn), done);
        if (m_wake)
            m_wake();
    }
    if (wait) {
        std::unique_lock lock(m_postMutex);
        m_postDone.wait(lock, [&] { return *done; });
    }
}

void RunLoop::setWakeFunction(std::function<void()> wake) {
    std::lock_guard lock(m_postMutex);
    m_wake = std::move(wake);
}

int RunLoop::addStageHandler(Stage stage, std::function<void()> fn) {
    int id = m_nextHandlerId++;
    m_handlers.push_back({id, stage, std::move(fn)});
    return id;
}

void RunLoop::removeStageHandler(int id) {
    std::erase_if(m_handlers, [id](const Handler& h) { return h.id == id; });
}

void RunLoop::runPosted() {
    std::vector<std::pair<std::function<void()>, std::shared_ptr<bool>>> batch;
    {
        std::lock_guard lock(m_postMutex);
        batch.swap(m_posted);
    }
    for (auto& [fn, done] : batch) {
        fn();
        std::lock_guard lock(m_postMutex);
        *done = true;
    }
    if (!batch.empty())
        m_postDone.notify_all();
}

void RunLoop::runDue() {
    const double t = now();
    // Timers and performs fire in due order; anything scheduled during this pass waits for the next.
    std::vector<DueItem> due = std::exchange(m_dueScratch, {});
    due.clear();
    for (auto& timer : m_timers)
        if (timer->m_valid && timer->m_order < m_passStartOrder && timer->m_fire <= t)
            due.push_back({timer->m_fire, timer->m_order, timer, false});
    for (auto& p : m_performs)
        if (p.order < m_passStartOrder && p.due <= t)
            due.push_back({p.due, p.order, nullptr, true});
    std::sort(due.begin(), due.end(), [](const DueItem& a, const DueItem& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (auto& item : due) {
        if (item.perform) {
            // Look it up again: an earlier call may have cancelled it.
            auto it = std::find_if(m_performs.begin(), m_performs.end(),
                                   [&](const Perform& p) { return p.order == item.order; });
            if (it == m_performs.end())
                continue;
            auto fn = std::move(it->fn);
            m_performs.erase(it);
            fn();
            continue;
        }
        auto& timer = *item.timer;
        if (!timer.m_valid)
            continue;
        if (timer.m_repeats && timer.m_interval > 0) {
            // Missed firings are skipped, not queued up.
            double next = timer.m_fire + timer.m_interval;
            if (next <= t)
                next += std::ceil((t - next) / timer.m_interval + 1e-9) * timer.m_interval;
            if (next <= t)
                next += timer.m_interval;
            timer.m_fire = next;
        } else if (timer.m_repeats) {
            timer.m_fire = t;
        } else {
            timer.m_valid = false;
        }
        auto callback = timer.m_callback; // the callback may invalidate and drop the timer
        auto keep = item.timer;
        if (callback)
            callback(timer);
    }
    std::erase_if(m_timers, [](const std::shared_ptr<Timer>& tm) { return !tm->m_valid; });
    due.clear(); // lets go of the timers before the list waits for the next pass
    m_dueScratch = std::move(due);
}

void RunLoop::runStage(Stage stage) {
    std::vector<int> ids = std::exchange(m_stageScratch, {});
    ids.clear();
    for (auto& h : m_handlers)
        if (h.stage == stage)
            ids.push_back(h.id);
    for (int id : ids) {
        auto it =
            std::find_if(m_handlers.begin(), m_handlers.end(), [id](const Handler& h) { return h.id == id; });
        if (it == m_handlers.end())
            continue;
        auto fn = it->fn;
        fn();
    }
    m_stageScratch = std::move(ids);
}

void RunLoop::runPass() {
    runWork();
    runStage(Stage::Animation);
    runStage(Stage::Layout);
    runStage(Stage::Display);
}

void RunLoop::runWork() {
    m_passStartOrder = m_order;
    runPosted();
    runStage(Stage::Input);
    runDue();
}

double RunLoop::timeUntilNextDue() const {
    double t = now();
    double best = 1e9;
    for (auto& timer : m_timers)
        if (timer->m_valid)
            best = std::min(best, timer->m_fire - t);
    for (auto& p : m_performs)
        best = std::min(best, p.due - t);
    {
        std::lock_guard lock(m_postMutex);
        if (!m_posted.empty())
            best = 0;
    }
    return std::max(0.0, best);
}

void RunLoop::run() {
    m_stopped = false;
    m_onFrameGrid = false;
    while (!m_stopped) {
        const double passStart = now();
        // While frames keep the grid, a pass woken between its points (a timer, posted work, input)
        // does that work alone, and what it changed is drawn at the next point: a frame drawn between
        // two others would cost as much as they do, and show nothing the next one would not.
        if (m_onFrameGrid && passStart < m_nextFrame - kGridSlack)
            runWork();
        else
            runPass();
        if (m_stopped)
            break;
        double wait = std::min(timeUntilNextDue(), 0.25);
        if (m_frameDemand && m_frameDemand()) {
            // Frames keep a fixed grid: the next one is due one period after this one was, however
            // long the pass took; frames the pass overran are skipped, not run late.
            if (!m_onFrameGrid || m_nextFrame > passStart + kFrameInterval)
                m_nextFrame = passStart;
            m_onFrameGrid = true;
            const double t = now();
            while (m_nextFrame <= t + 1e-9)
                m_nextFrame += kFrameInterval;
            wait = std::min(wait, m_nextFrame - t);
        } else {
            m_onFrameGrid = false;
        }
        if (wait <= 0)
            continue;
        if (m_wait)
            m_wait(wait);
        else
            std::this_thread::sleep_for(std::chrono::duration<double>(std::min(wait, 0.005)));
    }
}

void RunLoop::reset() {
    m_clock = nullptr;
    m_timers.clear();
    m_performs.clear();
    {
        std::lock_guard lock(m_postMutex);
        m_posted.clear();
    }
    m_stopped = false;
}

} // namespace platform::ui
