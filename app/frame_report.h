#pragma once
// What a run of the program cost, for the bench scripts: from a given frame on, the frames put on
// screen, the CPU time of every thread, the wall time and how much of it something on screen moved;
// over the whole run, the peak resident memory of the program's own (everything but the GL driver's
// libraries), how much of it the heap was using and holding free at that moment, the most the GL
// textures held at once, and when the first frame after start-up reached the screen.

#include <cstdio>
#include <future>

class FrameReport {
public:
    /// Counts from `fromFrame` frame periods after `start` (run-loop clock seconds).
    FrameReport(long fromFrame, double start);

    /// Called after every run-loop pass with the clock, the presents so far and whether start-up has
    /// finished (the main menu is on).
    void afterPass(double now, long presents, bool startedUp);
    /// Prints one line: "report: key=value ...".
    void print(std::FILE* out);

private:
    /// What one walk of the mappings found (kB), with the heap at that moment.
    struct Walk {
        bool ok = false;
        double totalKb = 0, driverKb = 0;
        double heapUsed = 0, heapFree = 0; ///< MB
    };
    void sampleMemory();
    /// Takes in the pending walk's result: once it is done, or, with `wait`, when it is.
    void collectWalk(bool wait);

    long m_fromFrame;
    double m_start;
    long m_passes = 0;
    bool m_counting = false;
    double m_countStart = 0, m_countEnd = 0;
    double m_cpuStart = 0, m_cpuEnd = 0;
    long m_presentsStart = 0, m_presentsEnd = 0;
    double m_restSeconds = 0; ///< counted time that ended in a pass with nothing to draw
    double m_lastPassAt = 0;
    long m_presentsAtStartUp = -1;
    long m_presentsBeforePass = -1; ///< the presents counted at the end of the pass before
    double m_firstMenuFrame = -1; ///< seconds from the process's start
    // Filled in from the walks, which run on a worker so that no frame waits for one (`print` waits
    // for the last).
    double m_ownPeak = 0, m_driverAtPeak = 0; ///< MB
    double m_heapUsedAtPeak = 0, m_heapFreeAtPeak = 0; ///< MB: allocated, and freed but still held
    long m_residentPeakPages = -1; ///< the highest resident total sampled
    double m_driverKb = -1; ///< the GL driver's libraries' resident kB at the last walk of the mappings
    std::future<Walk> m_walk; ///< the walk under way, if any
};
