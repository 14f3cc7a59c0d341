#pragma once
// What a level may take of the game, whichever way it takes it. The script limits (core/lua/limits.h),
// the collision pass's budget, the drawing's bound and the caps of single bindings each bound one way a
// level has of costing the game; this bounds them all together, so that a way nobody listed cannot hold
// the game either:
//
//   - a level frame (its update with the script passes and the native work of the bindings they call,
//     the world step, the drawing and the presentation of what was drawn) may take at most
//     lbl::g_scriptLimits.seconds; a level is ended at its second frame past that, however far apart
//     the two are, so that one frame the machine stretched (see level_budget.cpp) ends nothing but a
//     level that keeps taking that long, even once in a while, does not play on; a new level or a
//     restart of this one starts with nothing noted;
//   - the game's heap may grow by at most g_levelGrowthLimit bytes over what it held when the level
//     started loading.
//
// The game asks at the start and at the end of every update, so a level past either ends as one past
// its limits at the next frame at the latest (for the time, after its second frame past it). The intro's
// frames are the level's frames like any other.
//
// A frame's time is the processor time of the whole process from the start of its update to the end of
// its presentation: the main thread, the physics thread's world step, and the threads the GL driver
// draws on (a software rasterizer's, whose work the main thread only waits for). Never the wall clock: a
// machine loaded by other programs, a stopped process (SIGSTOP, a debugger) or a window that draws
// nothing stretch the wall clock and leave that alone (a virtual machine's host can stretch this one
// too, hence the second frame). Nothing outside the level's frames counts: its load (the script limits
// bound the load's scripts), the start-up, the time between frames (the menus, redraws of a frame
// already drawn, the sound mixer while the game waits for its next frame).
//
// Main thread only.

#include <cstddef>
#include <functional>

namespace zd2 {

/// Bytes the game's heap may grow over a level's start: far above what any shipped level or benchmark
/// scene grows it by as the program plays them (18 MB at most, the GL driver's first drawings included,
/// bench_level_frames), with room for the menus a player opens over a level; the content tests hold
/// every level to an eighth of it.
std::size_t defaultLevelGrowthLimit();
/// The bound in force; tests lower it.
extern std::size_t g_levelGrowthLimit;

class LevelBudget {
public:
    enum class Overrun { None, FrameTime, Memory };
    /// "the level took more than 5 seconds in two of its frames" and the like, with the limits in force.
    static const char* message(Overrun overrun);

    /// A level starts loading, the last one cleared: the heap's growth counts from what it holds now.
    static void levelLoading();
    /// The level has loaded: its frames are measured from now on (the load is not one of them).
    static void levelLoaded();
    /// The level is gone: nothing is measured until the next one loads.
    static void levelCleared();

    /// The update that begins a level frame: the last frame (its update, world step, drawing and
    /// presentation) is judged, and a new one starts.
    static Overrun beginFrame();
    /// The update ends: the frame so far is judged, and the heap's growth since the level started.
    static Overrun endUpdate();
    /// The frame has been presented and its world step is over: its time stops counting until the next
    /// update. A frame nobody ends (a test that only updates) lasts until the next update.
    static void endFrame();

    /// Processor seconds of the process (CLOCK_PROCESS_CPUTIME_ID) measure the frames; tests put a clock
    /// of their own in its place (null restores it).
    static void setClock(std::function<double()> clock);
    /// Bytes of the process's heap in use: glibc's blocks, small and mapped (mallinfo2), or those of a
    /// sanitizer's allocator when one replaced glibc's.
    static std::size_t heapInUse();

    /// The longest frame (seconds of work) and the most growth (bytes) judged since resetPeaks.
    struct Peaks {
        double frameSeconds;
        std::size_t growth;
    };
    static Peaks peaks();
    static void resetPeaks();
};

} // namespace zd2
