#include "platform/private_file.h"

#include "platform/log.h"
#include "platform/pending_writes.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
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

namespace {

/// Reads the regular file `name` in the open folder `dirFd` (AT_FDCWD: `name` is a path), which is
/// `path`, into `out` (a vector or a string) within `maxBytes`. `flags` are added to the open flags;
/// `isPrivate` makes a file others can read private again.
template <class Bytes>
ReadStatus readInto(int dirFd, const std::string& name, const std::string& path, Bytes& out, std::string* error,
                    std::size_t maxBytes, int flags, bool isPrivate) {
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer forever.
    const int fd = openat(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | flags);
    if (fd < 0) {
        if (errno == ENOENT)
            return ReadStatus::Missing;
        if (errno == ELOOP && (flags & O_NOFOLLOW) != 0) {
            setErrorText(error, path + ": a symbolic link; not read");
            return ReadStatus::Failed;
        }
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
                                std::to_string(maxBytes) + " it may hold; not read");
        return ReadStatus::Failed;
    }
    if (isPrivate && (st.st_mode & 077) != 0) {
        log(LogLevel::Warning, "%s could be read by other users; it is private now", path.c_str());
        fchmod(fd, 0600);
    }
    Bytes bytes;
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
            setErrorText(error, path + ": grew past the " + std::to_string(maxBytes) + " bytes it may hold; not read");
            return ReadStatus::Failed;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    close(fd);
    out = std::move(bytes);
    return ReadStatus::Ok;
}

} // namespace

namespace {

/// Bytes handed over to be written at `path` and not yet on disk are what the file holds.
template <typename Bytes>
bool readPending(const std::string& path, Bytes& out, std::string* error, std::size_t maxBytes,
                 ReadStatus& status) {
    std::string pending;
    if (!pending_writes::find(path, pending))
        return false;
    if (pending.size() > maxBytes) {
        setErrorText(error, path + ": " + std::to_string(pending.size()) + " bytes, more than the " +
                                std::to_string(maxBytes) + " it may hold; not read");
        status = ReadStatus::Failed;
        return true;
    }
    out.assign(pending.begin(), pending.end());
    status = ReadStatus::Ok;
    return true;
}

} // namespace

ReadStatus readFileContents(const std::string& path, std::vector<unsigned char>& out, std::string* error,
                            std::size_t maxBytes) {
    ReadStatus status = ReadStatus::Missing;
    if (readPending(path, out, error, maxBytes, status))
        return status;
    return readInto(AT_FDCWD, path, path, out, error, maxBytes, 0, false);
}

ReadStatus readFileText(const std::string& path, std::string& out, std::string* error, std::size_t maxBytes) {
    ReadStatus status = ReadStatus::Missing;
    if (readPending(path, out, error, maxBytes, status))
        return status;
    return readInto(AT_FDCWD, path, path, out, error, maxBytes, 0, false);
}

ReadStatus readPrivateFile(const std::string& path, std::string& out, std::size_t maxBytes, std::string* error) {
    ReadStatus status = ReadStatus::Missing;
    if (readPending(path, out, error, maxBytes, status))
        return status;
    // The folder is opened without following a link and the file read through it, so a link in place of
    // the folder (or one swapped in meanwhile) is never read through nor has its target's permissions
    // changed: private files live only in a folder of the game's own, as `makePrivateFolder` keeps them.
    const std::string folder = parentOf(path);
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) {
        if (errno == ENOENT)
            return ReadStatus::Missing;
        struct stat st {};
        if ((errno == ELOOP || errno == ENOTDIR) && lstat(folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            setErrorText(error, path + ": its folder is a symbolic link, not a folder of the game's own; not read");
            return ReadStatus::Failed;
        }
        setError(error, folder + ": cannot open the folder", errno);
        return ReadStatus::Failed;
    }
    status = readInto(dirFd, baseName(path), path, out, error, maxBytes, O_NOFOLLOW, true);
    struct stat st {};
    if (status == ReadStatus::Ok && fstat(dirFd, &st) == 0 && (st.st_mode & 077) != 0) {
        log(LogLevel::Warning, "%s could be opened by other users; it is private now", folder.c_str());
        fchmod(dirFd, 0700);
    }
    close(dirFd);
    return status;
}

