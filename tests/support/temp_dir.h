#pragma once
// A fresh temporary directory for one test, removed with everything in it on destruction.

#include <string>

namespace test {

class TempDir {
public:
    /// Creates a new directory under $TMPDIR (or /tmp); the name starts with "zd-test-".
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// Absolute path, without a trailing '/'.
    const std::string& path() const { return m_path; }
    /// path() + "/" + relative.
    std::string file(const std::string& relative) const;
    /// Writes a file (creating its parent directories) and returns its absolute path.
    std::string write(const std::string& relative, const std::string& bytes) const;
    /// Creates a directory (with parents) and returns its absolute path.
    std::string mkdir(const std::string& relative) const;

private:
    std::string m_path;
};

} // namespace test
