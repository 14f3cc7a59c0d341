/*
 * Keeps small files readable by their owner only. Writing prepares the folder, fills a temporary
 * file beside the target and renames it into place, so the target holds either its old content or
 * the complete new one. Reading opens the file once and makes its checks on that descriptor before
 * and while it collects the bytes. Failures are returned, with a text for callers that pass an
 * error string.
 */
#include "online/settings/private_file.h"

#include "platform/log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace online {

namespace {

void setError(std::string* error, std::string text) {
    if (error != nullptr)
        *error = std::move(text);
}

// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".", so the result is never empty for these
// forms.
std::string parentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
}

} // namespace

bool makePrivateFolder(const std::string& dir, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        setError(error, "cannot create " + dir + ": " + ec.message());
        return false;
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        setError(error, dir + " is not a folder");
        return false;
    }
    // 077 covers the permission bits of group and others. A folder with 0755 leaves 055, so its
    // mode is set to 0700; one with 0700 leaves 0 and is not touched.
    if ((st.st_mode & 077) != 0)
        ::chmod(dir.c_str(), 0700);
    return true;
}

bool writePrivateFile(const std::string& path, std::string_view bytes, std::string* error) {
    const std::string dir = parentOf(path);
    if (!makePrivateFolder(dir, error))
        return false;
    // The temporary file lies in the target's own folder because rename replaces a file in one
    // step only within a file system. mkstemp fills in the six X's with a unique ending.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data()); // created 0600
    if (fd < 0) {
        setError(error, "cannot create a file in " + dir + ": " + std::strerror(errno));
        return false;
    }
    bool ok = ::fchmod(fd, 0600) == 0;
    std::size_t done = 0;
    // write may take fewer bytes than offered, so the loop goes on from `done`: if 6 of 10 are
    // taken, the next call offers the last 4. A call interrupted by a signal is repeated.
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on an incomplete file.
    ok = ok && ::fsync(fd) == 0;
    const int savedErrno = errno;
    // close stands first in the expression so that it runs even when an earlier step failed; the
    // other way round, the descriptor would leak.
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0)
        ok = false;
    if (!ok) {
        setError(error, "cannot write " + path + ": " + std::strerror(errno != 0 ? errno : savedErrno));
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

PrivateRead readPrivateFile(const std::string& path, std::string& out, std::size_t maxBytes, std::string* error) {
    // O_NOFOLLOW refuses a symbolic link as the last part of the path, and O_CLOEXEC keeps the
    // descriptor out of programs the game starts.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // A file that does not exist is an ordinary answer, without an error text.
        if (errno == ENOENT)
            return PrivateRead::Missing;
        setError(error, "cannot open " + path + ": " + std::strerror(errno));
        return PrivateRead::Failed;
    }
    // Asked of the descriptor, not the path, so the answers belong to the very file that is read
    // below, even if the path is replaced meanwhile.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        setError(error, path + " is not a regular file");
        return PrivateRead::Failed;
    }
    if (static_cast<std::size_t>(st.st_size) > maxBytes) {
        ::close(fd);
        setError(error, path + " is larger than " + std::to_string(maxBytes) + " bytes");
        return PrivateRead::Failed;
    }
    if ((st.st_mode & 077) != 0) {
        platform::log(platform::LogLevel::Warning, "online: %s could be read by other users; it is private now",
                      path.c_str());
        ::fchmod(fd, 0600);
    }
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            setError(error, "cannot read " + path + ": " + std::strerror(errno));
            return PrivateRead::Failed;
        }
        if (n == 0)
            break;
        // The size is tested again because the file may grow after fstat. With a limit of 5000, a
        // first block of 4096 is kept, and 1000 more would make 5096 and end the read.
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            ::close(fd);
            setError(error, path + " is larger than " + std::to_string(maxBytes) + " bytes");
            return PrivateRead::Failed;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // `out` is changed only here, so a missing file or a failed read leaves the caller's string as
    // it was.
    out = std::move(bytes);
    return PrivateRead::Ok;
}

// A file that is already gone counts as removed.
bool removePrivateFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

} // namespace online
