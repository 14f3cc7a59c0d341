#include "core/file.h"

#include "core/file_mgr.h"

#include <sys/stat.h>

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

bool File::openReadOnly() {
    close();
    file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    // fopen() succeeds on a directory, whose reads then fail or read nothing: it is not a file.
    struct stat st;
    if (file != nullptr && (::fstat(::fileno(file), &st) != 0 || S_ISDIR(st.st_mode))) {
        close();
    }
    return file != nullptr;
}

std::uint64_t File::getSize() const {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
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
