#include "gameplay/level_budget.h"

#include "core/lua/limits.h"
#include "platform/clock.h"

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <utility>

// Present when a sanitizer's allocator replaced glibc's: then glibc's own figures are those of a heap
// nobody uses.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace zd2 {

namespace {

std::function<double()> s_clock;
bool s_running = false;
/// Whether a frame is under way (from its update to its presentation), when it began, and what the last
/// frame took once it ended.
bool s_frameOpen = false;
double s_frameStart = 0.0;
double s_frameSeconds = 0.0;
/// Frames of the level so far, and the one found past the time limit (none when negative).
long s_frame = 0;
long s_overrunFrame = -1;
std::size_t s_heapAtStart = 0;
LevelBudget::Peaks s_peaks{0.0, 0};

double now() {
    if (s_clock) {
        return s_clock();
    }
    return platform::processProcessorSeconds();
}

/// What the frame took so far, or in all once it ended.
double frameSeconds() {
    return s_frameOpen ? now() - s_frameStart : s_frameSeconds;
}

/// One frame past the limit is noted, a second one ends the level, however much play lies between. On a
/// virtual machine whose host does not report the time it takes back (steal time), the processor clocks
/// count the seconds the host ran something else as the game's own: one frame can look that long without
/// the level's doing. Forgiving that again would let a level take the limit every so many frames for as
/// long as it is played (one taking 7 seconds in every 61st frame played on for good), so only one is
/// forgiven for the level's run: a stretched frame is rare enough that a second one in the same run is the
/// level's. The end of the update and the start of the next judge the same frame; it is noted once.
LevelBudget::Overrun judge(double seconds) {
    s_peaks.frameSeconds = std::max(s_peaks.frameSeconds, seconds);
    if (!(seconds > lbl::g_scriptLimits.seconds) || s_overrunFrame == s_frame)
        return LevelBudget::Overrun::None;
    const bool again = s_overrunFrame >= 0;
    s_overrunFrame = s_frame;
    return again ? LevelBudget::Overrun::FrameTime : LevelBudget::Overrun::None;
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
        std::snprintf(text, sizeof text, "the level took more than %g seconds in two of its frames",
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
    // A load within an update: the rest of that frame is the new level's, the load is not.
    s_frameStart = now();
    s_frameSeconds = 0.0;
    s_frame = 0;
    s_overrunFrame = -1;
}

void LevelBudget::levelCleared() {
    s_running = false;
}

LevelBudget::Overrun LevelBudget::beginFrame() {
    const Overrun last = s_running ? judge(frameSeconds()) : Overrun::None;
    ++s_frame;
    s_frameOpen = true;
    s_frameStart = now();
    s_frameSeconds = 0.0;
    return last;
}

LevelBudget::Overrun LevelBudget::endUpdate() {
    if (!s_running) {
        return Overrun::None;
    }
    if (judge(frameSeconds()) != Overrun::None) {
        return Overrun::FrameTime;
    }
    const std::size_t heap = heapInUse();
    const std::size_t growth = heap > s_heapAtStart ? heap - s_heapAtStart : 0;
    s_peaks.growth = std::max(s_peaks.growth, growth);
    return growth > g_levelGrowthLimit ? Overrun::Memory : Overrun::None;
}

void LevelBudget::endFrame() {
    if (s_frameOpen) {
        s_frameSeconds = now() - s_frameStart;
        s_frameOpen = false;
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
