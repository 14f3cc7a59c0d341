#include "platform/plist/file_contents.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::plist {
namespace {

void setError(std::string* error, const std::string& what, int code) {
    if (error)
        *error = what + ": " + std::strerror(code);
}

void setErrorText(std::string* error, const std::string& text) {
    if (error)
        *error = text;
}

std::string parentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// The canonical absolute path of an existing folder (or file), "" when it cannot be resolved.
std::string canonical(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return {};
    std::string result(resolved);
    std::free(resolved);
    return result;
}

/// Whether `file` (which need not exist, but whose folder must) lies inside the canonical folder `root`.
bool liesInside(const std::string& file, const std::string& root) {
    const std::string name = baseName(file);
    if (name.empty() || name == "." || name == "..")
        return false;
    const std::string folder = canonical(parentOf(file));
    if (folder.empty())
        return false;
    const std::string full = (folder == "/" ? "" : folder) + "/" + name;
    const std::string prefix = root == "/" ? root : root + "/";
    return full.size() > prefix.size() && full.compare(0, prefix.size(), prefix) == 0;
}

/// The file a save of `path` replaces: `path` itself unless it is a symbolic link whose chain ends
/// inside `root`; then that final target (a dangling link's destination is created). A link that leads
/// anywhere else is replaced, never written through.
std::string replacementTarget(const std::string& path, const std::string& root) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    const std::string rootPath = canonical(root);
    if (rootPath.empty())
        return path;
    std::string current = path;
    for (int depth = 0; depth < 40; ++depth) {
        char target[PATH_MAX];
        const ssize_t n = readlink(current.c_str(), target, sizeof target - 1);
        if (n <= 0)
            return path;
        target[n] = '\0';
        current = target[0] == '/' ? std::string(target) : parentOf(current) + "/" + target;
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return liesInside(current, rootPath) ? current : path;
    }
    return path;
}

bool writeAll(int fd, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

/// Renames without replacing anything: false with EEXIST when `to` exists.
bool renameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: check first (a race here can only lose an old copy).
    struct stat st {};
    if (lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return rename(from.c_str(), to.c_str()) == 0;
}

} // namespace

ReadStatus readFileContents(const std::string& path, std::vector<unsigned char>& out, std::string* error,
                            std::size_t maxBytes) {
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer forever.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT)
            return ReadStatus::Missing;
        setError(error, path + ": cannot open", errno);
        return ReadStatus::Failed;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        const int code = errno;
        close(fd);
        setError(error, path + ": cannot inspect", code);
        return ReadStatus::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        setErrorText(error, path + ": " + kindOf(st.st_mode) + ", not a regular file; not read");
        return ReadStatus::Failed;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        close(fd);
        setErrorText(error, path + ": " + std::to_string(st.st_size) + " bytes, more than the " +
                                std::to_string(maxBytes) + " a saved file may hold; not read");
        return ReadStatus::Failed;
    }
    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    unsigned char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int code = errno;
            close(fd);
            setError(error, path + ": cannot read", code);
            return ReadStatus::Failed;
        }
        if (n == 0)
            break;
        // The file may grow while it is read.
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            close(fd);
            setErrorText(error, path + ": grew past the " + std::to_string(maxBytes) +
                                    " bytes a saved file may hold; not read");
            return ReadStatus::Failed;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    close(fd);
    out = std::move(bytes);
    return ReadStatus::Ok;
}

bool writeFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes, std::string* error,
                         const std::string& linkRoot) {
    const std::string target = replacementTarget(path, linkRoot.empty() ? parentOf(path) : linkRoot);
    std::string temp = target + ".tmp.XXXXXX";
    // mkostemp creates the file with mode 0600: a new saved file is private to its owner.
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        setError(error, target + ": cannot create a temporary file beside it", errno);
        return false;
    }
    struct stat old {};
    if (lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        fchmod(fd, old.st_mode & 07777);

    const bool written = writeAll(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
    const int writeErrno = errno;
    const bool closed = close(fd) == 0;
    if (!written || !closed) {
        setError(error, temp + ": cannot write", written ? errno : writeErrno);
        unlink(temp.c_str());
        return false;
    }
    if (rename(temp.c_str(), target.c_str()) != 0) {
        setError(error, target + ": cannot replace", errno);
        unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; file systems that cannot sync a folder still did the rename.
    const int dir = open(parentOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

std::string moveAside(const std::string& path, std::string* error) {
    char stamp[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    if (gmtime_r(&now, &utc))
        std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    const std::string base = path + ".corrupt." + stamp;
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const std::string candidate = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        if (renameNoReplace(path, candidate))
            return candidate;
        if (errno != EEXIST) {
            setError(error, path + ": cannot move aside", errno);
            return {};
        }
    }
    setErrorText(error, path + ": cannot move aside: every name for the copy is taken");
    return {};
}

} // namespace platform::plist
