#include "online/analytics/crash_record.h"

#include "platform/private_file.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

namespace online {

namespace {

constexpr std::size_t kMaxText = 512;
constexpr double kPendingWritesSeconds = 0.5;
char g_recordPath[4096];
std::terminate_handler g_previous = nullptr;

void onTerminate() {
    // Fixed buffers and plain system calls only (besides the bounded wait below): the process is in an
    // unknown state.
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
    if (g_recordPath[0] != '\0') {
        int fd = ::open(g_recordPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            ssize_t ignored = ::write(fd, text, std::strlen(text));
            (void)ignored;
            ::close(fd);
        }
    }
    // The analytics queue and the other files handed to the writer a moment ago are usually on disk
    // within milliseconds: given a bounded wait, a crash does not lose them.
    platform::finishPendingWrites(kPendingWritesSeconds);
    if (g_previous && g_previous != onTerminate)
        g_previous();
    std::abort();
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
