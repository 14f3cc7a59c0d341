#include "core/file.h"

#include "core/file_mgr.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace file {

File::~File() {
    close();
}

void File::setPath(const std::string& p) {
    path = FileMgr::getAbsolutePath(p);
    if (path.empty()) {
        path = FileMgr::fixPath(p);
    }
}

Descriptor openRegularFile(const std::string& path, bool follow_last_link) {
    if (path.empty()) {
        return Descriptor();
    }
    // Only a regular file is a file to read: a folder reads nothing, a FIFO would block the open (and
    // the game) until something writes to it, and a device never ends. Opened without blocking, then
    // checked, then read normally.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (follow_last_link ? 0 : O_NOFOLLOW);
    Descriptor fd(::open(path.c_str(), flags));
    if (!fd) {
        return fd;
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK) != 0) {
        return Descriptor();
    }
    return fd;
}

bool File::openReadOnly() {
    close();
    Descriptor fd = openRegularFile(path, true);
    if (!fd) {
        return false;
    }
    file = ::fdopen(fd.get(), "rb");
    if (file != nullptr) {
        fd.release(); // the stream closes it
    }
    return file != nullptr;
}

std::uint64_t File::getSize() const {
    // An open file is measured, not its name: the name may lead to another file by now, and the size
    // decides how much of the open one is read.
    struct stat st;
    const int result = file != nullptr ? ::fstat(::fileno(file), &st)
                       : path.empty()  ? -1
                                       : ::stat(path.c_str(), &st);
    if (result != 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(st.st_size);
}

bool File::read(unsigned char* buffer, int count) {
    if (file == nullptr || count < 0) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    return std::fread(buffer, 1, static_cast<size_t>(count), file) == static_cast<size_t>(count);
}

void File::close() {
    if (file != nullptr) {
        std::fclose(file);
        file = nullptr;
    }
}

} // namespace file
