#include "app/frame_report.h"

#include "platform/texture_bytes.h"
#include "services/globals.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

/// Seconds since the process started (to the kernel's tick).
double secondsSinceLaunch() {
    std::FILE* f = std::fopen("/proc/self/stat", "r");
    if (f == nullptr)
        return -1;
    char buffer[1024] = {};
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = 0;
    // Field 22, counted after the command name's closing parenthesis (field 2).
    const char* p = std::strrchr(buffer, ')');
    if (p == nullptr)
        return -1;
    int field = 2;
    while (*p && field < 22) {
        if (*p++ == ' ')
            ++field;
    }
    const double startTicks = std::atof(p);
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    return double(boot.tv_sec) + double(boot.tv_nsec) / 1e9 - startTicks / double(sysconf(_SC_CLK_TCK));
}

/// The GL driver's libraries: Mesa's renderer, its LLVM compiler and the GL dispatch around them.
bool isDriverLibrary(const char* path) {
    static const char* const names[] = {"libLLVM", "_dri.so", "libgallium", "libGLX", "libEGL",
                                        "libGLESv", "libglapi", "libGLdispatch", "libGL.so", "libdrm"};
    for (const char* name : names)
        if (std::strstr(path, name) != nullptr)
            return true;
    return false;
}

/// The process's resident pages, -1 when unknown.
long residentPages() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr)
        return -1;
    long size = 0, resident = -1;
    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2)
        resident = -1;
    std::fclose(f);
    return resident;
}

/// The resident kB of every mapping, and of the GL driver's libraries among them; false when unreadable.
bool walkMappings(double& totalKb, double& driverKb) {
    std::FILE* f = std::fopen("/proc/self/smaps", "r");
    if (f == nullptr)
        return false;
    char line[512];
    bool driver = false;
    totalKb = 0;
    driverKb = 0;
    while (std::fgets(line, sizeof line, f)) {
        // A mapping's first line: "start-end perms offset dev inode [path]".
        const char* space = std::strchr(line, ' ');
        if (space != nullptr && std::strchr(line, '-') != nullptr && std::strchr(line, '-') < space) {
            driver = isDriverLibrary(line);
            continue;
        }
        if (std::strncmp(line, "Rss:", 4) == 0) {
            const double kb = std::atof(line + 4);
            totalKb += kb;
            if (driver)
                driverKb += kb;
        }
    }
    std::fclose(f);
    return true;
}

} // namespace

FrameReport::FrameReport(long fromFrame, double start) : m_fromFrame(fromFrame), m_start(start) {}

void FrameReport::afterPass(double now, long presents, bool startedUp) {
    ++m_passes;
    // The pass that finished start-up has already put the menu's first frame on screen when this
    // runs: count the menu's frames from the presents before that pass.
    if (startedUp && m_presentsAtStartUp < 0)
        m_presentsAtStartUp = m_presentsBeforePass >= 0 ? m_presentsBeforePass : presents;
    m_presentsBeforePass = presents;
    if (m_firstMenuFrame < 0 && m_presentsAtStartUp >= 0 && presents > m_presentsAtStartUp)
        m_firstMenuFrame = secondsSinceLaunch();
    if (m_passes % 40 == 0) // about once a second
        sampleMemory();
    const long frame = long((now - m_start) / zd2::g_max_framerate + 1e-6);
    if (!m_counting && frame >= m_fromFrame) {
        m_counting = true;
        m_countStart = now;
        m_cpuStart = cpuSeconds();
        m_presentsStart = presents;
    }
    if (m_counting) {
        // A pass that found nothing to draw ends a stretch in which the screen stood still: frames
        // could not have been shown there, so the rate while moving leaves it out.
        if (now > m_countStart && presents == m_presentsEnd)
            m_restSeconds += now - m_lastPassAt;
        m_lastPassAt = now;
        m_countEnd = now;
        m_cpuEnd = cpuSeconds();
        m_presentsEnd = presents;
    }
}

void FrameReport::sampleMemory() {
    collectWalk(false);
    // Only a new high of the resident total (one short line to read) can be a new own peak.
    const long pages = residentPages();
    if (pages < 0 || pages <= m_residentPeakPages)
        return;
    // One walk at a time: a high met while one is under way waits for the next sample.
    if (m_walk.valid())
        return;
    m_residentPeakPages = pages;
    // Walking every mapping for the GL driver's share costs 10-20 ms, and would weigh on the CPU
    // figures beside it. The share only grows, so the total less the share last walked is at least
    // the own figure: the walk is needed only when that could beat the peak by the 0.1 MB the peak is
    // stated to. It runs on a worker: on the main thread it made the frame it fell in miss the next
    // point of the frame grid, about once a second while a screen moved.
    const double total = double(pages) * double(sysconf(_SC_PAGESIZE)) / 1024;
    if (m_driverKb >= 0 && (total - m_driverKb) / 1024 < m_ownPeak + 0.1)
        return;
    m_walk = std::async(std::launch::async, [] {
        Walk walk;
        walk.ok = walkMappings(walk.totalKb, walk.driverKb);
        const struct mallinfo2 heap = mallinfo2();
        walk.heapUsed = double(heap.uordblks + heap.hblkhd) / 1048576;
        walk.heapFree = double(heap.fordblks) / 1048576;
        return walk;
    });
}

void FrameReport::collectWalk(bool wait) {
    if (!m_walk.valid() ||
        (!wait && m_walk.wait_for(std::chrono::seconds(0)) != std::future_status::ready)) {
        return;
    }
    const Walk walk = m_walk.get();
    if (!walk.ok)
        return;
    m_driverKb = walk.driverKb;
    const double own = (walk.totalKb - walk.driverKb) / 1024;
    if (own > m_ownPeak) {
        m_ownPeak = own;
        m_driverAtPeak = walk.driverKb / 1024;
        m_heapUsedAtPeak = walk.heapUsed;
        m_heapFreeAtPeak = walk.heapFree;
    }
}

void FrameReport::print(std::FILE* out) {
    collectWalk(true);
    const double seconds = m_countEnd - m_countStart;
    const double frames = seconds / zd2::g_max_framerate;
    const long presents = m_presentsEnd - m_presentsStart;
    const double moving = seconds - m_restSeconds;
    std::fprintf(out,
                 "report: seconds=%.3f frames=%.1f presents=%ld fps=%.1f moving_seconds=%.3f fps_moving=%.1f "
                 "cpu_ms_per_frame=%.3f cpu_ms_per_present=%.3f own_peak_MB=%.1f driver_MB=%.1f heap_used_MB=%.1f "
                 "heap_free_MB=%.1f textures_MB=%.1f first_menu_frame_s=%.3f\n",
                 seconds, frames, presents, seconds > 0 ? double(presents) / seconds : 0.0, moving,
                 moving > 0 ? double(presents) / moving : 0.0,
                 frames > 0 ? (m_cpuEnd - m_cpuStart) * 1000 / frames : 0.0,
                 presents > 0 ? (m_cpuEnd - m_cpuStart) * 1000 / double(presents) : 0.0, m_ownPeak,
                 m_driverAtPeak, m_heapUsedAtPeak, m_heapFreeAtPeak,
                 double(platform::TextureBytes::peak()) / 1048576, m_firstMenuFrame);
}
