#pragma once
// A handle on one file opened by path through the file manager. Usual order: setPath, openReadOnly,
// getSize, read, close (or destruction).

#include <cstdint>
#include <cstdio>
#include <string>

namespace file {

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
    /// Size in bytes from stat(); 0 when stat fails.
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
