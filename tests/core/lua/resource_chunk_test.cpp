/*
 * Checks which paths lbl::ChunkModeForFile allows to hold precompiled chunks: existing files that
 * really lie below the directory named by ZD_DATA_DIR, with text only for the other paths tried.
 * The fixture builds a temporary tree, points the variable at its data directory, and afterwards
 * restores the variable and deletes the tree.
 */
#include "core/lua/resource_chunk.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace lbl_test {
namespace {

/// A resource directory of its own, with a file inside and one beside it.
class ResourceChunkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/zd-lbl-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_root = pattern;
        std::filesystem::create_directories(m_root + "/data/rooms");
        std::filesystem::create_directories(m_root + "/outside");
        touch(m_root + "/data/rooms/level.lua");
        touch(m_root + "/outside/level.lua");
        const char* old = std::getenv("ZD_DATA_DIR");
        // Remembered separately so that TearDown can tell an unset variable from one set to an
        // empty value. The text is copied before setenv, which may invalidate the pointer from
        // getenv.
        m_hadOld = old != nullptr;
        if (old)
            m_old = old;
        ::setenv("ZD_DATA_DIR", (m_root + "/data").c_str(), 1);
    }
    void TearDown() override {
        if (m_hadOld)
            ::setenv("ZD_DATA_DIR", m_old.c_str(), 1);
        else
            ::unsetenv("ZD_DATA_DIR");
        std::filesystem::remove_all(m_root);
    }
    static void touch(const std::string& path) {
        FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }

    std::string m_root;
    std::string m_old;
    bool m_hadOld = false;
};

TEST_F(ResourceChunkTest, OnlyFilesInsideTheResourceDirectoryMayBePrecompiled) {
    // The link sits inside the data directory but its target does not, so the decision has to
    // follow links.
    std::filesystem::create_symlink(m_root + "/outside/level.lua", m_root + "/data/rooms/link.lua");
    // The name data2 begins with data, which catches a plain prefix comparison that ignores the
    // path separator.
    std::filesystem::create_directories(m_root + "/data2");
    touch(m_root + "/data2/level.lua");
    const struct {
        std::string path;
        lbl::ChunkMode mode;
    } cases[] = {
        {m_root + "/data/rooms/level.lua", lbl::ChunkMode::TextOrBinary},
        {m_root + "/data/rooms/../rooms/level.lua", lbl::ChunkMode::TextOrBinary},
        {m_root + "/outside/level.lua", lbl::ChunkMode::TextOnly},
        {m_root + "/data/../outside/level.lua", lbl::ChunkMode::TextOnly},
        {m_root + "/data/rooms/link.lua", lbl::ChunkMode::TextOnly},
        {m_root + "/data2/level.lua", lbl::ChunkMode::TextOnly},
        {m_root + "/data/rooms/missing.lua", lbl::ChunkMode::TextOnly},
        {m_root + "/data", lbl::ChunkMode::TextOnly},
        {"", lbl::ChunkMode::TextOnly},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lbl::ChunkModeForFile(c.path), c.mode) << c.path;
}

} // namespace
} // namespace lbl_test
