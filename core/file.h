#pragma once
// A handle on one file opened by path through the file manager. Usual order: setPath, openReadOnly,
// getSize, read, close (or destruction).

#include "core/descriptor.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace file {

/// Opens a path for reading as `File::openReadOnly` does: never waiting on it (a FIFO or a device is
/// refused at once, not waited on), close-on-exec, kept only when the open file is a regular file, and
/// blocking again once checked. With `follow_last_link` false, a path whose last part is a link is
/// refused (O_NOFOLLOW). Empty when refused.
Descriptor openRegularFile(const std::string& path, bool follow_last_link);

class File {
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    /// Resolves the path through the file manager; a path that is not found is kept, normalised.
    void setPath(const std::string& path);
    const std::string& getPath() const { return path; }
    /// Opens the path for reading ("rb"); true when a stream was opened. Only a regular file opens: a
    /// folder, a FIFO or a device fails at once, without blocking.
    bool openReadOnly();
    bool isOpen() const { return file != nullptr; }
    /// Size in bytes: of the open file while one is open (whatever its name leads to now), else of the
    /// file at the path; 0 when it cannot be told.
    std::uint64_t getSize() const;
    /// True only when exactly count bytes were read; false when no stream is open.
    bool read(unsigned char* buffer, int count);
    /// Closes the stream when one is open.
    void close();

private:
    FILE* file = nullptr;
    std::string path;
};

} // namespace file
