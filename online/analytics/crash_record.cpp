#include "online/analytics/crash_record.h"

#include "platform/hex.h"
#include "platform/private_file.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace online {

namespace {

constexpr std::size_t kMaxText = 512;
/// One frame of a record: a file name (at most 255 bytes), "+" and an offset.
constexpr std::size_t kMaxLine = 320;
constexpr double kPendingWritesSeconds = 0.5;
/// How long a crash waits for the writer; negative: until it has written everything.
double g_pendingWritesSeconds = kPendingWritesSeconds;
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxFrames = 64;
char g_recordPath[4096];
std::terminate_handler g_previous = nullptr;
/// Set once a record of this crash is written: the abort that follows an uncaught exception must not
/// replace the exception's own record with "SIGABRT".
volatile std::sig_atomic_t g_recorded = 0;
/// The main thread's stack when its own has overflowed.
alignas(16) char g_alternateStack[64 * 1024];
/// What each fatal signal did before (a sanitizer's report in a sanitizer build; otherwise the default).
struct sigaction g_previousActions[std::size(kFatalSignals)];

/// Text built in a fixed buffer, cut at its capacity: a signal handler may not allocate.
template <std::size_t N>
struct FixedText {
    char data[N + 1] = {};
    std::size_t size = 0;
    bool cut = false; ///< something did not fit

    void add(const char* text) {
        while (text != nullptr && *text != '\0' && size < N)
            data[size++] = *text++;
        cut = cut || (text != nullptr && *text != '\0');
        data[size] = '\0';
    }
    /// Adds all of `part`, or nothing (false) when it does not fit or was cut itself.
    template <std::size_t M>
    bool addWhole(const FixedText<M>& part) {
        if (part.cut || part.size > N - size)
            return false;
        for (std::size_t i = 0; i < part.size; ++i)
            data[size++] = part.data[i];
        data[size] = '\0';
        return true;
    }
    void addHex(std::uintptr_t value) {
        char digits[2 * sizeof value + 1];
        int n = 0;
        do {
            digits[n++] = platform::hexDigit(unsigned(value & 0xf)); // a table lookup: safe in a handler
            value >>= 4;
        } while (value != 0);
        add("0x");
        while (n > 0 && size < N)
            data[size++] = digits[--n];
        cut = cut || n > 0;
        data[size] = '\0';
    }
    void addNumber(int value) {
        char digits[12];
        int n = 0;
        unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
        do {
            digits[n++] = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0)
            add("-");
        while (n > 0 && size < N)
            data[size++] = digits[--n];
        cut = cut || n > 0;
        data[size] = '\0';
    }
};

const char* signalName(int signal) {
    switch (signal) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGABRT: return "SIGABRT (aborted)";
    default: return "unexpected signal";
    }
}

void writeAll(int fd, const char* text, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, text, size);
        if (n <= 0)
            return;
        text += n;
        size -= std::size_t(n);
    }
}

/// Writes the record (once per process) and waits a bounded time for the files handed to the writer.
void finishRecord(const char* text, std::size_t size) {
    if (g_recorded == 0 && g_recordPath[0] != '\0') {
        g_recorded = 1;
        int fd = ::open(g_recordPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            writeAll(fd, text, size);
            ::close(fd);
        }
    }
    // The analytics queue and the other files handed to the writer a moment ago are usually on disk
    // within milliseconds: given a bounded wait, a crash does not lose them.
    if (g_pendingWritesSeconds < 0)
        platform::finishPendingWrites();
    else
        platform::finishPendingWrites(g_pendingWritesSeconds);
}

void onTerminate() {
    // Fixed buffers and plain system calls only (besides the bounded wait): the process is in an unknown
    // state.
    static char text[kMaxText + 1];
    std::strcpy(text, "unknown exception");
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            std::strncpy(text, e.what(), kMaxText);
            text[kMaxText] = '\0';
        } catch (...) {
        }
    }
    finishRecord(text, std::strlen(text));
    if (g_previous && g_previous != onTerminate)
        g_previous();
    std::abort();
}

/// The last part of a path: the record names libraries, not where the player keeps them.
const char* baseName(const char* path) {
    const char* slash = path != nullptr ? std::strrchr(path, '/') : nullptr;
    return slash != nullptr ? slash + 1 : path;
}

void onFatalSignal(int signal, siginfo_t* info, void*) {
    // Only async-signal-safe calls, and the loader's own lookups that glibc's backtrace printing makes
    // as well: the heap may be what broke.
    const int savedErrno = errno;
    FixedText<256> head;
    head.add("\n");
    head.add(program_invocation_short_name);
    head.add(": fatal signal ");
    head.addNumber(signal);
    head.add(", ");
    head.add(signalName(signal));
    if ((signal == SIGSEGV || signal == SIGBUS) && info != nullptr) {
        head.add(" at address ");
        head.addHex(reinterpret_cast<std::uintptr_t>(info->si_addr));
    }
    head.add("\nbacktrace:\n");
    writeAll(STDERR_FILENO, head.data, head.size);
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);

    // The record: the signal, then each frame as library+offset (this handler's own frame left out).
    // Frames that do not fit are left out whole: a line cut short ("libc.so.6+0x") names no place.
    FixedText<kMaxText> record;
    record.add(signalName(signal));
    for (int i = 1; i < count; ++i) {
        Dl_info where{};
        FixedText<kMaxLine> line;
        line.add("\n");
        if (dladdr(frames[i], &where) != 0 && where.dli_fname != nullptr) {
            line.add(baseName(where.dli_fname));
            line.add("+");
            line.addHex(reinterpret_cast<std::uintptr_t>(frames[i]) -
                        reinterpret_cast<std::uintptr_t>(where.dli_fbase));
        } else {
            line.addHex(reinterpret_cast<std::uintptr_t>(frames[i]));
        }
        if (!record.addWhole(line))
            break;
    }
    finishRecord(record.data, record.size);
    // The signal goes on to what handled it before, the default action unless a sanitizer had it. It is
    // blocked while this handler runs: raised again, it is delivered once the handler returns (a fault
    // from an instruction also comes again when that instruction runs again).
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
        if (kFatalSignals[i] == signal)
            sigaction(signal, &g_previousActions[i], nullptr);
    errno = savedErrno;
    std::raise(signal);
}

} // namespace

void installCrashHandler(const std::string& path) {
    if (path.size() >= sizeof g_recordPath)
        return;
    std::memcpy(g_recordPath, path.c_str(), path.size() + 1);
    std::terminate_handler previous = std::set_terminate(onTerminate);
    if (previous != onTerminate)
        g_previous = previous;
}

void installFatalSignalHandler() {
    static bool installed = false; // a second time, the handler would hand signals on to itself
    if (installed)
        return;
    installed = true;
    // The first backtrace loads the unwinder, which allocates: done now, not in the handler.
    void* frames[2];
    backtrace(frames, 2);
    stack_t stack{};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof g_alternateStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action{};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
        sigaction(kFatalSignals[i], &action, &g_previousActions[i]);
}

void setCrashWriteWait(std::optional<double> seconds) {
    g_pendingWritesSeconds = seconds ? std::max(*seconds, 0.0) : -1.0;
}

std::optional<std::string> takeCrashRecord(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        ::unlink(path.c_str()); // a link or something else that is no record of ours
        return std::nullopt;
    }
    char buffer[kMaxText];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    ::unlink(path.c_str());
    if (n < 0)
        return std::nullopt;
    return std::string(buffer, std::size_t(n));
}

} // namespace online
