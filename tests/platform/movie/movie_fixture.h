#pragma once
// A temporary resource folder for movie tests: clips are written into it and the game's resource
// folder points at it while the test runs.

#include "movie_clip_writer.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace test_movie {

/// Red first, blue last, green in between: the ends of a clip are told apart by colour.
inline std::array<int, 3> endsColour(int i, int frames) {
    if (i == 0) {
        return {220, 30, 30};
    }
    if (i == frames - 1) {
        return {30, 30, 220};
    }
    return {30, 200, 30};
}

class ResourceFolder {
public:
    ResourceFolder() {
        if (const char* old = std::getenv("ZD_DATA_DIR")) {
            m_old = old;
        }
        ::setenv("ZD_DATA_DIR", m_dir.path().c_str(), 1);
    }
    ~ResourceFolder() {
        if (m_old) {
            ::setenv("ZD_DATA_DIR", m_old->c_str(), 1);
        } else {
            ::unsetenv("ZD_DATA_DIR");
        }
    }
    ResourceFolder(const ResourceFolder&) = delete;
    ResourceFolder& operator=(const ResourceFolder&) = delete;

    const test::TempDir& dir() const { return m_dir; }

    /// Writes a clip of `frames` pictures (red first, blue last) and returns its path.
    std::string clip(const std::string& name, ClipSpec spec = {}) const {
        std::string path = m_dir.file(name);
        int frames = spec.frames;
        spec.colour = [frames](int i) { return endsColour(i, frames); };
        EXPECT_TRUE(writeClip(path, spec)) << path;
        return path;
    }
    /// Writes the first `bytes` bytes of the file at `source` as `name`; returns its path.
    std::string truncated(const std::string& source, const std::string& name, std::size_t bytes) const {
        std::ifstream in(source, std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_GT(data.size(), bytes);
        return m_dir.write(name, data.substr(0, bytes));
    }
    static std::size_t sizeOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        return std::size_t(in.tellg());
    }

private:
    test::TempDir m_dir;
    std::optional<std::string> m_old;
};

} // namespace test_movie