namespace {

/// Replaces `target` (never followed if a link) with `bytes` through a new temporary file beside it.
/// `mode` < 0 keeps an existing regular file's permissions (0600 for a new one).
bool replaceFile(const std::string& target, std::string_view bytes, int mode, std::string* error) {
    std::string temp = target + ".tmp.XXXXXX";
    // mkostemp creates the file exclusively (O_EXCL) with mode 0600: nothing already at that name is
    // opened, and a new file is private until its permissions are set.
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        setError(error, target + ": cannot create a temporary file beside it", errno);
        return false;
    }
    struct stat old {};
    if (mode >= 0)
        fchmod(fd, static_cast<mode_t>(mode));
    else if (lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        fchmod(fd, old.st_mode & 07777);

    const bool written =
        writeAll(fd, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) && fsync(fd) == 0;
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

} // namespace

namespace {

bool writeAtomicallyNow(const std::string& path, std::string_view bytes, std::string* error,
                        const std::string& linkRoot, unsigned newFileMode) {
    const std::string target = replacementTarget(path, linkRoot.empty() ? parentOf(path) : linkRoot);
    struct stat old {};
    const bool exists = lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    return replaceFile(target, bytes, exists ? -1 : static_cast<int>(newFileMode & 07777), error);
}

bool writeAtomicallyInItsFolder(const std::string& path, std::string_view bytes, std::string* error) {
    return writeAtomicallyNow(path, bytes, error, "", 0600);
}

} // namespace

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error,
                         const std::string& linkRoot, unsigned newFileMode) {
    // Bytes handed over earlier for the same file must not land after these.
    pending_writes::waitFor(path);
    return writeAtomicallyNow(path, bytes, error, linkRoot, newFileMode);
}

void writeFileAtomicallySoon(const std::string& path, std::string bytes) {
    pending_writes::add(path, std::move(bytes), writeAtomicallyInItsFolder);
}

bool writeFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes, std::string* error,
                         const std::string& linkRoot) {
    return writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                               error, linkRoot);
}

bool makePrivateFolder(const std::string& dir, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        setErrorText(error, dir + ": cannot create: " + ec.message());
        return false;
    }
    // Opened without following a link, then changed through the open folder: a link in place of the
    // folder (or one swapped in meanwhile) never has its target's permissions changed.
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP || errno == ENOTDIR) {
            struct stat st {};
            if (lstat(dir.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
                setErrorText(error, dir + ": a symbolic link, not a folder of the game's own; private files are not kept there");
                return false;
            }
        }
        setError(error, dir + ": cannot open the folder", errno);
        return false;
    }
    struct stat st {};
    bool ok = fstat(fd, &st) == 0;
    if (ok && (st.st_mode & 077) != 0)
        ok = fchmod(fd, 0700) == 0;
    if (!ok)
        setError(error, dir + ": cannot make the folder private", errno);
    close(fd);
    return ok;
}

namespace {

bool writePrivateNow(const std::string& path, std::string_view bytes, std::string* error) {
    if (!makePrivateFolder(parentOf(path), error))
        return false;
    return replaceFile(path, bytes, 0600, error);
}

} // namespace

bool writePrivateFile(const std::string& path, std::string_view bytes, std::string* error) {
    pending_writes::waitFor(path);
    return writePrivateNow(path, bytes, error);
}

void writePrivateFileSoon(const std::string& path, std::string bytes) {
    pending_writes::add(path, std::move(bytes), writePrivateNow);
}

bool isWritePending(const std::string& path) {
    return pending_writes::has(path);
}

void finishPendingWrites() {
    pending_writes::waitForAll();
}

bool finishPendingWrites(double seconds) {
    return pending_writes::waitForAll(seconds);
}

bool removeFile(const std::string& path) {
    pending_writes::waitFor(path);
    return unlink(path.c_str()) == 0 || errno == ENOENT;
}

std::string moveAside(const std::string& path, std::string* error) {
    pending_writes::waitFor(path);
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

} // namespace platform
