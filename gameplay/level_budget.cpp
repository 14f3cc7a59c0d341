#include "gameplay/level_budget.h"

#include "core/lua/limits.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <utility>

// Present when a sanitizer's allocator replaced glibc's: then glibc's own figures are those of a heap
// nobody uses.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace zd2 {

namespace {

std::function<double()> s_clock;
bool s_running = false;
/// Main thread: when the update under way began, and the work of the frame so far on it.
double s_updateStart = 0.0;
double s_frameSeconds = 0.0;
/// The frame's world step, on whichever thread runs it.
std::atomic<double> s_stepSeconds{0.0};
bool s_drawingDue = false;
std::size_t s_heapAtStart = 0;
LevelBudget::Peaks s_peaks{0.0, 0};

double now() {
    if (s_clock) {
        return s_clock();
    }
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

LevelBudget::Overrun judgeTime() {
    const double seconds = s_frameSeconds + s_stepSeconds.load();
    s_peaks.frameSeconds = std::max(s_peaks.frameSeconds, seconds);
    return seconds > lbl::g_scriptLimits.seconds ? LevelBudget::Overrun::FrameTime : LevelBudget::Overrun::None;
}

void startFrame() {
    s_frameSeconds = 0.0;
    s_stepSeconds = 0.0;
    s_updateStart = now();
}

} // namespace

std::size_t defaultLevelGrowthLimit() {
    return std::size_t(512) << 20;
}

std::size_t g_levelGrowthLimit = defaultLevelGrowthLimit();

const char* LevelBudget::message(Overrun overrun) {
    static char text[120];
    switch (overrun) {
    case Overrun::None:
        return "no overrun";
    case Overrun::FrameTime:
        std::snprintf(text, sizeof text, "the level took more than %g seconds in one frame",
                      lbl::g_scriptLimits.seconds);
        return text;
    case Overrun::Memory:
        std::snprintf(text, sizeof text, "the level grew the game's memory by more than %zu MB",
                      g_levelGrowthLimit >> 20);
        return text;
    }
    return "";
}

void LevelBudget::levelLoading() {
    s_running = false;
    s_heapAtStart = heapInUse();
}

void LevelBudget::levelLoaded() {
    s_running = true;
    s_drawingDue = false;
    startFrame();
}

void LevelBudget::levelCleared() {
    s_running = false;
}

LevelBudget::Overrun LevelBudget::beginFrame() {
    if (!s_running) {
        return Overrun::None;
    }
    const Overrun last = judgeTime();
    startFrame();
    s_drawingDue = true;
    return last;
}

LevelBudget::Overrun LevelBudget::endUpdate() {
    if (!s_running) {
        return Overrun::None;
    }
    const double end = now();
    s_frameSeconds += end - s_updateStart;
    // A later part of the same update (the frame is not over until it is drawn) counts from here.
    s_updateStart = end;
    if (judgeTime() != Overrun::None) {
        return Overrun::FrameTime;
    }
    const std::size_t heap = heapInUse();
    const std::size_t growth = heap > s_heapAtStart ? heap - s_heapAtStart : 0;
    s_peaks.growth = std::max(s_peaks.growth, growth);
    return growth > g_levelGrowthLimit ? Overrun::Memory : Overrun::None;
}

LevelBudget::Work::Work(Kind kind) : m_kind(kind), m_counts(kind == WorldStep || s_drawingDue), m_start(now()) {
    if (kind == Drawing) {
        s_drawingDue = false;
    }
}

LevelBudget::Work::~Work() {
    if (!m_counts) {
        return;
    }
    const double seconds = now() - m_start;
    if (m_kind == WorldStep) {
        s_stepSeconds.fetch_add(seconds);
    } else {
        s_frameSeconds += seconds;
    }
}

void LevelBudget::setClock(std::function<double()> clock) {
    s_clock = std::move(clock);
}

std::size_t LevelBudget::heapInUse() {
    if (&__sanitizer_get_current_allocated_bytes != nullptr) {
        return __sanitizer_get_current_allocated_bytes();
    }
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

LevelBudget::Peaks LevelBudget::peaks() {
    return s_peaks;
}

void LevelBudget::resetPeaks() {
    s_peaks = {0.0, 0};
}

} // namespace zd2
